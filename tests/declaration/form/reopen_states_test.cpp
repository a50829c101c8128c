// A new declaration prepared as a user does it and saved, then opened
// again with Modificar: which boxes and controls look different the second
// time, and why each of them does.
#include <map>
#include <set>

#include "declaration/boxes/box_array.h"
#include "declaration/form/form_parts.h"
#include "declaration/lookups.h"
#include "tests/declaration/form/form_fixture.h"
#include "tests/support/updated_install.h"

namespace declaration::testing {
namespace {

struct Look {
    bool enabled, locked, visible;
    Background background;
    bool operator==(const Look&) const = default;
};

struct Screen {
    std::map<int, Look> boxes;
    std::map<QString, ControlState> controls;

    std::set<int> boxesDifferingFrom(const Screen& other) const {
        std::set<int> out;
        for (const auto& [n, look] : boxes)
            if (!(look == other.boxes.at(n))) out.insert(n);
        return out;
    }
    std::set<QString> controlsDifferingFrom(const Screen& other) const {
        std::set<QString> names;
        for (const auto& [name, s] : controls) names.insert(name);
        for (const auto& [name, s] : other.controls) names.insert(name);
        std::set<QString> out;
        for (const QString& name : names) {
            const ControlState a = state(name), b = other.state(name);
            if (a.enabled != b.enabled || a.visible != b.visible || a.caption != b.caption)
                out.insert(name);
        }
        return out;
    }
    ControlState state(const QString& name) const {
        const auto it = controls.find(name);
        return it == controls.end() ? ControlState{} : it->second;
    }
};

// An installation as the updater leaves it: host rows, detail tables and
// the parameter rows of the update.
class ReopenTest : public CoreDbTest {
public:
    void SetUp() override {
        CoreDbTest::SetUp();
        testsupport::fillUpdatedInstallation(db());
        core::installStatusPanels(&panels);
        platform::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        gsVersion = QStringLiteral("5.7");
        gbHistorico = false;
        gbRecuperar = false;
        FormLogic::chooserReenable() = nullptr;
    }
    void TearDown() override {
        logic.reset();
        parts.reset();
        model.reset();
        core::installStatusPanels(nullptr);
        CoreDbTest::TearDown();
    }

    // A fresh form with every part the program installs.
    void make() {
        logic.reset();
        parts.reset();
        model.reset();
        lookups = std::make_unique<DbLookups>(db());
        model = std::make_unique<DeclarationModel>(&port, lookups.get());
        logic = std::make_unique<FormLogic>(*model, &db(), &port, lookups.get());
        port.logic = logic.get();
        parts = installFormParts(*model, db(), logic.get());
        logic->closeForm = [this] { logic->Form_Unload(); };
    }

    Screen screen() const {
        Screen s;
        for (int n : kBoxNumbers) {
            const Box& b = model->box(n);
            s.boxes[n] = {b.enabled, b.locked, b.visible, b.background};
        }
        for (const QString& name : model->controls.names())
            s.controls[name] = model->controls.get(name);
        return s;
    }

    // Nueva, the taxpayer, the period, the General regime (and the answer
    // "No" to Ley 27360 where it is asked), out of the identification tab:
    // the screen just before Grabar. The declaration is then saved and the
    // form closed.
    Screen prepareAndSave(const QString& periodo) {
        giModo = 1;
        gsPeriodo.clear();
        make();
        EXPECT_TRUE(logic->Form_Load());
        model->controls.at(QStringLiteral("CmbRuc")).text = kTaxpayer;
        logic->CmbRuc_Click();
        model->controls.setText(QStringLiteral("MkePeriodo"), maskOfPeriod(periodo));
        logic->MkePeriodo_LostFocus();
        model->answers.optRenta.choose(renta::General);
        if (periodo < QLatin1String("202101")) model->answers.optDl885.choose(No);
        logic->selectTab(TabStrip::SSTab1, 1);
        EXPECT_EQ(messages.count(), 0);
        const Screen prepared = screen();
        logic->CmdGrabar_Click();
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT count(*) FROM CAB WHERE periodo = ?"), {periodo})
                .toInt(),
            1);
        logic->CmdCancelar_Click();
        messages.clear();
        return prepared;
    }

    // Modificar on the saved declaration.
    Screen reopen(const QString& periodo) {
        giModo = 2;
        gsPeriodo = periodo;
        gsRuc = QStringLiteral("20501234568");
        gsRazonSocial = QStringLiteral("COMERCIAL LOS ANDES S.A.C.");
        make();
        EXPECT_TRUE(logic->Form_Load());
        EXPECT_EQ(messages.count(), 0);
        return screen();
    }

