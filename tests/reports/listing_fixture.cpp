/*
 * Sets up what the listing tests run on, a database with the detail tables, a report folder, a
 * fixed clock and the declarant's globals, and offers helpers to insert rows, open them and run a
 * report. A test adds its rows, calls openListing to put them in goRsReporte, then runReport, and
 * hands the lines to expectGolden. The inserts and the listing query both use gsRuc and gsPeriodo,
 * so these must not change in between.
 */
#include "tests/reports/listing_fixture.h"

#include <QFile>

#include "core/funciones_generales.h"
#include "core/globals.h"
#include "platform/clock.h"
#include "platform/recordset.h"
#include "reports/dispatcher.h"
#include "reports/listings.h"
#include "reports/report_state.h"
#include "updater/updater.h"

void ListingTest::SetUp() {
    setUpDatabase("detail tables", [](platform::Database& db) {
        for (const auto& table : updater::detailTables()) db.createTable(table);
    });
    folder_ = std::make_unique<reportstest::ReportFolder>();
    // Fixed so that a date or time printed in a report is the same on each run and can stand in a
    // golden file.
    platform::setNow(QDateTime(QDate(2005, 2, 14), QTime(9, 5, 7)));
    gsRuc = QStringLiteral("20100000001");
    gsRazonSocial = QStringLiteral("EMPRESA DE PRUEBA S.A.");
    gsPeriodo = QStringLiteral("200501");
    gsDestino = QStringLiteral("ARCHIVO");
    gdNumLineas = 0;
    reports::installListingReports();
}

void ListingTest::TearDown() {
    // The recordset was opened on this test's database and sits in a global, so it is dropped
    // before the base class tears down.
    goRsReporte.reset();
    folder_.reset();
    CoreDbTest::TearDown();
}

void ListingTest::addVoucherType(const QString& code, const QString& name, bool withholding,
                                 bool perception) {
    // Padding to 70 makes indexes 62 and 64 exist even for a short name; counted from one they are
    // characters 63 and 65.
    QString funcion = name.leftJustified(70);
    funcion[62] = withholding ? QLatin1Char('1') : QLatin1Char('0');
    funcion[64] = perception ? QLatin1Char('1') : QLatin1Char('0');
    addParam(QStringLiteral("233"), code, funcion);
}

void ListingTest::addCertificate(const QString& kind, const QString& agent, const QString& serie,
                                 const QString& numero, const QString& fecha,
                                 const QString& monto) {
    // A kind other than R goes to the perception table.
    const QString table = kind == QLatin1String("R") ? "F985RETCAB" : "F985PERCAB";
    insert(
        QStringLiteral("INSERT INTO %1 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
                       "tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, fec_emision_cr, "
                       "mto_imp_cr) VALUES (6, ?, ?, '0985', ?, 6, ?, ?, ?, ?, ?)")
            .arg(table),
        {gsRuc, gsPeriodo, kind, agent, serie, numero, fecha, monto});
}

void ListingTest::addVoucher(const QString& kind, const QString& agent, const QString& serie,
                             const QString& numero, int tipo, const QString& serieCp,
                             const QString& numCp, const QString& fecha, const QString& monto) {
    const QString table = kind == QLatin1String("R") ? "F985RETDET" : "F985PERDET";
    // Only the table name is put into the text; the values are bound in the order of the question
    // marks. To belong to a certificate, a voucher repeats its kind, agent, serie and numero.
    insert(
        QStringLiteral("INSERT INTO %1 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
                       "tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, tip_cp, num_serie_cp, "
                       "num_cp, fec_emision_cp, mto_imp_cp) "
                       "VALUES (6, ?, ?, '0985', ?, 6, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(table),
        {gsRuc, gsPeriodo, kind, agent, serie, numero, tipo, serieCp, numCp, fecha, monto});
}

void ListingTest::openListing(const QString& kind) {
    gsTipoLista = kind;
    const SqlQuery q = reports::retPerListingQuery(kind, gsRuc, gsPeriodo);
    goRsReporte = std::make_unique<platform::Recordset>(
        platform::Recordset::openSnapshot(db(), q.sql, q.params));
}

QStringList ListingTest::runReport(int kind) {
    giReporte = kind;
    gsArchivoRep = folder_->file(QStringLiteral("test.prn"));
    EXPECT_TRUE(ImprimirReporte(QString()));
    return folder_->lines();
}

QStringList ListingTest::golden(const QString& name) {
    QFile f(qEnvironmentVariable("KORVA_SOURCE") + QStringLiteral("/tests/reports/golden/") + name);
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. If the file can't be
    // opened, the result is an empty list.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The newline at the end of the file leaves an empty last piece, which is no line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void ListingTest::expectGolden(const QStringList& lines, const QString& name) {
    const QString path =
        qEnvironmentVariable("KORVA_SOURCE") + QStringLiteral("/tests/reports/golden/") + name;
    if (qEnvironmentVariableIsSet("KORVA_UPDATE_GOLDEN")) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return;
    }
    const QStringList expected = golden(name);
    // Runs to the end of the longer list; value gives an empty string past the end of the shorter
    // one, so no index is out of range.
    for (int i = 0; i < std::max(lines.size(), expected.size()); ++i)
        EXPECT_EQ(lines.value(i), expected.value(i)) << name.toStdString() << " line " << i + 1;
}
