#include "declaration/form/form_logic.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/modgen00.h"
#include "core/modgen01.h"
#include "core/runtime_error.h"
#include "core/status_panels.h"
#include "declaration/questions/questions.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "platform/utilitario.h"

namespace declaration {

using core::StatusPanel;
using core::statusPanels;
using namespace platform;

QString periodOfMask(const QString& mask) {
    const QString t = mask.trimmed();
    return t.right(4).trimmed() + t.left(2).trimmed();
}

QString maskOfPeriod(const QString& periodo) {
    return periodo.right(2) + QLatin1Char('/') + periodo.left(4);
}

namespace {

// A factor of box 125: a row not in force (an empty text) keeps 0.
double factor(int tipo) {
    const auto v = vb::CDbl(LimiteVigente(tipo));
    return v ? *v : 0.0;
}

// The load passes over a step that fails on what it reads (a value that
// is not a number, a code the tables do not hold) and goes on with the
// next one. A statement the engine fails is no such step: the stored
// declaration was not read, and a form opened without it would show, and
// save, only part of it; the opening is given up whole by its caller.
template <typename F>
void tolerant(F&& step) {
    try {
        step();
    } catch (const core::RunTimeError&) {
    }
}

void runClick(OptionGroup& g, int index) {
    if (g.onClick) g.onClick(index);
}

// The values a declaration's window sets program-wide and reads later, as
// the first declaration of the run finds them, so that nothing of the
// declaration opened before carries into this one: the question-date
// flags, which the tab handler and the load set from this declaration's
// period and regime; the tax unit of its period, which the tab handler
// reads; the zone, which the load or the location chosen sets; the IGV
// proportion, which box 173 hands over.
void startOfDeclaration() {
    gbEstGanMarzo = gbEstGanJunio = gbEstGanAbril = gbEstGanJulio = false;
    gsUit.clear();
    gyZona = 0;
    gsCoefIgv.clear();
}

// The box's amount made absolute and rounded to whole units.
double wholeAbs(double v) {
    return vb::CDbl(vb::Format(std::abs(v), QStringLiteral("###,###,###,##0"))).value_or(0);
}

}  // namespace

FormLogic::FormLogic(DeclarationModel& model, platform::Database* db, FormPort* port,
                     DeclarationLookups* lookups)
    : m_(model),
      db_(db),
      port_(port ? port : &nullPort_),
      lookups_(lookups ? lookups : &noLookups_) {
    designLayout(m_.controls);
    // Boxes that share a row with another and appear only in some periods.
    m_.setVisible(336, false);
    m_.setVisible(328, false);
    m_.controls.setVisible(QStringLiteral("lblNum(64)"), false);
    m_.controls.onTextChange[QStringLiteral("MkePeriodo")] = [this] { MkePeriodo_Change(); };
    m_.controls.onTextChange[QStringLiteral("TxtRazon")] = [this] { TxtRazon_Change(); };
    m_.onTyped = [this](int n) { noteTyped(n); };
    // The end of a save sets the scroll bar through the control table: the
    // bar the window shows follows it.
    auto scrollFromTable = [this](const QString& name, int& member) {
        m_.controls.onTextChange[name] = [this, name, &member] {
            bool ok = false;
            const int v = m_.controls.text(name).toInt(&ok);
            if (!ok || v == member) return;
            member = v;
            if (scrollsChanged) scrollsChanged();
        };
    };
    scrollFromTable(QStringLiteral("vsVertical"), vsValue);
    scrollFromTable(QStringLiteral("vsVertical.Max"), vsMax);
}

std::function<void()>& FormLogic::chooserReenable() {
    static std::function<void()> f;
    return f;
}

// What the save reads of the scroll bars and the tab in front.
void FormLogic::publishState() {
    ControlStates& c = m_.controls;
    c.setText(QStringLiteral("vsVertical"), QString::number(vsValue));
    c.setText(QStringLiteral("vsVertical.Max"), QString::number(vsMax));
    c.setText(QStringLiteral("HScroll1"), QString::number(hScroll));
    c.setText(QStringLiteral("SSTab1"), QString::number(tab1_));
    c.setText(QStringLiteral("SSTab2"), QString::number(tab2_));
    if (scrollsChanged) scrollsChanged();
}

void FormLogic::msg(const QString& text, int style) {
    MsgBox(text, style, m_.caption);
}

void FormLogic::installHooks() {
    FormHooks& h = m_.hooks;
    h.DesDeuda = [this](int t) { DesDeuda(t); };
    h.HabDeuda = [this](int t) { HabDeuda(t); };
    h.OrdenaDeuda = [this] { OrdenaDeuda(); };
    h.DeterAntigua = [this] { DeterAntigua(); };
    h.DeterNuevaSinRet = [this] { DeterNuevaSinRet(); };
    h.DeterNueva = [this] { DeterNueva(); };
    h.Determinacion2006 = [this] { Determinacion2006(); };
    h.Subeframe = [this](int p) { Subeframe(p); };
    h.CargaIdent = [this] { CargaIdent(); };
    h.unloadForm = [this] { leaveForm(); };
    h.conceptClicked = [this](int index, bool ticked) { conceptClicked(index, ticked); };
}

// ---- Load --------------------------------------------------------------------------

bool FormLogic::Form_Load() {
    FormState& s = m_.state;
    ControlStates& c = m_.controls;
    const bool nueva = giModo == 1;

    if (nueva) gsPeriodo.clear();
    toldByNotices_.clear();
    emptiedByRules_.clear();
    startOfDeclaration();
    gdCoefRenta = 0;
    s.bConvenio = false;
    s.bRectificaCargada = false;
    m_.caption = QStringLiteral("0985 MXR Zelmora - v ") + gsVersion;
    if (!gsPeriodo.isEmpty()) {
        s.dFactorMax125 = factor(2);
        s.dFactorMin125 = factor(1);
    }
    s.bAvisoPendiente = false;
    s.bAvisoGrabar = false;
    gsActividad.clear();
    s.bFormCargado = false;
    gbCoefCargado = false;
    gbFrontera = false;
    s.bSalirAlGrabar = false;

    // Working tables: a declaration must never open over the lists of the
    // one before it, so a failure here keeps the form closed.
    try {
        if (persistence.BorroTemporal) persistence.BorroTemporal();
    } catch (const DbError& e) {
        // A wait the user stopped gives the opening up (told once, by the
        // action's guard, with its own text).
        endActionIfWaitGivenUp(e);
        MsgBox(QStringLiteral("No se pudieron vaciar las tablas de trabajo: ") + e.description(),
               vbCritical, m_.caption);
        return false;
    }
    BorroArrayAsis();
    BorroArrayAsis301();
    BorroArrayAsis127();
    gdImpuestoDet = 0;
    gdIngresoNeto = 0;
    m_.coefficientFigures.reset();
    m_.coefficientRowRead = false;
    m_.percentageTyped = false;
    m_.coefficientTyped = false;
    s.copAgraLeftToAnswer = false;
    s.conceptReminderOwed = false;
    s.resolutionSetAside = {};

    c.setEnabled(tabName("SSTab1", 4), false);
    c.setEnabled(tabName("SSTab1", 6), false);
    s.bConvenio = false;
    c.setEnabled(tabName("SSTab2", 0), false);
    c.setVisible(tabName("SSTab2", 0), false);
    s.agreementTabEnabled = false;

    if (nueva) {
        gsPeriodo.clear();
        m_.FormaDePagoMXR.TipoPago = QStringLiteral("X");
    } else {
        tolerant([&] { callHook(m_.hooks.CargaTemporales); });
        tolerant([&] {
            if (persistence.Carga_Coefrta) persistence.Carga_Coefrta();
        });
        tolerant([&] {
            if (persistence.CargarCab) persistence.CargarCab();
        });
        tolerant([&] { copyFeeIssuers(); });
    }
    if (workersChanged) workersChanged();
    s.iTrabajadores = workerCount();
    c.setCaption(QStringLiteral("lblNumTrab"),
                 QStringLiteral("Total de trabajadores : %1").arg(s.iTrabajadores));
    if (!gbHistorico) tolerant([&] { copyFeeReceipts(); });

    tolerant([] { CargarTasas(); });
    groupA();

    s.bVentasRectificadas = false;
    s.bCargando = false;
    port_->setHourglass(true);
    c.setLeft(QStringLiteral("Frm619"), 0);
    tab1_ = 0;
    if (showTab) showTab(TabStrip::SSTab1, 0);
    s.aCasillas.assign(kACasillas.begin(), kACasillas.end());

    if (nueva) {
        if (fillTaxpayers) fillTaxpayers();
        c.move(QStringLiteral("CmbRuc"), 1440, 210);
        statusPanels().setPanel(StatusPanel::Documento, QString());
        statusPanels().setPanel(StatusPanel::Nombre, QString());
        statusPanels().setPanel(StatusPanel::Formulario, gsFormulario);
        statusPanels().setPanel(StatusPanel::Periodo, QString());
        groupB();
        runClick(m_.answers.optProveedor, No);
    }
    CargaIdent();

    if (!nueva) {
        s.bCargando = true;
        groupC();
        tolerant([&] {
            if (persistence.CargarCasillas) persistence.CargarCasillas();
        });
        s.bCargando = false;
        // As the rows hold them, before the load's own formulas fill an
        // empty percentage or coefficient with 0.
        auto row = [this](int n) {
            if (!persistence.storedRow) return m_.text(n);
            return persistence.storedRow(n).value_or(QString());
        };
        storedPercentage_ = row(315);
        storedCoefficient_ = row(380);
        // The question-date flags as entering a tab leaves them for the
        // declaration's period and regime: an opened declaration computes
        // its payment on account, and stores its answer, as its pages do.
        m_.datedQuestionFlags();
        rulesExisting();
        if (!gbHistorico && persistence.computeAgainAfterAnswers)
            persistence.computeAgainAfterAnswers();
    }
    rulesEveryMode();
    loaded_ = true;
    return true;
}

// Part of the load that lays the IGV tab out by the opener's period.
void FormLogic::groupA() {
    ControlStates& c = m_.controls;
    const QString& per = gsPeriodo;
    if (per < QLatin1String("200308")) {
        for (int n : {169, 102, 103, 126, 128, 162, 163}) m_.Descasilla(n);
        m_.setBackground(107, Background::White);
        m_.setBackground(114, Background::White);
        c.setCaption(QStringLiteral("lblCompras(1)"),
                     QStringLiteral("Ventas Netas (incluye las asumidas por el estado)"));
        c.setCaption(QStringLiteral("lblCompras(5)"),
                     QStringLiteral("Ventas netas asumidas por el Estado"));
    } else {
        if (per < QLatin1String("202003")) {
            m_.Habcasilla(169);
            c.setCaption(QStringLiteral("lblVentas(0)"),
                         QStringLiteral("                       OTROS CREDITOS"));
            c.setCaption(QStringLiteral("lblNum(50)"), QStringLiteral("169"));
            c.setCaption(QStringLiteral("lblVentas(37)"),
                         QStringLiteral("Otros créditos permitidos por ley."));
            c.setCaption(QStringLiteral("lblNum(96)"), QStringLiteral("306"));
        } else {
            m_.Descasilla(169);
            c.setCaption(QStringLiteral("lblVentas(0)"), QString());
            c.setCaption(QStringLiteral("lblNum(50)"), QString());
            c.setCaption(QStringLiteral("lblVentas(37)"),
                         QStringLiteral("Pagos a cuenta en exceso presente ejerc"));
            c.setCaption(QStringLiteral("lblNum(96)"), QStringLiteral("336"));
            m_.setBackground(336, Background::Cyan);
        }
        for (int n : {102, 126, 162}) m_.Habcasilla(n);
        if (per <= QLatin1String("200401")) {
            c.setCaption(QStringLiteral("lblCompras(1)"),
                         QStringLiteral("Ventas (incluye las asumidas por el estado)"));
            m_.Habcasilla(124);
            m_.Habcasilla(125);
        } else {
            m_.Descasilla(124);
            m_.Descasilla(125);
            c.setCaption(QStringLiteral("lblCompras(1)"), QStringLiteral("Ventas Netas"));
        }
        c.setCaption(QStringLiteral("lblCompras(5)"),
                     QStringLiteral("Ventas asumidas por el Estado"));
        for (int n : {102, 126, 162, 107, 114}) m_.setBackground(n, Background::Cyan);
    }
    // The third-category withholdings, whatever the period: before 200602
    // a saved declaration hides them as a new one of its period does.
    if (per < QLatin1String("200602")) {
        c.setVisible(QStringLiteral("fraTercera"), false);
        c.setVisible(QStringLiteral("fraTerceraDeter"), false);
        c.setEnabled(tabName("SSTab1", 4), false);
    } else {
        c.setVisible(QStringLiteral("fraTercera"), true);
        c.setVisible(QStringLiteral("fraTerceraDeter"), true);
        c.setEnabled(tabName("SSTab1", 4), m_.answers.optTercera.is(Si));
        tolerant([&] { callHook(m_.hooks.CargaTemporalTercera); });
    }
    if (per >= QLatin1String("201711")) m_.setBackground(127, Background::Cyan);
}

void FormLogic::groupB() {
    ControlStates& c = m_.controls;
    c.setVisible(QStringLiteral("Label24"), false);
    c.setCaption(QStringLiteral("Label154"),
                 QStringLiteral("¿Ha realizado ventas no gravadas   con el IGV en los últimos 12"
                                "          meses?"));
    c.setVisible(QStringLiteral("Frame16"), false);
}

void FormLogic::groupC() {
    const QString per = periodFromMask();
    m_.controls.setCaption(
        QStringLiteral("lblComprasArroz"),
        per >= QLatin1String("200011")
            ? QStringLiteral("¿Tiene facturas pendientes de registro por compras de arroz?")
            : QStringLiteral("¿Ha efectuado compras a productores arroceros durante el período?"));
}

QString FormLogic::periodFromMask() const {
    return periodOfMask(m_.controls.text(QStringLiteral("MkePeriodo")));
}

// Rules of an existing declaration once its boxes are read.
void FormLogic::rulesExisting() {
    if (gsPeriodo >= QLatin1String("200206")) tolerant([&] { callHook(m_.hooks.SumaInicio); });
    rulesOfAnswers();
}

// Boxes 176, 327 and 168 by the restored answers and the period.
void FormLogic::rulesOfAnswers() {
    Answers& a = m_.answers;
    const QString& per = gsPeriodo;
    if (a.optClientes.is(Si) && per > QLatin1String("200206")) m_.Habcasilla(176);
    if (per > QLatin1String("200602"))
        m_.Habcasilla(327);
    else
        closeByRule(327);
    if (a.optProveedor.is(Si)) {
        if (per <= QLatin1String("200210"))
            closeByRule(168);
        else
            m_.Habcasilla(168);
    }
}

void FormLogic::rulesEveryMode() {
    FormState& s = m_.state;
    Answers& a = m_.answers;
    ControlStates& c = m_.controls;
    const QString& per = gsPeriodo;

    // B1: the bounds of box 125 against box 124.
    if (!m_.Vacio(124)) {
        s.dTopeMax125 = wholeAbs(m_.Vale(124) * s.dFactorMax125);
        s.dTopeMin125 = wholeAbs(m_.Vale(124) * s.dFactorMin125);
    }
    if (!m_.Vacio(173)) {
        m_.txtvalor_Change(100);
        gsCoefIgv = m_.text(173);
    }
    if (a.optRenta.is(renta::Amazonia) || a.optRenta.is(renta::Frontera)) {
        for (const char* l : {"Label4", "Label38", "Label39", "Label40"})
            c.setEnabled(QLatin1String(l), true);
        c.setCaption(QStringLiteral("lblZona"), QString::number(gyZona) + QLatin1Char(' '));
    }
    if (gbHistorico) {
        DesTodo();
        if (!gbRecuperar) {
            c.setVisible(QStringLiteral("txtOrden"), true);
            c.setVisible(QStringLiteral("frmOrden"), true);
            ControlState& f = c.at(QStringLiteral("frmOrden"));
            c.setTop(QStringLiteral("frmOrden"), f.top.value_or(0) - 400);
            c.setEnabled(QStringLiteral("fraCliente"), false);
            c.setEnabled(QStringLiteral("fraProveedor"), false);
            if (gsNroOrden.trimmed().size() >= 8) {
                QString control = gsControl;
                c.setText(QStringLiteral("txtVerifica"), GeneraVerificador(control, gsNroOrden));
            }
        }
    } else if (giModo != 1 && s.bConvenio) {
        m_.VerificarConvenio();
    }
    // B5: a declaration saved before the rates of 2003 changed; versions
    // compare as texts, as they were stored.
    if (giModo == 2 && s.sVersionDecla < QLatin1String("3.7") && per >= QLatin1String("200308")) {
        m_.setText(100, QString());
        m_.setText(160, QString());
        toldByNotices_ += {100, 160};
        MsgBox(QStringLiteral("Se ha detectado que ha registrado una declaración con la tasa de "
                              "IGV no vigente. Agradeceremos registrar nuevamente las Bases "
                              "Imponibles a fin  de declarar el tributo en base a la tasa de IGV "
                              "vigente "),
               vbCritical);
    }
    rulesOfPeriod(true);
    // The payment on account as the stored inputs give it: the figures of
    // the coefficient's row, and a percentage or coefficient stored in its
    // box open for typing that the answers do not give (typed by the
    // user). Box 301's chain runs whole, so that the payment rows follow
    // the percentage or coefficient Grabar stores, whoever wrote them.
    if (giModo != 1 && !gbHistorico) {
        m_.settleAnswersInForce();
        // The coefficient's row holds the figures given to box 380's
        // window; Salir's 0.0200 of a period without determined tax
        // leaves them at 0 and 0 beside that coefficient.
        // Before August 2012 the row stands beside system B only for the
        // figures given.
        if (gdImpuestoDet != 0 || gdIngresoNeto != 0)
            m_.coefficientFigures = std::make_pair(gdImpuestoDet, gdIngresoNeto);
        else if (zeroTaxPeriod() && m_.coefficientRowRead &&
                 (m_.answers.Opt_A.is(2) || platform::vb::CDbl(storedCoefficient_) == 0.02))
            m_.coefficientFigures = std::make_pair(0.0, 0.0);
        // A percentage stored in its box open for typing is the user's. Any
        // other stored percentage or coefficient the inputs do not give is
        // none the user could give or see the origin of: it gives way to
        // the derived one, and the opening names it with the payment rows
        // that follow, so that the rows stored together always agree.
        m_.percentageTyped = m_.openForUser(315) && m_.derivedDiffers(315, storedPercentage_);
        m_.coefficientTyped = false;
        paymentAfterAction();
        // The IGV's debt follows its inputs as the income tax's does (box
        // 301's chain computes 304 and 324): a credit another writer added
        // without the debt it lowers is counted now, and the end of the
        // opening names what changes, not the first look at the IGV's tab.
        m_.igvDebtFollows();
        // Answers an earlier build or another writer stored that Grabar
        // refuses, left for the user to give again: what the user's answer
        // then changes is told at that answer.
        const Answers& a = m_.answers;
        s.copAgraLeftToAnswer = per >= QLatin1String("201301") && a.optCopAgra.is(Si) &&
                                !a.optRenta.is(renta::Especial);
        s.conceptReminderOwed = a.OptRectifica.is(Si) && !a.chkConcepto.anyTicked();
        s.firstTickAfterSi = s.conceptReminderOwed;
    }
    if (giModo != 1 && !gbHistorico && persistence.settleStoredAmounts) {
        unansweredAtOpening_ = m_.hooks.unansweredQuestions ? m_.hooks.unansweredQuestions() : 0u;
        QSet<int> notShown;
        const PagesShown shown(m_, unansweredAtOpening_);
        for (int n : kBoxNumbers)
            if (!shown(n)) notShown.insert(n);
        persistence.settleStoredAmounts(
            toldByNotices_, emptiedByRules_, notShown,
            [this](const QSet<int>& boxes) { return shownByAnswers(boxes); });
        // A percentage the opening empties (no page shows its box) is no
        // longer one the user typed: once a click shows the box again it
        // takes the one the answers give, as the next opening would.
        if (m_.Vacio(315)) m_.percentageTyped = false;
    }
    // The rules of the period compute box 301's chain in every open mode:
    // the view of a sent declaration shows the payment on account it sent.
    if (giModo != 1 && gbHistorico && persistence.showPaymentAsStored)
        persistence.showPaymentAsStored();
    port_->setHourglass(false);
    s.bFormCargado = true;
    DibPantalla();
    m_.state.bModificado = false;
    s.bCambioRegimen = false;
}

// The load's rules of the period and the regime that follow its check of
// the IGV rate. The period entry of a new declaration runs them too
// (`loading` false), without what only a stored declaration needs: its
// version notices and its location rules.
void FormLogic::rulesOfPeriod(bool loading) {
    Answers& a = m_.answers;
    ControlStates& c = m_.controls;
    const QString& per = gsPeriodo;
    if (a.optRenta.is(renta::Especial) && per > QLatin1String("200809")) {
        a.Opt_A.setValue(1, false);
        a.Opt_A.setValue(2, false);
        gsTasaRer = lookups_->tasaVigenteTipo(QStringLiteral("031101"), QStringLiteral("805"),
                                              QStringLiteral("3"));
        m_.txtvalor_Change(301);
    }
    if ((a.optRenta.is(renta::General) || a.optRenta.is(renta::Amazonia) ||
         a.optRenta.is(renta::Frontera) || a.optRenta.is(renta::Convenio)) &&
        per >= QLatin1String("201208"))
        m_.txtvalor_Change(301);
    if (per >= QLatin1String("200412")) {
        for (int n : {542, 543, 545, 546, 551}) closeByRule(n);
        m_.CalcularImporteTotal();
        // The solidarity tax ended with 11/2004: its withholding boxes are
        // emptied, and take no typing.
        closeByRule(540);
        closeByRule(541);
    }
    if (per >= QLatin1String("200801")) {
        for (int n : {371, 375, 372, 374, 379}) closeByRule(n);
        emptyByRule(379);
        emptyByRule(551);
        m_.CalcularImporteTotal();
    }
    if (per >= QLatin1String("200701")) {
        m_.Habcasilla(105);
        m_.Habcasilla(109);
    }
    if (gbHistorico) {
        m_.Descasilla(105);
        m_.Descasilla(109);
    }
    if (loading) versionNotices();
    // Boxes a new declaration never lets the user type in: the taxes of
    // the sales discounts (103, 128), which only their assistant writes,
    // and, before 200602, the third-category withholdings, whose frame the
    // period hides. A saved declaration keeps them closed too, with what
    // they hold (the end of its load empties and names what no page shows);
    // the view of a sent one shows what was sent.
    if (!gbHistorico) {
        for (int n : {103, 128}) m_.closeKeeping(n);
        if (!per.isEmpty() && per < QLatin1String("200602")) m_.closeKeeping(326);
    }
    // The credit of the income-tax advance (Ley 27804), box 318: from April
    // of its months it takes the credit; January to March it stays closed
    // and empty, as the save leaves it.
    if (per >= QLatin1String("200304") && per < QLatin1String("200411")) {
        if (per.mid(4, 2) < QLatin1String("04"))
            closeByRule(318);
        else if (!gbHistorico && rectifiesIncomeTaxOrNot())
            m_.Habcasilla(318);
    }
    if (gbFrontera) closeByRule(172);
    if (loading && giModo == 2) {
        const QString ubigeo = m_.location.lblUbigeo.trimmed();
        if (per >= QLatin1String("200707") && per <= QLatin1String("201106") &&
            m_.UbigeosExcluidos_CF(ubigeo))
            closeByRule(172);
        if (m_.location.lblUbigeo == QLatin1String("050408")) {
            if (per < QLatin1String("201101")) closeByRule(172);
        } else if (m_.location.lblUbigeo == QLatin1String("211210")) {
            if (per < QLatin1String("200505")) closeByRule(172);
        }
    }
    if (per >= QLatin1String("201301") && a.optCopAgra.is(Si) && a.optRenta.is(renta::Especial)) {
        m_.setBackground(301, Background::Cyan);
        c.setEnabled(QStringLiteral("Frame19"), false);
    }
    if (per >= QLatin1String("201702")) m_.activaigvjusto();
    m_.setBackground(127, per < QLatin1String("201711") ? Background::White : Background::Cyan);
    // The boxes the load computes again (from box 100 while box 173 holds
    // the proportion, and from box 301) take no typing: their formulas own
    // them, in a new declaration as in a stored one. So do the taxes that
    // an answer "No" leaves computed in a new declaration and its "Si"
    // does not open: the purchases' taxes by the proportion (111, 117),
    // the rice taxes (153, 175, 181) and the IVAP's (341, 352, 353).
    std::vector<int> computed = {140, 184, 188, 312, 111, 117, 153, 175, 181, 341, 352, 353};
    if (per >= QLatin1String("200707")) computed.insert(computed.end(), {164, 165});
    for (int n : computed) {
        m_.setLocked(n, true);
        m_.setBackground(n, Background::ButtonFace);
    }
}

// A rule of the period that closes a box and empties it; the box is noted
// so that a stored amount it held is named by its cause.
void FormLogic::closeByRule(int n) {
    emptiedByRules_ += n;
    m_.Descasilla(n);
}

void FormLogic::emptyByRule(int n) {
    emptiedByRules_ += n;
    m_.setText(n, QString());
}

// What an older version of the program stored otherwise, told once.
void FormLogic::versionNotices() {
    FormState& s = m_.state;
    const QString& per = gsPeriodo;
    if (per >= QLatin1String("200411") && s.sVersionDecla < QLatin1String("4.2") &&
        !m_.Vacio(318)) {
        msg(QStringLiteral("Se ha usado una versión anterior donde se consideraba el Anticipo "
                           "Adicional de Renta (Casilla 318). Se va a recalcular el rubro de "
                           "renta en determinación de la deuda. Verifique la determinación de la "
                           "Renta de Tercera Categoría"),
            vbInformation);
        m_.Calcular304();
        m_.setText(318, QString());
        m_.setText(307, QString());
        toldByNotices_ += {318, 307};
    }
    if (!gbHistorico && per >= QLatin1String("200503") && s.sVersionDecla < QLatin1String("4.4")) {
        const QString b328 = m_.text(328).trimmed();
        if (b328 != QLatin1String("0") && !b328.isEmpty()) {
            msg(QStringLiteral(
                    "Se ha usado una versión anterior donde se consideraba el Impuesto Temporal "
                    "de Activos Netos (Casilla 328)  , dicha casilla ha sido cambiada de lugar, "
                    "por lo que se va a recalcular el rubro de renta en determinación de la "
                    "deuda. Verifique la determinación de la Renta de Tercera Categoría.Si usted "
                    "desea ver la declaración sin el cambio mencionado en el párrafo anterior, "
                    "agradeceremos ingrese a la opción de declaraciones enviadas."),
                vbInformation);
            m_.Calcular304();
            m_.setText(318, QString());
            m_.setText(307, QString());
            toldByNotices_ += {318, 307};
        }
    }
    s.sVersionDecla.clear();
}

void FormLogic::Form_Activate() {
    if (hScroll != 1)
        HScroll1_Change(1);  // the scroll bar's change runs as when moved
    else
        publishState();
    if (!m_.state.bModificado && giModo == 1 && focusCmbRuc) focusCmbRuc();
}

void FormLogic::CargaIdent() {
    ControlStates& c = m_.controls;
    if (giModo == 1) {
        c.setEnabled(QStringLiteral("TxtNumRuc"), false);
        c.setVisible(QStringLiteral("TxtNumRuc"), false);
        c.setEnabled(QStringLiteral("CmbRuc"), true);
        c.setVisible(QStringLiteral("CmbRuc"), true);
        c.setEnabled(QStringLiteral("TxtRazon"), false);
    } else if (giModo == 2) {
        c.setEnabled(QStringLiteral("CmbRuc"), false);
        c.setVisible(QStringLiteral("CmbRuc"), false);
        c.setVisible(QStringLiteral("TxtNumRuc"), true);
        c.setEnabled(QStringLiteral("TxtNumRuc"), false);
        c.setEnabled(QStringLiteral("TxtRazon"), false);
        c.setEnabled(QStringLiteral("MkePeriodo"), false);
        c.setText(QStringLiteral("TxtNumRuc"), gsRuc);
        c.setText(QStringLiteral("MkePeriodo"), maskOfPeriod(gsPeriodo));
        c.setText(QStringLiteral("TxtRazon"), gsRazonSocial);
    }
}

bool FormLogic::ExisteRUC() {
    if (!db_) return false;
    try {
        return !db_->scalar(QStringLiteral("SELECT 1 FROM IDENT WHERE DOC_ID_D = ?"),
                            {m_.controls.text(QStringLiteral("TxtNumRuc")).trimmed()})
                    .isNull();
    } catch (const DbError& e) {
        // Inside a user's action the failed look-up ends the action.
        endActionIfWaitGivenUp(e);
        if (ActionScope::active()) throw;
        return false;
    }
}

void FormLogic::Form_Unload() {
    if (giModo == 2 && chooserReenable()) chooserReenable()();
    statusPanels().setPanel(StatusPanel::Documento, QString());
    statusPanels().setPanel(StatusPanel::Nombre, QString());
    statusPanels().setPanel(StatusPanel::Periodo, QString());
    statusPanels().setPanel(StatusPanel::Formulario, QString());
    gsPeriodo.clear();
    m_.FrmCoeficiente.unload();
    m_.frmcoef1.destroy();
}

// ---- Period ------------------------------------------------------------------------

namespace {
// The window's updates held for a scope.
class WindowHold {
public:
    explicit WindowHold(const std::function<void(bool)>& hold) : hold_(hold) {
        if (hold_) hold_(true);
    }
    ~WindowHold() {
        if (hold_) hold_(false);
    }
    WindowHold(const WindowHold&) = delete;
    WindowHold& operator=(const WindowHold&) = delete;

private:
    std::function<void(bool)> hold_;
};

// A refusal of the database because another program holds it (its own
// message says so and what to do); any other failure is a fault, and
// gives the whole action up.
bool refusedForAnotherProgram(const DbError& e) {
    return e.number() == platform::dberr::CouldNotUpdateLocked ||
           e.number() == platform::dberr::CouldNotSaveLocked;
}

// What the answers given again write and read (a regime's supply numbers
// emptied, its count of workers) is one transaction: all of it lands or
// none, and as quick as the answers themselves. It takes the file only as
// its statements need it: a correction that only reads (its answers empty
// what is already empty) takes no right to write and waits for no other
// program; one that writes waits for the database as every write does. A
// transaction that has read cannot wait for another program's write (the
// engine refuses its first write at once, as the two would wait on each
// other): given again, `writeRightFirst`, the right to write is taken at
// the start, waiting while the other program writes.
class PeriodWrites {
public:
    struct Failure {
        int number = 0;
        QString description;
        // Refused at once for another program's write, not after a wait.
        bool atOnce = false;
    };
    PeriodWrites(Database* db, bool writeRightFirst) {
        // Where the caller holds a transaction, the statements are part of it.
        if (!db || db->inTransaction()) return;
        failedBefore_ = db->failedStatements();
        givenUpBefore_ = db->waitsGivenUp();
        try {
            db->exec(writeRightFirst ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"),
                     {}, ExecMode::FailOnError);
            db_ = db;
        } catch (const DbError& e) {
            // A wait the user stopped, or a fault, is no refusal of the
            // database.
            platform::endActionIfWaitGivenUp(e);
            if (!refusedForAnotherProgram(e)) throw;
            failure_ = Failure{e.number(), e.description(), false};
        }
    }
    ~PeriodWrites() { rollback(); }
    // Why the transaction could not begin, if it could not.
    std::optional<Failure> refusedAtStart() const { return failure_; }
    PeriodWrites(const PeriodWrites&) = delete;
    PeriodWrites& operator=(const PeriodWrites&) = delete;

