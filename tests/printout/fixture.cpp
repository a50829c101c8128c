/*
 * Builds a host database in a temporary folder, sets the global variables the printout reads, and
 * runs the report through the dispatcher into a file the tests check line by line. SetUp fills the
 * tables and globals, declaration() stores rows for one period, print() loads that period and
 * writes the report, and lines() reads the file back. The globals are the only link to the
 * printout, so a test that prints a sent copy must set them between SetUp and print().
 */
#include "tests/printout/fixture.h"

#include <QFile>

#include "core/globals.h"
#include "core/modgen00.h"
#include "host/host_rows.h"
#include "host/schema.h"
#include "platform/text.h"
#include "reports/dispatcher.h"
#include "reports/record_writer.h"
#include "reports/report_state.h"
#include "tests/support/updated_install.h"

namespace printouttest {

void PrintoutTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    db_ = platform::Database::create(dir_.filePath(QStringLiteral("host.db")));
    // One transaction: the host's and the updater's rows in one write.
    db_->beginTransaction();
    host::createHostTables(*db_);
    testsupport::fillUpdatedInstallation(*db_);
    db_->commit();
    goBaseDatos = db_.get();
    gsFormulario = QStringLiteral("0985");
    gsDirRpt = dir_.path();
    gsArchivoRep = dir_.filePath(QStringLiteral("printout.prn"));
    gbEnviadas = false;
    gsCorrel.clear();
    gsNroOrden.clear();
    gsControl.clear();
    gsRazonSocial = QStringLiteral("EMPRESA DEMO SAC");
    gsRuc = ruc;
    printout::installPrintoutReport();
    printout::gChoice = {};
}

// gtest runs this before it destroys the members, so goBaseDatos stops pointing at the database
// before db_ frees it.
void PrintoutTest::TearDown() {
    reports::CierraArchivoReporte();
    goBaseDatos = nullptr;
}

void PrintoutTest::insert(const QString& sql, const QVariantList& params) {
    db_->exec(sql, params, platform::ExecMode::FailOnError);
}

void PrintoutTest::declaration(const QString& period, const QList<QPair<int, QString>>& boxes,
                               const QString& correl) {
    const bool sent = !correl.isEmpty();
    if (sent)
        insert(QStringLiteral("INSERT INTO HCAB (tip_doc_d, doc_id_d, periodo, formulario, correl, "
                              "estado) VALUES (6, ?, ?, '0985', ?, 1)"),
               {ruc, period, correl});
    else
        insert(QStringLiteral("INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario, estado) "
                              "VALUES (6, ?, ?, '0985', 0)"),
               {ruc, period});
    for (const auto& [box, value] : boxes) {
        // Boxes are stored as three digits with leading zeros: 7 becomes "007", and 100 stays
        // "100".
        const QString b = QStringLiteral("%1").arg(box, 3, 10, QLatin1Char('0'));
        if (sent)
            insert(QStringLiteral("INSERT INTO HDET (tip_doc_d, doc_id_d, periodo, formulario, "
                                  "correl, casilla, i_valor) VALUES (6, ?, ?, '0985', ?, ?, ?)"),
                   {ruc, period, correl, b, value});
        else
            insert(QStringLiteral("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, "
                                  "casilla, i_valor) VALUES (6, ?, ?, '0985', ?, ?)"),
                   {ruc, period, b, value});
    }
}

QStringList PrintoutTest::print(const QString& period, int optImp,
                                std::initializer_list<int> annexes) {
    gsPeriodo = period;
    // A test may print several times, so the annexes ticked for one print must not carry over to
    // the next.
    printout::gChoice = {};
    printout::gChoice.optImp = optImp;
    for (int a : annexes) printout::gChoice.ChkAnexo[a] = true;
    printout::CargarCasillas(period);
    CargaTiposDoc();
    giReporte = 2;
    gsDestino = QStringLiteral("ARCHIVO");
    EXPECT_TRUE(ImprimirReporte(QString()));
    return lines();
}

QStringList PrintoutTest::lines() const {
    QFile f(gsArchivoRep);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out = platform::fromCp1252(f.readAll()).split(QStringLiteral("\r\n"));
    // The line end after the last record leaves an empty piece in the split, which is not a
    // record.
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

QStringList PrintoutTest::sheet(const QStringList& lines, int sheet) {
    QStringList out;
    // The sheet number is the last field. The bar before it keeps sheet 1 from also taking sheet
    // 11.
    const QString tail = QStringLiteral("|%1|").arg(sheet);
    for (const QString& l : lines)
        if (l.endsWith(tail)) out << l;
    return out;
}

}  // namespace printouttest
