/*
 * Shows a trapped error in one fixed critical box.
 */
#include "reports/ui/technical_error.h"

#include "platform/messagebox.h"

namespace reports {

void showTechnicalError(int number, const QString& text) {
    // Zero and positive numbers get a blank for the sign: 53 gives " 53", -5 stays "-5".
    const QString n =
        number < 0 ? QString::number(number) : QLatin1Char(' ') + QString::number(number);
    platform::MsgBox(QStringLiteral("Error tecnico: ") + n + QLatin1Char('\n') + text +
                         QLatin1Char('\n') + QStringLiteral("Intente nuevamente por favor."),
                     platform::vbCritical, QStringLiteral("Error"));
}

}  // namespace reports