    testsupport::ScriptedMessages messages;
    core::MemoryStatusPanels panels;
    LogicPort port;
    std::unique_ptr<DbLookups> lookups;
    std::unique_ptr<DeclarationModel> model;
    std::unique_ptr<FormLogic> logic;
    std::unique_ptr<FormParts> parts;
};

// The boxes whose look differs after the reopen in every period, each for
// a step of the load that a new declaration never runs:
// - 124, 125 open; 101, 131, 161, 163 computed: the stored rectification
//   answer "No" (box 871) runs its handling, which ends with HabCuenta;
//   the same handling's HabDeuda(2) shows 371 and 375 computed before the
//   load closes them from 200801, so they stay closed but grey; its
//   HabDeuda(0) disables 196 and leaves the rice-producer debt boxes 195,
//   197, 199 as designed (their column is not shown from 200011);
// - 110, 111, 113, 116, 117, 119, 173 closed or computed: the stored "No"
//   to non-taxed sales (866) runs its handling;
// - 179 computed: the stored "No" to withholdings by clients (876);
// - 182, 340 to 353 closed or computed: the stored "No" to IVAP (867);
// - 103, 128 open: a new declaration's load closes them while its period
//   is still empty, and typing the period opens 102, 126 and 162 only; the
//   load of a saved one from 200308 leaves them as designed;
// - 152, 153, 180, 181 as designed, in rows and a frame that stay hidden:
//   the new declaration answers the rice questions "No" when the period is
//   typed, a saved one of a period from 200101 stores no answer to them.
const std::set<int> kEveryPeriod = {101, 103, 110, 111, 113, 116, 117, 119, 124, 125, 128, 131, 152,
                                    153, 161, 163, 173, 179, 180, 181, 182, 195, 196, 197, 199, 340,
                                    341, 342, 343, 344, 345, 347, 351, 352, 353, 371, 375};

TEST_F(ReopenTest, EachDifferenceAfterModificarComesFromAStepOfTheLoad) {
    struct Case {
        const char* periodo;
        std::set<int> moreBoxes;
        std::set<QString> controls;
    };
    // Controls besides the period and RUC fields of a saved declaration
    // (CmbRuc hidden, TxtNumRuc shown):
    // - fraIvapVentas disabled: the stored "No" to IVAP;
    // - the income-tax tab as the tab handler arranges it on every change
    //   of tab (Opt_A, lblOptA/lblOptB, frmEstGanPer and its question, box
    //   315, frmIgvJusto before 201702): the reopened form shows tab 0 and
    //   arranges them on the way to that tab;
    // - fracoef (hidden either way) disabled: the stored "No" to the
    //   suspension of payments (607);
    // - the resolution fields disabled: the stored "No" to an approved
    //   suspension (361, months 02 to 07).
    const Case cases[] = {
        {"200812", {}, {"fraIvapVentas", "frmIgvJusto", "lblOptA", "lblOptB", "frmEstGanPer"}},
        {"201301",
         {315},
         {"fraIvapVentas", "frmIgvJusto", "Opt_A(1)", "Opt_A(2)", "frmEstGanPer", "lblEstGanPerd",
          "fracoef"}},
        {"202101",
         {315},
         {"fraIvapVentas", "Opt_A(1)", "Opt_A(2)", "frmEstGanPer", "lblEstGanPerd", "fracoef"}},
        {"202405",
         {315},
         {"fraIvapVentas", "Opt_A(1)", "Opt_A(2)", "lblEstGanPerd", "fracoef", "mkefecnot",
          "txtNumeroRI", "txtcoefsus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periodo);
        const QString periodo = QLatin1String(c.periodo);
        const Screen prepared = prepareAndSave(periodo);
        const Screen reopened = reopen(periodo);

        std::set<int> boxes = kEveryPeriod;
        boxes.insert(c.moreBoxes.begin(), c.moreBoxes.end());
        EXPECT_EQ(reopened.boxesDifferingFrom(prepared), boxes);
        std::set<QString> controls = {QStringLiteral("CmbRuc"), QStringLiteral("TxtNumRuc")};
        for (const QString& name : c.controls) controls.insert(name);
        EXPECT_EQ(reopened.controlsDifferingFrom(prepared), controls);

        // What the user sees of them.
        for (int n : {124, 125, 103, 128}) {
            EXPECT_TRUE(model->box(n).enabled && !model->box(n).locked) << n;
        }
        for (int n : {101, 161, 131, 163, 111, 117, 179}) {
            EXPECT_TRUE(model->box(n).enabled && model->box(n).locked) << n;
        }
        for (int n : {110, 113, 116, 119, 173, 182, 342, 343, 345, 347, 351}) {
            EXPECT_FALSE(model->box(n).enabled) << n;
        }
        for (int n : {152, 153, 174, 175}) EXPECT_FALSE(model->box(n).visible) << n;
        for (const char* hidden : {"frmArroz", "fraDeudaAgrario", "lblVentas(22)"})
            EXPECT_FALSE(model->controls.get(QLatin1String(hidden)).visible) << hidden;
        EXPECT_FALSE(model->controls.get(QStringLiteral("frmConcepto")).enabled);
    }
}

}  // namespace
}  // namespace declaration::testing
