/*
 * Works out how the withholding options lock and which suspension notices show, from a period, an
 * amount, a threshold and the chosen options. suspensionRule turns the input into flags once, and
 * the trigger then decides which flags count. Nothing is kept between calls: a member left unset
 * in the result means no change, while an engaged empty string clears a notice.
 */
#include "receipts/suspension.h"

#include "platform/text.h"

namespace receipts {

// The sense is inverted: Si gives the text that denies an authorization.
QString cuartaNotice(bool rentaSi) {
    return rentaSi ? QStringLiteral("No tiene autorización de suspensión de Cuarta")
                   : QStringLiteral("Tiene autorización de suspensión de Cuarta");
}

QString iesNotice(bool iesSi) {
    return iesSi ? QStringLiteral("No tiene autorización de suspensión de IES")
                 : QStringLiteral("Tiene autorización de suspensión de IES");
}

SuspensionEffect suspensionRule(SuspensionTrigger trigger, const SuspensionInput& in) {
    using Lock = SuspensionEffect::Lock;
    const QString year = in.periodo.left(4);
    const QString month = in.periodo.mid(4, 2);
    // Period rules compare texts, as the periods are written YYYYMM.
    const bool h1 = year >= "2001" && month < "07" && year < "2007";
    const bool h2 = year >= "2001" && month >= "07" && year < "2007";
    const bool before200412 = in.periodo < "200412";
    const std::optional<double> amount = platform::vb::CDbl(in.amountText);
    const double tope = platform::vb::Val(in.tope);
    // False for an unreadable amount too. The test is strict: with a tope of "700", 700.00 is not
    // above and 700.01 is; with "-1" every amount from 0 up is above.
    const bool above = amount && *amount > tope;

    SuspensionEffect e;
    auto showNotices = [&] {
        e.lock = Lock::Free;
        e.noticesVisible = true;
        e.precta = cuartaNotice(in.rentaSi);
        if (before200412) e.preies = iesNotice(in.iesSi);
    };
    switch (trigger) {
        case SuspensionTrigger::AmountChanged:
            // An unreadable amount clears both texts but leaves the lock and the notices'
            // visibility alone.
            if (!amount) {
                e.precta = QString();
                e.preies = QString();
            } else if (h1) {
                e.lock = above ? Lock::Obligatory : Lock::Free;
            } else if (in.periodo >= "200101") {
                if (above)
                    showNotices();
                else
                    e.noticesVisible = false;
            } else {
                e.lock = Lock::Free;
            }
            break;
        case SuspensionTrigger::Loaded:
            if (!amount) break;
            if (h1 && above)
                e.lock = Lock::Obligatory;
            else if (h2 && !above)
                e.noticesVisible = false;
            else if (h2 && above)
                showNotices();
            break;
        case SuspensionTrigger::RentaOption:
            if (!h2)
                e.precta = QString();
            else if (amount)
                e.precta = above ? cuartaNotice(in.rentaSi) : QString();
            break;
        case SuspensionTrigger::IesOption:
            // Both halves are needed: "200203" passes the first but fails on month 03, so its text
            // is cleared.
            if (!(in.periodo >= "200107" && month >= "07")) {
                e.preies = QString();
            } else if (amount) {
                if (!above)
                    e.preies = QString();
                else if (before200412)
                    e.preies = iesNotice(in.iesSi);
            }
            break;
    }
    return e;
}

}  // namespace receipts
