/*
 * Tests the workers listing, report number 4, by planting rows in the database and reading back
 * the lines the report writes. Each test inserts worker rows, adds receipt rows where the detail
 * matters, and opens the global recordset goRsReporte over them. The report then runs with a
 * scripted answer to its question about receipts: Yes gives the detailed form, No the summary.
 * Order, filters and document type names reach it through globals, which the fixture sets afresh
 * before each test. The checks cover golden files, exact lines, page breaks and sheet counts.
 */
#include <gtest/gtest.h>

#include "core/globals.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "reports/dispatcher.h"
#include "reports/listings.h"
#include "reports/report_state.h"
#include "tests/reports/listing_fixture.h"
#include "tests/support/scripted_messages.h"

namespace {

// Reduces a pPos record to its fourth bar-separated field, the printed text; other lines pass
// through unchanged. The result has one entry per input line, so an index found in the raw lines
// also fits the texts.
QStringList lineTexts(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines)
        out << (l.startsWith(QLatin1String("pPos|")) ? l.section(QLatin1Char('|'), 3, 3) : l);
    return out;
}

}  // namespace

class WorkersListing : public ListingTest {
protected:
    void SetUp() override {
        ListingTest::SetUp();
        // The table is emptied first so that names left by another test cannot show; after this,
        // only types 1 and 6 have a name.
        gaTipoDoc.fill(QString());
        gaTipoDoc[1] = QStringLiteral("DNI");
        gaTipoDoc[6] = QStringLiteral("RUC");
        gsOrdenadoPor = QStringLiteral("APELLIDO PATERNO");
        gyOrden = 2;
        gsFiltroPaterno.clear();
        gsFiltroMaterno.clear();
        gsFiltroNombre1.clear();
        gsFiltroNombre2.clear();
        gsFiltroRuc.clear();
        gsFiltroTipoDoc.clear();
    }
    // The row takes gsRuc and gsPeriodo as they stand at the moment of the call, so a test that
    // wants another period must set gsPeriodo first. The second surname is fixed as LOPEZ and the
    // second name is empty.
    void addWorker(const QString& kind, int type, const QString& number, const QString& paterno,
                   const QString& nombre, int domicilio, int recibos, double renta, double rta,
                   double fon) {
        insert(QStringLiteral(
                   "INSERT INTO F985RDCAB (tip_doc_d, doc_id_d, periodo, formulario, "
                   "tip_retencion, tip_doc_ret, num_doc_ret, Apellido_p, Apellido_m, Nombre_1, "
                   "nombre_2, ind_domicilio, ctd_recib, mto_renta, mto_ret_rta, mto_ret_fon) "
                   "VALUES (6, ?, ?, '0985', ?, ?, ?, ?, 'LOPEZ', ?, '', ?, ?, ?, ?, ?)"),
               {gsRuc, gsPeriodo, kind, type, number, paterno, nombre, domicilio, recibos, renta,
                rta, fon});
    }
    // Tests pass the same kind, type and number as the worker row the receipt goes with. A default
    // QVariant for porcentaje or form stores a NULL. The issue date is fixed at 2005-01-03, which
    // the detail prints as 03/01/2005.
    void addReceipt(const QString& kind, int type, const QString& number, const QString& serie,
                    const QString& recibo, double monto, const QVariant& porcentaje, double rta,
                    double ies, const QVariant& form) {
        insert(
            QStringLiteral("INSERT INTO F985RDDET (tip_doc_d, doc_id_d, periodo, formulario, "
                           "tip_retencion, tip_doc_ret, num_doc_ret, num_ser, num_rec, fec_emi, "
                           "mto_rec, por_rta, mto_rta, mto_ies, num_for) "
                           "VALUES (6, ?, ?, '0985', ?, ?, ?, ?, ?, '2005-01-03', ?, ?, ?, ?, ?)"),
            {gsRuc, gsPeriodo, kind, type, number, serie, recibo, monto, porcentaje, rta, ies,
             form});
    }
    // Call this once the rows are in. The query reads neither gyOrden nor the filter globals, so a
    // test may set those afterwards, and they do not change which rows are handed to the report.
    void openWorkers() {
        goRsReporte = std::make_unique<platform::Recordset>(platform::Recordset::openSnapshot(
            db(),
            QStringLiteral("SELECT * FROM F985RDCAB WHERE doc_id_d=? AND periodo=? "
                           "ORDER BY Apellido_p, tip_doc_ret, num_doc_ret, tip_retencion"),
            {gsRuc, gsPeriodo}));
    }
    QStringList run(bool detailed) {
        testsupport::ScriptedMessages boxes;
        boxes.answer(detailed ? platform::vbYes : platform::vbNo);
        const QStringList lines = runReport(4);
        // Fatal ASSERT checks cannot be used in a function that returns a value, so the count is
        // tested again before last() is read.
        EXPECT_EQ(boxes.count(), 1);
        if (boxes.count() == 1) {
            EXPECT_EQ(boxes.last().prompt,
                      QStringLiteral("¿Desea incluir detalles de Recibo por Honorarios?"));
            EXPECT_EQ(boxes.last().title, QStringLiteral("Confirmar"));
            EXPECT_EQ(boxes.last().style, platform::vbQuestion | platform::vbYesNo);
        }
        return lines;
    }
};

