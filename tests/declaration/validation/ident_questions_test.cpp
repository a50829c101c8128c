// ValIdent and ValPreguntas: report and interactive modes, the saved
// declaration of row 1 and the thresholds of the rows.
#include "declaration/lookups.h"
#include "host/schema.h"
#include "tests/declaration/validation/validation_fixture.h"
#include "tests/support/temp_install.h"

namespace declaration::testing {
namespace {

// Calls the two hooks directly, without the rest of the validation. The argument "0" is report
// mode, which gathers the messages in model.reportLines; "1" is interactive mode, which stops at
// the first failure and shows it.
class IdentTest : public ValidationTest {
protected:
    // The lines are emptied first, so the result holds this run's messages and not those of an
    // earlier one.
    QStringList identReport() {
        model.reportLines.clear();
        model.hooks.ValIdent(QStringLiteral("0"));
        return model.reportLines;
    }
    QStringList questionsReport() {
        model.reportLines.clear();
        model.hooks.ValPreguntas(QStringLiteral("0"));
        return model.reportLines;
    }
    // giModo 1 stands for a new declaration, the mode in which row 1 looks for a saved one. The
    // recorded calls are dropped so that later checks see just those of the validation.
    void newDeclaration() {
        giModo = 1;
        port.calls.clear();
    }
};

// Shared by the test with the fake lookups and the one with a real database, which must give the
// same message.
const QString kExiste = QString::fromUtf8(
    "¡El formulario que desea ingresar ya existe, elija la opción Modificar formularios o corrija "
    "el período!");

TEST_F(IdentTest, SavedDeclarationInNewModeIsShownEvenInReportModeAndNotWritten) {
    newDeclaration();
    lookups.exists = true;
    gsTopeRecibo = QStringLiteral("-1");  // row 8 would fail: it must not run
    // The blanks around the period must be trimmed: the lookup is asked for 201802 and the status
    // panel shows 02/2018.
    model.controls.setText(QStringLiteral("MkePeriodo"), QStringLiteral(" 02/2018 "));
    EXPECT_FALSE(validar());
    // One question was put to the lookups, made of the taxpayer, the period as YYYYMM and the form
    // number.
    EXPECT_EQ(lookups.asked, QStringList{QStringLiteral("20100066603 201802 0985")});
    EXPECT_EQ(panels.panel(core::StatusPanel::Periodo), QStringLiteral("02/2018"));
    // The message is shown in a box although validar() runs in report mode; row 1 does not wait
    // for the report.
    EXPECT_EQ(messages.shown().first().prompt, kExiste);
    EXPECT_EQ(messages.shown().first().icon(), platform::vbCritical);
    EXPECT_EQ(messages.shown().first().title, QStringLiteral("Formulario 0985"));
    EXPECT_TRUE(port.calls.contains(QStringLiteral("tab SSTab1 0")));
    EXPECT_TRUE(port.calls.contains(QStringLiteral("focus MkePeriodo")));
    EXPECT_EQ(mensBytes(), QByteArray());  // nothing written, yet the run failed
    EXPECT_EQ(port.modals(), 1);

    // No focus to a disabled period box.
    port.calls.clear();
    // The saved declaration is still found, so the check fails again, but this time it must leave
    // the focus alone.
    model.controls.setEnabled(QStringLiteral("MkePeriodo"), false);
    EXPECT_FALSE(model.hooks.ValIdent(QStringLiteral("1")));
    EXPECT_FALSE(port.calls.contains(QStringLiteral("focus MkePeriodo")));
}

// The error thrown by the lookup does not escape from ValIdent: it becomes a single box, and the
// check returns false.
TEST_F(IdentTest, DatabaseErrorOfRow1IsShownAsTheExecutorShowsIt) {
    newDeclaration();
    lookups.throws = true;
    EXPECT_FALSE(model.hooks.ValIdent(QStringLiteral("1")));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Error Número : 3078\nNo se encuentra la tabla CAB"));
    EXPECT_EQ(messages.last().title, QStringLiteral("Error al Ejecutar Sentencia SQL"));
}

TEST_F(IdentTest, SavedDeclarationIsFoundInTheDatabaseWithTheValuesBound) {
    testsupport::TempInstall install;
    auto db = install.open();
    // The tables must exist before the INSERT below, which is told to fail on an error.
    host::createHostTables(*db);
    db->exec(QStringLiteral("INSERT INTO CAB (DOC_ID_D, PERIODO, FORMULARIO, TIP_DOC_D) "
                            "VALUES ('20100066603', '201802', '0985', 6)"),
             {}, platform::ExecMode::FailOnError);
    DbLookups dbLookups(*db);
    // These hooks work on the same model but ask the real tables. They hold pointers to port and
    // dbLookups, and being declared last they are destroyed before dbLookups and the database.
    auto onDb = installValidationHooks(model, &port, &dbLookups);
    newDeclaration();
    EXPECT_FALSE(onDb->ValIdent(QStringLiteral("0")));
    EXPECT_EQ(messages.last().prompt, kExiste);

    messages.clear();
    // The quotes in this text would alter the condition if it were pasted into the statement.
    // Bound as a value, it is just a taxpayer that no saved row has, so ValIdent passes without a
    // box.
    model.controls.setText(QStringLiteral("CmbRuc"), QStringLiteral("20100066603' OR '1'='1"));
    model.controls.setText(QStringLiteral("MkePeriodo"), QStringLiteral("03/2018"));
    EXPECT_TRUE(onDb->ValIdent(QStringLiteral("0")));
    EXPECT_EQ(messages.count(), 0);
}

// Two rows are broken at once, the RUC and the withholding threshold. Interactive mode stops at
// the RUC, while report mode lists both in the order of the rows.
TEST_F(IdentTest, InteractiveModeShowsTheFirstFailureAndFocusesItsControl) {
    model.controls.setText(QStringLiteral("TxtNumRuc"), QStringLiteral("20100066604"));
    gsTopeRecibo = QStringLiteral("-1");
    EXPECT_FALSE(model.hooks.ValIdent(QStringLiteral("1")));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, QString::fromUtf8("El RUC no es Válido!"));
    EXPECT_EQ(messages.last().style, platform::vbCritical);
    // The exact list, repeated tab call included: the tab is brought forward before the control
    // gets the focus.
    EXPECT_EQ(port.calls,
              (QStringList{QStringLiteral("tab SSTab1 0"), QStringLiteral("tab SSTab1 0"),
                           QStringLiteral("focus TxtNumRuc")}));
    EXPECT_EQ(gsMensaje, QString::fromUtf8("El RUC no es Válido!"));

