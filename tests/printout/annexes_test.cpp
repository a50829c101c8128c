// The annexes of the printout: where each opens the report or follows,
// their page labels, body lines, sheet breaks and totals.
#include "core/globals.h"
#include "reports/report_state.h"
#include "tests/printout/fixture.h"

using namespace printouttest;

namespace {

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// The text of the record written at (x, y) on a sheet.
QString textAt(const QStringList& lines, int x, int y, int sheet) {
    const QString head = QStringLiteral("pPos|%1|%2|").arg(x).arg(y);
    for (const QString& l : lines)
        if (l.startsWith(head) && l.endsWith(QStringLiteral("|%1|").arg(sheet)))
            return l.section(QLatin1Char('|'), 3, 3);
    return QStringLiteral("<none>");
}

// Adds rows for the annexes under the declaration's own key. The helpers bind ruc and period as
// they stand at the call, so a test that wants another period must assign it before inserting.
class AnnexTest : public PrintoutTest {
protected:
    // Two numbers of the same sort are bound here: the inherited ruc is the declarant's key in
    // doc_id_d, while ruc_ goes to num_doc_ret, the party of the settlement. Each call adds a
    // single row.
    void settlement(const char* ruc_, const char* serie, const char* num, const char* amount) {
        insert(QStringLiteral("INSERT INTO F985RETLIQ (tip_doc_d, doc_id_d, periodo, formulario, "
                              "tip_retencion, tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, "
                              "tip_cp, fec_emision_cr, mto_imp_cr) VALUES (6, ?, ?, '0985', 'R', "
                              "6, ?, ?, ?, '04', '2018-01-05 00:00:00', ?)"),
               {ruc, period, QString::fromLatin1(ruc_), QString::fromLatin1(serie),
                QString::fromLatin1(num), QString::fromLatin1(amount)});
    }
    // Writes one voucher in F985RETCAB and its payments in F985RETDET, tied by the same party,
    // series and number. The payments are numbered from 1 and carry 100.00 each, whatever the
    // voucher's amount; with payments at 0 the voucher has no detail.
    void withholding(const QString& num, const QString& amount, int payments) {
        insert(QStringLiteral("INSERT INTO F985RETCAB (tip_doc_d, doc_id_d, periodo, formulario, "
                              "tip_retencion, tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, "
                              "fec_emision_cr, mto_imp_cr) VALUES (6, ?, ?, '0985', 'R', 6, "
                              "'20131312955', '0001', ?, '2018-01-10 00:00:00', ?)"),
               {ruc, period, num, amount});
        for (int i = 1; i <= payments; ++i)
            insert(QStringLiteral("INSERT INTO F985RETDET (tip_doc_d, doc_id_d, periodo, "
                                  "formulario, tip_retencion, tip_doc_ret, num_doc_ret, "
                                  "num_serie_cr, num_cr, tip_cp, num_serie_cp, num_cp, "
                                  "fec_emision_cp, mto_imp_cp) VALUES (6, ?, ?, '0985', 'R', 6, "
                                  "'20131312955', '0001', ?, 1, 'F001', ?, "
                                  "'2018-01-02 00:00:00', '100.00')"),
                   {ruc, period, num, QString::number(i)});
    }
    QString period = QStringLiteral("201801");
};

TEST_F(AnnexTest, SettlementsAloneOpenTheReportAndTotalTheirRows) {
    declaration(period, {});
    settlement("20100070970", "0001", "3", "1000");
    settlement("20100070970", "0001", "1", "100");
    settlement("20100070970", "0001", "2", "200.5");
    const QStringList l = print(period, 1, {5});
    EXPECT_EQ(l.mid(0, 2), (QStringList{QStringLiteral("<!font!>Courier New<!/font!>"),
                                        QStringLiteral("<!nHojas!>1<!/nHojas!>")}));
    EXPECT_TRUE(has(l, pos(8600, 700, QStringLiteral("Contribuyente (Pag.1)"), 0)));
    // Rows in order of RUC, series and number.
    EXPECT_TRUE(textAt(l, 150, 2875, 0).contains(QStringLiteral("1               ")));
    EXPECT_TRUE(textAt(l, 150, 3225, 0).endsWith(QStringLiteral("1,000.00")));
    EXPECT_EQ(textAt(l, 150, 3225 + 175 + 170, 0), QStringLiteral("    3 Registros ") + blanks(58) +
                                                       QStringLiteral("Total: ") + blanks(9) +
                                                       QStringLiteral("1,300.50"));
}

// The voucher has three payments, so it takes three rows, but its amount enters the total once:
// 1,234.50 and not 3,703.50. The record count beside it still counts the rows, 3.
TEST_F(AnnexTest, WithholdingsShowAVoucherOnceAndBreakAfter42Rows) {
    declaration(period, {});
    withholding(QStringLiteral("00000001"), QStringLiteral("1234.5"), 3);
    QStringList l = print(period, 0, {});  // declaration only: no annex
    // The second argument chooses what is printed: 0 the declaration, 1 the annexes alone, 2 both.
    // Sheets count from 0 and labels from 1, so after the declaration's sheets 0 to 3 the annex is
    // on sheet 4 with label 5.
    l = print(period, 2, {2});
    // After the four pages: sheet 4, label without the blank.
    EXPECT_TRUE(has(l, pos(8600, 700, QStringLiteral("Contribuyente (Pag.5)"), 4)));
    const QString first = textAt(l, 150, 2875, 4);
    const QString second = textAt(l, 150, 3050, 4);
    EXPECT_TRUE(first.startsWith(QStringLiteral(" 20131312955  0001 00000001 10/01/2018")))
        << first.toStdString();
    // The second payment leaves the 54 columns of the voucher blank instead of repeating them.
    EXPECT_TRUE(second.startsWith(blanks(54)));
    EXPECT_EQ(first.size(), 115);
    EXPECT_EQ(textAt(l, 150, 3225 + 175 + 170, 4), QStringLiteral("    3 Registros ") + blanks(14) +
                                                       QStringLiteral("Total: ") + blanks(9) +
                                                       QStringLiteral("1,234.50"));

    // 43 rows: the 43rd goes on a new sheet under the repeated header.
    insert(QStringLiteral("DELETE FROM F985RETDET"));
    // Both tables are emptied so that the next printout holds the 43 rows of one voucher and
    // nothing from the first part.
    insert(QStringLiteral("DELETE FROM F985RETCAB"));
    withholding(QStringLiteral("00000002"), QStringLiteral("10"), 43);
    l = print(period, 1, {2});
    // The last sheet is number 1, counted from 0, so the report has two.
    EXPECT_EQ(giPagina, 1);
    EXPECT_TRUE(has(l, pos(8600, 700, QStringLiteral("Contribuyente (Pag. 2)"), 1)));
    // Row 42 is the last that fits: 2875 + 41 * 175 = 10050. On the next sheet the rows start at
    // 2975, 100 lower than on the first.
    EXPECT_NE(textAt(l, 150, 2875 + 41 * 175, 0), QStringLiteral("<none>"));
    EXPECT_TRUE(textAt(l, 150, 2975, 1).startsWith(blanks(54)));  // the voucher continues
}

TEST_F(AnnexTest, AnnexOfAPeriodBeforeItsFirstLeavesAnEmptyReport) {
    declaration(QStringLiteral("200205"), {});
    // With the annexes alone and none of them valid for the period, not even the font and sheet
    // count records are written.
    EXPECT_TRUE(print(QStringLiteral("200205"), 1, {2}).isEmpty());
}

TEST_F(AnnexTest, CoefficientsFollowTheDeclarationOnSheetFour) {
    // Assigned before the inserts because the COEF row below binds period as well as the
    // declaration.
    period = QStringLiteral("200301");
    declaration(period, {{866, QStringLiteral("1")}, {173, QStringLiteral("0.8500")}});
    insert(
        QStringLiteral("INSERT INTO COEF (tip_doc_d, doc_id_d, periodo, formulario, per_dec_mto, "
                       "mto_ven_nac) VALUES (6, ?, ?, '0985', '200203', 800)"),
        {ruc, period});
    const QStringList l = print(period, 2, {0});
    EXPECT_TRUE(has(l, pos(8600, 700, QStringLiteral("Contribuyente (Pag. 5)"), 4)));
    EXPECT_TRUE(has(l, pos(900, 2580, QStringLiteral("02-2002"), 4)));
    // The twelve months run from 02-2002 to 01-2003, 270 apart: 2580 + 11 * 270 = 5550. The amount
    // stored for 200203 therefore falls on the second line, 2580 + 270 = 2850.
    EXPECT_TRUE(has(l, pos(900, 5550, QStringLiteral("01-2003"), 4)));
    EXPECT_TRUE(has(l, pos(2050, 2850, blanks(15) + QStringLiteral("800"), 4)));
    EXPECT_TRUE(has(l, pos(8000, 6090, blanks(12) + QStringLiteral("0.8500"), 4)));
}

TEST_F(AnnexTest, RateBoxesFollowTheCoefficientsOnSheetsFiveAndSix) {
    declaration(period, {{102, QStringLiteral("(1,234)")}, {200, QStringLiteral("-1234")}});
    // The coefficients take sheet 4, so the rate boxes start on sheet 5 and go on to sheet 6,
    // labelled 6 and 7.
    const QStringList l = print(period, 2, {0, 4});
    EXPECT_TRUE(has(l, pos(8600, 700, QStringLiteral("Contribuyente (Pag.6)"), 5)));
    EXPECT_TRUE(has(l, pos(8600, 700, QStringLiteral("Contribuyente (Pag.7)"), 6)));
    EXPECT_TRUE(has(l, pos(3050, 2880, QStringLiteral("         (1,234)"), 5)));
    EXPECT_TRUE(has(l, pos(3050, 3960, QStringLiteral("          1,234"), 5)));  // total, no sign
    EXPECT_TRUE(has(l, pos(2600, 3960 + 2700, QStringLiteral("126"), 5)));
}

TEST_F(AnnexTest, WorkersWithoutRowsPrintZeroTotals) {
    declaration(period, {});
    const QStringList l = print(period, 1, {1});
    EXPECT_TRUE(has(l, pos(8600, 700, QStringLiteral("Contribuyente (Pag.1)"), 0)));
    const QString totals = textAt(l, 300, 2050 + 350, 0);
    EXPECT_TRUE(totals.startsWith(QStringLiteral("        Totales:")));
    EXPECT_TRUE(totals.contains(QStringLiteral(" 0.00")));
    EXPECT_TRUE(totals.endsWith(QStringLiteral(" 0")));
}

TEST_F(AnnexTest, WorkersShowTheReceiptsOfTheirOwnKind) {
    declaration(period, {});
    // Both workers get the same document type and number, which leaves the kind as the only thing
    // that can separate their receipts.
    auto worker = [&](const char* kind, const char* surname) {
        insert(QStringLiteral("INSERT INTO F985RDCAB (tip_doc_d, doc_id_d, periodo, formulario, "
                              "tip_retencion, tip_doc_ret, num_doc_ret, apellido_p, nombre_1) "
                              "VALUES (6, ?, ?, '0985', ?, 6, '10000000001', ?, 'ANA')"),
               {ruc, period, QString::fromLatin1(kind), QString::fromLatin1(surname)});
    };
    // The kind is a QVariant so that a null one can be stored. The receipt numbers tell where each
    // should go: 1x to the "R" worker, 2x to the "D" worker, 3x to nobody.
    auto receipt = [&](const QVariant& kind, int tipDoc, const char* number, const char* rec) {
        insert(QStringLiteral("INSERT INTO F985RDDET (tip_doc_d, doc_id_d, periodo, formulario, "
                              "tip_retencion, tip_doc_ret, num_doc_ret, num_ser, num_rec, "
                              "fec_emi, mto_rec, por_rta, mto_rta, mto_ies) VALUES (6, ?, ?, "
                              "'0985', ?, ?, ?, '0001', ?, '2018-01-05 00:00:00', 100, 10, 10, "
                              "0)"),
               {ruc, period, kind, tipDoc, QString::fromLatin1(number), QString::fromLatin1(rec)});
    };
    worker("R", "ALVA");
    worker("D", "BRAVO");
    // Any kind but "D" (letter case aside) belongs to the "R" worker.
    receipt(QStringLiteral("R"), 6, "10000000001", "00000011");
    receipt(QStringLiteral("D"), 6, "10000000001", "00000021");
    receipt(QStringLiteral("N"), 6, "10000000001", "00000012");
    receipt(QStringLiteral("d"), 6, "10000000001", "00000022");
    receipt(QStringLiteral("r"), 6, "10000000001", "00000013");
    // Another document type or number, or no kind at all: no one's.
    receipt(QStringLiteral("R"), 1, "10000000001", "00000031");
    receipt(QStringLiteral("R"), 6, "10000000002", "00000032");
    receipt(QVariant(), 6, "10000000001", "00000033");
    const QStringList l = print(period, 1, {1});
    QStringList rows;
    // Keeps worker headings, receipts 1x and the DIETAS rows, and also 3x, so that a receipt which
    // should belong to nobody would appear in the list and break the comparison. The match uses
    // the whole text, since ANA lies beyond the 30 characters kept; that cut is also why the
    // surnames read ALV and BRA.
    for (const QString& line : l) {
        const QString t = line.section(QLatin1Char('|'), 3, 3);
        if (t.contains(QLatin1String("0000003")) || t.contains(QLatin1String("DIETAS")) ||
            t.contains(QLatin1String("0000001")) || t.contains(QLatin1String("ANA")))
            rows << t.left(30).trimmed();
    }
    const QString r = QStringLiteral("   05/01/2018");
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1) RUC       10000000001 ALV"),
                                 QStringLiteral("0001   00000011") + r,
                                 QStringLiteral("0001   00000012") + r,
                                 QStringLiteral("0001   00000013") + r,
                                 QStringLiteral("2) RUC       10000000001 BRA"),
                                 QStringLiteral("DIETAS"), QStringLiteral("DIETAS")}));
}

TEST_F(AnnexTest, CooperativeAssistantAloneCountsTwoSheets) {
    declaration(period, {{601, QStringLiteral("12500")}});
    const QStringList l = print(period, 1, {6});
    // The sheet count is the second record, after the font, and must already say 2 although the
    // boxes checked below are on sheet 0.
    EXPECT_EQ(l[1], QStringLiteral("<!nHojas!>2<!/nHojas!>"));
    EXPECT_TRUE(has(l, pos(4050, 2880, QStringLiteral("         12,500"), 0)));
    EXPECT_FALSE(has(l, QStringLiteral("pCuadro|8500|1100|11000|1370|0|")));
}

}  // namespace
