// What the header windows (the voucher headers and the purchase
// settlement, whose fields are named alike) share around their checks:
// the values a check reads, and how its messages are shown.
#pragma once

#include <QString>
#include <functional>

#include "vouchers/checks.h"

namespace declaration {
class ControlStates;
}

namespace vouchers {

// The header's fields as typed, the declaration's RUC and period, and the
// length and check digit of the trimmed RUC. The kind's own values (K,
// esRucKorva, si, T, cmbText) are left to the caller.
HeaderValues headerFields(const declaration::ControlStates& ctl);

// Each message of a header check in turn: a critical box for
// Channel::Box, the host's message otherwise, under the window's caption;
// then the field it names takes the focus.
void showHeaderMessages(const CheckResult& result, const QString& caption,
                        const std::function<void(const QString& control)>& focus);

}  // namespace vouchers
