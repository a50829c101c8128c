// The four pages of the printout: the report's opening, the sheets, the
// box amounts and the rows that depend on the period and the answers.
#include "core/globals.h"
#include "reports/report_state.h"
#include "tests/printout/fixture.h"

using namespace printouttest;

namespace {

// Amounts are right-aligned to 15 characters, and an empty value gives 15 spaces. A negative one
// takes 16: nine spaces, "(1,500" and a closing bracket that hangs past the edge, so its digits
// stand in the same columns as those of 1,500.
TEST(PrintoutAmounts, MaskAndWidthByTheSign) {
    struct Case {
        const char* stored;
        const char* written;
    } cases[] = {
        {"1500", "          1,500"}, {"-1500", "         (1,500)"},  {"", "               "},
        {"0", "              0"},    {"1234567", "      1,234,567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printout::amountText(QString::fromLatin1(c.stored)),
                  QString::fromLatin1(c.written))
            << c.stored;
}

TEST_F(PrintoutTest, DeclarationOpensWithItsTagsAndFillsFourSheets) {
    declaration(QStringLiteral("201312"), {{179, QStringLiteral("1500")},
                                           {184, QStringLiteral("-1500")},
                                           {721, QStringLiteral("5.7")}});
    const QStringList l = print(QStringLiteral("201312"), 0);
    ASSERT_GE(l.size(), 4);
    EXPECT_EQ(l.mid(0, 4), (QStringList{QStringLiteral("<!font!>Courier New<!/font!>"),
                                        QStringLiteral("<!nHojas!>4<!/nHojas!>"),
                                        QStringLiteral("<!Orientacion!>V<!/Orientacion!>"),
                                        QStringLiteral("<!Color!>&H00FFFFC0&<!/Color!>")}));
    // giPagina counts from zero, so it stands at 3 after four sheets.
    EXPECT_EQ(giPagina + 1, 4);
    // The first sheet opens without a break record, so four sheets have three.
    EXPECT_EQ(l.count(QStringLiteral("pNuevaHoja")), 3);
    // Records number the sheets from zero while the printed heading counts from one, hence s in
    // the last field and s + 1 in the text.
    for (int s = 0; s < 4; ++s)
        EXPECT_TRUE(has(l, pos(8600, 700, QStringLiteral("Contribuyente (Pag. %1)").arg(s + 1), s)))
            << s;
    // A box number and its amount are two records on the same row: the number at x 6600 and the
    // amount at 7050.
    EXPECT_TRUE(has(l, pos(6600, 4470, QStringLiteral("179"), 2)));
    EXPECT_TRUE(has(l, pos(7050, 4470, QStringLiteral("          1,500"), 2)));
    // The only negative amount stored is that of box 184, so this record also fixes the row of
    // that box.
    EXPECT_TRUE(has(l, pos(7050, 3390, QStringLiteral("         (1,500)"), 2)));
    EXPECT_EQ(gaCasillaImp[721], QString());  // the saving version is never loaded
    // A saved declaration has no control and order row.
    EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QStringLiteral("NRO. ORDEN")));
}

TEST_F(PrintoutTest, SheetCountIsFiveWithTheCoefficientsAnnex) {
    declaration(QStringLiteral("201301"), {{861, QStringLiteral("0")}});
    // The count is the second line of the report, index 1. The annex list {0} ticks ChkAnexo[0];
    // the print after it ticks none and falls back to four sheets for the same saved declaration.
    EXPECT_EQ(print(QStringLiteral("201301"), 2, {0})[1], QStringLiteral("<!nHojas!>5<!/nHojas!>"));
    EXPECT_EQ(print(QStringLiteral("201301"), 0)[1], QStringLiteral("<!nHojas!>4<!/nHojas!>"));
}

