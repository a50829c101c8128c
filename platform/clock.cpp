/*
 * Hands out the current local time unless setNow has stored a valid moment.
 */
#include "platform/clock.h"

namespace platform {

namespace {
QDateTime gFixed;
}

QDateTime now() {
    return gFixed.isValid() ? gFixed : QDateTime::currentDateTime();
}
void setNow(const QDateTime& fixed) {
    gFixed = fixed;
}

}  // namespace platform
