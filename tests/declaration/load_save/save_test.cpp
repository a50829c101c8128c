// The save: which pseudo-boxes each period and regime writes, the lists
// and counts, the coefficient rows, the box 336 payments and the end of
// the save.
#include <cmath>
#include <map>

#include "declaration/boxes/box_array.h"
#include "platform/text.h"
#include "tests/declaration/load_save/store_fixture.h"

namespace declaration::testing {
namespace {

// Runs the store's save against a temporary database and reads back what it left there. A test
// opens a form on a period, fills in answers, boxes and globals, calls save(), then compares the
// stored rows, the model's state and the recorded messages and port calls. open() builds a new
// model and store but keeps the database, so hooks and answers must be set after it, while rows
// written earlier in the same test stay until something deletes them. A test that doesn't call
// open() works on 201802, the fixture's default.
class Save : public StoreTest {};

TEST_F(Save, WithholdingsBefore2002AreNeitherSavedNorCounted) {
    open(QStringLiteral("200103"));
    general();
    model->answers.optClientes.setValue(No, true);
    int lists = 0;
    model->hooks.GrabarListas = [&lists] { ++lists; };
    ASSERT_TRUE(save());
    EXPECT_EQ(lists, 1);  // the lists decide by period themselves
    // A missing row and a stored zero are different results: 876 and 509 must have no row at all,
    // while 866 and 862 must have one holding 0.
    EXPECT_EQ(det(QStringLiteral("876")), QStringLiteral("-"));
    EXPECT_EQ(det(QStringLiteral("509")), QStringLiteral("-"));
    EXPECT_EQ(det(QStringLiteral("866")), QStringLiteral("0"));
    EXPECT_EQ(det(QStringLiteral("862")), QStringLiteral("0"));
    // general() did answer the law question with No, so the missing row comes from the period; for
    // 202102 the same box gets a row.
    EXPECT_EQ(det(QStringLiteral("847")), QStringLiteral("-"));
}

TEST_F(Save, SuspensionOfPaymentsOnAccount) {
    // The first two cases share a period and differ in regime, the first and third share a regime
    // and differ in period, so each condition is tried alone. DET isn't emptied between cases: the
    // second finds the rows the first stored for 201302 and passes only if its save removes them.
    const struct {
        const char* periodo;
        int regimen;
        bool written;
    } cases[] = {{"201302", renta::General, true},
                 {"201302", renta::Especial, false},
                 {"201308", renta::General, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.periodo);
        open(QLatin1String(c.periodo));
        general();
        // Replaces the General regime that general() has just chosen, so it has to come after it.
        model->answers.optRenta.setValue(c.regimen, true);
        model->answers.OptResSusRenta.setValue(Si, true);
        model->controls.setText(QStringLiteral("txtNumeroRI"), QStringLiteral("0230050001234"));
        model->controls.setText(QStringLiteral("mkefecnot"), QStringLiteral("15/01/2013"));
        model->controls.setText(QStringLiteral("txtcoefsus"), QStringLiteral("0.0000"));
        ASSERT_TRUE(save());
        const QString p = QLatin1String(c.periodo);
        EXPECT_EQ(det(QStringLiteral("361"), p),
                  c.written ? QStringLiteral("1") : QStringLiteral("-"));
        EXPECT_EQ(det(QStringLiteral("362"), p),
                  c.written ? QStringLiteral("0230050001234") : QStringLiteral("-"));
        EXPECT_EQ(det(QStringLiteral("363"), p),
                  c.written ? QStringLiteral("15/01/2013") : QStringLiteral("-"));
        EXPECT_EQ(det(QStringLiteral("364"), p),
                  c.written ? QStringLiteral("0.0000") : QStringLiteral("-"));
    }
}

// The answer is Si, yet 847 is stored as 0. Box 056 still follows the answer itself: in the table
// of IncomeRegimeCode, General gives 1 with Si and 4 with No, so a code taken from the stored 847
// would be 4 here.
TEST_F(Save, LawAnswerIsStoredAsNoFrom2021) {
    open(QStringLiteral("202102"));
    general();
    model->answers.optDl885.setValue(Si, true);
    ASSERT_TRUE(save());
    EXPECT_EQ(det(QStringLiteral("847")), QStringLiteral("0"));
    EXPECT_EQ(det(QStringLiteral("056")), QStringLiteral("1"));
}

// General and Convenio need the law answer to get a code: General gives 1 or 4, Convenio 6 or 7,
// and neither gets a row while it is unanswered. Amazonia, Especial and Mype get theirs without
// it. With no regime there is no row, even when the law is answered.
TEST_F(Save, IncomeRegimeCode) {
    const struct {
        int regimen;
        int ley;  // -1 unanswered
        const char* code;
    } cases[] = {
        {renta::General, Si, "1"},
        {renta::Amazonia, -1, "2"},
        {renta::Frontera, No, "3"},
        {renta::General, No, "4"},
        {renta::Especial, -1, "5"},
        {renta::Convenio, Si, "6"},
        {renta::Convenio, No, "7"},
        {renta::Mype, -1, "8"},
        {renta::General, -1, "-"},
        {renta::Convenio, -1, "-"},
        {-1, Si, "-"},
    };
    for (const auto& c : cases) {
        // The cases share one period, so a code left by the case before could be read where no row
        // is expected.
        db->exec(QStringLiteral("DELETE FROM DET"));
        // general() is left out on purpose: it would answer both questions, and some cases need
        // one of them unanswered.
        open(QStringLiteral("201802"));
        if (c.regimen >= 0) model->answers.optRenta.setValue(c.regimen, true);
        if (c.ley >= 0) model->answers.optDl885.setValue(c.ley, true);
        // Called directly rather than through save(), so that incomplete answers reach the code
        // without the checks and later steps of a full save.
        store->GrabarPivote();
        EXPECT_EQ(det(QStringLiteral("056")), QLatin1String(c.code)) << c.regimen << " " << c.ley;
    }
}

TEST_F(Save, SpecialRegimeSkipsItsBoxesAndFeeReceipts) {
    open(QStringLiteral("201802"));
    general();
    model->answers.optRenta.setValue(renta::Especial, true);
    model->answers.OptConv.setValue(Si, true);
    model->answers.optSusPag.setValue(Si, true);
    model->answers.optcoef.setValue(Si, true);
    model->state.iTrabajadores = 5;
    // Box 301 is the control of this list: it is filled like the others but must be stored, which
    // shows that the missing rows come from the regime and not from a save that wrote no amounts.
    for (int box : {320, 321, 322, 371, 374, 375, 379, 540, 541, 542, 543, 545, 546, 551, 301})
        model->setText(box, QStringLiteral("100"));
    // A fee receipt already saved for this period. The save must delete it as well as not write
    // new ones, hence the row count of 0 at the end; FailOnError keeps a failed insert from making
    // that count pass by itself.
    db->exec(QStringLiteral("INSERT INTO F985RDCAB (tip_doc_d, doc_id_d, periodo, formulario, "
                            "tip_retencion, tip_doc_ret, num_doc_ret) VALUES (6, ?, '201802', "
                            "'0985', 'R', 1, '40000001')"),
             {kRuc}, platform::ExecMode::FailOnError);
    int feeReceipts = 0;
    model->hooks.Graba_Rta = [&feeReceipts] { ++feeReceipts; };
    ASSERT_TRUE(save());
    for (int box : {320, 321, 322, 371, 374, 375, 379, 540, 541, 542, 543, 545, 546, 551})
        EXPECT_EQ(det(QString::number(box)), QStringLiteral("-")) << box;
    EXPECT_EQ(det(QStringLiteral("301")), QStringLiteral("100"));
    // These three keep a row holding 0, unlike the boxes above, which have none.
    EXPECT_EQ(det(QStringLiteral("899")), QStringLiteral("0"));
    EXPECT_EQ(det(QStringLiteral("607")), QStringLiteral("0"));
    EXPECT_EQ(det(QStringLiteral("608")), QStringLiteral("0"));
    EXPECT_EQ(feeReceipts, 0);
    EXPECT_EQ(rows(QStringLiteral("F985RDCAB")), 0);
}

// Whether a box takes typing follows saveStores: each box given an amount
// has its row with that amount exactly when saveStores says so, whatever
// the regime, the month or the concepts a rectifying declaration keeps.
TEST_F(Save, TheBoxesItSaysItStoresAreThoseItStores) {
    const struct {
        const char* periodo;
        int regime;
        int rectified;  // the concept rectified; -1: none
    } cases[] = {
        {"201802", renta::General, -1},  // box 318 emptied before April
        {"201805", renta::General, -1}, {"201805", renta::Especial, -1},
        {"201805", renta::General, 1},  {"201805", renta::Amazonia, 4},
        {"201805", renta::Especial, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.periodo) + " regime " + std::to_string(c.regime) +
                     " rectifies " + std::to_string(c.rectified));
        // Four of the five later cases reuse 201805, and a row left by one of them would look like
        // an amount stored by the next.
        db->exec(QStringLiteral("DELETE FROM DET"), {}, platform::ExecMode::FailOnError);
        open(QLatin1String(c.periodo));
        general();
        Answers& a = model->answers;
        a.optRenta.setValue(c.regime, true);
        // Each box gets its own number as its amount, so a value written to another box's row
        // shows up as a mismatch: the row of 301 must hold 301.
        for (int n : kBoxNumbers) model->setText(n, QString::number(n));
        // Ticked once the amounts are in: no question about box 301.
        if (c.rectified >= 0) {
            a.OptRectifica.setValue(Si, true);
            a.chkConcepto.setTicked(c.rectified, true);
        }
        // The amounts are read back from the model instead of assumed, since setting one box may
        // change or empty another. Boxes that ended up empty are left out of the comparison.
        std::map<int, QString> amounts;
        for (int n : kBoxNumbers)
            if (!model->Vacio(n)) amounts[n] = model->text(n);
        // Asked before the save, because the save itself changes the model: it empties box 318 in
        // the early months, and a later answer would describe that changed state.
        std::map<int, bool> stores;
        for (const auto& [n, text] : amounts) stores[n] = model->saveStores(n);
        ASSERT_TRUE(save());
        for (const auto& [n, text] : amounts) {
            // Rows are keyed by three digits, so box 56 is looked up as 056.
            const QString row = det(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
            // Only the size of the amount is compared, so a row stored with the opposite sign
            // still counts as stored. The fallbacks become 1 and 2 once the sign is dropped, so
            // two texts that can't be converted don't pass as equal.
            const bool stored =
                row != QStringLiteral("-") && std::abs(platform::vb::CDbl(row).value_or(-1)) ==
                                                  std::abs(platform::vb::CDbl(text).value_or(-2));
            EXPECT_EQ(stored, stores[n])
                << n << " shows " << text.toStdString() << ", row " << row.toStdString();
        }
    }
}

// The save does more than skip the row: it also clears the box in the model, so form and database
// agree afterwards.
TEST_F(Save, JanuaryEmptiesBox318) {
    open(QStringLiteral("201801"));
    general();
    model->setText(318, QStringLiteral("500"));
    ASSERT_TRUE(save());
    EXPECT_EQ(model->text(318), QString());
    EXPECT_EQ(det(QStringLiteral("318")), QStringLiteral("-"));
}

TEST_F(Save, VoucherCountsByAnswers) {
    // The keys join table and type with a bar. The counts all differ, so a total tells which of
    // them went into it.
    const QHash<QString, int> counts = {{QStringLiteral("TMPF985RETCAB|"), 2},
                                        {QStringLiteral("TMPF985PERCAB|1"), 3},
                                        {QStringLiteral("TMPF985PERCAB|2"), 4},
                                        {QStringLiteral("TMPF985RETDET|"), 5},
                                        {QStringLiteral("TMPF985PERDET|"), 7}};
    // optClientes lets in the RET tables and optProveedor the PER ones. With both Si, 517 is 2 + 3
    // = 5, 518 is 4 and 519 is 5 + 7 = 12; with only optProveedor they are 3, 4 and 7. A No leaves
    // its part out of the sum but the row is still written, with 0 if nothing remains. The cases
    // share a period, so each save must also replace the totals before it.
    const struct {
        int clientes, proveedor;
        const char *c517, *c518, *c519;
    } cases[] = {{Si, Si, "5", "4", "12"},
                 {No, No, "0", "0", "0"},
                 {No, Si, "3", "4", "7"},
                 {Si, No, "2", "0", "5"}};
    for (const auto& c : cases) {
        open(QStringLiteral("201802"));
        general();
        model->answers.optClientes.setValue(c.clientes, true);
        model->answers.optProveedor.setValue(c.proveedor, true);
        // Set again in each case because open() made a new model. A table and type not in the list
        // counts as 0, the default of QHash::value.
        model->hooks.CanTuplas = [&counts](const QString& t, const QString&, const QString&,
                                           const QString& tipo) {
            return counts.value(t + u'|' + tipo);
        };
        ASSERT_TRUE(save());
        EXPECT_EQ(det(QStringLiteral("517")), QLatin1String(c.c517));
        EXPECT_EQ(det(QStringLiteral("518")), QLatin1String(c.c518));
        EXPECT_EQ(det(QStringLiteral("519")), QLatin1String(c.c519));
    }
}

TEST_F(Save, CountsUnderTheGridsAreReadWhole) {
    general();
    model->answers.optClientes.setValue(Si, true);
    model->answers.optProveedor.setValue(Si, true);
    model->answers.optTercera.setValue(Si, true);
    // The text has a thousands comma and a trailing word, and must be stored as 1500; reading only
    // as far as the comma would give 1. The three values differ because the label indexes don't
    // follow the box order: 0 goes to 509, 2 to 510 and 1 to 513.
    model->controls.setText(QStringLiteral("lblregistros(0)"), QStringLiteral("1,500  Registros"));
    model->controls.setText(QStringLiteral("lblregistros(2)"), QStringLiteral("0  Registros"));
    model->controls.setText(QStringLiteral("lblregistros(1)"), QStringLiteral("7  Registros"));
    ASSERT_TRUE(save());
    EXPECT_EQ(det(QStringLiteral("509")), QStringLiteral("1500"));
    EXPECT_EQ(det(QStringLiteral("510")), QStringLiteral("0"));
    EXPECT_EQ(det(QStringLiteral("513")), QStringLiteral("7"));
    EXPECT_EQ(det(QStringLiteral("890")), QStringLiteral("1"));
}

TEST_F(Save, IncomeCoefficientRowIsKeptOnceOrRemoved) {
    general();
    gdImpuestoDet = 123;
    gdIngresoNeto = 10000;
    ASSERT_TRUE(save());
    // Other amounts for the second save, so the single row found below must have been replaced and
    // not merely left in place.
    gdImpuestoDet = 2;
    gdIngresoNeto = 3;
    ASSERT_TRUE(save());
    auto rs = platform::Recordset::openSnapshot(*db, QStringLiteral("SELECT * FROM COEF_RTA"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("mto_det")).toDouble(), 2);
    EXPECT_EQ(rs.value(QStringLiteral("mto_net")).toDouble(), 3);
    // The control number is computed again from the stored row, so it must match the second pair
    // of amounts and not the first.
    EXPECT_EQ(rs.text(QStringLiteral("cNumero")), CalculaNumeroControl(rs, 4));

    // System B before 201208 keeps no row.
    open(QStringLiteral("201107"));
    general();
    model->answers.Opt_A.setValue(1, true);
    ASSERT_TRUE(save());
    // rows() appends its argument to FROM, so a WHERE clause can be passed along. This count of 1
    // matters for the next step: without a row to remove, the later 0 would prove nothing.
    EXPECT_EQ(rows(QStringLiteral("COEF_RTA WHERE periodo='201107'")), 1);
    model->answers.Opt_A.setValue(2, true);
    ASSERT_TRUE(save());
    EXPECT_EQ(rows(QStringLiteral("COEF_RTA WHERE periodo='201107'")), 0);
    EXPECT_EQ(det(QStringLiteral("869")), QStringLiteral("2"));
}

class Payments336 : public StoreTest {
protected:
    // Adds a payment to the work table from which the save copies. It is filed under gsPeriodo, so
    // open() must come first. Only the order number and the amount vary.
    void payment(const char* numOrd, const char* amount) {
        db->exec(QStringLiteral("INSERT INTO TMPF985PAGCTAEX (tip_doc_d, doc_id_d, periodo, "
                                "formulario, cod_for, num_ord, per_doc, fec_pres, cod_tri, "
                                "mto_pago) VALUES (6, ?, ?, '0985', '0621', ?, '201912', "
                                "'2020-01-15 00:00:00', '3031', ?)"),
                 {kRuc, gsPeriodo, QLatin1String(numOrd), QLatin1String(amount)},
                 platform::ExecMode::FailOnError);
    }
};

TEST_F(Payments336, SavedWithTheirCodesOnceAndRemovedWithTheList) {
    open(QStringLiteral("202003"));
    general();
    payment("1001", "500");
    payment("1002", "600");
    payment("1003", "700");
    ASSERT_TRUE(save());
    // The second save finds the same three work rows again and must end with three saved payments,
    // not six.
    ASSERT_TRUE(save());
    auto rs = platform::Recordset::openSnapshot(
        *db, QStringLiteral("SELECT * FROM F985PAGCTAEX ORDER BY num_ord"));
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.text(QStringLiteral("mto_pago")), QStringLiteral("500"));
    // The work row holds the date as 2020-01-15 with a time; it must read day first and without
    // the time once saved.
    EXPECT_EQ(rs.text(QStringLiteral("fec_pres")), QStringLiteral("15/01/2020"));
    for (; !rs.eof(); rs.moveNext())
        EXPECT_EQ(rs.text(QStringLiteral("cnumero")), CalculaNumeroControl(rs, 6));