// Two sent copies share taxpayer and period and differ only in correl, so a load that ignored
// gsCorrel could pick up the 111 of the first copy.
TEST_F(PrintoutTest, SentCopyPrintsItsOwnBoxesAndTheOrderRow) {
    declaration(QStringLiteral("201203"), {{100, QStringLiteral("111")}}, QStringLiteral("1"));
    declaration(QStringLiteral("201203"), {{100, QStringLiteral("222")}}, QStringLiteral("2"));
    // Only copy 1 gets a cheque number. If it turned up in gsNroCheque below, the header row would
    // have been read from the wrong copy.
    insert(QStringLiteral("UPDATE HCAB SET nrocheque='99', bcolibrad='05' WHERE correl='1'"));
    // print() does not touch these four globals, so they have to be set before it runs.
    gbEnviadas = true;
    gsCorrel = QStringLiteral("2");
    gsNroOrden = QStringLiteral("123456");
    gsControl = QStringLiteral("777");
    const QStringList l = print(QStringLiteral("201203"), 0);
    EXPECT_EQ(gaCasillaImp[100], QStringLiteral("222"));
    EXPECT_EQ(gsNroCheque, QString());  // a Null cheque number of the chosen copy
    // The order and control numbers are both right-aligned to eight characters: two spaces before
    // 123456, five before 777.
    EXPECT_TRUE(has(l, pos(10000, 1720, QStringLiteral("  123456"), 0, true)));
    EXPECT_TRUE(has(l, pos(1800, 1720, QStringLiteral("     777"), 3, true)));
}

// The periods stand in pairs on both sides of two changes. From 200307 to 200308 both labels lose
// "Netas"; from 200401 to 200402 only the first row changes.
TEST_F(PrintoutTest, SalesLabelsFollowThePeriod) {
    struct Case {
        const char* period;
        const char* row0;
        const char* row2;
    } cases[] = {
        {"200307", "Ventas Netas (Incluye asumidas por el estado) ",
         "Ventas netas asumidas por el estado"},
        {"200308", "Ventas (Incluye asumidas por el estado) ", "Ventas asumidas por el estado"},
        {"200401", "Ventas (Incluye asumidas por el estado) ", "Ventas asumidas por el estado"},
        {"200402", "Ventas Netas", "Ventas asumidas por el estado"},
    };
    for (const auto& c : cases) {
        // Each case has its own period, so the saved declarations do not collide and need no
        // deleting. With no boxes given, only the CAB row is written.
        declaration(QString::fromLatin1(c.period), {});
        const QStringList l = print(QString::fromLatin1(c.period), 0);
        EXPECT_TRUE(has(l, pos(600, 2880, QString::fromLatin1(c.row0), 0))) << c.period;
        EXPECT_TRUE(has(l, pos(600, 3420, QString::fromLatin1(c.row2), 0))) << c.period;
    }
}

// The three titles share one place on sheet 0. With box 873 answered, the title shows from 200011
// to 200104; with box 867 it shows in 200404 but not in 200403.
TEST_F(PrintoutTest, SpecialSalesSectionsByAnswerAndPeriod) {
    struct Case {
        const char* period;
        int box;
        const char* title;
        bool shown;
    } cases[] = {
        {"200010", 873, " IMPUESTO ESPECIAL A LAS VENTAS", false},
        {"200011", 873, " IMPUESTO ESPECIAL A LAS VENTAS", true},
        {"200104", 873, " IMPUESTO ESPECIAL A LAS VENTAS", true},
        {"200105", 873, " IMPUESTO ESPECIAL A LAS VENTAS", false},
        {"200403", 867, " IMPUESTO A LA VENTA DE ARROZ PILADO", false},
        {"200404", 867, " IMPUESTO A LA VENTA DE ARROZ PILADO", true},
        {"200010", 865, " VENTAS DE IGV PRODUCTOR DE ARROZ    ", true},
    };
    for (const auto& c : cases) {
        // The answer is 1 in each case, so where a title is missing it is the period that hides
        // it.
        declaration(QString::fromLatin1(c.period), {{c.box, QStringLiteral("1")}});
        const QStringList l = print(QString::fromLatin1(c.period), 0);
        EXPECT_EQ(has(l, pos(300, 6810, QString::fromLatin1(c.title), 0, true, 9)), c.shown)
            << c.period << " " << c.box;
        // Period 200010 is used twice, with box 873 and with box 865. Without deleting, the later
        // case would find the earlier CAB row and answer still there.
        insert(QStringLiteral("DELETE FROM DET"));
        insert(QStringLiteral("DELETE FROM CAB"));
    }
}

