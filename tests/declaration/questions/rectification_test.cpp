/*
 * Drives the rectification answer and the concept ticks on a declaration model whose hooks only
 * record their calls, then checks boxes, tabs, messages and debt calls. Tests set the period
 * first, then the regime, then choose Si in OptRectifica and tick concepts. The order counts,
 * because Si without a period falls back to No and a tick is judged by the regime and answers that
 * stand at that moment. The logs messages, calls and port.calls are shared and keep growing, so
 * they are cleared just before the step under test.
 */
#include "tests/declaration/questions/questions_fixture.h"

namespace declaration::testing {
namespace {

class RectificationTest : public QuestionsTest {
protected:
    // Brings the model to where concepts can be ticked: period, regime, Si. A negative regime
    // skips that answer. The logs are cleared last because Si itself raises a reminder; left in,
    // it would turn an expected count of one message into two.
    void rectifying(const char* periodo, int regime) {
        at(QLatin1String(periodo));
        if (regime >= 0) model.answers.optRenta.choose(regime);
        model.answers.OptRectifica.choose(Si);
        messages.clear();
        calls.clear();
        port.calls.clear();
    }
    // The index picks the concept: 0 is IGV, 1 income tax, 2 fourth category, 3 IEV and 4 IVAP.
    void tick(int tax, bool on = true) { model.answers.chkConcepto.setTicked(tax, on); }
};

TEST_F(RectificationTest, SiChangesNoBoxAndOffersTheConcepts) {
    at(QStringLiteral("200705"));
    model.answers.optRenta.choose(renta::General);
    set(100, QStringLiteral("1,000"));
    struct Look {
        QString text;
        bool enabled, locked;
        Background background;
        // The defaulted comparison lets two whole snapshots be compared with one ==.
        bool operator==(const Look&) const = default;
    };
    auto snapshot = [this] {
        std::vector<Look> out;
        for (int n : kBoxNumbers) {
            const Box& b = model.box(n);
            out.push_back({b.text, b.enabled, b.locked, b.background});
        }
        return out;
    };
    // Taken after the regime has arranged the boxes and with 1,000 in box 100, so that emptying,
    // locking or recolouring a box by the Si answer would show as a difference.
    const auto before = snapshot();
    messages.clear();
    model.answers.OptRectifica.choose(Si);
    EXPECT_TRUE(snapshot() == before);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Recuerde que solo debe consignar información en todas las casillas "
                             "asociadas a los tributos que esta rectificando, inclusive en las de "
                             "determinación de la deuda"));
    EXPECT_EQ(messages.last().style, platform::vbExclamation);
    EXPECT_TRUE(c("frmConcepto").enabled);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(model.answers.chkConcepto.enabled(i)) << i;
    // Si alone already closes these questions, before a concept is ticked.
    EXPECT_FALSE(model.answers.optClientes.enabled(No));
    EXPECT_FALSE(model.answers.optIvap.enabled(Si));
    EXPECT_FALSE(model.answers.optTercera.enabled(Si));
}

TEST_F(RectificationTest, SiWithoutAPeriodIsRefused) {
    // A null period empties gsPeriodo and leaves just "/" in the period entry.
    at(QString());
    const QStringList seen = visits([this] { model.answers.OptRectifica.choose(Si); });
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, QStringLiteral("Debe ingresar el período a declarar"));
    EXPECT_EQ(messages.last().style, platform::vbInformation);
    EXPECT_TRUE(model.answers.OptRectifica.is(No));
    // The refusal puts the answer back to No, which runs the same handler a second time; hence
    // index 1 and then index 0. Later visits are left unchecked.
    EXPECT_EQ(seen.mid(0, 2), (QStringList{"OptRectifica(1)", "OptRectifica(0)"}));
}

TEST_F(RectificationTest, OnlyRentaTickedClosesTheOtherConcepts) {
    rectifying("200705", renta::General);
    tick(1);
    for (int tab : {1, 3, 5, 6}) EXPECT_FALSE(tabEnabled(tab)) << tab;
    EXPECT_TRUE(tabEnabled(2));
    // One tick goes through all five concepts in index order, with HabDeuda for the ticked one and
    // DesDeuda for the others. The filter would also let OrdenaDeuda through, so the exact list
    // shows that it was not called.
    EXPECT_EQ(
        calls.filter(QStringLiteral("Deuda")),
        (QStringList{"DesDeuda(0)", "HabDeuda(1)", "DesDeuda(2)", "DesDeuda(3)", "DesDeuda(4)"}));
    // The IGV own-account sales are closed with their values.
    EXPECT_FALSE(box(100).enabled);

    calls.clear();
    // Ticks add up: IGV opens its own tab and boxes again while income tax stays ticked.
    tick(0);
    EXPECT_TRUE(tabEnabled(1));
    EXPECT_TRUE(calls.contains(QStringLiteral("HabDeuda(0)")));
    EXPECT_TRUE(isOpen(100));
}

TEST_F(RectificationTest, FourthCategoryRefusedUnderTheSpecialRegime) {
    // In 200712 this concept does open its tab under the general regime, so the refusal here comes
    // from the regime and not from the period.
    rectifying("200712", renta::Especial);
    tick(2);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("No puede rectificar Retenciones de 4ta e IES si pertenece al Regimen "
                             "Especial"));
    EXPECT_EQ(messages.last().style, platform::vbInformation);
    EXPECT_FALSE(model.answers.chkConcepto.ticked(2));
    EXPECT_FALSE(tabEnabled(3));
}

