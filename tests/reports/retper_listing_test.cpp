/*
 * Runs the withholding and perception listing on rows inserted into a test database and checks the
 * lines it writes. A test adds certificates and vouchers, opens the rows with openListing, sets
 * gdNumLineas where the page count matters, and reads what runReport returns. The fixed indexes
 * below rest on one layout: four tag lines, 16 header lines, then the rows. The last two tests
 * call the code-naming function and the report's entry point directly.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/globals.h"
#include "reports/dispatcher.h"
#include "reports/imprep.h"
#include "reports/listings.h"
#include "reports/report_state.h"
#include "tests/reports/listing_fixture.h"
#include "tests/support/scripted_messages.h"

namespace {

// The text of a pPos record.
QString recordText(const QString& line) {
    // Fields count from 0, so "pPos|100|200|TOTAL|False|8|0|" gives "TOTAL".
    return line.section(QLatin1Char('|'), 3, 3);
}

QStringList texts(const QStringList& lines) {
    QStringList out;
    // Lines that are not pPos records pass unchanged, so an index into the result is also an index
    // into the input.
    for (const QString& l : lines)
        out << (l.startsWith(QLatin1String("pPos|")) ? recordText(l) : l);
    return out;
}

}  // namespace

class RetPerListing : public ListingTest {
protected:
    void SetUp() override {
        ListingTest::SetUp();
        addVoucherType("01", "FACTURA DE VENTA", true, true);
        addVoucherType("03", "BOLETA DE VENTA", false, true);
    }
    // n certificates of one voucher each, amount 100.
    void addRows(int n) {
        for (int i = 1; i <= n; ++i) {
            // Padding to eight digits gives "00000001", "00000002" and so on, one certificate
            // number to a row.
            const QString num = QString::number(i).rightJustified(8, QLatin1Char('0'));
            addCertificate("R", "20500000009", "0001", num, "2005-01-10", "100");
            addVoucher("R", "20500000009", "0001", num, 1, "0002", "123", "2005-01-05", "2500");
        }
    }
};

TEST_F(RetPerListing, WritesTheGoldenListing) {
    addCertificate("R", "20500000009", "0001", "00000010", "2005-01-10", "12345678.90");
    addVoucher("R", "20500000009", "0001", "00000010", 1, "0002", "123", "2005-01-05", "2500");
    addVoucher("R", "20500000009", "0001", "00000010", 3, "0002", "124", "2005-01-06", "-150.50");
    // Type 7 is not among the types SetUp adds, and the amount is zero; the golden file fixes how
    // such a row is written.
    addVoucher("R", "20500000009", "0001", "00000010", 7, "0002", "125", "2005-01-07", "0");
    addCertificate("R", "20600000001", "A01", "55", "2005-01-20", "18");
    addVoucher("R", "20600000001", "A01", "55", 1, "9", "77777", "2005-01-19", "600");
    addCertificate("P", "20600000001", "A01", "56", "2005-01-20", "18");  // another kind
    addVoucher("P", "20600000001", "A01", "56", 1, "9", "77778", "2005-01-19", "600");
    openListing("R");
    gdNumLineas = 1;
    expectGolden(texts(runReport(5)), "retenciones.txt");
}

TEST_F(RetPerListing, PerceptionsTakeTheirCodeAndTexts) {
    addCertificate("P", "20500000009", "0001", "00000010", "2005-01-10", "18");
    addVoucher("P", "20500000009", "0001", "00000010", 3, "0002", "123", "2005-01-05", "900");
    openListing("X");
    // Indexes 0 to 3 are tags and 4 to 19 the header, so lines[20] is the first row.
    const QStringList lines = texts(runReport(5));
    EXPECT_TRUE(lines[7].endsWith(QLatin1String("IGV016")));
    EXPECT_TRUE(lines[9].contains(QLatin1String("REPORTE DE PERCEPCIONES - PERIODO 01/2005")));
    EXPECT_TRUE(lines[15].contains(QStringLiteral("INFORMACIÓN DEL COMPROBANTE DE PERCEPCIÓN")));
    EXPECT_TRUE(lines[20].contains(QLatin1String("BOLETA DE ")));
}

TEST_F(RetPerListing, PagesBreakAfterFortyFiveRowsAndTheirSubTotal) {
    struct Case {
        int rows;
        double numLineas;
        int sheets;        // the estimate in the nHojas tag
        int breaks;        // page breaks written
        QString lastPage;  // what the last page holds after its header
    };
    const QList<Case> cases{
        {45, 0, 2, 1, QStringLiteral("total")},   // the total block on page 2
        {46, 0, 2, 1, QStringLiteral("row")},     // the 46th row then the total
        {40, 6, 2, 1, QStringLiteral("header")},  // 6 + 7 + 41 > 45: a page of header only
        {20, 6, 1, 0, QString()},                 // 6 + 7 + 21 = 34: a plain last line
        {0, 0, 1, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // The cases share one database: rows left from the case before would be listed too, and
        // addRows starts its certificate numbers at 1 again.
        insert("DELETE FROM F985RETCAB");
        insert("DELETE FROM F985RETDET");
        addRows(c.rows);
        openListing("R");
        gdNumLineas = c.numLineas;
        const QStringList lines = runReport(5);
        EXPECT_EQ(lines[1], QStringLiteral("<!nHojas!>%1<!/nHojas!>").arg(c.sheets));
        EXPECT_EQ(lines.count(QStringLiteral("pNuevaHoja")), c.breaks);
        const QStringList t = texts(lines);
        if (c.breaks == 0) continue;
        // With 45 or 46 rows the break stands at 4 + 16 + 45 + 3 = 68, behind the sub-total's
        // three lines. With 40 rows it stands at 4 + 16 + 40 + 3 + 1 = 64, behind the total and
        // the last line.
        const int brk = lines.indexOf(QStringLiteral("pNuevaHoja"));
        // Four tag lines and the 16 lines of the header, then 64 counted
        // lines in all (the tags count as one).
        EXPECT_EQ(brk, c.rows >= 45 ? 4 + 16 + 45 + 3 : 4 + 16 + c.rows + 3 + 1);
        // Starting after the break record makes index 0 the first header line of page 2 and index
        // 16 the first line under that header.
        const QStringList page2 = t.mid(brk + 1);
        EXPECT_TRUE(page2[0].isEmpty());
        EXPECT_TRUE(lines[brk + 1].endsWith(QLatin1String("|False|8|1|")));  // sheet 1
        if (c.lastPage == QLatin1String("total")) {
            EXPECT_EQ(page2[16].trimmed().left(5), QStringLiteral("_____"));
            EXPECT_TRUE(page2[17].startsWith(QLatin1String("   45 Registros ")));
            EXPECT_TRUE(page2[17].contains(QLatin1String("Total: ")));
        } else if (c.lastPage == QLatin1String("row")) {
            EXPECT_TRUE(page2[16].startsWith(QLatin1String("  20500000009")));
            EXPECT_TRUE(page2[18].startsWith(QLatin1String("   46 Registros ")));
        } else {
            EXPECT_EQ(page2.size(), 16);  // the header alone
        }
    }
}

TEST_F(RetPerListing, SubTotalsRunOnFromTheFirstRow) {
    // Ninety rows fill two pages of 45. The second sub-total must read 90 rows and 90 x 100 =
    // 9,000.00, not the 45 rows and 4,500.00 of its own page.
    addRows(90);
    openListing("R");
    const QStringList t = texts(runReport(5));
    QStringList subTotals;
    for (const QString& l : t)
        if (l.contains(QLatin1String("Sub-Total:"))) subTotals << l;
    ASSERT_EQ(subTotals.size(), 2);
    EXPECT_EQ(subTotals[1], QStringLiteral("   90 Registros              Sub-Total: ") +
                                QStringLiteral("         9,000.00"));
}

TEST_F(RetPerListing, AnEmptyListingWritesHeaderTotalsAndItsLastLine) {
    openListing("R");
    const QStringList t = texts(runReport(5));
    // No rows: four tags, 16 header lines, three lines of the total block and the last line make
    // 24. The total's text is the middle line of its block, index 21.
    ASSERT_EQ(t.size(), 4 + 16 + 3 + 1);
    EXPECT_EQ(t[21], QStringLiteral("    0 Registros                  Total:              0.00"));
    EXPECT_TRUE(t.last().isEmpty());
}

TEST_F(RetPerListing, DescripcionTipoDocRewritesTheCode) {
    struct Case {
        QString code, rewritten, name;
    };
    const QList<Case> cases{
        {"1", "01", "FACTURA DE"}, {"03", "03", "BOLETA DE "}, {"9", "09", ""}, {"X", "X", ""}};
    for (const Case& c : cases) {
        // The function changes its argument, so it gets a copy and c.code stays as it was for the
        // message. "1" comes back as "01" with its name; "9" becomes "09" but has no name, as
        // SetUp adds no such type.
        QString code = c.code;
        EXPECT_EQ(ImpRep::DescripcionTipoDoc(code), c.name) << c.code.toStdString();
        EXPECT_EQ(code, c.rewritten);
    }
}

TEST_F(RetPerListing, ADatabaseFailureEndsTheListingWithItsNumber) {
    testsupport::ScriptedMessages boxes;
    openListing("R");
    // Without a recordset the report cannot read its rows. The globals are set by hand because
    // ImprimirReporte is called here without runReport.
    goRsReporte.reset();  // the window set no rows
    giReporte = 5;
    gsArchivoRep = folder_->file(QStringLiteral("test.prn"));
    EXPECT_FALSE(ImprimirReporte(QString()));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.startsWith(QStringLiteral("Error Técnico : ( 91) ")))
        << boxes.last().prompt.toStdString();
}
