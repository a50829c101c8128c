/*
 * Gives each import test its own temporary folder and database, a fixed clock and a declaration in
 * the global state. A test writes an import file, runs the import and then reads the log, the
 * error listing or the tables. The file paths are put together from the globals at the time of
 * each call, so SetUp has to come first, and a change of period has to come before the file is
 * written.
 */
#include "tests/imports/import_fixture.h"

#include <QDir>
#include <QFile>

#include "core/globals.h"
#include "host/host_rows.h"
#include "host/schema.h"
#include "imports/error_listing.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/support/template_db.h"
#include "updater/updater.h"

namespace importtest {

// The tables must exist before rows go in. Of the updater's detail tables only those whose name
// starts with TMP are made.
void makeDatabase(platform::Database& db) {
    host::createHostTables(db);
    host::insertHostRows(db);
    for (const platform::TableDef& t : updater::detailTables())
        if (t.name.startsWith(QLatin1String("TMP"))) db.createTable(t);
    const QList<QStringList> rows{
        {"233", "55", "DUA (DECLARACION UNICA DE ADUANAS)            00000 0 0 DUAS 00010"},
        {"233", "07", "NOTA DE CREDITO                               00001 1 1 CRED 1111011"},
        {"233", "99", "OTROS                                         10100 0 0 OTRO 01111 0"},
        {"233", "01", "FACTURA                                       10100 0 1 FACT 011111"},
        {"233", "08", "NOTA DE DEBITO                                10100 0 1 DEBI 011111"},
        {"233", "12", "TICKET DE MAQUINA REGISTRADORA                10100 0 0 TICK 011111"},
        {"803", "030402019920101", "0 0.05 RENTA DE 4TA RETENCIONES"},
        {"803", "030402019990101", "0 0.10 RENTA DE 4TA RETENCIONES"},
        {"804", "050802019980901", "0 0.05 IESCTT IES-RETENC. A INDEP."},
        {"804", "050802020010901", "0 0.02 IESCTT IES-RETENC. A INDEP."},
        {"804", "050802020040101", "0 0.017IESCTT IES-RETENC. A INDEP."},
    };
    for (const QStringList& r : rows)
        db.exec(QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                               "VALUES (?, ?, ?, '001')"),
                {r[0], r[1], r[2]}, platform::ExecMode::FailOnError);
}

void ImportTest::SetUp() {
    // A fatal failure here ends SetUp, and googletest then skips the test body.
    ASSERT_TRUE(dir_.isValid());
    db_ = testsupport::databaseFromTemplate(dir_.filePath(QStringLiteral("host.db")), "import",
                                            makeDatabase);
    QDir(dir_.path()).mkpath(QStringLiteral("in"));
    QDir(dir_.path()).mkpath(QStringLiteral("RPT"));
    platform::setNow(QDateTime(QDate(2019, 6, 15), QTime(10, 20, 30)));
    setDeclaration(QStringLiteral("201312"), db_.get(), dir_.path() + QStringLiteral("/RPT"));
    imports::registerImportReports();
}

void ImportTest::TearDown() {
    // The database is destroyed with the test object, after this call, so the global pointer must
    // be cleared first.
    goBaseDatos = nullptr;
    platform::setNow(QDateTime());
}

void ImportTest::setPeriod(const QString& periodo) {
    gsPeriodo = periodo;
}

QString ImportTest::folder() const {
    return dir_.path() + QStringLiteral("/in");
}

void ImportTest::writeImportBytes(imports::ImportKind kind, const QByteArray& bytes) {
    const auto p = imports::importPaths(imports::variant(kind), folder(), gsDirRpt, gsFormulario,
                                        gsRuc, gsPeriodo);
    QFile f(platform::nativePath(p.importFile));
    // Leaves only this function on failure; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void ImportTest::writeImport(imports::ImportKind kind, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& l : lines) bytes += platform::toCp1252(l) + "\r\n";
    writeImportBytes(kind, bytes);
}

imports::ImportRequest ImportTest::request(imports::ImportKind kind) {
    imports::ImportRequest rq;
    rq.kind = kind;
    rq.folder = folder();
    rq.db = db_.get();
    // This callback and the next capture the test object, so a request must not outlive it.
    rq.closingWork = [this] { ++closings_; };
    rq.showReport = [this](const QString& f) { shownReports_ << f; };
    return rq;
}

imports::ImportResult ImportTest::run(imports::ImportKind kind) {
    return imports::runImport(request(kind));
}

QString ImportTest::logPath() const {
    // The parts are joined without a separator. With the values of SetUp the name after the
    // temporary folder is RPT098520100000009201312.Log, beside the RPT folder.
    return gsDirRpt + gsFormulario + gsRuc + gsPeriodo + QStringLiteral(".Log");
}
QString ImportTest::errPath() const {
    return gsDirRpt + gsFormulario + gsRuc + gsPeriodo + QStringLiteral(".Err");
}

static QByteArray readAll(const QString& path) {
    QFile f(path);
    // The marker tells a file that could not be opened from an empty one.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

QByteArray ImportTest::logBytes() const {
    return readAll(logPath());
}
QByteArray ImportTest::errBytes() const {
    return readAll(errPath());
}

int ImportTest::count(const QString& sql) {
    return db_->scalar(sql).toInt();
}

QVariant ImportTest::value(const QString& sql) {
    return db_->scalar(sql);
}

}  // namespace importtest
