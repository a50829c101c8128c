// Stability-agreement IGV rates and the recomputation after a rate change.
#include "tests/declaration/model_fixture.h"

namespace declaration::testing {
namespace {

// Drives the declaration model through its two agreement rate fields, sales and purchases, and
// then through the recomputation that new rates call for. Setting a field's text changes
// gsTasaVenta or gsTasaCompra at once; Enter checks the range and moves the focus; leaving the
// sales field formats the text and recomputes the sales boxes; ValConvenio checks the sales rate
// as a whole. The tests observe the model through the messages it shows, the calls it makes on
// port, the rate globals and the box texts. Those records add up within a test, so they are
// cleared wherever only the next step should count.
class AgreementTest : public ModelTest {
protected:
    // The lookup's text holds the sales rate first and the purchase rate after the blanks; a test
    // that needs other rates replaces it before calling the model.
    AgreementTest() {
        // Sales at the general rate, purchases at 16 %.
        lookups.agreement = QStringLiteral("18.00   16.00");
        model.state.bConvenio = true;
        model.state.agreementTabEnabled = true;
    }
    // The handler changes the key in place, and 0 means it was swallowed; the helper returns what
    // is left of it.
    int pressVen(int key) {
        model.TxtTasaVen_KeyPress(key);
        return key;
    }
    int pressCom(int key) {
        model.txtTasaCom_KeyPress(key);
        return key;
    }
};

TEST_F(AgreementTest, ReadingAndLockingTheRateEqualToTheGeneralOne) {
    EXPECT_EQ(model.CargarConvenio(), QStringLiteral("18.00   16.00"));
    EXPECT_TRUE(model.TieneConvenio());
    model.VerificarConvenio();
    // The general rate is 18, so the sales field, at 18.00, is locked, while purchases at 16.00
    // stay open.
    EXPECT_FALSE(model.TxtTasaVen.enabled);
    EXPECT_EQ(model.TxtTasaVen.background, Background::ButtonFace);
    EXPECT_TRUE(model.txtTasaCom.enabled);

    // With no agreement text found the model returns an empty string instead of failing.
    lookups.agreement.reset();
    EXPECT_EQ(model.CargarConvenio(), QString());
    EXPECT_FALSE(model.TieneConvenio());
}

TEST_F(AgreementTest, OnlyTheRateEqualToTheGeneralOneIsLocked) {
    // The rates the other way round: the lock follows the value, not the field.
    lookups.agreement = QStringLiteral("17.00   18.00");
    model.VerificarConvenio();
    EXPECT_TRUE(model.TxtTasaVen.enabled);
    EXPECT_EQ(model.TxtTasaVen.background, Background::White);
    EXPECT_FALSE(model.txtTasaCom.enabled);
    EXPECT_EQ(model.txtTasaCom.background, Background::ButtonFace);
}

TEST_F(AgreementTest, TypedRatesReplaceTheGeneralRate) {
    // The field holds a percentage and the global a fraction: 16 becomes "0.16".
    model.setTasaComText(QStringLiteral("16"));
    EXPECT_EQ(gsTasaCompra, QStringLiteral("0.16"));
    model.setTasaVenText(QStringLiteral("17"));
    EXPECT_EQ(gsTasaVenta, QStringLiteral("0.17"));
    model.setTasaVenText(QStringLiteral("."));  // not a number: the general rate again
    EXPECT_EQ(gsTasaVenta, QStringLiteral("0.18"));
    EXPECT_EQ(pressVen('.'), 0);  // a second point

    model.state.bConvenio = false;  // without an agreement only the purchase field counts
    model.setTasaVenText(QStringLiteral("15"));
    EXPECT_EQ(gsTasaVenta, QStringLiteral("0.18"));
    model.setTasaComText(QStringLiteral("15"));
    EXPECT_EQ(gsTasaCompra, QStringLiteral("0.15"));
}

TEST_F(AgreementTest, EnterChecksTheRange) {
    struct Case {
        bool sales;
        const char* rate;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {false, "18", nullptr},
        {false, "18.01", "El porcentaje debe ser mayor a 0 y menor o igual a 18"},
        {false, "0", "El porcentaje debe ser mayor a 0 y menor o igual a 18"},
        {true, "18", nullptr},
        {true, "18.01", "El porcentaje debe ser mayor a 0 y menor o igual a  18"},
        {true, "0", "El porcentaje debe ser mayor a 0 y menor o igual a  18"},
        {true, "100", "Registre como máximo 2 enteros y 2 decimales"},
    };
    // The limits tried are 0 (refused), 18 (accepted) and 18.01 (refused). The sales rate 100
    // breaks both rules, and its message shows that the amount check, at most two whole digits,
    // comes before the range.
    for (const Case& c : cases) {
        messages.clear();
        port.calls.clear();
        RateField& field = c.sales ? model.TxtTasaVen : model.txtTasaCom;
        if (c.sales)
            model.setTasaVenText(QLatin1String(c.rate));
        else
            model.setTasaComText(QLatin1String(c.rate));
        // Enter is swallowed whether the rate is accepted or not; what differs is the focus call
        // or the message.
        EXPECT_EQ(c.sales ? pressVen(13) : pressCom(13), 0);
        if (!c.message) {
            EXPECT_EQ(messages.count(), 0) << c.rate;
            EXPECT_EQ(port.calls, QStringList{QStringLiteral("focus NextField")});
            EXPECT_EQ(field.text, QLatin1String(c.rate));
        } else {
            ASSERT_EQ(messages.count(), 1) << c.rate;
            // The sales text has two blanks before the 18 and the purchase text one, so the two
            // expected messages cannot be shared.
            EXPECT_EQ(messages.last().prompt, QString::fromUtf8(c.message));
            EXPECT_EQ(field.text, QString());  // emptied: the general rate is back
            EXPECT_EQ(c.sales ? gsTasaVenta : gsTasaCompra, QStringLiteral("0.18"));
        }
    }
    EXPECT_EQ(pressCom('7'), '7');
    EXPECT_EQ(pressCom('x'), 0);
}

TEST_F(AgreementTest, RateKeys) {
    // The first point passes because the text holds none yet.
    EXPECT_EQ(pressVen('.'), '.');
    model.setTasaVenText(QStringLiteral("."));
    EXPECT_EQ(gsTasaVenta, QStringLiteral("0.18"));
    EXPECT_EQ(pressVen(kEnter), 0);  // Enter on a text that is no number: dropped, nothing else
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(port.calls.isEmpty());
    EXPECT_EQ(model.TxtTasaVen.text, QStringLiteral("."));
    EXPECT_EQ(pressCom('a'), 0);
    model.setTasaComText(QStringLiteral("17.5"));
    EXPECT_EQ(gsTasaCompra, QStringLiteral("0.175"));
    EXPECT_EQ(pressCom(kEnter), 0);
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("focus NextField")});
    ASSERT_EQ(messages.count(), 0);
    // The value is within the range, so only the number of decimals can refuse it.
    model.setTasaComText(QStringLiteral("1.234"));  // three decimals
    pressCom(kEnter);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Registre como máximo 2 enteros y 2 decimales"));
    EXPECT_EQ(model.txtTasaCom.text, QString());
    EXPECT_EQ(gsTasaCompra, QStringLiteral("0.18"));
}

