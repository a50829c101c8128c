// The one clock of the process. Tests set it; everything that asks for
// today's date or the time of day asks here.
#pragma once

#include <QDate>
#include <QDateTime>

namespace platform {

QDateTime now();
inline QDate today() {
    return now().date();
}
// Fixes the clock at a moment (an invalid QDateTime releases it).
void setNow(const QDateTime& fixed);

}  // namespace platform
