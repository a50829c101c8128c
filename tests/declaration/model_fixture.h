// A declaration model with a recording window port, fake lookups and a
// scripted message-box facade, and the process-wide state of a new
// declaration reset for each test.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "tests/support/scripted_messages.h"

// Readable texts in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace declaration::testing {

// Records what the model asks of its window, one line per request.
class RecordingPort : public FormPort {
public:
    QStringList calls;
    QString excessTotal;                       // TxtTotalEmpresas of the list of box 336
    QString zoneLabel;                         // what FrmUBIGEO writes into lblZona
    std::function<void(ModalWindow)> onModal;  // what the modal window does

    void focusBox(int box) override { calls << QStringLiteral("focus %1").arg(box); }
    void focusControl(Control c) override { calls << QStringLiteral("focus ") + focusName(c); }
    void selectTab(TabStrip strip, int tab) override {
        calls << QStringLiteral("tab %1 %2")
                     .arg(strip == TabStrip::SSTab1 ? "SSTab1" : "SSTab2")
                     .arg(tab);
    }
    void setHourglass(bool on) override { calls << (on ? "hourglass on" : "hourglass off"); }
    void clearClipboard() override { calls << "clipboard cleared"; }
    QString showModal(ModalWindow w, int casIndice) override {
        QString line = QStringLiteral("modal ") + modalWindowName(w);
        if (w == ModalWindow::frmAsisIgv) line += QStringLiteral(" %1").arg(casIndice);
        calls << line;
        if (onModal) onModal(w);
        if (w == ModalWindow::frmLstDetFuenteExt) return excessTotal;
        return w == ModalWindow::FrmUBIGEO ? zoneLabel : QString();
    }
};

class FakeLookups : public DeclarationLookups {
public:
    std::optional<QString> agreement;
    QList<CoefRow> rows;
    std::optional<QString> agreementText(const QString&) override { return agreement; }
    QList<CoefRow> coefficientRows(const QString&, const QString&, const QString&, bool,
                                   const QString&) override {
        return rows;
    }
};

// The process-wide state of a new declaration of a period, with the rates
// the tests use: IGV 18 %, rice producers' IGV (010103) 4 %, IEV (010105)
// 8 %, IVAP 4 %, RER 1.5 %, MYPE 1 %.
inline void resetGlobals(const QString& periodo) {
    gsPeriodo = periodo;
    gsRuc = QStringLiteral("20100066603");
    gsFormulario = QStringLiteral("0985");
    giModo = 1;
    gbHistorico = false;
    gsTasaIgv = gsTasaVenta = gsTasaCompra = QStringLiteral("0.18");
    gsTasaMayor = QStringLiteral("0.18");
    gsTasaMenor = QStringLiteral("0.16");
    gsTasaIev = QStringLiteral("0.04");       // rice producers' IGV, tax code 010103
    gsTasaIgvArroz = QStringLiteral("0.08");  // IEV, tax code 010105
    gsTasaIvap = QStringLiteral("0.04");
    gsTasaRer = QStringLiteral("0.015");
    gsTasaMype = QStringLiteral("0.01");
    gsUit.clear();
    gyZona = 0;
    gbFrontera = false;
    gsCoefIgv.clear();
    for (auto& e : gaCasAsisIgv) e.clear();
    for (auto& m : gaCoeficientes)
        for (auto& e : m) e.clear();
    gbCoefCargado = false;
    gdImpuestoDet = gdIngresoNeto = gdCoefRenta = 0;
    gbEstGanMarzo = gbEstGanJunio = gbEstGanAbril = gbEstGanJulio = false;
    gsMensaje.clear();
}

class ModelTest : public ::testing::Test {
protected:
    explicit ModelTest(const QString& periodo = QStringLiteral("201802")) {
        resetGlobals(periodo);
        model.caption = QStringLiteral("Formulario 0985");
        model.state.bFormCargado = true;
    }

    void period(const QString& p) { gsPeriodo = p; }
    QString t(int box) const { return model.text(box); }
    void set(int box, const QString& text) { model.setText(box, text); }
    // The key a box lets through (0 when swallowed).
    int press(int box, int key) {
        model.txtvalor_KeyPress(box, key);
        return key;
    }
    int down(int box, int key, int shift = 0) {
        model.txtvalor_KeyDown(box, key, shift);
        return key;
    }
    // Types a text into a box and leaves it.
    void leave(int box, const QString& text) {
        set(box, text);
        model.txtvalor_LostFocus(box);
    }
    static constexpr int kEnter = 13;
    static constexpr int kBackspace = 8;
    static constexpr int kDelete = 46;
    // The payment on account: boxes 315 and 380 first, then the net income
    // (which computes 312).
    void declare(const char* pct, const char* coef, const char* income) {
        set(315, QLatin1String(pct));
        set(380, QLatin1String(coef));
        set(301, QLatin1String(income));
    }
    // The trace of one action, boxes and formulas.
    QStringList traceOf(const std::function<void()>& action) {
        model.trace().clear();
        model.setTracing(true);
        action();
        model.setTracing(false);
        return model.trace();
    }
    QStringList traceOf(int box, const QString& text) {
        return traceOf([&] { model.setText(box, text); });
    }

    testsupport::ScriptedMessages messages;
    RecordingPort port;
    FakeLookups lookups;
    DeclarationModel model{&port, &lookups};
};

}  // namespace declaration::testing
