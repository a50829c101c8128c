// A declaration model with the question handlers installed, the other
// parts' procedures replaced by recording fakes, and the period set in
// both the state and the period entry.
#pragma once

#include <QMap>

#include "declaration/questions/questions.h"
#include "tests/declaration/model_fixture.h"

namespace declaration::testing {

class RateLookups : public FakeLookups {
public:
    QMap<QString, QString> rates;  // "code/number/kind" -> rate
    QString tasaVigenteTipo(const QString& code, const QString& number,
                            const QString& kind) override {
        return rates.value(code + u'/' + number + u'/' + kind);
    }
};

class QuestionsTest : public ModelTest {
protected:
    QuestionsTest() {
        model.setLookups(&rates);
        installQuestionHandlers(model);
        auto& h = model.hooks;
        h.DesDeuda = [this](int i) { record(QStringLiteral("DesDeuda(%1)").arg(i)); };
        h.HabDeuda = [this](int i) { record(QStringLiteral("HabDeuda(%1)").arg(i)); };
        h.OrdenaDeuda = [this] { record(QStringLiteral("OrdenaDeuda")); };
        h.DeterAntigua = [this] { record(QStringLiteral("DeterAntigua")); };
        h.DeterNuevaSinRet = [this] { record(QStringLiteral("DeterNuevaSinRet")); };
        h.DeterNueva = [this] { record(QStringLiteral("DeterNueva")); };
        h.BorroRer = [this] { record(QStringLiteral("BorroRer")); };
        h.BorraCasAsi301 = [this] { record(QStringLiteral("BorraCasAsi301")); };
        h.BorraCasCoef = [this] { record(QStringLiteral("BorraCasCoef")); };
        h.workerCount = [this] { return workers; };
        h.NumSuministros = [this] { return QString::number(supplies); };
        h.BorraSuministros = [this] {
            record(QStringLiteral("BorraSuministros"));
            supplies = 0;
        };
        h.CanComprobantes = [this] { return vouchers[0]; };
        h.CanComprobantesPER = [this] { return vouchers[1]; };
        h.CanComprobantesTercera = [this] { return vouchers[2]; };
        // The list totals, written as the lists write them.
        h.Recalcula179171 = [this](int tipo) {
            record(QStringLiteral("Recalcula179171(%1)").arg(tipo));
            model.setText(tipo == 0 ? 179 : 171, tipo == 0 ? totals[0] : totals[1]);
        };
        h.Recalcula325 = [this] {
            record(QStringLiteral("Recalcula325"));
            model.setText(326, totals[2]);
        };
    }

    // The period as YYYYMM, also typed in the period entry.
    void at(const QString& yyyymm) {
        gsPeriodo = yyyymm;
        model.controls.setText(QStringLiteral("MkePeriodo"),
                               yyyymm.right(2) + u'/' + yyyymm.left(4));
    }
    void loading(bool on) { model.state.bFormCargado = !on; }

    const ControlState& c(const char* name) const {
        return model.controls.get(QLatin1String(name));
    }
    bool tabEnabled(int tab) const { return model.controls.get(tabName("SSTab1", tab)).enabled; }
    const Box& box(int n) const { return model.box(n); }
    // A box open for entry / closed and emptied.
    bool isOpen(int n) const {
        const Box& b = model.box(n);
        return b.enabled && !b.locked && b.background == Background::White;
    }
    bool isClosed(int n) const {
        const Box& b = model.box(n);
        return !b.enabled && b.locked && b.background == Background::ButtonFace && b.text.isEmpty();
    }

    void record(const QString& call) {
        calls << call;
        if (model.tracing()) model.trace() << call;
    }
    // The handlers and hooks a choice visits, in order (box notes left out).
    QStringList visits(const std::function<void()>& action) {
        QStringList out;
        for (const QString& e : traceOf(action))
            if (!e.at(0).isDigit() && !e.startsWith(QLatin1String("Calcular"))) out << e;
        return out;
    }

    RateLookups rates;
    QStringList calls;
    int workers = 0;
    int supplies = 0;
    int vouchers[3] = {0, 0, 0};
    QString totals[3];
};

}  // namespace declaration::testing
