// A new declaration prepared as a user does it and saved, then opened
// again with Modificar: which boxes and controls look different the second
// time, and why each difference may stay.
#include <QRegularExpression>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "assistants/asi_boxes.h"
#include "assistants/asis_igv.h"
#include "core/modgen00.h"
#include "declaration/boxes/box_array.h"
#include "declaration/form/form_parts.h"
#include "declaration/lookups.h"
#include "declaration/validation/validation.h"
#include "host/demo_declaration.h"
#include "host/host_rows.h"
#include "platform/recordset.h"
#include "shell/casillas_recti.h"
#include "tests/declaration/form/form_fixture.h"
#include "tests/declaration/load_save/rows_as_shown.h"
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
        setUpDatabase("updated installation", testsupport::fillUpdatedInstallation);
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
        logic->optionTakesClick = [this](const OptionGroup& g, int i) { return takesClick(g, i); };
    }

    // Whether the window would let a user click the option, as the window
    // tells the form: the option open, the frame of its question and the
    // tab that holds it shown and open, and that tab within reach of the
    // identification tab.
    bool takesClick(const OptionGroup& g, int i) const {
        static const std::vector<std::tuple<OptionGroup Answers::*, const char*, int>> questions = {
            {&Answers::OptRectifica, "Frame17", 0},
            {&Answers::optRenta, "Frame19", 0},
            {&Answers::optDl885, "Frame20", 0},
            {&Answers::optGra, "frame9", 0},
            {&Answers::optArroz, "fraProductorArroz", 0},
            {&Answers::optAdqArroz, "Frame16", 0},
            {&Answers::optClientes, "fraCliente", 0},
            {&Answers::optProveedor, "fraProveedor", 0},
            {&Answers::optTercera, "fraTercera", 0},
            {&Answers::optExonerado, "FraExonerado", 0},
            {&Answers::optIvap, "fraIvap", 0},
            {&Answers::optIev, "fraVentasIev", 0},
            {&Answers::optLiq, "fraLiquidaciones", 0},
            {&Answers::optCopAgra, "fracopagra", 0},
            {&Answers::OptConv, "frmEstGanPer", 2},
            {&Answers::optAct, "fraSum1", 2},
            {&Answers::optSum, "fraSumQ", 2},
            {&Answers::OptLimite, "fraLimites", 2},
            {&Answers::OptResSusRenta, "frmResolucion", 2},
            {&Answers::optcoef, "fracoef", 2},
            {&Answers::optSusPag, "frasuspen", 2},
            {&Answers::optIgvJusto, "frmIgvJusto", 2},
            {&Answers::Opt_A, "Frame99", 2}};
        if (!g.enabled(i)) return false;
        // The payment system's options show only where the period asks it.
        if (&g == &model->answers.Opt_A &&
            !model->controls.get(QStringLiteral("Opt_A(%1)").arg(i)).visible)
            return false;
        for (const auto& [group, frame, tab] : questions) {
            if (&(model->answers.*group) != &g) continue;
            const ControlState& f = model->controls.get(QLatin1String(frame));
            const bool reached =
                tab == 0 || !model->hooks.lastTabReached || tab <= model->hooks.lastTabReached();
            return f.visible && f.enabled && model->controls.get(tabName("SSTab1", tab)).enabled &&
                   reached;
        }
        return true;
    }

    // Whether the window would let a user choose a location.
    bool windowTakesLocation() const {
        auto open = [this](const char* name) {
            const ControlState& s = model->controls.get(QLatin1String(name));
            return s.visible && s.enabled;
        };
        return open("frmAmazonia") && open("cmdUbicacion");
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

    // Nueva, the taxpayer and the period.
    void startNew(const QString& periodo) {
        giModo = 1;
        gsPeriodo.clear();
        make();
        EXPECT_TRUE(logic->Form_Load());
        model->controls.at(QStringLiteral("CmbRuc")).text = kTaxpayer;
        logic->CmbRuc_Click();
        model->controls.setText(QStringLiteral("MkePeriodo"), maskOfPeriod(periodo));
        logic->MkePeriodo_LostFocus();
    }
    // Nueva, the taxpayer, the period and the regime (the General and MYPE
    // regimes answer "No" to Ley 27360 where it is asked, the General one to
    // the third-category withholdings where the regime leaves them
    // unanswered), out of the identification tab.
    void prepare(const QString& periodo, int regime) {
        startNew(periodo);
        model->answers.optRenta.choose(regime);
        if ((regime == renta::General || regime == renta::Mype) &&
            periodo < QLatin1String("202101"))
            model->answers.optDl885.choose(No);
        if (regime == renta::General && periodo >= QLatin1String("200602") &&
            !model->answers.optTercera.answered())
            model->answers.optTercera.choose(No);
        logic->selectTab(TabStrip::SSTab1, 1);
        EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
    }
    // A box typed into as a user does: entered, the text typed, left.
    void typeInto(int n, const QString& text) {
        const Box& b = model->box(n);
        EXPECT_TRUE(b.enabled && !b.locked && b.visible && !b.notStored) << n;
        model->txtvalor_GotFocus(n);
        model->typeText(n, text);
        model->txtvalor_LostFocus(n);
    }
    // A declaration prepared (General unless told): the screen just before
    // Grabar. The declaration is then saved and the form closed.
    Screen prepareAndSave(const QString& periodo, int regime = renta::General) {
        prepare(periodo, regime);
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
        EXPECT_TRUE(modificar(periodo));
        EXPECT_EQ(messages.count(), 0);
        return screen();
    }
    bool modificar(const QString& periodo) {
        giModo = 2;
        gsPeriodo = periodo;
        gsRuc = QStringLiteral("20501234568");
        gsRazonSocial = QStringLiteral("COMERCIAL LOS ANDES S.A.C.");
        make();
        return logic->Form_Load();
    }
    // Modificar on the saved declaration, whose opening says nothing.
    ::testing::AssertionResult opensSilently(const QString& periodo) {
        if (!modificar(periodo)) return ::testing::AssertionFailure() << "not opened";
        if (messages.count() != 0)
            return ::testing::AssertionFailure()
                   << "the opening said: " << messages.last().prompt.toStdString();
        return ::testing::AssertionSuccess();
    }

    using Rows = std::vector<std::pair<const char*, const char*>>;
    // The declaration of the period prepared and saved alone, then the box
    // rows written into it as an earlier version or build left them.
    void savedWith(const QString& periodo, const Rows& rows, int regime = renta::General) {
        insert(QStringLiteral("DELETE FROM CAB"));
        insert(QStringLiteral("DELETE FROM DET"));
        prepareAndSave(periodo, regime);
        for (const auto& [box, value] : rows)
            store(periodo, QLatin1String(box), QLatin1String(value));
    }
    static std::string traceOf(const char* periodo, const Rows& rows) {
        std::string trace = periodo;
        for (const auto& [box, value] : rows) trace += std::string(" ") + box + "=" + value;
        return trace;
    }

    // Grabar on the opened declaration once its pages were looked at, which
    // stores what the pages show (rows of 0 too); then the next opening
    // names nothing, and its Grabar stores the same rows. The rows of the
    // first save.
    std::map<QString, QString> savedAsShownThenSettled(const QString& periodo) {
        const auto shown = rowsAsShown(shownOnThePages(*logic));
        messages.clear();
        logic->CmdGrabar_Click();
        logic->CmdCancelar_Click();
        const auto first = rowsOf(periodo);
        EXPECT_EQ(storedOtherwiseThanShown(shown, first), "");
        messages.clear();
        EXPECT_TRUE(modificar(periodo));
        EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
        messages.clear();
        logic->CmdGrabar_Click();
        logic->CmdCancelar_Click();
        EXPECT_EQ(rowsOf(periodo), first);
        messages.clear();
        return first;
    }

    // A box row of the saved declaration written as an earlier version
    // left it.
    void store(const QString& periodo, const QString& box, const QString& value) {
        insert(QStringLiteral("DELETE FROM DET WHERE periodo = ? AND casilla = ?"), {periodo, box});
        insert(QStringLiteral("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, casilla, "
                              "i_valor, idcasilla, estado) VALUES (6, '20501234568', ?, '0985', "
                              "?, ?, '01', 0)"),
               {periodo, box, value});
    }
    // A voucher of the perceptions ("P") or withholdings ("R") list.
    void voucher(const QString& periodo, const char* kind, const char* amount) {
        insert(QStringLiteral("INSERT INTO %1 VALUES (6, '20501234568', ?, '0985', ?, 6, "
                              "'20100000009', '0001', ?, ?, ?, '1', '000000')")
                   .arg(QLatin1String(*kind == 'P' ? "F985PERCAB" : "F985RETCAB")),
               {periodo, QLatin1String(kind), QLatin1String(amount),
                QString(periodo.left(4) + QLatin1Char('-') + periodo.right(2) +
                        QStringLiteral("-05 00:00:00")),
                QLatin1String(amount)});
    }
    std::map<QString, QString> rowsOf(const QString& periodo) {
        std::map<QString, QString> rows;
        auto rs = platform::Recordset::openSnapshot(
            db(), QStringLiteral("SELECT casilla, i_valor FROM DET WHERE periodo = ?"), {periodo});
        for (; !rs.eof(); rs.moveNext())
            rows[rs.text(QStringLiteral("casilla"))] = rs.text(QStringLiteral("i_valor"));
        return rows;
    }

    // ---- A user's steps in the window ----------------------------------------
    // Each is taken only where the window lets a user take it; false
    // where it does not.
    bool click(OptionGroup& g, int index) {
        if (!takesClick(g, index)) return false;
        logic->optionClicked(g, index);
        return true;
    }
    void tab(int n) { logic->selectTab(TabStrip::SSTab1, n); }
    // The location window, a location chosen in it.
    bool choosePlace(const char* code) {
        if (!windowTakesLocation()) return false;
        port.modal = [code = QLatin1String(code)](ModalWindow) {
            gsUbigeo = code;
            gsDesUbigeo = DescUbigeo(gsUbigeo);
            return u' ' + QString::number(gyZona);
        };
        logic->locationClicked();
        port.modal = nullptr;
        return true;
    }
    // Whether the window lets a user into box n: the box open and shown, on
    // the tab in front, in frames shown and open.
    bool boxTakesUser(int n) const {
        const Box& b = model->box(n);
        if (!b.enabled || b.locked || !b.visible || b.notStored) return false;
        const BoxPlace place = placeOf(n);
        if (logic->tab1() != place.tab) return false;
        if (place.subTab >= 0 && !model->controls.get(tabName("SSTab2", place.subTab)).enabled)
            return false;
        for (QString f = QLatin1String(place.frame ? place.frame : ""); !f.isEmpty();
             f = parentFrame(f)) {
            const ControlState& c = model->controls.get(f);
            if (!c.enabled || !c.visible) return false;
        }
        return true;
    }
    // A key typed into box n (entered, the key, left) where the window it
    // opens, `which`, is used as `use` does; whether that window opened.
    // (`result`: what the window gives back, a list's total.)
    bool keyOpensWindow(int n, int key, ModalWindow which, const std::function<void()>& use,
                        const QString& result = {}) {
        bool opened = false;
        port.modal = [&](ModalWindow w) {
            if (w != which) return QString();
            opened = true;
            use();
            return result;
        };
        model->txtvalor_GotFocus(n);
        model->txtvalor_KeyPress(n, key);
        model->txtvalor_LostFocus(n);
        port.modal = nullptr;
        return opened;
    }
    // Box 380's window from a key in the box: its two amounts typed and
    // accepted, or (no amounts) left with Salir.
    bool coefficientWindow(std::optional<std::pair<int, int>> figures) {
        if (!boxTakesUser(380)) return false;
        // (Before 08/2012 only the coefficient system opens it.)
        return keyOpensWindow(380, '1', ModalWindow::frmcoef1, [this, figures] {
            CoeficienteRenta& c = model->frmcoef1;
            c.ensureLoaded();
            if (!figures) {
                c.Salir();
                return;
            }
            c.GotFocus(CoeficienteRenta::Det);
            c.setTxtDet(QString::number(figures->first));
            c.LostFocus(CoeficienteRenta::Det);
            c.GotFocus(CoeficienteRenta::Netos);
            c.setTxtnetos(QString::number(figures->second));
            c.LostFocus(CoeficienteRenta::Netos);
            EXPECT_TRUE(c.Aceptar());
        });
    }
    bool coefficientWindow(int tax, int income) {
        return coefficientWindow(std::make_pair(tax, income));
    }
    // A box typed into where the window takes typing, on the tab in front.
    bool typeWhereTaken(int n, const QString& text) {
        if (!boxTakesUser(n)) return false;
        typeInto(n, text);
        return true;
    }
    bool type301() { return typeWhereTaken(301, QStringLiteral("100000")); }
    // The approved resolution's number, date and coefficient, typed where
    // the window takes them (its fields open, on the income-tax tab).
    bool typeResolutionFields(const std::array<QString, 3>& texts) {
        auto open = [this](const char* name) {
            const ControlState& c = model->controls.get(QLatin1String(name));
            return c.visible && c.enabled;
        };
        if (logic->tab1() != 2 || !open("frmNuevasCasillas") || !open("txtNumeroRI")) return false;
        model->controls.setText(QStringLiteral("txtNumeroRI"), texts[0]);
        model->controls.setText(QStringLiteral("mkefecnot"), texts[1]);
        model->controls.setText(QStringLiteral("txtcoefsus"), texts[2]);
        return true;
    }
    std::array<QString, 3> resolutionFields() const {
        return {model->controls.text(QStringLiteral("txtNumeroRI")),
                model->controls.text(QStringLiteral("mkefecnot")),
                model->controls.text(QStringLiteral("txtcoefsus"))};
    }
    // The period typed again over itself, as a user corrects it.
    bool retypePeriod(const QString& periodo) {
        const ControlState& field = model->controls.get(QStringLiteral("MkePeriodo"));
        if (giModo != 1 || !field.enabled || !field.visible) return false;
        model->controls.setText(QStringLiteral("MkePeriodo"), QStringLiteral("__/____"));
        model->controls.setText(QStringLiteral("MkePeriodo"), maskOfPeriod(periodo));
        logic->MkePeriodo_LostFocus();
        return true;
    }
    void saveAndLeave() {
        logic->CmdGrabar_Click();
        logic->CmdCancelar_Click();
        messages.clear();
    }
    // The income tax's questions of a generated declaration, a step each,
    // answered at random (`pick(n)`: 0 to n - 1): the MYPE limit, the
    // income statement, the approved resolution (with its number, date and
    // coefficient), the suspension and its coefficient question; and box
    // 301 typed (`incomeOdds` - 1 times in `incomeOdds`).
    std::vector<std::function<void()>> incomeTaxSteps(const std::function<int(int)>& pick,
                                                      const std::array<QString, 3>& resolution,
                                                      int incomeOdds) {
        auto A = [this]() -> Answers& { return model->answers; };
        return {
            [=, this] { click(A().OptLimite, pick(2)); },
            [=, this] { click(A().OptConv, pick(2)); },
            [=, this] {
                if (click(A().OptResSusRenta, pick(2)) && A().OptResSusRenta.is(Si))
                    typeResolutionFields(resolution);
            },
            [=, this] { click(A().optSusPag, pick(2)); },
            [=, this] { click(A().optcoef, pick(2)); },
            [=, this] {
                if (pick(incomeOdds)) type301();
            },
        };
    }
    // Nueva on a database without declarations.
    void fresh(const QString& periodo) {
        for (const char* table : {"CAB", "DET", "COEF_RTA"})
            insert(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        startNew(periodo);
    }
    // The declaration's box rows and its coefficient's figures.
    std::map<QString, QString> rowsWithFigures(const QString& periodo) {
        auto rows = rowsOf(periodo);
        auto rs = platform::Recordset::openSnapshot(
            db(), QStringLiteral("SELECT mto_det, mto_net FROM COEF_RTA WHERE periodo = ?"),
            {periodo});
        if (!rs.eof())
            rows[QStringLiteral("figures")] =
                rs.text(QStringLiteral("mto_det")) + u'/' + rs.text(QStringLiteral("mto_net"));
        return rows;
    }

    // Where the stored payment rows contradict each other: 302 and 312 not
    // 301 times the stored percentage (315) or coefficient (380; before
    // 03/2000 with a zone's factor), or 304 and 324 not following 312 when
    // nothing else is stored in the income tax's debt. "" when they agree.
    static std::string paymentRowsDisagree(const QString& periodo,
                                           const std::map<QString, QString>& rows) {
        auto row = [&rows](const char* box) -> std::optional<double> {
            const auto it = rows.find(QLatin1String(box));
            if (it == rows.end()) return std::nullopt;
            return platform::vb::CDbl(it->second);
        };
        auto text = [&rows](const char* box) {
            const auto it = rows.find(QLatin1String(box));
            return it == rows.end() ? std::string("none") : it->second.toStdString();
        };
        if (row("861") == 1.0 || !row("301") || !row("312")) return "";
        const double n = std::abs(*row("301"));
        const double pay = *row("312");
        std::set<qint64> given = {qRound64(n * row("315").value_or(0) / 100)};
        for (double f : {1.0, 0.35, 0.2})
            if (f == 1.0 || periodo < QLatin1String("200003"))
                given.insert(qRound64(n * row("380").value_or(0) * f));
        // Below its limit, or with the limit unanswered, the MYPE regime pays
        // its own rate, and 0 from August under the income statement "Si".
        if (row("861") == 5.0 && row("390") != 1.0) {
            given.insert(qRound64(n * platform::vb::CDbl(gsTasaMype).value_or(0)));
            if (periodo.right(2) >= QLatin1String("08") && row("843") == 1.0) given.insert(0);
        }
        std::string why;
        if (!given.count(qRound64(pay)))
            why += "312 = " + text("312") + " beside 301 = " + text("301") +
                   ", 315 = " + text("315") + ", 380 = " + text("380") + "; ";
        if (row("302") != row("312")) why += "302 = " + text("302") + "; ";
        bool others = false;
        for (const char* b :
             {"303", "305", "306", "317", "318", "319", "326", "327", "328", "331", "336"})
            if (row(b).value_or(0) != 0) others = true;
        if (!others && (row("304") != row("312") || row("324") != std::max(0.0, pay)))
            why += "304 = " + text("304") + ", 324 = " + text("324") + "; ";
        return why;
    }

    testsupport::ScriptedMessages messages;
    core::MemoryStatusPanels panels;
    LogicPort port;
    std::unique_ptr<DbLookups> lookups;
    std::unique_ptr<DeclarationModel> model;
    std::unique_ptr<FormLogic> logic;
    std::unique_ptr<FormParts> parts;
};

// A new declaration takes the states its reopening gives it; what still
// differs after the reopen is a look that takes no typing either way:
// - 163 computed: the regime chosen after the period closes it in a new
//   declaration; the reopening restores the regime before the
//   rectification answer, whose HabCuenta shows it again;
// - 152, 180 as designed, in rows and a frame that stay hidden: the new
//   declaration answers the rice questions "No" when the period is typed,
//   a saved one of a period from 200101 stores no answer to them (their
//   taxes 153 and 181 are computed in both);
// - 195, 196, 197, 199 as designed, in the rice producer's debt column,
//   which is not shown from 200011: the same "No" closes them in a new
//   declaration.
const std::set<int> kEveryPeriod = {152, 163, 180, 195, 196, 197, 199};

TEST_F(ReopenTest, OnlyOpeningsDifferAfterModificar) {
    struct Case {
        const char* periodo;
        std::set<int> moreBoxes;
        std::set<QString> controls;
    };
    // Besides the period and RUC fields of a saved declaration (CmbRuc
    // hidden, TxtNumRuc shown), the income-tax tab as the tab handler
    // arranges it on every change of tab (Opt_A, lblOptA/lblOptB, the
    // income statement's question, frmIgvJusto hidden before 201702): the
    // reopened form shows tab 0 and arranges them on the way to that tab.
    // Box 315 and the income statement's frame follow the answers at once.
    const Case cases[] = {
        // Before 200801 the fourth-category debt's computed boxes are
        // locked either way, only their colour differs.
        {"200307", {371, 375}, {"frmIgvJusto", "lblOptA", "lblOptB"}},
        {"200812", {}, {"frmIgvJusto", "lblOptA", "lblOptB"}},
        {"201301", {}, {"frmIgvJusto", "Opt_A(1)", "Opt_A(2)", "lblEstGanPerd"}},
        {"202101", {}, {"Opt_A(1)", "Opt_A(2)", "lblEstGanPerd"}},
        {"202405", {}, {"Opt_A(1)", "Opt_A(2)", "lblEstGanPerd"}},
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

        // No box takes typing in the new declaration that the reopening
        // closes or computes.
        for (const auto& [n, was] : prepared.boxes) {
            const Look& is = reopened.boxes.at(n);
            if (was.enabled && !was.locked) EXPECT_TRUE(is.enabled && !is.locked) << n;
        }
        // The boxes the answers "No" close, and the computed ones, among
        // them those the load computes again.
        for (int n : {110, 113, 116, 119, 173, 182, 342, 343, 345, 347, 351})
            EXPECT_FALSE(prepared.boxes.at(n).enabled) << n;
        for (int n : {101, 131, 161, 111, 117, 179, 341, 140, 184, 188, 164, 165, 312})
            if (periodo >= QLatin1String("200707") || (n != 164 && n != 165))
                EXPECT_TRUE(prepared.boxes.at(n).locked) << n;
        // The assistant's taxes take no typing in both; box 318 takes the
        // Ley 27804 credit in 07/2003, and no other period here shows it.
        for (const Screen* s : {&prepared, &reopened}) {
            for (int n : {103, 128})
                EXPECT_TRUE(!s->boxes.at(n).enabled || s->boxes.at(n).locked) << n;
            const Look& b318 = s->boxes.at(318);
            EXPECT_EQ(b318.enabled && !b318.locked && b318.visible, periodo == "200307");
        }
        const bool tercera = periodo >= QLatin1String("200602");
        EXPECT_EQ(model->controls.get(QStringLiteral("fraTerceraDeter")).visible, tercera);
        EXPECT_EQ(model->controls.get(QStringLiteral("fraTercera")).visible, tercera);
        for (int n : {152, 153, 174, 175}) EXPECT_FALSE(model->box(n).visible) << n;
        for (const char* hidden : {"frmArroz", "fraDeudaAgrario", "lblVentas(22)"})
            EXPECT_FALSE(model->controls.get(QLatin1String(hidden)).visible) << hidden;
        EXPECT_FALSE(model->controls.get(QStringLiteral("frmConcepto")).enabled);
    }
}

// A declaration whose voucher-list boxes hold amounts other than their
// lists' totals (typed where an earlier build let them take typing after
// a reopening): the reopening names each with its list's total before the
// total takes its place, and the box it computes from it (164, not
// stored); the list's boxes take no typing.
TEST_F(ReopenTest, ListBoxAmountsOtherThanTheListsTotalsAreNamedWithTheTotal) {
    const QString periodo = QStringLiteral("202101");
    prepareAndSave(periodo);
    // Both list questions answered "Si"; one perception voucher of 500, no
    // withholding certificate.
    store(periodo, "876", "1");
    store(periodo, "877", "1");
    store(periodo, "171", "-50702");
    store(periodo, "179", "-50780");
    voucher(periodo, "P", "500");

    ASSERT_TRUE(modificar(periodo));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              "Las respuestas de esta declaración cierran casillas que tienen importes grabados:"
              "\n\nCasilla 171: (50,702); total de su lista de comprobantes: (500)\nCasilla 179: "
              "(50,780); su lista de comprobantes está vacía\n\nEstas casillas muestran el total "
              "de su lista de comprobantes. Si graba la declaración, ese total reemplazará el "
              "importe grabado.\n\nCon esos cambios se calculan casillas que no tienen importes "
              "grabados:\n\nCasilla 164: 500\n\nSi graba la declaración, se grabarán sus "
              "importes.");
    EXPECT_EQ(messages.last().icon(), platform::vbExclamation);
    EXPECT_EQ(model->text(171), "(500)");
    EXPECT_TRUE(model->Vacio(179));
    for (int n : {171, 179}) {
        EXPECT_TRUE(model->box(n).locked) << n;
        EXPECT_EQ(model->box(n).background, Background::ButtonFace) << n;
    }
}

// Saved declarations whose rows hold amounts in boxes that their answers
// close (as the program saved them before a new declaration took its
// reopening's states), or that the rules of their period close or hide
// (as an earlier version could save them): the reopening names every one
// of them, by its cause, once every step of the load has run; the boxes
// show empty and take no typing; leaving keeps the rows and the next save
// drops them.
TEST_F(ReopenTest, AmountsInBoxesTheAnswersOrThePeriodCloseAreNamedBeforeTheyGo) {
    const QString byPeriod = QStringLiteral(
        "Las reglas del período %1 cierran casillas que tienen "
        "importes grabados:\n\n%2\n\nEstas casillas quedan "
        "vacías. Si graba la declaración, sus importes se "
        "eliminarán.");
    const QString byAnswers = QStringLiteral(
        "Las respuestas de esta declaración cierran casillas que tienen importes grabados:\n\n%1"
        "\n\nEstas casillas quedan vacías. Si graba la declaración, sus importes se eliminarán.");
    const struct {
        const char* periodo;
        std::vector<std::pair<const char*, const char*>> rows;
        QString message;
    } cases[] = {
        {"202405",
         {{"113", "700"}, {"119", "300"}, {"182", "-40"}, {"340", "1000"}, {"341", "40"}},
         byAnswers.arg(QStringLiteral("Casilla 113: 700\nCasilla 119: 300\nCasilla 182: (40)\n"
                                      "Casilla 340: 1,000\nCasilla 341: 40"))},
        {"200801",
         {{"113", "700"}, {"371", "10"}, {"379", "5"}, {"551", "9"}},
         byAnswers.arg(QStringLiteral("Casilla 113: 700")) + QStringLiteral("\n\n") +
             byPeriod.arg(QStringLiteral("01/2008"),
                          QStringLiteral("Casilla 371: 10\nCasilla 379: 5\nCasilla 551: 9"))},
        {"200506",
         {{"540", "7"}, {"541", "8"}},
         byPeriod.arg(QStringLiteral("06/2005"), QStringLiteral("Casilla 540: 7\nCasilla 541: 8"))},
        {"200712",
         {{"540", "7"}, {"541", "8"}, {"551", "9"}},
         byPeriod.arg(QStringLiteral("12/2007"),
                      QStringLiteral("Casilla 540: 7\nCasilla 541: 8\nCasilla 551: 9"))},
        // Dropped as the row is read.
        {"202003",
         {{"169", "-1690"}},
         byPeriod.arg(QStringLiteral("03/2020"), QStringLiteral("Casilla 169: (1,690)"))},
        // Box 327 closes before 200602 (326, hidden, keeps its amount).
        {"200307",
         {{"327", "-327"}},
         byPeriod.arg(QStringLiteral("07/2003"), "Casilla 327: (327)")},
        // Box 318 takes no credit from January to March.
        {"200401",
         {{"318", "-318"}},
         byPeriod.arg(QStringLiteral("01/2004"), "Casilla 318: (318)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.periodo);
        const QString periodo = QLatin1String(c.periodo);
        prepareAndSave(periodo);
        for (const auto& [box, value] : c.rows)
            store(periodo, QLatin1String(box), QLatin1String(value));
        const auto saved = rowsOf(periodo);

        ASSERT_TRUE(modificar(periodo));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt, c.message);
        EXPECT_EQ(messages.last().title, model->caption);
        EXPECT_EQ(messages.last().icon(), platform::vbExclamation);
        for (const auto& [box, value] : c.rows) {
            const int n = QString::fromLatin1(box).toInt();
            EXPECT_TRUE(model->Vacio(n)) << n;
            EXPECT_TRUE(!model->box(n).enabled || model->box(n).locked) << n;
        }
        messages.clear();
        logic->CmdCancelar_Click();
        EXPECT_EQ(messages.count(), 0);
        EXPECT_EQ(rowsOf(periodo), saved);

        ASSERT_TRUE(modificar(periodo));
        messages.clear();
        logic->CmdGrabar_Click();
        const auto rows = rowsOf(periodo);
        for (const auto& [box, value] : c.rows) EXPECT_FALSE(rows.count(QLatin1String(box))) << box;
        logic->CmdCancelar_Click();
        messages.clear();
        ASSERT_TRUE(modificar(periodo));
        EXPECT_EQ(messages.count(), 0);
    }
}

// Saved declarations with an amount in a box their period hides, as
// earlier builds could store it: 318 outside the months of the Ley 27804
// credit (alone, with 304, and with 304 and 312) and 328 before the
// temporary tax on net assets. The opening names the box as one the
// period does not use and empties it, and names what that computes again;
// Grabar stores what the form shows, with no row of the hidden box; the
// next opening names nothing and Grabar stores the same rows.
TEST_F(ReopenTest, AmountsInBoxesThePeriodHidesAreNamedAndNotStoredAgain) {
    const QString unused = QStringLiteral(
        "El período o el régimen de esta declaración no usan casillas que tienen importes "
        "grabados:\n\n%1\n\nEstas casillas no se graban. Si graba la declaración, sus importes "
        "se eliminarán.");
    const QString recomputed = QStringLiteral(
        "\n\nCon esos cambios se calculan de nuevo casillas que tienen importes grabados:\n\n%1"
        "\n\nSi graba la declaración, sus importes calculados de nuevo reemplazarán los "
        "grabados.");
    const QString only318 = unused.arg(QStringLiteral("Casilla 318: (1,318)"));
    const struct {
        Rows rows;
        QString message;
    } with318[] = {
        {{{"318", "-1318"}}, only318},
        {{{"318", "-1318"}, {"304", "1304"}},
         only318 + recomputed.arg(QStringLiteral("Casilla 304: 1,304; calculada de nuevo: 0"))},
        // A payment with no income in box 301 follows the percentage: 0.
        {{{"318", "-1318"}, {"304", "1304"}, {"312", "1312"}},
         only318 + recomputed.arg(QStringLiteral("Casilla 304: 1,304; calculada de nuevo: 0\n"
                                                 "Casilla 312: 1,312; calculada de nuevo: 0"))},
    };
    struct Case {
        const char* periodo;
        Rows rows;
        QString message;
    };
    std::vector<Case> cases;
    for (const char* periodo : {"199912", "200101", "200303", "200411", "200412"})
        for (const auto& c : with318) cases.push_back({periodo, c.rows, c.message});
    // From 03/2005 box 328 takes the place of 318, and the period hides 318.
    cases.push_back({"200506", {{"318", "-1318"}}, only318});
    cases.push_back(
        {"200307",
         {{"328", "-1328"}, {"324", "1328"}},
         unused.arg(QStringLiteral("Casilla 328: (1,328)")) +
             recomputed.arg(QStringLiteral("Casilla 324: 1,328; calculada de nuevo: 0"))});
    for (const Case& c : cases) {
        SCOPED_TRACE(traceOf(c.periodo, c.rows));
        const QString periodo = QLatin1String(c.periodo);
        savedWith(periodo, c.rows);

        ASSERT_TRUE(modificar(periodo));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt, c.message);
        const int hidden = QString::fromLatin1(c.rows.front().first).toInt();
        EXPECT_FALSE(model->box(hidden).visible);
        EXPECT_TRUE(model->Vacio(hidden));
        const auto first = savedAsShownThenSettled(periodo);
        EXPECT_FALSE(first.count(QLatin1String(c.rows.front().first)));
    }
}

// Declarations saved by an earlier build after 171 and 179 were typed over
// on a reopening, with 164 and 165 computed from the typed amounts: the
// opening writes the lists' totals and computes 164 and 165 again from
// them, names each stored amount it replaces, and the save then stores the
// rows of a declaration that held only the answers and the lists.
TEST_F(ReopenTest, BoxesComputedFromAListsTotalAreComputedAgainAtOpening) {
    for (const char* p : {"201512", "202101", "202405"}) {
        SCOPED_TRACE(p);
        const QString periodo = QLatin1String(p);
        messages.clear();
        prepareAndSave(periodo);
        store(periodo, QStringLiteral("876"), QStringLiteral("1"));
        store(periodo, QStringLiteral("877"), QStringLiteral("1"));
        voucher(periodo, "P", "500");
        voucher(periodo, "R", "300");
        // The rows the form computes from the answers and the lists alone.
        ASSERT_TRUE(modificar(periodo));
        messages.clear();
        logic->CmdGrabar_Click();
        const auto inStep = rowsOf(periodo);
        EXPECT_EQ(inStep.at(QStringLiteral("171")), "-500");
        EXPECT_EQ(inStep.at(QStringLiteral("179")), "-300");
        logic->CmdCancelar_Click();

        store(periodo, QStringLiteral("164"), QStringLiteral("1717"));
        store(periodo, QStringLiteral("165"), QStringLiteral("1797"));
        store(periodo, QStringLiteral("171"), QStringLiteral("-1717"));
        store(periodo, QStringLiteral("179"), QStringLiteral("-1797"));
        messages.clear();
        ASSERT_TRUE(modificar(periodo));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt,
                  "Las respuestas de esta declaración cierran casillas que tienen importes "
                  "grabados:\n\nCasilla 171: (1,717); total de su lista de comprobantes: (500)\n"
                  "Casilla 179: (1,797); total de su lista de comprobantes: (300)\n\nEstas "
                  "casillas muestran el total de su lista de comprobantes. Si graba la "
                  "declaración, ese total reemplazará el importe grabado.\n\nCon esos cambios "
                  "se calculan de nuevo casillas que tienen importes grabados:\n\nCasilla 164: "
                  "1,717; calculada de nuevo: 500\nCasilla 165: 1,797; calculada de nuevo: 300"
                  "\n\nSi graba la declaración, sus importes calculados de nuevo reemplazarán los "
                  "grabados.");
        EXPECT_EQ(model->text(164), "500");
        EXPECT_EQ(model->text(165), "300");
        EXPECT_FALSE(model->state.bModificado);
        messages.clear();
        logic->CmdGrabar_Click();
        EXPECT_EQ(rowsOf(periodo), inStep);
        logic->CmdCancelar_Click();

        // A computed box out of step, and the list's box with no row.
        store(periodo, QStringLiteral("164"), QStringLiteral("1717"));
        insert(QStringLiteral("DELETE FROM DET WHERE periodo = ? AND casilla = '171'"), {periodo});
        messages.clear();
        ASSERT_TRUE(modificar(periodo));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt,
                  "Al abrir esta declaración se calculan de nuevo casillas que tienen importes "
                  "grabados:\n\nCasilla 164: 1,717; calculada de nuevo: 500\n\nSi graba la "
                  "declaración, sus importes calculados de nuevo reemplazarán los grabados.\n\n"
                  "Con esos cambios se calculan casillas que no tienen importes grabados:\n\n"
                  "Casilla 171: (500)\n\nSi graba la declaración, se grabarán sus importes.");
        messages.clear();
        logic->CmdGrabar_Click();
        EXPECT_EQ(rowsOf(periodo), inStep);
        logic->CmdCancelar_Click();
        insert(QStringLiteral("DELETE FROM F985PERCAB"));
        insert(QStringLiteral("DELETE FROM F985RETCAB"));
    }
}

// Saved declarations whose rows the reopened form closes, passes over or
// computes again (as an earlier version or an earlier build could store
// them), in the answers and regimes they may have: the first reopening
// names every stored amount its save changes or drops, and keeps what the
// boxes closed to typing hold; its save stores what the form shows (rows
// of 0 too); from then on a reopening names nothing and its save stores
// the rows of the save before it.
TEST_F(ReopenTest, ASecondReopeningNamesNothingAndChangesNothing) {
    const std::vector<std::pair<const char*, Rows>> answers = {
        {"General, IGV No", {}},
        {"General, IGV Si", {{"866", "1"}, {"876", "1"}, {"877", "1"}}},
        {"Amazonia", {{"861", "2"}, {"864", "160101"}, {"874", "1"}}},
    };
    const Rows amounts[] = {
        {{"101", "180"}, {"160", "500"}},
        {{"100", "1000"}, {"160", "500"}},
        {{"101", "180"}, {"103", "-50"}, {"131", "130"}},
        {{"304", "900"}, {"312", "1000"}, {"318", "-50"}},
        {{"128", "50"}, {"131", "50"}},
        // Box 302 shows the payment on account of 312 or 331; the answers
        // close 331 outside the special regime.
        {{"312", "1312"}, {"331", "1331"}},
        {{"331", "1331"}},
        // Box 344 is computed from the IVAP's boxes its answer "No" closes.
        {{"343", "1343"}, {"344", "1344"}},
    };
    struct Case {
        const char* periodo;
        Rows rows;
        std::set<int> kept;  // boxes closed to typing that show and keep their rows
    };
    std::vector<Case> cases;
    for (const char* periodo : {"200307", "200312"})
        for (const auto& [name, answer] : answers)
            for (const Rows& rows : amounts) {
                Rows all = answer;
                all.insert(all.end(), rows.begin(), rows.end());
                cases.push_back({periodo, all, {}});
            }
    // The IGV assistant's taxes, and the credit of Ley 27804 in its months.
    cases.push_back(
        {"202405",
         {{"100", "100000"}, {"102", "-10000"}, {"103", "-1800"}, {"126", "1000"}, {"128", "180"}},
         {103, 128}});
    cases.push_back({"200308", {{"102", "-1000"}, {"103", "-190"}}, {103}});
    cases.push_back({"200307", {{"312", "1000"}, {"318", "-50"}, {"304", "950"}}, {318}});
    // Box 326 before 02/2006: no page shows its frame.
    cases.push_back({"200307", {{"326", "-3267"}}, {}});
    // The IVAP's boxes its answer "No" closes, and those the period or the
    // regime does not use.
    cases.push_back({"200512", {{"342", "10"}, {"343", "5"}}, {}});
    cases.push_back({"200512", {{"347", "10"}, {"352", "5"}}, {}});
    cases.push_back({"200301", {{"194", "10"}, {"381", "5"}}, {}});
    cases.push_back({"200505", {{"861", "1"}, {"301", "10000"}, {"320", "50"}, {"540", "7"}}, {}});
    cases.push_back({"201805", {{"861", "5"}, {"390", "0"}, {"301", "10000"}, {"315", "1.5"}}, {}});
    cases.push_back({"201105", {{"301", "10000"}, {"312", "150"}, {"302", "170"}}, {}});
    // Box 301's chain writes 0 into an empty box 380.
    cases.push_back({"201512", {{"301", "10000"}}, {}});
    cases.push_back(
        {"200307",
         {{"861", "1"}, {"301", "10000"}, {"312", "250"}, {"331", "1331"}, {"380", "5"}},
         {}});
    cases.push_back({"200512", {{"347", "1347"}, {"344", "1344"}}, {}});
    cases.push_back({"200812", {{"352", "1352"}, {"344", "1344"}}, {}});
    // The payment on account in the other regimes.
    const Rows frontera = {{"861", "3"}, {"864", "230101"}, {"874", "1"}};
    for (const char* periodo : {"200312", "200812", "201708"}) {
        cases.push_back({periodo, frontera, {}});
        cases.back().rows.insert(cases.back().rows.end(), {{"312", "1312"}, {"331", "1331"}});
    }
    cases.push_back({"200812", frontera, {}});
    cases.back().rows.push_back({"331", "1331"});
    cases.push_back({"201210", {{"861", "4"}, {"312", "1312"}, {"331", "1331"}}, {}});
    cases.push_back(
        {"202405",
         {{"861", "2"}, {"864", "160101"}, {"874", "1"}, {"312", "1312"}, {"331", "1331"}},
         {}});

    const QRegularExpression casilla(QStringLiteral("Casilla (\\d+):"));
    auto amount = [](const std::map<QString, QString>& rows, int n) {
        const auto it = rows.find(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
        return it == rows.end() ? 0.0 : platform::vb::CDbl(it->second).value_or(0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(traceOf(c.periodo, c.rows));
        const QString periodo = QLatin1String(c.periodo);
        savedWith(periodo, c.rows);
        const auto stored = rowsOf(periodo);

        ASSERT_TRUE(modificar(periodo));
        std::set<int> named;
        for (const auto& m : messages.shown())
            for (auto it = casilla.globalMatch(m.prompt); it.hasNext();)
                named.insert(it.next().captured(1).toInt());
        for (int n : c.kept) EXPECT_EQ(platform::vb::CDbl(model->text(n)), amount(stored, n)) << n;
        const auto first = savedAsShownThenSettled(periodo);
        for (int n : kBoxNumbers)
            if (amount(stored, n) != amount(first, n)) EXPECT_TRUE(named.count(n)) << n;
        for (int n : c.kept) EXPECT_EQ(amount(first, n), amount(stored, n)) << n;
    }
}

// Saved General declarations with an amount in every amount box of the form
// (its own number; the rates 173, 315 and 380 aside), in periods on both
// sides of the dates the pages change: every stored amount that no page of
// the opened form shows (its tab, frame or row not shown, at any place of
// the debt section's scroll bar) is emptied and named under its cause: the
// answers, where answering the window's questions otherwise would show it,
// a rule of the period, or else the layout of the period and the regime.
// Grabar stores what the pages show and the declaration settles. The
// causes of some boxes, by period:
// - the rice producer's boxes, shown by its "Si" in 12/1999; in 02/1999
//   the period has no rice producers' IGV to answer "Si" to, and from
//   11/2000 the period hides the rice questions (132, in the rice frame
//   of the sales, from 11/2000, the rice purchases 174 and 175 from
//   01/2001);
// - the IEV's tax 191, shown by the IEV's "Si" from 11/2000 to 04/2001;
//   the IVAP's boxes before 04/2004, which has no IVAP question yet;
// - the withholdings' debt rows 165 and 176, shown by the clients' "Si"
//   in 06/2002, and hidden by the period before 06/2002; the perceptions'
//   before 10/2002; the fee receipts' tab from 01/2008;
// - the area of the special regime's farm (516) in the General regime,
//   also from 01/2013 to 12/2016: the agrarian cooperative's "Si" takes the
//   special regime, which hides the area as its tab is entered, and its
//   "No" after it leaves no regime chosen, which keeps every tab but the
//   identification out of reach;
// - 336 before 03/2020 and 306 from then on: the debt tab gives their row
//   to the other; 328 in January and February: a rule of the period;
// - a special-regime declaration stored as rectifying the fourth category
//   alone, which that regime refuses: it opens rectifying no concept, so
//   the identification tab cannot be left and every page's amounts are
//   named under the answers, a concept ticked shows them (the debt
//   section's too), but for those a rule of the period closes (the fourth
//   category's from 01/2008, the IES's from 12/2004).
TEST_F(ReopenTest, AmountsNoPageShowsAreEmptiedNamedByTheirCauseAndNotStored) {
    using enum Cause;
    const struct {
        const char* periodo;
        std::map<int, Cause> causes;
        int regime = renta::General;
        const char* marks = nullptr;  // the concepts it rectifies, as box 871 holds them
    } cases[] = {
        {"199902", {{152, Layout}, {180, Layout}, {195, Layout}}},
        {"199912",
         {{152, Answers},
          {180, Answers},
          {195, Answers},
          {164, Layout},
          {168, Layout},
          {190, Layout},
          {336, Layout},
          {516, Layout}}},
        {"200011", {{132, Layout}, {191, Answers}, {340, Layout}, {353, Layout}}},
        {"200101",
         {{152, Layout},
          {180, Layout},
          {195, Layout},
          {164, Layout},
          {176, Layout},
          {336, Layout},
          {516, Layout},
          {132, Layout},
          {174, Layout},
          {175, Layout},
          {191, Answers}}},
        {"200206", {{165, Answers}, {176, Answers}, {164, Layout}, {168, Layout}}},
        {"200307",
         {{180, Layout},
          {190, Layout},
          {199, Layout},
          {336, Layout},
          {341, Layout},
          {345, Layout},
          {347, Layout},
          {351, Layout}}},
        {"200602", {{328, Rules}, {336, Layout}, {153, Layout}}},
        {"200801", {{328, Rules}, {320, Layout}, {547, Layout}, {336, Layout}}},
        {"201512", {{321, Layout}, {336, Layout}, {516, Layout}}},
        {"201912", {{322, Layout}, {336, Layout}}},
        {"202003", {{306, Layout}, {320, Layout}}},
        {"202101", {{306, Layout}, {328, Rules}, {181, Layout}}},
        {"202501", {{306, Layout}, {328, Rules}, {197, Layout}}},
        // The special regime refuses the fourth category: no concept stays
        // ticked, and the tabs a tick opens keep their amounts for it.
        {"202405", {{371, Rules}, {542, Rules}, {306, Layout}}, renta::Especial, "00100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.periodo);
        const QString periodo = QLatin1String(c.periodo);
        insert(QStringLiteral("DELETE FROM CAB"));
        insert(QStringLiteral("DELETE FROM DET"));
        prepareAndSave(periodo, c.regime);
        std::vector<int> stored;
        for (int n : kBoxNumbers) {
            // The rates aside, and 224, whose row is a figure of box 162's
            // assistant.
            if (n == 173 || n == 315 || n == 380 || n == 224 || n == 1810 || n > 800) continue;
            store(periodo, QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')),
                  QString::number(n));
            stored.push_back(n);
        }
        if (c.marks) store(periodo, QStringLiteral("871"), QLatin1String(c.marks));

        ASSERT_TRUE(modificar(periodo));
        // The special regime's refusal of the fourth category comes first.
        ASSERT_EQ(messages.count(), c.marks ? 2 : 1);
        const std::map<int, Cause> named = causesNamed(messages.last().prompt);
        for (const auto& [n, cause] : c.causes) {
            ASSERT_TRUE(named.count(n)) << n;
            EXPECT_EQ(named.at(n), cause) << n;
        }
        const std::map<int, QString> shown = shownOnThePages(*logic);
        QStringList unseen;
        for (int n : stored) {
            if (shown.count(n)) continue;
            const auto it = named.find(n);
            if (!model->Vacio(n) || it == named.end() || it->second == Computed)
                unseen << QStringLiteral("%1 '%2'").arg(n).arg(model->text(n));
        }
        // Rectifying no concept, the declaration is not saved as it stands.
        if (c.marks) {
            EXPECT_FALSE(named.count(100));
            continue;
        }
        EXPECT_EQ(unseen.join(QStringLiteral("; ")).toStdString(), "");
        savedAsShownThenSettled(periodo);
    }
}

// What keeps the window on the identification tab without being an answer
// (here the withholdings' parameter gone from the installation) hides no
// box: a saved declaration opens with its amounts and names none.
TEST_F(ReopenTest, AnIdentificationThatNoAnswerMendsHidesNoAmount) {
    const QString periodo = QStringLiteral("200801");
    prepare(periodo, renta::General);
    typeInto(100, QStringLiteral("1000"));
    logic->selectTab(TabStrip::SSTab1, 2);
    typeInto(301, QStringLiteral("5000"));
    messages.clear();
    logic->CmdGrabar_Click();
    logic->CmdCancelar_Click();
    messages.clear();
    insert(QStringLiteral("DELETE FROM PARAM WHERE numero = '977'"));

    ASSERT_TRUE(modificar(periodo));
    EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
    EXPECT_EQ(model->text(100), "1,000");
    EXPECT_EQ(model->text(301), "5,000");
}

// A saved declaration whose identification is not complete today: a
// question's answer row missing (written by an earlier version or another
// program), or its location gone from the installation's parameters. The
// question keeps the other tabs out of reach until it is answered, and
// hides and empties nothing: the declaration opens with every typed amount
// and names none; leaving the identification tab and Grabar ask for the
// answer; once it is given as it was, Grabar stores every amount, and the
// declaration opens again with them, naming nothing. General declarations
// with 100 = 10,000 and 301 = 50,000, each answer row of the
// identification tab removed in turn; an Amazonía one of 10/2012 in
// Iquitos, its income statement answered "No", 301 = 100,000, Iquitos
// then gone from the locations.
TEST_F(ReopenTest, AnIdentificationLeftUnansweredHidesAndEmptiesNoAmount) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    // The identification tab's answer rows and their questions.
    const std::map<QString, OptionGroup Answers::*> questions = {
        {"609", &Answers::optCopAgra},   {"847", &Answers::optDl885},
        {"862", &Answers::optDl885},     {"861", &Answers::optRenta},
        {"865", &Answers::optArroz},     {"866", &Answers::optGra},
        {"867", &Answers::optIvap},      {"868", &Answers::optAdqArroz},
        {"871", &Answers::OptRectifica}, {"873", &Answers::optIev},
        {"875", &Answers::optLiq},       {"876", &Answers::optClientes},
        {"877", &Answers::optProveedor}, {"880", &Answers::optExonerado},
        {"890", &Answers::optTercera}};
    auto saveAndLeave = [this] {
        logic->CmdGrabar_Click();
        logic->CmdCancelar_Click();
        messages.clear();
    };
    auto told = [this] {
        QStringList out;
        for (const auto& box : messages.shown()) out << box.prompt;
        messages.clear();
        return out.join(QStringLiteral(" | ")).toStdString();
    };
    // The amounts typed, as the boxes show them and as their rows hold them.
    using Typed = std::map<int, std::pair<const char*, const char*>>;
    auto expectTyped = [this](const Typed& typed) {
        for (const auto& [n, texts] : typed) EXPECT_EQ(model->text(n), texts.first) << n;
    };
    auto expectStored = [this](const QString& periodo, const Typed& typed) {
        const auto rows = rowsOf(periodo);
        for (const auto& [n, texts] : typed) {
            const auto it = rows.find(QStringLiteral("%1").arg(n));
            ASSERT_TRUE(it != rows.end()) << n;
            EXPECT_EQ(platform::vb::CDbl(it->second), platform::vb::CDbl(texts.second)) << n;
        }
    };
    // Opened, the amounts show and nothing is said; the window keeps the
    // identification tab in front until the question is answered, and
    // Grabar stores nothing meanwhile.
    auto openedAsTyped = [&](const QString& periodo, const Typed& typed) {
        const auto before = rowsOf(periodo);
        ASSERT_TRUE(modificar(periodo));
        EXPECT_EQ(told(), "");
        expectTyped(typed);
        EXPECT_EQ(model->hooks.lastTabReached(), 0);
        logic->CmdGrabar_Click();
        EXPECT_NE(told(), "") << "Grabar says what is missing";
        EXPECT_EQ(rowsOf(periodo), before);
        expectTyped(typed);
    };
    // Once answered, every page within reach, Grabar stores the amounts,
    // and the declaration opens again as saved.
    auto answeredAndSaved = [&](const QString& periodo, const Typed& typed) {
        EXPECT_EQ(model->hooks.lastTabReached(), 7);
        for (const auto& [n, texts] : typed) EXPECT_TRUE(shownOnSomePage(*model, n)) << n;
        logic->selectTab(TabStrip::SSTab1, 2);
        expectTyped(typed);
        messages.clear();
        saveAndLeave();
        expectStored(periodo, typed);
        const auto rows = rowsOf(periodo);
        ASSERT_TRUE(modificar(periodo));
        EXPECT_EQ(told(), "");
        expectTyped(typed);
        saveAndLeave();
        EXPECT_EQ(rowsOf(periodo), rows);
    };

    const Typed general = {{100, {"10,000", "10000"}}, {301, {"50,000", "50000"}}};
    for (const char* p : {"200206", "201208", "201301", "201903", "202012"}) {
        const QString periodo = QLatin1String(p);
        insert(QStringLiteral("DELETE FROM CAB"));
        insert(QStringLiteral("DELETE FROM DET"));
        prepare(periodo, renta::General);
        typeInto(100, QStringLiteral("10000"));
        logic->selectTab(TabStrip::SSTab1, 2);
        typeInto(301, QStringLiteral("50000"));
        saveAndLeave();
        const auto saved = rowsOf(periodo);
        for (const auto& [row, value] : saved) {
            const auto question = questions.find(row);
            if (question == questions.end()) continue;
            SCOPED_TRACE(
                QStringLiteral("%1 without row %2 = %3").arg(periodo, row, value).toStdString());
            insert(QStringLiteral("DELETE FROM DET WHERE periodo = ?"), {periodo});
            for (const auto& [box, v] : saved)
                if (box != row) store(periodo, box, v);
            ASSERT_TRUE(modificar(periodo));
            const std::string said = told();
            const bool unanswered = !(model->answers.*(question->second)).answered();
            if (!unanswered) {
                // The question the missing row leaves answered as its
                // start gives it (asked no more in the period, or answered
                // by the window): nothing to answer, nothing emptied.
                EXPECT_EQ(said, "");
                expectTyped(general);
                continue;
            }
            const auto before = rowsOf(periodo);
            EXPECT_EQ(said, "");
            expectTyped(general);
            logic->CmdGrabar_Click();
            EXPECT_EQ(rowsOf(periodo), before) << "saved without the answer";
            messages.clear();
            expectTyped(general);
            // Answered as it was given, and then each question the window
            // asks again (the regime's click asks Ley 27360 and the
            // third-category withholdings anew).
            OptionGroup& g = model->answers.*(question->second);
            const int given = value.toInt();
            EXPECT_TRUE(takesClick(g, given)) << given;
            logic->optionClicked(g, given);
            for (const auto& [otherRow, otherValue] : saved) {
                const auto other = questions.find(otherRow);
                if (other == questions.end()) continue;
                OptionGroup& o = model->answers.*(other->second);
                if (!o.answered() && takesClick(o, otherValue.toInt()))
                    logic->optionClicked(o, otherValue.toInt());
            }
            messages.clear();
            answeredAndSaved(periodo, general);
        }
    }

    // The location gone from the installation, and chosen again once the
    // window asks for it.
    {
        const QString periodo = QStringLiteral("201210");
        insert(QStringLiteral("DELETE FROM CAB"));
        insert(QStringLiteral("DELETE FROM DET"));
        startNew(periodo);
        logic->optionClicked(model->answers.optRenta, renta::Amazonia);
        logic->optionClicked(model->answers.optTercera, No);
        auto chooseIquitos = [this] {
            port.modal = [](ModalWindow) {
                gsUbigeo = QStringLiteral("160101");
                gsDesUbigeo = DescUbigeo(gsUbigeo);
                return u' ' + QString::number(gyZona);
            };
            logic->locationClicked();
            port.modal = nullptr;
        };
        chooseIquitos();
        logic->selectTab(TabStrip::SSTab1, 2);
        logic->optionClicked(model->answers.OptConv, No);
        typeInto(301, QStringLiteral("100000"));
        const Typed amazonia = {{301, {"100,000", "100000"}}, {302, {"300", "300"}},
                                {304, {"300", "300"}},        {312, {"300", "300"}},
                                {315, {"0.30", "0.30"}},      {324, {"300", "300"}}};
        expectTyped(amazonia);
        saveAndLeave();
        expectStored(periodo, amazonia);
        const auto parameter = db().scalar(
            QStringLiteral(
                "SELECT count(*) FROM PARAM WHERE numero = '001' AND argumento = '160101'"),
            {});
        ASSERT_EQ(parameter.toInt(), 1);
        // Put back by the restore below, as the update that removed it
        // could be undone by the next.
        auto rowsOfParam = platform::Recordset::openSnapshot(
            db(),
            QStringLiteral("SELECT Funcion, Correl_param FROM PARAM WHERE numero = '001' AND "
                           "argumento = '160101'"),
            {});
        const QString funcion = rowsOfParam.text(QStringLiteral("Funcion"));
        const QString correl = rowsOfParam.text(QStringLiteral("Correl_param"));
        insert(QStringLiteral("DELETE FROM PARAM WHERE numero = '001' AND argumento = '160101'"));
        openedAsTyped(periodo, amazonia);
        insert(QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                              "VALUES ('001', '160101', ?, ?)"),
               {funcion, correl});
        chooseIquitos();
        messages.clear();
        answeredAndSaved(periodo, amazonia);
    }
}

// Saved declarations with answer rows missing or holding values the window
// never writes, opened, saved, opened and saved again: the first Grabar
// already stores what the second stores, every stored amount the first
// Grabar changes was named at the opening, an amount (or a row of 0) named
// as going does go, and the second opening says nothing.
// - 056 beside a Ley 27360 row (847) gone or unreadable from 01/2021, where
//   the law no longer applies and the row is stored "0": the regime with
//   that "No" (4 General, 7 the stability agreement);
// - rectifications of the IGV whose regime row (861) is gone or unreadable,
//   the regime (and its location) chosen again: the amount to pay (870 = 0)
//   stays;
// - "Si" to the agrarian co-operative partner question (609 = 1) where the
//   period answers it "No" and takes no other answer: it counts as "No",
//   the amounts show and stay, and nothing is named under the period and
//   the regime;
// - Frontera rectifications stored without the third-category withholdings'
//   answer (890), a question a rectification does not offer: not asked;
// - each answer row of a General or MYPE declaration gone or unreadable in
//   turn, the questions the window then asks answered as they were.
TEST_F(ReopenTest, ASecondGrabarStoresWhatTheFirstStored) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    // The rectification lists, as the program's start fills them, while the
    // test lives.
    CargarCasillasRecti();
    struct Emptied {
        ~Emptied() {
            for (auto& kind : gaCasRecti)
                for (QStringList& list : kind) list.clear();
        }
    } emptied;
    using Stored = std::map<QString, QString>;
    auto amount = [](const Stored& rows, int n) {
        const auto it = rows.find(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
        return it == rows.end() ? 0.0 : platform::vb::CDbl(it->second).value_or(0);
    };
    auto told = [this] {
        QStringList out;
        for (const auto& box : messages.shown()) out << box.prompt;
        messages.clear();
        return out.join(QStringLiteral(" | ")).toStdString();
    };
    auto fresh = [this] {
        insert(QStringLiteral("DELETE FROM CAB"));
        insert(QStringLiteral("DELETE FROM DET"));
    };
    // Prepared as a user does, 100 and 301 typed, saved and closed.
    auto savedTyped = [&](const QString& periodo, int regime) {
        fresh();
        prepare(periodo, regime);
        typeInto(100, QStringLiteral("10000"));
        logic->selectTab(TabStrip::SSTab1, 2);
        typeInto(301, QStringLiteral("50000"));
        logic->CmdGrabar_Click();
        logic->CmdCancelar_Click();
        messages.clear();
    };
    auto drop = [this](const QString& periodo, const char* box) {
        insert(QStringLiteral("DELETE FROM DET WHERE periodo = ? AND casilla = ?"),
               {periodo, QLatin1String(box)});
    };
    // A row gone, or holding a value the window never writes.
    const char* const kNotAnAnswer[] = {nullptr, "", "X", "3", "-1"};
    const char* const kNotARegime[] = {nullptr, "", "X", "9", "-1"};
    auto spoil = [&](const QString& periodo, const char* box, const char* value) {
        if (value)
            store(periodo, QLatin1String(box), QLatin1String(value));
        else
            drop(periodo, box);
    };
    auto choosePlace = [this](const char* code) {
        port.modal = [code = QLatin1String(code)](ModalWindow) {
            gsUbigeo = code;
            gsDesUbigeo = DescUbigeo(gsUbigeo);
            return u' ' + QString::number(gyZona);
        };
        logic->locationClicked();
        port.modal = nullptr;
    };

    // Opened (and answered again where `again` says), saved, opened and
    // saved again; the rows of the first save.
    auto twice = [&](const QString& periodo, const std::function<bool()>& again,
                     bool layoutNamesNothing) {
        const Stored stored = rowsOf(periodo);
        EXPECT_TRUE(modificar(periodo));
        std::map<int, Cause> named;
        for (const auto& box : messages.shown()) named.merge(causesNamed(box.prompt));
        if (layoutNamesNothing)
            for (const auto& [n, cause] : named) EXPECT_NE(cause, Cause::Layout) << n;
        messages.clear();
        const bool answered = again && again();
        messages.clear();
        EXPECT_TRUE(logic->persistence.CmdGrabar_Click()) << told();
        logic->CmdCancelar_Click();
        messages.clear();
        const Stored first = rowsOf(periodo);
        if (!answered) {
            // What the opening leaves alone is stored as it was; what it
            // names as going goes.
            for (int n : kBoxNumbers)
                if (amount(stored, n) != amount(first, n)) EXPECT_TRUE(named.count(n)) << n;
            // (A row of 0 goes as a row.)
            auto row = [](const Stored& rows, int n) {
                return rows.count(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'))) > 0;
            };
            for (const auto& [n, cause] : named)
                if (cause != Cause::Computed)
                    EXPECT_TRUE(amount(first, n) != amount(stored, n) ||
                                row(first, n) != row(stored, n))
                        << n;
        }
        EXPECT_TRUE(modificar(periodo));
        EXPECT_EQ(told(), "");
        EXPECT_TRUE(logic->persistence.CmdGrabar_Click()) << told();
        logic->CmdCancelar_Click();
        messages.clear();
        // Each row the second save stores otherwise: the first's, the second's.
        const Stored second = rowsOf(periodo);
        QStringList differing;
        std::set<QString> boxes;
        for (const auto& [box, value] : first) boxes.insert(box);
        for (const auto& [box, value] : second) boxes.insert(box);
        for (const QString& box : boxes) {
            const QString a = first.count(box) ? first.at(box) : QStringLiteral("(none)");
            const QString b = second.count(box) ? second.at(box) : QStringLiteral("(none)");
            if (a != b) differing << QStringLiteral("%1: %2 then %3").arg(box, a, b);
        }
        EXPECT_EQ(differing.join(QStringLiteral("; ")).toStdString(), "");
        return first;
    };

    // The cases of each kind, and those that fail.
    std::map<std::string, std::pair<int, int>> figures;
    auto failures = [] {
        return ::testing::UnitTest::GetInstance()
            ->current_test_info()
            ->result()
            ->total_part_count();
    };
    auto tally = [&](const std::string& kind, int failedBefore) {
        auto& [cases, failing] = figures[kind];
        ++cases;
        if (failures() != failedBefore) ++failing;
    };

    // 056 and Ley 27360's row from 01/2021.
    for (const char* p : {"202101", "202405", "202611"})
        for (const int agreement : {0, 1, 2})
            for (const char* value : kNotAnAnswer) {
                const QString periodo = QLatin1String(p);
                const int regime = agreement == 1 ? renta::Convenio : renta::General;
                SCOPED_TRACE(QStringLiteral("%1 %2 847=%3")
                                 .arg(periodo)
                                 .arg(agreement == 0   ? "General"
                                      : agreement == 1 ? "Convenio"
                                                       : "General, PARAM 972")
                                 .arg(value ? QString::fromLatin1("'%1'").arg(value)
                                            : QStringLiteral("missing"))
                                 .toStdString());
                const int before = failures();
                if (agreement == 2)
                    insert(QStringLiteral(
                        "INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                        "VALUES ('972', '20501234568', ' 18.00   18.00', 1)"));
                savedTyped(periodo, regime);
                spoil(periodo, "847", value);
                const Stored first = twice(periodo, nullptr, false);
                EXPECT_EQ(first.count(QStringLiteral("056")) ? first.at(QStringLiteral("056"))
                                                             : QString(),
                          regime == renta::Convenio ? QStringLiteral("7") : QStringLiteral("4"));
                EXPECT_EQ(first.count(QStringLiteral("847")) ? first.at(QStringLiteral("847"))
                                                             : QString(),
                          QStringLiteral("0"));
                insert(QStringLiteral("DELETE FROM PARAM WHERE numero = '972'"));
                tally("056", before);
            }

    // 870 = 0 in rectifications of the IGV whose regime row is unreadable,
    // the regime chosen again.
    const std::map<QString, OptionGroup Answers::*> questions = {
        {"847", &Answers::optDl885},     {"866", &Answers::optGra},
        {"867", &Answers::optIvap},      {"876", &Answers::optClientes},
        {"877", &Answers::optProveedor}, {"880", &Answers::optExonerado},
        {"890", &Answers::optTercera}};
    for (const char* p : {"201708", "202105"})
        for (const int regime : {renta::General, renta::Especial, renta::Amazonia, renta::Frontera,
                                 renta::Convenio, renta::Mype})
            for (const char* value : kNotARegime) {
                const QString periodo = QLatin1String(p);
                SCOPED_TRACE(QStringLiteral("%1 rectifying the IGV, regime %2, 861=%3")
                                 .arg(periodo)
                                 .arg(regime)
                                 .arg(value ? QString::fromLatin1("'%1'").arg(value)
                                            : QStringLiteral("missing"))
                                 .toStdString());
                const int before = failures();
                fresh();
                prepareAndSave(periodo);
                const char* place = regime == renta::Amazonia   ? "160101"
                                    : regime == renta::Frontera ? "230101"
                                                                : nullptr;
                if (place) {
                    store(periodo, QStringLiteral("864"), QLatin1String(place));
                    store(periodo, QStringLiteral("874"), QStringLiteral("1"));
                }
                store(periodo, QStringLiteral("871"), QStringLiteral("10000"));
                store(periodo, QStringLiteral("005"), QStringLiteral("1"));
                store(periodo, QStringLiteral("870"), QStringLiteral("0"));
                spoil(periodo, "861", value);
                const Stored saved = rowsOf(periodo);
                auto again = [&] {
                    logic->optionClicked(model->answers.optRenta, regime);
                    if (place && windowTakesLocation()) choosePlace(place);
                    for (const auto& [row, question] : questions) {
                        const auto it = saved.find(row);
                        OptionGroup& g = model->answers.*question;
                        if (it != saved.end() && !g.answered() && takesClick(g, it->second.toInt()))
                            logic->optionClicked(g, it->second.toInt());
                    }
                    return true;
                };
                const Stored first = twice(periodo, again, false);
                EXPECT_EQ(first.count(QStringLiteral("870")) ? first.at(QStringLiteral("870"))
                                                             : QString(),
                          QStringLiteral("0"));
                tally("870", before);
            }

    // The agrarian co-operative partner's "Si" where the period answers "No".
    for (const char* p : {"201705", "201708", "202101", "202405"}) {
        const QString periodo = QLatin1String(p);
        SCOPED_TRACE(QStringLiteral("%1 General 609=1").arg(periodo).toStdString());
        const int before = failures();
        savedTyped(periodo, renta::General);
        store(periodo, QStringLiteral("609"), QStringLiteral("1"));
        const Stored first = twice(periodo, nullptr, true);
        EXPECT_EQ(first.count(QStringLiteral("609")) ? first.at(QStringLiteral("609")) : QString(),
                  QStringLiteral("0"));
        EXPECT_EQ(amount(first, 100), 10000);
        EXPECT_EQ(amount(first, 301), 50000);
        tally("609", before);
    }

    // Frontera rectifications without the third-category withholdings'
    // answer.
    for (const char* p : {"201208", "201903"})
        for (const char* concepts : {"10000", "01000"}) {
            const QString periodo = QLatin1String(p);
            SCOPED_TRACE(QStringLiteral("%1 Frontera 871=%2 without 890")
                             .arg(periodo, QLatin1String(concepts))
                             .toStdString());
            const int before = failures();
            savedTyped(periodo, renta::General);
            store(periodo, QStringLiteral("861"), QStringLiteral("3"));
            store(periodo, QStringLiteral("864"), QStringLiteral("230101"));
            store(periodo, QStringLiteral("874"), QStringLiteral("1"));
            store(periodo, QStringLiteral("871"), QLatin1String(concepts));
            store(periodo, QStringLiteral("005"), QStringLiteral("1"));
            drop(periodo, "890");
            const Stored first = twice(periodo, nullptr, true);
            EXPECT_EQ(first.count(QStringLiteral("890")), 0u);
            tally("890", before);
        }

    // A MYPE rectification of no concept below its limit, the income tax
    // then ticked: the first Grabar stores its rate of 1 % as box 315.
    for (const char* p : {"201708", "202003", "202611"}) {
        const QString periodo = QLatin1String(p);
        SCOPED_TRACE(std::string("MYPE rectification 871=00000 390=0 ") + p);
        const int before = failures();
        savedWith(periodo, {{"005", "1"}, {"871", "00000"}, {"390", "0"}}, renta::Mype);
        auto tickIncomeTax = [&] {
            EXPECT_TRUE(model->answers.OptRectifica.is(Si));
            EXPECT_TRUE(model->answers.OptLimite.is(No));
            logic->conceptClicked(1, true);
            return true;
        };
        const Stored first = twice(periodo, tickIncomeTax, false);
        EXPECT_EQ(first.count(QStringLiteral("315")), 1u);
        EXPECT_EQ(amount(first, 315), 1.0);
        tally("MYPE rectification", before);
    }

    // Each answer row of a declaration the window saved, gone or holding
    // what the window never writes; the questions the window then asks
    // answered as they were.
    const std::map<QString, OptionGroup Answers::*> answerRows = {
        {"390", &Answers::OptLimite},    {"391", &Answers::optIgvJusto},
        {"607", &Answers::optSusPag},    {"608", &Answers::optcoef},
        {"609", &Answers::optCopAgra},   {"839", &Answers::OptConv},
        {"843", &Answers::OptConv},      {"847", &Answers::optDl885},
        {"861", &Answers::optRenta},     {"866", &Answers::optGra},
        {"867", &Answers::optIvap},      {"871", &Answers::OptRectifica},
        {"876", &Answers::optClientes},  {"877", &Answers::optProveedor},
        {"880", &Answers::optExonerado}, {"890", &Answers::optTercera}};
    for (const char* p : {"201708", "202101", "202405"})
        for (const int regime : {renta::General, renta::Mype}) {
            const QString periodo = QLatin1String(p);
            savedTyped(periodo, regime);
            const Stored saved = rowsOf(periodo);
            for (const auto& [row, question] : answerRows) {
                if (!saved.count(row)) continue;
                for (const char* value : {static_cast<const char*>(nullptr), "X"}) {
                    SCOPED_TRACE(
                        QStringLiteral("%1 regime %2, row %3 %4")
                            .arg(periodo)
                            .arg(regime)
                            .arg(row, value ? QStringLiteral("'X'") : QStringLiteral("missing"))
                            .toStdString());
                    const int before = failures();
                    insert(QStringLiteral("DELETE FROM DET WHERE periodo = ?"), {periodo});
                    for (const auto& [box, v] : saved) store(periodo, box, v);
                    spoil(periodo, row.toLatin1().constData(), value);
                    auto again = [&] {
                        bool any = false;
                        auto answer = [&](OptionGroup& g, const QString& box) {
                            const auto it = saved.find(box);
                            if (it == saved.end() || g.answered() ||
                                !takesClick(g, it->second.toInt()))
                                return;
                            logic->optionClicked(g, it->second.toInt());
                            any = true;
                        };
                        answer(model->answers.optRenta, QStringLiteral("861"));
                        for (const auto& [box, q] : answerRows) answer(model->answers.*q, box);
                        return any;
                    };
                    twice(periodo, again, false);
                    tally("any answer row", before);
                }
            }
        }

    for (const auto& [kind, counts] : figures)
        if (counts.second)
            ADD_FAILURE() << kind << ": " << counts.second << " of " << counts.first
                          << " declarations change between the saves or cannot be saved";
}

// A rectifying declaration holding the payable amount of a concept it
// does not rectify (777, a row an earlier version or another program
// left): 307 of the income tax in a rectification of the IGV alone, 189 of
// the IGV in one of the income tax alone. The opening names it, as an
// amount the answers empty (307) or one it computes again (189, which
// stays on the debt page); once the user ticks that concept too, the box
// shows what the opening said, not 777 (Grabar: the window test of the
// same name). Never named under the period and the regime: ticking the
// concept shows it.
TEST_F(ReopenTest, AnAmountTheOpeningEmptiesStaysEmptyWhenItsConceptOpens) {
    const struct {
        const char* periodo;
        int box;
        int tick;  // the concept that shows it, ticked after the opening
        Rows rows;
    } cases[] = {
        {"202405", 307, 1, {{"871", "10000"}}},
        {"201208", 307, 1, {{"871", "10000"}}},
        {"202405", 307, 1, {{"871", "10000"}, {"861", "2"}, {"864", "160101"}, {"874", "1"}}},
        {"200206", 189, 0, {{"871", "01000"}}},
        {"202405", 189, 0, {{"871", "01000"}}},
    };
    for (const auto& c : cases) {
        Rows rows = c.rows;
        const QString box = QString::number(c.box);
        const std::string boxText = box.toStdString();
        rows.push_back({boxText.c_str(), "777"});
        SCOPED_TRACE(traceOf(c.periodo, rows));
        const QString periodo = QLatin1String(c.periodo);
        savedWith(periodo, rows);
        ASSERT_TRUE(modificar(periodo));
        ASSERT_EQ(messages.count(), 1);
        const QString said = messages.last().prompt;
        const auto named = causesNamed(said);
        ASSERT_TRUE(named.count(c.box)) << said.toStdString();
        const Cause cause = named.at(c.box);
        EXPECT_NE(cause, Cause::Layout) << said.toStdString();
        if (cause == Cause::Answers) {
            EXPECT_TRUE(said.contains(QStringLiteral("Estas casillas quedan vacías")));
            EXPECT_EQ(model->text(c.box), "");
        } else {
            EXPECT_TRUE(
                said.contains(QStringLiteral("Casilla %1: 777; calculada de nuevo: 0").arg(c.box)))
                << said.toStdString();
        }
        messages.clear();
        logic->conceptClicked(c.tick, true);
        ASSERT_TRUE(model->answers.chkConcepto.ticked(c.tick));
        EXPECT_TRUE(shownOnSomePage(*model, c.box));
        EXPECT_EQ(platform::vb::CDbl(model->text(c.box)).value_or(0), 0)
            << model->text(c.box).toStdString();
        logic->CmdCancelar_Click();
        messages.clear();
    }
}

// The answers tried on an opened declaration, to tell which hidden boxes
// they would show, leave it as it stood: every box (its amount and look),
// every other control, the answers, the form's flags, the tabs and scroll
// bars, and the values the questions set for the whole program; nothing
// is said. Answering "Si" to the rice producer's question shows its boxes
// in 12/1999; 336, whose row the period gives to 306, no answer shows;
// rectifying the income tax alone, "No" to the rectification shows the
// IGV tab; in 12/2015 neither the agrarian cooperative's "Si", which takes
// the special regime, nor its "No" after it, which leaves no regime and so
// no tab but the identification within reach, shows the special regime's
// farm area (516); a special-regime declaration stored as rectifying the
// fourth category alone opens rectifying nothing, which keeps the pages
// out of reach until a concept is ticked.
TEST_F(ReopenTest, TryingTheAnswersLeavesTheFormAsItStood) {
    const struct {
        const char* periodo;
        const char* marks;  // the concepts it rectifies, as box 871 holds them
        std::set<int> shown, hidden;
        int regime = renta::General;
    } cases[] = {
        {"199912", nullptr, {152, 180, 195}, {336}},
        {"202405", "01000", {100, 131}, {306}},
        {"201512", nullptr, {}, {516, 336}},
        {"202405", "00100", {100, 140, 302, 371}, {306}, renta::Especial},
    };
    auto everything = [this] {
        QStringList out;
        for (int n : kBoxNumbers) {
            const Box& b = model->box(n);
            out << QStringLiteral("%1 '%2' %3%4%5%6%7")
                       .arg(n)
                       .arg(b.text)
                       .arg(b.enabled)
                       .arg(b.locked)
                       .arg(b.visible)
                       .arg(b.notStored)
                       .arg(int(b.background));
        }
        // A control in its default state looks as one never set.
        for (const auto& [name, s] : model->controls.states())
            if (!(s == ControlState{}))
                out << QStringLiteral("%1 %2%3 '%4' '%5' %6 %7")
                           .arg(name)
                           .arg(s.enabled)
                           .arg(s.visible)
                           .arg(s.caption, s.text)
                           .arg(s.left.value_or(-1))
                           .arg(s.top.value_or(-1));
        Answers& a = model->answers;
        QString open;
        for (const auto& [name, g] : a.groups())
            for (int i = g->first(); i < g->first() + g->count(); ++i)
                open += g->enabled(i) ? '1' : '0';
        for (int k = 0; k < 5; ++k) open += a.chkConcepto.enabled(k) ? '1' : '0';
        const FormState& s = model->state;
        out << a.fingerprint() << open << s.sRegimenAnterior
            << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(s.bModificado)
                   .arg(s.bFormCargado)
                   .arg(s.bConvenio)
                   .arg(s.bRectificaCargada)
                   .arg(s.bCambioRegimen)
            << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(logic->tab1())
                   .arg(logic->tab2())
                   .arg(logic->hScroll)
                   .arg(logic->vsValue)
                   .arg(logic->vsMax)
            << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8%9%10%11")
                   .arg(gyZona)
                   .arg(gsTasaRer, gsCoefIgv, gsActividad, gsUbigeo)
                   .arg(gdCoefRenta)
                   .arg(gbFrontera)
                   .arg(gbEstGanMarzo)
                   .arg(gbEstGanJunio)
                   .arg(gbEstGanAbril)
                   .arg(gbEstGanJulio);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.periodo);
        const QString periodo = QLatin1String(c.periodo);
        savedWith(periodo, c.marks ? Rows{{"871", c.marks}} : Rows{}, c.regime);
        ASSERT_TRUE(modificar(periodo));
        messages.clear();
        QSet<int> boxes;
        for (int n : c.shown) boxes.insert(n);
        for (int n : c.hidden) boxes.insert(n);
        for (int n : boxes) ASSERT_FALSE(shownOnSomePage(*model, n)) << n;

        const QStringList before = everything();
        const QSet<int> shown = logic->shownByAnswers(boxes);
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
        for (int n : c.shown) EXPECT_TRUE(shown.contains(n)) << n;
        for (int n : c.hidden) EXPECT_FALSE(shown.contains(n)) << n;
    }
}

// A new declaration of the special regime, its net income (301) and box 331
// typed as a user types them, in every order: box 302 shows the payment on
// account of whichever of 312 (computed from 301) and 331 was written
// last, and Grabar stores it; reopened, the declaration names nothing and
// shows box 302 as stored (no row: empty), before and after 09/2008, from
// when the opening computes the special regime's payment on account
// again; Grabar then stores the rows of the first Grabar.
TEST_F(ReopenTest, ANewSpecialRegimeDeclarationShowsThePaymentItsReopeningShows) {
    using Typed = std::vector<std::pair<int, const char*>>;
    // Box 302 as the rows store it: the amount of 312, computed from 301 at
    // the special regime's rate (2.5 % in 01/2008 for the activity answered
    // "No", 1.5 % from 10/2008; none from 01/2013 to 12/2016, where the
    // unanswered cooperative question leaves 312 to the 301 assistant), or
    // the amount of 331.
    enum class Payment { Of312, Of331, None };
    const struct {
        const char* order;
        Typed typed;
        Payment payment;
        int amount;  // the last 301 typed, or 331's amount
    } orders[] = {
        {"331, then 301", {{331, "331"}, {301, "10000"}}, Payment::Of312, 10000},
        {"301, 331, then 301 corrected",
         {{301, "10000"}, {331, "331"}, {301, "20000"}},
         Payment::Of312,
         20000},
        {"301, then 331", {{301, "10000"}, {331, "331"}}, Payment::Of331, 331},
        {"331, 301, then 331 corrected",
         {{331, "331"}, {301, "10000"}, {331, "400"}},
         Payment::Of331,
         400},
        {"301, 331, then 331 emptied", {{301, "10000"}, {331, "331"}, {331, ""}}, Payment::None, 0},
    };
    for (const char* p : {"200801", "200812", "201210", "201512", "201708", "202003", "202101",
                          "202405", "202501"}) {
        const QString periodo = QLatin1String(p);
        const bool noComputed312 =
            periodo >= QLatin1String("201301") && periodo < QLatin1String("201701");
        const int rateInThousandths = periodo < QLatin1String("200810") ? 25 : 15;
        for (const auto& o : orders) {
            SCOPED_TRACE(std::string(p) + ": " + o.order);
            insert(QStringLiteral("DELETE FROM CAB"));
            insert(QStringLiteral("DELETE FROM DET"));
            prepare(periodo, renta::Especial);
            // From 01/2007 to 09/2008 the regime asks for the activity.
            if (periodo >= QLatin1String("200701") && periodo <= QLatin1String("200809"))
                model->answers.optAct.choose(No);
            logic->selectTab(TabStrip::SSTab1, 2);
            for (const auto& [n, text] : o.typed) typeInto(n, QLatin1String(text));
            QString payment;
            if (o.payment == Payment::Of331)
                payment = QString::number(o.amount);
            else if (o.payment == Payment::Of312 && !noComputed312)
                payment = QString::number(o.amount * rateInThousandths / 1000);
            EXPECT_EQ(model->text(302), payment);
            logic->CmdGrabar_Click();
            logic->CmdCancelar_Click();
            const auto rows = rowsOf(periodo);
            const auto row302 = rows.find(QStringLiteral("302"));
            EXPECT_EQ(row302 == rows.end() ? QString() : row302->second, payment);
            messages.clear();

            ASSERT_TRUE(modificar(periodo));
            EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
            EXPECT_EQ(model->text(302), payment);
            EXPECT_EQ(savedAsShownThenSettled(periodo), rows);
        }
    }
}

// A rectifying declaration of a month of the Ley 27804 credit: box 318
// takes the credit only while the income tax is among the concepts it
// rectifies, as the other boxes of the income tax's debt.
TEST_F(ReopenTest, Box318TakesTheCreditOnlyWhereTheIncomeTaxIsRectified) {
    const QString periodo = QStringLiteral("200310");
    prepareAndSave(periodo);
    ASSERT_TRUE(modificar(periodo));
    auto takesTyping = [this](int n) {
        return model->box(n).enabled && !model->box(n).locked && model->box(n).visible;
    };
    EXPECT_TRUE(takesTyping(318));
    Answers& a = model->answers;
    a.OptRectifica.choose(Si);
    a.chkConcepto.setTicked(0, true);
    EXPECT_FALSE(takesTyping(318));
    EXPECT_FALSE(takesTyping(303));
    a.chkConcepto.setTicked(1, true);
    EXPECT_TRUE(takesTyping(318));
    EXPECT_TRUE(takesTyping(303));
}

// The values the form keeps program-wide as a run of the program starts.
void asTheProgramStarts() {
    gbEstGanMarzo = gbEstGanJunio = gbEstGanAbril = gbEstGanJulio = false;
    gsUit.clear();
    gyZona = 0;
    gsCoefIgv.clear();
}

// Declarations one after another in one run: each opens, names and stores
// what it does as the first of a run, and a saved one what it stored,
// whatever the declaration before it set: the profit-and-loss question of its income-tax tab (as of
// 31 July for 09/2019 and 10/2019, as of 30 April for 05/2024) and the tax unit of its period, the
// zone of the special regime (10/2005), the IGV proportion of box 173 (06/2002):
// - a General 01/2021 declaration with 301 typed (302, 304, 312 and 324 at
//   1,500), opened and saved again;
// - a General 08/2017 declaration whose question was answered "No" (843 =
//   0), opened and saved again;
// - a new MYPE 12/2018 declaration, its limit answered "No" (which answers
//   the question "No") and saved from the identification tab, as it was
//   tried;
// - a MYPE 11/2018 declaration an earlier build stored with its limit
//   answered "No", 301 above 300 tax units and a coefficient in 380, opened
//   and saved: the opening computes 312 (1 % of 301) and box 302 with it;
// - a new Amazonía 11/2005 declaration saved without a location (box 315
//   by the zone);
// - a General 10/2012 declaration with 301 and the coefficient 380 typed,
//   its question (as of 30 June) unanswered: 312 by the coefficient (500,
//   below the percentage's 2,000), opened and saved again;
// - a new General 07/2002 declaration, "Si" to non-taxed sales and box 110
//   typed (its tax by the proportion, 111).
TEST_F(ReopenTest, ADeclarationOpensAndSavesAsTheFirstOfTheRunWhateverCameBefore) {
    // What the user is told, what the boxes show before Grabar, what
    // Grabar stores.
    struct Outcome {
        QStringList told;
        std::map<int, QString> shown;
        std::map<QString, QString> rows;
    };
    auto shown = [this] {
        std::map<int, QString> texts;
        for (int n : kBoxNumbers) texts[n] = model->text(n);
        return texts;
    };
    auto told = [this] {
        QStringList out;
        for (const auto& box : messages.shown()) out << box.prompt;
        messages.clear();
        return out;
    };
    auto fresh = [this](const QString& periodo) {
        for (const char* table : {"CAB", "DET", "COEF"})
            insert(QStringLiteral("DELETE FROM %1 WHERE periodo = ?").arg(QLatin1String(table)),
                   {periodo});
    };
    auto saveAndLeave = [this] {
        logic->CmdGrabar_Click();
        logic->CmdCancelar_Click();
        messages.clear();
    };
    auto newSaved = [&](const char* periodo, int regime) {
        fresh(QLatin1String(periodo));
        prepare(QLatin1String(periodo), regime);
        saveAndLeave();
    };
    // A new declaration: the taxpayer, the period and the answers clicked on
    // the identification tab.
    using Clicks = std::vector<std::pair<OptionGroup Answers::*, int>>;
    auto startWith = [&](const char* periodo, const Clicks& clicks) {
        fresh(QLatin1String(periodo));
        startNew(QLatin1String(periodo));
        for (const auto& [group, index] : clicks)
            logic->optionClicked(model->answers.*group, index);
    };
    auto restore = [this](const QString& periodo, const std::map<QString, QString>& rows) {
        insert(QStringLiteral("DELETE FROM DET WHERE periodo = ?"), {periodo});
        for (const auto& [box, value] : rows) store(periodo, box, value);
    };

    // The saved declarations, and their rows as Grabar stored them.
    prepare(QStringLiteral("202101"), renta::General);
    logic->selectTab(TabStrip::SSTab1, 2);
    typeInto(301, QStringLiteral("100000"));
    saveAndLeave();
    const auto rows202101 = rowsOf(QStringLiteral("202101"));
    prepare(QStringLiteral("201708"), renta::General);
    logic->selectTab(TabStrip::SSTab1, 2);
    logic->optionClicked(model->answers.OptConv, No);
    saveAndLeave();
    const auto rows201708 = rowsOf(QStringLiteral("201708"));
    prepare(QStringLiteral("201811"), renta::Mype);
    logic->optionClicked(model->answers.OptLimite, No);
    saveAndLeave();
    store(QStringLiteral("201811"), QStringLiteral("301"), QStringLiteral("2000000"));
    store(QStringLiteral("201811"), QStringLiteral("380"), QStringLiteral("0.5"));
    const auto rows201811 = rowsOf(QStringLiteral("201811"));
    prepare(QStringLiteral("201210"), renta::General);
    logic->selectTab(TabStrip::SSTab1, 2);
    typeInto(301, QStringLiteral("100000"));
    coefficientWindow(500, 100000);
    saveAndLeave();
    const auto rows201210 = rowsOf(QStringLiteral("201210"));
    // 06/2002: "Si" to non-taxed sales, and the sales of 05/2002 that give
    // its proportion of 0.5.
    savedWith(QStringLiteral("200206"), {{"866", "1"}, {"173", "0.5000"}});
    insert(
        QStringLiteral("INSERT INTO COEF (tip_doc_d, doc_id_d, periodo, formulario, "
                       "per_dec_mto, mto_ven_nac, mto_exporta, mto_ven_nogra) VALUES (6, "
                       "'20501234568', '200206', '0985', '200205', '100', '0', '100')"));

    const struct {
        const char* before;
        std::function<void()> run;
    } before[] = {
        {"a new General 09/2019", [&] { newSaved("201909", renta::General); }},
        {"a new MYPE 10/2019", [&] { newSaved("201910", renta::Mype); }},
        {"a new General 05/2024", [&] { newSaved("202405", renta::General); }},
        {"a new Especial 10/2005", [&] { newSaved("200510", renta::Especial); }},
        {"the 06/2002 declaration opened",
         [&] {
             EXPECT_TRUE(modificar(QStringLiteral("200206")));
             logic->CmdCancelar_Click();
             messages.clear();
         }},
    };
    auto openedAndSaved = [&](const char* periodo, const std::map<QString, QString>& rows) {
        restore(QLatin1String(periodo), rows);
        EXPECT_TRUE(modificar(QLatin1String(periodo)));
        Outcome o{told(), shown(), {}};
        saveAndLeave();
        o.rows = rowsOf(QLatin1String(periodo));
        return o;
    };
    auto savedNew = [&](const char* periodo) {
        Outcome o{told(), shown(), {}};
        saveAndLeave();
        o.rows = rowsOf(QLatin1String(periodo));
        return o;
    };
    // Each declaration, and the indices in `before` of the ones that set
    // what it reads.
    const struct {
        const char* declaration;
        std::vector<int> after;
        std::function<Outcome()> run;
    } declarations[] = {
        {"the General 01/2021 opened and saved",
         {0, 1},
         [&] { return openedAndSaved("202101", rows202101); }},
        {"the General 08/2017 opened and saved",
         {2},
         [&] { return openedAndSaved("201708", rows201708); }},
        {"a new MYPE 12/2018 saved",
         {0, 2},
         [&] {
             startWith("201812", {{&Answers::optRenta, renta::Mype},
                                  {&Answers::optDl885, No},
                                  {&Answers::OptLimite, No}});
             return savedNew("201812");
         }},
        {"the MYPE 11/2018 opened and saved",
         {0},
         [&] { return openedAndSaved("201811", rows201811); }},
        {"a new Amazonía 11/2005 saved",
         {3},
         [&] {
             startWith("200511", {{&Answers::optRenta, renta::Amazonia}});
             return savedNew("200511");
         }},
        {"the General 10/2012 opened and saved",
         {2},
         [&] { return openedAndSaved("201210", rows201210); }},
        {"a new General 07/2002 saved",
         {4},
         [&] {
             startWith("200207", {{&Answers::optRenta, renta::General},
                                  {&Answers::optDl885, No},
                                  {&Answers::optGra, Si}});
             typeInto(110, QStringLiteral("1000"));
             return savedNew("200207");
         }},
    };
    std::vector<Outcome> first;
    for (const auto& d : declarations) {
        SCOPED_TRACE(d.declaration);
        asTheProgramStarts();
        const Outcome alone = first.emplace_back(d.run());
        for (int i : d.after) {
            const auto& b = before[i];
            SCOPED_TRACE(std::string("after ") + b.before);
            asTheProgramStarts();
            b.run();
            const Outcome after = d.run();
            EXPECT_EQ(after.told, alone.told);
            EXPECT_EQ(after.shown, alone.shown);
            EXPECT_EQ(after.rows, alone.rows);
        }
    }
    // The first of a run: the first two open silently and keep their
    // payment on account and their answer; the new MYPE one, saved without
    // entering its income-tax tab, stores the answer "No" its limit's "No"
    // gave the question that tab asks, as it does saved from that tab; the
    // MYPE 11/2018 one names 302 with the amounts it computes.
    EXPECT_EQ(first[0].told, QStringList());
    for (const char* box : {"302", "304", "312", "324"})
        EXPECT_EQ(first[0].rows.at(QLatin1String(box)), "1500") << box;
    EXPECT_EQ(first[1].told, QStringList());
    EXPECT_EQ(first[1].rows.at(QStringLiteral("843")), "0");
    for (const char* box : {"837", "838", "839"}) {
        EXPECT_FALSE(first[1].rows.count(QLatin1String(box))) << box;
        EXPECT_FALSE(first[2].rows.count(QLatin1String(box))) << box;
    }
    EXPECT_EQ(first[2].rows.at(QStringLiteral("843")), "0");
    ASSERT_EQ(first[3].told.size(), 1);
    EXPECT_TRUE(first[3].told[0].contains(QStringLiteral(
        "Casilla 302: 20,000\nCasilla 304: 20,000\nCasilla 312: 20,000\nCasilla 324: 20,000")))
        << first[3].told[0].toStdString();
    EXPECT_EQ(first[3].rows.at(QStringLiteral("302")), "20000");
    EXPECT_EQ(first[5].told, QStringList());
    for (const char* box : {"302", "312"})
        EXPECT_EQ(first[5].rows.at(QLatin1String(box)), "500") << box;
}

// A new declaration's payment on account, given in the window's own order
// and in other orders of the same steps: the regime, its Ley 27360 answer
// "No", the third-category answer "No" and the location (Iquitos for the
// Amazonía, zone 2; Tacna for the frontier, zone 1) on the identification
// tab; the MYPE limit and the income-statement answer on the income-tax
// tab; box 301 typed as 100,000; Grabar. Every order that ends with the
// same answers and amounts shows and stores what the window's own order
// (the identification tab's answers, then the income-tax tab's answers,
// then the amounts) shows and stores, and its payment (302, 304, 312, 324)
// is 301 times the regime's percentage, or nothing where the period's
// income-statement question takes the coefficient (none is typed):
// - the percentages: General 1.50 %, Amazonía in zone 2 0.30 %, the
//   frontier in zone 1 0.50 %, the stability agreement 2.00 %, MYPE above
//   its limit 1.50 %; MYPE below its limit pays its rate of 1 %, and
//   nothing when it answers "Si" from August to December;
// - the question as of 30 June (July to December before 2013) and as of
//   31 July (August to December from 2013) takes the percentage only for
//   "No"; as of 30 April (May to July), for "No" or no answer.
// Each declaration then opens without a message and Grabar stores its rows
// again, in the same run (the window's own order also after a fresh
// start). An Amazonía declaration given no location yet (the
// identification tab is not left without one) computes the percentage of
// no location's zone, 0.30 %, whichever regime came before.
TEST_F(ReopenTest, ThePaymentOnAccountIsTheSameInEveryOrderOfTheSameSteps) {
    // Hundreds of saves: the file stays unsynced.
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    enum Step { Ident, Income, Back, Limit, Answer, Amount, Especial, Save };
    const struct {
        const char* name;
        std::vector<Step> steps;
        bool mypeOnly = false;
        bool nothingOnIncomeTab = false;  // only where no income-tax answer is given
        // Not for MYPE (the special regime clears its limit, answered on the
        // income-tax tab) nor where the special regime empties box 301 (its
        // cooperative question unanswered, 2013 to 2016).
        bool keepsAnswersOfTheIncomeTab = false;
    } orders[] = {
        {"the window's own order", {Ident, Income, Limit, Answer, Amount, Save}},
        {"301 before the answer", {Ident, Income, Limit, Amount, Answer, Save}},
        {"Grabar on the identification tab", {Ident, Income, Limit, Answer, Amount, Back, Save}},
        {"the regime clicked to Especial and back after the answer",
         {Ident, Income, Limit, Answer, Back, Especial, Ident, Income, Limit, Answer, Amount,
          Save}},
        {"301 typed, the regime clicked to Especial and back, Grabar there",
         {Ident, Income, Limit, Answer, Amount, Back, Especial, Ident, Save},
         false,
         false,
         true},
        {"301 typed as Especial, the regime changed, the income-tax tab again",
         {Especial, Income, Amount, Back, Ident, Income, Limit, Answer, Save}},
        {"301 typed as Especial, the regime changed, Grabar there",
         {Especial, Income, Amount, Back, Ident, Save},
         false,
         true},
        {"the limit answered after 301", {Ident, Income, Amount, Limit, Answer, Save}, true},
    };
    constexpr int kNone = -1;
    struct Case {
        const char* periodo;
        int regime;
        const char* place;  // the location of a zone regime
        int limit;          // the MYPE limit's answer
        std::vector<int> answers;
    };
    const std::vector<int> all = {kNone, No, Si};
    const Case cases[] = {
        {"201210", renta::General, nullptr, kNone, all},
        {"201210", renta::Amazonia, "160101", kNone, all},
        {"201210", renta::Frontera, "230101", kNone, all},
        {"201210", renta::Convenio, nullptr, kNone, all},
        {"201510", renta::General, nullptr, kNone, all},
        {"201510", renta::Amazonia, "160101", kNone, all},
        {"201812", renta::General, nullptr, kNone, all},
        {"201812", renta::Frontera, "230101", kNone, all},
        {"202109", renta::General, nullptr, kNone, all},
        {"202109", renta::Amazonia, "160101", kNone, all},
        {"202109", renta::Convenio, nullptr, kNone, all},
        {"202405", renta::General, nullptr, kNone, all},
        {"202405", renta::Convenio, nullptr, kNone, all},
        {"202611", renta::General, nullptr, kNone, all},
        {"202611", renta::Frontera, "230101", kNone, all},
        // Below its limit from August the limit's "No" answers the
        // question "No"; from May to July it closes the question.
        {"201708", renta::Mype, nullptr, No, {No, Si}},
        {"201708", renta::Mype, nullptr, Si, all},
        {"201812", renta::Mype, nullptr, No, {No, Si}},
        {"202109", renta::Mype, nullptr, Si, all},
        {"202405", renta::Mype, nullptr, No, {kNone}},
        {"202405", renta::Mype, nullptr, Si, all},
        {"202611", renta::Mype, nullptr, No, {No, Si}},
        {"202611", renta::Mype, nullptr, Si, all},
    };
    // The payment on account the rates give.
    auto payment = [](const Case& c, int answer) {
        const QString p = QLatin1String(c.periodo);
        const int month = p.right(2).toInt();
        if (c.regime == renta::Mype && c.limit == No) return month >= 8 && answer == Si ? 0 : 1000;
        bool percentage = true;
        if (p < QLatin1String("201301"))
            percentage = month < 4 || answer == No;
        else if (month >= 5 && month <= 7)
            percentage = answer != Si;
        else if (month >= 8)
            percentage = answer == No;
        if (!percentage) return 0;
        switch (c.regime) {
            case renta::Amazonia:
                return 300;  // zone 2, as without a location
            case renta::Frontera:
                return 500;
            case renta::Convenio:
                return 2000;
            default:
                return 1500;
        }
    };
    auto click = [this](OptionGroup& g, int index) {
        EXPECT_TRUE(takesClick(g, index)) << "option " << index;
        logic->optionClicked(g, index);
    };
    auto shownBoxes = [this] {
        std::map<int, QString> texts;
        for (int n : kBoxNumbers) texts[n] = model->text(n);
        return texts;
    };
    // The reminder the answer "Si" gives from May to July.
    const QString reminder = QStringLiteral(
        "Recuerde que el coeficiente a utilizar no puede ser menor al determinado en la "
        "declaración jurada anual del ejercicio anterior, en aplicación del artículo 85° de la "
        "ley del impuesto a la renta.");
    for (const Case& c : cases) {
        const QString periodo = QLatin1String(c.periodo);
        for (int answer : c.answers) {
            std::map<int, QString> wantShown;
            std::map<QString, QString> wantRows;
            for (const auto& o : orders) {
                if (o.mypeOnly && c.regime != renta::Mype) continue;
                if (o.nothingOnIncomeTab && (answer != kNone || c.regime == renta::Mype)) continue;
                if (o.keepsAnswersOfTheIncomeTab &&
                    (c.regime == renta::Mype ||
                     (periodo >= QLatin1String("201301") && periodo <= QLatin1String("201612"))))
                    continue;
                SCOPED_TRACE(QStringLiteral("%1 regime %2 limit %3 answer %4: %5")
                                 .arg(periodo)
                                 .arg(c.regime)
                                 .arg(c.limit)
                                 .arg(answer)
                                 .arg(QLatin1String(o.name))
                                 .toStdString());
                for (const char* table : {"CAB", "DET", "COEF_RTA"})
                    insert(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
                startNew(periodo);
                Answers& a = model->answers;
                for (Step step : o.steps) {
                    switch (step) {
                        case Ident:
                            click(a.optRenta, c.regime);
                            if (takesClick(a.optDl885, No) && !a.optDl885.is(No))
                                click(a.optDl885, No);
                            if (takesClick(a.optTercera, No) && !a.optTercera.answered())
                                click(a.optTercera, No);
                            if (c.place) {
                                port.modal = [code = QLatin1String(c.place)](ModalWindow) {
                                    gsUbigeo = code;
                                    gsDesUbigeo = DescUbigeo(gsUbigeo);
                                    return u' ' + QString::number(gyZona);
                                };
                                logic->locationClicked();
                                port.modal = nullptr;
                            }
                            break;
                        case Income:
                            logic->selectTab(TabStrip::SSTab1, 2);
                            break;
                        case Back:
                            logic->selectTab(TabStrip::SSTab1, 0);
                            break;
                        case Limit:
                            if (c.regime == renta::Mype) click(a.OptLimite, c.limit);
                            break;
                        case Answer:
                            if (answer != kNone && !a.OptConv.is(answer)) click(a.OptConv, answer);
                            break;
                        case Amount:
                            typeInto(301, QStringLiteral("100000"));
                            break;
                        case Especial:
                            click(a.optRenta, renta::Especial);
                            break;
                        case Save:  // Grabar, below, on the tab in front
                            break;
                    }
                }
                EXPECT_EQ(a.optRenta.chosen(), c.regime);
                EXPECT_EQ(a.OptConv.chosen(), answer);
                const std::map<int, QString> shown = shownBoxes();
                if (wantShown.empty()) {
                    wantShown = shown;
                    const int due = payment(c, answer);
                    const QString amount = due >= 1000
                                               ? QStringLiteral("%1,%2")
                                                     .arg(due / 1000)
                                                     .arg(due % 1000, 3, 10, QLatin1Char('0'))
                                               : QString::number(due);
                    for (int n : {302, 304, 312, 324}) EXPECT_EQ(model->text(n), amount) << n;
                }
                for (const auto& [n, text] : shown) EXPECT_EQ(text, wantShown.at(n)) << "box " << n;
                for (const auto& m : messages.shown())
                    EXPECT_EQ(m.prompt, reminder) << m.prompt.toStdString();
                messages.clear();
                logic->CmdGrabar_Click();
                logic->CmdCancelar_Click();
                messages.clear();
                const auto rows = rowsOf(periodo);
                // The window's own order is opened after a fresh start too.
                const bool first = wantRows.empty();
                if (first) wantRows = rows;
                EXPECT_EQ(rows, wantRows);
                for (bool freshStart : {true, false}) {
                    if (freshStart && !first) continue;
                    if (freshStart) asTheProgramStarts();
                    ASSERT_TRUE(opensSilently(periodo));
                    logic->CmdGrabar_Click();
                    logic->CmdCancelar_Click();
                    messages.clear();
                    EXPECT_EQ(rowsOf(periodo), rows);
                }
            }
        }
    }
    for (bool throughEspecial : {false, true}) {
        SCOPED_TRACE(throughEspecial ? "Amazonía after Especial" : "Amazonía");
        fresh(QStringLiteral("201210"));
        if (throughEspecial) click(model->answers.optRenta, renta::Especial);
        click(model->answers.optRenta, renta::Amazonia);
        // No place yet: the payment stands as it was until one is chosen.
        EXPECT_EQ(model->text(315), "");
        EXPECT_EQ(gyZona, 0);
        EXPECT_TRUE(choosePlace("160101"));
        EXPECT_EQ(model->text(315), "0.30");
        logic->CmdCancelar_Click();
        messages.clear();
    }
}

// The payment on account (302, 304, 312, 324), its percentage (315) and its
// coefficient (380) are a function of what the declaration holds: the
// period, the regime, 301, the answers (Ley 27360, the MYPE limit, the
// income-statement question, the payment system before August 2012), the
// location, and the determined tax and net income given to box 380's
// window. Each case is given first in the window's own order (the
// identification tab's answers and the location; then on the income-tax
// tab the payment system, the limit, the income-statement answer, box
// 380's window and box 301 = 100,000; Grabar), checked against the rates,
// then in seeded generated orders of the same steps: regimes clicked
// through others before the last one (with answers, places, 301 and the
// window given under them, and a first save and opening), each answer
// clicked one or more times before its last value, the Ley 27360 answer
// changed on the identification tab after the amounts, box 380's window
// used before or after the answers, Grabar on either tab. Every order shows
// and stores what the window's own order does (the window's figures
// included), and opens silently and stores the same again.
//
// The coefficient the window gives: the determined tax over the net income
// in four decimals, times the year's factor under the Ley 27360 answer "No"
// (2015 General 0.9333; 2017 and January-February 2018 General 1.0536, MYPE
// 0.8), except from May with the income-statement answer "Si". The
// payment: 301 times the percentage or the coefficient as the period's
// question takes them (the larger where it takes both); before August
// 2012 under the coefficient system 301 times the coefficient, times 0.2 in
// zone 2 before March 2000; MYPE below its limit its rate of 1 %, and with
// its limit unanswered the same.
TEST_F(ReopenTest, ThePaymentAndItsCoefficientAreTheSameInEveryGeneratedOrder) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    constexpr int kNone = -1;
    struct Figures {
        int tax, income;
    };
    struct Case {
        const char* periodo;
        int regime;
        const char* place;
        int system;  // Opt_A before 201208
        int ley;
        int limit;
        int answer;
        std::optional<Figures> figures;
        const char* coefficient;  // 380 as the rates give it
        const char* percentage;   // 315
        const char* payment;
        int resolution = kNone;  // the approved suspension's answer
    };
    const Figures f1250{1250, 100000}, f3000{3000, 100000}, f2000{2000, 100000};
    const Case cases[] = {
        // The issue's: the plain coefficient from May with "Si".
        {"201708", renta::General, nullptr, kNone, No, kNone, Si, f1250, "0.0125", "1.50", "1,250"},
        {"201706", renta::General, nullptr, kNone, No, kNone, Si, f1250, "0.0125", "1.50", "1,250"},
        // 1250 / 100000 = 0.0125, x 0.9333 = 0.0117; as of 31 July with no
        // answer the coefficient alone.
        {"201510", renta::General, nullptr, kNone, No, kNone, kNone, f1250, "0.0117", "1.50",
         "1,170"},
        // 0.0300 x 1.0536 = 0.0316, above 1.50 %.
        {"201801", renta::General, nullptr, kNone, No, kNone, kNone, f3000, "0.0316", "1.50",
         "3,160"},
        {"201708", renta::Mype, nullptr, kNone, No, Si, Si, f1250, "0.0125", "1.50", "1,250"},
        // 0.0300 x 0.9333 = 0.0280 against 1.50 %.
        {"201508", renta::General, nullptr, kNone, No, kNone, No, f3000, "0.0280", "1.50", "2,800"},
        // Ley 27360 "Si": no factor, 0.80 %.
        {"201708", renta::General, nullptr, kNone, Si, kNone, No, f1250, "0.0125", "0.80", "1,250"},
        // MYPE 2017 above its limit: 0.0125 x 0.8 = 0.0100 against 1.50 %.
        {"201709", renta::Mype, nullptr, kNone, No, Si, No, f1250, "0.0100", "1.50", "1,500"},
        // The MYPE limit "Si" with the question unanswered: the coefficient
        // alone, none given.
        {"201708", renta::Mype, nullptr, kNone, No, Si, kNone, std::nullopt, "0.0000", "1.50", "0"},
        {"201812", renta::Mype, nullptr, kNone, No, Si, kNone, std::nullopt, "0.0000", "1.50", "0"},
        {"202109", renta::Mype, nullptr, kNone, kNone, Si, kNone, std::nullopt, "0.0000", "1.50",
         "0"},
        {"202611", renta::Mype, nullptr, kNone, kNone, Si, kNone, std::nullopt, "0.0000", "1.50",
         "0"},
        // Below the limit from May to July: 1 %.
        {"201705", renta::Mype, nullptr, kNone, No, No, kNone, std::nullopt, "", "1.0", "1,000"},
        {"202006", renta::Mype, nullptr, kNone, No, No, kNone, std::nullopt, "", "1.0", "1,000"},
        {"202407", renta::Mype, nullptr, kNone, kNone, No, kNone, std::nullopt, "", "1.0", "1,000"},
        // The limit unanswered: 1 %, no percentage.
        {"201705", renta::Mype, nullptr, kNone, No, kNone, kNone, std::nullopt, "", "", "1,000"},
        {"201812", renta::Mype, nullptr, kNone, No, kNone, kNone, std::nullopt, "", "", "1,000"},
        // The coefficient system in zone 2 before March 2000: 0.0125 x
        // 100,000 x 0.2; no percentage.
        {"199912", renta::Amazonia, "160101", 1, kNone, kNone, kNone, f1250, "0.0125", "", "250"},
        // Against 0.30 % in zone 2, 0.50 % on the frontier, 2.00 % under the
        // agreement, 1.50 % General in 2012.
        {"201510", renta::Amazonia, "160101", kNone, kNone, kNone, No, f1250, "0.0125", "0.30",
         "1,250"},
        {"202611", renta::Frontera, "230101", kNone, kNone, kNone, Si, f1250, "0.0125", "0.50",
         "1,250"},
        {"202405", renta::Convenio, nullptr, kNone, kNone, kNone, kNone, f1250, "0.0125", "2.00",
         "2,000"},
        {"201210", renta::General, nullptr, kNone, No, kNone, No, f2000, "0.0200", "1.50", "2,000"},
        // MYPE above its limit with an approved suspension: no payment.
        {"201706", renta::Mype, nullptr, kNone, No, Si, kNone, std::nullopt, "0.0000", "0", "0",
         Si},
        {"202006", renta::Mype, nullptr, kNone, No, Si, kNone, std::nullopt, "0.0000", "0", "0",
         Si},
        {"202405", renta::Mype, nullptr, kNone, kNone, Si, kNone, std::nullopt, "0.0000", "0", "0",
         Si},
        // MYPE, its limit unanswered: 1 %.
        {"202407", renta::Mype, nullptr, kNone, kNone, kNone, kNone, std::nullopt, "", "", "1,000"},
        // The percentage system before August 2012: 2 % General, 0.40 % in
        // zone 2.
        {"201005", renta::General, nullptr, 2, No, kNone, kNone, std::nullopt, "", "2.00", "2,000"},
        {"199912", renta::Amazonia, "160101", 2, kNone, kNone, kNone, std::nullopt, "", "0.40",
         "400"},
        // 0.0300 x 0.9333 = 0.0280 against 1.50 % in February 2015.
        {"201502", renta::General, nullptr, kNone, No, kNone, kNone, f3000, "0.0280", "1.50",
         "2,800"},
        // MYPE above its limit by the coefficient: 0.0125 from August with
        // no income statement the coefficient alone; in 2017 x 0.8, in June
        // the larger of it and 1.50 %.
        {"202611", renta::Mype, nullptr, kNone, kNone, Si, kNone, f1250, "0.0125", "1.50", "1,250"},
        {"201706", renta::Mype, nullptr, kNone, No, Si, kNone, f1250, "0.0100", "1.50", "1,500"},
        {"201708", renta::Mype, nullptr, kNone, No, Si, kNone, f3000, "0.0240", "1.50", "2,400"},
    };
    int differing = 0;  // the orders that store another payment
    const char* places[] = {"160101", "230101"};
    // The form of the moment: an opening makes another.
    auto A = [this]() -> Answers& { return model->answers; };
    std::mt19937 random(78);
    auto draw = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

    auto shownBoxes = [this] {
        std::map<int, QString> texts;
        for (int n : kBoxNumbers) texts[n] = model->text(n);
        return texts;
    };

    // The window's own order of each case: what it shows and stores.
    std::map<const Case*, std::pair<std::map<int, QString>, std::map<QString, QString>>> own;
    for (const Case& c : cases) {
        const QString periodo = QLatin1String(c.periodo);
        const int month = periodo.right(2).toInt();
        std::vector<int> regimes = {renta::General, renta::Especial, renta::Amazonia,
                                    renta::Frontera};
        if (periodo >= QLatin1String("201208")) regimes.push_back(renta::Convenio);
        if (periodo >= QLatin1String("201701")) regimes.push_back(renta::Mype);
        std::vector<int> others;
        for (int r : regimes)
            if (r != c.regime) others.push_back(r);
        // The last limit click clears the income-statement answer: its
        // earlier clicks may come before it.
        const bool limitClears =
            c.regime == renta::Mype &&
            ((c.limit == No && month >= 5 && month <= 7) || (c.limit == Si && month >= 8));

        std::map<int, QString> wantShown;
        std::map<QString, QString> wantRows;
        constexpr int kOrders = 7;
        for (int order = 0; order <= kOrders; ++order) {
            const bool reference = order == 0;
            SCOPED_TRACE(QStringLiteral("%1 regime %2 ley %3 limit %4 answer %5 order %6")
                             .arg(periodo)
                             .arg(c.regime)
                             .arg(c.ley)
                             .arg(c.limit)
                             .arg(c.answer)
                             .arg(order)
                             .toStdString());
            for (const char* table : {"CAB", "DET", "COEF_RTA"})
                insert(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            startNew(periodo);
            QStringList steps;  // what this order did, for the failure's trace

            // Under other regimes first: answers, places, the amounts and
            // the window, a save and an opening.
            if (!reference) {
                const int noise = 1 + draw(4);
                for (int i = 0; i < noise; ++i) {
                    tab(0);
                    const int r = draw(3) == 0 ? c.regime : others[draw(int(others.size()))];
                    click(A().optRenta, r);
                    steps << QStringLiteral("regime %1").arg(r);
                    if (draw(2)) {
                        const int v = draw(2);
                        click(A().optDl885, v);
                        steps << QStringLiteral("ley %1").arg(v);
                    }
                    if (takesClick(A().optTercera, No) && !A().optTercera.answered())
                        click(A().optTercera, No);
                    if (draw(2)) {
                        const char* place = draw(2) ? places[draw(2)] : c.place;
                        if (place) choosePlace(place);
                    }
                    if (draw(2) == 0) continue;
                    tab(2);
                    steps << QStringLiteral("income tab");
                    // A limit's "No" from August answers the question.
                    if ((c.answer != kNone || limitClears) && draw(2)) {
                        const int v = draw(2);
                        click(A().OptLimite, v);
                        steps << QStringLiteral("limit %1").arg(v);
                    }
                    if (c.answer != kNone && draw(2)) {
                        const int v = draw(2);
                        click(A().OptConv, v);
                        steps << QStringLiteral("answer %1").arg(v);
                    }
                    if (c.system != kNone && draw(2)) {
                        const int v = 1 + draw(2);
                        click(A().Opt_A, v);
                        steps << QStringLiteral("system %1").arg(v);
                    }
                    if (c.resolution != kNone && draw(2)) {
                        const int v = draw(2);
                        click(A().OptResSusRenta, v);
                        steps << QStringLiteral("resolution %1").arg(v);
                    }
                    if (c.figures && draw(2) &&
                        coefficientWindow(c.figures->tax, c.figures->income))
                        steps << "window";
                    if (draw(2)) {
                        type301();
                        steps << "301";
                    }
                    if (i == 0 && draw(3) == 0) {
                        logic->CmdGrabar_Click();
                        messages.clear();
                        if (db().scalar(QStringLiteral("SELECT count(*) FROM CAB")).toInt() == 1) {
                            logic->CmdCancelar_Click();
                            messages.clear();
                            ASSERT_TRUE(modificar(periodo));
                            messages.clear();
                            steps << "saved and opened";
                        }
                    }
                }
                // The last regime is a click that changes the regime.
                tab(0);
                if (A().optRenta.is(c.regime))
                    click(A().optRenta, others[draw(int(others.size()))]);
            }
            tab(0);
            click(A().optRenta, c.regime);
            steps << QStringLiteral("regime %1").arg(c.regime);
            auto leyClicks = [&](int extra) {
                if (c.ley == kNone) return;
                for (int i = 0; i < extra; ++i) click(A().optDl885, draw(2));
                click(A().optDl885, c.ley);
                steps << QStringLiteral("ley x%1").arg(extra + 1);
            };
            leyClicks(reference ? 0 : draw(3));
            if (takesClick(A().optTercera, No) && !A().optTercera.answered())
                click(A().optTercera, No);
            if (c.place) {
                if (!reference && draw(2)) choosePlace(places[draw(2)]);
                choosePlace(c.place);
            }
            tab(2);
            if (c.system != kNone) {
                // The other system first, sometimes with 301 typed under it.
                if (!reference && draw(2)) {
                    click(A().Opt_A, 3 - c.system);
                    steps << QStringLiteral("system %1").arg(3 - c.system);
                    if (draw(2)) {
                        type301();
                        steps << "301";
                    }
                }
                click(A().Opt_A, c.system);
                steps << QStringLiteral("system %1").arg(c.system);
            }

            // The income-tax tab's steps: the limit's clicks, then the
            // answer's (some before the limit's last where that clears it),
            // the window after the limit's last, 301, and the Ley 27360
            // answer given again, in a random interleaving.
            std::vector<std::function<void()>> chain;  // in this order
            std::vector<std::function<void()>> loose;  // anywhere
            std::vector<int> limits;
            bool windowGiven = false;
            if (c.limit != kNone) {
                const int extra = reference ? 0 : draw(3);
                int v = (c.limit + extra) % 2;  // alternating, ending at the limit
                for (int i = 0; i <= extra; ++i, v = 1 - v) limits.push_back(v);
            }
            auto answerClicks = [&](int count, std::optional<int> last) {
                for (int i = 0; i < count; ++i) {
                    const int v = (i == count - 1 && last) ? *last : draw(2);
                    chain.push_back([&, v] {
                        click(A().OptConv, v);
                        steps << QStringLiteral("answer %1").arg(v);
                    });
                }
            };
            for (size_t i = 0; i < limits.size(); ++i) {
                if (i + 1 == limits.size() && limitClears && !reference && draw(2))
                    answerClicks(1 + draw(2), std::nullopt);
                chain.push_back([&, v = limits[i]] {
                    click(A().OptLimite, v);
                    steps << QStringLiteral("limit %1").arg(v);
                });
            }
            if (c.resolution != kNone)
                for (int i = 0, n = reference ? 1 : 1 + draw(3); i < n; ++i)
                    chain.push_back([&, v = i == n - 1 ? c.resolution : draw(2)] {
                        click(A().OptResSusRenta, v);
                        steps << QStringLiteral("resolution %1").arg(v);
                    });
            // The window may come before the limit's answer too: its
            // figures count once the answer leaves the coefficient to it.
            const size_t afterLimit = reference || draw(2) ? chain.size() : 0;
            if (c.answer != kNone) answerClicks(reference ? 1 : 1 + draw(3), c.answer);
            if (c.figures)
                chain.insert(
                    chain.begin() +
                        static_cast<std::ptrdiff_t>(
                            reference ? chain.size()
                                      : afterLimit + draw(int(chain.size() - afterLimit) + 1)),
                    [&] {
                        // The coefficient given before stands: not
                        // given again.
                        if (!reference && !model->Vacio(380) && gdImpuestoDet == c.figures->tax &&
                            gdIngresoNeto == c.figures->income && draw(2)) {
                            windowGiven = true;
                            return;
                        }
                        // Before the limit's answer the box may be closed:
                        // the window is used once it opens.
                        if (!coefficientWindow(c.figures->tax, c.figures->income)) return;
                        windowGiven = true;
                        steps << "window";
                    });
            loose.push_back([&] {
                if (!reference && model->Vale(301) == 100000 && draw(2)) return;
                if (type301()) steps << "301";
            });
            if (!reference && c.figures && draw(3) == 0)
                loose.push_back([&] {
                    if (!coefficientWindow(c.figures->tax, c.figures->income)) return;
                    windowGiven = true;
                    steps << "window again";
                });
            if (!reference && draw(3) == 0)
                loose.push_back([&] {
                    if (retypePeriod(periodo)) steps << "period again";
                });
            if (!reference && c.place && draw(3) == 0)
                loose.push_back([&] {
                    tab(0);
                    choosePlace(places[0] == QLatin1String(c.place) ? places[1] : places[0]);
                    choosePlace(c.place);
                    tab(2);
                    steps << "place changed and back";
                });
            if (!reference && c.ley != kNone && draw(2))
                loose.push_back([&] {
                    tab(0);
                    leyClicks(1 + draw(2));
                    tab(2);
                });
            if (reference) {
                for (auto& step : chain) step();
                for (auto& step : loose) step();
            } else {
                size_t i = 0, j = 0;
                while (i < chain.size() || j < loose.size()) {
                    const bool fromChain =
                        j == loose.size() ||
                        (i < chain.size() &&
                         draw(int(chain.size() - i + loose.size() - j)) < int(chain.size() - i));
                    (fromChain ? chain[i++] : loose[j++])();
                }
                if (draw(2)) tab(0);
            }
            // 301 not typed where its frame was closed (MYPE with its
            // limit unanswered): typed under the General regime first.
            if (model->text(301).isEmpty()) {
                tab(2);
                if (!type301()) {
                    const int regime = A().optRenta.chosen();
                    tab(0);
                    click(A().optRenta, renta::General);
                    click(A().optDl885, No);
                    if (takesClick(A().optTercera, No) && !A().optTercera.answered())
                        click(A().optTercera, No);
                    tab(2);
                    EXPECT_TRUE(type301());
                    tab(0);
                    click(A().optRenta, regime);
                    if (c.ley != kNone) click(A().optDl885, c.ley);
                    tab(2);
                }
                steps << "301 at the end";
            }
            if (c.figures && !windowGiven) {
                tab(2);
                EXPECT_TRUE(coefficientWindow(c.figures->tax, c.figures->income));
                steps << "window at the end";
            }

            EXPECT_EQ(A().optRenta.chosen(), c.regime);
            EXPECT_EQ(A().OptConv.chosen(), c.answer);
            EXPECT_EQ(A().OptLimite.chosen(), c.limit);
            if (c.ley != kNone) EXPECT_EQ(A().optDl885.chosen(), c.ley);
            if (c.resolution != kNone) EXPECT_EQ(A().OptResSusRenta.chosen(), c.resolution);
            if (c.system != kNone) EXPECT_EQ(A().Opt_A.chosen(), c.system);
            const std::map<int, QString> shown = shownBoxes();
            if (reference) {
                wantShown = shown;
                EXPECT_EQ(model->text(380), QLatin1String(c.coefficient));
                EXPECT_EQ(model->text(315), QLatin1String(c.percentage));
                for (int n : {302, 304, 312, 324})
                    EXPECT_EQ(model->text(n), QLatin1String(c.payment)) << n;
            }
            const std::string trace = steps.join(QStringLiteral(", ")).toStdString();
            for (const auto& [n, text] : shown)
                EXPECT_EQ(text, wantShown.at(n)) << "box " << n << " after " << trace;
            messages.clear();
            saveAndLeave();
            const auto rows = rowsWithFigures(periodo);
            if (reference) wantRows = rows;
            if (rows != wantRows) ++differing;
            EXPECT_EQ(rows, wantRows) << trace;
            ASSERT_TRUE(modificar(periodo));
            EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString() << trace;
            messages.clear();
            saveAndLeave();
            EXPECT_EQ(rowsWithFigures(periodo), rows) << trace;
        }
        own[&c] = {wantShown, wantRows};
    }
    EXPECT_EQ(differing, 0) << "generated orders storing another payment than their own order's";

    // The orders found apart before, as they were given, against the
    // window's own order of their case.
    enum Do {
        Regime,
        Other,
        Ley,
        LeyOther,
        Place,
        Income,
        Ident,
        System,
        Limit,
        LimitOther,
        Answer,
        Window,
        Amount
    };
    auto caseOf = [&cases](const char* periodo, int regime, int limit, int answer) {
        for (const Case& c : cases)
            if (QLatin1String(c.periodo) == QLatin1String(periodo) && c.regime == regime &&
                c.limit == limit && c.answer == answer)
                return &c;
        return static_cast<const Case*>(nullptr);
    };
    const std::vector<Do> aroundAmount = {Regime, Ley, Income, LimitOther, Amount, Limit};
    const std::vector<Do> twiceAroundAmount = {Regime,     Ley,    Income, Limit,
                                               LimitOther, Amount, Limit};
    const std::vector<Do> limitChangedLast = {Regime, Ley,    Income, LimitOther,
                                              Answer, Amount, Limit};
    const std::vector<Do> leyChangedLast = {Regime, LeyOther, Income, Limit, Answer,
                                            Window, Amount,   Ident,  Ley};
    const struct {
        const Case* c;
        std::vector<Do> steps;
        int answer = kNone;  // the answer clicked before the limit's last
    } found[] = {
        {caseOf("201708", renta::Mype, Si, kNone), aroundAmount},
        {caseOf("201708", renta::Mype, Si, kNone), twiceAroundAmount},
        {caseOf("201812", renta::Mype, Si, kNone), aroundAmount},
        {caseOf("202109", renta::Mype, Si, kNone), twiceAroundAmount},
        {caseOf("202611", renta::Mype, Si, kNone), aroundAmount},
        {caseOf("201705", renta::Mype, No, kNone), limitChangedLast, Si},
        {caseOf("202006", renta::Mype, No, kNone), limitChangedLast, Si},
        {caseOf("202407", renta::Mype, No, kNone), limitChangedLast, Si},
        {caseOf("201708", renta::General, kNone, Si), leyChangedLast},
        {caseOf("201706", renta::General, kNone, Si), leyChangedLast},
        {caseOf("201510", renta::General, kNone, kNone), leyChangedLast},
        {caseOf("201801", renta::General, kNone, kNone), leyChangedLast},
        {caseOf("201708", renta::Mype, Si, Si), leyChangedLast},
        {caseOf("199912", renta::Amazonia, kNone, kNone),
         {Regime, Place, Income, System, Window, Amount, Ident, Other, Regime, Place}},
    };
    for (const auto& f : found) {
        ASSERT_NE(f.c, nullptr);
        const Case& c = *f.c;
        const QString periodo = QLatin1String(c.periodo);
        SCOPED_TRACE(QStringLiteral("%1 regime %2 limit %3 answer %4, an order found apart")
                         .arg(periodo)
                         .arg(c.regime)
                         .arg(c.limit)
                         .arg(c.answer)
                         .toStdString());
        for (const char* table : {"CAB", "DET", "COEF_RTA"})
            insert(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        startNew(periodo);
        for (Do step : f.steps) {
            switch (step) {
                case Regime:
                    click(A().optRenta, c.regime);
                    if (takesClick(A().optTercera, No) && !A().optTercera.answered())
                        click(A().optTercera, No);
                    break;
                case Other:
                    click(A().optRenta, renta::General);
                    break;
                case Ley:
                    if (c.ley != kNone) click(A().optDl885, c.ley);
                    break;
                case LeyOther:
                    if (c.ley != kNone) click(A().optDl885, 1 - c.ley);
                    break;
                case Place:
                    choosePlace(c.place);
                    break;
                case Income:
                    tab(2);
                    break;
                case Ident:
                    tab(0);
                    break;
                case System:
                    click(A().Opt_A, c.system);
                    break;
                case Limit:
                    click(A().OptLimite, c.limit);
                    break;
                case LimitOther:
                    click(A().OptLimite, 1 - c.limit);
                    break;
                case Answer:
                    if (f.answer != kNone)
                        click(A().OptConv, f.answer);
                    else if (c.answer != kNone)
                        click(A().OptConv, c.answer);
                    break;
                case Window:
                    if (c.figures)
                        EXPECT_TRUE(coefficientWindow(c.figures->tax, c.figures->income));
                    break;
                case Amount:
                    type301();
                    break;
            }
        }
        EXPECT_EQ(A().OptConv.chosen(), c.answer);
        EXPECT_EQ(A().OptLimite.chosen(), c.limit);
        EXPECT_EQ(shownBoxes(), own.at(&c).first);
        saveAndLeave();
        const auto rows = rowsWithFigures(periodo);
        EXPECT_EQ(rows, own.at(&c).second);
        ASSERT_TRUE(opensSilently(periodo));
        saveAndLeave();
        EXPECT_EQ(rowsWithFigures(periodo), rows);
    }

    // The MYPE regime clicked on a saved declaration of the stability
    // agreement (through the frontier or not), its limit left unanswered,
    // Grabar on the identification tab: as a new MYPE declaration, 1 % of
    // 301 and no percentage, and it opens silently.
    for (const char* p : {"201705", "201812", "202006"}) {
        for (bool throughFrontera : {false, true}) {
            const QString periodo = QLatin1String(p);
            SCOPED_TRACE(
                QStringLiteral("%1 Convenio saved, then MYPE%2")
                    .arg(periodo, throughFrontera ? QStringLiteral(" through Frontera") : QString())
                    .toStdString());
            auto fresh = [&] {
                for (const char* table : {"CAB", "DET", "COEF_RTA"})
                    insert(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
                startNew(periodo);
            };
            // (The limit unanswered closes 301's frame: it is typed under
            // the General regime first.)
            fresh();
            click(A().optRenta, renta::General);
            click(A().optDl885, No);
            if (takesClick(A().optTercera, No)) click(A().optTercera, No);
            tab(2);
            EXPECT_TRUE(type301());
            tab(0);
            click(A().optRenta, renta::Mype);
            tab(2);
            for (int n : {302, 304, 312, 324}) EXPECT_EQ(model->text(n), "1,000") << n;
            EXPECT_EQ(model->text(315), "");
            saveAndLeave();
            const auto want = rowsWithFigures(periodo);

            fresh();
            click(A().optRenta, renta::Convenio);
            tab(2);
            type301();
            saveAndLeave();
            ASSERT_TRUE(modificar(periodo));
            messages.clear();
            tab(0);
            if (throughFrontera) {
                click(A().optRenta, renta::Frontera);
                choosePlace("230101");
            }
            click(A().optRenta, renta::Mype);
            EXPECT_EQ(A().optRenta.chosen(), renta::Mype);
            for (int n : {302, 304, 312, 324}) EXPECT_EQ(model->text(n), "1,000") << n;
            EXPECT_EQ(model->text(315), "");
            saveAndLeave();
            EXPECT_EQ(rowsWithFigures(periodo), want);
            ASSERT_TRUE(opensSilently(periodo));
            saveAndLeave();
            EXPECT_EQ(rowsWithFigures(periodo), want);
        }
    }
}

// Any order of the widgets of the identification and income-tax tabs
// stores what the window's own order of the answers it shows at the end
// stores: seeded walks of clicks (regimes, the Ley 27360 answer, places of
// both zones, the payment system, the MYPE limit, the income-statement,
// resolution and suspension answers), typing (301, and 315 where the box
// takes it), box 380's window (its figures accepted, or left by Salir),
// the period typed again, tabs, and Grabar with an opening midway. The
// window's own order is played through the same handlers from what the
// walk shows at its end: the identification answers and the place, the
// payment answers, 301, a percentage typed after the last click that
// closed its box, then box 380's window with the figures that count: the
// last given, unless the special regime ended them. Every walk's
// declaration then opens silently and stores the same rows again.
TEST_F(ReopenTest, EveryOrderOfTheWidgetsStoresWhatTheWindowsOwnOrderStores) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    const char* periods[] = {"199912", "200805", "201002", "201005", "201210", "201303", "201306",
                             "201308", "201502", "201506", "201510", "201702", "201706", "201708",
                             "201801", "201812", "202005", "202109", "202407", "202611"};
    const char* places[] = {"160101", "010101", "230101"};
    const std::pair<int, int> figuresGiven[] = {{1250, 100000}, {3000, 100000}, {0, 100000}};
    const int walks = qEnvironmentVariableIsSet("KORVA_WALKS")
                          ? qEnvironmentVariableIntValue("KORVA_WALKS")
                          : 200;
    std::mt19937 random(87);
    auto draw = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // A taxpayer whose stability agreement's sales rate the identification
    // tab refuses: the other tabs are reached through the IGV tab with the
    // period still open, so the period is typed over and back after the
    // income-tax tab's answers and the resolution's fields. Drawn apart, so
    // that the walks without it stay as they were.
    std::mt19937 randomAgreement(41);
    auto drawAgreement = [&randomAgreement](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(randomAgreement);
    };
    auto rate = [this] {
        tab(1);
        model->setTasaVenText(QStringLiteral("18.00"));
        model->TxtTasaVen_LostFocus();
    };
    auto A = [this]() -> Answers& { return model->answers; };
    auto zeroTax = [](const QString& p) {
        return p.left(4) > QLatin1String("2004") && p.left(4) < QLatin1String("2013") &&
               (p.right(2) == QLatin1String("01") || p.right(2) == QLatin1String("02"));
    };
    auto open315 = [this] {
        const Box& b = model->box(315);
        return b.enabled && !b.locked;
    };
    auto shownBoxes = [this] {
        std::map<int, QString> texts;
        for (int n : kBoxNumbers) texts[n] = model->text(n);
        return texts;
    };
    // The answers of the payment, in the window's own order on its tab.
    const std::vector<std::pair<const char*, OptionGroup Answers::*>> payment = {
        {"system", &Answers::Opt_A},         {"limit", &Answers::OptLimite},
        {"statement", &Answers::OptConv},    {"resolution", &Answers::OptResSusRenta},
        {"suspension", &Answers::optSusPag}, {"coefficient", &Answers::optcoef}};
    const int regimes[] = {renta::General,  renta::Especial, renta::Amazonia,
                           renta::Frontera, renta::Convenio, renta::Mype};
    // A click the window takes stays chosen, unless a message refuses it.
    int undone = 0;
    std::string lastUndone;
    auto takenClick = [&](OptionGroup& g, int v, const QString& what) {
        const int told = messages.count();
        if (!click(g, v)) return false;
        if (!g.is(v) && messages.count() == told) {
            ++undone;
            lastUndone = what.toStdString();
        }
        return true;
    };
    auto regimeClick = [&](int r) {
        tab(0);
        if (!takenClick(A().optRenta, r, QStringLiteral("regime %1").arg(r))) return false;
        if (takesClick(A().optTercera, No) && !A().optTercera.answered()) click(A().optTercera, No);
        return true;
    };

    // Grabar that writes the header: a refused one leaves the declaration
    // saved before, which an opening would bring back.
    for (const char* sql :
         {"CREATE TEMP TABLE saves (n INTEGER)", "INSERT INTO saves VALUES (0)",
          "CREATE TEMP TRIGGER saved_new AFTER INSERT ON main.CAB BEGIN UPDATE saves SET n = n "
          "+ 1; END",
          "CREATE TEMP TRIGGER saved_again AFTER UPDATE ON main.CAB BEGIN UPDATE saves SET n = "
          "n + 1; END"})
        db().exec(QLatin1String(sql), {}, platform::ExecMode::FailOnError);
    auto saves = [this] { return db().scalar(QStringLiteral("SELECT n FROM saves")).toInt(); };

    int compared = 0, apart = 0;
    for (int w = 0; w < walks; ++w) {
        const QString periodo = QLatin1String(periods[draw(std::size(periods))]);
        const bool agreement = drawAgreement(3) == 0;
        insert(QStringLiteral("DELETE FROM PARAM WHERE numero = '972'"));
        if (agreement)
            insert(
                QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                               "VALUES ('972', '20501234568', ' 20.00   18.00', 1)"));
        fresh(periodo);
        QStringList steps;
        if (agreement) steps << QStringLiteral("agreement");
        // The resolution's fields as typed last, while its answer holds them
        // (its "No" empties them).
        std::array<QString, 3> typedFields = resolutionFields();
        std::optional<std::pair<double, double>> figures;  // as the rules keep them
        std::optional<QString> typed;                      // 315 typed, its box open since
        auto after = [&] {
            if (typed && !open315()) typed.reset();
            if (A().optRenta.is(renta::Especial)) figures.reset();
            if (A().OptResSusRenta.is(No)) typedFields = resolutionFields();
        };
        const int count = 6 + draw(14);
        for (int i = 0; i < count; ++i) {
            if (agreement) {
                switch (drawAgreement(3)) {
                    case 0:
                        // The income-tax tab through the IGV tab, where the
                        // rate typed there keeps the period open.
                        if (model->agreementRatesHold()) break;
                        tab(2);
                        if (logic->tab1() != 1) break;
                        rate();
                        tab(2);
                        steps << QStringLiteral("rate");
                        break;
                    case 1: {
                        const QString other =
                            QLatin1String(periods[drawAgreement(std::size(periods))]);
                        tab(0);
                        if (retypePeriod(other)) {
                            // (A typed 315 whose box the other period
                            // closes has ended there.)
                            after();
                            retypePeriod(periodo);
                            // Box 380's figures are given for a period.
                            if (other != periodo) figures.reset();
                            steps << QStringLiteral("period %1 and back").arg(other);
                        }
                        break;
                    }
                }
                after();
            }
            switch (draw(14)) {
                case 0:
                case 1: {
                    const int r = regimes[draw(6)];
                    if (regimeClick(r)) steps << QStringLiteral("regime %1").arg(r);
                    break;
                }
                case 2: {
                    tab(0);
                    const int v = draw(2);
                    if (takenClick(A().optDl885, v, QStringLiteral("ley %1").arg(v)))
                        steps << QStringLiteral("ley %1").arg(v);
                    break;
                }
                case 3: {
                    tab(0);
                    const char* code = places[draw(3)];
                    if (choosePlace(code)) steps << QStringLiteral("place %1").arg(code);
                    break;
                }
                case 4:
                case 5:
                case 6: {
                    tab(2);
                    const auto& [name, group] = payment[draw(int(payment.size()))];
                    const int v = group == &Answers::Opt_A ? 1 + draw(2) : draw(2);
                    const QString step = QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(v);
                    if (takenClick(A().*group, v, periodo + u' ' + steps.join(u',') + u' ' + step))
                        steps << step;
                    break;
                }
                case 7:
                    tab(2);
                    if (type301()) steps << QStringLiteral("301");
                    break;
                case 8: {
                    tab(2);
                    const QString t = draw(2) ? QStringLiteral("3.00") : QStringLiteral("0.90");
                    if (typeWhereTaken(315, t)) {
                        typed = model->text(315);
                        steps << QStringLiteral("315 ") + t;
                    }
                    break;
                }
                case 9: {
                    tab(2);
                    if (draw(3) == 0) {
                        const double tax = figures ? figures->first : 0;
                        if (!coefficientWindow(std::nullopt)) break;
                        if (zeroTax(periodo) && tax == 0)
                            figures = std::make_pair(0.0, figures ? figures->second : 0.0);
                        steps << QStringLiteral("window left");
                    } else {
                        const auto f = figuresGiven[draw(3)];
                        if (!coefficientWindow(f.first, f.second)) break;
                        figures = std::make_pair(double(f.first), double(f.second));
                        steps << QStringLiteral("window %1/%2").arg(f.first).arg(f.second);
                    }
                    break;
                }
                case 10:
                    if (retypePeriod(periodo)) steps << QStringLiteral("period again");
                    break;
                case 11:
                    tab(draw(2) ? 0 : 2);
                    break;
                case 13:
                    tab(2);
                    if (typeResolutionFields({QStringLiteral("00%1").arg(1 + draw(9)),
                                              QStringLiteral("15/05/2017"),
                                              QStringLiteral("0.0050")})) {
                        typedFields = resolutionFields();
                        steps << QStringLiteral("resolution fields");
                    }
                    break;
                case 12: {
                    const int before = saves();
                    logic->CmdGrabar_Click();
                    messages.clear();
                    steps << QStringLiteral("Grabar");
                    if (draw(2) && saves() != before) {
                        logic->CmdCancelar_Click();
                        messages.clear();
                        ASSERT_TRUE(modificar(periodo));
                        EXPECT_EQ(messages.count(), 0)
                            << periodo.toStdString() << ": " << steps.join(u", ").toStdString()
                            << ": " << messages.last().prompt.toStdString();
                        messages.clear();
                        steps << QStringLiteral("opened");
                    }
                    break;
                }
            }
            after();
        }
        // What Grabar needs and the walk left out: a regime, the Ley 27360
        // answer and a place.
        if (!A().optRenta.answered() && regimeClick(renta::General)) steps << "regime 0";
        if (!A().optDl885.answered() && takesClick(A().optDl885, No)) {
            tab(0);
            click(A().optDl885, No);
            steps << QStringLiteral("ley 0");
        }
        if ((A().optRenta.is(renta::Amazonia) || A().optRenta.is(renta::Frontera)) &&
            model->location.lblUbigeo.trimmed().isEmpty()) {
            tab(0);
            if (choosePlace(places[0])) steps << QStringLiteral("place 160101");
        }
        // The agreement's rate, which each period typed takes afresh, as
        // Grabar needs it.
        if (agreement) rate();
        after();
        const std::string trace =
            (periodo + QStringLiteral(": ") + steps.join(u", ")).toStdString();
        SCOPED_TRACE(trace);
        // The resolution's answer shows the fields typed with it.
        if (A().OptResSusRenta.is(Si)) EXPECT_EQ(resolutionFields(), typedFields);

        // What the window shows at the end.
        const int regime = A().optRenta.chosen();
        const int ley = takesClick(A().optDl885, std::max(0, A().optDl885.chosen()))
                            ? A().optDl885.chosen()
                            : -1;
        const QString place = model->location.lblUbigeo.trimmed();
        // (The identification tab in front holds the income-statement
        // options disabled: the question stands on its own tab.)
        std::vector<std::tuple<const char*, OptionGroup Answers::*, int>> shownAnswers;
        for (const auto& [name, group] : payment) {
            OptionGroup& g = A().*group;
            const int v = g.chosen();
            const bool statementHeld = group == &Answers::OptConv && logic->tab1() == 0;
            if (statementHeld) g.setAllEnabled(true);
            if (v >= 0 && takesClick(g, v)) shownAnswers.push_back({name, group, v});
            if (statementHeld) g.setAllEnabled(false);
        }
        const bool amount = !model->text(301).isEmpty();
        const auto shown = shownBoxes();
        // The resolution's fields, typed where its answer holds them.
        const std::array<QString, 3> fields = resolutionFields();
        const int before = saves();
        logic->CmdGrabar_Click();
        messages.clear();
        if (saves() == before) {
            logic->CmdCancelar_Click();
            messages.clear();
            continue;  // refused: nothing to compare
        }
        logic->CmdCancelar_Click();
        messages.clear();
        auto rows = rowsWithFigures(periodo);
        EXPECT_EQ(paymentRowsDisagree(periodo, rows), "");
        // Every opening of it is silent and stores it again.
        EXPECT_TRUE(opensSilently(periodo));
        messages.clear();
        saveAndLeave();
        EXPECT_EQ(rowsWithFigures(periodo), rows);

        // The window's own order. Where its answers close 301's frame (MYPE
        // with its limit unanswered), 301 is typed under the General regime
        // first.
        // (The agreement's rate typed where the identification tab refuses
        // it, on the way to the income-tax tab.)
        auto incomeTab = [&] {
            tab(2);
            if (agreement && logic->tab1() != 2) {
                rate();
                tab(2);
            }
        };
        for (bool amountFirst : {false, true}) {
            fresh(periodo);
            if (amountFirst) {
                regimeClick(renta::General);
                click(A().optDl885, No);
                incomeTab();
                EXPECT_TRUE(type301());
            }
            EXPECT_TRUE(regimeClick(regime));
            if (ley >= 0) click(A().optDl885, ley);
            if (!place.isEmpty()) choosePlace(place.toLatin1().constData());
            incomeTab();
            // (An answer the regime does not ask, as the special regime's
            // income-tax tab, is given where the window takes it.)
            for (const auto& [name, group, v] : shownAnswers)
                if (!(A().*group).is(v)) click(A().*group, v);
            if (!amount || amountFirst || type301()) break;
        }
        if (typed) EXPECT_TRUE(typeWhereTaken(315, *typed));
        if (fields != resolutionFields()) {
            incomeTab();
            EXPECT_TRUE(typeResolutionFields(fields));
        }
        // Box 380's window where the answers leave it open; elsewhere the
        // figures are kept as given.
        bool figuresCompared = false;
        if (figures) {
            const bool salir = figures->first == 0 && zeroTax(periodo) && figures->second == 0;
            figuresCompared = salir ? coefficientWindow(std::nullopt)
                                    : coefficientWindow(int(figures->first), int(figures->second));
        }
        if (agreement) rate();
        const auto ownShown = shownBoxes();
        saveAndLeave();
        auto own = rowsWithFigures(periodo);
        if (!figuresCompared) {
            const QString kept =
                figures ? QStringLiteral("%1/%2").arg(figures->first).arg(figures->second)
                        : QStringLiteral("0/0");
            if (rows.count(QStringLiteral("figures")))
                EXPECT_EQ(rows.at(QStringLiteral("figures")), kept);
            rows.erase(QStringLiteral("figures"));
            own.erase(QStringLiteral("figures"));
        }
        // (An amount typed before the period was typed over and back shows
        // as typed until its box is left again.)
        auto asShown = [agreement](QString text) { return agreement ? text.remove(u',') : text; };
        bool sameShown = true;
        for (const auto& [n, text] : shown) {
            EXPECT_EQ(asShown(text), asShown(ownShown.at(n))) << "box " << n;
            sameShown = sameShown && asShown(text) == asShown(ownShown.at(n));
        }
        ++compared;
        if (rows != own || !sameShown) ++apart;
        EXPECT_EQ(rows, own);
    }
    EXPECT_EQ(apart, 0) << "of " << compared << " walks";
    EXPECT_EQ(undone, 0) << "the last: " << lastUndone;
    EXPECT_GT(compared, walks / 2);
}

// Declarations stored with a percentage or a coefficient the inputs do not
// give, or without a row the payment needs, or with an answer the window
// does not let a user give: a stored amount no input gives goes to what the
// inputs give, named by the opening with the payment rows that follow it; a
// stored answer missing where the window asks it keeps the payment as
// stored until the user gives it. Grabar stores each in the form the next
// Grabar stores it.
TEST_F(ReopenTest, StoredPaymentsFollowTheirInputsAndTheOpeningNamesWhatChanges) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    auto A = [this]() -> Answers& { return model->answers; };
    auto identGeneral = [&](int ley) {
        click(A().optRenta, renta::General);
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        click(A().optDl885, ley);
        tab(2);
    };
    auto store1 = [this](const QString& periodo, const char* box, const char* value) {
        if (value)
            store(periodo, QLatin1String(box), QLatin1String(value));
        else
            insert(QStringLiteral("DELETE FROM DET WHERE periodo = ? AND casilla = ?"),
                   {periodo, QLatin1String(box)});
    };
    auto opened = [this](const QString& periodo) {
        EXPECT_TRUE(opensSilently(periodo));
        messages.clear();
    };
    // Grabar, an opening that says nothing and a second Grabar that stores
    // the same rows.
    auto settled = [this](const QString& periodo) {
        saveAndLeave();
        const auto rows = rowsWithFigures(periodo);
        EXPECT_TRUE(opensSilently(periodo));
        saveAndLeave();
        EXPECT_EQ(rowsWithFigures(periodo), rows);
        return rows;
    };

    // The Ley 27360 answer lost (its row missing or holding no answer)
    // from 2013 to 2020, the income statement "Si": the percentage stands
    // until the question is answered, and Grabar asks for the answer.
    for (const char* p : {"201308", "201812"}) {
        for (const char* value : {static_cast<const char*>(nullptr), "", "3", "X", "-1"}) {
            const QString periodo = QLatin1String(p);
            SCOPED_TRACE(std::string(p) + " 847=" + (value ? value : "missing"));
            fresh(periodo);
            identGeneral(No);
            click(A().OptConv, Si);
            type301();
            saveAndLeave();
            const auto before = rowsWithFigures(periodo);
            store1(periodo, "847", value);
            opened(periodo);
            EXPECT_EQ(model->text(315), "1.50");
            logic->CmdGrabar_Click();
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().prompt, "Indique si se ha acogido a la Ley 27360.");
            messages.clear();
            tab(0);
            click(A().optDl885, No);
            const auto rows = settled(periodo);
            EXPECT_EQ(rows, before);
        }
    }
    // The percentage's row lost (General, Ley 27360 "Si", the income
    // statement "No"): the inputs give it again, 0.80 % of 301.
    {
        const QString periodo = QStringLiteral("201510");
        fresh(periodo);
        identGeneral(Si);
        click(A().OptConv, No);
        type301();
        saveAndLeave();
        const auto before = rowsWithFigures(periodo);
        ASSERT_EQ(before.at(QStringLiteral("315")), "0.80");
        store1(periodo, "315", nullptr);
        // The opening names the row Grabar adds, and only it.
        ASSERT_TRUE(modificar(periodo));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt,
                  "Al abrir esta declaración se calculan casillas que no tienen importes "
                  "grabados:\n\nCasilla 315: 0.80\n\nSi graba la declaración, se grabarán sus "
                  "importes.");
        messages.clear();
        EXPECT_EQ(model->text(315), "0.80");
        for (int n : {302, 304, 312, 324}) EXPECT_EQ(model->text(n), "800") << n;
        EXPECT_EQ(settled(periodo), before);
    }
    // Below the suspension's limit, in the window's own order: the zeros
    // stored at the first Grabar are those of the second.
    for (const auto& [p, regime] :
         {std::pair{"201408", renta::General}, std::pair{"201708", renta::Mype},
          std::pair{"202109", renta::Frontera}}) {
        const QString periodo = QLatin1String(p);
        SCOPED_TRACE(std::string(p) + " below the limit");
        fresh(periodo);
        click(A().optRenta, regime);
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        click(A().optDl885, No);
        if (regime == renta::Frontera) choosePlace("230101");
        tab(2);
        click(A().OptLimite, Si);
        click(A().OptConv, Si);
        click(A().optSusPag, Si);
        click(A().optcoef, Si);
        type301();
        for (int n : {302, 312}) EXPECT_EQ(model->text(n), "0") << n;
        saveAndLeave();
        const auto first = rowsWithFigures(periodo);
        EXPECT_TRUE(opensSilently(periodo));
        saveAndLeave();
        EXPECT_EQ(rowsWithFigures(periodo), first);
    }
    // MYPE 06/2017 above its limit with the income statement "Si" and the
    // window's figures 1,250 / 100,000, stored by an earlier build with the
    // coefficient 0.0000 and no payment: no input gives that coefficient,
    // so the opening names it going to what the figures give (0.0125, no
    // factor from May with the statement "Si") with the payment rows that
    // follow it (1,250), and Grabar stores them.
    {
        const QString periodo = QStringLiteral("201706");
        fresh(periodo);
        click(A().optRenta, renta::Mype);
        click(A().optDl885, No);
        tab(2);
        click(A().OptLimite, Si);
        click(A().OptConv, Si);
        type301();
        coefficientWindow(1250, 100000);
        EXPECT_EQ(model->text(380), "0.0125");
        EXPECT_EQ(model->text(312), "1,250");
        saveAndLeave();
        const auto own = rowsWithFigures(periodo);
        for (const char* box : {"302", "304", "312", "324"}) store1(periodo, box, "0");
        store1(periodo, "380", "0.0000");
        ASSERT_TRUE(modificar(periodo));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt,
                  "Al abrir esta declaración se calculan importes para casillas en cero:\n\n"
                  "Casilla 302: 0; calculada de nuevo: 1,250\nCasilla 304: 0; calculada de "
                  "nuevo: 1,250\nCasilla 312: 0; calculada de nuevo: 1,250\nCasilla 324: 0; "
                  "calculada de nuevo: 1,250\nCasilla 380: 0; calculada de nuevo: 0.0125\n\n"
                  "Si graba la declaración, se grabarán esos importes.");
        messages.clear();
        EXPECT_EQ(model->text(380), "0.0125");
        for (int n : {302, 304, 312, 324}) EXPECT_EQ(model->text(n), "1,250") << n;
        EXPECT_EQ(settled(periodo), own);
    }
    // MYPE stored with its limit unanswered beside the window's figures:
    // they are kept and stored again, and count once the limit is "Si".
    // Its payment is the regime's own below the limit (1 % of 301) with no
    // percentage, as the window shows it with the limit unanswered.
    {
        const QString periodo = QStringLiteral("202611");
        fresh(periodo);
        click(A().optRenta, renta::Mype);
        tab(2);
        click(A().OptLimite, Si);
        type301();
        coefficientWindow(1250, 100000);
        saveAndLeave();
        store1(periodo, "390", nullptr);
        ASSERT_TRUE(modificar(periodo));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt,
                  "Al abrir esta declaración se calculan de nuevo casillas que tienen importes "
                  "grabados:\n\nCasilla 302: 1,250; calculada de nuevo: 1,000\nCasilla 304: "
                  "1,250; calculada de nuevo: 1,000\nCasilla 312: 1,250; calculada de nuevo: "
                  "1,000\nCasilla 315: 1.50; calculada de nuevo, queda vacía\nCasilla 324: "
                  "1,250; calculada de nuevo: 1,000\nCasilla 380: 0.0125; calculada de nuevo, "
                  "queda vacía\n\nSi graba la declaración, sus importes calculados de nuevo "
                  "reemplazarán los grabados.");
        messages.clear();
        EXPECT_FALSE(A().OptLimite.answered());
        EXPECT_EQ(settled(periodo).at(QStringLiteral("figures")), "1250/100000");
        ASSERT_TRUE(modificar(periodo));
        messages.clear();
        tab(2);
        click(A().OptLimite, Si);
        EXPECT_EQ(model->text(380), "0.0125");
        EXPECT_EQ(model->text(312), "1,250");
    }
}

// The suspension questions are asked from August under the income-statement
// answer "Si" (not in MYPE below its limit), the coefficient question under
// the suspension's "Si". A declaration stored with answers to them where the
// window hides them (a forced "0" opened and kept, a coefficient answer left
// under the suspension's "No", values the window never writes) opens with
// every amount it stored, and its Grabar stores what the window's own order
// of the same visible answers stores; a second Grabar stores the same.
TEST_F(ReopenTest, HiddenSuspensionAnswersAreStoredAsTheWindowsOwnOrderStoresThem) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    constexpr int kNone = -1;
    struct Case {
        const char* periodo;
        int regime;
        int limit;
        int answer;
        int suspension;          // clicked in the window's own order where asked
        int coefficient;         // clicked under the suspension's "Si"
        const char* percentage;  // 315 as the rates give it
        const char* own607;      // the window's own rows (nullptr: none)
        const char* own608;
        const char* stored607;  // as the build before stored them
        const char* stored608;
    };
    const Case cases[] = {
        // Before August the questions are never asked.
        {"201706", renta::General, kNone, Si, kNone, kNone, "1.50", nullptr, nullptr, "0", "0"},
        {"201706", renta::General, kNone, No, kNone, kNone, "1.50", nullptr, nullptr, "1", "1"},
        {"202006", renta::Mype, Si, Si, kNone, kNone, "1.50", nullptr, nullptr, "1", "1"},
        // From August under "Si" the suspension is asked ("No" as the answer
        // gives it), not the coefficient under that "No".
        {"201708", renta::General, kNone, Si, kNone, kNone, "1.50", "0", nullptr, "0", "0"},
        {"201708", renta::General, kNone, Si, kNone, kNone, "1.50", "0", nullptr, "0", "1"},
        // With no income-statement answer both are stored "0".
        {"201510", renta::General, kNone, kNone, kNone, kNone, "1.50", "0", "0", "1", "1"},
        // Under "No" neither.
        {"201708", renta::General, kNone, No, kNone, kNone, "1.50", nullptr, nullptr, "1", "1"},
        // MYPE below its limit from August (its "No" answers the
        // income-statement question "No"): neither.
        {"201809", renta::Mype, No, kNone, kNone, kNone, "1.0", nullptr, nullptr, "1", "1"},
        // Asked and answered: kept as stored, the coefficient below the
        // limit leaving no percentage.
        {"201708", renta::General, kNone, Si, Si, Si, "0", "1", "1", "1", "1"},
        {"201708", renta::General, kNone, Si, Si, No, "1.50", "1", "0", "1", "0"},
    };
    auto click = [this](OptionGroup& g, int index) {
        if (takesClick(g, index)) logic->optionClicked(g, index);
    };
    auto saveAndLeave = [this] {
        logic->CmdGrabar_Click();
        logic->CmdCancelar_Click();
        messages.clear();
    };
    for (const Case& c : cases) {
        const QString periodo = QLatin1String(c.periodo);
        SCOPED_TRACE(QStringLiteral("%1 regime %2 limit %3 answer %4, stored %5/%6")
                         .arg(periodo)
                         .arg(c.regime)
                         .arg(c.limit)
                         .arg(c.answer)
                         .arg(QLatin1String(c.stored607), QLatin1String(c.stored608))
                         .toStdString());
        for (const char* table : {"CAB", "DET", "COEF_RTA"})
            insert(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // The window's own order.
        startNew(periodo);
        Answers& a = model->answers;
        click(a.optRenta, c.regime);
        if (takesClick(a.optDl885, No)) click(a.optDl885, No);
        if (takesClick(a.optTercera, No) && !a.optTercera.answered()) click(a.optTercera, No);
        logic->selectTab(TabStrip::SSTab1, 2);
        if (c.limit != kNone) click(a.OptLimite, c.limit);
        if (c.answer != kNone) click(a.OptConv, c.answer);
        if (c.suspension != kNone) click(a.optSusPag, c.suspension);
        if (c.coefficient != kNone) click(a.optcoef, c.coefficient);
        typeInto(301, QStringLiteral("100000"));
        EXPECT_EQ(model->text(315), QLatin1String(c.percentage));
        messages.clear();
        saveAndLeave();
        // Settled: the opening gives its boxes their formats (380's "0"
        // from the coefficient question opens as "0.0000").
        ASSERT_TRUE(opensSilently(periodo));
        std::map<int, QString> shown;
        for (int n : {301, 302, 304, 312, 315, 324, 380}) shown[n] = model->text(n);
        saveAndLeave();
        const auto own = rowsOf(periodo);
        for (const auto& [box, want] : {std::pair{"607", c.own607}, std::pair{"608", c.own608}}) {
            const auto row = own.find(QLatin1String(box));
            EXPECT_EQ(row == own.end() ? QString() : row->second, QLatin1String(want)) << box;
        }

        // As the build before stored it.
        store(periodo, QStringLiteral("607"), QLatin1String(c.stored607));
        store(periodo, QStringLiteral("608"), QLatin1String(c.stored608));
        ASSERT_TRUE(opensSilently(periodo));
        for (const auto& [n, text] : shown) EXPECT_EQ(model->text(n), text) << n;
        saveAndLeave();
        EXPECT_EQ(rowsOf(periodo), own);
        ASSERT_TRUE(opensSilently(periodo));
        saveAndLeave();
        EXPECT_EQ(rowsOf(periodo), own);
    }
}

// The same answers, 301 and the coefficient's figures given in the orders a
// new user tries store what the window's own order stores (the
// identification tab, the payment questions, the amounts, then box 380's
// window), whose payment the rates give; each opens silently and its
// Grabar stores the same rows.
TEST_F(ReopenTest, OtherOrdersOfTheSameInputsStoreTheWindowsOwnPayment) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    auto A = [this]() -> Answers& { return model->answers; };
    // The payment's rows and the coefficient's figures.
    auto stored = [this](const QString& periodo) {
        std::map<QString, QString> rows;
        for (const auto& [box, value] : rowsOf(periodo))
            if (QStringList{"301", "302", "304", "312", "315", "324", "380", "361", "607", "608"}
                    .contains(box))
                rows[box] = value;
        auto rs = platform::Recordset::openSnapshot(
            db(), QStringLiteral("SELECT mto_det, mto_net FROM COEF_RTA WHERE periodo = ?"),
            {periodo});
        if (!rs.eof())
            rows[QStringLiteral("figures")] =
                rs.text(QStringLiteral("mto_det")) + u'/' + rs.text(QStringLiteral("mto_net"));
        return rows;
    };
    // An amount as the boxes show it.
    auto shown = [](double v) {
        const qint64 n = qRound64(v);
        return n >= 1000 ? QStringLiteral("%1,%2").arg(n / 1000).arg(n % 1000, 3, 10, QChar(u'0'))
                         : QString::number(n);
    };
    struct Row {
        std::string name;
        QString periodo;
        std::function<void()> own;
        std::vector<std::pair<std::string, std::function<void()>>> others;
        QString percentage, coefficient;
        double payment;
        bool agreement = false;  // the taxpayer has a stability agreement (PARAM 972)
    };
    std::vector<Row> rows;
    const QString kSi = QStringLiteral("1.50");
    // MYPE above its limit with the resolution suspending the payments; the
    // limit's "No" closes the resolution question and sets its answer
    // aside, and the limit's "Si" after it gives it back: no payment. Left
    // closed, the resolution counts for nothing, and MYPE pays 1.50 % of
    // 301 (the larger, from May to July, of it and the coefficient of no
    // figures).
    for (const char* p : {"201706", "202006", "202405"}) {
        auto ident = [&] {
            click(A().optRenta, renta::Mype);
            click(A().optDl885, No);
            tab(2);
        };
        rows.push_back({"MYPE suspended",
                        QLatin1String(p),
                        [=, this] {
                            ident();
                            click(A().OptLimite, Si);
                            click(A().OptResSusRenta, Si);
                            type301();
                        },
                        {{"the limit No and back after the suspension",
                          [=, this] {
                              ident();
                              click(A().OptLimite, Si);
                              click(A().OptResSusRenta, Si);
                              click(A().OptLimite, No);
                              click(A().OptLimite, Si);
                              type301();
                          }}},
                        QStringLiteral("0"),
                        QStringLiteral("0.0000"),
                        0});
        rows.push_back({"MYPE above its limit, the suspension closed with the limit's No",
                        QLatin1String(p),
                        [=, this] {
                            ident();
                            click(A().OptLimite, Si);
                            type301();
                        },
                        {{"the suspension given, then the limit No and Si again",
                          [=, this] {
                              ident();
                              click(A().OptLimite, Si);
                              click(A().OptResSusRenta, Si);
                              click(A().OptLimite, No);
                              type301();
                              click(A().OptLimite, Si);
                              click(A().OptResSusRenta, No);
                          }}},
                        kSi,
                        QStringLiteral("0.0000"),
                        1500});
    }
    // MYPE in July 2024, its limit unanswered, the income statement "No":
    // 1 % of 301.
    {
        const QString p = QStringLiteral("202407");
        // (The limit unanswered closes 301's frame: it is typed under the
        // General regime first.)
        auto own = [=, this] {
            click(A().optRenta, renta::General);
            if (takesClick(A().optTercera, No)) click(A().optTercera, No);
            tab(2);
            type301();
            tab(0);
            click(A().optRenta, renta::Mype);
            click(A().optDl885, No);
            tab(2);
            click(A().OptConv, No);
        };
        auto fromConvenio = [=, this](bool through) {
            return [=, this] {
                click(A().optRenta, renta::Convenio);
                tab(2);
                click(A().OptConv, No);
                type301();
                saveAndLeave();
                ASSERT_TRUE(modificar(p));
                messages.clear();
                tab(0);
                if (through) {
                    click(A().optRenta, renta::Frontera);
                    choosePlace("230101");
                }
                click(A().optRenta, renta::Mype);
                click(A().optDl885, No);
            };
        };
        rows.push_back({"MYPE below its limit unanswered",
                        p,
                        own,
                        {{"saved as Convenio, MYPE clicked", fromConvenio(false)},
                         {"saved as Convenio, through Frontera to MYPE", fromConvenio(true)}},
                        QString(),
                        QString(),
                        1000});
    }
    // General before August 2012 by the percentage system: 2 % of 301.
    {
        const QString p = QStringLiteral("201005");
        auto ident = [=, this] {
            click(A().optRenta, renta::General);
            click(A().optDl885, No);
            tab(2);
        };
        rows.push_back({"General by system B",
                        p,
                        [=, this] {
                            ident();
                            click(A().Opt_A, 2);
                            type301();
                        },
                        {{"system A, the Ley changed and back, then B",
                          [=, this] {
                              ident();
                              type301();
                              click(A().Opt_A, 1);
                              tab(0);
                              click(A().optDl885, Si);
                              click(A().optDl885, No);
                              tab(2);
                              click(A().Opt_A, 2);
                          }},
                         {"system B right after A",
                          [=, this] {
                              ident();
                              type301();
                              click(A().Opt_A, 1);
                              click(A().Opt_A, 2);
                          }}},
                        QStringLiteral("2.00"),
                        QString(),
                        2000});
    }
    // Amazonía in zone 2 in 12/1999 by the percentage: 0.40 % of 301.
    {
        const QString p = QStringLiteral("199912");
        rows.push_back({"Amazonia zone 2 by system B",
                        p,
                        [=, this] {
                            click(A().optRenta, renta::Amazonia);
                            choosePlace("160101");
                            tab(2);
                            click(A().Opt_A, 2);
                            type301();
                        },
                        {{"zone 1, system A, zone 2, then B",
                          [=, this] {
                              click(A().optRenta, renta::Amazonia);
                              choosePlace("010101");
                              tab(2);
                              click(A().Opt_A, 1);
                              type301();
                              tab(0);
                              choosePlace("160101");
                              tab(2);
                              click(A().Opt_A, 2);
                          }}},
                        QStringLiteral("0.40"),
                        QString(),
                        400});
    }
    // 02/2015 General: 3,000 / 100,000 = 0.0300, x 0.9333 = 0.0280.
    {
        const QString p = QStringLiteral("201502");
        auto ident = [=, this] {
            click(A().optRenta, renta::General);
            click(A().optDl885, No);
            tab(2);
        };
        rows.push_back({"General 2015 by the window",
                        p,
                        [=, this] {
                            ident();
                            type301();
                            coefficientWindow(3000, 100000);
                        },
                        {{"the period typed again after the window",
                          [=, this] {
                              ident();
                              type301();
                              coefficientWindow(3000, 100000);
                              retypePeriod(p);
                          }}},
                        kSi,
                        QStringLiteral("0.0280"),
                        2800});
    }
    // MYPE above its limit by the window: 1,250 / 100,000 = 0.0125 (x 0.8
    // in 2017); from August with the income statement unanswered the
    // coefficient alone, in June the larger of it and 1.50 %.
    const struct {
        const char* periodo;
        int tax;
        const char* coefficient;
        double payment;
    } mype[] = {{"202611", 1250, "0.0125", 1250},
                {"201706", 1250, "0.0100", 1500},
                {"201708", 3000, "0.0240", 2400}};
    for (const auto& m : mype) {
        const QString p = QLatin1String(m.periodo);
        const int tax = m.tax;
        auto ident = [=, this] {
            click(A().optRenta, renta::Mype);
            click(A().optDl885, No);
            tab(2);
        };
        rows.push_back({"MYPE above its limit by the window",
                        p,
                        [=, this] {
                            ident();
                            click(A().OptLimite, Si);
                            type301();
                            coefficientWindow(tax, 100000);
                        },
                        {{"the window before the limit's No and Si again",
                          [=, this] {
                              ident();
                              click(A().OptLimite, Si);
                              coefficientWindow(tax, 100000);
                              click(A().OptLimite, No);
                              type301();
                              click(A().OptLimite, Si);
                          }}},
                        kSi,
                        QLatin1String(m.coefficient),
                        m.payment});
    }

    // An answer the window no longer offers is no input. MYPE below its
    // limit from May to July: the limit's "No" closes the resolution
    // question, and a "Si" given to it before is gone with it: 1 % of 301.
    for (const char* p : {"201706", "202005", "202407"}) {
        auto ident = [=, this] {
            click(A().optRenta, renta::Mype);
            click(A().optDl885, No);  // not asked from 2021
            tab(2);
        };
        rows.push_back({"MYPE below its limit",
                        QLatin1String(p),
                        [=, this] {
                            ident();
                            click(A().OptLimite, No);
                            type301();
                        },
                        {{"the resolution Si under the limit Si, then the limit No",
                          [=, this] {
                              ident();
                              click(A().OptLimite, Si);
                              click(A().OptResSusRenta, Si);
                              click(A().OptLimite, No);
                              type301();
                          }}},
                        QStringLiteral("1.0"),
                        QString(),
                        1000});
    }
    // MYPE above its limit in August 2017: the limit's "Si" clicked again
    // empties the income-statement answer, and the suspension questions it
    // asked go with it. 1,250 / 100,000 x 0.8 = 0.0100, the coefficient
    // alone: 1,000.
    {
        const QString p = QStringLiteral("201708");
        auto ident = [=, this] {
            click(A().optRenta, renta::Mype);
            click(A().optDl885, No);
            tab(2);
        };
        rows.push_back({"MYPE above its limit, the statement emptied",
                        p,
                        [=, this] {
                            ident();
                            click(A().OptLimite, Si);
                            type301();
                            coefficientWindow(1250, 100000);
                        },
                        {{"suspended below the limit, then the limit Si again",
                          [=, this] {
                              ident();
                              click(A().OptLimite, Si);
                              coefficientWindow(1250, 100000);
                              click(A().OptConv, Si);
                              click(A().optSusPag, Si);
                              click(A().optcoef, Si);
                              click(A().OptLimite, Si);
                              type301();
                          }}},
                        QStringLiteral("1.50"),
                        QStringLiteral("0.0100"),
                        1000});
    }
    // General from August, with or without a stability agreement: the
    // regime changed and back empties the income-statement answer at the
    // next look at the income-tax tab, and the suspension questions go
    // with it. No coefficient given and no answer: the coefficient alone.
    for (const char* p : {"201308", "201812", "202611"}) {
        for (bool agreement : {false, true}) {
            auto ident = [=, this] {
                click(A().optRenta, renta::General);
                click(A().optDl885, No);
                tab(2);
            };
            rows.push_back({agreement ? "General with an agreement, the regime changed and back"
                                      : "General, the regime changed and back",
                            QLatin1String(p),
                            [=, this] {
                                ident();
                                type301();
                            },
                            {{"suspended below the limit, then Convenio and back",
                              [=, this] {
                                  ident();
                                  click(A().OptConv, Si);
                                  click(A().optSusPag, Si);
                                  click(A().optcoef, Si);
                                  tab(0);
                                  click(A().optRenta, renta::Convenio);
                                  click(A().optRenta, renta::General);
                                  click(A().optDl885, No);
                                  tab(2);
                                  type301();
                              }}},
                            kSi,
                            QStringLiteral("0.0000"),
                            0,
                            agreement});
        }
    }
    // A typed percentage lives while its box stays open: system A closes
    // it, and system B opens it again with the percentage of the table.
    const struct {
        const char* periodo;
        int regime;
        const char* place;
        const char* percentage;
        double payment;
    } typedThenClosed[] = {{"201005", renta::General, nullptr, "2.00", 2000},
                           {"200005", renta::General, nullptr, "2.00", 2000},
                           {"199912", renta::Amazonia, "160101", "0.40", 400}};
    for (const auto& t : typedThenClosed) {
        const int regime = t.regime;
        const char* code = t.place;
        auto ident = [=, this] {
            click(A().optRenta, regime);
            click(A().optDl885, No);
            if (code) choosePlace(code);
            tab(2);
        };
        std::vector<std::pair<std::string, std::function<void()>>> others;
        for (const char* typed : {"3.00", "2.00"})
            others.push_back(
                {std::string("system B, 315 typed ") + typed + ", A, then B", [=, this] {
                     ident();
                     click(A().Opt_A, 2);
                     typeWhereTaken(315, QLatin1String(typed));
                     click(A().Opt_A, 1);
                     click(A().Opt_A, 2);
                     type301();
                 }});
        rows.push_back({"a percentage typed, its box closed and opened", QLatin1String(t.periodo),
                        [=, this] {
                            ident();
                            click(A().Opt_A, 2);
                            type301();
                        },
                        others, QLatin1String(t.percentage), QString(), t.payment});
    }
    // Salir's 0.0200 (February 2010, no tax determined) is a figure given
    // to the window: system B sets it aside, system A again counts it.
    {
        const QString p = QStringLiteral("201002");
        auto ident = [=, this] {
            click(A().optRenta, renta::General);
            click(A().optDl885, No);
            tab(2);
        };
        rows.push_back({"Salir's coefficient, the system changed and back",
                        p,
                        [=, this] {
                            ident();
                            click(A().Opt_A, 1);
                            type301();
                            coefficientWindow(std::nullopt);
                        },
                        {{"A, the window left by Salir, B, then A",
                          [=, this] {
                              ident();
                              click(A().Opt_A, 1);
                              type301();
                              coefficientWindow(std::nullopt);
                              click(A().Opt_A, 2);
                              click(A().Opt_A, 1);
                          }},
                         {"A, the window left by Salir, B, saved and opened, then A",
                          [=, this] {
                              ident();
                              click(A().Opt_A, 1);
                              type301();
                              coefficientWindow(std::nullopt);
                              click(A().Opt_A, 2);
                              saveAndLeave();
                              ASSERT_TRUE(modificar(p));
                              messages.clear();
                              tab(2);
                              click(A().Opt_A, 1);
                          }}},
                        QString(),
                        QStringLiteral("0.0200"),
                        2000});
    }
    // The figures an answer sets aside count again when it brings the
    // coefficient back, a save and an opening between or not.
    {
        const QString p = QStringLiteral("202611");
        auto ident = [=, this] {
            click(A().optRenta, renta::Mype);
            tab(2);
        };
        auto own = [=, this] {
            ident();
            click(A().OptLimite, Si);
            click(A().OptConv, Si);
            type301();
            coefficientWindow(1250, 100000);
        };
        auto aside = [=, this](bool saved) {
            return [=, this] {
                ident();
                click(A().OptLimite, Si);
                click(A().OptConv, Si);
                type301();
                coefficientWindow(1250, 100000);
                click(A().OptLimite, No);
                if (saved) {
                    saveAndLeave();
                    ASSERT_TRUE(modificar(p));
                    messages.clear();
                    tab(2);
                }
                click(A().OptLimite, Si);
                click(A().OptConv, Si);
            };
        };
        rows.push_back({"MYPE, the limit No and back",
                        p,
                        own,
                        {{"the limit No and back", aside(false)},
                         {"the limit No, saved and opened, and back", aside(true)}},
                        kSi,
                        QStringLiteral("0.0125"),
                        1250});
    }
    {
        const QString p = QStringLiteral("200802");
        auto ident = [=, this] {
            click(A().optRenta, renta::General);
            click(A().optDl885, No);
            tab(2);
        };
        auto aside = [=, this](bool saved) {
            return [=, this] {
                ident();
                click(A().Opt_A, 1);
                type301();
                coefficientWindow(3000, 100000);
                click(A().Opt_A, 2);
                if (saved) {
                    saveAndLeave();
                    ASSERT_TRUE(modificar(p));
                    messages.clear();
                    tab(2);
                }
                click(A().Opt_A, 1);
            };
        };
        rows.push_back(
            {"General 2008, system B and back to A",
             p,
             [=, this] {
                 ident();
                 click(A().Opt_A, 1);
                 type301();
                 coefficientWindow(3000, 100000);
             },
             {{"B and back", aside(false)}, {"B, saved and opened, and back", aside(true)}},
             QString(),
             QStringLiteral("0.0300"),
             3000});
    }

    int differing = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name + " " + r.periodo.toStdString());
        if (r.agreement)
            insert(
                QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                               "VALUES ('972', '20501234568', ' 18.00   18.00', 1)"));
        fresh(r.periodo);
        r.own();
        EXPECT_EQ(model->text(315), r.percentage);
        EXPECT_EQ(model->text(380), r.coefficient);
        for (int n : {302, 304, 312, 324}) EXPECT_EQ(model->text(n), shown(r.payment)) << n;
        saveAndLeave();
        const auto want = stored(r.periodo);
        for (const auto& [name, order] : r.others) {
            SCOPED_TRACE(name);
            fresh(r.periodo);
            order();
            for (int n : {302, 304, 312, 315, 324, 380})
                EXPECT_EQ(model->text(n), n == 315   ? r.percentage
                                          : n == 380 ? r.coefficient
                                                     : shown(r.payment))
                    << n;
            saveAndLeave();
            const auto got = stored(r.periodo);
            if (got != want) ++differing;
            EXPECT_EQ(got, want);
            ASSERT_TRUE(modificar(r.periodo));
            EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
            messages.clear();
            saveAndLeave();
            EXPECT_EQ(stored(r.periodo), got);
        }
        insert(QStringLiteral("DELETE FROM PARAM WHERE numero = '972'"));
    }
    EXPECT_EQ(differing, 0);

    // A MYPE rectification of no concept below its limit, the income tax
    // ticked: its percentage shows at once, for the save to store.
    for (const char* p : {"201708", "202003", "202611"}) {
        const QString periodo = QLatin1String(p);
        SCOPED_TRACE(std::string("MYPE rectification ") + p);
        savedWith(periodo, {{"005", "1"}, {"871", "00000"}, {"390", "0"}}, renta::Mype);
        ASSERT_TRUE(modificar(periodo));
        messages.clear();
        ASSERT_TRUE(A().OptRectifica.is(Si));
        ASSERT_TRUE(A().OptLimite.is(No));
        logic->conceptClicked(1, true);
        EXPECT_EQ(model->text(315), "1.0");
        EXPECT_TRUE(model->saveStores(315));
        logic->CmdCancelar_Click();
        messages.clear();
    }
}

// Under an approved resolution from May to July the income-statement
// question is asked of no one: its frame shows closed and its options
// unchosen at once, in a new and an opened declaration, whatever the user
// does next, and no click on it is taken and undone. Without the
// resolution it takes its click and keeps it.
TEST_F(ReopenTest, AQuestionWhoseAnswerWouldNotCountTakesNoClick) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    auto A = [this]() -> Answers& { return model->answers; };
    auto identification = [&](int regime) {
        click(A().optRenta, regime);
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, No);
    };
    const struct {
        const char* name;
        const char* periodo;
        int regime;
        std::function<void()> then;
    } cases[] = {
        {"the resolution given", "201706", renta::General, [] {}},
        {"a tab visit", "201706", renta::General,
         [&] {
             tab(0);
             tab(2);
         }},
        {"a Ley click", "201706", renta::General,
         [&] {
             tab(0);
             click(A().optDl885, Si);
             click(A().optDl885, No);
             tab(2);
         }},
        {"a save and an opening", "201706", renta::General,
         [&] {
             saveAndLeave();
             ASSERT_TRUE(opensSilently(QStringLiteral("201706")));
             tab(2);
         }},
        {"the rectification ticked", "201706", renta::General,
         [&] {
             tab(0);
             click(A().OptRectifica, Si);
             logic->conceptClicked(1, true);
             tab(2);
         }},
        {"Convenio, the Ley No, Si and No after", "201905", renta::Convenio,
         [&] {
             tab(0);
             click(A().optDl885, No);
             click(A().optDl885, Si);
             click(A().optDl885, No);
             tab(2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString periodo = QLatin1String(c.periodo);
        fresh(periodo);
        identification(c.regime);
        tab(2);
        ASSERT_TRUE(click(A().OptResSusRenta, Si));
        model->controls.setText(QStringLiteral("txtNumeroRI"), QStringLiteral("0012345"));
        type301();
        c.then();
        const ControlState& frame = model->controls.get(QStringLiteral("frmEstGanPer"));
        EXPECT_TRUE(frame.visible);
        EXPECT_FALSE(frame.enabled);
        EXPECT_FALSE(A().OptConv.answered());
        EXPECT_FALSE(click(A().OptConv, Si));
        EXPECT_FALSE(click(A().OptConv, No));
        // The resolution's "No" gives the question back, and its click.
        ASSERT_TRUE(click(A().OptResSusRenta, No));
        EXPECT_TRUE(click(A().OptConv, Si));
        EXPECT_TRUE(A().OptConv.is(Si));
        messages.clear();
        logic->CmdCancelar_Click();
        messages.clear();
    }
}

// Declarations stored by earlier builds (or with rows the window never
// writes) and opened: a percentage or coefficient no input gives goes to
// the one they give, and an answer whose question the window does not ask
// goes, each named by the opening with what follows; a rectification that
// ticks no concept and a co-operative partner's "Si" under another regime,
// answers Grabar refuses until the user gives another one, hide and empty
// nothing. What the opening names is what Grabar changes, the payment rows
// stored agree, and the next opening is silent and changes nothing.
TEST_F(ReopenTest, StoredPaymentRowsAgreeAndTheOpeningNamesWhatGrabarChanges) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    CargarCasillasRecti();
    auto A = [this]() -> Answers& { return model->answers; };
    const QString recomputed = QStringLiteral(
        "Al abrir esta declaración se calculan de nuevo casillas que tienen importes "
        "grabados:\n\n%1\n\nSi graba la declaración, sus importes calculados de nuevo "
        "reemplazarán los grabados.");
    const QString answers = QStringLiteral(
        "Las respuestas de esta declaración cierran preguntas que tienen respuestas "
        "grabadas:\n\n%1\n\nEstas preguntas quedan sin responder. Si graba la declaración, se "
        "grabará sin esas respuestas.\n\nCon esos cambios se calculan importes para casillas "
        "en cero:\n\n%2\n\nSi graba la declaración, se grabarán esos importes.");
    const QString mypeResolution =
        answers.arg(QStringLiteral("Casilla 361: 1\nCasilla 362: 0012345\nCasilla 363: "
                                   "15/05/2017\nCasilla 364: 0.0050"),
                    QStringLiteral("Casilla 315: 0; calculada de nuevo: 1.0"));
    const Rows resolutionRows = {
        {"302", "500"}, {"304", "500"},     {"312", "500"},        {"324", "500"},    {"315", "0"},
        {"361", "1"},   {"362", "0012345"}, {"363", "15/05/2017"}, {"364", "0.0050"}, {"390", "0"}};
    const Rows coefficientRows = {{"380", "0.0300"}};
    const Rows noConcept = {{"005", "1"}, {"871", "00000"}};
    const Rows copAgra = {{"609", "1"}};
    enum Then { Nothing, TickRenta, CopAgraNo };
    const struct {
        const char* periodo;
        int regime;
        const char* place;
        const char* amount;    // 301 typed in the window's own order
        int limit, statement;  // answered in it (-1: not)
        Rows rows;
        QString told;
        Then then;
        std::map<QString, QString> stored;  // rows Grabar stores (others as the own order's)
    } cases[] = {
        {"201706",
         renta::Mype,
         nullptr,
         "50000",
         No,
         -1,
         resolutionRows,
         mypeResolution,
         Nothing,
         {{"315", "1.0"}, {"361", "0"}, {"312", "500"}}},
        {"202005",
         renta::Mype,
         nullptr,
         "50000",
         No,
         -1,
         resolutionRows,
         mypeResolution,
         Nothing,
         {{"315", "1.0"}, {"361", "0"}, {"312", "500"}}},
        {"202407",
         renta::Mype,
         nullptr,
         "50000",
         No,
         -1,
         resolutionRows,
         mypeResolution,
         Nothing,
         {{"315", "1.0"}, {"361", "0"}, {"312", "500"}}},
        {"201508",
         renta::General,
         nullptr,
         "50000",
         -1,
         Si,
         coefficientRows,
         recomputed.arg(QStringLiteral("Casilla 380: 0.0300; calculada de nuevo: 0")),
         Nothing,
         {{"380", "0.0000"}, {"312", "0"}}},
        {"202611",
         renta::General,
         nullptr,
         "50000",
         -1,
         Si,
         coefficientRows,
         recomputed.arg(QStringLiteral("Casilla 380: 0.0300; calculada de nuevo: 0")),
         Nothing,
         {{"380", "0.0000"}, {"312", "0"}}},
        {"202611",
         renta::Mype,
         nullptr,
         "50000",
         Si,
         Si,
         coefficientRows,
         recomputed.arg(QStringLiteral("Casilla 380: 0.0300; calculada de nuevo: 0")),
         Nothing,
         {{"380", "0.0000"}, {"312", "0"}}},
        {"201510",
         renta::General,
         nullptr,
         "100000",
         -1,
         No,
         {{"315", "2.00"}},
         recomputed.arg(QStringLiteral("Casilla 315: 2.00; calculada de nuevo: 1.50")),
         Nothing,
         {{"315", "1.50"}, {"312", "1500"}}},
        {"201510",
         renta::Amazonia,
         "160101",
         "100000",
         -1,
         No,
         {{"315", "0.90"}},
         recomputed.arg(QStringLiteral("Casilla 315: 0.90; calculada de nuevo: 0.30")),
         Nothing,
         {{"315", "0.30"}, {"312", "300"}}},
        {"199902",
         renta::General,
         nullptr,
         "100000",
         -1,
         -1,
         noConcept,
         QString(),
         TickRenta,
         {{"871", "01000"}, {"312", "2000"}}},
        {"200206",
         renta::Amazonia,
         "160101",
         "100000",
         -1,
         -1,
         noConcept,
         QString(),
         TickRenta,
         {{"871", "01000"}, {"312", "400"}}},
        {"201301",
         renta::General,
         nullptr,
         "100000",
         -1,
         -1,
         noConcept,
         QString(),
         TickRenta,
         {{"871", "01000"}}},
        {"201607",
         renta::Convenio,
         nullptr,
         "100000",
         -1,
         -1,
         noConcept,
         QString(),
         TickRenta,
         {{"871", "01000"}}},
        {"201301",
         renta::General,
         nullptr,
         nullptr,
         -1,
         -1,
         copAgra,
         QString(),
         CopAgraNo,
         {{"609", "0"}}},
        {"201607",
         renta::Amazonia,
         "160101",
         nullptr,
         -1,
         -1,
         copAgra,
         QString(),
         CopAgraNo,
         {{"609", "0"}}},
        {"201607",
         renta::Convenio,
         nullptr,
         nullptr,
         -1,
         -1,
         copAgra,
         QString(),
         CopAgraNo,
         {{"609", "0"}}},
    };
    const QStringList payment = {"301", "302", "304", "312", "315", "324", "380",
                                 "361", "362", "363", "364", "609", "871"};
    auto paymentRows = [&](const QString& periodo) {
        std::map<QString, QString> rows;
        for (const auto& [box, value] : rowsWithFigures(periodo))
            if (payment.contains(box) || box == QLatin1String("figures")) rows[box] = value;
        return rows;
    };
    for (const auto& c : cases) {
        const QString periodo = QLatin1String(c.periodo);
        SCOPED_TRACE(traceOf(c.periodo, c.rows) + " regime " + std::to_string(c.regime));
        // The window's own order.
        fresh(periodo);
        click(A().optRenta, c.regime);
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, No);
        if (c.place) ASSERT_TRUE(choosePlace(c.place));
        tab(2);
        if (c.limit >= 0) ASSERT_TRUE(click(A().OptLimite, c.limit));
        if (c.statement >= 0) ASSERT_TRUE(click(A().OptConv, c.statement));
        if (c.amount) ASSERT_TRUE(typeWhereTaken(301, QLatin1String(c.amount)));
        saveAndLeave();
        auto own = paymentRows(periodo);
        for (const auto& [box, value] : c.rows)
            store(periodo, QLatin1String(box), QLatin1String(value));

        ASSERT_TRUE(modificar(periodo));
        EXPECT_EQ(messages.count(), c.told.isEmpty() ? 0 : 1);
        EXPECT_EQ(messages.count() ? messages.last().prompt : QString(), c.told);
        messages.clear();
        if (c.then == TickRenta) logic->conceptClicked(1, true);
        if (c.then == CopAgraNo) {
            tab(0);
            EXPECT_TRUE(click(A().optCopAgra, No));
        }
        saveAndLeave();
        const auto rows = paymentRows(periodo);
        auto want = own;
        for (const auto& [box, value] : c.stored) want[box] = value;
        want[QStringLiteral("302")] = want[QStringLiteral("304")] = want[QStringLiteral("324")] =
            want[QStringLiteral("312")];
        if (!c.amount) {
            for (const char* box : {"302", "304", "312", "324"}) {
                if (own.count(QLatin1String(box)))
                    want[QLatin1String(box)] = own.at(QLatin1String(box));
                else
                    want.erase(QLatin1String(box));
            }
        }
        EXPECT_EQ(rows, want);
        EXPECT_EQ(paymentRowsDisagree(periodo, rowsOf(periodo)), "");
        const auto all = rowsWithFigures(periodo);
        EXPECT_TRUE(opensSilently(periodo));
        messages.clear();
        saveAndLeave();
        EXPECT_EQ(rowsWithFigures(periodo), all);
    }
}

// A co-operative partner's "Si" stored under another regime (as an earlier
// build or another writer leaves it): the opening shows the declaration as
// stored and Grabar asks for the answer "No". That "No" empties box 301 and
// its assistant's figures, and the payment goes with them in the same
// click, as the window's own "Si" and "No" take it; the click names the
// amounts it empties (the figures go with box 301). Grabar stores no
// payment, and the next opening is silent.
TEST_F(ReopenTest, ACoOperativeNoOverAStoredSiTakesThePaymentWithBox301) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    auto A = [this]() -> Answers& { return model->answers; };
    const struct {
        int regime;
        int ley;  // -1: the regime answers it itself
        const char* place;
        bool agreement;  // the taxpayer's stability agreement (PARAM 972)
        const char* percentage;
        const char* payment;  // 50,000 at the percentage
    } kinds[] = {
        {renta::General, No, nullptr, false, "1.50", "750"},
        {renta::Amazonia, -1, "160101", false, "0.30", "150"},
        {renta::Frontera, -1, "230101", false, "0.50", "250"},
        {renta::Convenio, No, nullptr, false, "2.00", "1,000"},
        {renta::General, Si, nullptr, false, "0.80", "400"},
        {renta::General, No, nullptr, true, "1.50", "750"},
    };
    const QStringList payment = {"301", "302", "304", "312", "324", "380"};
    for (const char* p : {"201301", "201607"}) {
        for (const auto& k : kinds) {
            const QString periodo = QLatin1String(p);
            SCOPED_TRACE(std::string(p) + " regime " + std::to_string(k.regime) + " ley " +
                         std::to_string(k.ley) + (k.agreement ? " agreement" : ""));
            if (k.agreement)
                insert(QStringLiteral(
                    "INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES ('972', "
                    "'20501234568', ' 18.00   18.00', 1)"));
            fresh(periodo);
            ASSERT_TRUE(click(A().optRenta, k.regime));
            if (takesClick(A().optTercera, No)) click(A().optTercera, No);
            if (k.ley >= 0) ASSERT_TRUE(click(A().optDl885, k.ley));
            if (k.place) ASSERT_TRUE(choosePlace(k.place));
            tab(1);
            ASSERT_TRUE(typeWhereTaken(100, QStringLiteral("10000")));
            tab(2);
            ASSERT_TRUE(typeWhereTaken(301, QStringLiteral("50000")));
            EXPECT_EQ(model->text(312), QLatin1String(k.payment));
            saveAndLeave();
            const auto own = rowsOf(periodo);
            store(periodo, QStringLiteral("609"), QStringLiteral("1"));
            store(periodo, QStringLiteral("601"), QStringLiteral("30000"));
            store(periodo, QStringLiteral("602"), QStringLiteral("20000"));

            ASSERT_TRUE(opensSilently(periodo));
            EXPECT_EQ(model->text(301), "50,000");
            logic->CmdGrabar_Click();
            ASSERT_EQ(messages.count(), 1);
            EXPECT_TRUE(messages.last().prompt.startsWith(
                "Debe contestar No la pregunta ¿Declaración como socio coop. agraria?"));
            messages.clear();
            tab(0);
            ASSERT_TRUE(click(A().optCopAgra, No));
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().prompt,
                      QStringLiteral("Al contestar No la pregunta ¿Declaración como socio coop. "
                                     "agraria? se vacían casillas que tenían importes:\n\nCasilla "
                                     "301: 50,000\nCasilla 302: %1\nCasilla 304: %1\nCasilla 312: "
                                     "%1\nCasilla 324: %1\n\nSi graba la declaración, sus importes "
                                     "se eliminarán.")
                          .arg(QLatin1String(k.payment)));
            EXPECT_EQ(messages.last().style, platform::vbExclamation | platform::vbOKOnly);
            messages.clear();
            for (int n : {301, 302, 304, 312, 324, 380}) EXPECT_EQ(model->text(n), "") << n;
            // The regime's percentage, as a new declaration without an
            // income shows it.
            EXPECT_EQ(model->text(315), QLatin1String(k.percentage));

            saveAndLeave();
            auto want = own;
            for (const QString& box : payment) want.erase(box);
            want[QStringLiteral("609")] = QStringLiteral("0");
            const auto rows = rowsOf(periodo);
            EXPECT_EQ(rows, want);
            EXPECT_TRUE(opensSilently(periodo));
            saveAndLeave();
            EXPECT_EQ(rowsOf(periodo), rows);
            insert(QStringLiteral("DELETE FROM PARAM WHERE numero = '972'"));
        }
    }
}

// Each click of the regime's and the co-operative question's options over
// a co-operative partner's answer stored under a regime other than the
// special one (01/2013, 07/2016, 12/2016). Over a stored "Si" every amount
// the click empties is named by it (the special regime, or the "Si" again
// that chooses it, empties box 301 with the payment as the "No" does; the
// assistant's figures go with box 301), and what it names is what Grabar
// then changes; the next opening is silent and stores the same. Over a
// stored "No" the regimes' clicks name nothing, and the partner's answers,
// which empty box 301 whatever was answered, name what they empty.
TEST_F(ReopenTest, EachClickOverAStoredCoOperativeAnswerNamesWhatItEmpties) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    auto A = [this]() -> Answers& { return model->answers; };
    const struct {
        int regime;
        int ley;  // -1: the regime answers it itself
        const char* place;
        bool agreement;  // the taxpayer's stability agreement (PARAM 972)
    } kinds[] = {
        {renta::General, No, nullptr, false},   {renta::Amazonia, -1, "160101", false},
        {renta::Frontera, -1, "230101", false}, {renta::Convenio, No, nullptr, false},
        {renta::General, Si, nullptr, false},   {renta::General, No, nullptr, true},
    };
    // The amounts a click may empty, as shown: every box.
    auto amounts = [this] {
        std::map<QString, QString> shown;
        for (int n : kBoxNumbers) shown[QString::number(n)] = model->text(n);
        return shown;
    };
    // "Casilla N: was", "Casilla N: was; calculada de nuevo: now" and
    // "Casilla N: was; calculada de nuevo, queda vacía" lines.
    auto named = [](const QString& said) {
        std::map<QString, QString> boxes;
        static const QRegularExpression line(
            QStringLiteral("^Casilla (\\d+): [^;\\n]*(?:; calculada de nuevo(?:: ([^\\n]*)|, queda "
                           "vacía))?$"),
            QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(said); it.hasNext();) {
            const auto m = it.next();
            boxes[m.captured(1)] = m.captured(2);
        }
        return boxes;
    };
    int takenOverSi = 0;
    for (const char* p : {"201301", "201607", "201612"}) {
        for (const auto& k : kinds) {
            const QString periodo = QLatin1String(p);
            if (k.agreement)
                insert(QStringLiteral(
                    "INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES ('972', "
                    "'20501234568', ' 18.00   18.00', 1)"));
            fresh(periodo);
            ASSERT_TRUE(click(A().optRenta, k.regime));
            if (takesClick(A().optTercera, No)) click(A().optTercera, No);
            if (k.ley >= 0) ASSERT_TRUE(click(A().optDl885, k.ley));
            if (k.place) ASSERT_TRUE(choosePlace(k.place));
            tab(1);
            ASSERT_TRUE(typeWhereTaken(100, QStringLiteral("10000")));
            tab(2);
            ASSERT_TRUE(typeWhereTaken(301, QStringLiteral("50000")));
            saveAndLeave();
            const auto own = rowsOf(periodo);
            for (const char* stored : {"1", "0"}) {
                const bool si = *stored == '1';
                // The six regimes, then the co-operative "No" and "Si".
                for (int c = 0; c < 8; ++c) {
                    const bool copAgra = c >= 6;
                    const int index = copAgra ? c - 6 : c;
                    SCOPED_TRACE(std::string(p) + " regime " + std::to_string(k.regime) + " ley " +
                                 std::to_string(k.ley) + (k.agreement ? " agreement" : "") +
                                 " stored " + stored +
                                 (copAgra ? " co-operative " : " clicked regime ") +
                                 std::to_string(index));
                    insert(QStringLiteral("DELETE FROM DET WHERE periodo = ?"), {periodo});
                    for (const auto& [box, value] : own) store(periodo, box, value);
                    store(periodo, QStringLiteral("609"), QLatin1String(stored));
                    if (si) {
                        store(periodo, QStringLiteral("601"), QStringLiteral("30000"));
                        store(periodo, QStringLiteral("602"), QStringLiteral("20000"));
                    }
                    const auto rows = rowsOf(periodo);
                    ASSERT_TRUE(opensSilently(periodo));
                    tab(0);
                    const auto before = amounts();
                    if (!click(copAgra ? A().optCopAgra : A().optRenta, index)) {
                        logic->CmdCancelar_Click();
                        messages.clear();
                        continue;
                    }
                    QString said;
                    for (const auto& box : messages.shown()) said += box.prompt + u'\n';
                    messages.clear();
                    const auto told = named(said);
                    const auto after = amounts();
                    if (!si && !copAgra) {
                        EXPECT_TRUE(told.empty()) << said.toStdString();
                        logic->CmdCancelar_Click();
                        messages.clear();
                        continue;
                    }
                    // (A box that held 0 held no amount, and goes unnamed.)
                    for (const auto& [box, was] : before)
                        if (!was.trimmed().isEmpty() && after.at(box).trimmed().isEmpty() &&
                            platform::vb::CDbl(was) != 0.0)
                            EXPECT_TRUE(told.count(box)) << box.toStdString() << " emptied";
                    if (!copAgra && index == renta::Especial && periodo == "201607" &&
                        k.regime == renta::General && k.ley == No && !k.agreement)
                        EXPECT_EQ(said, QStringLiteral(
                                            "Al elegir el régimen Especial con la respuesta Si de "
                                            "la pregunta ¿Declaración como socio coop. agraria? se "
                                            "vacían casillas que tenían importes:\n\nCasilla 301: "
                                            "50,000\nCasilla 302: 750\nCasilla 304: 750\nCasilla "
                                            "312: 750\nCasilla 315: 1.50\nCasilla 324: "
                                            "750\n\nSi graba la declaración, sus importes se "
                                            "eliminarán.\n"));
                    if (si && !told.empty()) ++takenOverSi;
                    saveAndLeave();
                    const auto saved = rowsOf(periodo);
                    for (const auto& [box, now] : told) {
                        ASSERT_TRUE(rows.count(box)) << box.toStdString();
                        if (now.isEmpty())
                            EXPECT_FALSE(saved.count(box)) << box.toStdString();
                        else
                            EXPECT_EQ(platform::vb::CDbl(saved.at(box)), platform::vb::CDbl(now))
                                << box.toStdString();
                    }
                    EXPECT_TRUE(opensSilently(periodo));
                    saveAndLeave();
                    EXPECT_EQ(rowsOf(periodo), saved);
                }
            }
            insert(QStringLiteral("DELETE FROM PARAM WHERE numero = '972'"));
        }
    }
    // The special regime, the "No" and the "Si" over each stored "Si".
    EXPECT_EQ(takenOverSi, 3 * 3 * 6);
}

// A rectification stored with no concept ticked (row 871 "00000", as an
// earlier build or another writer leaves it): the first concept the user
// ticks gives the reminder the rectification's "Si" gives on the window's
// own path, once; a rectification answered again gives its own.
TEST_F(ReopenTest, TheFirstTickOverAStoredRectificationOfNoConceptGivesItsReminder) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    auto A = [this]() -> Answers& { return model->answers; };
    prepare(QStringLiteral("201607"), renta::General);
    tab(0);
    ASSERT_TRUE(click(A().OptRectifica, Si));
    ASSERT_EQ(messages.count(), 1);
    const testsupport::ShownBox reminder = messages.last();
    EXPECT_TRUE(reminder.prompt.startsWith(
        "Recuerde que solo debe consignar información en todas las casillas asociadas a los "
        "tributos que esta rectificando"));
    logic->CmdCancelar_Click();
    messages.clear();

    // The reminders among the messages; any other message a tick gives
    // names the rows the concepts ticked leave out.
    auto reminders = [&] {
        int count = 0;
        for (const auto& m : messages.shown()) {
            if (m.prompt == reminder.prompt)
                ++count;
            else
                EXPECT_TRUE(m.prompt.startsWith(
                    QStringLiteral("Los conceptos que rectifica esta declaración no incluyen")))
                    << m.prompt.toStdString();
        }
        return count;
    };
    for (const char* p : {"201607", "200206", "199902"}) {
        const QString periodo = QLatin1String(p);
        SCOPED_TRACE(p);
        savedWith(periodo, {{"005", "1"}, {"871", "00000"}});
        ASSERT_TRUE(opensSilently(periodo));
        logic->conceptClicked(1, true);
        ASSERT_EQ(reminders(), 1);
        EXPECT_EQ(messages.shown().first().prompt, reminder.prompt);
        EXPECT_EQ(messages.shown().first().style, reminder.style);
        EXPECT_EQ(messages.shown().first().title, reminder.title);
        messages.clear();
        logic->conceptClicked(1, false);
        logic->conceptClicked(0, true);
        EXPECT_EQ(reminders(), 0);
        logic->CmdCancelar_Click();
        messages.clear();

        // Answered again ("No" then "Si", or "Si" clicked again over the
        // stored "Si"): the "Si" reminds, and the tick after it does not.
        for (bool throughNo : {true, false}) {
            SCOPED_TRACE(throughNo ? "No then Si" : "Si again");
            ASSERT_TRUE(opensSilently(periodo));
            if (throughNo) ASSERT_TRUE(click(A().OptRectifica, No));
            ASSERT_TRUE(click(A().OptRectifica, Si));
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().prompt, reminder.prompt);
            messages.clear();
            logic->conceptClicked(1, true);
            EXPECT_EQ(reminders(), 0);
            logic->CmdCancelar_Click();
            messages.clear();
        }
    }
}

// Payment rows another writer left beside the percentage or coefficient
// stored with them: all four follow the one Grabar stores (302 and 312 the
// payment, 304 and 324 from it), named by the opening, whatever the
// statement's answer, the system or the regime.
TEST_F(ReopenTest, StoredPaymentRowsFollowThePercentageOrCoefficientStoredWithThem) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    auto A = [this]() -> Answers& { return model->answers; };
    const QString recomputed = QStringLiteral(
        "Al abrir esta declaración se calculan de nuevo casillas que tienen importes "
        "grabados:\n\n%1\n\nSi graba la declaración, sus importes calculados de nuevo "
        "reemplazarán los grabados.");
    const QString fromZero = QStringLiteral(
        "Al abrir esta declaración se calculan importes para casillas en cero:\n\n%1\n\nSi "
        "graba la declaración, se grabarán esos importes.");
    auto ident = [&](int regime) {
        click(A().optRenta, regime);
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, No);
        tab(2);
    };
    auto general201508 = [&] {
        ident(renta::General);
        click(A().OptConv, No);
        type301();
        coefficientWindow(3000, 100000);
    };
    auto convenioTyped = [&] {
        ident(renta::Convenio);
        if (takesClick(A().OptConv, No)) click(A().OptConv, No);
        EXPECT_TRUE(typeWhereTaken(315, QStringLiteral("1.75")));
        type301();
    };
    auto mypeBelow = [&] {
        ident(renta::Mype);
        click(A().OptLimite, No);
        type301();
    };
    auto systemB = [&] {
        ident(renta::General);
        click(A().Opt_A, 2);
        EXPECT_TRUE(typeWhereTaken(315, QStringLiteral("3.00")));
        type301();
    };
    const struct {
        const char* periodo;
        std::function<void()> own;
        Rows rows;            // as the other writer left them
        const char* was;      // the four rows stored
        const char* shown;    // what they follow
        const char* payment;  // as Grabar stores it
    } cases[] = {
        {"201508",
         general201508,
         {{"302", "3300"}, {"304", "3300"}, {"312", "3300"}, {"324", "3300"}},
         "3,300",
         "2,800",
         "2800"},
        {"201905",
         convenioTyped,
         {{"302", "2000"}, {"304", "2000"}, {"312", "2000"}, {"324", "2000"}},
         "2,000",
         "1,750",
         "1750"},
        {"201208", convenioTyped, {{"315", "3.00"}}, "1,750", "3,000", "3000"},
        {"201212", convenioTyped, {{"315", "3.00"}}, "1,750", "3,000", "3000"},
        {"202405", convenioTyped, {{"315", "3.00"}}, "1,750", "3,000", "3000"},
        {"202611", convenioTyped, {{"315", "3.00"}}, "1,750", "3,000", "3000"},
        {"201709",
         mypeBelow,
         {{"843", "1"}, {"302", "1000"}, {"304", "1000"}, {"312", "1000"}, {"324", "1000"}},
         "1,000",
         "0",
         "0"},
        {"200005",
         systemB,
         {{"302", "0"}, {"304", "0"}, {"312", "0"}, {"324", "0"}},
         "0",
         "3,000",
         "3000"},
        {"200005",
         systemB,
         {{"302", "2000"}, {"304", "2000"}, {"312", "2000"}, {"324", "2000"}},
         "2,000",
         "3,000",
         "3000"},
        {"200005",
         systemB,
         {{"302", "3500"}, {"304", "3500"}, {"312", "3500"}, {"324", "3500"}},
         "3,500",
         "3,000",
         "3000"},
    };
    for (const auto& c : cases) {
        const QString periodo = QLatin1String(c.periodo);
        SCOPED_TRACE(traceOf(c.periodo, c.rows));
        fresh(periodo);
        c.own();
        saveAndLeave();
        for (const auto& [box, value] : c.rows)
            store(periodo, QLatin1String(box), QLatin1String(value));
        ASSERT_TRUE(modificar(periodo));
        QStringList lines;
        for (const char* box : {"302", "304", "312", "324"})
            lines << QStringLiteral("Casilla %1: %2; calculada de nuevo: %3")
                         .arg(QLatin1String(box), QLatin1String(c.was), QLatin1String(c.shown));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt,
                  (QLatin1String(c.was) == QLatin1String("0") ? fromZero : recomputed)
                      .arg(lines.join(u'\n')));
        messages.clear();
        saveAndLeave();
        const auto rows = rowsWithFigures(periodo);
        for (const char* box : {"302", "304", "312", "324"})
            EXPECT_EQ(rows.at(QLatin1String(box)), QLatin1String(c.payment)) << box;
        EXPECT_EQ(paymentRowsDisagree(periodo, rows), "");
        EXPECT_TRUE(opensSilently(periodo));
        saveAndLeave();
        EXPECT_EQ(rowsWithFigures(periodo), rows);
    }
}

// Stored payment rows changed as another writer may leave them (raised,
// lowered, one row removed, the percentage or the coefficient changed) over
// every regime, system and statement answer: after the opening and Grabar
// the four rows agree, the opening names exactly the rows Grabar changes,
// and the next opening is silent and changes nothing.
TEST_F(ReopenTest, GeneratedStoredPaymentRowsAgreeAfterTheOpeningAndGrabar) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    auto A = [this]() -> Answers& { return model->answers; };
    struct Base {
        const char* periodo;
        int regime;
        int system;          // before 08/2012: 1 coefficient, 2 percentage
        int limit;           // MYPE (-1: unanswered)
        int statement;       // -1: unanswered or not asked
        bool salir = false;  // box 380's window left with Salir (0.0200 without determined tax)
    };
    std::vector<Base> bases;
    for (const char* p : {"200005", "201106"})
        for (int system : {1, 2}) bases.push_back({p, renta::General, system, -1, -1});
    for (const char* p : {"201002", "201202"})
        bases.push_back({p, renta::General, 1, -1, -1, true});
    for (const char* p : {"201210", "201506", "201508", "202109"})
        for (int regime : {renta::General, renta::Amazonia, renta::Frontera, renta::Convenio})
            for (int statement : {-1, No, Si}) bases.push_back({p, regime, 0, -1, statement});
    for (const char* p : {"201706", "201709", "202611"})
        for (int limit : {-1, No, Si})
            for (int statement : {-1, No, Si})
                bases.push_back({p, renta::Mype, 0, limit, statement});
    enum Change { Raised, Lowered, Removed, Percentage, Coefficient };
    const QStringList four = {"302", "304", "312", "324"};
    auto namedBoxes = [](const QString& message) {
        std::set<QString> boxes;
        static const QRegularExpression line(QStringLiteral("^Casilla (\\d+):"),
                                             QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(message); it.hasNext();)
            boxes.insert(it.next().captured(1));
        return boxes;
    };
    int compared = 0, k = 0, n = 0;
    for (const Base& b : bases) {
        // Each kind of change in turn: raised or lowered, one row removed
        // (a different one each time), the percentage or the coefficient.
        ++n;
        const Change changes[] = {n % 2 ? Raised : Lowered, Removed,
                                  n % 2 ? Coefficient : Percentage};
        const QString periodo = QLatin1String(b.periodo);
        fresh(periodo);
        click(A().optRenta, b.regime);
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, No);
        if (b.regime == renta::Amazonia || b.regime == renta::Frontera) choosePlace("160101");
        tab(2);
        if (b.system) click(A().Opt_A, b.system);
        if (b.limit >= 0) click(A().OptLimite, b.limit);
        if (b.statement >= 0 && !click(A().OptConv, b.statement)) continue;
        if (!type301()) continue;
        if (b.salir)
            EXPECT_TRUE(coefficientWindow(std::nullopt));
        else
            coefficientWindow(3000, 100000);
        saveAndLeave();
        const auto own = rowsWithFigures(periodo);
        if (b.salir) EXPECT_EQ(own.at(QStringLiteral("380")), "0.0200");
        if (!own.count(QStringLiteral("312"))) continue;
        for (Change change : changes) {
            ++k;
            std::map<QString, QString> stored = own;
            auto shift = [&](const QString& box, double by, const char* format) {
                const double v = platform::vb::CDbl(stored[box]).value_or(0) + by;
                stored[box] = QString::asprintf(format, v);
            };
            switch (change) {
                case Raised:
                case Lowered:
                    for (const QString& box : four)
                        shift(box, change == Raised ? 500 : -500, "%.0f");
                    break;
                case Removed:
                    stored.erase(four[k % 4]);
                    break;
                case Percentage:
                    shift(QStringLiteral("315"), 0.25, "%.2f");
                    break;
                case Coefficient:
                    shift(QStringLiteral("380"), 0.005, "%.4f");
                    break;
            }
            SCOPED_TRACE(periodo.toStdString() + " regime " + std::to_string(b.regime) +
                         " system " + std::to_string(b.system) + " limit " +
                         std::to_string(b.limit) + " statement " + std::to_string(b.statement) +
                         " change " + std::to_string(change));
            insert(QStringLiteral("DELETE FROM DET WHERE periodo = ?"), {periodo});
            for (const auto& [box, value] : stored)
                if (box != QLatin1String("figures")) store(periodo, box, value);
            ASSERT_TRUE(modificar(periodo));
            const QString told = messages.count() ? messages.last().prompt : QString();
            EXPECT_LE(messages.count(), 1);
            messages.clear();
            saveAndLeave();
            const auto rows = rowsWithFigures(periodo);
            auto row = [&rows](const QString& box) {
                return rows.count(box) ? rows.at(box) : QString();
            };
            for (const QString& box : four)
                EXPECT_EQ(row(box), row(QStringLiteral("312"))) << box.toStdString();
            EXPECT_EQ(paymentRowsDisagree(periodo, rows), "");
            // A payment row of 0 and no row hold the same amount; the
            // percentage's and the coefficient's rows are stored as typed.
            auto differs = [&four](const QString& box, const QString& a, const QString& b) {
                if (!four.contains(box)) return a != b;
                return platform::vb::CDbl(a).value_or(0) != platform::vb::CDbl(b).value_or(0);
            };
            std::set<QString> changed;
            for (const auto& [box, value] : stored)
                if (differs(box, value, row(box))) changed.insert(box);
            for (const auto& [box, value] : rows)
                if (!stored.count(box) && differs(box, QString(), value)) changed.insert(box);
            changed.erase(QStringLiteral("figures"));
            EXPECT_EQ(namedBoxes(told), changed) << told.toStdString();
            EXPECT_TRUE(opensSilently(periodo));
            saveAndLeave();
            EXPECT_EQ(rowsWithFigures(periodo), rows);
            ++compared;
        }
    }
    EXPECT_GT(compared, 150);
}

// The approved resolution's answer, number, date and coefficient, set
// aside when its frame closes (the MYPE limit's "No" from May to July, or
// a regime that does not ask it): shown unanswered and empty while the
// frame is closed, stored by no Grabar, and back as the frame opens again.
TEST_F(ReopenTest, AResolutionSetAsideByItsFrameComesBackWithIt) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    auto A = [this]() -> Answers& { return model->answers; };
    const QString number = QStringLiteral("txtNumeroRI"), date = QStringLiteral("mkefecnot"),
                  coefficient = QStringLiteral("txtcoefsus");
    // The regime chosen anew, with the Ley 27360 answer it asks again.
    auto regime = [&](int r) {
        tab(0);
        click(A().optRenta, r);
        if (takesClick(A().optTercera, No) && !A().optTercera.answered()) click(A().optTercera, No);
        if (takesClick(A().optDl885, No) && !A().optDl885.answered()) click(A().optDl885, No);
        tab(2);
    };
    const struct {
        const char* name;
        int regime;
        std::function<void()> close, open;
    } cases[] = {
        {"the limit No and Si", renta::Mype, [&] { click(A().OptLimite, No); },
         [&] { click(A().OptLimite, Si); }},
        {"MYPE and back to General", renta::General, [&] { regime(renta::Mype); },
         [&] { regime(renta::General); }},
        {"a detour through the special regime", renta::General, [&] { regime(renta::Especial); },
         [&] { regime(renta::General); }},
    };
    const QString periodo = QStringLiteral("201706");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto given = [&] {
            fresh(periodo);
            click(A().optRenta, c.regime);
            if (takesClick(A().optTercera, No)) click(A().optTercera, No);
            click(A().optDl885, No);
            tab(2);
            if (c.regime == renta::Mype) EXPECT_TRUE(click(A().OptLimite, Si));
            EXPECT_TRUE(click(A().OptResSusRenta, Si));
            model->controls.setText(number, QStringLiteral("0012345"));
            model->controls.setText(date, QStringLiteral("15/05/2017"));
            model->controls.setText(coefficient, QStringLiteral("0.0050"));
            EXPECT_TRUE(type301());
        };
        given();
        saveAndLeave();
        const auto own = rowsOf(periodo);
        ASSERT_EQ(own.at(QStringLiteral("361")), "1");
        ASSERT_EQ(own.at(QStringLiteral("363")), "15/05/2017");

        given();
        c.close();
        if (!A().optRenta.is(renta::Especial)) {
            EXPECT_FALSE(A().OptResSusRenta.answered());
            EXPECT_EQ(model->controls.text(number), "");
            EXPECT_EQ(model->controls.text(date), "__/__/____");
            EXPECT_EQ(model->controls.text(coefficient), "");
        }
        // Saved while closed, it counts for nothing.
        if (c.regime == renta::Mype) {
            logic->CmdGrabar_Click();
            messages.clear();
            const auto rows = rowsOf(periodo);
            EXPECT_EQ(rows.at(QStringLiteral("361")), "0");
            for (const char* box : {"362", "363", "364"}) EXPECT_FALSE(rows.count(box)) << box;
            EXPECT_EQ(rows.at(QStringLiteral("312")), "1000");
        }
        c.open();
        EXPECT_TRUE(A().OptResSusRenta.is(Si));
        EXPECT_EQ(model->controls.text(number), "0012345");
        EXPECT_EQ(model->controls.text(date), "15/05/2017");
        EXPECT_EQ(model->controls.text(coefficient), "0.0050");
        saveAndLeave();
        EXPECT_EQ(rowsOf(periodo), own);
        EXPECT_TRUE(opensSilently(periodo));
        saveAndLeave();
        EXPECT_EQ(rowsOf(periodo), own);
    }
}

// The approved resolution's answer, number, date and coefficient typed in
// a new declaration whose period is still open (the taxpayer's agreement
// rate, refused on leaving the identification tab, keeps the period open
// while the other tabs are reached through the IGV tab), then the period
// typed again. Where the new period asks the resolution (February to July
// from 2013, in a regime that asks it) the answer stays with its fields;
// where it does not, they are set aside as a frame's closing sets them
// and come back with the period typed back, or with the regime that asks
// them; set aside by the MYPE limit's "No", they wait with their fields
// for its "Si". Grabar then stores what the declaration typed at once
// stores, and its opening is silent.
TEST_F(ReopenTest, AResolutionTypedStaysThroughThePeriodTypedAgain) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    insert(
        QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES "
                       "('972', '20501234568', ' 20.00   18.00', 1)"));
    auto A = [this]() -> Answers& { return model->answers; };
    const std::array<QString, 3> typed = {QStringLiteral("0012345"), QStringLiteral("15/05/2017"),
                                          QStringLiteral("0.0050")};
    const std::array<QString, 3> empty = {QString(), QStringLiteral("__/__/____"), QString()};
    // The agreement's sales rate typed on the IGV tab, as Grabar needs it.
    auto rate = [&] {
        tab(1);
        model->setTasaVenText(QStringLiteral("18.00"));
        model->TxtTasaVen_LostFocus();
        tab(2);
    };
    // Regime, answers and the IGV tab's rate: the income-tax tab reached
    // with the period still open.
    auto regime = [&](int r) {
        tab(0);
        ASSERT_TRUE(click(A().optRenta, r));
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, No);
        tab(2);
        messages.clear();
        rate();
        ASSERT_EQ(logic->tab1(), 2);
        if (r == renta::Mype) ASSERT_TRUE(click(A().OptLimite, Si));
    };
    auto given = [&](const QString& periodo, int r) {
        fresh(periodo);
        regime(r);
        ASSERT_TRUE(click(A().OptResSusRenta, Si));
        ASSERT_TRUE(typeResolutionFields(typed));
        ASSERT_TRUE(type301());
    };
    auto shows = [&](bool answered) {
        EXPECT_EQ(A().OptResSusRenta.chosen(), answered ? Si : -1);
        EXPECT_EQ(resolutionFields(), answered ? typed : empty);
    };
    auto typedAgain = [&](const QString& periodo) {
        tab(0);
        ASSERT_TRUE(retypePeriod(periodo));
        messages.clear();
    };
    const struct {
        const char* name;
        const char* periodo;
        int regime;
        std::function<void()> away;  // the period typed again, and what follows
        bool shown;                  // the answer and fields shown after it
        std::function<void()> back;  // what gives them back
        // The declaration given at once that stores the same (none: the
        // period and regime above).
        const char* savedPeriodo = nullptr;
        int savedRegime = -1;
    } cases[] = {
        {"the same period", "201706", renta::General, [&] { typedAgain("201706"); }, true, {}},
        {"another month that asks it", "201706", renta::General, [&] { typedAgain("201703"); },
         true, [&] { typedAgain("201706"); }},
        {"the year before", "201706", renta::General, [&] { typedAgain("201606"); }, true,
         [&] { typedAgain("201706"); }},
        {"a month without it", "201706", renta::General, [&] { typedAgain("201708"); }, false,
         [&] { typedAgain("201706"); }},
        {"01/2013", "201703", renta::General, [&] { typedAgain("201301"); }, false,
         [&] { typedAgain("201703"); }},
        {"two periods without it", "201706", renta::General,
         [&] {
             typedAgain("201708");
             typedAgain("201301");
         },
         false, [&] { typedAgain("201706"); }},
        {"the MYPE limit's No", "201706", renta::Mype,
         [&] {
             ASSERT_TRUE(click(A().OptLimite, No));
             typedAgain("201706");
         },
         false, [&] { ASSERT_TRUE(click(A().OptLimite, Si)); }},
        {"a period that refuses the regime", "201706", renta::Mype, [&] { typedAgain("201606"); },
         false, [&] { regime(renta::General); }, "201606", renta::General},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString periodo = QLatin1String(c.periodo);
        const QString saved = QLatin1String(c.savedPeriodo ? c.savedPeriodo : c.periodo);
        given(saved, c.savedRegime >= 0 ? c.savedRegime : c.regime);
        rate();
        saveAndLeave();
        const auto own = rowsOf(saved);
        ASSERT_EQ(own.at(QStringLiteral("361")), "1");
        ASSERT_EQ(own.at(QStringLiteral("362")), typed[0]);

        given(periodo, c.regime);
        c.away();
        shows(c.shown);
        if (c.back) {
            c.back();
            shows(true);
        }
        rate();
        saveAndLeave();
        EXPECT_EQ(rowsOf(saved), own);
        EXPECT_TRUE(opensSilently(saved));
        logic->CmdCancelar_Click();
        messages.clear();
    }
}

// What the opening's message says of the payment's answers it clears: an
// empty field is named nowhere, an answer the window keeps (the income
// statement's, stored under another date's box) is not named, and the
// percentage's and the coefficient's rows of 0 that Grabar deletes are.
TEST_F(ReopenTest, TheClearedAnswersAreNamedAsGrabarChangesThem) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    auto A = [this]() -> Answers& { return model->answers; };
    // The income statement "Si" of 08/2015 stored under the April box.
    {
        const QString periodo = QStringLiteral("201508");
        fresh(periodo);
        click(A().optRenta, renta::General);
        click(A().optTercera, No);
        click(A().optDl885, No);
        tab(2);
        ASSERT_TRUE(click(A().OptConv, Si));
        type301();
        saveAndLeave();
        const auto own = rowsOf(periodo);
        ASSERT_EQ(own.at(QStringLiteral("843")), "1");
        insert(QStringLiteral("DELETE FROM DET WHERE periodo = ? AND casilla = '843'"), {periodo});
        store(periodo, QStringLiteral("839"), QStringLiteral("1"));
        ASSERT_TRUE(opensSilently(periodo));
        EXPECT_TRUE(A().OptConv.is(Si));
        saveAndLeave();
        EXPECT_EQ(rowsOf(periodo), own);
    }
    // A General 06/2017 declaration with an approved resolution (no
    // payment), rewritten as MYPE with its limit unanswered (1 % of 301);
    // its date stored empty or not.
    for (const char* storedDate : {"15/05/2017", "__/__/____"}) {
        SCOPED_TRACE(storedDate);
        const QString periodo = QStringLiteral("201706");
        fresh(periodo);
        click(A().optRenta, renta::General);
        click(A().optTercera, No);
        click(A().optDl885, No);
        tab(2);
        ASSERT_TRUE(click(A().OptResSusRenta, Si));
        model->controls.setText(QStringLiteral("txtNumeroRI"), QStringLiteral("0012345"));
        model->controls.setText(QStringLiteral("mkefecnot"), QLatin1String(storedDate));
        model->controls.setText(QStringLiteral("txtcoefsus"), QStringLiteral("0.0050"));
        ASSERT_TRUE(typeWhereTaken(301, QStringLiteral("50000")));
        saveAndLeave();
        ASSERT_EQ(rowsOf(periodo).at(QStringLiteral("363")), QLatin1String(storedDate));
        store(periodo, QStringLiteral("861"), QStringLiteral("5"));
        store(periodo, QStringLiteral("056"), QStringLiteral("8"));
        ASSERT_TRUE(modificar(periodo));
        ASSERT_EQ(messages.count(), 1);
        const QString date = QLatin1String(storedDate) == QLatin1String("__/__/____")
                                 ? QString()
                                 : QStringLiteral("\nCasilla 363: 15/05/2017");
        EXPECT_EQ(messages.last().prompt,
                  QStringLiteral("Las respuestas de esta declaración cierran preguntas que tienen "
                                 "respuestas grabadas:\n\nCasilla 361: 1\nCasilla 362: 0012345") +
                      date +
                      QStringLiteral(
                          "\nCasilla 364: 0.0050\n\nEstas preguntas quedan sin responder. Si graba "
                          "la declaración, se grabará sin esas respuestas.\n\nCon esos cambios se "
                          "calculan importes para casillas en cero:\n\nCasilla 302: 0; calculada "
                          "de nuevo: 500\nCasilla 304: 0; calculada de nuevo: 500\nCasilla 312: "
                          "0; calculada de nuevo: 500\nCasilla 324: 0; calculada de nuevo: "
                          "500\n\nSi graba la declaración, se grabarán esos importes."));
        messages.clear();
        saveAndLeave();
        const auto rows = rowsOf(periodo);
        for (const char* box : {"315", "362", "363", "364", "380"})
            EXPECT_FALSE(rows.count(QLatin1String(box))) << box;
        EXPECT_TRUE(opensSilently(periodo));
    }
}

// The demo installation's saved declaration is what the window's Grabar
// stores for its inputs (sales 15,000 with their IGV, purchases 8,000 at
// 18 % through box 107's assistant, net income 15,000, the taxes paid in
// cash): the IGV to pay takes the purchases' credit, the save finds no
// inconsistency, and its opening, a look at every page and Grabar change
// nothing; Validar finds nothing either.
TEST_F(ReopenTest, TheDemoDeclarationIsWhatTheWindowStoresForItsInputs) {
    const QString periodo = QStringLiteral("202403");
    const QStringList said = host::saveDemoDeclaration(db(), gsVersion);
    EXPECT_EQ(said, QStringList{QStringLiteral("La declaración se grabó satisfactoriamente y no "
                                               "presenta inconsistencias.")});
    const auto saved = rowsOf(periodo);
    const std::map<QString, QString> figures = {{"100", "15000"}, {"101", "2700"}, {"107", "8000"},
                                                {"108", "1440"},  {"178", "1440"}, {"140", "1260"},
                                                {"184", "1260"},  {"188", "1260"}, {"189", "1260"},
                                                {"301", "15000"}, {"312", "225"},  {"307", "225"}};
    for (const auto& [box, value] : figures) {
        ASSERT_TRUE(saved.count(box)) << box.toStdString();
        EXPECT_EQ(saved.at(box), value) << box.toStdString();
    }
    ASSERT_TRUE(opensSilently(periodo));
    for (int t : {1, 2, 3, 4, 5, 0}) tab(t);
    model->reportLines.clear();
    EXPECT_TRUE(parts->validation->ValidaTodo(QStringLiteral("1")));
    EXPECT_EQ(model->reportLines, QStringList());
    messages.clear();
    logic->CmdGrabar_Click();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, said.value(0));
    logic->CmdCancelar_Click();
    messages.clear();
    EXPECT_EQ(rowsOf(periodo), saved);
    EXPECT_TRUE(opensSilently(periodo));
}

// A change of regime clears the income statement's answer when the
// identification tab is left. Box 312 reads that answer (its "No" pays
// the larger of the percentage and the coefficient, no answer the
// coefficient) and follows at once, also where the period typed over and
// back gives the answer and the regime again (the taxpayer's agreement
// rate, refused on leaving the identification tab, keeps the period open):
// a Grabar from the IGV tab stores the payment the window then derives,
// and the opening is silent.
TEST_F(ReopenTest, AStatementClearedByLeavingTheTabTakesThePaymentWithIt) {
    insert(
        QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES "
                       "('972', '20501234568', ' 20.00   18.00', 1)"));
    auto A = [this]() -> Answers& { return model->answers; };
    auto rate = [&] {
        tab(1);
        model->setTasaVenText(QStringLiteral("18.00"));
        model->TxtTasaVen_LostFocus();
    };
    const QString periodo = QStringLiteral("201308");
    auto overAndBack = [&](const char* other) {
        tab(0);
        ASSERT_TRUE(retypePeriod(QLatin1String(other)));
        ASSERT_TRUE(retypePeriod(periodo));
        messages.clear();
    };
    auto regime = [&](int r) {
        tab(0);
        ASSERT_TRUE(click(A().optRenta, r));
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
    };
    // (A walk of the generated orders, as it found it.)
    fresh(periodo);
    overAndBack("202109");
    rate();
    tab(2);
    regime(renta::General);
    overAndBack("201702");
    ASSERT_TRUE(click(A().optDl885, Si));
    overAndBack("202611");
    tab(2);
    ASSERT_TRUE(click(A().OptConv, No));
    overAndBack("201002");
    regime(renta::Amazonia);
    rate();
    tab(2);
    ASSERT_TRUE(type301());
    overAndBack("201308");
    rate();
    tab(2);
    ASSERT_TRUE(type301());
    overAndBack("202109");
    ASSERT_TRUE(choosePlace("010101"));
    // The answer given again with the regime: 100,000 x 0.50 %, the larger.
    ASSERT_TRUE(A().OptConv.is(No));
    ASSERT_EQ(platform::vb::CDbl(model->text(312)), 500.0);
    rate();
    EXPECT_FALSE(A().OptConv.answered());
    // 100,000 x 0.0000, the coefficient without figures.
    EXPECT_EQ(model->text(312), QStringLiteral("0"));
    EXPECT_EQ(model->text(302), QStringLiteral("0"));
    saveAndLeave();
    const auto rows = rowsOf(periodo);
    for (const char* box : {"302", "304", "312", "324"})
        EXPECT_EQ(rows.count(QLatin1String(box)) ? rows.at(QLatin1String(box)) : QString(),
                  QStringLiteral("0"))
            << box;
    EXPECT_TRUE(opensSilently(periodo));
    logic->CmdCancelar_Click();
    messages.clear();
}

// The income statement's "Si" from August opens the suspension question
// answered "No". Given while the MYPE limit's "No" keeps that question
// closed, the "No" comes with the question when another regime opens it
// (the statement's answer stands until the identification tab is left),
// as the statement given under that regime gives it: Grabar stores it (row
// 607), and the opening is silent.
TEST_F(ReopenTest, ASuspensionQuestionOpenedLaterUnderTheStatementsSiOpensAnsweredNo) {
    auto A = [this]() -> Answers& { return model->answers; };
    const QString periodo = QStringLiteral("201708");
    fresh(periodo);
    ASSERT_TRUE(click(A().optRenta, renta::Mype));
    if (takesClick(A().optTercera, No)) click(A().optTercera, No);
    ASSERT_TRUE(click(A().optDl885, Si));
    tab(2);
    ASSERT_TRUE(click(A().OptLimite, No));
    ASSERT_TRUE(click(A().OptConv, Si));
    EXPECT_FALSE(A().optSusPag.answered());
    tab(0);
    ASSERT_TRUE(click(A().optRenta, renta::Frontera));
    ASSERT_TRUE(choosePlace("230101"));
    ASSERT_TRUE(A().OptConv.is(Si));
    EXPECT_TRUE(A().optSusPag.is(No));
    EXPECT_TRUE(model->controls.get(QStringLiteral("frasuspen")).visible);
    saveAndLeave();
    const auto rows = rowsOf(periodo);
    EXPECT_EQ(rows.count(QStringLiteral("607")) ? rows.at(QStringLiteral("607")) : QString(),
              QStringLiteral("0"));
    EXPECT_TRUE(opensSilently(periodo));
    logic->CmdCancelar_Click();
    messages.clear();
}

// Below the suspension's limit the payment on account is 0 whatever the
// net income: with box 301 never typed, or typed and then typed away, box
// 312 shows 0 and boxes 302, 304 and 324 follow it; Grabar stores the four
// zeros and the opening is silent. Elsewhere an empty 301 leaves 312 empty.
TEST_F(ReopenTest, BelowTheLimitThePaymentIsZeroWithoutIncome) {
    auto A = [this]() -> Answers& { return model->answers; };
    for (bool typedAway : {false, true}) {
        for (const auto& [p, regime] :
             {std::pair{"201408", renta::General}, std::pair{"201708", renta::Mype}}) {
            const QString periodo = QLatin1String(p);
            SCOPED_TRACE(std::string(p) + (typedAway ? " 301 typed away" : " 301 never typed"));
            fresh(periodo);
            click(A().optRenta, regime);
            if (takesClick(A().optTercera, No)) click(A().optTercera, No);
            click(A().optDl885, No);
            tab(2);
            click(A().OptLimite, Si);
            ASSERT_TRUE(click(A().OptConv, Si));
            ASSERT_TRUE(click(A().optSusPag, Si));
            if (typedAway) ASSERT_TRUE(type301());
            ASSERT_TRUE(click(A().optcoef, Si));
            if (typedAway) ASSERT_TRUE(typeWhereTaken(301, QString()));
            for (int n : {302, 304, 312, 324}) EXPECT_EQ(model->text(n), QStringLiteral("0")) << n;
            saveAndLeave();
            const auto rows = rowsOf(periodo);
            for (const char* n : {"302", "304", "312", "324"}) {
                ASSERT_TRUE(rows.count(QLatin1String(n))) << n;
                EXPECT_EQ(rows.at(QLatin1String(n)), QStringLiteral("0")) << n;
            }
            EXPECT_FALSE(rows.count(QStringLiteral("301")));
            EXPECT_TRUE(opensSilently(periodo));
            // The answer "No" again: without an income, no payment.
            tab(2);
            ASSERT_TRUE(click(A().optcoef, No));
            for (int n : {302, 312}) EXPECT_EQ(model->text(n), QString()) << n;
        }
    }
}

// Rows of 0 the opening empties, and so the next Grabar deletes, hold no
// amount to lose and go unnamed: the payment rows another writer left at 0
// beside no net income and no suspension below the limit.
TEST_F(ReopenTest, ZeroRowsTheOpeningEmptiesGoUnnamed) {
    auto A = [this]() -> Answers& { return model->answers; };
    const QString periodo = QStringLiteral("201408");
    fresh(periodo);
    click(A().optRenta, renta::General);
    if (takesClick(A().optTercera, No)) click(A().optTercera, No);
    click(A().optDl885, No);
    tab(2);
    ASSERT_TRUE(click(A().OptConv, Si));
    ASSERT_TRUE(click(A().optSusPag, Si));
    ASSERT_TRUE(A().optcoef.is(No));
    saveAndLeave();
    for (const char* n : {"302", "304", "312", "324"})
        store(periodo, QLatin1String(n), QStringLiteral("0"));
    ASSERT_TRUE(opensSilently(periodo));
    for (int n : {302, 304, 312, 324}) EXPECT_EQ(model->text(n), QString()) << n;
    saveAndLeave();
    const auto rows = rowsOf(periodo);
    for (const char* n : {"302", "304", "312", "324"}) EXPECT_FALSE(rows.count(QLatin1String(n)));
    EXPECT_TRUE(opensSilently(periodo));
}

// MYPE below the suspension's limit (315 = 0 and 380 = 0.0000 stored) with
// the Ley 27360 row removed or holding what no answer writes: the opening
// names neither box, since Grabar keeps both.
TEST_F(ReopenTest, BelowTheLimitTheLeyRowLeavesThePaymentUnnamed) {
    auto A = [this]() -> Answers& { return model->answers; };
    for (const char* p : {"201708", "202012"}) {
        for (const char* ley : {"none", "", "3", "X", "-1"}) {
            const QString periodo = QLatin1String(p);
            SCOPED_TRACE(std::string(p) + " 847=" + ley);
            fresh(periodo);
            click(A().optRenta, renta::Mype);
            click(A().optDl885, No);
            tab(2);
            ASSERT_TRUE(click(A().OptLimite, Si));
            ASSERT_TRUE(click(A().OptConv, Si));
            ASSERT_TRUE(click(A().optSusPag, Si));
            ASSERT_TRUE(click(A().optcoef, Si));
            saveAndLeave();
            auto saved = rowsOf(periodo);
            ASSERT_EQ(saved.at(QStringLiteral("315")), QStringLiteral("0"));
            ASSERT_EQ(saved.at(QStringLiteral("380")), QStringLiteral("0.0000"));
            if (QLatin1String(ley) == QLatin1String("none"))
                insert(QStringLiteral("DELETE FROM DET WHERE periodo = ? AND casilla = '847'"),
                       {periodo});
            else
                store(periodo, QStringLiteral("847"), QLatin1String(ley));
            ASSERT_TRUE(modificar(periodo));
            for (const auto& m : messages.shown()) {
                EXPECT_FALSE(m.prompt.contains(QStringLiteral("Casilla 315")))
                    << m.prompt.toStdString();
                EXPECT_FALSE(m.prompt.contains(QStringLiteral("Casilla 380")))
                    << m.prompt.toStdString();
            }
            messages.clear();
            saveAndLeave();
            const auto rows = rowsOf(periodo);
            EXPECT_EQ(rows.at(QStringLiteral("315")), QStringLiteral("0"));
            EXPECT_EQ(rows.at(QStringLiteral("380")), QStringLiteral("0.0000"));
        }
    }
}

// The income statement stored under two of its dates with two answers:
// the window keeps the last one read ("Si"), and Grabar writes it under the
// box of the period's date (the other row is the same answer). The opening names the row Grabar
// changes with the value it will store, not as a question left unanswered.
TEST_F(ReopenTest, TwoStatementAnswersNameTheOneGrabarRewrites) {
    auto A = [this]() -> Answers& { return model->answers; };
    for (int regime : {renta::General, renta::Convenio}) {
        SCOPED_TRACE(regime);
        const QString periodo = QStringLiteral("201705");
        fresh(periodo);
        click(A().optRenta, regime);
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        click(A().optDl885, No);
        tab(2);
        ASSERT_TRUE(click(A().OptConv, Si));
        saveAndLeave();
        store(periodo, QStringLiteral("839"), QStringLiteral("0"));
        store(periodo, QStringLiteral("843"), QStringLiteral("1"));
        ASSERT_TRUE(modificar(periodo));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt,
                  QStringLiteral("Las respuestas de esta declaración responden de otro modo "
                                 "preguntas que tienen respuestas grabadas:\n\nCasilla 839: 0; se "
                                 "grabará: 1\n\nSi graba la declaración, se grabarán las "
                                 "respuestas que muestra."));
        EXPECT_TRUE(A().OptConv.is(Si));
        messages.clear();
        saveAndLeave();
        const auto rows = rowsOf(periodo);
        ASSERT_TRUE(rows.count(QStringLiteral("839")));
        EXPECT_EQ(rows.at(QStringLiteral("839")), QStringLiteral("1"));
        EXPECT_TRUE(opensSilently(periodo));
    }
}

// The special regime stored as a rectification of no concept: ticking the
// income tax (after the IGV, or on, off and on again) shows the payment rows
// that follow box 312, and the first Grabar stores them; the next opening is
// silent and the second Grabar stores the same.
TEST_F(ReopenTest, TheSpecialRegimeTicksItsPaymentRowsIntoTheFirstGrabar) {
    CargarCasillasRecti();
    for (const char* p : {"201708", "200105"}) {
        for (bool onOffOn : {false, true}) {
            const QString periodo = QLatin1String(p);
            SCOPED_TRACE(std::string(p) + (onOffOn ? " Renta on, off, on" : " IGV then Renta"));
            insert(QStringLiteral("DELETE FROM CAB"));
            insert(QStringLiteral("DELETE FROM DET"));
            prepare(periodo, renta::Especial);
            tab(2);
            ASSERT_TRUE(typeWhereTaken(301, QStringLiteral("50000")));
            const QString payment = model->text(312);
            ASSERT_FALSE(payment.isEmpty());
            saveAndLeave();
            store(periodo, QStringLiteral("005"), QStringLiteral("1"));
            store(periodo, QStringLiteral("871"), QStringLiteral("00000"));
            for (const char* n : {"302", "304", "324"})
                insert(QStringLiteral("DELETE FROM DET WHERE periodo = ? AND casilla = ?"),
                       {periodo, QLatin1String(n)});
            ASSERT_TRUE(modificar(periodo));
            messages.clear();
            if (onOffOn) {
                logic->conceptClicked(1, true);
                logic->conceptClicked(1, false);
            } else {
                logic->conceptClicked(0, true);
            }
            logic->conceptClicked(1, true);
            messages.clear();
            for (int n : {302, 304, 312, 324}) EXPECT_EQ(model->text(n), payment) << n;
            saveAndLeave();
            const auto first = rowsOf(periodo);
            for (const char* n : {"302", "304", "312", "324"})
                EXPECT_TRUE(first.count(QLatin1String(n))) << n;
            EXPECT_TRUE(opensSilently(periodo));
            saveAndLeave();
            EXPECT_EQ(rowsOf(periodo), first);
        }
    }
}

// A rectification of the IGV alone (February to July): the income tax's
// rows go at the next Grabar, and the resolution's answer (row 361) and the
// workers' count (899) with them; the opening names them beside those rows.
TEST_F(ReopenTest, ARectificationOfTheIgvAloneNamesTheResolutionsAnswer) {
    CargarCasillasRecti();
    const QString periodo = QStringLiteral("201605");
    insert(QStringLiteral("DELETE FROM CAB"));
    insert(QStringLiteral("DELETE FROM DET"));
    prepare(periodo, renta::General);
    tab(2);
    if (takesClick(model->answers.OptConv, No)) click(model->answers.OptConv, No);
    ASSERT_TRUE(typeWhereTaken(301, QStringLiteral("100000")));
    saveAndLeave();
    ASSERT_EQ(rowsOf(periodo).at(QStringLiteral("361")), QStringLiteral("0"));
    store(periodo, QStringLiteral("005"), QStringLiteral("1"));
    store(periodo, QStringLiteral("871"), QStringLiteral("10000"));
    ASSERT_TRUE(modificar(periodo));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral(
                  "Las respuestas de esta declaración cierran casillas que tienen importes "
                  "grabados:\n\nCasilla 301: 100,000\nCasilla 312: 1,500\nCasilla 315: "
                  "1.50\n\nEstas casillas quedan vacías. Si graba la declaración, sus importes se "
                  "eliminarán.\n\nCasilla 302: 1,500\nCasilla 304: 1,500\nCasilla 324: "
                  "1,500\n\nEstas casillas no se graban. Si graba la declaración, sus importes "
                  "se eliminarán.\n\nLos conceptos que rectifica esta declaración no incluyen "
                  "casillas que tienen respuestas o datos grabados:\n\nCasilla 361: 0\nCasilla "
                  "839: 0\nCasilla 899: 0\n\nEstas casillas no se graban. Si graba la "
                  "declaración, sus respuestas y datos se eliminarán."));
    messages.clear();
    saveAndLeave();
    const auto rows = rowsOf(periodo);
    for (const char* n : {"301", "302", "304", "312", "315", "324", "361", "839", "899"})
        EXPECT_FALSE(rows.count(QLatin1String(n))) << n;
    EXPECT_TRUE(opensSilently(periodo));
}

// The co-operative "No" over a stored "Si" under an approved resolution,
// whose payment rows hold 0: box 301, which holds an amount, is named as
// emptied (its assistant's figures go with it, unnamed); the zeros hold no
// amount and go unnamed. Grabar deletes all of them.
TEST_F(ReopenTest, ACoOperativeNoUnderAResolutionNamesItsAmountsNotItsZeros) {
    auto A = [this]() -> Answers& { return model->answers; };
    const QString periodo = QStringLiteral("201605");
    fresh(periodo);
    ASSERT_TRUE(click(A().optRenta, renta::General));
    if (takesClick(A().optTercera, No)) click(A().optTercera, No);
    ASSERT_TRUE(click(A().optDl885, No));
    tab(2);
    ASSERT_TRUE(click(A().OptResSusRenta, Si));
    ASSERT_TRUE(type301());
    for (int n : {302, 304, 312, 324}) ASSERT_EQ(model->text(n), QStringLiteral("0")) << n;
    saveAndLeave();
    store(periodo, QStringLiteral("609"), QStringLiteral("1"));
    store(periodo, QStringLiteral("601"), QStringLiteral("60000"));
    store(periodo, QStringLiteral("602"), QStringLiteral("40000"));
    const auto stored = rowsOf(periodo);
    ASSERT_TRUE(opensSilently(periodo));
    tab(0);
    ASSERT_TRUE(click(A().optCopAgra, No));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Al contestar No la pregunta ¿Declaración como socio coop. agraria? "
                             "se vacían casillas que tenían importes:\n\nCasilla 301: "
                             "100,000\n\nSi graba la declaración, sus importes se eliminarán."));
    messages.clear();
    saveAndLeave();
    const auto rows = rowsOf(periodo);
    for (const char* n : {"301", "302", "304", "312", "324"}) {
        EXPECT_TRUE(stored.count(QLatin1String(n))) << n;
        EXPECT_FALSE(rows.count(QLatin1String(n))) << n;
    }
    EXPECT_TRUE(opensSilently(periodo));
}

}  // namespace
}  // namespace declaration::testing

namespace declaration::testing {
namespace {

// The rectification lists, as the program's start fills them, while a test
// lives.
struct RectificationLists {
    RectificationLists() { CargarCasillasRecti(); }
    ~RectificationLists() {
        for (auto& kind : gaCasRecti)
            for (QStringList& list : kind) list.clear();
    }
};

// Declarations typed in the window, then stored as a rectification of the
// IGV alone (as another writer leaves one): every row Grabar deletes is
// named by the opening, but for an amount's row of 0; a zero never reads
// as a negative amount; the second opening is silent and its Grabar stores
// what the first stored.
TEST_F(ReopenTest, ARectificationOfTheIgvAloneNamesEveryRowGrabarDeletes) {
    const RectificationLists lists;
    auto A = [this]() -> Answers& { return model->answers; };
    struct Case {
        const char* periodo;
        int regime;
        int statement;  // the income statement's answer, -1: left unanswered
        bool resolution, suspension;
    };
    static const Case cases[] = {
        {"201403", renta::General, -1, true, false},
        {"201706", renta::General, -1, true, false},
        {"201706", renta::Mype, -1, true, false},
        {"201208", renta::General, No, false, false},
        {"201605", renta::General, Si, false, false},
        {"201605", renta::General, No, false, false},
        {"201605", renta::Amazonia, No, false, false},
        {"201905", renta::Convenio, No, false, false},
        {"201408", renta::General, Si, false, true},
        {"201708", renta::Mype, Si, false, true},
        {"201611", renta::General, No, false, false},
    };
    for (const Case& c : cases) {
        const QString periodo = QLatin1String(c.periodo);
        SCOPED_TRACE(std::string(c.periodo) + " regime " + std::to_string(c.regime));
        fresh(periodo);
        click(A().optRenta, c.regime);
        if (c.regime == renta::Amazonia) ASSERT_TRUE(choosePlace("160101"));
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, No);
        if (takesClick(A().optCopAgra, No)) click(A().optCopAgra, No);
        tab(2);
        if (takesClick(A().OptLimite, c.suspension ? Si : No))
            click(A().OptLimite, c.suspension ? Si : No);
        if (c.resolution) {
            // (Under MYPE the resolution is asked above the limit.)
            if (!takesClick(A().OptResSusRenta, Si)) click(A().OptLimite, Si);
            ASSERT_TRUE(click(A().OptResSusRenta, Si));
            ASSERT_TRUE(typeResolutionFields({QStringLiteral("0012345"),
                                              QStringLiteral("15/01/") + periodo.left(4),
                                              QStringLiteral("0.0050")}));
        } else if (takesClick(A().OptResSusRenta, No)) {
            click(A().OptResSusRenta, No);
        }
        if (c.statement >= 0) ASSERT_TRUE(click(A().OptConv, c.statement));
        if (c.suspension) {
            ASSERT_TRUE(click(A().optSusPag, Si));
            ASSERT_TRUE(click(A().optcoef, Si));
        }
        ASSERT_TRUE(type301());
        saveAndLeave();
        store(periodo, QStringLiteral("005"), QStringLiteral("1"));
        store(periodo, QStringLiteral("871"), QStringLiteral("10000"));
        const auto stored = rowsOf(periodo);
        ASSERT_TRUE(modificar(periodo));
        ASSERT_EQ(messages.count(), 1);
        const QString said = messages.last().prompt;
        messages.clear();
        saveAndLeave();
        const auto first = rowsOf(periodo);
        for (const auto& [box, value] : stored) {
            const int n = box.toInt();
            const bool amountOfZero =
                (model->hasBox(n) || n == 315) && platform::vb::CDbl(value).value_or(-1) == 0;
            if (first.count(box) && first.at(box) == value) continue;
            if (amountOfZero) continue;
            EXPECT_TRUE(said.contains(QStringLiteral("Casilla %1: ").arg(box)))
                << box.toStdString() << " = " << value.toStdString() << " goes unnamed in\n"
                << said.toStdString();
        }
        EXPECT_FALSE(said.contains(QStringLiteral("(0)"))) << said.toStdString();
        EXPECT_TRUE(opensSilently(periodo));
        saveAndLeave();
        EXPECT_EQ(rowsOf(periodo), first);
    }
}

// Generated declarations of the income tax's questions in generated
// orders, made a rectification of the IGV alone either by another writer
// (its rows 005 and 871 stored) or in the window (answered and ticked at
// some step): the opening names every row Grabar deletes but an amount's
// row of 0, the next opening is silent and its Grabar stores the same rows.
TEST_F(ReopenTest, GeneratedRectificationsOfTheIgvStoreAtTheFirstGrabarWhatTheSecondStores) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    const RectificationLists lists;
    auto A = [this]() -> Answers& { return model->answers; };
    std::mt19937 random(1062026);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* const periods[] = {"201208", "201211", "201303", "201408", "201605", "201611",
                                   "201706", "201708", "201905", "202012", "202403", "202608"};
    const int regimes[] = {renta::General, renta::Amazonia, renta::Frontera, renta::Convenio,
                           renta::Mype};
    int checked = 0;
    for (int run = 0; run < 72; ++run) {
        const QString periodo = QLatin1String(periods[pick(std::size(periods))]);
        const int regime = regimes[pick(std::size(regimes))];
        const bool inWindow = run % 2;
        SCOPED_TRACE(periodo.toStdString() + " regime " + std::to_string(regime) + " run " +
                     std::to_string(run) + (inWindow ? " in the window" : " stored"));
        fresh(periodo);
        click(A().optRenta, regime);
        if (regime == renta::Amazonia || regime == renta::Frontera) choosePlace("160101");
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, No);
        if (takesClick(A().optCopAgra, No)) click(A().optCopAgra, No);
        // The income tax's steps, each answer at random, in a random order;
        // the rectification in the window at a random step among them.
        std::vector<std::function<void()>> steps =
            incomeTaxSteps(pick,
                           {QStringLiteral("0012345"), QStringLiteral("15/01/") + periodo.left(4),
                            QStringLiteral("0.0050")},
                           3);
        std::shuffle(steps.begin(), steps.end(), random);
        const size_t rectifyAt = static_cast<size_t>(pick(static_cast<int>(steps.size()) + 1));
        for (size_t i = 0; i <= steps.size(); ++i) {
            if (inWindow && i == rectifyAt) {
                tab(0);
                ASSERT_TRUE(click(A().OptRectifica, Si));
                logic->conceptClicked(0, true);
            }
            if (i == steps.size()) break;
            tab(2);
            steps[i]();
        }
        messages.clear();
        saveAndLeave();
        if (!inWindow) {
            if (!db().scalar(QStringLiteral("SELECT count(*) FROM CAB")).toInt()) continue;
            store(periodo, QStringLiteral("005"), QStringLiteral("1"));
            store(periodo, QStringLiteral("871"), QStringLiteral("10000"));
            const auto stored = rowsOf(periodo);
            ASSERT_TRUE(modificar(periodo));
            const QString said = messages.count() ? messages.last().prompt : QString();
            messages.clear();
            saveAndLeave();
            const auto first = rowsOf(periodo);
            for (const auto& [box, value] : stored) {
                const int n = box.toInt();
                if (first.count(box) && first.at(box) == value) continue;
                if ((model->hasBox(n) && n < 837) || n == 315)
                    if (platform::vb::CDbl(value).value_or(-1) == 0) continue;
                EXPECT_TRUE(said.contains(QStringLiteral("Casilla %1: ").arg(box)))
                    << box.toStdString() << " = " << value.toStdString() << " goes unnamed in\n"
                    << said.toStdString();
            }
        }
        const auto first = rowsOf(periodo);
        if (first.empty()) continue;
        ASSERT_EQ(first.at(QStringLiteral("871")), QStringLiteral("10000"));
        EXPECT_TRUE(opensSilently(periodo));
        saveAndLeave();
        EXPECT_EQ(rowsOf(periodo), first);
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

// A row of 0 stored for every box the declaration has no row of (as another
// writer may leave them), in every regime: a zero the opening names reads
// "0", under the boxes at zero and apart from the amounts, and only where
// the opening gives its box an amount; a box the user types is never named
// as computed. The next opening is silent and its Grabar stores the same.
TEST_F(ReopenTest, ZeroRowsOfEveryBoxReadAsZerosApartFromTheAmounts) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    auto A = [this]() -> Answers& { return model->answers; };
    const std::pair<const char*, int> cases[] = {
        {"199912", renta::General}, {"200805", renta::Especial}, {"201408", renta::Amazonia},
        {"201706", renta::Mype},    {"201905", renta::Convenio}, {"202403", renta::General},
        {"202611", renta::Frontera}};
    static const QRegularExpression zeroLine(QStringLiteral("^Casilla (\\d+): 0(?:;.*)?$"),
                                             QRegularExpression::MultilineOption);
    for (const auto& [p, regime] : cases) {
        const QString periodo = QLatin1String(p);
        SCOPED_TRACE(std::string(p) + " regime " + std::to_string(regime));
        fresh(periodo);
        click(A().optRenta, regime);
        if (regime == renta::Amazonia || regime == renta::Frontera) choosePlace("160101");
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, No);
        tab(1);
        typeWhereTaken(100, QStringLiteral("10000"));
        tab(2);
        type301();
        saveAndLeave();
        const auto own = rowsOf(periodo);
        for (int n : kBoxNumbers) {
            const QString box = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
            if (n < 1000 && !own.count(box)) store(periodo, box, QStringLiteral("0"));
        }
        ASSERT_TRUE(modificar(periodo));
        const QString said = messages.count() ? messages.last().prompt : QString();
        messages.clear();
        EXPECT_FALSE(said.contains(QStringLiteral("(0)"))) << said.toStdString();
        for (int n : {110, 113, 116, 119})
            EXPECT_FALSE(said.contains(QStringLiteral("Casilla %1:").arg(n))) << said.toStdString();
        // Each amount's zero named is given an amount, under a heading of
        // its own (the statement's answers are answers: "No" is 0).
        for (auto it = zeroLine.globalMatch(said); it.hasNext();) {
            const auto match = it.next();
            if (match.captured(1).toInt() >= 837) continue;
            const QString line = match.captured(0);
            EXPECT_TRUE(line.contains(QStringLiteral("; calculada de nuevo: ")) ||
                        line.contains(QStringLiteral("; total de su lista de comprobantes: ")))
                << line.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("casillas en cero:"))) << said.toStdString();
        }
        saveAndLeave();
        const auto first = rowsOf(periodo);
        EXPECT_TRUE(opensSilently(periodo));
        saveAndLeave();
        EXPECT_EQ(rowsOf(periodo), first);
    }
}

// The demo's declaration of February, as an original and as its
// rectification of the IGV, is what the window stores for its inputs: its
// Grabar finds no inconsistency, and its opening, a look at every page and
// Grabar change nothing.
TEST_F(ReopenTest, TheDemosSentDeclarationIsWhatTheWindowStoresForItsInputs) {
    const RectificationLists lists;
    const QString periodo = QStringLiteral("202402");
    for (bool rectification : {false, true}) {
        SCOPED_TRACE(rectification ? "rectification" : "original");
        insert(QStringLiteral("DELETE FROM CAB"));
        insert(QStringLiteral("DELETE FROM DET"));
        const QStringList said =
            host::saveDemoDeclaration(db(), gsVersion, host::demoFebruary(rectification));
        ASSERT_FALSE(said.isEmpty());
        EXPECT_EQ(said.last(), QStringLiteral("La declaración se grabó satisfactoriamente y no "
                                              "presenta inconsistencias."));
        const auto saved = rowsOf(periodo);
        // The rectification pays what the original left unpaid of an IGV
        // of 1,170: 1,080 paid before (box 185, shown "(1,080)" as the
        // deductions are, stored as -1080), 90 (boxes 188 and 189).
        EXPECT_EQ(saved.at(QStringLiteral("870")), rectification ? "90" : "1260");
        if (rectification)
            for (const auto& [box, value] :
                 {std::pair{"185", "-1080"}, {"188", "90"}, {"189", "90"}})
                EXPECT_EQ(saved.at(QLatin1String(box)), QLatin1String(value)) << box;
        ASSERT_TRUE(opensSilently(periodo));
        for (int t : {1, 2, 3, 4, 5, 0}) tab(t);
        model->reportLines.clear();
        EXPECT_TRUE(parts->validation->ValidaTodo(QStringLiteral("1")));
        EXPECT_EQ(model->reportLines, QStringList());
        messages.clear();
        // The look at the pages computed the sales again: Grabar asks about
        // box 301 of a rectification of the IGV, and the user answers No.
        if (rectification) messages.answer(platform::vbNo);
        saveAndLeave();
        EXPECT_EQ(rowsOf(periodo), saved);
    }
}

}  // namespace
}  // namespace declaration::testing

namespace declaration::testing {
namespace {

// The heading under which the suspension's answers are named where the
// income statement's answer goes with the concepts a rectification leaves
// out.
const QString kStatementZeros = QStringLiteral(
    "Sin la respuesta de Estado de Ganancias y Pérdidas, que los conceptos que rectifica esta "
    "declaración no incluyen, las respuestas de la suspensión de los pagos a cuenta se graban "
    "en 0:");

// The rows that differ between two sets of a declaration's rows ("" when
// none).
std::string changes(const std::map<QString, QString>& from, const std::map<QString, QString>& to) {
    std::string out;
    auto text = [](const std::map<QString, QString>& rows, const QString& box) {
        const auto it = rows.find(box);
        return it == rows.end() ? std::string("none") : it->second.toStdString();
    };
    std::set<QString> boxes;
    for (const auto& [box, value] : from) boxes.insert(box);
    for (const auto& [box, value] : to) boxes.insert(box);
    for (const QString& box : boxes)
        if (text(from, box) != text(to, box))
            out += box.toStdString() + ": " + text(from, box) + " -> " + text(to, box) + "; ";
    return out;
}

// The boxes a message names more than once ("" when none).
std::string namedTwice(const QString& message) {
    static const QRegularExpression line(QStringLiteral("^Casilla (\\d+): "),
                                         QRegularExpression::MultilineOption);
    std::set<QString> seen;
    std::string twice;
    for (auto it = line.globalMatch(message); it.hasNext();) {
        const QString box = it.next().captured(1);
        if (!seen.insert(box).second) twice += box.toStdString() + " ";
    }
    return twice;
}

// Rectifications made and opened as a user does, with the rectification
// lists as the program's start fills them.
class RectificationTest : public ReopenTest {
protected:
    Answers& A() { return model->answers; }
    bool conceptTakesClick(int k) const {
        auto open = [this](const QString& name) {
            const ControlState& c = model->controls.get(name);
            return c.visible && c.enabled;
        };
        return model->answers.chkConcepto.enabled(k) && open(controlName("chkConcepto", k)) &&
               open(QStringLiteral("frmConcepto"));
    }
    // Typed where the window takes it: its tab open and in front.
    bool typeOnItsTab(int n, const QString& text) {
        const int page = placeOf(n).tab;
        if (!model->controls.get(tabName("SSTab1", page)).enabled) return false;
        tab(page);
        return typeWhereTaken(n, text);
    }
    // The rectification's answer or a concept clicked, in turn: "Si", "No",
    // "+k" ticks concept k, "-k" unticks it (a concept the window does not
    // take the click on says "(closed)"). What the clicks said, each after
    // its click; the rectification's reminder but where `reminder`.
    QStringList clicks(const QStringList& path, bool reminder = true) {
        QStringList said;
        tab(0);
        for (const QString& step : path) {
            messages.clear();
            if (step == QLatin1String("Si") || step == QLatin1String("No"))
                EXPECT_TRUE(click(A().OptRectifica, step == QLatin1String("Si") ? Si : No));
            else if (conceptTakesClick(step.mid(1).toInt()))
                logic->conceptClicked(step.mid(1).toInt(), step.startsWith(u'+'));
            else
                said << step + QStringLiteral(": (closed)");
            for (const auto& m : messages.shown())
                if (reminder || !m.prompt.startsWith(QStringLiteral("Recuerde")))
                    said << step + QStringLiteral(": ") + m.prompt;
        }
        messages.clear();
        return said;
    }
    // Box 127's window from a digit typed into the box: the exports
    // shipped (183) given and accepted.
    bool exportsWindow(const QString& shipped) {
        tab(1);
        if (!boxTakesUser(127)) return false;
        return keyOpensWindow(127, '5', ModalWindow::frmAsi127, [&] {
            assistants::Asi127 window(*model);
            window.Form_Load();
            window.txtvalor_GotFocus(183);
            window.setText(183, shipped);
            window.txtvalor_LostFocus(183);
            window.cmdAceptar_Click(0);
        });
    }
    // The payments of box 336's list, one row each of these amounts, as its
    // entry window writes them under the declaration in hand (replacing the
    // ones there): into the working table, or into the saved rows.
    void payments(const QString& periodo, const QStringList& amounts, bool saved = false) {
        const QLatin1String table(saved ? "F985PAGCTAEX" : "TMPF985PAGCTAEX");
        insert(QStringLiteral("DELETE FROM %1").arg(table));
        int order = 0;
        for (const QString& amount : amounts)
            insert(QStringLiteral("INSERT INTO %1 (tip_doc_d, doc_id_d, periodo, formulario, "
                                  "cod_for, num_ord, per_doc, fec_pres, cod_tri, mto_pago) "
                                  "VALUES (6, '20501234568', ?, '0985', '0621', ?, '202402', "
                                  "'2024-03-12', '3031', ?)")
                       .arg(table),
                   {periodo, QString::number(++order), amount});
    }
    // Box 336's list of excess payments from a key typed into the box (on
    // the debt's tab in front): its payments become these, and the list
    // closes with their total (`total`, as the list shows it).
    bool excessPaymentsList(const QStringList& amounts, const QString& total) {
        if (!boxTakesUser(336)) return false;
        const bool opened = keyOpensWindow(
            336, '1', ModalWindow::frmLstDetFuenteExt, [&] { payments(gsPeriodo, amounts); },
            total);
        messages.clear();  // (the list's notice of a credit)
        return opened;
    }
    // One payment of that amount (a whole number).
    bool excessPaymentsList(const QString& amount) {
        QString total = QString::number(amount.toLongLong());
        for (int i = total.size() - 3; i > 0; i -= 3) total.insert(i, u',');
        return excessPaymentsList({amount}, total);
    }
    // Nueva in the General regime (the identification's other questions
    // "No"), on the income tax's tab.
    void freshGeneral(const QString& periodo) {
        fresh(periodo);
        ASSERT_TRUE(click(A().optRenta, renta::General));
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, No);
        tab(2);
    }
    // Grabar; the next opening is silent and its Grabar stores the same
    // rows. The rows of the first Grabar.
    std::map<QString, QString> grabarThenSettled(const QString& periodo) {
        messages.clear();
        saveAndLeave();
        const auto first = rowsOf(periodo);
        EXPECT_TRUE(opensSilently(periodo));
        saveAndLeave();
        EXPECT_EQ(changes(first, rowsOf(periodo)), "");
        return first;
    }
    void SetUp() override {
        ReopenTest::SetUp();
        lists_.emplace();
    }
    void TearDown() override {
        lists_.reset();
        ReopenTest::TearDown();
    }

private:
    std::optional<RectificationLists> lists_;
};

// Generated rectifications: the IGV alone, the income tax alone or both,
// over generated answers of the income tax in every regime and period,
// made by another writer (rows 005 and 871, rows of 0 or of 100 in every
// other box, a concept ticked or unticked after the opening, or as the
// build before left its first Grabar: the suspension's answers kept) or in
// the window (the rectification answered and its concepts ticked and
// unticked over a saved declaration). Every row Grabar deletes or stores
// otherwise is named, at the opening or at the click, but an amount's row
// of 0; the suspension's answers going to 0 with the statement's answer are
// named in the cut's block; the next opening is silent and its Grabar
// stores the same rows.
class GeneratedRectifications : public RectificationTest,
                                public ::testing::WithParamInterface<int> {};

TEST_P(GeneratedRectifications, NameEveryRowTheyLeaveOutAndStoreAtOnceWhatTheNextGrabarStores) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    std::mt19937 random(17122026u + static_cast<unsigned>(GetParam()));
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* const periods[] = {"200101", "200512", "201003", "201105", "201203",
                                   "201208", "201303", "201408", "201605", "201702",
                                   "201708", "201905", "202012", "202210", "202403"};
    const int regimes[] = {renta::General,  renta::Especial, renta::Amazonia,
                           renta::Frontera, renta::Convenio, renta::Mype};
    const char* const marks[] = {"10000", "01000", "11000"};
    // A window's figures under their box, which names them.
    std::map<int, int> boxOf = {{183, 127}, {186, 127}};
    for (int n = 601; n <= 606; ++n) boxOf[n] = 301;
    for (const AssistantRow& row : DbLookups(db()).assistantRows())
        for (int sub : row.subBoxes) boxOf[sub] = row.mainBox;
    int checked = 0;
    for (int run = 0; run < 24; ++run) {
        const QString periodo = QLatin1String(periods[pick(std::size(periods))]);
        const int regime = regimes[pick(std::size(regimes))];
        const int kind = pick(3);
        const bool writer = run % 2 == 0;
        const int fill = writer ? pick(3) : 0;  // none, rows of 0, rows of 100
        const bool buildBefore = writer && kind == 0 && pick(3) == 0;
        const int clickAfter = writer ? pick(5) : 0;  // 1 to 3: that concept clicked
        SCOPED_TRACE(
            periodo.toStdString() + " regime " + std::to_string(regime) + " marks " + marks[kind] +
            " run " + std::to_string(run) +
            (writer ? " by another writer, fill " + std::to_string(fill) +
                          (buildBefore ? ", build before" : "") +
                          (clickAfter ? ", concept clicked " + std::to_string(clickAfter - 1) : "")
                    : " in the window"));
        fresh(periodo);
        click(A().optRenta, regime);
        if (regime == renta::Amazonia || regime == renta::Frontera) choosePlace("160101");
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, pick(4) ? No : Si);
        if (takesClick(A().optCopAgra, No)) click(A().optCopAgra, No);
        tab(1);
        if (pick(2)) typeWhereTaken(100, QStringLiteral("10000"));
        std::vector<std::function<void()>> steps =
            incomeTaxSteps(pick,
                           {QStringLiteral("0230021234567"),
                            QStringLiteral("15/04/") + periodo.left(4), QStringLiteral("0.0020")},
                           4);
        steps.insert(steps.begin(), [&] { click(A().Opt_A, 1 + pick(2)); });
        std::shuffle(steps.begin(), steps.end(), random);
        tab(2);
        for (const auto& step : steps) step();
        saveAndLeave();
        if (!db().scalar(QStringLiteral("SELECT count(*) FROM CAB")).toInt()) continue;

        QStringList said;
        auto hear = [&] {
            for (const auto& m : messages.shown()) {
                EXPECT_EQ(namedTwice(m.prompt), "") << m.prompt.toStdString();
                said << m.prompt;
            }
            messages.clear();
        };
        if (writer) {
            const auto own = rowsOf(periodo);
            if (fill)
                for (int n : kBoxNumbers) {
                    const QString box = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
                    if (n < 837 && !own.count(box))
                        store(periodo, box, QLatin1String(fill == 1 ? "0" : "100"));
                }
            // Such a writer leaves a percentage of its own too.
            if (fill == 2) store(periodo, QStringLiteral("315"), QStringLiteral("1.50"));
            store(periodo, QStringLiteral("005"), QStringLiteral("1"));
            store(periodo, QStringLiteral("871"), QLatin1String(marks[kind]));
            if (buildBefore) {
                // Its first Grabar cut the income tax's rows and kept the
                // suspension's answers.
                const auto kept = rowsOf(periodo);
                ASSERT_TRUE(modificar(periodo));
                messages.clear();
                saveAndLeave();
                for (const char* n : {"607", "608"})
                    if (rowsOf(periodo).count(QLatin1String(n)) && kept.count(QLatin1String(n)))
                        store(periodo, QLatin1String(n), kept.at(QLatin1String(n)));
            }
        }
        const auto stored = rowsOf(periodo);
        ASSERT_TRUE(modificar(periodo));
        if (writer) {
            hear();
            if (clickAfter && clickAfter <= 3) {
                const int tick = clickAfter - 1;
                if (A().chkConcepto.enabled(tick))
                    logic->conceptClicked(tick, !A().chkConcepto.ticked(tick));
                if (!A().chkConcepto.anyTicked()) logic->conceptClicked(1, true);
                hear();
            }
        } else {
            messages.clear();
            tab(0);
            ASSERT_TRUE(click(A().OptRectifica, Si));
            // The concepts ticked and unticked in a generated order,
            // ending with the kind's.
            for (int step = pick(4); step > 0; --step) {
                const int tick = pick(2);
                logic->conceptClicked(tick, !A().chkConcepto.ticked(tick));
            }
            for (int tick : {0, 1})
                if (A().chkConcepto.ticked(tick) != (marks[kind][tick] == '1'))
                    logic->conceptClicked(tick, marks[kind][tick] == '1');
            hear();
        }
        // The sales rectified ask about box 301: the user answers No.
        messages.answer(platform::vbNo);
        saveAndLeave();
        const auto first = rowsOf(periodo);
        if (first.empty() || !first.count(QStringLiteral("871"))) continue;
        const QString told = said.join(QStringLiteral("\n\n"));
        // (In the window the user chose the concepts: what the first tick
        // after the "Si" takes away is the user's own choice, told by no
        // box; each click's box is weighed on its own elsewhere.)
        for (const auto& [box, value] : writer ? stored : std::map<QString, QString>{}) {
            const int row = box.toInt();
            if (first.count(box) && first.at(box) == value) continue;
            if (box == QLatin1String("005") || box == QLatin1String("871")) continue;
            const int n = boxOf.count(row) ? boxOf.at(row) : row;
            const bool amount = (model->hasBox(n) && n < 837) || n == 315 || n == 516;
            // The same amount in another format ("100.00", or a credit's
            // "100" that the window stores as "-100") is stored as it was.
            auto read = [n](const QString& t) {
                const double v = platform::vb::CDbl(t).value_or(0);
                return DeclarationModel::readsAbsolute(n) ? std::abs(v) : v;
            };
            if (amount && first.count(box) && read(first.at(box)) == read(value)) continue;
            // A row of 0 holds nothing a click could take away.
            if ((amount || clickAfter) && platform::vb::CDbl(value).value_or(-1) == 0) continue;
            EXPECT_TRUE(told.contains(
                QStringLiteral("Casilla %1: ").arg(amount ? QString::number(n) : box)))
                << box.toStdString() << " = " << value.toStdString() << " -> "
                << (first.count(box) ? first.at(box).toStdString() : std::string("none"))
                << " goes unnamed in\n"
                << told.toStdString();
            if ((n == 607 || n == 608) && kind == 0 && first.count(box) &&
                first.at(box) == QLatin1String("0")) {
                const qsizetype heading = told.indexOf(kStatementZeros);
                EXPECT_GE(heading, 0) << told.toStdString();
                EXPECT_GT(
                    told.indexOf(QStringLiteral("Casilla %1: %2; se grabará: 0").arg(box, value),
                                 heading),
                    heading)
                    << told.toStdString();
            }
        }
        EXPECT_TRUE(opensSilently(periodo));
        saveAndLeave();
        EXPECT_EQ(changes(first, rowsOf(periodo)), "");
        ++checked;
    }
    EXPECT_GT(checked, 12);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedRectifications, ::testing::Range(0, 12));

// The General regime of 08/2014 with the income statement, the suspension
// and the coefficient below its limit answered "Si" and a net income of
// 100,000 (the payment rows 0), saved; then made a rectification in the
// window, the IGV ticked, the income tax ticked and unticked. The untick
// names what Grabar no longer stores: the net income, the statement's
// answer, and the suspension's answers, which go to 0 with it. Grabar
// stores what the next Grabar stores.
TEST_F(RectificationTest, UntickingTheIncomeTaxNamesEveryRowGrabarNoLongerStores) {
    const QString periodo = QStringLiteral("201408");
    freshGeneral(periodo);
    ASSERT_TRUE(click(A().OptConv, Si));
    ASSERT_TRUE(click(A().optSusPag, Si));
    ASSERT_TRUE(click(A().optcoef, Si));
    ASSERT_TRUE(type301());
    saveAndLeave();
    const auto saved = rowsOf(periodo);
    for (const char* n : {"607", "608", "843"}) ASSERT_EQ(saved.at(QLatin1String(n)), "1") << n;
    ASSERT_TRUE(opensSilently(periodo));
    tab(0);
    ASSERT_TRUE(click(A().OptRectifica, Si));
    logic->conceptClicked(0, true);
    logic->conceptClicked(1, true);
    messages.clear();
    logic->conceptClicked(1, false);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(
        messages.last().prompt,
        QStringLiteral(
            "Los conceptos que rectifica esta declaración no incluyen casillas que tienen "
            "importes:\n\nCasilla 301: 100,000\n\nEstas casillas no se graban. Si graba la "
            "declaración, sus importes se eliminarán.\n\nLos conceptos que rectifica esta "
            "declaración no incluyen casillas que tienen respuestas o datos:\n\nCasilla "
            "843: 1\n\nEstas casillas no se graban. Si graba la declaración, sus respuestas "
            "y datos se eliminarán.\n\n") +
            kStatementZeros +
            QStringLiteral("\n\nCasilla 607: 1; se grabará: 0\nCasilla 608: 1; se grabará: 0"));
    EXPECT_EQ(messages.last().icon(), platform::vbExclamation);
    const auto first = grabarThenSettled(periodo);
    for (const char* n : {"301", "843"}) EXPECT_FALSE(first.count(QLatin1String(n))) << n;
    for (const char* n : {"607", "608"}) EXPECT_EQ(first.at(QLatin1String(n)), "0") << n;
}

// A rectification of both concepts another writer left, under an approved
// resolution with its number, date and coefficient: its opening names only
// the workers' count; unticking the income tax names the net income and
// the resolution's answer and data.
TEST_F(RectificationTest, UntickingTheIncomeTaxNamesTheResolutionsData) {
    const QString periodo = QStringLiteral("201705");
    freshGeneral(periodo);
    if (takesClick(A().OptConv, No)) click(A().OptConv, No);
    ASSERT_TRUE(click(A().OptResSusRenta, Si));
    ASSERT_TRUE(typeResolutionFields(
        {QStringLiteral("0230021234567"), QStringLiteral("15/04/2017"), QStringLiteral("0.0020")}));
    ASSERT_TRUE(type301());
    saveAndLeave();
    store(periodo, QStringLiteral("005"), QStringLiteral("1"));
    store(periodo, QStringLiteral("871"), QStringLiteral("11000"));
    ASSERT_TRUE(modificar(periodo));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Los conceptos que rectifica esta declaración no incluyen casillas "
                             "que tienen respuestas o datos grabados:\n\nCasilla 899: 0\n\nEstas "
                             "casillas no se graban. Si graba la declaración, sus respuestas y "
                             "datos se eliminarán."));
    messages.clear();
    logic->conceptClicked(1, false);
    ASSERT_EQ(messages.count(), 1);
    const QString said = messages.last().prompt;
    for (const char* line : {"Casilla 301: 100,000", "Casilla 361: 1", "Casilla 362: 0230021234567",
                             "Casilla 363: 15/04/2017", "Casilla 364: 0.0020"})
        EXPECT_TRUE(said.contains(QLatin1String(line))) << line << " not in\n"
                                                        << said.toStdString();
    EXPECT_FALSE(said.contains(kStatementZeros)) << said.toStdString();
    const auto first = grabarThenSettled(periodo);
    for (const char* n : {"301", "361", "362", "363", "364"})
        EXPECT_FALSE(first.count(QLatin1String(n))) << n;
}

// A rectification of the IGV alone another writer made of a declaration
// with the statement, the suspension and the coefficient below its limit
// answered "Si", and the same as the build before saved it (its first
// Grabar cut the income tax's rows and kept the suspension's answers at
// 1): the opening names the suspension's answers going to 0 in the cut's
// block, not as answers the window shows; the next opening is silent.
TEST_F(RectificationTest, OpeningsNameTheSuspensionsAnswersGoingToZeroWithTheCut) {
    const QString periodo = QStringLiteral("201408");
    const QString zeros =
        kStatementZeros + QStringLiteral(
                              "\n\nCasilla 607: 1; se grabará: 0\nCasilla 608: 1; se "
                              "grabará: 0");
    for (bool buildBefore : {false, true}) {
        SCOPED_TRACE(buildBefore ? "the build before's save" : "another writer's rows");
        freshGeneral(periodo);
        ASSERT_TRUE(click(A().OptConv, Si));
        ASSERT_TRUE(click(A().optSusPag, Si));
        ASSERT_TRUE(click(A().optcoef, Si));
        ASSERT_TRUE(type301());
        saveAndLeave();
        store(periodo, QStringLiteral("005"), QStringLiteral("1"));
        store(periodo, QStringLiteral("871"), QStringLiteral("10000"));
        if (buildBefore) {
            ASSERT_TRUE(modificar(periodo));
            saveAndLeave();
            store(periodo, QStringLiteral("607"), QStringLiteral("1"));
            store(periodo, QStringLiteral("608"), QStringLiteral("1"));
        }
        ASSERT_TRUE(modificar(periodo));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt,
                  buildBefore
                      ? zeros
                      : QStringLiteral(
                            "Las respuestas de esta declaración cierran casillas que tienen "
                            "importes grabados:\n\nCasilla 301: 100,000\n\nEstas casillas quedan "
                            "vacías. Si graba la declaración, sus importes se eliminarán.\n\nLos "
                            "conceptos que rectifica esta declaración no incluyen casillas que "
                            "tienen respuestas o datos grabados:\n\nCasilla 843: 1\nCasilla 899: "
                            "0\n\nEstas casillas no se graban. Si graba la declaración, sus "
                            "respuestas y datos se eliminarán.\n\n") +
                            zeros);
        const auto first = grabarThenSettled(periodo);
        for (const char* n : {"607", "608"}) EXPECT_EQ(first.at(QLatin1String(n)), "0") << n;
    }
}

// The special regime in January 2001 with its payment on account stored
// (302, 304, 312 and 324 = 2,500), made a rectification of both concepts
// by another writer who left a row of 0 in every other box: the opening
// names every payment row that goes, and Grabar stores what it said.
TEST_F(RectificationTest, TheSpecialRegimesOpeningNamesEveryPaymentRowThatGoes) {
    const QString periodo = QStringLiteral("200101");
    fresh(periodo);
    ASSERT_TRUE(click(A().optRenta, renta::Especial));
    tab(2);
    ASSERT_TRUE(type301());
    saveAndLeave();
    const auto own = rowsOf(periodo);
    for (const char* n : {"302", "304", "312", "324"})
        ASSERT_EQ(own.at(QLatin1String(n)), "2500") << n;
    for (int n : kBoxNumbers) {
        const QString box = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        if (n < 837 && !own.count(box)) store(periodo, box, QStringLiteral("0"));
    }
    store(periodo, QStringLiteral("005"), QStringLiteral("1"));
    store(periodo, QStringLiteral("871"), QStringLiteral("11000"));
    ASSERT_TRUE(modificar(periodo));
    ASSERT_EQ(messages.count(), 1);
    const QString said = messages.last().prompt;
    const auto first = grabarThenSettled(periodo);
    for (const char* n : {"302", "304", "312", "324"}) {
        if (first.count(QLatin1String(n)) && first.at(QLatin1String(n)) == "2500") continue;
        EXPECT_TRUE(said.contains(QStringLiteral("Casilla %1: 2,500").arg(QLatin1String(n))))
            << n << " not named in\n"
            << said.toStdString();
    }
}

// Under the stability agreement (10/2022) the percentage 1.75 typed into
// box 315 stays the user's through the rectification's clicks: the "Si"
// changes no box, the IGV ticked alone closes the box with its value (the
// income tax left out), and the income tax ticked opens it again as it was;
// Grabar stores it.
TEST_F(RectificationTest, APercentageTypedStaysThroughTheRectificationsClicks) {
    const QString periodo = QStringLiteral("202210");
    fresh(periodo);
    ASSERT_TRUE(click(A().optRenta, renta::Convenio));
    if (takesClick(A().optTercera, No)) click(A().optTercera, No);
    tab(2);
    ASSERT_TRUE(type301());
    ASSERT_TRUE(typeWhereTaken(315, QStringLiteral("1.75")));
    ASSERT_EQ(model->text(315), "1.75");
    messages.clear();
    tab(0);
    ASSERT_TRUE(click(A().OptRectifica, Si));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().prompt.startsWith(QStringLiteral("Recuerde")));
    EXPECT_EQ(model->text(315), "1.75");
    EXPECT_TRUE(model->openForUser(315));
    messages.clear();
    logic->conceptClicked(0, true);
    EXPECT_EQ(model->text(315), "1.75");
    EXPECT_FALSE(model->openForUser(315));
    logic->conceptClicked(1, true);
    EXPECT_EQ(model->text(315), "1.75");
    EXPECT_TRUE(model->openForUser(315));
    EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
    saveAndLeave();
    EXPECT_EQ(rowsOf(periodo).at(QStringLiteral("315")), "1.75");
}

// A row of 100 another writer left in box 224, a sub-box of the Amazonía's
// box 162, under the General regime: Grabar drops it (its box holds no
// amount), and the opening names it.
TEST_F(RectificationTest, ASubBoxRowGrabarDropsIsNamed) {
    for (const char* p : {"200105", "200512", "201408", "202403"}) {
        const QString periodo = QLatin1String(p);
        SCOPED_TRACE(p);
        freshGeneral(periodo);
        saveAndLeave();
        store(periodo, QStringLiteral("224"), QStringLiteral("100"));
        ASSERT_TRUE(modificar(periodo));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt,
                  QStringLiteral("El período o el régimen de esta declaración no usan casillas "
                                 "que tienen importes grabados:\n\nCasilla 224: 100\n\nEstas "
                                 "casillas no se graban. Si graba la declaración, sus importes se "
                                 "eliminarán."));
        messages.clear();
        saveAndLeave();
        EXPECT_FALSE(rowsOf(periodo).count(QStringLiteral("224")));
        EXPECT_TRUE(opensSilently(periodo));
    }
}

// System B before August 2012: a rectification of the IGV another writer
// made, leaving a percentage of its own in box 315 (1.50, not the 2.00 the
// answers give), then the income tax ticked. The opening empties the box
// its page does not show (and box 301 with it); the tick shows it again
// with the 2.00 the next opening computes, and the first Grabar stores it
// with the payment rows that follow.
TEST_F(RectificationTest, APercentageTheOpeningEmptiesComesBackAsTheAnswersGiveIt) {
    for (const char* p : {"200512", "201105"}) {
        const QString periodo = QLatin1String(p);
        SCOPED_TRACE(p);
        freshGeneral(periodo);
        ASSERT_TRUE(click(A().Opt_A, 2));
        ASSERT_TRUE(type301());
        saveAndLeave();
        store(periodo, QStringLiteral("315"), QStringLiteral("1.50"));
        store(periodo, QStringLiteral("005"), QStringLiteral("1"));
        store(periodo, QStringLiteral("871"), QStringLiteral("10000"));
        ASSERT_TRUE(modificar(periodo));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.last().prompt.contains(QStringLiteral("Casilla 315: 1.50")))
            << messages.last().prompt.toStdString();
        messages.clear();
        logic->conceptClicked(1, true);
        EXPECT_EQ(model->text(315), "2.00");
        messages.answer(platform::vbNo);
        const auto first = grabarThenSettled(periodo);
        EXPECT_EQ(first.count(QStringLiteral("315")) ? first.at(QStringLiteral("315")) : "none",
                  "2.00");
        // Box 301 went with the cut too: the payment rows follow it.
        EXPECT_FALSE(first.count(QStringLiteral("301")));
        for (const char* n : {"302", "312"})
            EXPECT_EQ(first.count(QLatin1String(n)) ? first.at(QLatin1String(n)) : "none", "0")
                << n;
    }
}

}  // namespace
}  // namespace declaration::testing

namespace declaration::testing {
namespace {

// Paths of clicks on a rectification's answer and its concepts (through no
// concept ticked, "No" and back, ticks given again), with amounts given
// between them as the window takes them (typed, or through the box's window
// or list: 102, 107, 114, 126, 127, 162, 336, 380) and looks at the tabs,
// generated in every regime (the zones with their location) and in the
// rice's, the IEV's and the IVAP's periods, with the IGV's, the IEV's, the
// IVAP's, the rice's and the withholdings' questions answered "Si" or not,
// over a declaration saved in the window, a new one and a rectification
// another writer left (of the IGV, the income tax, both, or with the IEV,
// the IVAP or the fourth category; with rows of 0 in every other box, or
// none). Each path stands beside its pair: the same
// declaration as opened, each concept that ends otherwise clicked once (a
// path that ends in "No": the answer alone, or nothing), the same amounts
// given after the clicks (a path whose end the pair's clicks cannot reach
// has none). Both store the same rows at the first Grabar but
// for what the concepts' closing and opening write (the payable amounts and
// the total to pay; the income tax's and the IVAP's debt that a stored
// rectification's closing empties), and the next opening of the path's
// declaration says nothing and its Grabar changes nothing.
// Each click's box is weighed on its own: it names every row Grabar stored
// before the click (a tick after an untick that left no concept ticked:
// before that untick) that holds what is stored or what the user gave,
// other than 0, and that the click takes away or makes Grabar store
// otherwise; a tick names besides every amount its concept's tabs and debt
// column showed that it takes away or makes Grabar store otherwise; it
// names no other row, and no row a box's window keeps under its box. An
// untick that leaves no concept ticked names none.
class GeneratedClickPaths : public RectificationTest, public ::testing::WithParamInterface<int> {
protected:
    using Rows = QMap<int, QString>;
    Rows grabarStores() { return logic->persistence.rowsGrabarStores(); }
    // What a tick weighs every amount of: the boxes on the tabs and in the
    // debt column of the concept ticked, but those the lists of a concept
    // left unticked hold.
    std::set<int> ofConcept(int k) const {
        static const std::vector<std::pair<std::set<int>, QStringList>> concepts = {
            {{1, 5, 6},
             {"fraDeudaPropia", "fraIgv3", "fraigv1", "fraIgv2", "fraDeudaAgrario",
              "fraDeuAgrario1"}},
            {{2, 4}, {"fraDeudaRenta", "fraTerceraDeter", "fraRentas1"}},
            {{3}, {"fraDeuda4ta", "fraDetCuarta1", "fraDeudaIes", "fraDeties1"}},
            {{1}, {"fraImpArroz"}},
            {{1}, {"fraIvapDeuda", "fraIvapDeuda1"}},
        };
        std::set<int> boxes;
        for (int n : kBoxNumbers) {
            const BoxPlace p = placeOf(n);
            if (concepts[k].first.count(p.tab) ||
                (p.frame && concepts[k].second.contains(QLatin1String(p.frame))))
                boxes.insert(n);
        }
        const int group = model->regimeGroup();
        for (int other = 0; other < 5; ++other)
            if (!model->answers.chkConcepto.ticked(other))
                for (const QString& box : gaCasRecti[other][group > 0 ? group : 1])
                    boxes.erase(box.toInt());
        return boxes;
    }
    // An amount given as the window takes it: a box whose key opens its
    // window gets it there, accepted (107 and 114 from 08/2003, 102, 126
    // and 162 through the IGV's assistant, its first row; 127 from 11/2017
    // through its exports' window; 380 through the coefficient's window,
    // the amount as the determined tax over a net income of 10,000; 336
    // through its list, the amount as the list's total); any other box
    // typed.
    bool giveOnItsTab(int n, const QString& text) {
        const bool from200308 = gsPeriodo >= QLatin1String("200308");
        const bool igvWindow =
            n == 102 || n == 126 || n == 162 || ((n == 107 || n == 114) && from200308);
        if (!igvWindow && n != 380 && n != 336 && (n != 127 || gsPeriodo < QLatin1String("201711")))
            return typeOnItsTab(n, text);
        if (!model->controls.get(tabName("SSTab1", placeOf(n).tab)).enabled) return false;
        tab(placeOf(n).tab);
        if (!boxTakesUser(n)) return false;
        if (n == 127) return exportsWindow(text);
        if (n == 380) return coefficientWindow(text.toInt() / 100, 10000);
        if (n == 336) return excessPaymentsList(text);
        assistants::DbAssistantLookups rates(db());
        bool accepted = false;
        keyOpensWindow(n, '1', ModalWindow::frmAsisIgv, [&] {
            assistants::AsisIgv window(*model, *lookups, rates);
            window.Form_Load(n);
            window.TxtValorIgv_GotFocus(1);
            window.setText(1, text);
            window.TxtValorIgv_LostFocus(1);
            accepted = window.cmdAceptar_Click(0);
        });
        return accepted;
    }
    // Grabar; whether it saved (the checks refuse a rectification whose
    // concepts leave out a "Si" of the withholdings' questions).
    bool grabar() {
        messages.clear();
        // The sales rectified ask about box 301: not now.
        for (int i = 0; i < 3; ++i) messages.answer(platform::vbNo);
        logic->CmdGrabar_Click();
        logic->CmdCancelar_Click();
        const auto& said = messages.shown();
        const bool saved = std::any_of(said.begin(), said.end(), [](const auto& m) {
            return m.prompt.startsWith(QStringLiteral("La declaración se grabó"));
        });
        messages.clear();
        return saved;
    }
    // The boxes a click's box names as taken away or stored otherwise (not
    // those the period empties), and box 315 where it names the typed
    // percentage the click ends.
    static std::set<int> named(const QString& said, bool& percentage) {
        static const QRegularExpression casilla(QStringLiteral("^Casilla (\\d+): "));
        std::set<int> boxes;
        enum { Concepts, Period, Percentage } block = Concepts;
        for (const QString& line : said.split(u'\n')) {
            if (line.startsWith(QStringLiteral("El período o el régimen")))
                block = Period;
            else if (line.startsWith(QStringLiteral("Con ese cambio la casilla 315")))
                block = Percentage;
            else if (line.startsWith(QStringLiteral("Los conceptos")) ||
                     line.startsWith(QStringLiteral("Con ese cambio")) ||
                     line.startsWith(QStringLiteral("Sin la respuesta")))
                block = Concepts;
            const auto m = casilla.match(line);
            if (!m.hasMatch()) continue;
            if (block == Percentage) percentage = true;
            if (block == Concepts) boxes.insert(m.captured(1).toInt());
        }
        return boxes;
    }
};

TEST_P(GeneratedClickPaths, StoreWhatTheirPairStoresAndNameWhatEachClickTakesAway) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    const char* const periods[] = {"199912", "200012", "200101", "200405", "200512",
                                   "200712", "201003", "201203", "201408", "201605",
                                   "201708", "201805", "202012", "202210", "202403"};
    const int regimes[] = {renta::General, renta::Especial, renta::Convenio,
                           renta::Mype,    renta::Amazonia, renta::Frontera};
    const int typedBoxes[] = {100, 102, 107, 114, 126, 127, 145, 162,
                              185, 301, 305, 317, 336, 340, 380};
    // The questions a declaration may answer "Si" to, where the window asks
    // them.
    OptionGroup Answers::*const questions[] = {
        &Answers::optIvap,     &Answers::optIev,       &Answers::optLiq,    &Answers::optArroz,
        &Answers::optClientes, &Answers::optProveedor, &Answers::optTercera};
    // (The rectified concepts' marks of another writer's declaration: the
    // IGV, the income tax, both; the IVAP, the IEV or the fourth category
    // with them.)
    const char* const marks[] = {"10000", "01000", "11000", "10001", "10010", "01001", "00100"};
    // The rows the boxes' windows keep under their box (127's exports, 301's
    // partner figures, the IGV assistant's rows).
    QSet<int> subBoxes = {183, 186, 601, 602, 603, 604, 605, 606};
    for (const AssistantRow& row : DbLookups(db()).assistantRows())
        for (int sub : row.subBoxes) subBoxes.insert(sub);
    // The declaration as opened, put back for its pair.
    const char* const tables[][2] = {
        {"CAB", "keptCAB"}, {"DET", "keptDET"}, {"COEF_RTA", "keptCOEF"}};
    for (const auto& t : tables)
        db().exec(QStringLiteral("CREATE TABLE %2 AS SELECT * FROM %1 WHERE 0")
                      .arg(QLatin1String(t[0]), QLatin1String(t[1])),
                  {}, platform::ExecMode::FailOnError);
    auto copy = [this, &tables](bool back) {
        for (const auto& t : tables) {
            const QLatin1String from(t[back ? 1 : 0]), to(t[back ? 0 : 1]);
            insert(QStringLiteral("DELETE FROM %1").arg(to));
            insert(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(to, from));
        }
    };
    std::mt19937 random(19122026u + static_cast<unsigned>(GetParam()));
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int compared = 0;
    for (int run = 0; run < 40; ++run) {
        const QString periodo = QLatin1String(periods[pick(std::size(periods))]);
        const int regime = regimes[pick(std::size(regimes))];
        enum Source { Saved, New, Writer } const source = static_cast<Source>(pick(3));
        const int kind = pick(std::size(marks));
        const int fill = source == Writer ? pick(2) : 0;  // none, rows of 0
        const bool agreement = pick(4) == 0;
        std::vector<OptionGroup Answers::*> answeredSi;
        std::string asked;
        if (pick(2))
            for (size_t q = 0; q < std::size(questions); ++q)
                if (pick(2)) {
                    answeredSi.push_back(questions[q]);
                    asked += std::to_string(q);
                }
        std::vector<std::pair<int, QString>> amounts;
        for (int n : {100, 301, 145, 317})
            if (pick(3)) amounts.emplace_back(n, QString::number(1000 * (1 + pick(200))));
        struct Step {
            enum { Answer, Tick, Type, Look } what;
            int index;
            QString text;
        };
        std::vector<Step> steps;
        for (int i = 2 + pick(8); i > 0; --i) {
            switch (pick(7)) {
                case 0:
                    steps.push_back({Step::Answer, pick(4) ? Si : No, {}});
                    break;
                case 1:
                case 2:
                case 3:
                    steps.push_back({Step::Tick, pick(5) < 3 ? pick(2) : pick(5), {}});
                    break;
                case 4:
                    steps.push_back({Step::Look, 1 + pick(7), {}});
                    break;
                default:
                    steps.push_back({Step::Type, typedBoxes[pick(std::size(typedBoxes))],
                                     QString::number(100 * (1 + pick(900)))});
            }
        }
        std::string trace = periodo.toStdString() + " regime " + std::to_string(regime) +
                            (source == Saved ? " saved"
                             : source == New ? " new"
                                             : " another writer's " + std::string(marks[kind]) +
                                                   " fill " + std::to_string(fill)) +
                            (agreement ? " agreement" : "") +
                            (asked.empty() ? "" : " Si to questions " + asked) + ":";
        insert(QStringLiteral("DELETE FROM PARAM WHERE numero = '972'"));
        if (agreement)
            insert(
                QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                               "VALUES ('972', '20501234568', ' 20.00   18.00', 1)"));
        // The declaration as the path and its pair open it.
        auto prepare = [&] {
            fresh(periodo);
            if (takesClick(A().optCopAgra, No)) click(A().optCopAgra, No);
            if (!click(A().optRenta, regime) || !A().optRenta.is(regime)) {
                messages.clear();
                click(A().optRenta, renta::General);
            }
            if (A().optRenta.is(renta::Amazonia) || A().optRenta.is(renta::Frontera))
                choosePlace(A().optRenta.is(renta::Amazonia) ? "160101" : "240101");
            if (takesClick(A().optTercera, No)) click(A().optTercera, No);
            if (takesClick(A().optDl885, No)) click(A().optDl885, No);
            for (auto q : answeredSi)
                if (takesClick(A().*q, Si)) click(A().*q, Si);
            messages.clear();
            // (An agreement's sales rate above the period's limit holds the
            // user on the IGV tab: the rate in force is typed there.)
            if (agreement && !model->agreementRatesHold()) {
                tab(1);
                model->setTasaVenText(QStringLiteral("18.00"));
                model->TxtTasaVen_LostFocus();
            }
            for (const auto& [n, text] : amounts) typeOnItsTab(n, text);
            messages.clear();
        };
        auto open = [&] {
            if (source == New) return prepare();
            copy(true);
            ASSERT_TRUE(modificar(periodo));
            messages.clear();
        };
        prepare();
        if (source != New) {
            saveAndLeave();
            if (!db().scalar(QStringLiteral("SELECT count(*) FROM CAB")).toInt()) continue;
            if (source == Writer) {
                const auto own = rowsOf(periodo);
                if (fill)
                    for (int n : kBoxNumbers) {
                        const QString box = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
                        if (n < 837 && !own.count(box)) store(periodo, box, QStringLiteral("0"));
                    }
                store(periodo, QStringLiteral("005"), QStringLiteral("1"));
                store(periodo, QStringLiteral("871"), QLatin1String(marks[kind]));
            }
            copy(false);
            open();
        }
        SCOPED_TRACE(trace);
        Rows stored;
        for (const auto& [box, value] : rowsOf(periodo)) stored.insert(box.toInt(), value);
        if (source == New) stored.clear();
        const bool openedSi = A().OptRectifica.is(Si);
        QSet<int> typed;
        if (source == New)
            for (const auto& [n, text] : amounts) typed.insert(n);
        // The path, each click weighed on its own.
        bool firstTick = openedSi && !A().chkConcepto.anyTicked();
        std::optional<Rows> beforeNone;
        bool incomeEmptied = false, ivapEmptied = false;
        std::vector<std::pair<int, QString>> typedInPath;
        auto weigh = [&](const std::string& clickName, const std::optional<Rows>& against,
                         const Rows& after, const std::optional<std::set<int>>& only) {
            QStringList said;
            for (const auto& m : messages.shown())
                if (!m.prompt.startsWith(QStringLiteral("Recuerde")) &&
                    !m.prompt.startsWith(QStringLiteral("No puede rectificar")))
                    said << m.prompt;
            messages.clear();
            SCOPED_TRACE("the click " + clickName + " said: " + said.join(" | ").toStdString());
            EXPECT_LE(said.size(), 1);
            bool percentage = false;
            const std::set<int> boxes = named(said.join(QStringLiteral("\n\n")), percentage);
            if (!against) {
                EXPECT_TRUE(boxes.empty());
                return;
            }
            auto amount = [&](int n) {
                return (model->hasBox(n) && n < 837) || n == 315 || n == 516 || n == 870;
            };
            auto same = [&](int n, const QString& a, const QString& b) {
                return amount(n) ? platform::vb::CDbl(a) == platform::vb::CDbl(b)
                                 : platform::trimBlanks(a) == platform::trimBlanks(b);
            };
            auto takenOrChanged = [&](int n) {
                return against->contains(n) &&
                       (!after.contains(n) || !same(n, (*against)[n], after[n]));
            };
            auto something = [](const QString& v) {
                return !platform::trimBlanks(v).isEmpty() &&
                       platform::vb::CDbl(v).value_or(-1) != 0;
            };
            for (int n : boxes) {
                EXPECT_TRUE(takenOrChanged(n)) << n << " named, stored as before";
                // A window's figures are named only through their box.
                EXPECT_FALSE(subBoxes.contains(n)) << n << " named apart from its box";
                if (!against->contains(n)) continue;
                EXPECT_TRUE(something((*against)[n]))
                    << n << " named with " << (*against)[n].toStdString();
                EXPECT_TRUE(!amount(n) || (only && only->count(n)) || typed.contains(n) ||
                            (stored.contains(n) && same(n, stored[n], (*against)[n])))
                    << n << " named with the computed " << (*against)[n].toStdString();
            }
            for (auto it = against->begin(); it != against->end(); ++it) {
                const int n = it.key();
                if (n == 5 || n == 871 || subBoxes.contains(n) || !takenOrChanged(n) ||
                    !something(*it))
                    continue;
                const bool held = (only && only->count(n) && amount(n)) || typed.contains(n) ||
                                  (stored.contains(n) && same(n, stored[n], *it));
                if (held && !(n == 315 && percentage))
                    EXPECT_TRUE(boxes.count(n))
                        << n << " = " << it->toStdString() << " -> "
                        << (after.contains(n) ? after[n].toStdString() : std::string("none"))
                        << " goes unnamed";
            }
        };
        for (const Step& step : steps) {
            messages.clear();
            if (step.what == Step::Look) {
                // A look at a tab, where the window lets the user in.
                if (model->controls.get(tabName("SSTab1", step.index)).enabled) tab(step.index);
                continue;
            }
            if (step.what == Step::Type) {
                if (!giveOnItsTab(step.index, step.text)) continue;
                typed.insert(step.index);
                typedInPath.emplace_back(step.index, step.text);
                trace += " " + std::to_string(step.index) + "=" + step.text.toStdString();
                continue;
            }
            tab(0);
            messages.clear();
            const bool rectifying = A().OptRectifica.is(Si);
            const bool anyBefore = A().chkConcepto.anyTicked();
            const std::optional<Rows> before =
                rectifying ? std::optional<Rows>(grabarStores()) : std::nullopt;
            const Rows written = logic->persistence.rowsGrabarWrites();
            std::optional<Rows> against;
            std::optional<std::set<int>> only;
            std::string clickName;
            if (step.what == Step::Answer) {
                if (!click(A().OptRectifica, step.index)) continue;
                clickName = step.index == Si ? "Si" : "No";
                if (A().OptRectifica.is(No) && anyBefore) against = before;
                firstTick = A().OptRectifica.is(Si) && !A().chkConcepto.anyTicked();
                beforeNone.reset();
            } else {
                if (!conceptTakesClick(step.index)) continue;
                const bool on = !A().chkConcepto.ticked(step.index);
                logic->conceptClicked(step.index, on);
                clickName = (on ? "+" : "-") + std::to_string(step.index);
                const bool anyAfter = A().chkConcepto.anyTicked();
                if (!anyBefore && anyAfter) {
                    if (!std::exchange(firstTick, false)) against = beforeNone;
                    beforeNone.reset();
                } else if (anyBefore && !anyAfter) {
                    beforeNone = before;
                } else if (anyAfter) {
                    against = before;
                }
                // The concept ticked: every amount its tabs and debt column
                // showed, however it came.
                if (on && A().chkConcepto.ticked(step.index) && rectifying) {
                    Rows weighed = against.value_or(Rows{});
                    only = ofConcept(step.index);
                    for (int n : *only)
                        if (written.contains(n) && !weighed.contains(n))
                            weighed.insert(n, written[n]);
                    against = weighed;
                }
                if (source == Writer && A().OptRectifica.is(Si)) {
                    incomeEmptied = incomeEmptied || !A().chkConcepto.ticked(1);
                    ivapEmptied = ivapEmptied || !A().chkConcepto.ticked(4);
                }
            }
            trace += " " + clickName;
            weigh(trace, against, grabarStores(), only);
        }
        // Grabar takes a rectification with a concept ticked: the first of
        // the kind's that takes the click.
        if (A().OptRectifica.is(Si) && !A().chkConcepto.anyTicked()) {
            tab(0);
            int k = 0;
            while (k < 4 && (marks[kind][k] != '1' || !conceptTakesClick(k))) ++k;
            if (!conceptTakesClick(k)) k = 1;
            logic->conceptClicked(k, true);
            trace += " +" + std::to_string(k);
        }
        const bool endSi = A().OptRectifica.is(Si);
        std::array<bool, 5> endTicks{};
        for (int k = 0; k < 5; ++k) endTicks[k] = A().chkConcepto.ticked(k);
        SCOPED_TRACE(trace);
        const Rows storedBefore = grabarStores();
        if (!grabar()) continue;
        const auto first = rowsOf(periodo);
        // What the click's boxes were weighed against is what Grabar stores.
        for (auto it = storedBefore.begin(); it != storedBefore.end(); ++it)
            if (it.key() != 870) {
                const QString box = QStringLiteral("%1").arg(it.key(), 3, 10, QLatin1Char('0'));
                EXPECT_EQ(first.count(box) ? first.at(box) : QStringLiteral("none"), *it)
                    << box.toStdString();
            }
        EXPECT_TRUE(opensSilently(periodo));
        grabar();
        EXPECT_EQ(changes(first, rowsOf(periodo)), "") << "the second Grabar";

        // The pair.
        open();
        tab(0);
        if (endSi != A().OptRectifica.is(Si)) click(A().OptRectifica, endSi ? Si : No);
        // (The ticks first: the pair passes through no "no concept".)
        for (const bool on : {true, false})
            for (int k = 0; endSi && k < 5; ++k)
                if (endTicks[k] == on && A().chkConcepto.ticked(k) != on && conceptTakesClick(k)) {
                    logic->conceptClicked(k, on);
                    // (The pair's own clicks run the concepts' closings too.)
                    if (source == Writer) {
                        incomeEmptied = incomeEmptied || !A().chkConcepto.ticked(1);
                        ivapEmptied = ivapEmptied || !A().chkConcepto.ticked(4);
                    }
                }
        // (A concept the opened declaration holds ticked that its check box
        // does not let the user untick, the IEV without sales or a concept
        // before its period, goes only with another concept's click: such a
        // path has no pair.)
        bool reached = endSi == A().OptRectifica.is(Si);
        for (int k = 0; k < 5; ++k) reached = reached && A().chkConcepto.ticked(k) == endTicks[k];
        if (!reached) continue;
        for (const auto& [n, text] : typedInPath) giveOnItsTab(n, text);
        grabar();
        // What the concepts' closing and opening write. (A box the window
        // computes from another writer's rows of 0, the coefficient among
        // them, may hold 0 or nothing, as the handlers that ran reached it:
        // no amount either way.)
        auto apart = [&](std::map<QString, QString> rows) {
            QStringList parts = {QStringLiteral("189-195-307-379-551-385-345-870")};
            if (incomeEmptied)
                parts << QStringLiteral("302-303-304-326-327-305-306-336-328-317-319-324");
            if (ivapEmptied) parts << QStringLiteral("353-351-352-347-342-343-344");
            for (const QString& box : parts.join(u'-').split(u'-')) rows.erase(box);
            for (auto it = rows.begin(); it != rows.end();)
                it = fill && model->hasBox(it->first.toInt()) &&
                             platform::vb::CDbl(it->second).value_or(-1) == 0 &&
                             (model->box(it->first.toInt()).locked || it->first == "380")
                         ? rows.erase(it)
                         : std::next(it);
            return rows;
        };
        EXPECT_EQ(changes(apart(rowsOf(periodo)), apart(first)), "") << "the pair against the path";
        ++compared;
    }
    // (Grabar refuses some: a "Si" to the withholdings' questions whose
    // concept the path leaves out.)
    EXPECT_GT(compared, 25);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedClickPaths, ::testing::Range(0, 12));

}  // namespace
}  // namespace declaration::testing

namespace declaration::testing {
namespace {

// A General declaration of 05/2016 with sales (100 = 12,000) and a net
// income (301 = 100,000, its payment 1,500), saved and opened again.
class SavedBothConcepts : public RectificationTest {
protected:
    const QString periodo = QStringLiteral("201605");
    void SetUp() override {
        RectificationTest::SetUp();
        freshGeneral(periodo);
        tab(1);
        ASSERT_TRUE(typeWhereTaken(100, QStringLiteral("12000")));
        tab(2);
        ASSERT_TRUE(type301());
        saveAndLeave();
        saved = rowsOf(periodo);
        ASSERT_EQ(saved.at(QStringLiteral("312")), "1500");
    }
    // Cancelar without saving what the clicks changed.
    void leaveUnsaved() {
        model->state.bModificado = false;
        logic->CmdCancelar_Click();
        messages.clear();
    }
    std::map<QString, QString> grabarAfter(const QStringList& path) {
        EXPECT_TRUE(opensSilently(periodo));
        clicks(path);
        messages.answer(platform::vbNo);
        saveAndLeave();
        return rowsOf(periodo);
    }
    std::map<QString, QString> saved;
};

// A click through "no concept ticked" keeps the amounts of the concept it
// leaves out for the concept ticked next; "No" gives the declaration back
// whole. Each path stores what the direct path stores.
TEST_F(SavedBothConcepts, AClickThroughNoConceptLosesNoAmount) {
    struct Case {
        const char* path;
        const char* direct;
    };
    const Case cases[] = {
        {"Si +0 -0 +1", "Si +1"},       {"Si +1 -1 +0", "Si +0"},
        {"Si +0 -0 +1 -1 +0", "Si +0"}, {"Si +0 -0 +1 No", ""},
        {"Si +1 -1 +0 No", ""},         {"Si +0 -0 No Si +1 -1 +0 +1", "Si +0 +1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QStringList path = QString::fromLatin1(c.path).split(u' ');
        // The window shows what it held.
        ASSERT_TRUE(opensSilently(periodo));
        clicks(path);
        EXPECT_EQ(model->text(301), "100,000");
        EXPECT_EQ(model->text(100), "12,000");
        EXPECT_EQ(model->text(312), "1,500");
        leaveUnsaved();
        const auto stored = grabarAfter(path);
        const bool plain = path.last() == QLatin1String("No");
        const bool income = plain || path.last() == QLatin1String("+1");
        for (const char* n : {"301", "302", "304", "312", "324", "100", "101", "188"}) {
            const bool igv = QLatin1String(n) < QLatin1String("300");
            const bool kept = plain || (igv ? path.contains(QStringLiteral("+0")) &&
                                                  path.lastIndexOf(QStringLiteral("+0")) >
                                                      path.lastIndexOf(QStringLiteral("-0"))
                                            : income);
            EXPECT_EQ(stored.count(QLatin1String(n)) ? stored.at(QLatin1String(n)) : "none",
                      kept ? saved.at(QLatin1String(n)) : QStringLiteral("none"))
                << n;
        }
        // The same rows as the direct path, and the next Grabar stores them.
        insert(QStringLiteral("DELETE FROM DET WHERE periodo = ?"), {periodo});
        for (const auto& [box, value] : saved) store(periodo, box, value);
        const auto direct =
            grabarAfter(QString::fromLatin1(c.direct).split(u' ', Qt::SkipEmptyParts));
        EXPECT_EQ(changes(direct, stored), "");
        EXPECT_TRUE(opensSilently(periodo));
        saveAndLeave();
        EXPECT_EQ(changes(stored, rowsOf(periodo)), "");
        insert(QStringLiteral("DELETE FROM DET WHERE periodo = ?"), {periodo});
        for (const auto& [box, value] : saved) store(periodo, box, value);
    }
}

// The usual rectification of both concepts, ticked in either order, shows
// the reminder of its "Si" and nothing else; so does a new declaration's
// first tick. A tick after an untick that left no concept ticked names what
// the concepts ticked before that untick stored and the tick leaves out.
TEST_F(SavedBothConcepts, AClickNamesOnlyWhatItTakesAwayFromWhatIsStored) {
    for (const char* order : {"Si +0 +1", "Si +1 +0"}) {
        SCOPED_TRACE(order);
        ASSERT_TRUE(opensSilently(periodo));
        const QStringList said = clicks(QString::fromLatin1(order).split(u' '));
        ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.first().startsWith(QStringLiteral("Si: Recuerde")));
        leaveUnsaved();
    }
    // Through no concept: the tick is weighed against the IGV's rows.
    ASSERT_TRUE(opensSilently(periodo));
    const QStringList said = clicks(
        {QStringLiteral("Si"), QStringLiteral("+0"), QStringLiteral("-0"), QStringLiteral("+1")});
    ASSERT_EQ(said.size(), 2) << said.join(u'\n').toStdString();
    EXPECT_EQ(said.last(),
              QStringLiteral("+1: Los conceptos que rectifica esta declaración no incluyen "
                             "casillas que tienen importes:\n\nCasilla 100: 12,000\nCasilla 101: "
                             "2,160\nCasilla 131: 2,160\nCasilla 140: 2,160\nCasilla 184: "
                             "2,160\nCasilla 188: 2,160\n\nEstas casillas no se graban. Si graba "
                             "la declaración, sus importes se eliminarán."));
    // The IGV ticked again gives its rows back, unnamed; unticked, they go
    // again, and are named again.
    EXPECT_EQ(clicks({QStringLiteral("+0")}), QStringList());
    const QStringList again = clicks({QStringLiteral("-0")});
    ASSERT_EQ(again.size(), 1);
    EXPECT_TRUE(again.first().contains(QStringLiteral("Casilla 100: 12,000")));
    leaveUnsaved();

    // A new declaration: the amounts the window computed are no one's.
    freshGeneral(periodo);
    ASSERT_TRUE(type301());
    const QStringList fresh = clicks(
        {QStringLiteral("Si"), QStringLiteral("+0"), QStringLiteral("+1"), QStringLiteral("-0")});
    ASSERT_EQ(fresh.size(), 1) << fresh.join(u'\n').toStdString();
    EXPECT_TRUE(fresh.first().startsWith(QStringLiteral("Si: Recuerde")));
}

// Under the stability agreement, a percentage typed into box 315 (3.00)
// that the income tax's untick takes out of Grabar is named once, with its
// typed value, in the one box the click shows.
TEST_F(RectificationTest, ATypedPercentageTheUntickTakesAwayIsNamedOnce) {
    const QString periodo = QStringLiteral("202210");
    fresh(periodo);
    ASSERT_TRUE(click(A().optRenta, renta::Convenio));
    if (takesClick(A().optTercera, No)) click(A().optTercera, No);
    tab(1);
    ASSERT_TRUE(typeWhereTaken(100, QStringLiteral("12000")));
    tab(2);
    ASSERT_TRUE(type301());
    saveAndLeave();
    ASSERT_TRUE(opensSilently(periodo));
    tab(0);
    ASSERT_TRUE(click(A().OptRectifica, Si));
    logic->conceptClicked(0, true);
    logic->conceptClicked(1, true);
    tab(2);
    ASSERT_TRUE(typeWhereTaken(315, QStringLiteral("3.00")));
    messages.clear();
    tab(0);
    logic->conceptClicked(1, false);
    ASSERT_EQ(messages.count(), 1);
    const QString said = messages.last().prompt;
    EXPECT_EQ(said.count(QStringLiteral("Casilla 315: ")), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Casilla 315: 3.00\n"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("deja de tomar"))) << said.toStdString();
    // Amounts read as amounts.
    EXPECT_FALSE(said.contains(QRegularExpression(QStringLiteral("Casilla 870: \\d{4}"))))
        << said.toStdString();
    saveAndLeave();
    EXPECT_FALSE(rowsOf(periodo).count(QStringLiteral("315")));
}

// An income-tax rectification another writer stored with box 189 = 777:
// while the IGV's debt column is closed the box shows the 0 the closing
// writes, and the opening names the 777 that goes; the IGV ticked opens the
// column with that 0, and Grabar stores what the box shows.
TEST_F(RectificationTest, APayableAmountOfAConceptLeftOutShowsTheClosedColumnsZero) {
    const QString periodo = QStringLiteral("201605");
    freshGeneral(periodo);
    ASSERT_TRUE(type301());
    saveAndLeave();
    store(periodo, QStringLiteral("189"), QStringLiteral("777"));
    store(periodo, QStringLiteral("005"), QStringLiteral("1"));
    store(periodo, QStringLiteral("871"), QStringLiteral("01000"));
    ASSERT_TRUE(modificar(periodo));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().prompt.contains(QStringLiteral("Casilla 189: 777")))
        << messages.last().prompt.toStdString();
    messages.clear();
    EXPECT_EQ(model->text(189), "0");
    tab(0);
    logic->conceptClicked(0, true);
    EXPECT_EQ(model->text(189), "0");
    EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
    saveAndLeave();
    const auto rows = rowsOf(periodo);
    EXPECT_EQ(rows.count(QStringLiteral("189")) ? rows.at(QStringLiteral("189")) : "none", "0");
}

}  // namespace
}  // namespace declaration::testing

namespace declaration::testing {
namespace {

// A rectification's clicks over a declaration saved in the window, each
// path judged against its pair: the same declaration opened again, the
// concepts the path ends with ticked at once (a path ending in "No": no
// click at all), then the same Grabar.
class ClickPairs : public RectificationTest {
protected:
    // The lines of the messages that name box n, whatever they say of it.
    static QStringList linesNaming(const QStringList& said, int n) {
        QStringList lines;
        for (const QString& m : said)
            for (const QString& line : m.split(u'\n'))
                if (line.startsWith(QStringLiteral("Casilla %1:").arg(n))) lines << line;
        return lines;
    }
    // The clicks of a path ("Si +0 No"): what they said, but the reminder.
    QStringList clicks(const QString& path) {
        return RectificationTest::clicks(path.split(u' ', Qt::SkipEmptyParts), false);
    }
    // Grabar, the sales rectified's question answered No.
    std::map<QString, QString> grabar(const QString& periodo) {
        messages.clear();
        messages.answer(platform::vbNo);
        saveAndLeave();
        return rowsOf(periodo);
    }
    // The net income and the sales typed and Grabar; then the declaration
    // made another writer's rectification of the concepts `marks`, with
    // rows of 0 in every box it leaves empty.
    void savedAsAnotherWriters(const QString& periodo, const QString& marks) {
        typeOnItsTab(100, QStringLiteral("10000"));
        typeOnItsTab(301, QStringLiteral("100000"));
        saveAndLeave();
        const auto own = rowsOf(periodo);
        for (int n : kBoxNumbers) {
            const QString box = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
            // (Box 318 holding anything is an older version's, told apart.)
            if (n < 837 && n != 318 && !own.count(box)) store(periodo, box, QStringLiteral("0"));
        }
        store(periodo, QStringLiteral("005"), QStringLiteral("1"));
        store(periodo, QStringLiteral("871"), marks);
    }
    // Nueva under the regime (Amazonía's place chosen, the identification's
    // other questions "No", the MYPE limit "Si") and the net income typed
    // into box 301; the agreement's percentage typed too (1.5 %, as the
    // others' rate).
    ::testing::AssertionResult incomeGiven(const QString& periodo, int regime,
                                           const QString& income) {
        fresh(periodo);
        if (!click(A().optRenta, regime)) return ::testing::AssertionFailure() << "the regime";
        if (regime == renta::Amazonia && !choosePlace("160101"))
            return ::testing::AssertionFailure() << "the place";
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, No);
        tab(2);
        if (takesClick(A().OptLimite, Si)) click(A().OptLimite, Si);
        if (!typeOnItsTab(301, income)) return ::testing::AssertionFailure() << "box 301";
        if (regime == renta::Convenio) {
            if (takesClick(A().OptConv, No)) click(A().OptConv, No);
            if (!typeOnItsTab(315, QStringLiteral("1.50")))
                return ::testing::AssertionFailure() << "box 315";
        }
        return ::testing::AssertionSuccess();
    }
    void putBack(const QString& periodo, const std::map<QString, QString>& rows) {
        insert(QStringLiteral("DELETE FROM DET WHERE periodo = ?"), {periodo});
        for (const auto& [box, value] : rows) store(periodo, box, value);
    }
    // The path's Grabar against its pair's: the rows of the path's first
    // Grabar, which the next opening keeps silently.
    // (Another writer's declaration: what its opening says is not weighed,
    // nor what the path's clicks say. What they say is given in `said`
    // where asked, else it must be nothing.)
    std::map<QString, QString> againstItsPair(const QString& periodo, const QString& path,
                                              const QString& pair, bool writer = false,
                                              QStringList* said = nullptr) {
        const auto opened = rowsOf(periodo);
        auto open = [&] {
            if (!writer) {
                EXPECT_TRUE(opensSilently(periodo));
                return;
            }
            EXPECT_TRUE(modificar(periodo));
            messages.clear();
        };
        open();
        const QStringList told = clicks(path);
        if (said)
            *said = told;
        else if (!writer)
            EXPECT_EQ(told.join(u'\n').toStdString(), "");
        // A look at the tabs after the clicks changes nothing.
        for (int t : {1, 2, 0}) tab(t);
        const auto stored = grabar(periodo);
        EXPECT_TRUE(opensSilently(periodo));
        EXPECT_EQ(changes(stored, grabar(periodo)), "") << "the second Grabar";
        putBack(periodo, opened);
        open();
        clicks(pair);
        EXPECT_EQ(changes(grabar(periodo), stored), "") << "the pair against the path";
        putBack(periodo, opened);
        return stored;
    }
};

// The special regime's payment given in box 331 (so 302 = 331): "No" gives
// it back as the window held it, and reruns no chain of box 301. The income
// tax's tick leaves 331 out of Grabar and gives 302 the payment of 301's
// chain, and says so; "No" brings 331 back, and the payment it gave.
TEST_F(ClickPairs, NoKeepsTheSpecialRegimesPaymentTyped) {
    for (const char* p : {"200812", "201512", "202405", "202612"}) {
        const QString periodo = QLatin1String(p);
        SCOPED_TRACE(p);
        fresh(periodo);
        if (takesClick(A().optCopAgra, No)) click(A().optCopAgra, No);
        ASSERT_TRUE(click(A().optRenta, renta::Especial));
        ASSERT_TRUE(typeOnItsTab(100, QStringLiteral("10000")));
        ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("50000")));
        saveAndLeave();
        ASSERT_TRUE(opensSilently(periodo));
        ASSERT_TRUE(typeOnItsTab(331, QStringLiteral("331")));
        EXPECT_EQ(model->text(302), "331");
        saveAndLeave();
        ASSERT_EQ(rowsOf(periodo).at(QStringLiteral("302")), "331");
        for (const char* path :
             {"Si No", "Si +0 No", "Si +1 No", "Si +0 +1 No", "Si +1 -1 No", "Si +1 -1 +1 No"}) {
            SCOPED_TRACE(path);
            QStringList said;
            const auto stored =
                againstItsPair(periodo, QLatin1String(path), QString(), false, &said);
            EXPECT_EQ(stored.at(QStringLiteral("302")), "331");
            EXPECT_EQ(stored.at(QStringLiteral("304")), "1081");
            // Only the income tax's tick says something.
            for (const QString& told : said)
                EXPECT_TRUE(told.startsWith(QStringLiteral("+1: "))) << told.toStdString();
        }
        // Another writer's rows, its 302 apart from its 331: the opening
        // gives 302 = 331, and "No" keeps it.
        store(periodo, QStringLiteral("302"), QStringLiteral("150"));
        ASSERT_TRUE(modificar(periodo));
        EXPECT_EQ(model->text(302), "331");
        for (const char* path : {"Si No", "Si +0 No"}) {
            SCOPED_TRACE(std::string("another writer's: ") + path);
            const auto stored = againstItsPair(periodo, QLatin1String(path), QString(), true);
            EXPECT_EQ(stored.at(QStringLiteral("302")), "331");
        }
    }
}

// The special regime's payment typed in box 331 (900, so 302 = 900 over
// the 1,500 of box 301's chain) and saved. A regime click that empties it,
// or gives 302 the chain's payment in its place, names both boxes in one
// message, with what Grabar stores; a click that leaves them says nothing.
// What each click computes is Grabar's.
TEST_F(ClickPairs, ARegimeClickNamesThePaymentTypedItTakesAway) {
    const QString periodo = QStringLiteral("202011");
    fresh(periodo);
    if (takesClick(A().optCopAgra, No)) click(A().optCopAgra, No);
    ASSERT_TRUE(click(A().optRenta, renta::Especial));
    ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("100000")));
    ASSERT_TRUE(typeOnItsTab(331, QStringLiteral("900")));
    saveAndLeave();
    const auto saved = rowsOf(periodo);
    ASSERT_EQ(saved.at(QStringLiteral("331")), "900");
    ASSERT_EQ(saved.at(QStringLiteral("302")), "900");
    ASSERT_EQ(saved.at(QStringLiteral("304")), "2400");
    const QString head =
        QStringLiteral("Con ese cambio se grabarán de otro modo casillas que tienen importes:\n\n");
    struct Case {
        std::vector<int> regimes;
        std::vector<QString> told;  // one message a click ("": none)
        const char* row331;         // Grabar's ("": none)
        const char* row302;         // (nullptr: not weighed here)
    };
    // (The general regime computes its payment once its question is
    // answered, the MYPE's at 1 %.)
    const Case cases[] = {
        {{renta::General, renta::Especial},
         {head + QStringLiteral("Casilla 302: 900; queda vacía\nCasilla 331: 900; queda vacía"),
          QString()},
         "",
         "1500"},
        {{renta::Mype},
         {head +
          QStringLiteral("Casilla 302: 900; se grabará: 1,000\nCasilla 331: 900; queda vacía")},
         "",
         nullptr},
        {{renta::Especial},
         {head + QStringLiteral("Casilla 302: 900; se grabará: 1,500")},
         "900",
         "1500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.regimes.size() > 1 ? "General, Especial"
                                          : std::to_string(c.regimes.front()));
        ASSERT_TRUE(opensSilently(periodo));
        for (size_t i = 0; i < c.regimes.size(); ++i) {
            messages.clear();
            ASSERT_TRUE(click(A().optRenta, c.regimes[i]));
            const QStringList said = [&] {
                QStringList out;
                for (const auto& m : messages.shown()) out << m.prompt;
                return out;
            }();
            if (takesClick(A().optDl885, No)) click(A().optDl885, No);
            if (takesClick(A().OptLimite, Si)) click(A().OptLimite, Si);
            EXPECT_EQ(said, c.told[i].isEmpty() ? QStringList{} : QStringList{c.told[i]});
        }
        const auto stored = grabar(periodo);
        EXPECT_EQ(stored.count(QStringLiteral("331")) ? stored.at(QStringLiteral("331")) : "",
                  QLatin1String(c.row331));
        if (c.row302) EXPECT_EQ(stored.at(QStringLiteral("302")), QLatin1String(c.row302));
        EXPECT_TRUE(opensSilently(periodo));
        putBack(periodo, saved);
    }
}

// Convenio's percentage kept by the opening (315 = 1.75, its payment
// 1,750): "Si" changes no box and "No" gives it back.
TEST_F(ClickPairs, NoKeepsTheAgreementsPercentage) {
    for (const char* p : {"202210", "201305", "201905", "202408"}) {
        const QString periodo = QLatin1String(p);
        SCOPED_TRACE(p);
        fresh(periodo);
        ASSERT_TRUE(click(A().optRenta, renta::Convenio));
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, No);
        ASSERT_TRUE(typeOnItsTab(100, QStringLiteral("12000")));
        ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("100000")));
        if (takesClick(A().OptConv, No)) click(A().OptConv, No);
        ASSERT_TRUE(typeOnItsTab(315, QStringLiteral("1.75")));
        saveAndLeave();
        ASSERT_EQ(rowsOf(periodo).at(QStringLiteral("302")), "1750");
        for (const char* path : {"Si No", "Si +1 No", "Si +0 No"}) {
            SCOPED_TRACE(path);
            const auto stored = againstItsPair(periodo, QLatin1String(path), QString());
            EXPECT_EQ(stored.at(QStringLiteral("315")), "1.75");
            EXPECT_EQ(stored.at(QStringLiteral("302")), "1750");
        }
        // Another writer's rectification of the income tax.
        store(periodo, QStringLiteral("005"), QStringLiteral("1"));
        store(periodo, QStringLiteral("871"), QStringLiteral("01000"));
        for (const char* path : {"No", "+0 No", "-1 No", "-1 +1 No"}) {
            SCOPED_TRACE(std::string("another writer's: ") + path);
            const auto stored =
                againstItsPair(periodo, QLatin1String(path), QStringLiteral("No"), true);
            EXPECT_EQ(stored.at(QStringLiteral("315")), "1.75");
            EXPECT_EQ(stored.at(QStringLiteral("302")), "1750");
        }
    }
}

// Under the stability agreement, a percentage typed after the income tax's
// tick (3.00) stays the user's through an untick that leaves no concept
// ticked and the tick again: neither click says anything (the percentage is
// not taken away), and Grabar stores what the direct path stores.
TEST_F(ClickPairs, ATypedPercentageStaysThroughNoConceptTicked) {
    const QString periodo = QStringLiteral("202210");
    fresh(periodo);
    ASSERT_TRUE(click(A().optRenta, renta::Convenio));
    if (takesClick(A().optTercera, No)) click(A().optTercera, No);
    if (takesClick(A().optDl885, No)) click(A().optDl885, No);
    ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("100000")));
    if (takesClick(A().OptConv, No)) click(A().OptConv, No);
    saveAndLeave();
    const auto opened = rowsOf(periodo);
    std::map<QString, QString> stored[2];
    for (const char* path : {"-1 +1", ""}) {
        SCOPED_TRACE(path);
        putBack(periodo, opened);
        ASSERT_TRUE(opensSilently(periodo));
        clicks(QStringLiteral("Si +1"));
        ASSERT_TRUE(typeOnItsTab(315, QStringLiteral("3.00")));
        const QStringList said = clicks(QLatin1String(path));
        EXPECT_EQ(said.join(u'\n').toStdString(), "");
        EXPECT_EQ(model->text(315), "3.00");
        stored[*path ? 0 : 1] = grabar(periodo);
    }
    EXPECT_EQ(stored[0].at(QStringLiteral("315")), "3.00");
    EXPECT_EQ(changes(stored[1], stored[0]), "");
}

// Grabar's question on the sales rectified ("... debería rectificar la
// casilla 301 ¿Desea hacerlo ahora?") answered Yes ticks the income tax as
// the user's own tick does: over another writer's rectification of both
// concepts, unticked and the IGV ticked again, the sales typed, the next
// Grabar stores what the declaration opened and its sales typed store, and
// the next opening says nothing.
TEST_F(ClickPairs, GrabarsQuestionTicksTheIncomeTaxAsTheUsersTickDoes) {
    for (const int regime : {renta::Especial, renta::General})
        for (const char* p : {"200512", "201003", "201605", "202210"}) {
            const QString periodo = QLatin1String(p);
            SCOPED_TRACE(std::string(p) + " regime " + std::to_string(regime));
            fresh(periodo);
            if (takesClick(A().optCopAgra, No)) click(A().optCopAgra, No);
            ASSERT_TRUE(click(A().optRenta, regime));
            if (takesClick(A().optTercera, No)) click(A().optTercera, No);
            if (takesClick(A().optDl885, No)) click(A().optDl885, No);
            if (takesClick(A().optAct, No)) click(A().optAct, No);
            ASSERT_TRUE(typeOnItsTab(100, QStringLiteral("10000")));
            ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("100000")));
            saveAndLeave();
            store(periodo, QStringLiteral("005"), QStringLiteral("1"));
            store(periodo, QStringLiteral("871"), QStringLiteral("11000"));
            const auto opened = rowsOf(periodo);
            ASSERT_TRUE(modificar(periodo));
            messages.clear();
            clicks(QStringLiteral("-1 -0 +0"));
            ASSERT_TRUE(typeOnItsTab(100, QStringLiteral("12000")));
            messages.clear();
            messages.answer(platform::vbYes);
            logic->CmdGrabar_Click();
            ASSERT_TRUE(A().chkConcepto.ticked(1));
            const auto path = grabar(periodo);
            EXPECT_TRUE(opensSilently(periodo));
            EXPECT_EQ(changes(path, grabar(periodo)), "") << "the second Grabar";
            putBack(periodo, opened);
            ASSERT_TRUE(modificar(periodo));
            messages.clear();
            ASSERT_TRUE(typeOnItsTab(100, QStringLiteral("12000")));
            EXPECT_EQ(changes(grabar(periodo), path), "") << "the pair against the path";
            for (const char* n : {"301", "302", "304", "312", "324"})
                EXPECT_TRUE(path.count(QLatin1String(n))) << n;
        }
}

// A value given through a box's window is the user's, as one typed: the
// click that takes it away names it under its box with its amount, and
// names none of the rows the window keeps under the box (183, 186).
TEST_F(ClickPairs, AClickNamesAValueGivenThroughItsBoxsWindow) {
    const QString periodo = QStringLiteral("201805");
    const QString exports = QStringLiteral(
        "Los conceptos que rectifica esta declaración no incluyen casillas que "
        "tienen importes:\n\nCasilla 100: 12,000\nCasilla 127: %1\n");
    freshGeneral(periodo);
    ASSERT_TRUE(typeOnItsTab(100, QStringLiteral("12000")));
    ASSERT_TRUE(exportsWindow(QStringLiteral("5000")));
    ASSERT_EQ(model->text(127), "5,000");
    QStringList said = clicks(QStringLiteral("Si +0 +1 -0"));
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("-0: ") + exports.arg("5,000")))
        << said.first().toStdString();
    EXPECT_FALSE(said.first().contains(QStringLiteral("Casilla 183")))
        << said.first().toStdString();
    // Saved, opened again, and changed in its window after the ticks.
    clicks(QStringLiteral("No"));
    saveAndLeave();
    ASSERT_TRUE(opensSilently(periodo));
    clicks(QStringLiteral("Si +0 +1"));
    ASSERT_TRUE(exportsWindow(QStringLiteral("7000")));
    said = clicks(QStringLiteral("-0"));
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    for (const char* box : {"Casilla 100: 12,000\n", "Casilla 127: 7,000\n"})
        EXPECT_TRUE(said.first().contains(QLatin1String(box))) << said.first().toStdString();
    EXPECT_FALSE(said.first().contains(QStringLiteral("Casilla 183")))
        << said.first().toStdString();

    // Box 380 given through its window (0.0300) and the net income typed:
    // the income tax unticked names both.
    freshGeneral(QStringLiteral("201210"));
    ASSERT_TRUE(type301());
    ASSERT_TRUE(coefficientWindow(3, 100));
    ASSERT_EQ(model->text(380), "0.0300");
    said = clicks(QStringLiteral("Si +0 +1 -1"));
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.first().contains(QStringLiteral("Casilla 301: 100,000\n")))
        << said.first().toStdString();
    EXPECT_TRUE(said.first().contains(QStringLiteral("Casilla 380: 0.0300\n")))
        << said.first().toStdString();
}

// The special regime's payment typed into box 331 (302 = 331) is the
// income tax's, as every payment its debt counts: the income tax ticked,
// alone or after the IGV, keeps 331 with the 302, 304 and 324 it gives,
// names none of them, and Grabar stores them, in a new declaration and in a
// saved one; 331 typed after the tick the same (500: 302 = 500, 304 = 324 =
// 1,250). The next opening keeps them silently.
TEST_F(ClickPairs, TheIncomeTaxTickKeepsTheSpecialRegimesPaymentTyped) {
    const QString periodo = QStringLiteral("202405");
    struct Case {
        bool saved;
        const char* path;
        const char* before;  // 331 typed before the clicks ("": none)
        const char* after;   // and after them
        const char* payment;
        const char* debt;
    };
    const Case cases[] = {
        {false, "Si +1", "331", "", "331", "1081"},
        {false, "Si +0 +1", "331", "", "331", "1081"},
        {true, "Si +1", "331", "", "331", "1081"},
        {true, "Si +0 +1 -0", "400", "", "400", "1150"},
        {true, "Si +1", "", "500", "500", "1250"},
        {true, "Si +1 -1 +1", "331", "500", "500", "1250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.saved ? "saved " : "new ") + c.path + " 331 " + c.before +
                     " then " + c.after);
        fresh(periodo);
        if (takesClick(A().optCopAgra, No)) click(A().optCopAgra, No);
        ASSERT_TRUE(click(A().optRenta, renta::Especial));
        ASSERT_TRUE(typeOnItsTab(100, QStringLiteral("10000")));
        ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("50000")));
        if (*c.before) ASSERT_TRUE(typeOnItsTab(331, QLatin1String(c.before)));
        if (c.saved) {
            saveAndLeave();
            ASSERT_TRUE(opensSilently(periodo));
        }
        const QStringList said = clicks(QLatin1String(c.path));
        for (const QString& told : said)
            for (const char* n : {"302", "304", "324", "331"})
                EXPECT_FALSE(told.contains(QStringLiteral("Casilla %1:").arg(QLatin1String(n))))
                    << told.toStdString();
        if (*c.after) ASSERT_TRUE(typeOnItsTab(331, QLatin1String(c.after)));
        EXPECT_EQ(model->text(302).remove(u','), QLatin1String(c.payment));
        const auto stored = grabarThenSettled(periodo);
        EXPECT_EQ(stored.at(QStringLiteral("331")), QLatin1String(c.payment));
        EXPECT_EQ(stored.at(QStringLiteral("302")), QLatin1String(c.payment));
        EXPECT_EQ(stored.at(QStringLiteral("304")), QLatin1String(c.debt));
        EXPECT_EQ(stored.at(QStringLiteral("324")), QLatin1String(c.debt));
    }
    // Another writer's rectification of the income tax with its 331: opened
    // and saved as it stands, and through the IGV's tick and untick.
    fresh(periodo);
    if (takesClick(A().optCopAgra, No)) click(A().optCopAgra, No);
    ASSERT_TRUE(click(A().optRenta, renta::Especial));
    ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("50000")));
    ASSERT_TRUE(typeOnItsTab(331, QStringLiteral("400")));
    saveAndLeave();
    store(periodo, QStringLiteral("005"), QStringLiteral("1"));
    store(periodo, QStringLiteral("871"), QStringLiteral("01000"));
    for (const auto& [path, pair] : {std::pair{"", ""}, std::pair{"+0 -0", ""}}) {
        SCOPED_TRACE(std::string("another writer's: ") + path);
        const auto stored =
            againstItsPair(periodo, QLatin1String(path), QLatin1String(pair), true);
        EXPECT_EQ(stored.at(QStringLiteral("331")), "400");
        EXPECT_EQ(stored.at(QStringLiteral("302")), "400");
        EXPECT_EQ(stored.at(QStringLiteral("324")), "1150");
    }
}

// A saved General declaration whose answers give the withholdings,
// perceptions or third-category "Si" that the checks ask a rectification
// to cover with its concepts: a path through no concept ticked, or back to
// "No", keeps every amount (the tabs are held back by a concept still to
// tick, not by the period), and stores what its pair stores.
TEST_F(ClickPairs, AClickThroughNoConceptKeepsTheAmountsWhateverTheWithholdingsAnswer) {
    struct Case {
        const char* periodo;
        OptionGroup Answers::*question;
        const char* path;
        const char* pair;
        bool igv, income;  // what Grabar keeps
    };
    const Case cases[] = {
        {"200206", &Answers::optClientes, "Si +1 -1 +0", "Si +0", true, false},
        {"200206", &Answers::optClientes, "Si +0 -0 No", "", true, true},
        {"201605", &Answers::optProveedor, "Si +1 -1 +0 +1", "Si +0 +1", true, true},
        {"201605", &Answers::optProveedor, "Si +0 -0 No", "", true, true},
        {"201605", &Answers::optTercera, "Si +0 -0 +1", "Si +1", false, true},
        {"201605", &Answers::optTercera, "Si +1 -1 No", "", true, true},
    };
    for (const Case& c : cases) {
        const QString periodo = QLatin1String(c.periodo);
        SCOPED_TRACE(std::string(c.periodo) + " " + c.path);
        freshGeneral(periodo);
        tab(0);
        ASSERT_TRUE(click(A().*c.question, Si));
        ASSERT_TRUE(typeOnItsTab(100, QStringLiteral("12000")));
        ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("100000")));
        saveAndLeave();
        const auto saved = rowsOf(periodo);
        ASSERT_EQ(saved.at(QStringLiteral("301")), "100000");
        QStringList said;
        const auto stored =
            againstItsPair(periodo, QLatin1String(c.path), QLatin1String(c.pair), false, &said);
        // (A tick after no concept names what the concept before stored.)
        for (const QString& told : said)
            EXPECT_FALSE(told.contains(QStringLiteral("El período o el régimen")))
                << told.toStdString();
        auto row = [&stored](const char* n) {
            return stored.count(QLatin1String(n)) ? stored.at(QLatin1String(n)) : "none";
        };
        EXPECT_EQ(row("100"), c.igv ? "12000" : "none");
        EXPECT_EQ(row("301"), c.income ? "100000" : "none");
    }
}

// In the IEV's months, the IEV ticked without the IGV closes the IGV's
// purchases; "No" gives the declaration back with them (as typed or given
// through their window) and stores them, as no click does.
TEST_F(ClickPairs, NoGivesBackThePurchasesTheIevsTickClosed) {
    for (const char* p : {"200012", "200101"})
        for (const char* path : {"Si +3 No", "Si +3 +1 No", "Si +0 +3 -0 No"}) {
            const QString periodo = QLatin1String(p);
            SCOPED_TRACE(std::string(p) + " " + path);
            freshGeneral(periodo);
            tab(0);
            ASSERT_TRUE(click(A().optIev, Si));
            ASSERT_TRUE(typeOnItsTab(100, QStringLiteral("12000")));
            ASSERT_TRUE(typeOnItsTab(107, QStringLiteral("5000")));
            ASSERT_TRUE(typeOnItsTab(114, QStringLiteral("3000")));
            saveAndLeave();
            QStringList said;
            const auto stored =
                againstItsPair(periodo, QLatin1String(path), QString(), false, &said);
            for (const QString& told : said)
                EXPECT_FALSE(told.contains(QStringLiteral("El período o el régimen")))
                    << told.toStdString();
            for (const char* n : {"107", "114"}) EXPECT_TRUE(stored.count(QLatin1String(n))) << n;
            ASSERT_TRUE(opensSilently(periodo));
            clicks(QLatin1String(path));
            EXPECT_TRUE(model->controls.get(tabName("SSTab2", 2)).enabled);
        }
}

// In the IEV's months, a rectification of the IGV, the fourth category and
// the IEV, ticked in any order: the IEV's debt column opens with its
// payable amount as stored, so the next opening, which restores the IEV's
// tick before its answer, shows what Grabar stored and changes nothing.
TEST_F(ClickPairs, TheIevsPayableAmountOpensAsStoredInEveryOrder) {
    for (const char* p : {"200012", "200101"}) {
        const QString periodo = QLatin1String(p);
        SCOPED_TRACE(p);
        freshGeneral(periodo);
        tab(0);
        ASSERT_TRUE(click(A().optIev, Si));
        ASSERT_TRUE(typeOnItsTab(100, QStringLiteral("12000")));
        saveAndLeave();
        for (const char* path : {"Si +2 +3 +0", "Si +3 +2 +0", "Si +0 +2 +3"}) {
            SCOPED_TRACE(path);
            const auto stored =
                againstItsPair(periodo, QLatin1String(path), QStringLiteral("Si +0 +2 +3"));
            EXPECT_EQ(stored.at(QStringLiteral("871")), "10110");
        }
    }
}

// From 03/2020 box 336 shows the total of the excess payments' list, and
// the income tax's debt to pay (324) counts it: a rectification of the
// income tax keeps both, in every regime that has the box, names neither
// and stores what the declaration stored; the list given after the tick the
// same. A debt the payments cover stays 0, with no notice of a difference
// to pay. Before 03/2020 the same row of the form is box 306, kept as well.
TEST_F(ClickPairs, AnIncomeTaxRectificationKeepsTheExcessPaymentsItsDebtCounts) {
    struct Case {
        const char* periodo;
        int regime;
        const char* income;    // box 301
        const char* payments;  // the list's total (before 03/2020: 306 typed)
        bool afterTheTick;     // the list given after the tick
        const char* debt;      // box 324
    };
    const Case cases[] = {
        {"202405", renta::General, "100000", "500", false, "1000"},
        {"202003", renta::General, "100000", "500", false, "1000"},
        {"202405", renta::Mype, "100000", "500", false, "1000"},
        {"202210", renta::Convenio, "100000", "500", false, "1000"},
        {"202405", renta::Amazonia, "100000", "100", false, "200"},  // (0.3 %)
        {"202405", renta::General, "100000", "800", true, "700"},
        {"202405", renta::General, "50000", "2000", false, "0"},
        {"202002", renta::General, "100000", "500", false, "1000"},
    };
    for (const Case& c : cases) {
        const QString periodo = QLatin1String(c.periodo);
        const bool excess = periodo >= QLatin1String("202003");
        const int box = excess ? 336 : 306;
        SCOPED_TRACE(std::string(c.periodo) + " regime " + std::to_string(c.regime) + " " +
                     c.payments + (c.afterTheTick ? " after the tick" : ""));
        ASSERT_TRUE(incomeGiven(periodo, c.regime, QLatin1String(c.income)));
        auto givePayments = [&] {
            if (!excess) return typeOnItsTab(306, QLatin1String(c.payments));
            tab(placeOf(336).tab);
            return excessPaymentsList(QLatin1String(c.payments));
        };
        if (!c.afterTheTick) {
            ASSERT_TRUE(givePayments());
            EXPECT_EQ(model->text(324).remove(u','), QLatin1String(c.debt));
        }
        saveAndLeave();
        const auto saved = rowsOf(periodo);
        for (const char* path : {"Si +1", "Si +0 +1", "Si +1 -1 +1", "Si +1 +0 -0"}) {
            SCOPED_TRACE(path);
            ASSERT_TRUE(opensSilently(periodo));
            const QStringList said = clicks(QLatin1String(path));
            for (const QString& told : said)
                for (const int n : {324, box})
                    EXPECT_FALSE(told.contains(QStringLiteral("Casilla %1:").arg(n)))
                        << told.toStdString();
            if (c.afterTheTick) ASSERT_TRUE(givePayments());
            EXPECT_EQ(model->text(box).remove(u','), QStringLiteral("(%1)").arg(QLatin1String(c.payments)));
            EXPECT_EQ(model->text(324).remove(u','), QLatin1String(c.debt));
            messages.clear();
            messages.answer(platform::vbNo);
            logic->CmdGrabar_Click();
            for (const auto& m : messages.shown())
                EXPECT_FALSE(m.prompt.contains(QStringLiteral("Orden de Pago")))
                    << m.prompt.toStdString();
            logic->CmdCancelar_Click();
            messages.clear();
            const auto stored = rowsOf(periodo);
            EXPECT_EQ(stored.at(QStringLiteral("324")), QLatin1String(c.debt));
            EXPECT_EQ(stored.at(QStringLiteral("%1").arg(box)),
                      QStringLiteral("-%1").arg(QLatin1String(c.payments)));
            EXPECT_TRUE(opensSilently(periodo));
            EXPECT_EQ(changes(stored, grabar(periodo)), "") << "the second Grabar";
            putBack(periodo, saved);
            // (And its list as saved: none where it is given after the tick.)
            payments(periodo, c.afterTheTick || !excess ? QStringList{} : QStringList{c.payments},
                     true);
        }
    }
}

// A rectification of the income tax that the builds before stored without
// box 336 (their Grabar left it out) but with the excess payments' list:
// the opening gives the box its list's total and the debt to pay follows,
// both named; Grabar stores them and the next opening is silent. Another
// writer's rectification with its 336 row opens keeping it; the income
// tax's untick names it, and "No" brings it back.
TEST_F(ClickPairs, AnIncomeTaxRectificationOpensWithItsExcessPaymentsList) {
    const QString periodo = QStringLiteral("202405");
    freshGeneral(periodo);
    ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("100000")));
    saveAndLeave();
    // The rectification of the income tax saved, and its payments' list as
    // that Grabar kept it, without the box.
    ASSERT_TRUE(opensSilently(periodo));
    clicks(QStringLiteral("Si +1"));
    grabar(periodo);
    for (const char* payment : {"300", "200"})
        insert(QStringLiteral("INSERT INTO F985PAGCTAEX (tip_doc_d, doc_id_d, periodo, formulario, "
                              "cod_for, num_ord, per_doc, fec_pres, cod_tri, mto_pago) VALUES (6, "
                              "'20501234568', ?, '0985', '0621', ?, '202402', '2024-03-12', "
                              "'3031', ?)"),
               {periodo, QStringLiteral("1%1").arg(QLatin1String(payment)), QLatin1String(payment)});
    ASSERT_EQ(rowsOf(periodo).at(QStringLiteral("324")), "1500");
    ASSERT_FALSE(rowsOf(periodo).count(QStringLiteral("336")));
    ASSERT_TRUE(modificar(periodo));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral(
                  "Al abrir esta declaración se calculan de nuevo casillas que tienen importes "
                  "grabados:\n\nCasilla 324: 1,500; calculada de nuevo: 1,000\n\nSi graba la "
                  "declaración, sus importes calculados de nuevo reemplazarán los grabados.\n\n"
                  "Con esos cambios se calculan casillas que no tienen importes grabados:\n\n"
                  "Casilla 336: (500)\n\nSi graba la declaración, se grabarán sus importes."));
    EXPECT_EQ(model->text(336), "(500)");
    messages.clear();
    const auto stored = grabar(periodo);
    EXPECT_EQ(stored.at(QStringLiteral("336")), "-500");
    EXPECT_EQ(stored.at(QStringLiteral("324")), "1000");
    EXPECT_TRUE(opensSilently(periodo));
    EXPECT_EQ(changes(stored, grabar(periodo)), "") << "the second Grabar";

    // Another writer's, with its 336 row: the income tax unticked (for
    // the IGV, or for none) empties the debt's boxes, the excess payments
    // among them, and "No" gives them back with their list's total.
    for (const char* path : {"+0 -1 No", "-1 No", "-1 +1"}) {
        SCOPED_TRACE(path);
        QStringList said;
        const QString pair = QLatin1String(path).endsWith(QLatin1String("No")) ? "No" : "";
        const auto back = againstItsPair(periodo, QLatin1String(path), pair, true, &said);
        EXPECT_EQ(back.at(QStringLiteral("336")), "-500");
        EXPECT_EQ(back.at(QStringLiteral("324")), "1000");
        EXPECT_EQ(linesNaming(said, 336), QLatin1String(path).startsWith(QLatin1String("+0"))
                                              ? QStringList{QStringLiteral("Casilla 336: (500)")}
                                              : QStringList{})
            << said.join(u'\n').toStdString();
    }
}

// Box 336 shows its list's total wherever it opens: a regime without the
// box empties it and keeps the list, and the regime that has it shows the
// total again, with the debt that counts it; Grabar stores them together.
TEST_F(ClickPairs, TheExcessPaymentsComeBackWithTheRegimeThatHasTheirBox) {
    const QString periodo = QStringLiteral("202405");
    freshGeneral(periodo);
    ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("100000")));
    insert(QStringLiteral("INSERT INTO TMPF985PAGCTAEX (tip_doc_d, doc_id_d, periodo, formulario, "
                          "cod_for, num_ord, per_doc, fec_pres, cod_tri, mto_pago) VALUES (6, ?, ?, "
                          "'0985', '0621', '1500', '202402', '2024-03-12', '3031', '500')"),
           {gsRuc, periodo});
    tab(placeOf(336).tab);
    ASSERT_TRUE(excessPaymentsList(QStringLiteral("500")));
    ASSERT_EQ(model->text(324), "1,000");
    tab(0);
    ASSERT_TRUE(click(A().optRenta, renta::Especial));
    EXPECT_TRUE(model->Vacio(336));
    messages.clear();
    ASSERT_TRUE(click(A().optRenta, renta::General));
    if (takesClick(A().optDl885, No)) click(A().optDl885, No);
    EXPECT_EQ(model->text(336), "(500)");
    EXPECT_EQ(model->text(324), "1,000");
    const auto stored = grabarThenSettled(periodo);
    EXPECT_EQ(stored.at(QStringLiteral("336")), "-500");
    EXPECT_EQ(stored.at(QStringLiteral("324")), "1000");
}

// Grabar asks about the sales rectified ("... debería rectificar la casilla
// 301 ¿Desea hacerlo ahora?") only of a declaration that rectifies the IGV
// as it stands: the sales typed under the IGV's tick, then "No" or the IGV
// unticked for the income tax, and Grabar asks nothing; after "No" it
// stores what the declaration stores with the sales typed without the
// clicks (331 typed again after "No" too, over an empty 301), and the next
// Grabar the same. The IGV ticked again over the sales changed asks again.
TEST_F(ClickPairs, GrabarAsksAboutTheSalesOnlyWhileTheIgvIsRectified) {
    const QString periodo = QStringLiteral("202405");
    const QString question = QStringLiteral(
        "Usted ha rectificado información sobre ventas por lo tanto debería rectificar la "
        "casilla 301 ¿Desea hacerlo ahora?");
    struct Case {
        int regime;
        const char* income;   // box 301 as saved ("": empty)
        const char* before;   // the clicks before the sales are typed
        const char* after;    // and after
        const char* payment;  // 331 typed after the clicks ("": none)
        bool asks;
    };
    const Case cases[] = {
        {renta::Especial, "50000", "Si +0", "No", "", false},
        {renta::Especial, "", "Si +0", "No", "331", false},
        {renta::Especial, "50000", "Si +0", "-0 +1", "", false},
        {renta::Especial, "50000", "Si +0", "-0 +0", "", true},
        {renta::General, "100000", "Si +0", "No", "", false},
        {renta::General, "100000", "Si +0", "+1 -0", "", false},
        {renta::General, "100000", "Si +0", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.regime == renta::Especial ? "Especial " : "General ") +
                     c.before + " sales " + c.after + " 331 " + c.payment);
        fresh(periodo);
        if (takesClick(A().optCopAgra, No)) click(A().optCopAgra, No);
        ASSERT_TRUE(click(A().optRenta, c.regime));
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, No);
        if (*c.income) ASSERT_TRUE(typeOnItsTab(301, QLatin1String(c.income)));
        if (c.regime == renta::Especial) ASSERT_TRUE(typeOnItsTab(331, QStringLiteral("331")));
        saveAndLeave();
        const auto opened = rowsOf(periodo);
        ASSERT_TRUE(opensSilently(periodo));
        clicks(QLatin1String(c.before));
        ASSERT_TRUE(typeOnItsTab(100, QStringLiteral("30000")));
        clicks(QLatin1String(c.after));
        if (*c.payment) ASSERT_TRUE(typeOnItsTab(331, QLatin1String(c.payment)));
        messages.clear();
        messages.answer(platform::vbNo);
        logic->CmdGrabar_Click();
        bool asked = false;
        for (const auto& m : messages.shown()) asked = asked || m.prompt == question;
        EXPECT_EQ(asked, c.asks);
        logic->CmdCancelar_Click();
        messages.clear();
        const auto stored = rowsOf(periodo);
        if (QLatin1String(c.after) != QLatin1String("No")) continue;
        EXPECT_TRUE(opensSilently(periodo));
        EXPECT_EQ(changes(stored, grabar(periodo)), "") << "the second Grabar";
        // The pair: the sales (and the payment) typed without the clicks.
        putBack(periodo, opened);
        ASSERT_TRUE(opensSilently(periodo));
        ASSERT_TRUE(typeOnItsTab(100, QStringLiteral("30000")));
        if (*c.payment) ASSERT_TRUE(typeOnItsTab(331, QLatin1String(c.payment)));
        EXPECT_EQ(changes(grabar(periodo), stored), "") << "the pair against the path";
        EXPECT_EQ(stored.at(QStringLiteral("302")),
                  QLatin1String(c.regime == renta::Especial ? "331" : "1500"));
        putBack(periodo, opened);
    }
}

// Another writer's rectification of the IGV and the IVAP before 04/2004,
// the sales and the purchases stored (100 = 10,000, 107 = 5,000: 140 and
// 184 (900), 188 900): the IGV's untick sets the purchases aside, which the
// IVAP keeps but no page shows, and names them; the tick gives them back as
// stored and names nothing: what the window showed while they were aside
// (188 = 1,800) was never stored nor given. Grabar stores them as stored.
TEST_F(ClickPairs, TheTickWeighsNoValueShownWhileItsInputsWereAside) {
    for (const char* p : {"200101", "200301", "200306"})
        for (const int regime : {renta::General, renta::Especial}) {
            const QString periodo = QLatin1String(p);
            SCOPED_TRACE(std::string(p) + " regime " + std::to_string(regime));
            fresh(periodo);
            if (takesClick(A().optCopAgra, No)) click(A().optCopAgra, No);
            ASSERT_TRUE(click(A().optRenta, regime));
            if (takesClick(A().optTercera, No)) click(A().optTercera, No);
            if (takesClick(A().optDl885, No)) click(A().optDl885, No);
            ASSERT_TRUE(typeOnItsTab(107, QStringLiteral("5000")));
            savedAsAnotherWriters(periodo, QStringLiteral("10001"));
            const auto saved = rowsOf(periodo);
            ASSERT_EQ(saved.at(QStringLiteral("188")), "900");
            ASSERT_TRUE(modificar(periodo));
            messages.clear();
            const QStringList said = clicks(QStringLiteral("-0 +0"));
            ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
            EXPECT_TRUE(said.first().startsWith(QStringLiteral("-0: ")));
            EXPECT_TRUE(said.first().contains(QStringLiteral("Casilla 107: 5,000\n")));
            const auto stored = grabar(periodo);
            for (const char* n : {"101", "107", "140", "184", "188"})
                EXPECT_EQ(stored.at(QLatin1String(n)), saved.at(QLatin1String(n))) << n;
        }
}

// A value given through its box's window is the user's whenever Aceptar
// takes it, also where the amount does not change: box 380's coefficient
// given in a rectification from other figures than those stored, once or
// twice with the same figures, is named by the income tax's untick, in the
// window's rectification and in another writer's.
TEST_F(ClickPairs, AValueAcceptedInItsWindowIsTheUsersAlsoUnchanged) {
    for (const char* p : {"201608", "200201"})
        for (const bool writer : {false, true})
            for (const int times : {1, 2}) {
                const QString periodo = QLatin1String(p);
                SCOPED_TRACE(std::string(p) + (writer ? " another writer's" : "") + " given " +
                             std::to_string(times));
                freshGeneral(periodo);
                if (takesClick(A().Opt_A, 1)) click(A().Opt_A, 1);
                ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("100000")));
                tab(placeOf(380).tab);
                ASSERT_TRUE(coefficientWindow(1000, 100000));
                saveAndLeave();
                if (writer) {
                    store(periodo, QStringLiteral("005"), QStringLiteral("1"));
                    store(periodo, QStringLiteral("871"), QStringLiteral("11000"));
                    ASSERT_TRUE(modificar(periodo));
                    messages.clear();
                } else {
                    ASSERT_TRUE(opensSilently(periodo));
                    clicks(QStringLiteral("Si +0 +1"));
                }
                for (int i = 0; i < times; ++i) {
                    tab(placeOf(380).tab);
                    ASSERT_TRUE(coefficientWindow(1500, 100000));
                }
                const QStringList said = clicks(QStringLiteral("-1"));
                ASSERT_EQ(said.size(), 1);
                EXPECT_TRUE(said.first().contains(QStringLiteral("Casilla 380: 0.0150\n")))
                    << said.first().toStdString();
            }
}

// Another writer's rectification of the IGV, the income tax and the IEV
// after the IEV's months, with rows of 0 in every box it leaves empty: the
// IEV's tick, refused at the first click for want of IEV sales, closes none
// of the IGV's purchases, which the IVAP ticked with the IGV unticked
// keeps and shows. The first Grabar stores what the next opening keeps, as
// the pair's does.
TEST_F(ClickPairs, ARefusedIevTickClosesNoneOfThePurchases) {
    struct Case {
        const char* periodo;
        int regime;
    };
    for (const Case& c : {Case{"200512", renta::Frontera}, Case{"201605", renta::General}}) {
        const QString periodo = QLatin1String(c.periodo);
        SCOPED_TRACE(c.periodo);
        fresh(periodo);
        ASSERT_TRUE(click(A().optRenta, c.regime));
        if (c.regime == renta::Frontera) choosePlace("240101");
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, No);
        savedAsAnotherWriters(periodo, QStringLiteral("11010"));
        againstItsPair(periodo, QStringLiteral("-0 +4"), QStringLiteral("+4 -0"), true);
        EXPECT_TRUE(model->controls.get(tabName("SSTab2", 2)).enabled);
    }
}

// Another writer's rectification with rows of 0 in every box the
// declaration leaves empty (the IVAP ticked in a month before the IVAP, the
// IEV's, the fourth category's, the rice's), given back with "No", then
// tabs looked at and an amount typed: the first Grabar stores what the next
// opening keeps, no row of 0 that the second Grabar drops.
TEST_F(ClickPairs, NoLeavesNoRowOfZeroTheNextGrabarDrops) {
    struct Case {
        const char* periodo;
        int regime;
        const char* marks;
        const char* path;
    };
    const Case cases[] = {
        {"200103", renta::General, "10001", "No"},
        {"200103", renta::General, "10001", "Si +0 No"},
        {"200012", renta::Especial, "10001", "-0 No"},
        {"200012", renta::General, "10010", "Si +3 No"},
        {"200405", renta::General, "10001", "Si +4 No"},
        {"200712", renta::Amazonia, "11000", "Si +2 No"},
        {"201003", renta::Mype, "01000", "Si +0 +1 No"},
    };
    for (const Case& c : cases) {
        const QString periodo = QLatin1String(c.periodo);
        SCOPED_TRACE(std::string(c.periodo) + " " + c.marks + " " + c.path);
        fresh(periodo);
        if (takesClick(A().optCopAgra, No)) click(A().optCopAgra, No);
        ASSERT_TRUE(click(A().optRenta, c.regime));
        if (takesClick(A().optTercera, No)) click(A().optTercera, No);
        if (takesClick(A().optDl885, No)) click(A().optDl885, No);
        if (takesClick(A().optIvap, Si)) click(A().optIvap, Si);
        if (takesClick(A().optIev, Si)) click(A().optIev, Si);
        if (takesClick(A().optArroz, Si)) click(A().optArroz, Si);
        savedAsAnotherWriters(periodo, QLatin1String(c.marks));
        ASSERT_TRUE(modificar(periodo));
        messages.clear();
        const QStringList said = clicks(QLatin1String(c.path));
        EXPECT_FALSE(said.join(u'\n').contains(QStringLiteral("(closed)")));
        for (int t : {1, 2, 3, 0}) tab(t);
        typeOnItsTab(100, QStringLiteral("11000"));
        const auto first = grabar(periodo);
        // (The writer's rows of 0 in the rate boxes are told again.)
        ASSERT_TRUE(modificar(periodo));
        EXPECT_EQ(changes(first, grabar(periodo)), "") << "the second Grabar";
    }
}

// From 03/2020 box 336 shows the total of its list of excess payments
// wherever it is open. A declaration whose list (300 + 200) its box does
// not show - no row of the box, as the box emptied or a Grabar of the build
// before left it, or another writer's amount - opens with the list's total
// and the debt to pay that counts it, and names both; Grabar stores them
// and the next opening is silent. Every click path over it (the
// rectification answered and given back, the income tax ticked, unticked
// and ticked again, the regime clicked again) stores what its pair stores,
// and names neither box but where it takes them away: what the opening gave
// them counts as stored.
TEST_F(ClickPairs, TheExcessPaymentsBoxShowsItsListsTotalAtEveryOpening) {
    struct Case {
        const char* periodo;
        int regime;
        const char* marks;  // another writer's rectification ("": an original)
        const char* row336;
        const char* row324;
        const char* debt;  // box 324 with the list's total
        std::vector<const char*> named;
    };
    const char* const kAdded =
        "Con esos cambios se calculan casillas que no tienen importes grabados";
    const Case cases[] = {
        {"202405",
         renta::General,
         "",
         nullptr,
         "750",
         "250",
         {"Casilla 324: 750; calculada de nuevo: 250", kAdded, "Casilla 336: (500)"}},
        {"202003",
         renta::General,
         "",
         nullptr,
         "750",
         "250",
         {"Casilla 324: 750; calculada de nuevo: 250", kAdded, "Casilla 336: (500)"}},
        {"202405",
         renta::Mype,
         "",
         nullptr,
         "750",
         "250",
         {"Casilla 324: 750; calculada de nuevo: 250", kAdded, "Casilla 336: (500)"}},
        {"202405",
         renta::Amazonia,
         "",
         nullptr,
         "150",
         "0",
         {"Casilla 324: 150; calculada de nuevo: 0", kAdded, "Casilla 336: (500)"}},
        {"202210",
         renta::Convenio,
         "",
         nullptr,
         "750",
         "250",
         {"Casilla 324: 750; calculada de nuevo: 250", kAdded, "Casilla 336: (500)"}},
        {"202405", renta::General, "", "-500", "250", "250", {}},
        // (Another writer's credit stored without its minus.)
        {"202405", renta::General, "", "500", "250", "250", {}},
        {"202405",
         renta::General,
         "",
         "-4000",
         "0",
         "250",
         {"Casilla 324: 0; calculada de nuevo: 250",
          "Casilla 336: (4,000); calculada de nuevo: (500)"}},
        {"202405",
         renta::General,
         "11000",
         nullptr,
         "750",
         "250",
         {"Casilla 324: 750; calculada de nuevo: 250", kAdded, "Casilla 336: (500)"}},
        {"202405",
         renta::General,
         "01000",
         "-4000",
         "0",
         "250",
         {"Casilla 324: 0; calculada de nuevo: 250",
          "Casilla 336: (4,000); calculada de nuevo: (500)"}},
    };
    for (const Case& c : cases) {
        const QString periodo = QLatin1String(c.periodo);
        const bool writer = *c.marks != 0;
        SCOPED_TRACE(std::string(c.periodo) + " regime " + std::to_string(c.regime) + " " +
                     c.marks + " 336 " + (c.row336 ? c.row336 : "none"));
        ASSERT_TRUE(incomeGiven(periodo, c.regime, QStringLiteral("50000")));
        saveAndLeave();
        ASSERT_FALSE(rowsOf(periodo).count(QStringLiteral("336")));
        payments(periodo, {QStringLiteral("300"), QStringLiteral("200")}, true);
        store(periodo, QStringLiteral("324"), QLatin1String(c.row324));
        if (c.row336) store(periodo, QStringLiteral("336"), QLatin1String(c.row336));
        if (writer) {
            store(periodo, QStringLiteral("005"), QStringLiteral("1"));
            store(periodo, QStringLiteral("871"), QLatin1String(c.marks));
        }
        const auto saved = rowsOf(periodo);

        // Opened and saved as it stands.
        ASSERT_TRUE(modificar(periodo));
        if (c.named.empty()) {
            EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
        } else {
            ASSERT_EQ(messages.count(), 1);
            for (const char* line : c.named)
                EXPECT_TRUE(messages.last().prompt.contains(QString::fromUtf8(line)))
                    << line << "\n"
                    << messages.last().prompt.toStdString();
        }
        EXPECT_EQ(model->text(336), "(500)");
        EXPECT_EQ(model->text(324), QLatin1String(c.debt));
        const auto direct = grabar(periodo);
        EXPECT_EQ(direct.at(QStringLiteral("336")), "-500");
        EXPECT_EQ(direct.at(QStringLiteral("324")), QLatin1String(c.debt));
        EXPECT_TRUE(opensSilently(periodo));
        EXPECT_EQ(changes(direct, grabar(periodo)), "") << "the second Grabar";
        putBack(periodo, saved);

        // The clicks, each path against its pair.
        const bool igv = c.marks[0] == '1';
        const std::vector<std::pair<const char*, const char*>> paths =
            writer ? std::vector<std::pair<const char*, const char*>>{{"-1 +1", ""},
                                                                      {"-1 No", "No"},
                                                                      {igv ? "-0 +0" : "+0 -0", ""}}
                   : std::vector<std::pair<const char*, const char*>>{
                         {"Si No", ""}, {"Si +1 -1 +1", "Si +1"}, {"Si +0 +1 -0", "Si +1"}};
        for (const auto& [path, pair] : paths) {
            SCOPED_TRACE(path);
            QStringList said;
            const auto stored =
                againstItsPair(periodo, QLatin1String(path), QLatin1String(pair), true, &said);
            EXPECT_EQ(stored.at(QStringLiteral("336")), "-500");
            EXPECT_EQ(stored.at(QStringLiteral("324")), QLatin1String(c.debt));
            if (*pair == 0) EXPECT_EQ(changes(stored, direct), "");
            // The income tax unticked under the IGV's tick takes both away,
            // as the opening gave them; no other click names either (the
            // tick again finds them as the opening gave them).
            const QString all = said.join(u'\n');
            const bool untick = igv && QLatin1String(path).contains(QLatin1String("-1"));
            EXPECT_EQ(linesNaming(said, 336),
                      untick ? QStringList{QStringLiteral("Casilla 336: (500)")} : QStringList{})
                << all.toStdString();
            EXPECT_EQ(
                linesNaming(said, 324),
                untick && QLatin1String(c.debt) != QLatin1String("0")
                    ? QStringList{QStringLiteral("Casilla 324: %1").arg(QLatin1String(c.debt))}
                    : QStringList{})
                << all.toStdString();
        }
        // The regime clicked again.
        if (c.regime == renta::General && !writer) {
            ASSERT_TRUE(modificar(periodo));
            messages.clear();
            ASSERT_TRUE(click(A().optRenta, renta::General));
            if (takesClick(A().optDl885, No)) click(A().optDl885, No);
            EXPECT_EQ(changes(grabar(periodo), direct), "") << "the regime clicked again";
            putBack(periodo, saved);
        }
    }
}

// Payments that add up to less than nothing (another program's list)
// make no credit: box 336 shows 0 and the debt counts 0, as Grabar stores
// them, and Validar tells the list's total.
TEST_F(ClickPairs, ExcessPaymentsBelowZeroMakeNoCredit) {
    const QString periodo = QStringLiteral("202405");
    const QString told = QStringLiteral(
        "El total de los pagos a cuenta en exceso de la Casilla 336 no puede ser negativo");
    ASSERT_TRUE(incomeGiven(periodo, renta::General, QStringLiteral("50000")));
    saveAndLeave();
    payments(periodo, {QStringLiteral("200"), QStringLiteral("-500")}, true);
    ASSERT_TRUE(modificar(periodo));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().prompt.contains(QStringLiteral("\nCasilla 336: 0\n")))
        << messages.last().prompt.toStdString();
    EXPECT_EQ(model->text(336), "0");
    EXPECT_EQ(model->text(324), "750");
    model->reportLines.clear();
    parts->validation->ValidaTodo(QStringLiteral("1"));
    EXPECT_TRUE(model->reportLines.join(u'\n').contains(told))
        << model->reportLines.join(u'\n').toStdString();
    const auto stored = grabar(periodo);
    EXPECT_EQ(stored.at(QStringLiteral("336")), "0");
    EXPECT_EQ(stored.at(QStringLiteral("324")), "750");
    EXPECT_TRUE(opensSilently(periodo));
    EXPECT_EQ(changes(stored, grabar(periodo)), "") << "the second Grabar";

    // The row the build before stored for such a list holds no amount: the
    // opening names the box with the 0 Grabar stores now.
    store(periodo, QStringLiteral("336"), QStringLiteral("-(300)"));
    ASSERT_TRUE(modificar(periodo));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("Al abrir esta declaración se calculan casillas que no tienen "
                             "importes grabados:\n\nCasilla 336: 0\n\nSi graba la declaración, "
                             "se grabarán sus importes."));
    EXPECT_EQ(model->text(336), "0");
    EXPECT_EQ(grabar(periodo).at(QStringLiteral("336")), "0");

    // Given through the box's list: the box takes 0.
    ASSERT_TRUE(opensSilently(periodo));
    tab(placeOf(336).tab);
    ASSERT_TRUE(excessPaymentsList({QStringLiteral("100"), QStringLiteral("-400")},
                                   QStringLiteral("-300")));
    EXPECT_EQ(model->text(336), "0");
    EXPECT_EQ(model->text(324), "750");
    EXPECT_EQ(grabar(periodo).at(QStringLiteral("336")), "0");
}

// The payments of box 336 a new declaration is given are under its key as
// Grabar stores it: the box's list is reached only past the identification,
// whose leaving closes the period and the taxpayer to correction. The box
// shows their total, the list holds them under the declaration's key, and
// Grabar stores them there with the box; the next opening is silent.
TEST_F(ClickPairs, TheExcessPaymentsGivenAreUnderTheKeyGrabarStores) {
    const QString periodo = QStringLiteral("202405");
    auto listed = [this, &periodo](const char* table) {
        return db()
            .scalar(QStringLiteral("SELECT count(*) || '/' || sum(mto_pago) FROM %1 WHERE "
                                   "tip_doc_d = 6 AND doc_id_d = '20501234568' AND periodo = ? "
                                   "AND formulario = '0985'")
                        .arg(QLatin1String(table)),
                    {periodo})
            .toString();
    };
    freshGeneral(periodo);
    ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("50000")));
    tab(placeOf(336).tab);
    ASSERT_TRUE(
        excessPaymentsList({QStringLiteral("300"), QStringLiteral("200")}, QStringLiteral("500")));
    tab(0);
    EXPECT_FALSE(model->controls.get(QStringLiteral("MkePeriodo")).enabled);
    EXPECT_FALSE(model->controls.get(QStringLiteral("CmbRuc")).enabled);
    EXPECT_FALSE(retypePeriod(QStringLiteral("202406")));
    EXPECT_EQ(model->text(336), "(500)");
    EXPECT_EQ(model->text(324), "250");
    EXPECT_EQ(listed("TMPF985PAGCTAEX"), "2/500");
    const auto stored = grabarThenSettled(periodo);
    EXPECT_EQ(stored.at(QStringLiteral("336")), "-500");
    EXPECT_EQ(stored.at(QStringLiteral("324")), "250");
    EXPECT_EQ(listed("F985PAGCTAEX"), "2/500");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM F985PAGCTAEX")).toInt(), 2);
}


// Another writer's credits in the debt, added without the debt they lower
// (an original 05/2024: sales 10,000 with their IGV, net income 50,000).
// The opening computes the IGV's debt as it computes the income tax's, and
// names what changes; Grabar straight away stores what it stores after a
// look at every page, and the next opening is silent.
TEST_F(ClickPairs, TheOpeningComputesTheIgvDebtAndNamesIt) {
    const QString periodo = QStringLiteral("202405");
    freshGeneral(periodo);
    ASSERT_TRUE(typeOnItsTab(100, QStringLiteral("10000")));
    ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("50000")));
    saveAndLeave();
    const auto saved = rowsOf(periodo);
    ASSERT_EQ(saved.at(QStringLiteral("184")), "1800");
    ASSERT_EQ(saved.at(QStringLiteral("188")), "1800");
    const QStringList thirteen = {"145", "168", "176", "179", "182", "185", "199",
                                  "303", "305", "317", "326", "327", "328"};
    const struct {
        QStringList credits;
        const char* credit;
        QStringList named;  // the lines of the IGV's debt the opening says
        const char* r184;
        const char* r188;
    } cases[] = {
        {{"145"},
         "-100",
         {"Casilla 184: 1,800; calculada de nuevo: 1,700",
          "Casilla 188: 1,800; calculada de nuevo: 1,700"},
         "1700",
         "1700"},
        {{"168"}, "-100", {"Casilla 188: 1,800; calculada de nuevo: 1,700"}, "1800", "1700"},
        {{"176"}, "-100", {"Casilla 188: 1,800; calculada de nuevo: 1,700"}, "1800", "1700"},
        // (The withholdings' 179 closed by their answer "No": 185, 176 and
        // 168 lower the tax to pay.)
        {thirteen,
         "-100",
         {"Casilla 184: 1,800; calculada de nuevo: 1,700",
          "Casilla 188: 1,800; calculada de nuevo: 1,400"},
         "1700",
         "1400"},
        {thirteen,
         "100",
         {"Casilla 184: 1,800; calculada de nuevo: 1,700",
          "Casilla 188: 1,800; calculada de nuevo: 1,400"},
         "1700",
         "1400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.credits.join(u' ').toStdString() + " = " + c.credit);
        auto written = [&] {
            putBack(periodo, saved);
            for (const QString& box : c.credits) store(periodo, box, QLatin1String(c.credit));
            EXPECT_TRUE(modificar(periodo));
        };
        written();
        ASSERT_EQ(messages.count(), 1);
        const QString said = messages.last().prompt;
        QStringList debt;
        for (const QString& line : said.split(u'\n'))
            if (line.startsWith(QStringLiteral("Casilla 184:")) ||
                line.startsWith(QStringLiteral("Casilla 188:")))
                debt << line;
        EXPECT_EQ(debt, c.named) << said.toStdString();
        saveAndLeave();
        const auto direct = rowsOf(periodo);
        EXPECT_EQ(direct.at(QStringLiteral("184")), c.r184);
        EXPECT_EQ(direct.at(QStringLiteral("188")), c.r188);
        EXPECT_TRUE(opensSilently(periodo));
        written();
        messages.clear();
        for (int t : {1, 2, 3, 4, 5, 6, 7, 0}) tab(t);
        saveAndLeave();
        EXPECT_EQ(changes(direct, rowsOf(periodo)), "") << "Grabar after a look at every page";
    }
}


// Clicks on the rectification, the regime, the payment's system and the
// co-operative partner's answer over declarations saved in the window or
// by another writer (net income 100,000: 1,500 at 1.5 %, 1,750 at the
// typed 1.75 %, 2,000 at 2 %). Each names, in one box, what Grabar stores
// otherwise than it stored just before the click: a row it stops storing
// that held what is stored (a box back at its stored amount included) or
// what the user gave, and a row the user gave that it stores with another
// value; a click that changes none of Grabar's rows says nothing. Grabar
// then stores what the boxes said, and the next opening is silent.
TEST_F(ClickPairs, AClickNamesWhatGrabarStoresOtherwiseAndOnlyThat) {
    db().exec(QStringLiteral("PRAGMA synchronous=OFF"), {}, platform::ExecMode::FailOnError);
    // The declarations.
    auto generalRectification = [this](const QString& periodo, const Rows& rows) {
        freshGeneral(periodo);
        ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("100000")));
        saveAndLeave();
        store(periodo, QStringLiteral("005"), QStringLiteral("1"));
        store(periodo, QStringLiteral("871"), QStringLiteral("11000"));
        for (const auto& [box, value] : rows)
            store(periodo, QLatin1String(box), QLatin1String(value));
    };
    auto specialWithPayment = [this](const QString& periodo) {
        fresh(periodo);
        if (takesClick(A().optCopAgra, No)) click(A().optCopAgra, No);
        ASSERT_TRUE(click(A().optRenta, renta::Especial));
        ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("100000")));
        ASSERT_TRUE(typeOnItsTab(331, QStringLiteral("900")));
        saveAndLeave();
    };
    auto agreementTyped = [this](const QString& periodo) {
        ASSERT_TRUE(incomeGiven(periodo, renta::Convenio, QStringLiteral("100000")));
        ASSERT_TRUE(typeOnItsTab(315, QStringLiteral("1.75")));
        saveAndLeave();
    };
    auto systemBTyped = [this](const QString& periodo) {
        freshGeneral(periodo);
        ASSERT_TRUE(click(A().Opt_A, 2));
        ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("100000")));
        ASSERT_TRUE(typeOnItsTab(315, QStringLiteral("1.75")));
        saveAndLeave();
    };
    // A step as a user takes it: "type:N=text", "list:amount" (box 336's
    // list), "regime:r", "partner:answer", "system:s", "ley:answer", or the
    // rectification's "Si", "No", "+k", "-k".
    auto take = [this](const std::string& step) {
        const QString arg = QString::fromStdString(step.substr(step.find(':') + 1));
        const std::string kind = step.substr(0, step.find(':'));
        if (kind == "type") {
            const qsizetype eq = arg.indexOf(u'=');
            return typeOnItsTab(arg.left(eq).toInt(), arg.mid(eq + 1));
        }
        if (kind == "list") {
            tab(placeOf(336).tab);
            return excessPaymentsList(arg);
        }
        if (kind == "system") {
            tab(2);
            return click(A().Opt_A, arg.toInt());
        }
        tab(0);
        if (kind == "regime") return click(A().optRenta, arg.toInt());
        if (kind == "partner") return click(A().optCopAgra, arg.toInt());
        if (kind == "ley") return click(A().optDl885, arg.toInt());
        if (step == "Si" || step == "No") return click(A().OptRectifica, step == "Si" ? Si : No);
        const int k = arg.mid(1).toInt();
        if (!conceptTakesClick(k)) return false;
        logic->conceptClicked(k, step[0] == '+');
        return true;
    };
    const QString leftOut =
        QStringLiteral("Los conceptos que rectifica esta declaración no incluyen casillas que "
                       "tienen importes:\n\n");
    const QString notStored = QStringLiteral(
        "\n\nEstas casillas no se graban. Si graba la declaración, sus importes se eliminarán.");
    const QString otherwise =
        QStringLiteral("Con ese cambio se grabarán de otro modo casillas que tienen importes:\n\n");
    auto partnerSaid = [](const char* answer) {
        return QStringLiteral("Al contestar %1 la pregunta ¿Declaración como socio coop. agraria? "
                              "se vacían casillas que tenían importes:\n\nCasilla 301: "
                              "100,000\nCasilla 302: 900\nCasilla 312: 1,500\n\nSi graba la "
                              "declaración, sus importes se eliminarán.")
            .arg(QLatin1String(answer));
    };
    struct Step {
        std::string step;
        std::optional<QString> told;  // none: a step on the way, not weighed
    };
    struct Case {
        const char* name;
        const char* periodo;
        std::function<void(const QString&)> saved;
        std::vector<Step> steps;
        Rows rows;  // some of Grabar's rows ("none": no row)
    };
    const std::vector<Case> cases = {
        // The debt back at its stored amount (the credit the opening
        // counted emptied, the net income typed back, the list back at its
        // stored total) is stored: the untick that takes it names it.
        {"303 emptied, the income tax unticked",
         "202405",
         [&](const QString& p) { generalRectification(p, {{"303", "500"}}); },
         {{"type:303=", std::nullopt},
          {"-1", leftOut +
                     QStringLiteral("Casilla 301: 100,000\nCasilla 302: 1,500\nCasilla 304: "
                                    "1,500\nCasilla 312: 1,500\nCasilla 315: 1.50\nCasilla 324: "
                                    "1,500") +
                     notStored}},
         {{"301", "none"}, {"304", "none"}, {"324", "none"}}},
        {"the net income typed back to the stored payment, the income tax unticked",
         "202405",
         [&](const QString& p) {
             generalRectification(
                 p, {{"302", "2000"}, {"304", "2000"}, {"312", "2000"}, {"324", "2000"}});
         },
         {{"type:301=133334", std::nullopt},
          {"-1", leftOut +
                     QStringLiteral("Casilla 301: 133,334\nCasilla 302: 2,000\nCasilla 304: "
                                    "2,000\nCasilla 312: 2,000\nCasilla 315: 1.50\nCasilla 324: "
                                    "2,000") +
                     notStored}},
         {{"301", "none"}, {"324", "none"}}},
        {"box 336's list back to its stored total, the income tax unticked",
         "202405",
         [&](const QString& p) {
             freshGeneral(p);
             ASSERT_TRUE(typeOnItsTab(301, QStringLiteral("100000")));
             tab(placeOf(336).tab);
             ASSERT_TRUE(excessPaymentsList(QStringLiteral("500")));
             saveAndLeave();
             store(p, QStringLiteral("005"), QStringLiteral("1"));
             store(p, QStringLiteral("871"), QStringLiteral("11000"));
             payments(p, {QStringLiteral("300")}, true);
         },
         {{"list:500", std::nullopt},
          {"-1", leftOut +
                     QStringLiteral("Casilla 301: 100,000\nCasilla 302: 1,500\nCasilla 304: "
                                    "1,500\nCasilla 312: 1,500\nCasilla 315: 1.50\nCasilla 324: "
                                    "1,000\nCasilla 336: (500)") +
                     notStored}},
         {{"324", "none"}, {"336", "none"}}},
        // The income tax not rectified: Grabar stores none of its rows,
        // whatever the regime's click, which names none.
        {"the IGV rectified alone, General",
         "202011",
         specialWithPayment,
         {{"Si", std::nullopt},
          {"+0", std::nullopt},
          {"regime:0", QString()},
          {"ley:0", std::nullopt}},
         {{"301", "none"}, {"302", "none"}, {"331", "none"}}},
        {"the IGV rectified alone, Especial again",
         "202011",
         specialWithPayment,
         {{"Si", std::nullopt}, {"+0", std::nullopt}, {"regime:1", QString()}},
         {{"301", "none"}, {"302", "none"}, {"331", "none"}}},
        // The partner's answer empties box 301 whatever it answers; the
        // payment of box 331 goes with it, the debt follows.
        {"the partner's Si over the special regime's payment",
         "201505",
         specialWithPayment,
         {{"partner:1", partnerSaid("Si")}},
         {{"301", "none"}, {"302", "none"}, {"312", "none"}, {"304", "900"}, {"324", "900"}}},
        {"the partner's No over the special regime's payment",
         "201505",
         specialWithPayment,
         {{"partner:0", partnerSaid("No")}},
         {}},
        // A typed percentage the regime's click empties is named then; the
        // agreement chosen again takes its own percentage.
        {"the agreement's typed percentage, Especial, the agreement",
         "202405",
         agreementTyped,
         {{"regime:1", otherwise + QStringLiteral("Casilla 315: 1.75; queda vacía")},
          {"regime:4", QString()}},
         {{"315", "2.00"}, {"302", "2000"}, {"304", "2000"}, {"312", "2000"}, {"324", "2000"}}},
        {"the agreement's typed percentage, MYPE, the agreement",
         "202405",
         agreementTyped,
         {{"regime:5", otherwise + QStringLiteral("Casilla 315: 1.75; queda vacía")},
          {"regime:4", QString()}},
         {{"315", "2.00"}, {"302", "2000"}, {"304", "2000"}, {"312", "2000"}, {"324", "2000"}}},
        {"the agreement's typed percentage, Especial, the agreement (11/2020)",
         "202011",
         agreementTyped,
         {{"regime:1", otherwise + QStringLiteral("Casilla 315: 1.75; queda vacía")},
          {"regime:4", QString()},
          {"ley:0", std::nullopt}},
         {{"315", "2.00"}, {"302", "2000"}, {"304", "2000"}, {"312", "2000"}, {"324", "2000"}}},
        {"system B's typed percentage, system A, system B",
         "201105",
         systemBTyped,
         {{"system:1", otherwise + QStringLiteral("Casilla 315: 1.75; queda vacía")},
          {"system:2", QString()}},
         {{"315", "2.00"}, {"302", "2000"}, {"312", "2000"}}},
        // A stored rectification's income tax unticked empties its column:
        // the credit no tick gives back is named apart, the others come
        // back with the tick.
        {"a stored credit, the income tax unticked and ticked again",
         "202405",
         [&](const QString& p) { generalRectification(p, {{"303", "-500"}}); },
         {{"-1", leftOut +
                     QStringLiteral("Casilla 301: 100,000\nCasilla 302: 1,500\nCasilla 304: "
                                    "1,000\nCasilla 312: 1,500\nCasilla 315: 1.50\nCasilla 324: "
                                    "1,000") +
                     notStored +
                     QStringLiteral("\n\nCasilla 303: (500)\n\nEstas casillas quedan vacías. Si "
                                    "graba la declaración, sus importes se eliminarán.")},
          {"+1", QString()}},
         {{"303", "none"}, {"301", "100000"}, {"304", "1500"}, {"324", "1500"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString periodo = QLatin1String(c.periodo);
        insert(QStringLiteral("DELETE FROM F985PAGCTAEX"));
        c.saved(periodo);
        ASSERT_TRUE(modificar(periodo));
        messages.clear();
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.step);
            messages.clear();
            ASSERT_TRUE(take(s.step));
            if (!s.told) continue;
            QStringList said;
            for (const auto& m : messages.shown()) said << m.prompt;
            EXPECT_EQ(said.join(QStringLiteral("\n\n")).toStdString(), s.told->toStdString());
        }
        const auto stored = grabar(periodo);
        for (const auto& [box, value] : c.rows) {
            const QString row = QLatin1String(box);
            EXPECT_EQ(stored.count(row) ? stored.at(row) : QStringLiteral("none"),
                      QLatin1String(value))
                << box;
        }
        EXPECT_TRUE(opensSilently(periodo));
    }
}

}  // namespace
}  // namespace declaration::testing