    // With the work list empty, the save must remove the payments it stored before, not leave them
    // because there is nothing to copy.
    db->exec(QStringLiteral("DELETE FROM TMPF985PAGCTAEX"));
    ASSERT_TRUE(save());
    EXPECT_EQ(rows(QStringLiteral("F985PAGCTAEX")), 0);
}

// The last month before the payments are kept. One payment is already saved and another waits in
// the work table: the save must delete the first and not copy the second.
TEST_F(Payments336, NoneAreKeptBefore202003) {
    open(QStringLiteral("202002"));
    general();
    db->exec(QStringLiteral("INSERT INTO F985PAGCTAEX (tip_doc_d, doc_id_d, periodo, formulario, "
                            "cod_for, num_ord) VALUES (6, ?, '202002', '0985', '0621', '1')"),
             {kRuc});
    payment("1001", "500");
    ASSERT_TRUE(save());
    EXPECT_EQ(rows(QStringLiteral("F985PAGCTAEX")), 0);
}

class Coefficients : public StoreTest {
protected:
    // Seeds twelve months under the 201812 declaration. National sales are the month times 100, so
    // 201803 holds 300 and each month can be recognised; exports are NULL, to see whether an
    // absent amount survives. No control number is given. The rows go in before open(), which
    // leaves the database alone.
    void storedMonths() {
        for (int m = 1; m <= 12; ++m)
            db->exec(QStringLiteral("INSERT INTO COEF (tip_doc_d, doc_id_d, periodo, formulario, "
                                    "per_dec_mto, mto_ven_nac, mto_exporta, mto_ven_nogra) VALUES "
                                    "(6, ?, '201812', '0985', ?, ?, NULL, '10')"),
                     {kRuc, QStringLiteral("2018%1").arg(m, 2, 10, QLatin1Char('0')),
                      QString::number(m * 100)},
                     platform::ExecMode::FailOnError);
    }
};

TEST_F(Coefficients, StoredMonthsStayWhenTheAssistantWasNeverOpened) {
    storedMonths();
    open(QStringLiteral("201812"), true);
    general();
    model->answers.optGra.setValue(Si, true);
    ASSERT_TRUE(save());
    // The save must not load the assistant just to read its cells: while it is unloaded, the
    // stored months are the ones to keep.
    EXPECT_FALSE(model->FrmCoeficiente.isLoaded());
    ASSERT_EQ(rows(QStringLiteral("COEF")), 12);
    auto rs = platform::Recordset::openSnapshot(
        *db, QStringLiteral("SELECT * FROM COEF WHERE per_dec_mto='201803'"));
    EXPECT_EQ(rs.text(QStringLiteral("mto_ven_nac")), QStringLiteral("300"));
    // The absent amount must stay NULL and not turn into 0 or an empty text.
    EXPECT_TRUE(rs.value(QStringLiteral("mto_exporta")).isNull());
    // storedMonths() left this column out, so the save has to fill it in even for months it
    // otherwise keeps.
    EXPECT_EQ(rs.text(QStringLiteral("cNumero")), CalculaNumeroControl(rs, 5));
}

TEST_F(Coefficients, TheAssistantsCellsOrItsAcceptedGridAreWritten) {
    storedMonths();
    open(QStringLiteral("201812"), true);
    general();
    model->answers.optGra.setValue(Si, true);
    // January was seeded with 100. The typed cell must win over it and lose its comma, giving
    // 1250.
    model->FrmCoeficiente.setCell(1, CoeficienteIgv::VenNac, QStringLiteral("1,250"));
    ASSERT_TRUE(save());
    auto rs = platform::Recordset::openSnapshot(
        *db, QStringLiteral("SELECT * FROM COEF WHERE per_dec_mto='201801'"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(QStringLiteral("mto_ven_nac")), QStringLiteral("1250"));

    // Accepted and closed since the load: the grid of the acceptance.
    open(QStringLiteral("201812"), true);
    general();
    model->answers.optGra.setValue(Si, true);
    gbCoefCargado = true;
    // All months are blanked and only December gets an amount. The blank months must lose their
    // stored rows, so one row is left: 201812 with 900, from month 12, column 1 of the grid.
    for (auto& m : gaCoeficientes)
        for (auto& e : m) e.clear();
    gaCoeficientes[12][1] = QStringLiteral("900");
    ASSERT_TRUE(save());
    EXPECT_EQ(rows(QStringLiteral("COEF")), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT mto_ven_nac FROM COEF WHERE per_dec_mto='201812'"))
                  .toString(),
              QStringLiteral("900"));
}

// A check that returns false ends the save before any header or box is written. The save adds no
// message of its own, and giModo stays 1, so the declaration still counts as new.
TEST_F(Save, FailingCheckWritesNothing) {
    general();
    model->hooks.ValPreguntas = [](const QString& modo) {
        EXPECT_EQ(modo, QStringLiteral("1"));
        return false;
    };
    EXPECT_FALSE(save());
    EXPECT_EQ(rows(QStringLiteral("CAB")), 0);
    EXPECT_EQ(rows(QStringLiteral("DET")), 0);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(giModo, 1);
}

TEST_F(Save, RectifiedSalesAskForBox301First) {
    general();
    // Asked only of a declaration that rectifies the IGV as it stands.
    model->state.bVentasRectificadas = true;
    // Each pass meets half of the condition: first concept 0 is ticked without a rectification,
    // then there is a rectification without concept 0. Neither may ask, and the flag must stay up
    // for later.
    for (const bool rectifies : {false, true}) {
        model->answers.OptRectifica.choose(rectifies ? Si : No);
        model->answers.chkConcepto.setTicked(0, !rectifies);
        messages.clear();
        messages.answer(platform::vbYes);
        EXPECT_TRUE(save());
        EXPECT_FALSE(messages.last().prompt.startsWith(QStringLiteral("Usted ha rectificado")));
        EXPECT_TRUE(model->state.bVentasRectificadas);
        // Removes the header this pass saved; otherwise the check for no header after the Yes
        // answer below would fail.
        db->exec(QStringLiteral("DELETE FROM CAB"));
    }
    model->answers.OptRectifica.choose(Si);
    model->answers.chkConcepto.setTicked(0, true);
    messages.answer(platform::vbYes);
    EXPECT_FALSE(save());
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Usted ha rectificado información sobre ventas por lo tanto debería "
                             "rectificar la casilla 301 ¿Desea hacerlo ahora?"));
    EXPECT_EQ(messages.last().style,
              platform::vbExclamation | platform::vbYesNo | platform::vbDefaultButton1);
    // Yes stops the save with no header written and takes the user to the box: concept 1 is
    // ticked, the flag is lowered and the focus goes to 301.
    EXPECT_EQ(rows(QStringLiteral("CAB")), 0);
    EXPECT_TRUE(model->answers.chkConcepto.ticked(1));
    EXPECT_FALSE(model->state.bVentasRectificadas);
    EXPECT_TRUE(port.calls.contains(QStringLiteral("tab SSTab1 2")));
    EXPECT_TRUE(port.calls.contains(QStringLiteral("focus 301")));

