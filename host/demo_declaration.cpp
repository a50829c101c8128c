#include "host/demo_declaration.h"

#include <memory>

#include "assistants/asis_igv.h"
#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/form/form_logic.h"
#include "declaration/form/form_parts.h"
#include "declaration/lookups.h"
#include "host/host_rows.h"
#include "platform/messagebox.h"

namespace host {

namespace {

using declaration::ModalWindow;

// The demo's inputs: the period, the taxpayer, and what is typed.
const char* const kPeriod = "202403";
const char* const kSales = "15000";     // box 100
const char* const kPurchases = "8000";  // box 107, at 18 % in its assistant
// A complete March: the net income (box 301) of the payment on account, the
// IGV and the income tax paid (boxes 189 and 307: the IGV with the credit of
// the purchases, 2,700 - 1,440; the payment on account, 1.5 % of the net
// income) and the payment in cash.
const char* const kNetIncome = "15000";
const char* const kIgvPaid = "1260";
const char* const kIncomeTaxPaid = "225";

// The window's part the form talks to: tabs brought to the front run their
// handler, and box 107's assistant takes the purchases at the rate in
// force.
class DemoPort : public declaration::FormPort {
public:
    explicit DemoPort(platform::Database& db) : db_(db) {}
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
        assistant.setText(field, QString::fromLatin1(kPurchases));
        assistant.TxtValorIgv_LostFocus(field);
        assistant.cmdAceptar_Click(0);
        return {};
    }

private:
    platform::Database& db_;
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

QStringList saveDemoDeclaration(platform::Database& db, const QString& version) {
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

    {
        DemoPort port(db);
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
                                   declaration::maskOfPeriod(QString::fromLatin1(kPeriod)));
            logic.MkePeriodo_LostFocus();
            // The General regime; the period answers the other questions
            // of the identification "No".
            logic.optionClicked(model.answers.optRenta, declaration::renta::General);
            if (!model.answers.optTercera.answered())
                logic.optionClicked(model.answers.optTercera, declaration::No);
            type(logic, model, 100, kSales);
            type(logic, model, 107, kPurchases);
            type(logic, model, 301, kNetIncome);
            type(logic, model, 189, kIgvPaid);
            type(logic, model, 307, kIncomeTaxPaid);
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
    QStringList out;
    for (const auto& box : said.said) out << box.prompt;
    return out;
}

}  // namespace host