TEST_F(PrintoutTest, PurchasesRiceRowsAndOtherCredits) {
    declaration(
        QStringLiteral("202003"),
        {{868, QStringLiteral("1")}, {173, QStringLiteral("0.8523")}, {169, QStringLiteral("50")}});
    QStringList l = print(QStringLiteral("202003"), 0);
    EXPECT_TRUE(has(l, pos(3550, 9120, QStringLiteral("Comp.Neta arroz a Prod.Agrar."), 0)));
    // This value keeps its four decimals instead of being printed as a whole amount, and is still
    // 15 characters wide.
    EXPECT_TRUE(has(l, pos(7050, 14000, QStringLiteral("         0.8523"), 0)));
    EXPECT_TRUE(has(l, pos(1600, 13460, QString(14, QLatin1Char(' ')), 0)));
    // Box 169 has 50 stored, yet its number is not printed on this row for the period.
    EXPECT_FALSE(has(l, pos(8825, 13460, QStringLiteral("169"), 0)));
    // Without the rice answer the first rows are framed two rows high.
    EXPECT_FALSE(has(l, QStringLiteral("pCuadro|3500|8820|11000|9360|0|")));
    // Only the answer changes, and print() loads the boxes again, so the differences below come
    // from box 868 alone.
    insert(QStringLiteral("UPDATE DET SET i_valor='0' WHERE casilla='868'"));
    l = print(QStringLiteral("202003"), 0);
    EXPECT_TRUE(has(l, QStringLiteral("pCuadro|3500|8820|11000|9360|0|")));
    EXPECT_FALSE(has(l, pos(3550, 9120, QStringLiteral("Comp.Neta arroz a Prod.Agrar."), 0)));
}

// Rows are 270 apart, so the heights tell how many rows come before a box. Box 185 is at 3660 in
// 200205 and at 4740 in 200208, four rows lower; by 200601 it is one more row down, and by 200707
// another two.
TEST_F(PrintoutTest, DebtRowsMoveWithThePeriod) {
    struct Case {
        const char* period;
        int box;
        int y;
    } cases[] = {
        {"200205", 185, 3660}, {"200205", 302, 6630}, {"200208", 185, 4740}, {"200208", 179, 4200},
        {"200601", 185, 5010}, {"200601", 347, 4740}, {"200707", 185, 5550}, {"200707", 164, 4200},
        {"200707", 179, 4470}, {"200707", 347, 5280}, {"200707", 302, 7170}, {"200707", 371, 10950},
        {"200401", 318, 6900}, {"200401", 303, 7170}, {"202003", 336, 9060},
    };
    for (const auto& c : cases) {
        declaration(QString::fromLatin1(c.period), {});
        const QStringList l = print(QString::fromLatin1(c.period), 0);
        // Box 347 has its number in the right-hand column at 8825; the other boxes tested here
        // have theirs at 6600.
        const bool tax = c.box == 347;
        EXPECT_TRUE(has(l, pos(tax ? 8825 : 6600, c.y, QString::number(c.box), 2)))
            << c.period << " " << c.box;
        // Periods repeat in the table, so the CAB row must go before the next case. No boxes were
        // given, so there are no DET rows to delete.
        insert(QStringLiteral("DELETE FROM CAB"));
    }
}

TEST_F(PrintoutTest, MeansOfPayment) {
    declaration(QStringLiteral("200801"),
                {{870, QStringLiteral("2500")}, {872, QStringLiteral("C")}});
    // The update needs no WHERE because the table holds only this declaration. XX is a bank code
    // with no match, which must print as blanks and not stop the report.
    insert(QStringLiteral("UPDATE CAB SET bcolibrad='XX', nrocheque='123'"));
    QStringList l = print(QStringLiteral("200801"), 0);
    EXPECT_TRUE(has(l, pos(3000, 12840, QStringLiteral("          2,500"), 2)));
    EXPECT_TRUE(has(l, pos(550, 13110, QStringLiteral(" BANCO                :"), 2)));
    EXPECT_TRUE(has(l, pos(3000, 13110, QString(14, QLatin1Char(' ')), 2)));  // no such bank
    EXPECT_TRUE(has(l, pos(3000, 13380, QStringLiteral("           123"), 2)));
}

