// The declaration form's logic over a host database made in code: a model
// with a port that records focus and clipboard requests and runs the tab
// handlers as the window does, lookups answered by the test, scripted
// message boxes and recorded status panels.
#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "core/globals.h"
#include "core/status_panels.h"
#include "declaration/form/form_logic.h"
#include "host/host_rows.h"
#include "platform/clock.h"
#include "tests/core/core_fixture.h"
#include "tests/support/scripted_messages.h"

namespace declaration::testing {

class LogicPort : public FormPort {
public:
    FormLogic* logic = nullptr;
    QStringList calls;
    void focusBox(int box) override { calls << QStringLiteral("focus %1").arg(box); }
    void focusControl(Control c) override {
        calls << QStringLiteral("focus control %1").arg(static_cast<int>(c));
    }
    void selectTab(TabStrip strip, int tab) override {
        if (logic) logic->selectTab(strip, tab);
    }
    void setHourglass(bool) override {}
    void clearClipboard() override { calls << QStringLiteral("clipboard cleared"); }
    // What a modal window leaves, as the test answers it (none: nothing).
    std::function<QString(ModalWindow)> modal;
    QString showModal(ModalWindow w, int) override { return modal ? modal(w) : QString(); }
};

class TestLookups : public DeclarationLookups {
public:
    std::optional<QString> agreement;
    bool exists = false;
    std::optional<QString> agreementText(const QString&) override { return agreement; }
    QList<CoefRow> coefficientRows(const QString&, const QString&, const QString&, bool,
                                   const QString&) override {
        return {};
    }
    bool declarationExists(const QString&, const QString&, const QString&) override {
        return exists;
    }
};

class FormTest : public CoreDbTest {
public:
    void SetUp() override {
        setUpDatabase("rates", [](platform::Database& db) { addUpdaterRateRows(db); });
        core::installStatusPanels(&panels);
        platform::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        gsVersion = QStringLiteral("5.7");
        gsRuc.clear();
        gsRazonSocial.clear();
        gsCorrel.clear();
        gsNroOrden.clear();
        gsControl.clear();
        gbHistorico = false;
        gbRecuperar = false;
        gbOrdenCambiado = false;
        gyZona = 0;
        FormLogic::chooserReenable() = nullptr;
    }
    void TearDown() override {
        core::installStatusPanels(nullptr);
        CoreDbTest::TearDown();
    }

    // A fresh model and logic, as each showing of the form makes them.
    void make() {
        model = std::make_unique<DeclarationModel>(&port, &lookups);
        logic = std::make_unique<FormLogic>(*model, &db(), &port, &lookups);
        port.logic = logic.get();
        logic->installHooks();
        logic->closeForm = [this] {
            closed = true;
            logic->Form_Unload();
        };
        logic->persistence.CmdGrabar_Click = [this] {
            ++saves;
            return true;
        };
    }
    void openNew() {
        giModo = 1;
        gsPeriodo.clear();
        make();
        ASSERT_TRUE(logic->Form_Load());
    }
    // A saved (or sent) declaration of the period; `boxes` runs where the
    // stored boxes are read.
    void openSaved(const QString& periodo, bool historico = false,
                   std::function<void(DeclarationModel&)> boxes = {}) {
        giModo = 2;
        gbHistorico = historico;
        gsPeriodo = periodo;
        gsRuc = QStringLiteral("20501234568");
        gsRazonSocial = QStringLiteral("COMERCIAL LOS ANDES S.A.C.");
        make();
        // Saved by the version in hand unless the test says otherwise.
        logic->persistence.CargarCasillas = [this, boxes] {
            model->state.sVersionDecla = gsVersion;
            if (boxes) boxes(*model);
            return true;
        };
        ASSERT_TRUE(logic->Form_Load());
    }
    void chooseTaxpayer(const QString& item) {
        model->controls.at(QStringLiteral("CmbRuc")).text = item;
        logic->CmbRuc_Click();
    }
    void typePeriod(const QString& mask) {
        model->controls.setText(QStringLiteral("MkePeriodo"), mask);
    }
    const ControlState& ctl(const QString& name) const { return model->controls.get(name); }
    QString panel(core::StatusPanel p) const { return panels.panel(p); }

    testsupport::ScriptedMessages messages;
    core::MemoryStatusPanels panels;
    LogicPort port;
    TestLookups lookups;
    std::unique_ptr<DeclarationModel> model;
    std::unique_ptr<FormLogic> logic;
    bool closed = false;
    int saves = 0;
};

inline const QString kTaxpayer = QStringLiteral("20501234568  COMERCIAL LOS ANDES S.A.C.");

}  // namespace declaration::testing
