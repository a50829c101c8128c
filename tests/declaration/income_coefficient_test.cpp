// The income-tax coefficient window's model: the change rules by period
// and regime, its entry rules, Aceptar's checks and Salir's zero-tax rule.
#include "tests/declaration/model_fixture.h"

namespace declaration {
namespace {

// Drives the window's model as a user would, by setting field texts and calling its focus, key and
// button handlers, then compares the texts shown with the globals behind them. Values enter
// through gdImpuestoDet, gdIngresoNeto and gdCoefRenta when the window loads, and return to them
// through Aceptar or Salir. The period, the globals and gbHistorico therefore have to be set
// before ensureLoaded(). A test that opens the window again first gets rid of the loaded one, by
// destroy() or by leaving through Salir.
class IncomeCoefficientTest : public ::testing::Test {
protected:
    // googletest builds a new fixture, and so a new model, for each test, but these globals
    // outlive it. gsPeriodo is not reset here, so a test must set it before it loads the window.
    void SetUp() override {
        gdImpuestoDet = 0;
        gdIngresoNeto = 0;
        gdCoefRenta = 0;
        gbHistorico = false;
    }
    // A negative ley or conv leaves that question unanswered, which is a different state from No.
    // The regime is always chosen.
    void answer(int regime, int ley, int conv) {
        model.answers.optRenta.setValue(regime, true);
        if (ley >= 0) model.answers.optDl885.setValue(ley, true);
        if (conv >= 0) model.answers.OptConv.setValue(conv, true);
    }
    QString coefficient(const char* period, const char* det, const char* net) {
        gsPeriodo = QString::fromLatin1(period);
        CoeficienteRenta& w = model.frmcoef1;
        // Dropping the window first makes ensureLoaded() load it under the period just set, with
        // nothing left from the previous case. The coefficient is read only after both texts are
        // in.
        w.destroy();
        w.ensureLoaded();
        w.setTxtDet(QString::fromLatin1(det));
        w.setTxtnetos(QString::fromLatin1(net));
        return w.TxtCoef().text;
    }
    // Declared before the model, so it is built first and destroyed last and is in place for the
    // model's whole life.
    testsupport::ScriptedMessages messages;
    DeclarationModel model;
};

TEST_F(IncomeCoefficientTest, FactorsByPeriodRegimeAndAnswers) {
    // The plain quotient 1000 / 50000 is 0.0200, so a row expecting something else shows a factor
    // at work: 0.0160 under Mype in 201706 is 0.8 of it. With a tax of 0, 200801 gives 0.0200
    // whatever the income (50000 or 7), while 201301 gives 0.0000. A net income of 0 must also
    // give 0.0000 and not a division by zero.
    struct Case {
        const char* period;
        int regime;
        int ley;   // optDl885 answer, -1 unanswered
        int conv;  // OptConv answer
        const char* det;
        const char* net;
        const char* expected;
    } cases[] = {
        {"201503", renta::General, No, -1, "1000", "50000", "0.0187"},
        {"201702", renta::General, No, Si, "1000", "50000", "0.0211"},
        {"201706", renta::General, No, Si, "1000", "50000", "0.0200"},
        {"201706", renta::Mype, No, No, "1000", "50000", "0.0160"},
        {"201803", renta::General, No, -1, "1000", "50000", "0.0200"},
        {"201503", renta::General, Si, -1, "1000", "50000", "0.0200"},
        {"200801", renta::General, No, -1, "0", "50000", "0.0200"},
        {"200801", renta::General, No, -1, "0", "7", "0.0200"},
        {"201301", renta::General, No, -1, "0", "5000", "0.0000"},
        {"201503", renta::General, No, -1, "1000", "0", "0.0000"},
    };
    for (const auto& c : cases) {
        // answer() skips the -1 entries, so without fresh answers a choice made for the previous
        // row would still count in this one.
        model.answers = Answers();
        answer(c.regime, c.ley, c.conv);
        EXPECT_EQ(coefficient(c.period, c.det, c.net), QString::fromLatin1(c.expected))
            << c.period << " regime " << c.regime;
    }
}

TEST_F(IncomeCoefficientTest, OpeningShowsTheStoredCoefficientAndTheZeroTaxRule) {
    gsPeriodo = QStringLiteral("200801");
    gdImpuestoDet = 0;
    gdIngresoNeto = 90000;
    // Differs from 0.0200 on purpose: with a tax of 0 in 200801 the window must show 0.0200 over
    // this stored value, and Salir must write 0.02 back here.
    gdCoefRenta = 0.0123;
    CoeficienteRenta& w = model.frmcoef1;
    w.destroy();
    w.ensureLoaded();
    EXPECT_EQ(w.TxtDet().text, QStringLiteral("0"));
    EXPECT_EQ(w.Txtnetos().text, QStringLiteral("90,000"));
    EXPECT_EQ(w.TxtCoef().text, QStringLiteral("0.0200"));
    w.Salir();
    EXPECT_DOUBLE_EQ(gdCoefRenta, 0.02);
    EXPECT_FALSE(w.isLoaded());

    gsPeriodo = QStringLiteral("201505");
    gdImpuestoDet = 500;
    gdIngresoNeto = 1000;
    // 500 / 1000 would be 0.5000, so seeing 0.3333 proves that loading does not divide again.
    gdCoefRenta = 0.3333;
    w.ensureLoaded();
    EXPECT_EQ(w.TxtCoef().text, QStringLiteral("0.3333"));  // stored, not recomputed
}

TEST_F(IncomeCoefficientTest, FieldEntryRulesAndHints) {
    gsPeriodo = QStringLiteral("201602");
    CoeficienteRenta& w = model.frmcoef1;
    w.ensureLoaded();
    w.setTxtDet(QStringLiteral("12,345"));
    // Focus strips the thousands separators for editing and LostFocus puts them back; an empty
    // field becomes 0 on focus.
    w.GotFocus(CoeficienteRenta::Det);
    EXPECT_EQ(w.TxtDet().text, QStringLiteral("12345"));
    EXPECT_EQ(w.TxtDet().maxLength, 12);
    EXPECT_EQ(w.lblmensaje(), QStringLiteral("Ingrese el Impuesto a la renta correspondiente al "
                                             "ejercicio precedente al anterior"));
    w.LostFocus(CoeficienteRenta::Det);
    EXPECT_EQ(w.TxtDet().text, QStringLiteral("12,345"));
    w.setTxtnetos(QString());
    w.GotFocus(CoeficienteRenta::Netos);
    EXPECT_EQ(w.Txtnetos().text, QStringLiteral("0"));
    // The window stays loaded while the period moves from February to March. The hint for 201602
    // speaks of the year before the preceding one, that for 201603 of the preceding year.
    gsPeriodo = QStringLiteral("201603");
    w.GotFocus(CoeficienteRenta::Netos);
    EXPECT_EQ(w.lblmensaje(), QStringLiteral("Consigne el total de ingresos netos determinado en "
                                             "el ejercicio anterior"));
    // The key goes in by reference, and a refused one comes back as 0.
    int key = '-';
    w.KeyPress(CoeficienteRenta::Det, key);
    EXPECT_EQ(key, 0);
    key = '4';
    w.KeyPress(CoeficienteRenta::Det, key);
    EXPECT_EQ(key, '4');
}

TEST_F(IncomeCoefficientTest, AceptarChecksInOrderAndKeepsTheValues) {
    gsPeriodo = QStringLiteral("201603");
    CoeficienteRenta& w = model.frmcoef1;
    w.ensureLoaded();
    w.setTxtDet(QStringLiteral("1,000"));
    w.setTxtnetos(QStringLiteral("50,000"));
    w.setTxtDet(QString());
    EXPECT_EQ(w.TxtCoef().text, QStringLiteral("0.0200"));  // the last coefficient stays
    EXPECT_FALSE(w.Aceptar());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, QStringLiteral("Debe ingresar el impuesto determinado."));
    EXPECT_EQ(messages.last().title, QStringLiteral("Coeficiente de Renta"));
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
    w.setTxtDet(QStringLiteral("1000"));
    w.setTxtnetos(QString());
    EXPECT_FALSE(w.Aceptar());
    EXPECT_EQ(messages.last().prompt, QStringLiteral("Debe ingresar el ingreso neto."));
    // The income goes in first, so the huge tax is divided by 1 and both fields are filled: only
    // the limit check is left to refuse.
    w.setTxtnetos(QStringLiteral("1"));
    w.setTxtDet(QStringLiteral("1000000000000"));
    EXPECT_FALSE(w.Aceptar());
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("El valor de el coeficiente excede el límite permitido"));
    // 3 / 7 is 0.428571..., and the global receives it rounded to the four decimals shown, 0.4286.
    w.setTxtDet(QStringLiteral("3"));
    w.setTxtnetos(QStringLiteral("7"));
    EXPECT_TRUE(w.Aceptar());
    EXPECT_DOUBLE_EQ(gdImpuestoDet, 3);
    EXPECT_DOUBLE_EQ(gdIngresoNeto, 7);
    EXPECT_DOUBLE_EQ(gdCoefRenta, 0.4286);
    EXPECT_FALSE(w.isLoaded());
}

TEST_F(IncomeCoefficientTest, SentDeclarationShowsTheFieldsDisabled) {
    gbHistorico = true;
    gsPeriodo = QStringLiteral("201603");
    CoeficienteRenta& w = model.frmcoef1;
    w.ensureLoaded();
    EXPECT_FALSE(w.TxtDet().enabled);
    EXPECT_EQ(w.Txtnetos().background, Background::ButtonFace);
    EXPECT_FALSE(w.aceptarEnabled());
    // The flag is global and would otherwise reach tests of other fixtures. EXPECT checks do not
    // end the test, so this runs even after one fails.
    gbHistorico = false;
}

}  // namespace
}  // namespace declaration