TEST_F(AgreementTest, LeavingTheSalesRateRecomputesTheSales) {
    set(100, QStringLiteral("1000"));
    // 1000 at 0.18 gives 180, the starting point for the change to 170 below.
    ASSERT_EQ(t(101), QStringLiteral("180"));
    port.calls.clear();
    model.setTasaVenText(QStringLiteral("17"));
    model.TxtTasaVen_LostFocus();
    // Leaving the field writes the rate with two decimals, which Enter does not do.
    EXPECT_EQ(model.TxtTasaVen.text, QStringLiteral("17.00"));
    EXPECT_EQ(t(101), QStringLiteral("170"));
    EXPECT_EQ(t(100), QStringLiteral("1000"));
    // The whole list is compared: the hourglass goes on and off once, and leaving the field moves
    // neither focus nor tab.
    EXPECT_EQ(port.calls,
              (QStringList{QStringLiteral("hourglass on"), QStringLiteral("hourglass off")}));

    model.setTasaVenText(QStringLiteral("18.01"));
    model.TxtTasaVen_LostFocus();
    EXPECT_EQ(messages.last().prompt, QStringLiteral("La tasa debe ser menor o igual a 18"));
    // Leaving the field keeps a rate over the limit, whereas Enter empties it.
    EXPECT_EQ(model.TxtTasaVen.text, QStringLiteral("18.01"));  // kept
    EXPECT_EQ(t(101), QStringLiteral("170"));                   // not recomputed

    port.calls.clear();
    model.setTasaVenText(QString());
    model.TxtTasaVen_LostFocus();
    EXPECT_EQ(messages.last().prompt, QStringLiteral("Debe ingresar la tasa correspondiente "));
    // An empty rate only brings a tab forward; with no hourglass call, no recomputation was
    // started.
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("tab SSTab2 0")});
}