TEST_F(RectificationTest, FourthCategoryFrom2008KeepsItsTabClosed) {
    rectifying("200801", renta::General);
    tick(2);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(model.answers.chkConcepto.ticked(2));
    EXPECT_FALSE(tabEnabled(3));
    EXPECT_TRUE(calls.contains(QStringLiteral("DesDeuda(2)")));
    EXPECT_FALSE(calls.contains(QStringLiteral("HabDeuda(2)")));

    // The concept is unticked before the period moves back, so that the next tick goes from off to
    // on. One month makes the difference: 200801 records DesDeuda(2), 200712 records HabDeuda(2).
    tick(2, false);
    at(QStringLiteral("200712"));
    calls.clear();
    tick(2);
    EXPECT_TRUE(tabEnabled(3));
    EXPECT_TRUE(calls.contains(QStringLiteral("HabDeuda(2)")));
}

TEST_F(RectificationTest, NoAfterTickingUnticksAllAndReopens) {
    rectifying("200712", renta::General);
    tick(0);
    tick(1);
    tick(2);
    calls.clear();
    model.answers.OptRectifica.choose(No);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(model.answers.chkConcepto.ticked(i)) << i;
        EXPECT_FALSE(model.answers.chkConcepto.enabled(i)) << i;
    }
    EXPECT_FALSE(c("frmConcepto").enabled);
    for (int tab : {1, 2, 3}) EXPECT_TRUE(tabEnabled(tab)) << tab;
    const QStringList debt = calls.filter(QStringLiteral("HabDeuda"));
    // Only the last four HabDeuda calls are compared, so earlier ones do not matter. The closing
    // run ends at index 3; concept 4 is not in it.
    EXPECT_EQ(debt.mid(debt.size() - 4),
              (QStringList{"HabDeuda(0)", "HabDeuda(1)", "HabDeuda(2)", "HabDeuda(3)"}));
    EXPECT_TRUE(isOpen(100));
    EXPECT_TRUE(model.answers.optClientes.enabled(Si));
    EXPECT_TRUE(model.answers.optTercera.enabled(Si));
}

TEST_F(RectificationTest, AgreementTabFollowsTheIgvConcept) {
    // Filled in before the period, the regime and the tick, so that the rate can be found whenever
    // one of them asks for it.
    rates.agreement = QStringLiteral("18.00   18.00");
    rectifying("201005", renta::General);
    tick(0);
    EXPECT_TRUE(model.state.bConvenio);
    EXPECT_TRUE(model.state.agreementTabEnabled);
    EXPECT_TRUE(model.controls.get(tabName("SSTab2", 0)).visible);
    EXPECT_EQ(port.calls.last(), QStringLiteral("tab SSTab2 0"));

    tick(0, false);
    EXPECT_FALSE(model.state.bConvenio);
    EXPECT_FALSE(model.state.agreementTabEnabled);
    EXPECT_FALSE(model.controls.get(tabName("SSTab2", 0)).visible);
    // Unticking hides page 0 and also moves SSTab2 to page 1, so that a hidden page is not left in
    // front.
    EXPECT_EQ(port.calls.last(), QStringLiteral("tab SSTab2 1"));
}

TEST_F(RectificationTest, IevConceptNeedsIevSales) {
    rectifying("200105", renta::General);
    tick(3);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("No puede rectificar este concepto si no ha realizado ventas gravadas "
                             "con IEV"));
    EXPECT_FALSE(model.answers.chkConcepto.ticked(3));

    // Restored while loading, the tick stays.
    messages.clear();
    // The IEV sales answer is still missing here; only the loading state differs from the refused
    // tick above.
    loading(true);
    tick(3);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(model.answers.chkConcepto.ticked(3));

    // With IEV sales the concept opens the IEV boxes.
    loading(false);
    // The restored tick is still on and has to go first, otherwise the next call would change
    // nothing.
    tick(3, false);
    model.answers.optIev.setValue(Si, true);
    tick(3);
    EXPECT_TRUE(model.answers.chkConcepto.ticked(3));
    EXPECT_TRUE(isOpen(190));
    EXPECT_TRUE(calls.contains(QStringLiteral("HabDeuda(3)")));
}

TEST_F(RectificationTest, IvapConceptOpensTheIvapBoxesWithSales) {
    rectifying("200405", renta::General);
    model.answers.optIvap.setValue(Si, true);
    tick(4);
    EXPECT_TRUE(c("fraIvapVentas").visible && c("fraIvapVentas").enabled);
    for (int n : {340, 342, 351, 182}) EXPECT_TRUE(isOpen(n)) << n;
    EXPECT_TRUE(model.answers.optIvap.enabled(Si));

    model.answers.optIvap.setValue(No, true);
    // The boxes follow the sales answer that stands when the concept is ticked, so it is unticked
    // and ticked again after the answer becomes No. The frame then stays visible but disabled, and
    // the boxes checked are emptied.
    tick(4, false);
    tick(4);
    EXPECT_TRUE(c("fraIvapVentas").visible);
    EXPECT_FALSE(c("fraIvapVentas").enabled);
    for (int n : {342, 351, 182}) EXPECT_TRUE(isClosed(n)) << n;
}

}  // namespace
}  // namespace declaration::testing