TEST_F(WorkersListing, WritesTheGoldenSummary) {
    addWorker("R", 6, "10456789012", "GARCIA", "ANA", 0, 7, 1500, 150, 0);
    addWorker("D", 6, "10456789012", "GARCIA", "ANA", 1, 0, 800, 80, 0);
    addWorker("R", 1, "07654321", "TORRES DE LA FUENTE ALVARADO", "JUAN CARLOS", 0, 12345,
              12345678.90, 1234567.89, 0);
    openWorkers();
    // The filters are set after the query has run, so the TORRES rows are still in the recordset
    // although the surname filter says GAR.
    gsFiltroPaterno = QStringLiteral("GAR");
    gsFiltroTipoDoc = QStringLiteral("06");
    expectGolden(lineTexts(run(false)), "trabajadores_resumen.txt");
}

TEST_F(WorkersListing, WritesTheGoldenDetail) {
    gsPeriodo = QStringLiteral("200411");
    addWorker("R", 6, "10456789012", "GARCIA", "ANA", 0, 2, 1500, 150, 0);
    addWorker("D", 1, "07654321", "TORRES", "JUAN", 0, 0, 800, 80, 0);
    addReceipt("R", 6, "10456789012", "001", "1", 1000, 10, 100, 17, "12345678");
    addReceipt("R", 6, "10456789012", "001", "2", 12345678.90, QVariant(), 50, 0, QVariant());
    addReceipt("D", 1, "07654321", "", "3", 800, QVariant(), 80, 0, QVariant());
    openWorkers();
    gyOrden = 6;
    expectGolden(lineTexts(run(true)), "trabajadores_detalle.txt");
}

TEST_F(WorkersListing, TheIesColumnEndsIn200412) {
    struct Case {
        QString periodo;
        QString receipt;
    };
    const QList<Case> cases{
        {"200411",
         "  001    1          03/01/2005            1,000.00 10.00            100.00             "
         "17.00   12345678"},
        {"200412",
         "  001    1          03/01/2005            1,000.00 10.00            100.00   12345678"},
    };
    // The rows need no clearing between the two cases: they differ in period, and openWorkers
    // selects by gsPeriodo. The receipt is the same both times, yet its 17.00 of IES is printed
    // for 200411 and left out for 200412.
    for (const Case& c : cases) {
        gsPeriodo = c.periodo;
        addWorker("R", 6, "10456789012", "GARCIA", "ANA", 0, 1, 1000, 100, 17);
        addReceipt("R", 6, "10456789012", "001", "1", 1000, 10, 100, 17, "12345678");
        openWorkers();
        const QStringList t = lineTexts(run(true));
        EXPECT_TRUE(t.contains(c.receipt)) << c.periodo.toStdString();
    }
}

TEST_F(WorkersListing, SummaryPagesHoldSixtyThreeRows) {
    struct Case {
        int rows;
        int sheets;
    };
    // 62 and 63 rows are the two sides of the page limit: the 63rd row is the one that brings a
    // second sheet.
    for (const Case c : {Case{63, 2}, Case{62, 1}}) {
        SCOPED_TRACE(c.rows);
        // Both cases use the same period, so the rows of the first would otherwise be counted in
        // the second.
        insert("DELETE FROM F985RDCAB");
        for (int i = 1; i <= c.rows; ++i)
            addWorker("R", 6, QStringLiteral("104567%1").arg(i, 5, 10, QLatin1Char('0')),
                      QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), "X", 0, 1, 10, 1, 0);
        openWorkers();
        const QStringList lines = run(false);
        EXPECT_EQ(lines[1], QStringLiteral("<!nHojas!>%1<!/nHojas!>").arg(c.sheets));
        const QStringList t = lineTexts(lines);
        // The break is expected at index 4 + 13 + 63 + 6 = 86. The sub-total text then lies at 81,
        // inside the block before the break, and the grand total at 101 on the second page.
        if (c.rows == 63) {
            // 14 header lines, 63 rows and the 6-line sub-total block fill page 1.
            const int brk = lines.indexOf(QStringLiteral("pNuevaHoja"));
            EXPECT_EQ(brk, 4 + 13 + 63 + 6);
            EXPECT_TRUE(t[brk - 5].contains(QStringLiteral("Sub-Totales:")));
            EXPECT_TRUE(t[brk + 15].contains(QStringLiteral("Totales:")));
        } else {
            EXPECT_FALSE(lines.contains(QStringLiteral("pNuevaHoja")));
        }
    }
}

