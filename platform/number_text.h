// The plain text of a number: the value text (Basic's CStr), and the
// number text the record check code writes.
#pragma once

#include <QString>

namespace platform {

// The value text of a number (Basic's CStr): 15 significant digits, the
// shortest decimal form, "." as the point, no grouping, a leading zero
// before the point ("0.18"), "-" for negatives, whole numbers without a
// point ("1500"), -0 as "0". From 10^15 up and below 10^-4 the run time's
// exponent form: "1E+15", "1.5E-05".
QString valueText(double value);

// The number text that the record check code writes: like valueText but
// without the zero before the point of a value between -1 and 1 (".5",
// "-.25"). `significant` is 7 for Single, 15 for Double and the whole
// numbers; `maxDecimals` is 4 for Currency (rounded half away from zero),
// -1 for no limit.
QString checkCodeNumberText(double value, int significant = 15, int maxDecimals = -1);

}  // namespace platform