    // The same broken data is run again, so the difference in the result comes from the mode
    // alone.
    EXPECT_EQ(identReport(),
              (QStringList{QString::fromUtf8("El RUC no es Válido!"),
                           QStringLiteral("Actualize su parametro de retenciones")}));
}

TEST_F(IdentTest, IdentificationRowsAtTheirThresholds) {
    const QString regimen = QString::fromUtf8("Para este período no puede elegir este régimen");
    const QString periodo = QString::fromUtf8("¡El Período tributario no es Válido!");
    const QString tope = QStringLiteral("Actualize su parametro de retenciones");
    // The period stands here twice: periodo goes to gsPeriodo and mke to the period box. The first
    // two rows make them differ, with month 13 in the box and a good month in gsPeriodo.
    struct Row {
        const char* name;
        int modo;
        const char* periodo;
        const char* mke;
        int regime;
        const char* tope;
        QStringList expected;
    };
    // The pairs stand on both sides of a limit. The period and regime rows report in mode 1 and
    // are silent in mode 2. MYPE is refused in 201612 and accepted in 201701, and a threshold of
    // -1 is reported in 200101 but not in 200012.
    const Row rows[] = {
        {"period out of range, new", 1, "201802", "13/2018", renta::General, "1", {periodo}},
        {"period out of range, existing", 2, "201802", "13/2018", renta::General, "1", {}},
        {"MYPE in 2016, new", 1, "201612", "12/2016", renta::Mype, "1", {regimen}},
        {"MYPE in 2016, existing", 2, "201612", "12/2016", renta::Mype, "1", {}},
        {"MYPE in 201701, new", 1, "201701", "01/2017", renta::Mype, "1", {}},
        {"Frontera before 1999, new", 1, "199812", "12/1998", renta::Frontera, "1", {regimen}},
        {"no threshold in 200012", 2, "200012", "12/2000", renta::General, "-1", {}},
        {"no threshold in 200101", 2, "200101", "01/2001", renta::General, "-1", {tope}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row sets all five inputs, because the model and the globals carry over from one row
        // to the next.
        giModo = r.modo;
        gsPeriodo = QLatin1String(r.periodo);
        model.controls.setText(QStringLiteral("MkePeriodo"), QLatin1String(r.mke));
        model.answers.optRenta.choose(r.regime);
        gsTopeRecibo = QLatin1String(r.tope);
        EXPECT_EQ(identReport(), r.expected);
    }
}

TEST_F(IdentTest, ThirdCategoryRows) {
    const QString pregunta = QString::fromUtf8(
        "Debe indicar si ha recibido Liquid. de Compra por ventas efectuadas, y le han retenido "
        "por concepto del Impuesto a la renta de 3ra. Categoría");
    const QString grande = QStringLiteral("El total de retenciones de tercera es demasiado grande");
    struct Row {
        const char* name;
        const char* periodo;
        int regime;
        int tercera;  // -1 unanswered
        const char* total;
        QStringList expected;
        // Rectifying, the question open (1) or closed to clicks (0); -1 not
        // rectifying.
        int rectifyingOpen = -1;
    };
    // In 200602 the question is required under General but not under Especial, and in 200601 it is
    // not required under General. The size of the total counts only after a Si: the same total
    // passes when the answer is No.
    const Row rows[] = {
        {"unanswered", "200602", renta::General, -1, "", {pregunta}},
        {"unanswered, Especial", "200602", renta::Especial, -1, "", {}},
        {"unanswered, MYPE", "201802", renta::Mype, -1, "", {}},
        {"unanswered before 200602", "200601", renta::General, -1, "", {}},
        {"total of 20 characters", "201802", renta::General, Si, "12,345,678,901,234.40", {}},
        {"total of 21 characters", "201802", renta::General, Si, "123,456,789,012,345", {grande}},
        {"large total answered No", "201802", renta::General, No, "123,456,789,012,345", {}},
        // A rectification that closes the question does not ask for it.
        {"unanswered, rectifying, closed", "201903", renta::Frontera, -1, "", {}, 0},
        {"unanswered, rectifying, open", "201903", renta::Frontera, -1, "", {pregunta}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gsPeriodo = QLatin1String(r.periodo);
        model.answers.optRenta.choose(r.regime);
        // An unanswered question is a cleared group, so -1 is not passed on as an option.
        if (r.tercera < 0)
            model.answers.optTercera.clear();
        else
            model.answers.optTercera.choose(r.tercera);
        model.controls.setText(QStringLiteral("lblretencion(1)"), QLatin1String(r.total));
        // Written for each row, so the Si of a rectifying row does not stay on for another.
        model.answers.OptRectifica.setValue(Si, r.rectifyingOpen >= 0);
        // The question is closed for the value 0 alone; a row that is not rectifying (-1) leaves
        // it open like 1.
        model.answers.optTercera.setAllEnabled(r.rectifyingOpen != 0);
        EXPECT_EQ(identReport(), r.expected);
    }
}

TEST_F(IdentTest, ExemptionQuestionFrom200701) {
    // The question is left unanswered for the three checks below; what changes between them is the
    // regime and the month.
    model.answers.optExonerado.clear();
    const QString msg =
        QString::fromUtf8("Debe indicar si está exonerado del Impuesto a la Renta y del I.G.V.");
    EXPECT_EQ(identReport(), QStringList{msg});
    model.answers.optRenta.choose(renta::Especial);
    EXPECT_EQ(identReport(), QStringList{});
    model.answers.optRenta.choose(renta::Mype);
    // The last month before the question exists, so the missing answer is not reported.
    gsPeriodo = QStringLiteral("200612");
    EXPECT_EQ(identReport(), QStringList{});
}

TEST_F(IdentTest, RectifyingOnlyRentaWithPerceptions) {
    model.answers.OptRectifica.choose(Si);
    // Concept 1 is Renta. With Renta alone being rectified, a Si about perceptions or withholdings
    // of IGV contradicts the rectification.
    model.answers.chkConcepto.setTicked(1, true);
    model.answers.optProveedor.choose(Si);
    model.answers.optClientes.choose(Si);
    const QString row8 = QString::fromUtf8(
        "Debe contestar No a la pregunta ¿Sus proveedores designados Agentes de Percepción le han "
        "efectuado Percepciones de IGV?");
    const QString row9 = QString::fromUtf8(
        "Debe contestar No a la pregunta ¿Sus clientes designados agentes de retención le han "
        "efectuado retenciones del IGV?");

    // Interactive mode stops at the perceptions message and does not reach the one on
    // withholdings.
    EXPECT_FALSE(model.hooks.ValPreguntas(QStringLiteral("1")));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, row8);
    EXPECT_EQ(messages.last().title, QStringLiteral("Formulario 0985"));
    EXPECT_TRUE(port.calls.isEmpty());  // no tab for row 8, no focus in this check

    EXPECT_EQ(questionsReport(), (QStringList{row8, row9}));
    // The two rows are independent: correcting one answer removes its own message and leaves the
    // other.
    model.answers.optClientes.choose(No);
    EXPECT_EQ(questionsReport(), QStringList{row8});
}

TEST_F(IdentTest, QuestionRows) {
    struct Row {
        const char* name;
        // Receives the answers and the location of a clean declaration and changes what its case
        // needs; the month it sets directly in gsPeriodo.
        std::function<void(Answers&, LocationLabels&)> setup;
        QStringList expected;
    };
    // A location needs a code of at least 5 characters and a description that is not blank: 1601
    // fails and 16010 passes. The row with nothing answered wipes the clean answers, so it shows
    // the order in which the missing ones are reported.
    const Row rows[] = {
        {"Ley 27360 needed before 202101",
         [](Answers& a, LocationLabels&) {
             gsPeriodo = QStringLiteral("202012");
             a.optDl885.clear();
         },
         {QStringLiteral("Indique si se ha acogido a la Ley 27360.")}},
        {"Ley 27360 not needed from 202101",
         [](Answers& a, LocationLabels&) {
             gsPeriodo = QStringLiteral("202101");
             a.optDl885.clear();
         },
         {}},
        {"location of 4 characters",
         [](Answers& a, LocationLabels& l) {
             a.optRenta.choose(renta::Amazonia);
             l = {QStringLiteral("1601"), QStringLiteral("LORETO")};
         },
         {QStringLiteral("Ingrese ubigeo")}},
        {"location without description",
         [](Answers& a, LocationLabels& l) {
             a.optRenta.choose(renta::Frontera);
             l = {QStringLiteral("160101"), QStringLiteral("  ")};
         },
         {QStringLiteral("Ingrese ubigeo")}},
        {"location complete",
         [](Answers& a, LocationLabels& l) {
             a.optRenta.choose(renta::Amazonia);
             l = {QStringLiteral("16010"), QStringLiteral("LORETO")};
         },
         {}},
        {"nothing answered",
         [](Answers& a, LocationLabels&) { a = Answers(); },
         {QStringLiteral("Indique si es productor agrario de arroz"),
          QStringLiteral("Indique el regimen de renta"),
          QStringLiteral("Indique si se ha acogido a la Ley 27360."),
          QStringLiteral("Indique si ha realizado operaciones gravada"),
          QStringLiteral("Especifique si ha adquirido productos a productores arroceros.")}},
        {"rectifying without a concept",
         [](Answers& a, LocationLabels&) { a.OptRectifica.choose(Si); },
         {QStringLiteral("Ingrese el concepto que rectifica")}},
        {"cooperative partner outside Especial",
         [](Answers& a, LocationLabels&) { a.optCopAgra.choose(Si); },
         {QString::fromUtf8("Debe contestar No la pregunta ¿Declaración como socio coop. "
                            "agraria? si es que ha marcado un regimen distinto al especial")}},
        {"cooperative partner in Especial",
         [](Answers& a, LocationLabels&) {
             a.optCopAgra.choose(Si);
             a.optRenta.choose(renta::Especial);
         },
         {}},
    };
    // The order matters: clean() fills in the fresh answers, and setup then breaks them. A reset
    // after setup would undo the case. The month is restored because two of the rows change it.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        gsPeriodo = QStringLiteral("201802");
        model.answers = Answers();
        clean();
        model.location = LocationLabels();
        r.setup(model.answers, model.location);
        EXPECT_EQ(questionsReport(), r.expected);
    }
}

}  // namespace
}  // namespace declaration::testing
