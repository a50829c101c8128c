#include "tests/declaration/questions/questions_fixture.h"

namespace declaration::testing {
namespace {

// The order in which a choice visits the handlers, the other parts'
// procedures and the boxes: a change of order shows here.
class ChainsTest : public QuestionsTest {};

TEST_F(ChainsTest, CooperativeSiForcesTheSpecialRegimeAndItsLey27360No) {
    at(QStringLiteral("201405"));
    model.answers.optRenta.choose(renta::General);
    set(315, QStringLiteral("1.50"));
    set(380, QStringLiteral("0.0150"));
    set(301, QStringLiteral("10,000"));
    const QStringList seen = traceOf([this] { model.answers.optCopAgra.choose(Si); });
    // Income and payment emptied, then the Ley 27360 "No", the coefficient
    // and percentage closed, the regime's tax recomputed.
    EXPECT_EQ(seen.join(u' '),
              QStringLiteral("optCopAgra(1) optRenta(1) 301 Calcular331 312 Calcular304 304 "
                             "Calcular324 324 302 Calcular304 optDl885(0) 380 "
                             "Calcular331 315 Calcular312 301 Calcular331"));
    EXPECT_TRUE(model.answers.optRenta.is(renta::Especial));
    EXPECT_TRUE(model.answers.optDl885.is(No));
    EXPECT_FALSE(model.answers.optDl885.enabled(Si));
}

TEST_F(ChainsTest, GeneralToAmazoniaInJanuary) {
    at(QStringLiteral("200801"));
    model.answers.optRenta.choose(renta::General);
    const QStringList seen = traceOf([this] { model.answers.optRenta.choose(renta::Amazonia); });
    // The Ley 27360 "No" the zone regime gives itself; the payment on
    // account stands as it was until the place is chosen.
    EXPECT_EQ(seen.join(u' '), QStringLiteral("optRenta(2) optDl885(0) DesDeuda(2) BorroRer"));
    EXPECT_EQ(t(315), QString());
}

TEST_F(ChainsTest, FirstGeneralFrom2007AnswersTheSettlementsAndExemptionNo) {
    at(QStringLiteral("200801"));
    const QStringList seen = visits([this] { model.answers.optRenta.choose(renta::General); });
    EXPECT_EQ(seen, (QStringList{"optRenta(0)", "optTercera(0)", "optExonerado(0)", "DesDeuda(2)",
                                 "BorroRer"}));
}

TEST_F(ChainsTest, IncomeLimitNoInSeptemberAnswersTheProfitAndLossNo) {
    at(QStringLiteral("201909"));
    model.answers.optRenta.choose(renta::Mype);
    model.answers.optDl885.choose(No);
    const QStringList seen = visits([this] { model.answers.OptLimite.choose(No); });
    EXPECT_EQ(seen, (QStringList{"OptLimite(0)", "OptConv(0)"}));
    EXPECT_EQ(t(315), QStringLiteral("1.0"));  // below the limit: 1 %
}

TEST_F(ChainsTest, RectificationNoUnticksEachConceptThenReopens) {
    at(QStringLiteral("200712"));
    model.answers.optRenta.choose(renta::General);
    model.answers.OptRectifica.choose(Si);
    model.answers.chkConcepto.setTicked(0, true);
    model.answers.chkConcepto.setTicked(1, true);
    const QStringList seen = visits([this] { model.answers.OptRectifica.choose(No); });
    EXPECT_EQ(seen.join(u' '),
              QStringLiteral("OptRectifica(0) "
                             // IGV unticked: the five weighed with Renta still ticked
                             "chkConcepto(0) DesDeuda(0) DesCuenta HabDeuda(1) DesDeuda(2) "
                             "DesDeuda(3) DesIev DesDeuda(4) "
                             // Renta unticked: all five closed
                             "chkConcepto(1) DesDeuda(0) DesCuenta DesDeuda(1) DesDeuda(2) "
                             "DesDeuda(3) DesIev DesDeuda(4) "
                             // then the form without rectification, the
                             // IVAP's boxes as its answer "No" leaves them
                             "HabDeuda(0) HabDeuda(1) HabDeuda(2) HabDeuda(3) HabCuenta "
                             "optIvap(0)"));
}

// While a saved declaration is being loaded its answers are restored
// silently: nothing is asked, reminded or advised.
struct LoadingCase {
    const char* name;
    int scenario;
};

class SilentWhileLoading : public QuestionsTest, public ::testing::WithParamInterface<LoadingCase> {
protected:
    void run() {
        auto& a = model.answers;
        switch (GetParam().scenario) {
            case 0:  // special regime with workers
                at(QStringLiteral("201403"));
                a.optRenta.setValue(renta::General, true);
                model.state.sRegimenAnterior = QStringLiteral("0");
                workers = 1;
                a.optRenta.choose(renta::Especial);
                break;
            case 1:  // General to Amazonía in March
                at(QStringLiteral("201403"));
                a.optRenta.setValue(renta::General, true);
                model.state.sRegimenAnterior = QStringLiteral("0");
                a.optRenta.choose(renta::Amazonia);
                break;
            case 2:  // supply numbers answered No
                at(QStringLiteral("201005"));
                supplies = 2;
                a.optSum.choose(No);
                break;
            case 3:  // profit-and-loss "Si" in July 2017
                at(QStringLiteral("201707"));
                a.optRenta.setValue(renta::General, true);
                a.OptConv.choose(Si);
                break;
            case 4:  // a rectifying declaration
                at(QStringLiteral("201005"));
                a.OptRectifica.choose(Si);
                break;
            case 5:  // the IEV concept without IEV sales
                at(QStringLiteral("200105"));
                a.optRenta.setValue(renta::General, true);
                a.OptRectifica.setValue(Si, true);
                a.chkConcepto.setTicked(3, true);
                break;
            case 6:  // perceptions answered No with vouchers
                at(QStringLiteral("200705"));
                vouchers[1] = 3;
                a.optProveedor.choose(No);
                break;
        }
    }
};

TEST_P(SilentWhileLoading, AsksAndTellsNothing) {
    loading(true);
    run();
    EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
}

TEST_P(SilentWhileLoading, SpeaksOnceLoaded) {
    run();
    EXPECT_EQ(messages.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SilentWhileLoading,
    ::testing::Values(LoadingCase{"SpecialWithWorkers", 0}, LoadingCase{"ZoneOutsideJanuary", 1},
                      LoadingCase{"SuppliesNo", 2}, LoadingCase{"ProfitAndLossReminder", 3},
                      LoadingCase{"Rectifying", 4}, LoadingCase{"IevConcept", 5},
                      LoadingCase{"PerceptionsNo", 6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace declaration::testing