TEST_F(PrintoutTest, PaymentsPageSupplyNumbersAndSuspension) {
    declaration(QStringLiteral("200612"),
                {{861, QStringLiteral("1")}, {301, QStringLiteral("-500")}});
    // Seven numbers are enough to fill one line and start the next. Columns are 1800 apart, five
    // to a line: S3 is at 1600 + 2 * 1800 = 5200, and S7, the second on the next line, is at 3400
    // and 270 lower.
    for (int i = 1; i <= 7; ++i)
        insert(QStringLiteral("INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, "
                              "num_sum) VALUES (6, ?, '200612', '0985', ?)"),
               {ruc, QStringLiteral("S%1").arg(i)});
    QStringList l = print(QStringLiteral("200612"), 0);
    EXPECT_TRUE(has(l, pos(1600, 3900, QStringLiteral("S1"), 1)));
    EXPECT_TRUE(has(l, pos(5200, 3900, QStringLiteral("S3"), 1)));
    EXPECT_TRUE(has(l, pos(3400, 4170, QStringLiteral("S7"), 1)));
    EXPECT_TRUE(has(l, pos(300, 6870, QStringLiteral("PAGOS A CUENTA DE RENTA    "), 1, true, 9)));
    EXPECT_TRUE(has(l, pos(7050, 8520, QStringLiteral("           (500)"), 1)));

    // The section is lower in 201302 alone: 7170 against 5280, which is seven rows of 270. The
    // periods on either side show that it moves down and comes back.
    struct Case {
        const char* period;
        int titleY;
    } cases[] = {{"201301", 5280}, {"201302", 7170}, {"201308", 5280}};
    for (const auto& c : cases) {
        declaration(QString::fromLatin1(c.period), {});
        l = print(QString::fromLatin1(c.period), 0);
        EXPECT_TRUE(
            has(l, pos(300, c.titleY,
                       QStringLiteral("RETENCIONES DE TRABAJADORES INDEPENDIENTES  "), 1, true, 9)))
            << c.period;
    }
}

TEST_F(PrintoutTest, IdentificationPageAnswers) {
    declaration(
        QStringLiteral("201401"),
        {{861, QStringLiteral("4")}, {871, QStringLiteral("01100")}, {609, QStringLiteral("1")}});
    QStringList l = print(QStringLiteral("201401"), 0);
    // has() compares whole records, so the spaces that place an answer in its column are part of
    // what is checked.
    EXPECT_TRUE(has(l, pos(9550, 2850, QStringLiteral("   CONVENIO"), 3)));
    EXPECT_TRUE(has(l, pos(9550, 3170, QStringLiteral("     NO"), 3)));
    // Question rows start at 2850 and step by 270, so row 12 is at 6090.
    EXPECT_TRUE(has(
        l, pos(300, 2850 + 270 * 12, QStringLiteral("¿Declaración como socio coop. Agraria?"), 3)));
    EXPECT_TRUE(has(l, pos(4000, 2850 + 270 * 13, QStringLiteral("-RENTA-RETENCIONES DE 4TA"), 3)));
    EXPECT_TRUE(has(l, pos(9550, 2850 + 270 * 11, QStringLiteral("     SI"), 3)));

    declaration(QStringLiteral("200205"), {{871, QStringLiteral("0")}});
    l = print(QStringLiteral("200205"), 0);
    EXPECT_TRUE(has(l, pos(9550, 4200, QStringLiteral("     NO"), 3)));
    // A frame starts 30 above the text of its row: row 9 has its text at 2850 + 9 * 270 = 5280 and
    // its frame from 5250 to 5520. A tenth row would have its frame start at 5520, which the next
    // check rules out.
    EXPECT_TRUE(has(l, QStringLiteral("pCuadro|150|5250|9500|5520|3|")));  // row 9, the last
    EXPECT_FALSE(has(l, QStringLiteral("pCuadro|150|5520|9500|5790|3|")));
}

}  // namespace
