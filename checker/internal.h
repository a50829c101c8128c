// Helpers shared by the checker's sources.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

#include "platform/text.h"

namespace checker {

// Blanks (not other white space) trimmed from both ends, as the original's
// Trim did.
using platform::trimBlanks;

// The document type of the command line as a condition value: its number,
// or DbError 3075 when the text is not a number.
QVariant keyDocumentType(const QString& tip_doc_d);

// An amount of a detail row as a number ("." decimal point); nullopt for
// Null, 0 for a blank text; DbError 13 for a text that is no number.
std::optional<double> amountValue(const QVariant& value);

}  // namespace checker