    // The Yes answer lowered the flag, so it is raised again to try No, which lets the save go on.
    model->state.bVentasRectificadas = true;
    messages.answer(platform::vbNo);
    EXPECT_TRUE(save());
    EXPECT_TRUE(model->state.bVentasRectificadas);  // asked again next time
    EXPECT_EQ(rows(QStringLiteral("CAB")), 1);
}

TEST_F(Save, EndOfTheSave) {
    general();
    QStringList calls;
    model->hooks.CargaIdent = [&calls] { calls << QStringLiteral("CargaIdent"); };
    model->hooks.unloadForm = [&calls] { calls << QStringLiteral("unload"); };
    model->hooks.Subeframe = [&calls](int p) { calls << QStringLiteral("Subeframe %1").arg(p); };
    model->hooks.Determinacion2006 = [&calls] { calls << QStringLiteral("Determinacion2006"); };
    model->controls.setVisible(QStringLiteral("vsVertical"), true);
    model->controls.setText(QStringLiteral("SSTab1"), QStringLiteral("7"));
    ASSERT_TRUE(save());
    // The lists are compared whole, so the order counts, and an unload here would fail the test:
    // after an ordinary save the form stays open.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("CargaIdent"), QStringLiteral("Subeframe 1"),
                                  QStringLiteral("Determinacion2006")}));
    // From new to existing: the saved declaration is now the one being edited.
    EXPECT_EQ(giModo, 2);
    EXPECT_FALSE(model->state.bModificado);
    EXPECT_EQ(model->controls.text(QStringLiteral("vsVertical.Max")), QStringLiteral("4"));

    // Started by Salir: the form goes.
    calls.clear();
    model->state.bSalirAlGrabar = true;
    // A leftover amount, to show that leaving clears the global grid along with the period. Here
    // unload is the only hook called; the three of the ordinary ending are skipped.
    gaCoeficientes[3][1] = QStringLiteral("5");
    ASSERT_TRUE(save());
    EXPECT_EQ(calls, QStringList{QStringLiteral("unload")});
    EXPECT_EQ(gsPeriodo, QString());
    EXPECT_EQ(gaCoeficientes[3][1], QString());
}

}  // namespace
}  // namespace declaration::testing