TEST_F(WorkersListing, TheDetailEstimateCountsFiveLinesAWorkerAndItsReceipts) {
    for (int w = 1; w <= 10; ++w) {
        // w % 10 keeps the number at eleven digits: the tenth worker ends in 0 instead of adding a
        // digit.
        const QString number = QStringLiteral("1045678900%1").arg(w % 10);
        addWorker("R", 6, number, QStringLiteral("P%1").arg(w, 2, 10, QLatin1Char('0')), "X", 0, 3,
                  30, 3, 0);
        for (int r = 1; r <= 3; ++r)
            addReceipt("R", 6, number, "001", QString::number(r), 10, 10, 1, 0, QVariant());
    }
    openWorkers();
    const QStringList lines = run(true);
    // Ten workers at five lines each give 50, and their 30 receipts bring the estimate to 80,
    // which is more than one page holds. The estimating flag must be off again once the report
    // ends.
    EXPECT_EQ(giNumRegistros, 80);
    EXPECT_EQ(lines[1], QStringLiteral("<!nHojas!>2<!/nHojas!>"));
    EXPECT_FALSE(gbEstimarLineas);
}

TEST_F(WorkersListing, NotesFollowOrderAndFilters) {
    struct Case {
        int orden;
        QString paterno, tipoDoc;
        QStringList notes;
    };
    const QString all = QStringLiteral("   Nota: Incluye a todos los trabajadores");
    const QList<Case> cases{
        {2, "", "", {all}},
        {6, "", "", {all + QStringLiteral(" con número de RUC válido")}},
        {9, "", "", {all + QStringLiteral(" con número de RUC inválido")}},
        {2,
         "GAR",
         "",
         {all + QStringLiteral(" que cumplen los siguientes filtros:"),
          QStringLiteral(
              "   Ap. Pat: GAR                   Ap. Mat:                       Nombres: "
              "                     ")}},
        {2,
         "",
         "06",
         {all + QStringLiteral(" que cumplen los siguientes filtros:"),
          QStringLiteral("   Tip Doc: ")}},
    };
    for (const Case& c : cases) {
        addWorker("R", 6, "10456789012", "GARCIA", "ANA", 0, 1, 10, 1, 0);
        openWorkers();
        gyOrden = c.orden;
        gsFiltroPaterno = c.paterno;
        gsFiltroTipoDoc = c.tipoDoc;
        const QStringList t = lineTexts(run(false));
        // indexOf matches whole lines, so the plain note is not found inside a longer one.
        // Comparing everything from that point on also proves that the notes close the listing.
        const int at = t.indexOf(c.notes[0]);
        ASSERT_GE(at, 0) << c.notes[0].toStdString();
        if (c.tipoDoc.isEmpty())
            EXPECT_EQ(t.mid(at), c.notes);
        else
            EXPECT_EQ(t[at + 1],
                      QStringLiteral("   Tipo Doc: RUC                       Número:           "));
        insert("DELETE FROM F985RDCAB");
    }
}

TEST_F(WorkersListing, ADocumentTypeOutsideTheTableEndsTheListing) {
    addWorker("R", 51, "10456789012", "GARCIA", "ANA", 0, 1, 10, 1, 0);
    openWorkers();
    // run() accepts exactly one box, and here a second one follows the question, so the test sets
    // giReporte and gsArchivoRep itself and calls ImprimirReporte directly.
    testsupport::ScriptedMessages boxes;
    boxes.answer(platform::vbNo);
    giReporte = 4;
    gsArchivoRep = folder_->file(QStringLiteral("test.prn"));
    EXPECT_FALSE(ImprimirReporte(QString()));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.last().prompt.startsWith(QStringLiteral("Error Técnico : ( 9) ")));
    EXPECT_FALSE(folder_->lines().isEmpty());  // the header stays written
}

TEST_F(WorkersListing, IntermediateBlocksCountReceiptsAcrossTheListing) {
    addWorker("R", 6, "10456789012", "GARCIA", "ANA", 0, 130, 1300, 130, 0);
    for (int r = 1; r <= 130; ++r)
        addReceipt("R", 6, "10456789012", "001", QString::number(r), 10, 10, 1, 0, QVariant());
    openWorkers();
    const QStringList t = lineTexts(run(true));
    // Holds the running receipt count at each intermediate block. The count is never reset, so 58
    // and 121 mean 58 receipts before the first block and 63 more before the second; no such block
    // follows the last 9 of the 130.
    QList<int> receiptsBefore;
    int receipts = 0;
    for (const QString& l : t) {
        if (l.startsWith(QLatin1String("  001 "))) ++receipts;
        if (l.startsWith(QString(17, QLatin1Char(' ')) + QStringLiteral("Sub-Totales:")))
            receiptsBefore << receipts;
    }
    EXPECT_EQ(receiptsBefore, (QList<int>{58, 121}));
}
