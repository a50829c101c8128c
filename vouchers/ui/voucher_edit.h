// The voucher windows' text field: the shared field that forwards its
// events to the model.
#pragma once

#include "declaration/widgets/model_edit.h"

namespace vouchers::ui {

using VoucherEdit = declaration::ModelEdit;
using declaration::backgroundColor;
using declaration::takeFocusFirst;

}  // namespace vouchers::ui
