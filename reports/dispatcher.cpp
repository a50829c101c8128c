#include "reports/dispatcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <map>
#include <optional>

#include "core/funciones_generales.h"
#include "core/globals.h"
#include "platform/db.h"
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

namespace reports {
namespace {

struct Failure {
    int number = 0;
    QString description;
};

// Runs the procedure of giReporte (kind 4 sets gbEstimarLineas first);
// the failure that cut it short, the report file closed, or none. A wait
// for another program that the user stopped is thrown on, the file closed.
std::optional<Failure> runProcedure(const QString& name) {
    giAncho = 104;
    giCopias = 1;
    try {
        if (giReporte == 4) gbEstimarLineas = true;
        const auto& table = procedures();
        const auto it = table.find(giReporte);
        if (giReporte >= 2 && giReporte <= 5 && it != table.end() && it->second) it->second(name);
    } catch (const platform::DbWaitGivenUp&) {
        CierraArchivoReporte();
        throw;
    } catch (const platform::DbError& e) {
        CierraArchivoReporte();
        return Failure{e.number(), e.description()};
    } catch (const std::exception& e) {
        CierraArchivoReporte();
        return Failure{5, QString::fromLocal8Bit(e.what())};
    }
    return std::nullopt;
}

// The busy pointer for as long as a report is written.
struct Busy {
    Busy() { busyPointer()(true); }
    ~Busy() { busyPointer()(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// Takes away the report file of gsArchivoRep: only a regular file is ours,
// what refused the opening (a link, a FIFO) stays untouched.
void removeReportFile() {
    const QByteArray file = QFile::encodeName(platform::nativePath(gsArchivoRep));
    struct stat st;
    if (::lstat(file.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(file.constData());
}

// The spool row of gsArchivoRep taken away; false when it could not be
// (also when the user stopped waiting for another program: the rest of
// the action waits for nothing).
bool withdrawRow(platform::Database& db) {
    try {
        return withdrawSpoolRow(db, QFileInfo(platform::nativePath(gsArchivoRep)).fileName());
    } catch (const platform::DbWaitGivenUp&) {
        return false;
    }
}

// A registered report not written whole: its spool row first and then its
// file, so that the spool never lists a report cut short (nor, unless the
// row cannot go, a file that is not there).
void withdrawReport(platform::Database& db) {
    const bool rowGone = withdrawRow(db);
    removeReportFile();
    // On a full disk the row may go only once the file has made room.
    if (!rowGone) withdrawRow(db);
}

}  // namespace
}  // namespace reports

bool ImprimirReporte(const QString& name) {
    std::optional<reports::Failure> failed;
    {
        const reports::Busy busy;
        failed = reports::runProcedure(name);
    }
    if (failed) reports::reportFailure(failed->number, failed->description);
    return !failed;
}

namespace reports {

bool writeRegisteredReport(platform::Database& db, const QString& name) {
    try {
        if (ImprimirReporte(name)) return true;
    } catch (const platform::DbWaitGivenUp&) {
        withdrawReport(db);
        throw;
    }
    withdrawReport(db);
    return false;
}

std::optional<QString> registerAndWriteReport(platform::Database& db, const QString& codRep,
                                              int tipDoc, const QString& docId, const QString& name,
                                              const std::function<QString(const QString&)>& path) {
    std::optional<Failure> failed;
    QString file;
    {
        platform::Transaction transaction(db);
        file = RegistraSpool(db, gsSysUser, codRep, tipDoc, docId);
        gsArchivoRep = path(file);
        try {
            {
                const Busy busy;
                failed = runProcedure(name);
            }
            if (!failed) transaction.commit();
        } catch (const platform::DbError&) {
            removeReportFile();
            throw;
        }
    }
    if (!failed) return file;
    // The row went with the transaction; the message comes once the
    // database is let go.
    removeReportFile();
    reportFailure(failed->number, failed->description);
    return std::nullopt;
}

}  // namespace reports