TEST_F(AgreementTest, LeavingTheSalesRate) {
    set(100, QStringLiteral("1000"));
    // Three integer digits: refused by the amount check, nothing recomputed.
    model.setTasaVenText(QStringLiteral("100"));
    // Cleared after the box and the rate are set, so the empty list checked below speaks only for
    // leaving the field.
    port.calls.clear();
    model.TxtTasaVen_LostFocus();
    // The text is formatted even though the amount check then refuses it.
    EXPECT_EQ(model.TxtTasaVen.text, QStringLiteral("100.00"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Registre como máximo 2 enteros y 2 decimales"));
    EXPECT_EQ(messages.last().title, QStringLiteral("Validación"));
    EXPECT_TRUE(port.calls.isEmpty());
    EXPECT_EQ(t(101), QStringLiteral("180"));

    // Without the agreement tab in use an empty rate says nothing.
    model.state.agreementTabEnabled = false;
    model.setTasaVenText(QString());
    model.TxtTasaVen_LostFocus();
    // Still the one message from the first part of the test.
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(gsTasaVenta, QStringLiteral("0.18"));

    // The limit itself is accepted on leave.
    model.setTasaVenText(QStringLiteral("18"));
    // The tab is still marked as not in use, yet a rate that is present is formatted all the same.
    model.TxtTasaVen_LostFocus();
    EXPECT_EQ(model.TxtTasaVen.text, QStringLiteral("18.00"));
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(gsTasaVenta, QStringLiteral("0.18"));
}

TEST_F(AgreementTest, ValConvenio) {
    model.setTasaVenText(QString());
    EXPECT_FALSE(model.ValConvenio(QStringLiteral("1")));
    EXPECT_EQ(messages.last().prompt, QStringLiteral("Ingrese la tasa IGV de débito"));
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
    // In this mode the same tab is asked for twice; report mode, in the next test, asks for it
    // once.
    EXPECT_EQ(port.calls,
              (QStringList{QStringLiteral("tab SSTab1 1"), QStringLiteral("tab SSTab1 1")}));

    model.setTasaVenText(QStringLiteral("18.01"));
    // Remembers the count so that the check below proves that no box was added, whatever was shown
    // before.
    const int shown = messages.count();
    EXPECT_FALSE(model.ValConvenio(QStringLiteral("0")));  // report mode: a line, no box
    EXPECT_EQ(messages.count(), shown);
    EXPECT_EQ(model.reportLines,
              QStringList{QStringLiteral("La tasa IGV de débito debe ser menor a 18")});
    EXPECT_EQ(gsMensaje, model.reportLines.last());

    // The limit itself passes, and so does the purchase rate, which was never filled in here.
    model.setTasaVenText(QStringLiteral("18"));
    EXPECT_TRUE(model.ValConvenio(QStringLiteral("1")));
    model.state.bConvenio = false;
    // Without an agreement even 99 passes, since the sales rate is no longer checked.
    model.setTasaVenText(QStringLiteral("99"));
    EXPECT_TRUE(model.ValConvenio(QStringLiteral("1")));  // purchases are not checked either
}

TEST_F(AgreementTest, ValConvenioWritesItsReportLineToTheMessageFile) {
    QStringList file;
    // Once this callback is set, the report lines go to it and reportLines stays empty. It holds a
    // reference to the local list, so it must not be called after the test ends.
    model.writeMessageLine = [&file](const QString& line) { file << line; };
    model.setTasaVenText(QString());
    EXPECT_FALSE(model.ValConvenio(QStringLiteral("0")));
    EXPECT_EQ(file, QStringList{QStringLiteral("Ingrese la tasa IGV de débito")});
    EXPECT_TRUE(model.reportLines.isEmpty());
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("tab SSTab1 1")});
    // A text of blanks alone is refused as well.
    model.setTasaVenText(QStringLiteral("   "));
    EXPECT_FALSE(model.ValConvenio(QStringLiteral("2")));  // any mode but "0" shows it
    EXPECT_EQ(messages.count(), 1);
}

