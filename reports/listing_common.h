// Inner helpers of the listings (not for other folders).
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

#include "platform/recordset.h"

namespace reports::detail {

QString blanks(int n);
// The text padded on the right with blanks (never cut).
QString padRight(const QString& text, int n);
QString padLeft(const QString& text, int n);
// A column's value as a number (a text column read as the run time
// converts it; Null as 0).
double amount(const platform::Recordset& rs, const QString& column);
// A column as text ("" for Null).
QString text(const platform::Recordset& rs, const QString& column);
// The listing's rows; run-time error 91 when no window set them.
platform::Recordset& listingRows();
// The 16-bit rounding of the run time (half to even; overflow error 6).
int toInteger(double value);
// The four tag lines of a listing, offered through the line writer.
void offerListingTags(int sheets);
// The page label "Pag:n".
QString pageLabel();
// A listing printed `giCopias` times: a file destination opens the report
// file first (the page count starting again) and closes it after; each
// copy starts at page 1 with a one-blank margin, and `printCopy` prints
// it.
void printCopies(const std::function<void()>& printCopy);

}  // namespace reports::detail
