// The withholding suspension rule of the fee-receipt dialog as one pure
// function: what a trigger does to the option groups and the two notices,
// from the period, the amount text, the receipt threshold and the options.
#pragma once

#include <QString>
#include <optional>

namespace receipts {

enum class SuspensionTrigger {
    AmountChanged,  // A: the amount changed or left its field
    Loaded,         // B: a receipt was loaded for modification
    RentaOption,    // C: a fourth-category option was selected
    IesOption,      // D: an IES option was selected
};

struct SuspensionInput {
    QString periodo;     // YYYYMM
    QString amountText;  // the amount field's text (thousands commas allowed)
    QString tope;        // gsTopeRecibo; "-1" when none is in force
    bool rentaSi = true;
    bool iesSi = true;
};

struct SuspensionEffect {
    enum class Lock { Keep, Obligatory, Free };
    Lock lock = Lock::Keep;  // Obligatory: HabRetenciones; Free: DesRetenciones
    std::optional<bool> noticesVisible;
    std::optional<QString> precta;  // the new text, when it changes
    std::optional<QString> preies;
};

SuspensionEffect suspensionRule(SuspensionTrigger trigger, const SuspensionInput& in);

QString cuartaNotice(bool rentaSi);
QString iesNotice(bool iesSi);

}  // namespace receipts