class RecomputationTest : public ModelTest {};

TEST_F(RecomputationTest, HandlersRunAgainInTheOrderOfTheFormsList) {
    // Filled as the load fills a saved declaration (nothing cascades), so
    // that the trace shows only the boxes the recomputation runs.
    giModo = 2;
    model.state.bCargando = true;
    for (int n : {100, 124, 160, 106, 127, 105, 112, 101, 125, 161, 131, 109,
                  107, 152, 110, 174, 113, 114, 116, 119, 120, 122, 173})
        set(n, QStringLiteral("1"));
    // Turned on only after the boxes are filled, so the trace begins with the recomputation.
    model.setTracing(true);
    model.RecalculaVentas();
    model.RecalculaCompras();
    // Each routine writes its own name and then its boxes in the order they run, which is not the
    // order they were filled in: 160 comes before 124, and 122 runs last. Sales run 12 boxes and
    // purchases 11, which together are the 23 filled above.
    EXPECT_EQ(model.trace(),
              QString::fromLatin1("RecalculaVentas 100 160 124 106 127 105 101 112 161 125 131 109 "
                                  "RecalculaCompras 107 152 110 113 114 116 119 120 173 174 122")
                  .split(u' '));

    model.trace().clear();
    set(160, QString());                  // empty: skipped
    model.setEnabled(124, false);         // disabled: skipped
    set(106, QStringLiteral("letters"));  // not numeric: skipped
    // Cleared again in case the changes just made left entries of their own.
    model.trace().clear();
    model.RecalculaVentas();
    // Nine of the twelve sales boxes remain. A skipped box does not stop those after it: 161 still
    // runs though 160 is empty.
    EXPECT_EQ(
        model.trace(),
        QString::fromLatin1("RecalculaVentas 100 127 105 101 112 161 125 131 109").split(u' '));
}

TEST_F(RecomputationTest, NewRatesReachTheTaxBoxes) {
    set(100, QStringLiteral("1000"));
    set(107, QStringLiteral("500"));
    // Written straight to the global, past the rate field, so the boxes change only when
    // RecalculaVentas runs.
    gsTasaVenta = QStringLiteral("0.17");
    model.RecalculaVentas();
    EXPECT_EQ(t(101), QStringLiteral("170"));
    // Box 131 follows 101 to the new tax, and the 500 in box 107 does not lower it.
    EXPECT_EQ(t(131), QStringLiteral("170"));
}

TEST_F(RecomputationTest, BoundsFollowNewFactors) {
    model.state.dTopeMax125 = 7;
    model.state.dTopeMin125 = 3;
    model.state.dFactorMax125 = 1.05;
    model.state.dFactorMin125 = 0.95;
    model.Actualizo();
    EXPECT_EQ(model.state.dTopeMax125, 7);  // box 124 empty: kept
    EXPECT_EQ(model.state.dTopeMin125, 3);
    set(124, QStringLiteral("(1,001)"));
    // The parentheses and the thousands comma do not stop the text from being read, and the bounds
    // come out positive: 1001 x 1.05 = 1051.05 gives 1051, and 1001 x 0.95 = 950.95 gives 951.
    model.Actualizo();
    EXPECT_EQ(model.state.dTopeMax125, 1051);  // 1051.05
    EXPECT_EQ(model.state.dTopeMin125, 951);   // 950.95, half away
}

}  // namespace
}  // namespace declaration::testing
