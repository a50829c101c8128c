#include "reports/dispatcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <map>

#include "core/funciones_generales.h"
#include "core/globals.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "reports/record_writer.h"
#include "reports/report_errors.h"
#include "reports/report_state.h"

namespace reports {

namespace {

std::map<int, ReportProcedure>& procedures() {
    static std::map<int, ReportProcedure> table;
    return table;
}

void overrideCursor(bool busy) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

std::function<void(bool)>& busyPointer() {
    static std::function<void(bool)> busy = overrideCursor;
    return busy;
}

// The number as the run time's Str writes it: a blank in place of the
// sign of a positive number.
QString signedNumber(int number) {
    return number < 0 ? QString::number(number) : QLatin1Char(' ') + QString::number(number);
}

}  // namespace

void reportFailure(int number, const QString& description) {
    const QString title = QStringLiteral("Impresión");
    const int style = platform::vbCritical;
    switch (number) {
        case kErrFileNotFound:
        case kErrFileAlreadyOpen:
            break;
        case kErrPrintCancelled:
            platform::MsgBox(QStringLiteral("La Impresión ha sido Cancelada."), style, title);
            break;
        case kErrPrinter:
            platform::MsgBox(QStringLiteral("No existe una impresora seleccionada.Verifique."),
                             style, title);
            break;
        case kErrInvalidProperty:
            platform::MsgBox(QStringLiteral("No Existe Información a Imprimir.Verifique."), style,
                             title);
            break;
        default:
            platform::MsgBox(QStringLiteral("Error Técnico : (") + signedNumber(number) +
                                 QStringLiteral(") ") + description,
                             style, title);
            break;
    }
}

void registerReport(int kind, ReportProcedure procedure) {
    procedures()[kind] = std::move(procedure);
}

bool isReportRegistered(int kind) {
    const auto it = procedures().find(kind);
    return it != procedures().end() && it->second;
}

void setBusyPointer(std::function<void(bool)> busy) {
    busyPointer() = busy ? std::move(busy) : overrideCursor;
}

}  // namespace reports

bool ImprimirReporte(const QString& name) {
    giAncho = 104;
    giCopias = 1;
    reports::busyPointer()(true);
    bool whole = true;
    try {
        if (giReporte == 4) gbEstimarLineas = true;
        const auto& table = reports::procedures();
        const auto it = table.find(giReporte);
        if (giReporte >= 2 && giReporte <= 5 && it != table.end() && it->second) it->second(name);
    } catch (const platform::DbError& e) {
        whole = false;
        reports::CierraArchivoReporte();
        reports::reportFailure(e.number(), e.description());
    } catch (const std::exception& e) {
        whole = false;
        reports::CierraArchivoReporte();
        reports::reportFailure(5, QString::fromLocal8Bit(e.what()));
    }
    reports::busyPointer()(false);
    return whole;
}

namespace reports {

bool writeRegisteredReport(platform::Database& db, const QString& name) {
    if (ImprimirReporte(name)) return true;
    const QString path = platform::nativePath(gsArchivoRep);
    const QString archivo = QFileInfo(path).fileName();
    const bool rowGone = withdrawSpoolRow(db, archivo);
    // Only a regular file is ours: what refused the opening (a link, a
    // FIFO) stays untouched.
    const QByteArray file = QFile::encodeName(path);
    struct stat st;
    if (::lstat(file.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(file.constData());
    // On a full disk the row may go only once the file has made room.
    if (!rowGone) withdrawSpoolRow(db, archivo);
    return false;
}

}  // namespace reports
