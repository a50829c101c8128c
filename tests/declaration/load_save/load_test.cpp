// Opening a saved or sent declaration: box rows into the boxes, the
// assistants' arrays and the screen state, the header and the income-tax
// coefficient row.
#include "platform/db.h"
#include "tests/declaration/load_save/store_fixture.h"

namespace declaration::testing {
namespace {

// Puts rows for single boxes into the database, opens a period through the shared fixture, and
// checks where each value ends up: a box text, one of the assistants' arrays, a control, an answer
// or a global. Where one step matters on its own, a test calls open() and then a single store
// method, so that nothing else can have produced the result. Several targets are globals that
// outlive a load, which is why tests reset them or give them a marker value before the call they
// examine.
class Load : public StoreTest {};

TEST_F(Load, IevRowsCountOnlyWhileTheTaxWasInForce) {
    // The periods sit on both sides of each limit: box 381 loads for 200011 and 200104 and stays
    // empty for 200010 and 200105, so moving either limit by a month fails. The last case follows
    // one that showed 500, so it also needs nothing to remain from the previous load.
    const struct {
        const char* periodo;
        bool loaded;
    } cases[] = {{"200010", false}, {"200011", true}, {"200104", true}, {"200105", false}};
    for (const auto& c : cases) {
        putBox(QLatin1String(c.periodo), QStringLiteral("381"), QStringLiteral("500"));
        load(QLatin1String(c.periodo));
        EXPECT_EQ(model->text(381), c.loaded ? QStringLiteral("500") : QString()) << c.periodo;
    }
}

TEST_F(Load, Box169IsDroppedFrom202003) {
    for (const char* p : {"202002", "202003"}) {
        putBox(QLatin1String(p), QStringLiteral("169"), QStringLiteral("1200"));
        load(QLatin1String(p));
        // Periods are six digits, year then month, so comparing them as text also orders them by
        // date. The stored 1200 shows as "1,200" for 202002 and not at all for 202003.
        EXPECT_EQ(model->text(169),
                  QLatin1String(p) < QStringLiteral("202003") ? QStringLiteral("1,200") : QString())
            << p;
    }
}

TEST_F(Load, AgreementFlagShowsOrHidesTheAgreementTab) {
    putBox(QStringLiteral("201801"), QStringLiteral("898"), QStringLiteral("1"));
    putBox(QStringLiteral("201802"), QStringLiteral("898"), QStringLiteral("0"));
    load(QStringLiteral("201801"));
    EXPECT_TRUE(model->state.bConvenio);
    EXPECT_TRUE(model->controls.get(QStringLiteral("SSTab2.Tab(0)")).visible);
    EXPECT_TRUE(model->controls.get(QStringLiteral("SSTab2.Tab(0)")).enabled);
    // Selecting the sub-tab has to be the last call the port receives: sub-tab 0 when the
    // agreement applies, sub-tab 1 when it does not.
    EXPECT_EQ(port.calls.last(), QStringLiteral("tab SSTab2 0"));
    // The second period is loaded straight after the first, so a stored "0" has to end with the
    // flag down and the tab hidden, whatever the earlier load showed.
    load(QStringLiteral("201802"));
    EXPECT_FALSE(model->state.bConvenio);
    EXPECT_FALSE(model->controls.get(QStringLiteral("SSTab2.Tab(0)")).visible);
    EXPECT_EQ(port.calls.last(), QStringLiteral("tab SSTab2 1"));
}

TEST_F(Load, Box380SetsTheIncomeCoefficientOnlyInItsYears) {
    // The coefficient is taken for 201801 and 201507 but not for 201803 and 201601. The text of
    // box 380 is expected in all four, so the period limits the global and not the box.
    const struct {
        const char* periodo;
        double coef;
    } cases[] = {{"201801", 0.0123}, {"201803", 0}, {"201601", 0}, {"201507", 0.0123}};
    for (const auto& c : cases) {
        putBox(QLatin1String(c.periodo), QStringLiteral("380"), QStringLiteral("0.0123"));
        // Without this reset the 0.0123 taken for 201801 would still be there when 201803 expects
        // 0.
        gdCoefRenta = 0;
        load(QLatin1String(c.periodo));
        EXPECT_DOUBLE_EQ(gdCoefRenta, c.coef) << c.periodo;
        EXPECT_EQ(model->text(380), QStringLiteral("0.0123")) << c.periodo;
    }
}

TEST_F(Load, CountsShowUnderTheirGrids) {
    const QString p = QStringLiteral("201802");
    putBox(p, QStringLiteral("509"), QStringLiteral("12"));
    putBox(p, QStringLiteral("510"), QStringLiteral("1500"));
    putBox(p, QStringLiteral("513"), QStringLiteral("4"));
    putBox(p, QStringLiteral("512"), QStringLiteral("2"));
    load(p);
    const ControlStates& c = model->controls;
    // The label index does not follow the box number: 509 feeds label 0, 510 label 2 and 513 label
    // 1, while 512 has a label of its own. The count gets a thousands separator and two spaces
    // before the word, so 1500 reads "1,500  Registros".
    EXPECT_EQ(c.text(QStringLiteral("lblregistros(0)")), QStringLiteral("12  Registros"));
    EXPECT_EQ(c.text(QStringLiteral("lblregistros(2)")), QStringLiteral("1,500  Registros"));
    EXPECT_EQ(c.text(QStringLiteral("lblregistros(1)")), QStringLiteral("4  Registros"));
    EXPECT_EQ(c.text(QStringLiteral("lblNumSum")), QStringLiteral("2  Suministros"));
}

TEST_F(Load, RowsGoWhereTheFormKeepsThem) {
    const QString p = QStringLiteral("201802");
    putBox(p, QStringLiteral("224"), QStringLiteral("5000"));  // a sub-box the form also has
    putBox(p, QStringLiteral("200"), QStringLiteral("600"));
    putBox(p, QStringLiteral("603"), QStringLiteral("30"));
    putBox(p, QStringLiteral("186"), QStringLiteral("9"));
    // One stored row fills two boxes: 312 shows its own value and 302 shows the same 750.
    putBox(p, QStringLiteral("312"), QStringLiteral("750"));
    // The value is expected in box 1810, although the row is stored as 181.
    putBox(p, QStringLiteral("181"), QStringLiteral("40"));
    putBox(p, QStringLiteral("189"), QStringLiteral("1234"));
    putBox(p, QStringLiteral("015"), QStringLiteral("5"));
    putBox(p, QStringLiteral("040"), QStringLiteral("17"));
    putBox(p, QStringLiteral("363"), QStringLiteral("15/03/2013"));
    putBox(p, QStringLiteral("790"), QStringLiteral("05/03/2021"));  // no box: nothing
    putBox(p, QStringLiteral("874"), QStringLiteral("3"));
    putBox(p, QStringLiteral("899"), QStringLiteral("4"));
    putBox(p, QStringLiteral("870"), QStringLiteral("1800"));
    putBox(p, QStringLiteral("721"), QStringLiteral("5.6"));
    putBox(p, QStringLiteral("301"), QStringLiteral("abc"));  // not a number: box stays empty
    load(p);
    EXPECT_EQ(gaCasAsisIgv[224], QStringLiteral("5000"));
    // The amount went to the array, so the box of the same number has to stay empty.
    EXPECT_EQ(model->text(224), QString());
    EXPECT_EQ(gaCasAsisIgv[200], QStringLiteral("600"));
    EXPECT_EQ(gaCasAsi301[603], QStringLiteral("30"));
    EXPECT_EQ(gaCasAsi127[186], QStringLiteral("9"));
    EXPECT_EQ(model->text(312), QStringLiteral("750"));
    EXPECT_EQ(model->text(302), QStringLiteral("750"));
    EXPECT_EQ(model->text(1810), QStringLiteral("40"));
    EXPECT_EQ(model->text(189), QStringLiteral("1,234"));
    // The state keeps the value as formatted for the box, separator included, and not the raw 1234
    // of the row.
    EXPECT_EQ(model->state.aValorCargado[0], QStringLiteral("1,234"));
    EXPECT_EQ(model->FormaDePagoMXR.CodBanco, QString());  // the bank comes with the header
    // Box 040 goes to its own text control and is given two decimals, so 17 becomes "17.00".
    EXPECT_EQ(model->TxtTasaVen.text, QStringLiteral("17.00"));
    EXPECT_EQ(model->controls.text(QStringLiteral("mkefecnot")), QStringLiteral("15/03/2013"));
    EXPECT_EQ(gyZona, 3);
    EXPECT_EQ(model->state.iTrabajadores, 4);
    EXPECT_EQ(model->FormaDePagoMXR.Monto, QStringLiteral("1,800"));
    EXPECT_EQ(model->state.sVersionDecla, QStringLiteral("5.6"));
    EXPECT_EQ(model->text(301), QString());
    // Neither the unreadable "abc" nor the row without a box may raise a message; both are passed
    // over silently.
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(Load, SentDeclarationReadsOnlyItsCopy) {
    const QString p = QStringLiteral("201802");
    // The same box is stored three times with different values, so the value read tells which copy
    // it came from: 1 for the working declaration, 2 and 3 for the sent copies 001 and 002.
    putBox(p, QStringLiteral("100"), QStringLiteral("1"));
    putBox(p, QStringLiteral("100"), QStringLiteral("2"), QStringLiteral("001"));
    putBox(p, QStringLiteral("100"), QStringLiteral("3"), QStringLiteral("002"));
    load(p, true, QStringLiteral("002"));
    EXPECT_EQ(model->text(100), QStringLiteral("3"));
    // An ordinary load after a sent one has to go back to the working rows, so the choice of copy
    // must not carry over.
    load(p);
    EXPECT_EQ(model->text(100), QStringLiteral("1"));
}

// Rows that cannot be read are no declaration without rows: the error goes
// to the opening, whose guard gives it up and tells it once.
TEST_F(Load, UnreadableRowsGoToTheOpening) {
    // Renaming the table makes the query itself fail. Emptying it would not do, since that would
    // just read as a declaration with no rows.
    db->exec(QStringLiteral("ALTER TABLE DET RENAME TO DET_GONE"));
    open(QStringLiteral("201802"), true);
    EXPECT_THROW(store->CargarCasillas(), platform::DbError);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(Load, RestoredAnswers) {
    struct Case {
        const char* periodo;
        const char* box;
        const char* value;
        std::function<void(DeclarationModel&)> check;
    };
    const Case cases[] = {
        {"201802", "871", "10100",
         [](DeclarationModel& m) {
             const Answers& a = m.answers;
             EXPECT_TRUE(a.OptRectifica.is(Si));
             // Box 871 holds one digit per check box, read by position: "10100" ticks indexes 0
             // and 2. A lone "0" means no rectification, as the next case shows.
             const bool ticked[] = {true, false, true, false, false};
             for (int k = 0; k < 5; ++k) EXPECT_EQ(a.chkConcepto.ticked(k), ticked[k]) << k;
             EXPECT_TRUE(m.state.bRectificaCargada);
         }},
        {"201802", "871", "0",
         [](DeclarationModel& m) {
             EXPECT_TRUE(m.answers.OptRectifica.is(No));
             EXPECT_FALSE(m.state.bRectificaCargada);
         }},
        {"202101", "847", "1", [](DeclarationModel& m) { EXPECT_TRUE(m.answers.optDl885.is(No)); }},
        {"201301", "847", "1", [](DeclarationModel& m) { EXPECT_TRUE(m.answers.optDl885.is(Si)); }},
        {"201208", "838", "1",
         [](DeclarationModel& m) {
             // The stored answer also raises a global flag picked by period: 201208 sets the June
             // flag and must leave the March one down. The box 847 cases above depend on the
             // period too, since the same "1" gives No in 202101 and Si in 201301.
             EXPECT_TRUE(m.answers.OptConv.is(Si));
             EXPECT_TRUE(gbEstGanJunio);
             EXPECT_FALSE(gbEstGanMarzo);
         }},
        {"201802", "878", "1",
         [](DeclarationModel& m) {
             EXPECT_TRUE(m.answers.optAct.is(Si));
             EXPECT_EQ(gsActividad, QStringLiteral("1"));
         }},
        {"201802", "861", "5", [](DeclarationModel& m) { EXPECT_TRUE(m.answers.optRenta.is(5)); }},
        {"201802", "861", "x",
         [](DeclarationModel& m) { EXPECT_FALSE(m.answers.optRenta.answered()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.periodo) + " " + c.box + " " + c.value);
        // Several cases share period 201802, so rows left from an earlier case would be loaded
        // with the new one; box 871 would even be there twice.
        db->exec(QStringLiteral("DELETE FROM DET"));
        putBox(QLatin1String(c.periodo), QLatin1String(c.box), QLatin1String(c.value));
        // This is a global, so it is cleared to make sure the "1" expected for box 878 comes from
        // this load.
        gsActividad.clear();
        load(QLatin1String(c.periodo));
        c.check(*model);
    }
}

TEST_F(Load, LawAnswerOf2021RunsItsHandlerForTheAnswerChosen) {
    putBox(QStringLiteral("202101"), QStringLiteral("847"), QStringLiteral("1"));
    open(QStringLiteral("202101"), true);
    QList<int> clicks;
    // The recorder is installed after open() and before CargarCasillas, so it hears only the
    // clicks caused by reading the rows. The whole sequence is compared, which makes repeated runs
    // and their order part of the expectation.
    model->answers.optDl885.onClick = [&clicks](int i) { clicks << i; };
    store->CargarCasillas();
    EXPECT_EQ(clicks, (QList<int>{1, 1, 0, 0}));
}

TEST_F(Load, HeaderGivesThePaymentAndTheOrderNumber) {
    const QString p = QStringLiteral("201802");
    // The bank and cheque number are padded with spaces on purpose; they are expected back
    // trimmed, as "05" and "778".
    db->exec(QStringLiteral("INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario, bcolibrad, "
                            "nrocheque, cheque) VALUES (6, ?, ?, '0985', ' 05 ', ' 778 ', '1800')"),
             {kRuc, p});
    db->exec(QStringLiteral("INSERT INTO HCAB (tip_doc_d, doc_id_d, periodo, formulario, correl, "
                            "cheque) VALUES (6, ?, ?, '0985', '001', ' ')"),
             {kRuc, p});
    putBox(p, QStringLiteral("870"), QStringLiteral("1800"));
    open(p, true);
    store->CargarCab();
    EXPECT_EQ(model->FormaDePagoMXR.TipoPago, QStringLiteral("C"));
    EXPECT_EQ(model->FormaDePagoMXR.CodBanco, QStringLiteral("05"));
    EXPECT_EQ(model->FormaDePagoMXR.NroCheque, QStringLiteral("778"));
    // CargarCab gives the amount of box 870 as stored, "1800", whereas loading the box rows gives
    // it with a separator, "1,800".
    EXPECT_EQ(model->FormaDePagoMXR.Monto, QStringLiteral("1800"));

    open(p, true);
    // The history flag and copy number are set before CargarCab so that it reads the HCAB row of
    // copy 001 instead of the CAB row.
    gbHistorico = true;
    gsCorrel = QStringLiteral("001");
    store->CargarCab();
    // The HCAB row was inserted without an order number, which shows as "0" and not as an empty
    // text.
    EXPECT_EQ(model->controls.text(QStringLiteral("txtOrden")), QStringLiteral("0"));
    EXPECT_EQ(model->FormaDePagoMXR.TipoPago, QStringLiteral("X"));  // no cheque
    EXPECT_EQ(model->FormaDePagoMXR.Monto, QString());               // no box 870 in the copy
}

TEST_F(Load, IncomeCoefficientRow) {
    // The coefficient is tax over income rounded to four decimals: 123 / 10000 gives 0.0123 and 2
    // / 3 gives 0.6667. An income of zero gives 0 instead of a division.
    const struct {
        double det, net, coef;
    } cases[] = {{123, 10000, 0.0123}, {2, 3, 0.6667}, {5, 0, 0}};
    for (const auto& c : cases) {
        db->exec(QStringLiteral("DELETE FROM COEF_RTA"));
        db->exec(QStringLiteral("INSERT INTO COEF_RTA (tip_doc_d, doc_id_d, periodo, formulario, "
                                "mto_det, mto_net) VALUES (6, ?, '201802', '0985', ?, ?)"),
                 {kRuc, c.det, c.net});
        // No case expects -1, so the 0 of the last case can only come from the call itself.
        gdCoefRenta = -1;
        store->Carga_Coefrta();
        EXPECT_DOUBLE_EQ(gdImpuestoDet, c.det);
        EXPECT_DOUBLE_EQ(gdIngresoNeto, c.net);
        EXPECT_DOUBLE_EQ(gdCoefRenta, c.coef) << c.det << "/" << c.net;
    }
    db->exec(QStringLiteral("DELETE FROM COEF_RTA"));
    gdCoefRenta = 0.5;
    store->Carga_Coefrta();
    EXPECT_EQ(gdImpuestoDet, 0);
    EXPECT_EQ(gdIngresoNeto, 0);
    EXPECT_EQ(gdCoefRenta, 0.5);  // no row: the coefficient is left alone
}

TEST_F(Load, DocumentTypeAbbreviations) {
    db->exec(QStringLiteral("DELETE FROM PARAM WHERE numero='044'"));
    auto type = [](const char* abbreviation, char flag) {
        // Builds the fixed-width text the loader cuts up: 31 spaces, the abbreviation in ten
        // characters, padding up to 74, then the flag as the 75th character. Shifting any part
        // would make the loader read the wrong columns.
        QString f = QString(30, u' ') + u' ' + QString::fromLatin1(abbreviation).leftJustified(10);
        f = f.leftJustified(74) + QLatin1Char(flag);
        return f;
    };
    const struct {
        const char* code;
        QString funcion;
    } rows[] = {{"6", type("RUC", '1')},
                {"1", type("DNI", '1')},
                {"4", type("CE", '0')},
                {"99", type("OTRO", '1')},
                {"A", type("LETRA", '1')}};
    for (const auto& r : rows)
        db->exec(QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion) VALUES "
                                "('044', ?, ?)"),
                 {QLatin1String(r.code), r.funcion});
    for (auto& e : gaTipoDoc) e.clear();
    const QList<DocTypeItem> items = store->CargarDesDoc();
    // Of the five rows only DNI and RUC remain. CE has flag 0, while 99 and A are left out even
    // though their flag is 1. The two come back by code, 1 before 6, though 6 was inserted first.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].code, 1);
    // The abbreviation keeps its full width of ten characters; it is not trimmed.
    EXPECT_EQ(items[0].abbreviation, QStringLiteral("DNI       "));
    EXPECT_EQ(items[1].code, 6);
    EXPECT_EQ(gaTipoDoc[6], QStringLiteral("RUC       "));
    EXPECT_EQ(gaTipoDoc[4], QString());
    EXPECT_EQ(gaTipoDoc[9], QString());  // not forced to "RUC"
}

TEST_F(Load, WorkingTablesAreEmptiedAllOrNone) {
    const char* tables[] = {"TMPF985RDCAB",  "TMPF985RDDET",  "TMPF985RETCAB",
                            "TMPF985RETDET", "TMPF985PERCAB", "TMPF985PERDET",
                            "TMPF985SUMINI", "TMPF985RETLIQ", "TMPF985PAGCTAEX"};
    // Puts one row in each table using the columns the database reports, with a value that fits
    // each type, so the test need not change when a column is added.
    auto fill = [&] {
        for (const char* t : tables) {
            const auto cols = db->columns(QLatin1String(t));
            QStringList names, marks;
            QVariantList values;
            for (const auto& c : cols) {
                names << c.name;
                marks << QStringLiteral("?");
                values << (c.type == platform::FieldType::Text
                               ? QVariant(QStringLiteral("1"))
                               : (c.type == platform::FieldType::Date ? QVariant("2020-01-01")
                                                                      : QVariant(1)));
            }
            db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(QLatin1String(t), names.join(u','), marks.join(u',')),
                     values, platform::ExecMode::FailOnError);
        }
    };
    fill();
    // The trigger makes the delete on one table fail. The deletes on the other eight must then be
    // undone, which the count of one row in each table confirms.
    db->exec(
        QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON TMPF985PAGCTAEX BEGIN "
                       "SELECT RAISE(ABORT, 'locked'); END"));
    EXPECT_THROW(store->BorroTemporal(), platform::DbError);
    for (const char* t : tables) EXPECT_EQ(rows(QLatin1String(t)), 1) << t;

    // With the trigger gone the same call has to empty all nine tables, so the failed attempt must
    // not leave anything behind that blocks a second one.
    db->exec(QStringLiteral("DROP TRIGGER no_delete"));
    store->BorroTemporal();
    for (const char* t : tables) EXPECT_EQ(rows(QLatin1String(t)), 0) << t;
}

}  // namespace
}  // namespace declaration::testing