    // Ends the transaction: committed when every statement of it ran.
    // Throws the error of a statement whose failure the executor passed
    // over (its box held back with the answers' messages), or of the
    // commit; the transaction is then rolled back whole by failed().
    void finish() {
        if (!db_) return;
        if (db_->failedStatements() != failedBefore_)
            throw DbError(db_->lastFailureNumber(), db_->lastFailureDescription());
        db_->commit();
        db_ = nullptr;
    }
    // A statement of the transaction the database refused: the whole of it
    // rolled back, and why.
    Failure failed(const DbError& e) {
        const Failure f{e.number(), e.description(),
                        e.number() == platform::dberr::CouldNotUpdateLocked && db_ &&
                            db_->waitsGivenUp() == givenUpBefore_};
        rollback();
        return f;
    }

private:
    void rollback() {
        if (!db_) return;
        try {
            db_->rollback();
        } catch (const DbError&) {
        }
        db_ = nullptr;
    }

    Database* db_ = nullptr;
    quint64 failedBefore_ = 0;
    quint64 givenUpBefore_ = 0;
    std::optional<Failure> failure_;
};
}  // namespace

void FormLogic::MkePeriodo_Change() {
    ControlStates& c = m_.controls;
    const QString text = c.text(QStringLiteral("MkePeriodo"));
    if (!text.contains(QLatin1Char('_')) && text.trimmed().size() == 7) {
        // A new declaration's debt section returns to its first layout once
        // the new period is set (below): its rows depend on that period.
        if (giModo != 1) MoverPosInicial();
        const QString per = periodOfMask(text);
        if (giModo != 2) {
            Utilitario fallback;
            const Utilitario* u = goUtilitario() ? goUtilitario() : &fallback;
            if (!u->RangoPeriodo(text, platform::today())) {
                selectTab(TabStrip::SSTab1, 0);
                msg(QStringLiteral("¡El Periodo tributario no es válido!"), vbCritical);
                return;
            }
        }
        if (giModo == 1) {
            // A period entry given up (the user stopped waiting, or a
            // database fault, here or later in the action): the field shows
            // again the period the window stands for, if any.
            if (!laidOutFor_.isEmpty()) periodFieldGivenUp_ = maskOfPeriod(gsPeriodo);
            const QString ruc = c.text(QStringLiteral("CmbRuc")).left(11).trimmed();
            if (ruc.isEmpty()) {
                selectTab(TabStrip::SSTab1, 0);
                msg(QStringLiteral("¡Debe Seleccionar un Contribuyente!"), vbCritical);
                if (focusCmbRuc) focusCmbRuc();
                return;
            }
            // A check that could not read gives the entry up: going on
            // would start a second declaration of the period over the
            // stored one.
            if (lookups_->declarationExists(ruc, per, gsFormulario)) {
                selectTab(TabStrip::SSTab1, 0);
                statusPanels().setPanel(StatusPanel::Periodo, maskOfPeriod(per));
                msg(QStringLiteral("!El formulario que desea ingresar ya existe, elija la "
                                   "opción Modificar formularios o corrija el período!"),
                    vbCritical);
                if (c.get(QStringLiteral("MkePeriodo")).enabled)
                    port_->focusControl(Control::MkePeriodo);
                return;
            }
            layOutPeriod(text, per, ruc);
            m_.state.bModificado = true;
            return;
        }
        tableB(per);
    }
    tableC(gsPeriodo);
    m_.state.bModificado = true;
}

// A new declaration's period accepted: its window laid out and what the
// user gave given again. Where the database refuses what that writes, the
// window and the database stay as they were before the period was typed,
// and the user is told what happened and what to do.
void FormLogic::layOutPeriod(const QString& text, const QString& per, const QString& ruc) {
    // The period's window shows once it is laid out and the answers are
    // given again (before any refusal is told), not at each step.
    std::optional<WindowHold> hold(std::in_place, holdWindowUpdates);
    const QString periodBefore = gsPeriodo, laidOutBefore = laidOutFor_;
    std::optional<PeriodWrites::Failure> failure;
    for (bool writeRightFirst : {false, true}) {
        PeriodWrites writes(db_, writeRightFirst);
        // The database refused even the right to write: the window stands
        // as it was.
        if ((failure = writes.refusedAtStart())) break;
        try {
            // Nothing of it stays where it fails: the window as it stood,
            // the database rolled back.
            wholeOrNothing([&] {
                layOutAndGiveAgain(text, per, ruc);
                writes.finish();
            });
            break;
        } catch (const DbError& e) {
            // The user stopped waiting, or a fault: the action is given up.
            if (dynamic_cast<const DbWaitGivenUp*>(&e) || !refusedForAnotherProgram(e)) throw;
            failure = writes.failed(e);
        }
        // A write the engine refused while another program wrote is given
        // once more, the right to write taken first: that waits for the
        // other's write to end.
        if (!failure->atOnce || writeRightFirst) break;
    }
    if (failure) {
        // Set without the focus there, the period field shows again the
        // period the window stands for, where one was laid out. Typed into
        // the field, it keeps what the user typed: the window tells the
        // message when the typing pauses, by trying that period again, and
        // leaving the field tries it again too.
        if (!laidOutBefore.isEmpty() && (!periodFieldFocused || !periodFieldFocused()))
            m_.controls.setText(QStringLiteral("MkePeriodo"), maskOfPeriod(periodBefore));
        publishState();
        hold.reset();
        msg(QStringLiteral("No se pudo cambiar el período a ") + text +
                QStringLiteral(": la base de datos no aceptó lo que el cambio debía grabar, y no "
                               "se cambió nada.\nError Número : ") +
                QString::number(failure->number) + QLatin1Char('\n') + failure->description +
                QLatin1Char('\n') +
                (laidOutBefore.isEmpty() ? QStringLiteral("La declaración sigue sin período. ")
                                         : QStringLiteral("La declaración sigue con el período ") +
                                               maskOfPeriod(periodBefore) + QStringLiteral(". ")) +
                QStringLiteral("Escriba nuevamente el período para intentarlo otra vez."),
            vbCritical);
        return;
    }
    laidOutFor_ = gsRuc + gsPeriodo;
    layOutAgain_ = false;
    hold.reset();
    // Typed into the field, the period is settled when the field is left;
    // set without the focus there, it is settled now.
    if (!periodFieldFocused || !periodFieldFocused()) tellRefusals();
}

// The period's window laid out from the start and what the user gave
// given again (layOutPeriod's transaction holds what it writes).
void FormLogic::layOutAndGiveAgain(const QString& text, const QString& per, const QString& ruc) {
    // The window's figures are given for a period: another period drops
    // them.
    const QString periodBefore = gsPeriodo;
    noteResolution();
    startAsNew();
    if (!periodBefore.isEmpty() && periodBefore != per) m_.coefficientFigures.reset();
    gsPeriodo = per;
    gsRuc = ruc;
    statusPanels().setPanel(StatusPanel::Periodo, text);
    MoverPosInicial();
    CargarTasas();
    m_.state.dFactorMax125 = factor(2);
    m_.state.dFactorMin125 = factor(1);
    ControlStates& c = m_.controls;
    if (!DeclarationModel::riceIgvRate().isEmpty()) {
        c.setEnabled(QStringLiteral("fraProductorArroz"), true);
        c.setEnabled(QStringLiteral("Frame16"), true);
    } else {
        m_.answers.optArroz.choose(No);
        m_.answers.optAdqArroz.choose(No);
    }
    if (m_.answers.optRenta.is(renta::Especial)) m_.Calcular331();
    if (m_.answers.optRenta.is(renta::Mype)) m_.Calcular331MYPE();
    m_.Actualizo();
    tableA(per);
    tableB(per);
    tableC(gsPeriodo);
    asReopened();
    // The taxpayer's agreement rates, where it has them, are the rates
    // in force from here on, whether or not the field is left.
    applyAgreement(m_.CargarConvenio());
    replayUserInput();
    giveResolutionBack();
}

namespace {
const QString kResolutionNumber = QStringLiteral("txtNumeroRI");
const QString kResolutionDate = QStringLiteral("mkefecnot");
const QString kResolutionCoefficient = QStringLiteral("txtcoefsus");
}  // namespace

void FormLogic::noteResolution() {
    const OptionGroup& answer = m_.answers.OptResSusRenta;
    const FormState::SetAsideResolution& aside = m_.state.resolutionSetAside;
    const ControlStates& c = m_.controls;
    if (answer.answered())
        resolution_ = {answer.chosen(), c.text(kResolutionNumber), c.text(kResolutionDate),
                       c.text(kResolutionCoefficient)};
    else if (aside.answer >= 0)
        resolution_ = aside;
}

// The fields are typed, not given as answers: the answer given again
// opens them empty, and they take back what the user typed.
void FormLogic::giveResolutionBack() {
    if (resolution_.answer < 0) return;
    const OptionGroup& answer = m_.answers.OptResSusRenta;
    FormState::SetAsideResolution& aside = m_.state.resolutionSetAside;
    if (answer.answered()) {
        if (answer.chosen() != resolution_.answer) return;
        ControlStates& c = m_.controls;
        c.setText(kResolutionNumber, resolution_.number);
        c.setText(kResolutionDate, resolution_.date);
        c.setText(kResolutionCoefficient, resolution_.coefficient);
    } else if (aside.answer >= 0) {
        // Set aside by an answer given again (the MYPE limit's "No").
        if (aside.answer == resolution_.answer) aside = resolution_;
    } else if (!resolutionOffered(m_.answers, gsPeriodo)) {
        // The period, or a regime it refuses, closes the frame: the answer
        // waits for it as it does for a frame an answer closes.
        aside = resolution_;
    }
}

// A new declaration takes at once the states that its reopening will give
// it, so that nothing typed into it is closed, emptied or computed again
// by the load: what the restore of its answers runs, then the load's rules
// of the answers and the period.
void FormLogic::asReopened() {
    if (persistence.replayAnswers) persistence.replayAnswers();
    rulesOfAnswers();
    rulesOfPeriod(false);
}

// Each period accepted lays its window out from what the new declaration
// held before its first period was accepted, not from the window of the
// period typed before: the boxes (nothing computed before survives), the
// answers, the other controls, the debt section's scroll bars, the values
// the answers and the coefficients set, and the location (a location kept
// from another period would close box 172 and hold a code no label shows).
// The identification fields keep what they show, and so does what
// FormSnapshot::periodStart names.
void FormLogic::startAsNew() {
    if (!start_) {
        start_ = FormSnapshot::capture(*this);
        // What was given before that is part of the start itself.
        changingGiven(0);
        changingTyped(0);
        given_.clear();
        typed_.clear();
        resolution_ = {};
        return;
    }
    start_->restore(*this, FormSnapshot::periodStart());
    publishState();
}

// What the user gave the declaration, given again to the window of the
// period just laid out: the answers (options, ticks, the location) in the
// order the user gave them, each where that window takes it then, as a
// user giving them in this window does; then the amounts typed into the
// boxes it leaves open. An answer or amount the window does not take stays
// noted for the next period typed.
// The user saw the questions' messages when giving the answers: given
// again, an answer says nothing. One the period refuses stays noted, and
// what its refusal says is told once the period is settled (tellRefusals):
// only for the question's last answer, and only when it stays refused.
void FormLogic::replayUserInput() {
    refusals_.clear();
    refusedIn_ = gsPeriodo;
    {
        platform::QuietMessages silent;
        // Each question's last answer given, and what its refusal said.
        LastGiven last;
        giveAgain(given_, silent, last);
        for (const auto& [g, said] : last)
            if (!inEffect(*g)) refusals_.insert(refusals_.end(), said.begin(), said.end());
    }
    m_.markBoxesNotStored();
    for (const auto& [n, text] : typed_) {
        const Box& b = m_.box(n);
        if (b.visible && b.enabled && !b.locked && !b.notStored) m_.setText(n, text);
    }
    paymentAfterAction();
}

void FormLogic::giveAgain(const Given& g, platform::QuietMessages& silent, LastGiven& last) {
    std::erase_if(last, [&g](const auto& l) { return l.first->sameQuestion(g); });
    if (!windowTakes(g)) return;
    silent.said.clear();
    give(g);
    last.emplace_back(&g, inEffect(g) ? Said{} : silent.said);
}

// A run is given as often as the user gave it, unless a round leaves the
// window as it found it, the database unchanged: what a round does follows
// from the state it starts from alone, so every round after it would start
// from that state and leave it again, and say again what it said (each
// question's last answer and its refusal stay those of that round).
void FormLogic::giveAgain(const std::vector<Step>& steps, platform::QuietMessages& silent,
                          LastGiven& last) {
    // The rows the connection changed so far (-1: not known).
    auto databaseChanges = [this]() -> qlonglong {
        if (!db_) return -1;
        try {
            return db_->scalar(QStringLiteral("SELECT total_changes()")).toLongLong();
        } catch (const DbError& e) {
            endActionIfWaitGivenUp(e);
            return -1;
        }
    };
    for (const Step& step : steps) {
        if (step.run.empty()) {
            giveAgain(step.given, silent, last);
            continue;
        }
        // Everything a replayed answer reads or writes outside the database.
        FormSnapshot before = FormSnapshot::capture(*this);
        for (int round = 1; round <= step.times; ++round) {
            const qlonglong changes = databaseChanges();
            giveAgain(step.run, silent, last);
            if (round == step.times) break;
            FormSnapshot after = FormSnapshot::capture(*this);
            if (changes >= 0 && databaseChanges() == changes && after == before) break;
            before = std::move(after);
        }
    }
}

void FormLogic::noteGiven(const Given& g) {
    given_.push_back({.given = g, .run = {}, .times = 1});
    foldRepeats(given_, [this](size_t from) { changingGiven(from); });
}

// The steps given last, where they repeat the steps just before them,
// become one run given twice, and where they repeat a run's steps, that run
// is given once more: the steps stand for the same answers in the same
// order, so giving them again is giving every answer again. A sequence of
// answers that keeps coming back to the same ones (a regime clicked in
// turn with another, a question answered No and Si in turn, a tick put and
// taken back) is held in a few steps however long the user goes on.
void FormLogic::foldRepeats(std::vector<Step>& steps, const std::function<void(size_t)>& changing) {
    // The longest repeat looked for, in steps.
    constexpr size_t kLongest = 24;
    for (bool folded = true; folded;) {
        folded = false;
        const size_t n = steps.size();
        for (size_t k = 1; k <= kLongest && k < n && !folded; ++k) {
            const auto tail = steps.end() - static_cast<std::ptrdiff_t>(k);
            Step& before = steps[n - k - 1];
            if (before.run.size() == k && std::equal(tail, steps.end(), before.run.begin())) {
                changing(n - k - 1);
                ++before.times;
                steps.erase(tail, steps.end());
                folded = true;
            } else if (2 * k <= n && std::equal(tail, steps.end(), tail - k)) {
                changing(n - 2 * k);
                Step run{.given = {}, .run = {tail, steps.end()}, .times = 2};
                steps.erase(tail - static_cast<std::ptrdiff_t>(k), steps.end());
                steps.push_back(std::move(run));
                folded = true;
            }
        }
    }
}

void FormLogic::tellRefusals() {
    if (refusedIn_ != periodFromMask()) refusals_.clear();
    const std::vector<platform::QuietMessages::Box> told = std::exchange(refusals_, {});
    for (const platform::QuietMessages::Box& s : told) MsgBox(s.prompt, s.style, s.title);
}

FormLogic::Given FormLogic::asNow(const Given& g) const {
    Given now = g;
    if (g.group) {
        now.value = g.group->chosen();
    } else if (g.tickBox >= 0) {
        now.value = m_.answers.chkConcepto.ticked(g.tickBox) ? 1 : 0;
    } else {
        now.place = {m_.location.lblUbigeo, m_.location.DesUbigeo,
                     m_.controls.get(QStringLiteral("lblZona")).text, gyZona, gbFrontera};
    }
    return now;
}

bool FormLogic::inEffect(const Given& g) const {
    const Given now = asNow(g);
    return now.value == g.value && now.place == g.place;
}

bool FormLogic::windowTakes(const Given& g) const {
    const ControlStates& c = m_.controls;
    auto open = [&c](const QString& name) {
        const ControlState& s = c.get(name);
        return s.visible && s.enabled;
    };
    if (g.group)
        return optionTakesClick ? optionTakesClick(*g.group, g.value) : g.group->enabled(g.value);
    if (g.tickBox >= 0)
        return m_.answers.chkConcepto.enabled(g.tickBox) &&
               open(controlName("chkConcepto", g.tickBox)) && open(QStringLiteral("frmConcepto"));
    return open(QStringLiteral("frmAmazonia")) && open(QStringLiteral("cmdUbicacion"));
}

void FormLogic::give(const Given& g) {
    if (g.group) {
        g.group->choose(g.value);
    } else if (g.tickBox >= 0) {
        m_.answers.chkConcepto.setTicked(g.tickBox, g.value == 1);
    } else {
        // As the location window leaves it when the user accepts it.
        gsUbigeo = g.place.code;
        gsDesUbigeo = g.place.description;
        gyZona = g.place.zona;
        gbFrontera = g.place.frontera;
        locationChosen(m_, g.place.zoneLabel);
    }
    // As after the user's own click: the answers the window no longer
    // offers go, the boxes and questions follow, and the payment.
    m_.settleAnswersInForce();
    m_.derivePayment();
}

// A click is noted even when its question refuses it: the window of
// another period may take it.
void FormLogic::paymentAfterAction(bool chain) {
    if (!m_.paymentAfterAction(chain)) return;
    const auto was =
        std::find_if(typed_.begin(), typed_.end(), [](const auto& t) { return t.first == 315; });
    if (was == typed_.end()) return;
    changingTyped(static_cast<size_t>(was - typed_.begin()));
    typed_.erase(was);
}

void FormLogic::optionClicked(OptionGroup& group, int index) {
    Answers& a = m_.answers;
    FormState& s = m_.state;
    if (&group == &a.OptRectifica) {
        rectificationClicked(index);
        return;
    }
    // The co-operative partner's answer names what it empties in its own
    // words; so does the special regime where it takes up a partner's "Si"
    // that the opening found under another regime (the user never saw it
    // given): that click empties box 301, and the payment follows.
    using Kind = ClickWeighing::Kind;
    const bool copAgraClick = &group == &a.optCopAgra;
    const bool specialClick = &group == &a.optRenta && index == renta::Especial;
    const bool takesUpCopAgra = s.copAgraLeftToAnswer && (copAgraClick || specialClick);
    const Kind kind = copAgraClick                   ? (index == No ? Kind::PartnerNo : Kind::PartnerSi)
                      : takesUpCopAgra && specialClick ? Kind::PartnerSpecial
                                                       : Kind::Option;
    const ClickWeighing weighed = weighingBefore(kind, &group);
    group.choose(index);
    noteGiven({.group = &group, .value = index, .place = {}});
    paymentAfterAction();
    // The answer now stands as the window's own order gives it (a special
    // regime refused leaves it as it was, with nothing emptied).
    if (takesUpCopAgra && (copAgraClick || a.optRenta.is(renta::Especial)))
        s.copAgraLeftToAnswer = false;
    nameWhatClickChanged(weighed);
}

QSet<int> FormLogic::givenNow() const {
    QSet<int> given = m_.state.givenByUser;
    if (m_.percentageTyped) given.insert(315);
    // Box 302 carries the special regime's payment of box 331, given or
    // stored there.
    const auto payment = platform::vb::CDbl(m_.text(331));
    if (payment && *payment != 0 && !m_.Vacio(302) && platform::vb::CDbl(m_.text(302)) == payment)
        given.insert(302);
    return given;
}

ClickWeighing FormLogic::weighingBefore(ClickWeighing::Kind kind,
                                        const OptionGroup* clicked) const {
    ClickWeighing w;
    w.kind = kind;
    w.clicked = clicked;
    if (gbHistorico || !persistence.rowsGrabarStores || !persistence.namedByClick) return w;
    w.before = persistence.rowsGrabarStores();
    w.given = givenNow();
    w.typedPercentage = percentageTypedNow();
    for (int n : kBoxNumbers)
        if (m_.openForUser(n)) w.inputs.insert(n);
    return w;
}

void FormLogic::nameWhatClickChanged(const ClickWeighing& w) {
    if (gbHistorico || !persistence.namedByClick) return;
    const QString told = persistence.namedByClick(w);
    if (!told.isEmpty()) msg(told, vbExclamation | vbOKOnly);
}

void FormLogic::conceptClicked(int index, bool ticked) {
    FormState& s = m_.state;
    const RectificationClick click = beforeRectificationClick();
    emptiedForGood_.clear();
    const bool anyBefore = m_.answers.chkConcepto.anyTicked();
    // A rectification opened with no concept ticked: the first tick gives
    // the reminder its "Si" gives on the window's own path.
    if (ticked && std::exchange(s.conceptReminderOwed, false)) remindRectifiedConcepts(m_);
    m_.answers.chkConcepto.setTicked(index, ticked);
    noteGiven({.tickBox = index, .value = ticked ? 1 : 0, .place = {}});
    paymentAfterAction();
    // The special regime pays by box 301's own chain, which no derived
    // payment runs: the income tax ticked opens its debt column again, and
    // the payment's rows there follow the net income as typing it gives
    // them (and as the next opening computes them). A payment that followed
    // box 331 stays with it: Grabar keeps 331 with the income tax, and the
    // next opening shows 302 as that row.
    if (index == 1 && ticked && m_.answers.optRenta.is(renta::Especial) && !gbHistorico) {
        const QString paid = m_.text(302);
        const bool followsPayment = !m_.Vacio(331) && !m_.Vacio(302) &&
                                    vb::CDbl(paid) == vb::CDbl(m_.text(331));
        specialIncomeTaxFollows();
        if (followsPayment && m_.text(302) != paid) m_.setText(302, paid);
    }
    // The IGV ticked opens its debt column again: the column follows its
    // inputs, as the next opening computes it (the opening empties the
    // column's boxes no page shows, not the inputs the column reads).
    if (index == 0 && ticked && m_.answers.chkConcepto.ticked(0) && !gbHistorico)
        m_.igvDebtFollows();
    // What the click is weighed against. The first tick after the
    // rectification's "Si" leaves out the concepts the user chooses not to
    // rectify, which the reminder covers, and an untick that leaves no
    // concept ticked leaves nothing Grabar could store: neither weighs the
    // rows of the other concepts, and the untick says no more than its own
    // messages. A tick after such an untick is weighed against the rows
    // stored before it (and the values the user had given then).
    const bool anyAfter = m_.answers.chkConcepto.anyTicked();
    RectificationClick weighed = click;
    std::optional<QMap<int, QString>> against;
    if (!anyBefore && anyAfter) {
        if (!std::exchange(s.firstTickAfterSi, false)) {
            against = s.rowsBeforeNoConcept;
            weighed.given.unite(s.givenBeforeNoConcept);
        }
        s.rowsBeforeNoConcept.reset();
        s.givenBeforeNoConcept.clear();
    } else if (anyBefore && !anyAfter) {
        s.rowsBeforeNoConcept = click.before;
        s.givenBeforeNoConcept = click.given;
        weighed.quiet = true;
    } else if (anyAfter) {
        against = click.before;
    }
    // The concept ticked: the amounts its tabs and its debt column showed
    // before the tick that Grabar now leaves out or stores otherwise, where
    // they hold what is stored or what the user gave (a box its list leaves
    // out among them).
    if (ticked && m_.answers.chkConcepto.ticked(index) && click.written) {
        QMap<int, QString> weigh = against.value_or(QMap<int, QString>{});
        for (int n : boxesOfConcept(index))
            if (const auto it = click.written->constFind(n);
                it != click.written->constEnd() && !weigh.contains(n)) {
                weigh.insert(n, *it);
                weighed.aside.insert(n);
            }
        against = std::move(weigh);
    }
    afterRectificationClick(weighed, against);
}

// The boxes of concept k: those its tabs and its debt column show, but
// those a concept left unticked lists.
QSet<int> FormLogic::boxesOfConcept(int k) const {
    const std::vector<int>& tabs = tabsOfConcept(k);
    QSet<int> boxes;
    for (const BoxPlace& p : boxPlaces())
        if (std::find(tabs.begin(), tabs.end(), p.tab) != tabs.end()) boxes.insert(p.box);
    for (const DebtBox& d : debtBoxes())
        if (const DebtFrame* column = conceptColumnOf(QLatin1String(d.frame));
            column && column->taxConcept == k)
            boxes.insert(d.box);
    const Answers& a = m_.answers;
    const int group = m_.regimeGroup();
    for (int other = 0; other < 5; ++other) {
        if (a.chkConcepto.ticked(other)) continue;
        for (int g = group > 0 ? group : 1; g <= (group > 0 ? group : 5); ++g)
            for (const QString& box : gaCasRecti[other][g]) boxes.remove(box.toInt());
    }
    return boxes;
}

// The special regime's income tax as an opening computes it: box 301's
// chain, then the debt's 304 and 324 from what they read (the closing of a
// stored rectification's income tax emptied them, not their amounts).
void FormLogic::specialIncomeTaxFollows() {
    m_.txtvalor_Change(301);
    m_.Calcular304();
    m_.Calcular324();
}

FormLogic::RectificationClick FormLogic::beforeRectificationClick() const {
    RectificationClick click;
    click.keptBefore = m_.boxesKeptByCut();
    for (int n : kBoxNumbers)
        if (!m_.Vacio(n)) click.texts.insert(n, m_.text(n));
    click.typedPercentage = percentageTypedNow();
    if (gbHistorico) return click;
    if (m_.answers.OptRectifica.is(Si) || m_.answers.chkConcepto.anyTicked() ||
        !m_.state.hiddenSetAside.isEmpty()) {
        const PagesShown shown(m_,
                               m_.hooks.unansweredQuestions ? m_.hooks.unansweredQuestions() : 0u);
        for (int n : kBoxNumbers)
            if (!m_.Vacio(n) && m_.saveStores(n) && shown(n)) click.shownBefore.insert(n);
    }
    if (persistence.rowsGrabarStores && persistence.namedByClick &&
        m_.answers.OptRectifica.is(Si)) {
        click.before = persistence.rowsGrabarStores();
        if (persistence.rowsGrabarWrites) click.written = persistence.rowsGrabarWrites();
    }
    click.given = givenNow();
    return click;
}

void FormLogic::afterRectificationClick(const RectificationClick& click,
                                        const std::optional<QMap<int, QString>>& against) {
    // A box the click brings back into Grabar, or writes, that no page
    // shows for the declaration's period and regime holds nothing the next
    // opening keeps
    // (it empties such a box): it is emptied now, so that Grabar stores what
    // the next Grabar stores. Shown as the opening weighs it: a question
    // still to answer (the concepts among them) holds back no tab.
    // A box Grabar keeps whose page the click closes (another writer's IVAP
    // ticked before the IVAP keeps the IGV's purchases, which the IGV's
    // untick closes) is emptied as the next opening empties it, and named
    // with what the click takes away; a click that shows it again gives it
    // back.
    FormState& s = m_.state;
    QStringList emptied;
    if ((click.keptBefore || !click.shownBefore.isEmpty() || !s.hiddenSetAside.isEmpty()) &&
        !gbHistorico) {
        const PagesShown shown(m_,
                               m_.hooks.unansweredQuestions ? m_.hooks.unansweredQuestions() : 0u);
        for (auto it = s.hiddenSetAside.begin(); it != s.hiddenSetAside.end();) {
            const int n = it.key();
            if (!m_.saveStores(n) || !shown(n)) {
                ++it;
                continue;
            }
            if (m_.Vacio(n)) {
                m_.setText(n, it->first);
                if (it->second) s.givenByUser.insert(n);
            }
            it = s.hiddenSetAside.erase(it);
        }
        for (int n : kBoxNumbers) {
            const bool hidden = click.shownBefore.contains(n);
            if (m_.Vacio(n) || !m_.saveStores(n) || shown(n) ||
                (!hidden && click.keptBefore &&
                 click.keptBefore->contains(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'))) &&
                 click.texts.value(n) == m_.text(n)) ||
                (!hidden && !click.keptBefore))
                continue;
            const QString was = m_.text(n);
            if (hidden) s.hiddenSetAside.insert(n, {was, s.givenByUser.contains(n)});
            m_.setText(n, QString());
            if (!hidden && vb::CDbl(was).value_or(0) != 0)
                emptied << QStringLiteral("Casilla %1: %2").arg(n).arg(platform::trimBlanks(was));
        }
    }
    QStringList parts;
    if (persistence.namedByClick) {
        ClickWeighing w;
        w.kind = ClickWeighing::Kind::Rectification;
        w.before = against;
        w.given = click.given;
        if (!click.quiet) w.typedPercentage = click.typedPercentage;
        w.forGood = std::exchange(emptiedForGood_, {});
        w.aside = click.aside;
        const QString named = persistence.namedByClick(w);
        if (!named.isEmpty()) parts << named;
    }
    emptiedForGood_.clear();
    if (!emptied.isEmpty())
        parts << QStringLiteral(
                     "El período o el régimen de esta declaración no usan casillas que tienen "
                     "importes:\n\n") +
                     emptied.join(u'\n') +
                     QStringLiteral(
                         "\n\nEstas casillas no se graban. Si graba la declaración, sus importes "
                         "se eliminarán.");
    if (!parts.isEmpty()) msg(parts.join(QStringLiteral("\n\n")), vbExclamation | vbOKOnly);
}

// The rectification's answer. Its "Si" starts a path of ticks; its "No"
// gives the declaration back whole, and tells what Grabar then stores
// otherwise than the concepts ticked stored it.
void FormLogic::rectificationClicked(int index) {
    FormState& s = m_.state;
    OptionGroup& group = m_.answers.OptRectifica;
    // The rectification answered anew, or its "Si" clicked again, gives
    // its own reminder, or none.
    s.conceptReminderOwed = false;
    const RectificationClick click = beforeRectificationClick();
    emptiedForGood_.clear();
    const bool ticks = m_.answers.chkConcepto.anyTicked();
    const bool givingBack = index == No && group.is(Si) && s.bFormCargado && !gbHistorico;
    group.choose(index);
    noteGiven({.group = &group, .value = index, .place = {}});
    if (givingBack) {
        // The declaration given back is the window as the click found it,
        // with what the answer's own handlers wrote: no payment the user
        // typed or the opening kept is computed again. Only what a
        // concept's closing emptied, or left at 0, is computed, as an
        // opening computes it.
        const std::vector<Box> handled = m_.boxStates();
        const QSet<int> given = s.givenByUser;
        paymentAfterAction();
        if (m_.answers.optRenta.is(renta::Especial)) specialIncomeTaxFollows();
        m_.igvDebtFollows();
        std::vector<Box> back;
        for (const Box& b : handled) {
            if (platform::trimBlanks(b.text).isEmpty() || vb::CDbl(b.text).value_or(-1) == 0 ||
                m_.text(b.number) == b.text)
                continue;
            Box now = m_.box(b.number);
            now.text = b.text;
            back.push_back(now);
            if (given.contains(b.number)) s.givenByUser.insert(b.number);
        }
        m_.restoreBoxes(back);
    } else {
        paymentAfterAction();
    }
    s.rowsBeforeNoConcept.reset();
    s.firstTickAfterSi = group.is(Si) && !m_.answers.chkConcepto.anyTicked();
    afterRectificationClick(click, group.is(No) && ticks ? click.before : std::nullopt);
    // (What no page of the declaration given back shows stays empty.)
    if (group.is(No)) s.hiddenSetAside.clear();
}

std::optional<QString> FormLogic::percentageTypedNow() const {
    if (!m_.percentageTyped) return std::nullopt;
    return m_.text(315);
}

void FormLogic::locationClicked() {
    const Given asked{.location = true, .place = {}};
    const Place was = asNow(asked).place;
    cmdUbicacion_Click(m_);
    // A location window left without a location changes nothing.
    const Given now = asNow(asked);
    if (now.place != was && !now.place.code.isEmpty()) noteGiven(now);
    paymentAfterAction();
}

void FormLogic::noteTyped(int n) {
    const auto was =
        std::find_if(typed_.begin(), typed_.end(), [n](const auto& t) { return t.first == n; });
    if (was != typed_.end()) {
        changingTyped(static_cast<size_t>(was - typed_.begin()));
        typed_.erase(was);
    }
    typed_.emplace_back(n, m_.text(n));
    // The amounts the payment on account reads.
    if (n == 315) m_.percentageTyped = true;
    if (n == 380) m_.coefficientTyped = true;
    if (n == 301 || n == 305 || n == 315 || n == 380) paymentAfterAction();
}

void FormLogic::MkePeriodo_KeyPress(int& keyAscii) {
    if (keyAscii == 13) port_->focusControl(Control::NextField);
    m_.state.bModificado = true;
}

bool FormLogic::periodLaidOut() const {
    const QString text = m_.controls.text(QStringLiteral("MkePeriodo"));
    const QString ruc = m_.controls.text(QStringLiteral("CmbRuc")).left(11).trimmed();
    return giModo == 1 && !laidOutFor_.isEmpty() && !layOutAgain_ &&
           ruc + periodOfMask(text) == laidOutFor_;
}

void FormLogic::MkePeriodo_LostFocus() {
    // The period's window is laid out as the period is typed: leaving the
    // field with the taxpayer and period it was laid out for lays out
    // nothing again, so a click into the field and out changes nothing.
    if (!periodLaidOut()) MkePeriodo_Change();
    CargarTasas();
    applyAgreement(m_.CargarConvenio());
    tellRefusals();
}

// The taxpayer's agreement rates (or none) after a taxpayer or period choice.
void FormLogic::applyAgreement(const QString& text) {
    ControlStates& c = m_.controls;
    if (text.isEmpty()) {
        m_.state.bConvenio = false;
        c.setEnabled(tabName("SSTab2", 0), false);
        c.setVisible(tabName("SSTab2", 0), false);
        m_.state.agreementTabEnabled = false;
        selectTab(TabStrip::SSTab2, 1);
        return;
    }
    m_.state.bConvenio = true;
    m_.setTasaVenText(vb::Format(text.mid(0, 7), QStringLiteral("##.#0")));
    m_.setTasaComText(vb::Format(text.mid(8, 7), QStringLiteral("##.#0")));
    // Both rates in force, also when the fields held these rates already.
    m_.TxtTasaVen_Change();
    m_.txtTasaCom_Change();
    c.setEnabled(tabName("SSTab2", 0), true);
    c.setVisible(tabName("SSTab2", 0), true);
    m_.state.agreementTabEnabled = true;
    selectTab(TabStrip::SSTab2, 0);
    m_.RecalculaVentas();
    m_.RecalculaCompras();
}

void FormLogic::tableA(const QString& per) {
    ControlStates& c = m_.controls;
    Answers& a = m_.answers;
    if (per < QLatin1String("200210")) c.setVisible(QStringLiteral("fraProveedor"), false);
    if (per < QLatin1String("200206")) {
        c.setVisible(QStringLiteral("fraCliente"), false);
        c.setVisible(QStringLiteral("fraProveedor"), false);
    }
    if (per > QLatin1String("200206")) {
        if (a.optClientes.is(Si)) m_.Habcasilla(176);
    } else {
        m_.Descasilla(176);
    }
    if (per > QLatin1String("200209")) {
        runClick(a.optProveedor, No);
        if (a.optProveedor.is(Si)) {
            if (per == QLatin1String("200210"))
                m_.Descasilla(168);
            else
                m_.Habcasilla(168);
        }
    }
    if (per > QLatin1String("200401")) {
        m_.Descasilla(124);
        m_.Descasilla(125);
    } else {
        m_.Habcasilla(124);
        m_.Habcasilla(125);
    }
    if (per < QLatin1String("200308")) {
        for (int n : {169, 102, 103, 126, 128, 162, 163}) m_.Descasilla(n);
        c.setCaption(QStringLiteral("lblCompras(5)"),
                     QStringLiteral("Ventas netas asumidas por el Estado"));
    } else {
        if (per < QLatin1String("202003")) {
            m_.Habcasilla(169);
            c.setCaption(QStringLiteral("lblVentas(0)"),
                         QStringLiteral("                       OTROS CREDITOS"));
            c.setCaption(QStringLiteral("lblNum(50)"), QStringLiteral("169"));
            c.setCaption(QStringLiteral("lblVentas(37)"),
                         QStringLiteral("Otros créditos permitidos por ley."));
            c.setCaption(QStringLiteral("lblNum(96)"), QStringLiteral("306"));
        } else {
            m_.Descasilla(169);
            c.setCaption(QStringLiteral("lblVentas(0)"), QString());
            c.setCaption(QStringLiteral("lblNum(50)"), QString());
            c.setCaption(QStringLiteral("lblVentas(37)"),
                         QStringLiteral("Pagos a cuenta en exceso presente ejerc"));
            c.setCaption(QStringLiteral("lblNum(96)"), QStringLiteral("336"));
            m_.setBackground(336, Background::Cyan);
        }
        for (int n : {102, 126, 162}) m_.Habcasilla(n);
        c.setCaption(QStringLiteral("lblCompras(5)"),
                     QStringLiteral("Ventas asumidas por el Estado"));
        for (int n : {102, 126, 162, 107, 114}) m_.setBackground(n, Background::Cyan);
    }
    c.setCaption(QStringLiteral("lblCompras(1)"),
                 per > QLatin1String("200401")
                     ? QStringLiteral("Ventas Netas")
                     : QStringLiteral("Ventas Netas  (incluye las asumidas por el estado)"));
    if (per > QLatin1String("200312")) {
        const bool especial = a.optRenta.is(renta::Especial);
        for (const char* f : {"fraSum1", "fraSum2", "fraSum3"})
            c.setVisible(QLatin1String(f), especial);
        c.setTop(QStringLiteral("Frame99"), especial ? 2880 : 960);
    } else {
        for (const char* f : {"fraSum1", "fraSum2", "fraSum3"})
            c.setVisible(QLatin1String(f), false);
    }
    const bool tercera = per >= QLatin1String("200602");
    c.setVisible(QStringLiteral("fraTercera"), tercera);
    c.setVisible(QStringLiteral("fraTerceraDeter"), tercera);
    if (per < QLatin1String("200701")) {
        c.setEnabled(QStringLiteral("LblExonerado"), false);
        a.optExonerado.setAllEnabled(false);
    } else {
        c.setVisible(QStringLiteral("FraExonerado"), true);
        const bool open = a.optRenta.is(renta::General) || a.optRenta.is(renta::Convenio) ||
                          a.optRenta.is(renta::Mype);
        if (open) c.setEnabled(QStringLiteral("FraExonerado"), true);
        c.setEnabled(QStringLiteral("LblExonerado"), open);
        a.optExonerado.setAllEnabled(open);
        m_.Habcasilla(105);
        m_.Habcasilla(109);
    }
    if (per < QLatin1String("200801")) {
        c.setEnabled(tabName("SSTab1", 3), a.OptRectifica.is(No) || a.chkConcepto.ticked(2));
    } else {
        c.setEnabled(tabName("SSTab1", 3), false);
        DesDeuda(2);
    }
}

bool FormLogic::rectifiesIgvOrNot() const {
    const Answers& a = m_.answers;
    return a.OptRectifica.is(No) || (a.OptRectifica.is(Si) && a.chkConcepto.ticked(0));
}

bool FormLogic::rectifiesIncomeTaxOrNot() const {
    const Answers& a = m_.answers;
    return !a.OptRectifica.is(Si) || a.chkConcepto.ticked(1);
}

void FormLogic::tableB(const QString& per) {
    ControlStates& c = m_.controls;
    Answers& a = m_.answers;
    const bool nueva = giModo == 1;
    auto preIvap = [&](bool frame16) {
        c.setCaption(tabName("SSTab1", 1), QStringLiteral("IGV/IEV"));
        c.setVisible(QStringLiteral("fraIvapDeuda"), false);
        if (frame16) c.setVisible(QStringLiteral("Frame16"), false);
        c.setVisible(QStringLiteral("chkConcepto(4)"), false);
        a.chkConcepto.setEnabled(4, false);
        a.chkConcepto.setTicked(4, false);
        c.setVisible(QStringLiteral("fraIvap"), false);
        c.setVisible(QStringLiteral("fraIvapVentas"), false);
    };
    if (per >= QLatin1String("200011")) {
        c.setCaption(
            QStringLiteral("lblComprasArroz"),
            QStringLiteral("¿Tiene facturas pendientes de registro por compras de arroz?"));
        if (nueva) {
            runClick(a.optArroz, No);
            a.optArroz.choose(No);
        }
        c.setVisible(QStringLiteral("fraProductorArroz"), false);
        if (a.optLiq.is(Si)) {
            c.setVisible(QStringLiteral("fraVentasArroz"), true);
            c.setEnabled(QStringLiteral("fraVentasArroz"), true);
        }
        m_.Habcasilla(190);
        m_.Habcasilla(192);
        if (per > QLatin1String("200012")) {
            if (nueva) {
                runClick(a.optAdqArroz, No);
                a.optAdqArroz.setValue(Si, false);
                a.optAdqArroz.choose(No);
            }
            c.setVisible(QStringLiteral("Frame16"), false);
        }
        c.setVisible(QStringLiteral("fraVentasIev"), true);
        c.setVisible(QStringLiteral("fraLiquidaciones"), true);
        c.setVisible(QStringLiteral("chkConcepto(3)"), true);
        c.setVisible(QStringLiteral("chkConcepto(4)"), true);
        if (nueva) a.optArroz.choose(No);
        if (per > QLatin1String("200104")) {
            c.setVisible(QStringLiteral("fraVentasIev"), false);
            c.setVisible(QStringLiteral("fraLiquidaciones"), false);
            a.optIev.clear();
            a.optLiq.clear();
            c.setVisible(QStringLiteral("chkConcepto(3)"), false);
            a.chkConcepto.setTicked(3, false);
            c.setCaption(QStringLiteral("Label154"),
                         QStringLiteral("¿Ha realizado ventas no gravadas   con el IGV en los "
                                        "últimos 12 meses?"));
            c.setVisible(QStringLiteral("Label24"), false);
            c.setVisible(QStringLiteral("fraVentasArroz"), false);
        } else {
            c.setCaption(QStringLiteral("Label154"),
                         QStringLiteral("¿Ha realizado ventas no gravadas con el IGV o gravadas "
                                        "con el IEV en los últimos 12 meses?"));
            c.setVisible(QStringLiteral("Label24"), true);
        }
        if (per > QLatin1String("200205")) {
            c.setVisible(QStringLiteral("fraCliente"), true);
            if (a.optClientes.is(Si)) {
                c.setVisible(QStringLiteral("vsVertical"), true);
                DeterNueva();
                if (rectifiesIgvOrNot()) c.setEnabled(tabName("SSTab1", 6), true);
            } else if (per > QLatin1String("200206")) {
                DeterNuevaSinRet();
            } else {
                DeterAntigua();
            }
            if (per > QLatin1String("200209")) {
                c.setVisible(QStringLiteral("fraProveedor"), true);
                DeterNuevaPercepciones();
                vsMax = 3;
                if (rectifiesIgvOrNot() && a.optProveedor.is(Si))
                    c.setEnabled(tabName("SSTab1", 5), true);
            } else {
                vsMax = 2;
                c.setVisible(QStringLiteral("fraProveedor"), false);
                c.setEnabled(tabName("SSTab1", 5), false);
            }
        } else {
            DeterAntigua();
            c.setVisible(QStringLiteral("fraCliente"), false);
            c.setVisible(QStringLiteral("fraProveedor"), false);
            c.setEnabled(tabName("SSTab1", 6), false);
        }
        if (per >= QLatin1String("200404")) {
            c.setVisible(QStringLiteral("fraIvap"), true);
            c.setVisible(QStringLiteral("fraIvapDeuda"), true);
            c.setCaption(tabName("SSTab1", 1), QStringLiteral("IGV / IEV / IVAP"));
            c.setVisible(QStringLiteral("fraIvapVentas"), true);
            c.setVisible(QStringLiteral("chkConcepto(4)"), true);
            if (a.OptRectifica.is(Si)) a.chkConcepto.setEnabled(4, true);
            if (a.optIvap.is(Si)) c.setEnabled(QStringLiteral("fraIvapVentas"), true);
        } else {
            preIvap(true);
        }
    } else {
        DeterAntigua();
        c.setCaption(QStringLiteral("Label154"),
                     QStringLiteral("¿Ha realizado ventas no gravadas con el IGV o gravadas con el "
                                    "IEV en los últimos 12 meses?"));
        c.setCaption(QStringLiteral("lblComprasArroz"),
                     QStringLiteral("¿Ha efectuado compras a productores arroceros durante el "
                                    "período?"));
        c.setVisible(QStringLiteral("fraProductorArroz"), true);
        c.setVisible(QStringLiteral("fraVentasArroz"), false);
        if (a.optArroz.is(Si)) {
            c.setVisible(QStringLiteral("frmArroz"), true);
            c.setEnabled(QStringLiteral("frmArroz"), true);
        }
        preIvap(false);
        for (const char* l : {"lblNum(4)", "lblNum(16)", "lblCompras(5)"})
            c.setVisible(QLatin1String(l), true);
        m_.Habcasilla(124);
        m_.Habcasilla(125);
        m_.setVisible(124, true);
        m_.setVisible(125, true);
        c.setCaption(QStringLiteral("fraProductorArroz"),
                     QStringLiteral("Productor agrario de arroz"));
        c.setCaption(QStringLiteral("Label118"),
                     QStringLiteral("¿Es  productor agrario de  arroz?"));
        if (nueva) a.optArroz.choose(No);
        c.setVisible(QStringLiteral("fraVentasIev"), false);
        c.setVisible(QStringLiteral("fraLiquidaciones"), false);
        if (nueva) {
            runClick(a.optAdqArroz, No);
            a.optAdqArroz.setValue(Si, false);
            a.optAdqArroz.choose(No);
        }
        c.setVisible(QStringLiteral("Frame16"), true);
        c.setVisible(QStringLiteral("FraExonerado"), false);
        // No period before 200206 asks about the clients' withholdings: an
        // opened declaration hides the question as a new one does (its
        // suppliers' question goes with the old debt rows above).
        c.setVisible(QStringLiteral("fraCliente"), false);
    }
    publishState();
}

void FormLogic::tableC(const QString& per) {
    ControlStates& c = m_.controls;
    Answers& a = m_.answers;
    if (per >= QLatin1String("200412")) {
        for (int n : {542, 543, 545, 546, 551}) m_.Descasilla(n);
        c.setCaption(QStringLiteral("chkConcepto(2)"), QStringLiteral("Retenciones de 4ta"));
    } else {
        c.setCaption(QStringLiteral("chkConcepto(2)"), QStringLiteral("Retenciones de 4ta e IES"));
    }
    if (per >= QLatin1String("201301")) {
        c.setCaption(QStringLiteral("Frame20"), QString());
        c.setCaption(
            QStringLiteral("Label3"),
            QStringLiteral("¿Se ha acogido a la Ley N° 27360 (Sector Agrario) y/o a la Ley "
                           "N° 27460 (Acuicultura) y/o Ley N° 29972 (Cooperativas "
                           "Agrarias).?"));
    } else {
        c.setCaption(QStringLiteral("Frame20"),
                     QStringLiteral("Ley de promoción del Sector Agrario"));
        c.setCaption(QStringLiteral("Label3"), QStringLiteral("¿Se ha acogido a la Ley 27360?"));
    }
    const bool ley = per < QLatin1String("202101");
    c.setVisible(QStringLiteral("Frame20"), ley);
    c.setVisible(QStringLiteral("Label3"), ley);
    if (per >= QLatin1String("201301") && per < QLatin1String("201701")) {
        c.setVisible(QStringLiteral("fracopagra"), true);
        c.setEnabled(QStringLiteral("fracopagra"), true);
        a.optCopAgra.setAllEnabled(true);
    } else if (per >= QLatin1String("201701")) {
        c.setEnabled(QStringLiteral("fracopagra"), false);
        a.optCopAgra.choose(No);
        a.optCopAgra.setValue(Si, false);
        a.optCopAgra.setAllEnabled(false);
    } else {
        c.setEnabled(QStringLiteral("fracopagra"), false);
        a.optCopAgra.clear();
    }
    if (per.isEmpty()) a.optCopAgra.choose(No);
    c.setCaption(QStringLiteral("chkConcepto(1)"), per >= QLatin1String("201701")
                                                       ? QStringLiteral("Renta (3ra-RER-RMT)")
                                                       : QStringLiteral("Renta (3ra-RER)"));
}

// ---- Taxpayer, name, order number --------------------------------------------------

void FormLogic::CmbRuc_Click() {
    ControlStates& c = m_.controls;
    const QString item = c.text(QStringLiteral("CmbRuc"));
    c.setText(QStringLiteral("TxtRazon"), item.mid(13, 50));
    gsRazonSocial = c.text(QStringLiteral("TxtRazon"));
    const QString ruc = item.left(11).trimmed();
    statusPanels().setPanel(StatusPanel::Documento, ruc);
    gsRuc = ruc;
    c.setWidth(QStringLiteral("CmbRuc"), 1340);
    applyAgreement(m_.CargarConvenio());
    if (giModo == 1) {
        // Unread is not "none": the choice is given up.
        if (lookups_->declarationExists(ruc, periodFromMask(), gsFormulario))
            selectTab(TabStrip::SSTab1, 0);
        port_->focusControl(Control::MkePeriodo);
    }
}

void FormLogic::CmbRuc_KeyDown(int& keyCode, int /*shift*/) {
    if (keyCode != 112) keyCode = 0;
}

void FormLogic::TxtRazon_Change() {
    m_.state.bModificado = true;
    statusPanels().setPanel(StatusPanel::Nombre,
                            m_.controls.text(QStringLiteral("TxtRazon")).trimmed());
}

void FormLogic::txtOrden_KeyDown(int keyCode, int shift) {
    if (keyCode == 45 && shift == 1) port_->clearClipboard();
}

void FormLogic::txtOrden_KeyPress(int& keyAscii) {
    gbOrdenCambiado = true;
    if (keyAscii == 13) {
        port_->focusControl(Control::TxtVerifica);
        return;
    }
    if (keyAscii != 8 && (keyAscii < '0' || keyAscii > '9')) keyAscii = 0;
}

void FormLogic::txtOrden_MouseDown(int button) {
    if (button == 2) port_->clearClipboard();
}

void FormLogic::Form_MouseMove() {
    m_.controls.setText(QStringLiteral("TxtAyuda"), QString());
    m_.controls.setText(QStringLiteral("TxtAyuda1"), QString());
}

void FormLogic::SSTab1_MouseMove() {
    Form_MouseMove();
    helpKey.clear();
}

void FormLogic::SSTab1_KeyPress() {
    helpKey.clear();
}

// ---- Buttons -------------------------------------------------------------------------

void FormLogic::leaveForm() {
    callHook(m_.hooks.BorraCasCoef);
    if (closeForm) closeForm();
}

void FormLogic::CmdCancelar_Click() {
    if (gbHistorico) {
        if (!persistence.SalirVistaEnviada || persistence.SalirVistaEnviada()) leaveForm();
        return;
    }
    if (m_.state.bModificado) {
        const int r =
            MsgBox(QStringLiteral("¿El formulario ha sido modificado, desea guardar los cambios?"),
                   vbYesNoCancel | vbQuestion, m_.caption);
        if (r == vbCancel) return;
        m_.state.bSalirAlGrabar = true;
        if (r == vbYes) {
            // The save closes the form itself when it ends (unloadForm).
            CmdGrabar_Click();
            return;
        }
    }
    leaveForm();
}

void FormLogic::CmdGrabar_Click() {
    if (persistence.CmdGrabar_Click) persistence.CmdGrabar_Click();
}

void FormLogic::cmdValidar_Click() {
    if (persistence.cmdValidar_Click)
        persistence.cmdValidar_Click();
    else
        callHook(m_.hooks.ValidaTodo, QStringLiteral("0"));
}

// ---- Fee-receipt working copies ---------------------------------------------------

namespace {
// The rows a copy made. Its rows of the same key are skipped by the copy
// itself; a copy that did not run leaves the list of the stored
// declaration unread, which its Grabar would then store as empty.
int copiedRows(const ExecResult& r) {
    if (!r.ok) throw DbError(r.errorNumber, r.description);
    return r.rowsAffected;
}
}  // namespace

int FormLogic::copyFeeIssuers() {
    if (!db_) return 0;
    const QString cols = QStringLiteral(
        "(num_doc_ret, Des_Pat, Des_Mat, Des_No1, Des_No2, Tip_Retencion, tip_doc_ret, "
        "ruc_estado, ind_domicilio) SELECT num_doc_ret, Apellido_p, Apellido_m, Nombre_1, "
        "nombre_2, Tip_Retencion, tip_doc_ret, ruc_estado, ind_domicilio FROM ");
    QString sql;
    QVariantList args{gsRuc, gsPeriodo, gsFormulario};
    if (gbHistorico) {
        sql = QStringLiteral("INSERT OR IGNORE INTO TMPF985RDCAB ") + cols +
              QStringLiteral(
                  "hF985RDCAB WHERE tip_doc_d = 6 AND doc_id_d = ? AND periodo = ? "
                  "AND formulario = ? AND Correl = ?");
        args << gsCorrel;
    } else {
        sql = QStringLiteral("INSERT OR IGNORE INTO TMPF985RDCAB ") + cols +
              QStringLiteral(
                  "F985RDCAB WHERE tip_doc_d = 6 AND doc_id_d = ? AND periodo = ? "
                  "AND formulario = ? ORDER BY NUM_DOC_RET");
    }
    return copiedRows(db_->exec(sql, args, ExecMode::Skip));
}

void FormLogic::copyFeeReceipts() {
    if (!db_) return;
    // From 200412 the IES mark keeps only "1"; a missing form number is
    // stored as one blank.
    const QString ies = gsPeriodo < QLatin1String("200412")
                            ? QStringLiteral("ind_ies")
                            : QStringLiteral("CASE WHEN ind_ies = '1' THEN '1' ELSE '' END");
    const QString sql =
        QStringLiteral(
            "INSERT OR IGNORE INTO TMPF985RDDET (num_doc_ret, num_ser, num_rec, fec_emi, mto_rec, "
            "ind_rta, por_rta, mto_rta, ind_ies, por_ies, mto_ies, num_for, tip_doc_ret, "
            "Tip_Retencion) SELECT num_doc_ret, num_ser, num_rec, fec_emi, mto_rec, ind_rta, "
            "por_rta, mto_rta, ") +
        ies +
        QStringLiteral(
            ", por_ies, mto_ies, CASE WHEN ifnull(num_for, '') = '' THEN ' ' ELSE num_for END, "
            "tip_doc_ret, Tip_Retencion FROM F985RDDET WHERE tip_doc_d = 6 AND doc_id_d = ? AND "
            "periodo = ? AND formulario = ?");
    copiedRows(db_->exec(sql, {gsRuc, gsPeriodo, gsFormulario}, ExecMode::Skip));
}

int FormLogic::workerCount() const {
    if (!db_) return 0;
    return db_->scalar(QStringLiteral("SELECT COUNT(*) FROM TMPF985RDCAB")).toInt();
}

}  // namespace declaration
