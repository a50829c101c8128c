// Message boxes whose texts come from the host's message table.
#include <memory>

#include "core/globals.h"
#include "core/modgen00.h"
#include "core/runtime_error.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "platform/text.h"

namespace {

// The record set behind goRsError, kept for the whole run.
std::unique_ptr<platform::Recordset>& heldMessages() {
    // Starts out null and is built on the first call, so nothing here depends on the order in
    // which globals are initialised.
    static std::unique_ptr<platform::Recordset> rs;
    return rs;
}

}  // namespace

void AbreTablaMensajes() {
    // The new record set is opened before the old one is released, so a throw while opening leaves
    // the previous set and goRsError as they were.
    heldMessages() = std::make_unique<platform::Recordset>(
        platform::Recordset::openTable(core::baseDatos(), QStringLiteral("error")));
    // goRsError only borrows the pointer; a repeated call destroys the earlier set, and copies of
    // the old pointer then dangle.
    goRsError = heldMessages().get();
}

QString messageText(const QString& codigo) {
    if (!goRsError) AbreTablaMensajes();
    QString message;
    bool found = false;
    if (goRsError->findFirst(QStringLiteral("CodError"), codigo)) {
        const QVariant v = goRsError->value(QStringLiteral("DescError"));
        // A Null text gets its own notice, while an empty one leaves found false and ends in the
        // same fallback as an unknown code.
        if (v.isNull()) {
            message = QStringLiteral("*** Mensaje sin contenido ***");
            found = true;
        } else if (!v.toString().isEmpty()) {
            message = v.toString();
            found = true;
        }
    }
    if (!found) {
        message = QStringLiteral(
            "*** ERROR. No se encontro código para Mensaje. *** | *** Verifique la tabla t99gphlp "
            "*** ");
    }
    // Runs after the fallback is chosen because that text holds a bar too; "A | B" becomes "A",
    // blank, CR LF, "B".
    if (message.contains(QLatin1Char('|'))) {
        QStringList pieces = message.split(QLatin1Char('|'));
        for (QString& p : pieces) p = platform::trimBlanks(p);
        message = pieces.join(QStringLiteral(" \r\n"));
    }
    return message;
}

int MuestraMensaje(const QString& tipo, const QString& codigo) {
    using namespace platform;
    const QString message = messageText(codigo);
    if (tipo == QLatin1String("ER")) {
        return MsgBox(message + QStringLiteral("\r\n\n"), vbOKOnly | vbCritical,
                      QStringLiteral(" Error "));
    }
    if (tipo == QLatin1String("ME")) {
        return MsgBox(message + QStringLiteral("\r\n\n"), vbOKOnly | vbInformation,
                      QStringLiteral(" Mensaje "));
    }
    if (tipo == QLatin1String("PR")) {
        return MsgBox(message + QStringLiteral("\r\n\n¿ Desea continuar ?"),
                      vbYesNo | vbQuestion | vbDefaultButton1, QStringLiteral(" Confirmar "));
    }
    // Kinds match exactly, so "er" shows no box.
    return 0;
}
