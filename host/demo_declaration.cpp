#include "host/demo_declaration.h"

#include <memory>
#include <utility>

#include "assistants/asis_igv.h"
#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/form/form_logic.h"
#include "declaration/form/form_parts.h"
#include "declaration/lookups.h"
#include "host/host_rows.h"
#include "platform/messagebox.h"
#include "shell/casillas_recti.h"

namespace host {

namespace {

using declaration::ModalWindow;

// The window's part the form talks to: tabs brought to the front run their
// handler, and box 107's assistant takes the purchases at the rate in
// force.
class DemoPort : public declaration::FormPort {
public:
    DemoPort(platform::Database& db, const char* purchases) : db_(db), purchases_(purchases) {}
    declaration::FormLogic* logic = nullptr;
    declaration::DeclarationModel* model = nullptr;

    void focusBox(int) override {}
    void focusControl(declaration::Control) override {}
    void selectTab(declaration::TabStrip strip, int tab) override {
        if (logic) logic->selectTab(strip, tab);
    }
    void setHourglass(bool) override {}
    void clearClipboard() override {}
    QString showModal(ModalWindow window, int casIndice) override {
        if (window != ModalWindow::frmAsisIgv || casIndice != 107 || !model) return {};
        declaration::DbLookups params(db_);
        assistants::DbAssistantLookups rates(db_);
        assistants::AsisIgv assistant(*model, params, rates);
        assistant.Form_Load(casIndice);
        if (assistant.tabOrder.isEmpty()) return {};
        // The first row is the rate in force for the period.
        const int field = assistant.tabOrder.first();
        assistant.TxtValorIgv_GotFocus(field);
        assistant.setText(field, QString::fromLatin1(purchases_));
        assistant.TxtValorIgv_LostFocus(field);
        assistant.cmdAceptar_Click(0);
        return {};
    }

private:
    platform::Database& db_;
    const char* purchases_;
};

// A box typed into as a user does it, its page in front: entered, typed,
// left. Box 107 opens its assistant at the first key.
void type(declaration::FormLogic& logic, declaration::DeclarationModel& model, int box,
          const char* typed) {
    const QString text = QString::fromLatin1(typed);
    logic.selectTab(declaration::TabStrip::SSTab1, declaration::placeOf(box).tab);
    model.txtvalor_GotFocus(box);
    if (box == 107) {
        int key = text.at(0).unicode();
        model.txtvalor_KeyPress(box, key);
    } else {
        model.typeText(box, text);
    }
    model.txtvalor_LostFocus(box);
}

}  // namespace

DemoInputs demoMarch() {
    return {"202403", "15000", "8000", "15000", "1260", "225"};
}

DemoInputs demoFebruary(bool rectification) {
    if (rectification) return {"202402", "12500", "6000", "12000", "90", "180", true, "1080"};
    return {"202402", "12000", "6000", "12000", "1080", "180"};
}

QStringList saveDemoDeclaration(platform::Database& db, const QString& version) {
    return saveDemoDeclaration(db, version, demoMarch());
}

QStringList saveDemoDeclaration(platform::Database& db, const QString& version,
                                const DemoInputs& inputs) {
    platform::QuietMessages said;
    platform::Database* const previousDb = goBaseDatos;
    goBaseDatos = &db;
    gsFormulario = QStringLiteral("0985");
    if (gsSysUser.isEmpty()) gsSysUser = defaultSysUser();
    gsVersion = version;
    giModo = 1;
    gsPeriodo.clear();
    gbHistorico = false;
    gbRecuperar = false;
    // The rectification lists, as the program's start-up fills them (with
    // their work table), while the declaration is made; the lists in use
    // before are given back.
    QStringList listsBefore[5][6];
    for (int kind = 0; kind < 5; ++kind)
        for (int group = 0; group < 6; ++group) listsBefore[kind][group] = gaCasRecti[kind][group];
    CargarCasillasRecti();

    {
        DemoPort port(db, inputs.purchases);
        declaration::DbLookups lookups(db);
        auto modelHeld = std::make_unique<declaration::DeclarationModel>(&port, &lookups);
        auto logicHeld = std::make_unique<declaration::FormLogic>(*modelHeld, &db, &port, &lookups);
        declaration::DeclarationModel& model = *modelHeld;
        declaration::FormLogic& logic = *logicHeld;
        port.logic = &logic;
        port.model = &model;
        auto parts = declaration::installFormParts(model, db, &logic);
        logic.closeForm = [&logic] { logic.Form_Unload(); };

        if (logic.Form_Load()) {
            const TaxpayerRow& taxpayer = demoTaxpayers().first();
            model.controls.at(QStringLiteral("CmbRuc")).text =
                taxpayer.ruc + QStringLiteral("  ") + taxpayer.name;
            logic.CmbRuc_Click();
            model.controls.setText(QStringLiteral("MkePeriodo"),
                                   declaration::maskOfPeriod(QString::fromLatin1(inputs.period)));
            logic.MkePeriodo_LostFocus();
            // The General regime; the period answers the other questions
            // of the identification "No".
            logic.optionClicked(model.answers.optRenta, declaration::renta::General);
            if (!model.answers.optTercera.answered())
                logic.optionClicked(model.answers.optTercera, declaration::No);
            type(logic, model, 100, inputs.sales);
            type(logic, model, 107, inputs.purchases);
            type(logic, model, 301, inputs.netIncome);
            // A rectification keeps only the boxes of what it rectifies: the
            // debt of the IGV is typed once it is ticked.
            if (inputs.rectifiesIgv) {
                logic.selectTab(declaration::TabStrip::SSTab1, 0);
                logic.optionClicked(model.answers.OptRectifica, declaration::Si);
                logic.conceptClicked(0, true);
            }
            for (const auto& [box, paid] :
                 {std::pair{185, inputs.igvPaidBefore}, std::pair{189, inputs.igvPaid},
                  std::pair{307, inputs.incomeTaxPaid}}) {
                const declaration::Box& b = model.box(box);
                if (paid && b.enabled && !b.locked && b.visible && !b.notStored)
                    type(logic, model, box, paid);
            }
            // Paid in cash, as the payment's control tells the form.
            model.FormaDePagoMXR.TipoPago = QStringLiteral("E");
            model.state.bModificado = true;
            // Every page looked at, as a user does before saving.
            for (int tab : {2, 3, 4, 5, 0, 1}) logic.selectTab(declaration::TabStrip::SSTab1, tab);
            logic.CmdGrabar_Click();
            logic.CmdCancelar_Click();
        }
        // As the window goes: its logic first, then the parts and the model.
        port.logic = nullptr;
        logicHeld.reset();
        parts.reset();
        modelHeld.reset();
    }
    goBaseDatos = previousDb;
    for (int kind = 0; kind < 5; ++kind)
        for (int group = 0; group < 6; ++group) gaCasRecti[kind][group] = listsBefore[kind][group];
    QStringList out;
    for (const auto& box : said.said) out << box.prompt;
    return out;
}

}  // namespace host
