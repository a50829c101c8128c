// Helpers of the report procedures (module ImpRep) shared by the
// listings, the printout and the windows that name report files.
#pragma once

#include <QString>
#include <functional>

namespace ImpRep {

// The text preceded by blanks up to n characters (at most 80 added); a
// text of n characters or more comes back unchanged, never cut.
QString AlineaDerecha(const QString& text, int n);

// The name of a payment-voucher type (parameter 233): first rewrites the
// code with "0#", then returns the first 10 characters of its name filled
// with blanks to 10, or "" when there is none. Database errors reach the
// caller.
QString DescripcionTipoDoc(QString& code);

}  // namespace ImpRep

namespace reports {

// A random eight-digit name with ".prn" (10000000 to 99999999) for a
// report printed directly, drawn again while a file of that name exists
// in the folder, letter case ignored.
QString freeReportName(const QString& folder);
// The same with the draws (0 up to 1) taken from `random`.
QString freeReportName(const QString& folder, const std::function<double()>& random);

}  // namespace reports
