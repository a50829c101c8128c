// The fee-receipt list: its save, the six boxes, the deletion of a worker
// and the three checks of the validation.
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "tests/declaration/details/details_fixture.h"

namespace declaration::testing {
namespace {

// Checks the fee receipts from the working tables to their results. TMPF985RDCAB holds a header
// per worker and kind, TMPF985RDDET the receipts; "R" and "N" receipts belong to the "R" header,
// while board fees, kind "D", have their own. Graba_Rta turns both into the stored tables
// F985RDCAB and F985RDDET, whereas Suma_Montos, Eliminar and the three checks work on the working
// tables. Several results change with gsPeriodo, so each test sets the period it needs before the
// call.
class FeeReceiptsTest : public DetailsTest {
protected:
    // Ordering by rowid makes the comparison depend on the order in which the save inserts its
    // headers, which the tests expect to be that of the workers.
    QStringList headers() {
        return rowTexts(
            "SELECT tip_retencion, tip_doc_ret, num_doc_ret, Nombre_1, ruc_estado, ind_domicilio,"
            " ctd_recib, mto_renta, mto_ret_rta, mto_ret_fon FROM F985RDCAB ORDER BY rowid");
    }
};

TEST_F(FeeReceiptsTest, WorkerWithReceiptsAndBoardFeesGetsOneHeaderPerKindWithItsTotals) {
    // A period before 200412, so that the fund column of the headers still carries values.
    gsPeriodo = "200411";
    // The blank first name is expected back as a single space, and the domicilio left null as 0 in
    // ind_domicilio.
    worker("20100000009", "R", 6, "  ");
    worker("20100000009", "D", 6, "JUAN", 1);
    worker("12345678", "R", 1);  // no receipts
    // The "N" receipt is negative and lowers the "R" header: 1000 - 200 = 800 of income, 100 - 20
    // = 80 withheld, 20 for the fund, two receipts. The board fee of 500 stays apart.
    receipt("20100000009", "R", "00000001", 1000, 100, 20.0);
    receipt("20100000009", "N", "00000002", -200, -20, 0.0);
    receipt("20100000009", "D", "00000001", 500, 50, 5.0);
    model.hooks.Graba_Rta();

    // The worker without receipts still gets a header, with zero count and totals. The two headers
    // of document type 6 carry ruc_estado 1, the one of type 1 carries 0.
    EXPECT_EQ(headers(), (QStringList{"R|6|20100000009| |1|0|2|800|80|20",
                                      "D|6|20100000009|JUAN|1|1|1|500|50|5",
                                      "R|1|12345678|JUAN|0|0|0|0|0|0"}));
    EXPECT_EQ(rows("F985RDDET"), 3);
    EXPECT_EQ(rows("F985RDDET", "num_for is null and fec_emi='2006-01-05 00:00:00'"), 3);
    // The control number is worked out again from the stored row, so the check follows the row's
    // contents and not a fixed text.
    platform::Recordset rs = platform::Recordset::openTable(*db, "F985RDDET");
    EXPECT_EQ(rs.text("cNumero"), CalculaNumeroControl(rs, 10));
}

TEST_F(FeeReceiptsTest, IesColumnsCarryValuesOnlyBefore200412) {
    struct Case {
        const char* periodo;
        const char* indIes;
        const char* retFon;
    };
    // The same receipt is saved under two neighbouring months: 200411 keeps the indicator 1 and
    // the 20 withheld, 200412 stores 0 for both.
    for (const Case& c : {Case{"200411", "1", "20"}, Case{"200412", "0", "0"}}) {
        SCOPED_TRACE(c.periodo);
        gsPeriodo = QString::fromLatin1(c.periodo);
        // The working tables have no period, so they are emptied for each case. The stored rows of
        // the first case may remain, which is why the queries below filter by periodo.
        exec("DELETE FROM TMPF985RDCAB");
        exec("DELETE FROM TMPF985RDDET");
        worker("20100000009", "R");
        receipt("20100000009", "R", "00000001", 1000, 100, 20.0, 6, "2004-11-05", " ", "1", 2.0);
        model.hooks.Graba_Rta();
        EXPECT_EQ(column("SELECT ind_ies FROM F985RDDET WHERE periodo=?", {gsPeriodo}),
                  QStringList{c.indIes});
        EXPECT_EQ(column("SELECT mto_ret_fon FROM F985RDCAB WHERE periodo=?", {gsPeriodo}),
                  QStringList{c.retFon});
        // A blank num_for is not stored.
        EXPECT_EQ(rows("F985RDDET", "num_for is null and periodo=?", {gsPeriodo}), 1);
    }
}

TEST_F(FeeReceiptsTest, NothingIsWrittenWithoutHeadersOrForARectificationWithoutTheConcept) {
    // A header already stored for this declaration, with no workers in the working table. The save
    // must remove it as well as write nothing new.
    exec(
        "INSERT INTO F985RDCAB (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
        "tip_doc_ret, num_doc_ret) VALUES (6,?,?,'0985','R',6,'1')",
        {gsRuc, gsPeriodo});
    model.hooks.Graba_Rta();
    EXPECT_EQ(rows("F985RDCAB"), 0);

    worker("20100000009", "R");
    receipt("20100000009", "R", "00000001", 1000, 100);
    // With OptRectifica set to Si, the worker and receipt already in place are not saved until
    // concept 2 is ticked; the same rows then give one header.
    model.answers.OptRectifica.setValue(Si, true);
    model.hooks.Graba_Rta();
    EXPECT_EQ(rows("F985RDCAB"), 0);
    model.answers.chkConcepto.setTicked(2, true);
    model.hooks.Graba_Rta();
    EXPECT_EQ(rows("F985RDCAB"), 1);
}

TEST_F(FeeReceiptsTest, EmptyAmountFailsTheSave) {
    worker("20100000009", "R");
    // Written by hand because receipt() binds a number for the income tax withheld. Here that
    // amount is left out, and the save has to throw instead of taking it as zero.
    exec(
        "INSERT INTO TMPF985RDDET (tip_retencion, tip_doc_ret, num_doc_ret, num_ser, num_rec, "
        "fec_emi, mto_rta) VALUES ('R',6,'20100000009','1','1','2006-01-01 00:00:00',1)");
    EXPECT_THROW(model.hooks.Graba_Rta(), platform::DbError);
}

// ---- Boxes ----------------------------------------------------------------------

TEST_F(FeeReceiptsTest, BoxesFollowTheWorkingReceipts) {
    gsPeriodo = "200411";
    // No worker on the grid: the six boxes are emptied, whatever receipts remain.
    receipt("20100000009", "R", "00000001", 1000, 100, 20.0);
    // Filled with "9" first, so that a box emptied by the call can be told from one it never
    // touched.
    for (int n : {320, 321, 540, 322, 541, 547}) model.setText(n, "9");
    lists->Suma_Montos();
    for (int n : {320, 321, 540, 322, 541, 547}) EXPECT_EQ(t(n), "") << n;

    worker("20100000009", "D");
    exec("DELETE FROM TMPF985RDDET");
    // A board fee goes only to boxes 322, 541 and 547: 150 withheld, 3 for the fund and 1500.4
    // rounded to 1,500. The boxes of the other receipts stay empty.
    receipt("20100000009", "D", "00000001", 1500.4, 150, 3.0);
    lists->Suma_Montos();
    EXPECT_EQ((QStringList{t(320), t(321), t(540), t(322), t(541), t(547)}),
              (QStringList{"", "", "", "150", "3", "1,500"}));

    // The negative "N" receipt shows in parentheses in 320 and 321, although the only worker is of
    // kind "D". From 200412 on, 540 and 541 are empty even though the board fee still carries its
    // 3.
    receipt("20100000009", "N", "00000002", -2500, -250, 0.0);
    gsPeriodo = "200412";
    lists->Suma_Montos();
    EXPECT_EQ((QStringList{t(320), t(321), t(540), t(541)}),
              (QStringList{"(2,500)", "(250)", "", ""}));
}

// ---- Deleting a worker ------------------------------------------------------------

TEST_F(FeeReceiptsTest, DeletingAnIssuerKeepsHisBoardFeesAndOtherWorkersOfThatNumber) {
    worker("20100000009", "R");
    worker("20100000009", "D");
    worker("20100000009", "R", 1);  // same number and kind, another document type
    receipt("20100000009", "R", "00000001", 1000, 100);
    receipt("20100000009", "N", "00000002", -100, -10);
    receipt("20100000009", "D", "00000001", 500, 50);
    receipt("20100000009", "R", "00000003", 700, 70, 0.0, 1);
    // Eliminar asks its question during the call, so the answer has to be queued beforehand.
    messages.answer(platform::vbYes);

    EXPECT_TRUE(lists->Eliminar("20100000009", "R", "6"));
    EXPECT_EQ(messages.last().prompt,
              "¿Esta seguro de Eliminar?. Esta información no podrá ser recuperada");
    EXPECT_EQ(messages.last().title, "Eliminar Registro");
    // Each text joins kind and document type. Number, kind and type must all match for a header to
    // go, and the "N" receipt goes together with the "R" one.
    EXPECT_EQ(column("SELECT Tip_Retencion || tip_doc_ret FROM TMPF985RDCAB ORDER BY rowid"),
              (QStringList{"D6", "R1"}));
    EXPECT_EQ(column("SELECT tip_retencion || tip_doc_ret FROM TMPF985RDDET ORDER BY rowid"),
              (QStringList{"D6", "R1"}));
    // A successful deletion also binds the workers' data control to its own statement.
    EXPECT_EQ(details::boundStatement(model, details::DataControl::Trabajadores),
              QString::fromLatin1(details::kDtaNewEliminar));
    EXPECT_EQ(t(320), "700");  // the boxes follow
}

TEST_F(FeeReceiptsTest, DeletionRefusedOrFailedChangesNothingAndAnswersFalse) {
    worker("20100000009", "R");
    receipt("20100000009", "R", "00000001", 1000, 100);
    // Answering No must leave the worker in place and return false.
    messages.answer(platform::vbNo);
    EXPECT_FALSE(lists->Eliminar("20100000009", "R", "6"));
    EXPECT_EQ(rows("TMPF985RDCAB"), 1);

    // The receipts' table refuses the deletion: the header comes back too.
    exec(
        "CREATE TRIGGER refuse BEFORE DELETE ON TMPF985RDDET BEGIN "
        "SELECT RAISE(ABORT, 'refused'); END");
    // Clearing the earlier question makes the count below exact: one message for the new question
    // and one for the error.
    messages.clear();
    messages.answer(platform::vbYes);
    EXPECT_FALSE(lists->Eliminar("20100000009", "R", "6"));
    EXPECT_EQ(rows("TMPF985RDCAB"), 1);
    EXPECT_EQ(rows("TMPF985RDDET"), 1);
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.last().title, "Error");
    EXPECT_TRUE(messages.last().prompt.startsWith("Error : "));
}

// ---- Checks -------------------------------------------------------------------------

TEST_F(FeeReceiptsTest, ValGrillaAntLooksAtItsHalfYearBetween2001And2006) {
    worker("20100000009", "R");
    // Above the threshold without withholding; and a suspension form on a board fee.
    receipt("20100000009", "R", "00000001", 1000, 0);
    // Runs before the board fee is written, so only the first receipt gets ind_rta 0.
    exec("UPDATE TMPF985RDDET SET ind_rta='0'");
    receipt("10200000001", "D", "00000009", 10, 0, 0.0, 6, "2006-01-05", "F123");
    struct Case {
        const char* periodo;
        const char* tope;
        const char* result;
    };
    // With a limit of -1 the 1000 receipt is above it and is named first. With 5000 it no longer
    // counts, and the board fee with F123 is found instead. The last two periods lie outside 2001
    // to 2006, so nothing is reported.
    const Case cases[] = {
        {"200601", "-1", "20100000009 Recibo: 00000001"},
        {"200601", "5000", "10200000001 Recibo: 00000009"},  // board fee: num_for counts in Jan-Jun
        {"200612", "-1", ""},                                // Jul-Dec: "R" receipts only
        {"200701", "-1", ""},
        {"200012", "-1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periodo);
        gsPeriodo = QString::fromLatin1(c.periodo);
        gsTopeRecibo = QString::fromLatin1(c.tope);
        EXPECT_EQ(lists->ValGrillaAnt(), QString::fromUtf8(c.result));
    }
    // The "R" receipt now has a suspension number, which is what the second half of the year looks
    // for, so the period 200612 that passed above reports it.
    exec("UPDATE TMPF985RDDET SET num_for='F1' WHERE tip_retencion='R'");
    gsPeriodo = "200612";
    EXPECT_EQ(lists->ValGrillaAnt(), "20100000009 Recibo: 00000001");
}

TEST_F(FeeReceiptsTest, ValGrillaRecRefusesLaterYearsAndLaterMonthsOfReceipts) {
    gsPeriodo = "200503";
    struct Case {
        const char* kind;
        const char* date;
        bool ok;
    };
    // Against period 200503, a board fee of the next year and an "R" receipt of April 2005 are
    // refused. An "N" receipt of that same April passes, and so does an "R" receipt on the last
    // day of March.
    const Case cases[] = {{"D", "2006-01-01", false},
                          {"R", "2005-04-01", false},
                          {"N", "2005-04-01", true},
                          {"R", "2005-03-31", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.date);
        // Emptied so that each result depends on one receipt alone.
        exec("DELETE FROM TMPF985RDDET");
        receipt("20100000009", c.kind, "00000001", 10, 1, 0.0, 6, c.date);
        EXPECT_EQ(lists->ValGrillaRec(), c.ok);
    }
}

TEST_F(FeeReceiptsTest, ValTasaAntComparesTheIesRateInForce) {
    // The parameter holds the rate as a fraction while receipts hold a percentage: 0.017
    // corresponds to 1.7.
    exec("INSERT INTO PARAM VALUES ('804','050802X200101','X0.017','1')");
    gsPeriodo = "200411";
    // In 200411 the rate in force, a zero rate and a null rate all pass.
    receipt("20100000001", "R", "00000001", 10, 1, 0.0, 6, "2004-11-01", "", "1", 1.7);
    receipt("20100000002", "R", "00000002", 10, 1, 0.0, 6, "2004-11-01", "", "1", 0.0);
    receipt("20100000003", "R", "00000003", 10, 1, 0.0, 6, "2004-11-01", "", "1", QVariant());
    EXPECT_EQ(lists->ValTasaAnt(), "");
    // 2.0 differs from 1.7, so this receipt is the one named.
    receipt("20100000004", "R", "00000004", 10, 1, 0.0, 6, "2004-11-01", "", "1", 2.0);
    EXPECT_EQ(lists->ValTasaAnt(), "20100000004 Recibo: 00000004");

    gsPeriodo = "200412";  // any indicator with a rate
    // The 1.7 that passed in 200411 is now reported, ahead of the 2.0 of the fourth receipt. The
    // zero and null rates are not named.
    EXPECT_EQ(lists->ValTasaAnt(), "20100000001 Recibo: 00000001");

    exec("DROP TABLE TMPF985RDDET");
    // The returned text is the same as for a list that passes, so a caller can tell the failure
    // only by the message.
    EXPECT_EQ(lists->ValTasaAnt(), "");
    EXPECT_EQ(messages.count(), 1);  // the failure is reported, not passed
}

}  // namespace
}  // namespace declaration::testing
