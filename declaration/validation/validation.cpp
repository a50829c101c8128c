/*
 * Judges a filled declaration against the rules of its period, regime and answers. ValidaTodo
 * first has the model work out its balances, then runs the identification and question checks and
 * after them the rule groups, whose faults pass through Run::rule; the mode decides whether a
 * fault ends the run or is written down and the run goes on. In mode "0" the messages go to the
 * message file through a sink lent to the model for the run. ValIdent and ValPreguntas also answer
 * quietly which tab can be reached and which questions are still open, through the shared members
 * quiet_, answersOnly_, answering_, pending_ and failedFor_. installValidationHooks ties one
 * Validation object to the model's hooks.
 */
#include "declaration/validation/validation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/globals.h"
#include "core/renta.h"
#include "core/status_panels.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "platform/utilitario.h"

namespace declaration {

namespace {

using platform::trimBlanks;

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

bool isNumeric(const QString& text) {
    return platform::vb::IsNumeric(text);
}
// Text that cannot be read as a number counts as 0, so callers that must tell a blank from a zero
// test isNumeric first.
double readValue(const QString& text) {
    return platform::vb::CDbl(text).value_or(0.0);
}

// Regimes that carry the payment on account and the fourth-category
// withholdings (neither "Especial" nor "Régimen MYPE tributario").
bool withWithholdings(int regime) {
    return regime == renta::General || regime == renta::Amazonia || regime == renta::Frontera ||
           regime == renta::Convenio;
}

// Kept as UTF-8 bytes and converted at each use, since groupIgv1 needs the same text for the
// message box and for the rule.
const char* const kDeferral =
    "Señor Contribuyente, debe seleccionar obligatoriamente una opción 'SI' prorroga o 'NO' el "
    "pago del IGV, para continuar con su DDJJ.\n"
    "Si usted considera que cumple con los requisitos establecidos señale 'SI'. La KORVA "
    "evaluará la información y de corresponder procederá con la emisión de la Orden de Pago.";

// Shared by two rules of groupCuarta: a payment above its debt, and a payment where no debt
// stands.
const QString kCuartaExceso =
    QString::fromUtf8("El importe a pagar de 4ta categoría  tiene un exceso ");
const QString kIesExceso = QStringLiteral("El importe a pagar de IES tiene un exceso");
// Asked for from several branches of specialCredit, which differ in when the credit is due but not
// in the wording.
const QString kCredito172 = QStringLiteral("Ingrese el credito fiscal especial 172");

}  // namespace

// One run of ValidaTodo: the mode and the result so far.
struct Validation::Run {
    // Set once by ValidaTodo before the first rule; the groups never look at it and learn of the
    // mode only through the value rule() returns.
    bool silent = false;  // mode "2"
    bool result = true;
    Validation* self = nullptr;

    // The rule protocol: false when the run must end (mode "2").
    bool rule(bool condition, const QString& message) {
        // The condition states the fault, so true means the rule is broken. A broken rule in a run
        // that is not silent still returns true: the caller goes on, and one run gathers all the
        // faults. A group must therefore hand back false as soon as it gets it, or mode "2" would
        // run past its first failure.
        if (!condition) return true;
        result = false;
        // Leaves before gsMensaje and the sink are touched, so a silent run keeps the last message
        // as it was.
        if (silent) return false;
        gsMensaje = message;
        self->writeLine(message);
        return true;
    }
};

// A null port or lookup is replaced by a member of this object, so the checks below call both
// without a null test.
Validation::Validation(DeclarationModel& model, FormPort* port, DeclarationLookups* lookups)
    : model_(model), port_(port ? port : &nullPort_), lookups_(lookups ? lookups : &noLookups_) {}

// Outside a report run the sink may be empty; the lines then gather in the model's reportLines.
// ValIdent and ValPreguntas write through here as well, which keeps their messages in the same
// place and order as those of the rules.
void Validation::writeLine(const QString& message) {
    if (model_.writeMessageLine)
        model_.writeMessageLine(message);
    else
        model_.reportLines.append(message);
}

// Tells whether the box to pay holds more than the box of the debt. A blank or unreadable box on
// either side is no excess, so callers need a separate rule for a payment without a debt. With a
// debt of 500, paying 600 exceeds it. With a debt of -200, the exact text "0" is accepted although
// 0 is greater than -200, because nothing is owed.
bool Validation::toPayExceeds(int debt, int pay) const {
    const QString& d = model_.text(debt);
    const QString& p = model_.text(pay);
    if (!isNumeric(d) || !isNumeric(p)) return false;
    const double debtValue = readValue(d);
    if (debtValue < 0 && p == QLatin1String("0")) return false;
    return readValue(p) > debtValue;
}

// ---- ValidaTodo ---------------------------------------------------------------------------

bool Validation::ValidaTodo(const QString& modo) {
    // With no concept ticked the whole declaration is checked; otherwise just the ticked parts
    // are. A single tick at index 1 leaves fRenta true and the other four false.
    const CheckGroup& chk = model_.answers.chkConcepto;
    bool flags[5];
    const bool none = !chk.anyTicked();
    for (int i = 0; i < 5; ++i) flags[i] = none || chk.ticked(i);
    const bool fIgv = flags[0], fRenta = flags[1], fCuarta = flags[2], fIev = flags[3],
               fIvap = flags[4];

    // Must come before the rules: they read the model as this call leaves it, and it takes the
    // same five flags as the groups.
    model_.SaldoaPagar(fIgv, fRenta, fCuarta, fIev, fIvap);

    // Mode "0" reports to the file and mode "2" is silent. In another mode the rules still write
    // their lines, but to the sink the model already has, while ValIdent and ValPreguntas show
    // message boxes.
    Run run;
    run.self = this;
    run.silent = modo == QLatin1String("2");
    const bool report = modo == QLatin1String("0");

    // The checks and the rules write through the model's sink (ValConvenio
    // uses it too); in report mode it is the message file.
    auto savedSink = model_.writeMessageLine;
    // A file that cannot be created does not stop the run: MessageFile remembers the reason and
    // keeps the lines. gaMensajesRep is emptied first so that messages of an earlier run are not
    // taken for those of this one.
    if (report) {
        gsArchivoRep = gsSysPath + QStringLiteral("Mens.txt");
        gaMensajesRep.clear();
        file_.open(gsArchivoRep);
        model_.state.iArcMens = 1;
        // The lambda holds this object's pointer, so it must not stay in the model after the run;
        // Restore below takes it out again.
        model_.writeMessageLine = [this](const QString& line) { file_.write(line); };
    }
    // Puts the caller's sink back on whatever way the function is left: a normal end, the early
    // return of a given-up run, or a database error thrown by ValIdent. It acts at the very end,
    // so the file's sink and iArcMens = 1 are still in place while the message window is open. In
    // the other modes it leaves the model alone.
    struct Restore {
        DeclarationModel& m;
        std::function<void(const QString&)> sink;
        bool active;
        ~Restore() {
            if (!active) return;
            m.writeMessageLine = std::move(sink);
            m.state.iArcMens = 0;
        }
    } restore{model_, savedSink, report};

    // The three checks are separate statements, not joined by &&, so a failure in the first does
    // not hide the messages of the others. Mode "2" skips them and judges by the rule groups
    // alone.
    if (!run.silent) {
        if (!ValIdent(modo)) run.result = false;
        if (!ValPreguntas(modo)) run.result = false;
        if (!model_.ValConvenio(modo)) run.result = false;
    }

    // The profit and loss question follows the state of the tab, not the income tax concept, so it
    // can be checked even when fRenta is false.
    const bool tabRenta = model_.controls.get(tabName("SSTab1", 2)).enabled;
    // A group returns false only in mode "2", where && then stops the chain. In the other modes
    // every selected group runs, and the order written here is the order of the messages. That is
    // why IGV, IEV and income tax come in several groups: their later rules are to be reported
    // after those of other taxes. The payment form and the 2008 rules run whatever concept is
    // ticked.
    const bool completed =
        (!fIgv || groupIgv1(run)) && (!fIvap || groupIvap(run)) && (!fRenta || groupRenta1(run)) &&
        (!fIev || groupIev1(run)) && (!fIgv || groupIgv2(run)) && (!fRenta || groupRenta2(run)) &&
        (!fCuarta || groupCuarta(run)) && (!fIev || groupIev2(run)) &&
        (!tabRenta || groupEstadoGanancias(run)) && (!fRenta || groupRenta3(run)) &&
        groupFormaPago(run) && groupCuarta2008(run);
    if (!completed) return false;  // mode "2": the first failure ends the run
    // A silent run that gets this far has broken no rule, since a broken one would have ended the
    // chain; the result is still true.
    if (run.silent) return run.result;

    // The file is closed before its failure is asked for, because close() flushes and a full disk
    // may show only then. The lines stay available after closing.
    if (report) {
        file_.close();
        if (!file_.failure().isEmpty()) {
            // The run still shows its messages: the window takes them from here.
            gaMensajesRep = file_.lines();
            platform::MsgBox(u8("No se pudo grabar el archivo de mensajes ") + file_.path() +
                                 QStringLiteral(" : ") + file_.failure(),
                             platform::vbCritical, model_.caption);
        }
    }
    // Takes in the identification, question and agreement checks as well as the rules, so the good
    // news is given only when none of them failed.
    if (run.result) {
        platform::MsgBox(u8("La información de la declaración no presenta inconsistencias."),
                         platform::vbExclamation | platform::vbOKOnly, QStringLiteral("Mensaje"));
    } else {
        port_->showModal(ModalWindow::FrmConsist);
    }
    return run.result;
}

// ---- IGV, rice IGV, IVAP and IEV ------------------------------------------------------------

bool Validation::groupIgv1(Run& run) {
    const Answers& a = model_.answers;
    const FormState& st = model_.state;
    // Periods are texts of the form YYYYMM, so comparing them as texts orders them by date:
    // "200312" comes before "200401". The comparisons in this file rely on the fixed six digits.
    const QString& p = gsPeriodo;
    const int regime = a.optRenta.chosen();
    const bool from200308 = p >= QLatin1String("200308");

    // An exempt taxpayer need not fill box 100. The answer counts from 200701 on and just for
    // these two regimes; given under another regime it releases nothing.
    const bool exempt = p >= QLatin1String("200701") &&
                        (regime == renta::General || regime == renta::Convenio) &&
                        a.optExonerado.is(Si);
    if (!run.rule(empty(100) && !exempt, QStringLiteral("Ingrese la Casilla 100"))) return false;
    // The two boxes are compared as soon as one of them is filled; with both blank there is
    // nothing to compare. The same pattern serves the other pairs below.
    if (!run.rule(!(empty(101) && empty(125)) && vale(125) > vale(101),
                  QStringLiteral("La Casilla 125 no puede ser mayor que la Casilla 101")))
        return false;
    if (!run.rule(!(empty(124) && empty(100)) && vale(124) > vale(100),
                  QStringLiteral("La Casilla 124 no puede ser mayor que la Casilla 100")))
        return false;
    // For boxes 105 and 109 the answer counts from 200701 on, while the rule on coefficient 173
    // further down takes it in every period.
    const bool gra = p >= QLatin1String("200701") && a.optGra.is(Si);
    if (!run.rule(gra && empty(105), QStringLiteral("Ingrese la casilla 105"))) return false;
    if (!run.rule(gra && empty(109), QStringLiteral("Ingrese la casilla 109"))) return false;
    if (!run.rule(!empty(124) && empty(125), QStringLiteral("Ingrese la Casilla 125")))
        return false;

    // A blank box 125 is left to the rule above, which asks for it when box 124 is filled. The
    // limits are read from the form's state, not worked out here.
    const QString& t125 = model_.text(125);
    if (isNumeric(t125)) {
        const double x = readValue(t125);
        // Sizes are compared without their signs, so a negative box is held to the same band. With
        // limits of 90 and 110, -100 passes, while 80 and -120 fail; the limits themselves are
        // accepted.
        const bool outside =
            std::abs(x) > std::abs(st.dTopeMax125) || std::abs(st.dTopeMin125) > std::abs(x);
        const QString pattern = QStringLiteral("###,###,###,##0");
        // The message carries the factors and limits in force, so the user sees the band in
        // numbers. It is put together even when the box passes, as the rule takes it as an
        // argument.
        const QString message =
            QStringLiteral("La casilla 125 no puede ser mayor a la (casilla 124) *") +
            platform::valueText(st.dFactorMax125) + QStringLiteral(" =") +
            platform::vb::Format(st.dTopeMax125, pattern) +
            QStringLiteral(" ni menor a la (casilla 124) *") +
            platform::valueText(st.dFactorMin125) + QStringLiteral(" =") +
            platform::vb::Format(st.dTopeMin125, pattern);
        if (!run.rule(outside, message)) return false;
    }

    if (!run.rule(from200308 && !(empty(103) && empty(101)) && vale(103) > vale(101),
                  QStringLiteral("La Casilla 103 no puede ser mayor que la Casilla 101")))
        return false;
    // For the periods 200308 to 200401, both included, the check also renames a label on the form.
    // This happens in whichever mode the run is, before the rule is judged and whether or not it
    // is broken.
    if (from200308 && p <= QLatin1String("200401") && !(empty(125) && empty(128))) {
        model_.controls.setCaption(
            QStringLiteral("lblCompras(1)"),
            QStringLiteral("Ventas Netas  (incluye las asumidas por el estado)"));
        if (!run.rule(vale(128) > vale(125),
                      QStringLiteral("La Casilla 128 no puede ser mayor que la Casilla 125")))
            return false;
    }
    if (!run.rule(from200308 && !(empty(161) && empty(163)) && vale(163) > vale(161),
                  QStringLiteral("La Casilla 163 no puede ser mayor que la Casilla 161")))
        return false;
    const bool allEmpty = empty(101) && empty(103) && empty(125) && empty(128);
    if (!run.rule(from200308 && !allEmpty && (vale(125) - vale(128)) > (vale(101) - vale(103)),
                  QStringLiteral("La suma de las Casillas 101 y 103 no puede ser mayor que la "
                                 "suma de las Casillas 125 y 128")))
        return false;
    // FaltanCasillas gives a single message for the first box lacking its detail. A user with
    // several such boxes learns of the next one in the following run.
    if (from200308) {
        const QString missing = FaltanCasillas();
        if (!run.rule(!missing.isEmpty(), missing)) return false;
    }
    if (!run.rule(a.optArroz.is(Si) && empty(180), QStringLiteral("Ingrese la Casilla 180")))
        return false;
    if (!specialCredit(run)) return false;
    if (!run.rule(a.optGra.is(Si) && empty(173), QStringLiteral("Ingrese Coeficiente 173")))
        return false;
    if (!run.rule(a.optClientes.is(Si) && empty(179),
                  QStringLiteral("Ingrese las retenciones del período")))
        return false;
    // An empty entry (no detail lists) finds no voucher of amount 0.
    const auto montoCero = [this](const char* tipo) {
        return model_.hooks.MontoCero && model_.hooks.MontoCero(QLatin1String(tipo));
    };
    if (!run.rule(a.optClientes.is(Si) && montoCero("R"),
                  u8("El importe del comprobante de retención debe ser mayor o igual a 0.01")))
        return false;
    if (!run.rule(a.optProveedor.is(Si) && empty(171), u8("Ingrese las percepciones del período")))
        return false;
    if (!run.rule(a.optProveedor.is(Si) && montoCero("P"),
                  u8("El importe del comprobante de percepción debe ser mayor o igual a 0.01")))
        return false;
    if (!run.rule(toPayExceeds(188, 189),
                  QStringLiteral("El importe a pagar de IGV Cta Propia tiene un exceso")))
        return false;

    if (p >= QLatin1String("201702")) {
        const QString& d = model_.text(188);
        const QString& q = model_.text(189);
        // Asks for the deferral answer when less is paid than owed: with 1000 in box 188 and 400
        // in box 189 and no answer yet, the rule is broken. Paying the debt in full raises no
        // question, and neither does the text "0" against a negative debt, the same exception that
        // toPayExceeds makes.
        const bool deferral = isNumeric(d) && isNumeric(q) &&
                              !(readValue(d) < 0 && q == QLatin1String("0")) &&
                              readValue(q) < readValue(d) && !a.optIgvJusto.answered();
        if (deferral) {
            // Shown in both modes, before the protocol.
            platform::MsgBox(u8(kDeferral), platform::vbCritical | platform::vbOKOnly,
                             kProductTitle);
            if (!run.rule(true, u8(kDeferral))) return false;
        }
    }
    return run.rule(toPayExceeds(196, 195),
                    QStringLiteral("El importe a pagar de IGV - Productor agrario de arroz tiene "
                                   "un exceso"));
}

bool Validation::specialCredit(Run& run) {
    // Box 172 matters under the Amazonia regime alone, and not when gbFrontera is set. A filled
    // box is held to two ceilings; an empty one is asked for according to the place and the
    // period. Each path gives at most one message.
    if (model_.answers.optRenta.chosen() != renta::Amazonia || gbFrontera) return true;
    const QString& p = gsPeriodo;
    if (!empty(172)) {
        const double v172 = vale(172);
        // The first ceiling is box 131 less box 178, never below zero. With 900 and 300 the credit
        // may reach 600; with 300 and 500 the ceiling is 0, and the message says that the box
        // should be zero instead of naming a difference.
        const double d = std::max(0.0, vale(131) - vale(178));
        if (v172 > d) {
            return run.rule(true, d != 0 ? QStringLiteral("Credito fiscal especial 172 mayor a la "
                                                          "Casilla 131 - la Casilla 178")
                                         : u8("La casilla 172 debería ser cero porque la "
                                              "diferencia entre las casillas 131 y 178 es menor o "
                                              "igual a cero"));
        }
        // The second ceiling is a share of box 161, a quarter in zone 1 and half elsewhere: 1000
        // in the box allows 250 or 500. It is tried only when the first ceiling holds. A box 161
        // of zero or less gives a limit of 0 and a wording of its own.
        const double b = std::max(0.0, vale(161));
        const bool zone1 = gyZona == 1;
        const double limit = b * (zone1 ? 0.25 : 0.5);
        if (v172 <= limit) return true;
        if (b == 0)
            return run.rule(true, u8("Credito fiscal especial 172 debería ser cero porque la "
                                     "casilla 161 es menor a cero"));
        return run.rule(true, zone1 ? QStringLiteral("Credito fiscal especial 172 no puede ser "
                                                     "mayor al 25% de la casilla 161 para "
                                                     "contribuyentes de la zona 1")
                                    : QStringLiteral("Credito fiscal especial 172 no puede ser "
                                                     "mayor al 50% de la casilla 161 para "
                                                     "contribuyentes de la zona 2"));
    }
    // From here on box 172 is empty. In the periods 200707 to 201106 it is asked for unless the
    // model lists the place among the excluded ones.
    const QString code = trimBlanks(model_.location.lblUbigeo);
    if (p >= QLatin1String("200707") && p <= QLatin1String("201106"))
        return run.rule(!model_.UbigeosExcluidos_CF(code), kCredito172);
    // Tells that the place counts only from a later date, in place of asking for a credit the
    // period does not yet give.
    const auto notYet = [&](const char* since) {
        return QStringLiteral("El UBIGEO: ") + code + QStringLiteral("-") +
               model_.location.DesUbigeo + QStringLiteral(" ingresado es vigente a partir de ") +
               QLatin1String(since);
    };
    // Periods 200707 to 201106 have already returned above, so for this place the test on 201101
    // parts the periods up to 200706, which get the "not yet" message, from those of 201107 on,
    // which are asked for the credit.
    if (code == QLatin1String("050408"))
        return run.rule(true,
                        p >= QLatin1String("201101") ? kCredito172 : notYet("Enero de 2011."));
    if (code == QLatin1String("211210"))
        return run.rule(true, p >= QLatin1String("200505") ? kCredito172 : notYet("Mayo de 2005."));
    // Any other place is asked for the credit, whatever the period.
    return run.rule(true, kCredito172);
}

bool Validation::groupIvap(Run& run) {
    // Box 340 depends on the answer, whereas 345 is asked for as soon as there is a debt in 344,
    // even when the question was answered otherwise.
    if (!run.rule(model_.answers.optIvap.is(Si) && empty(340),
                  QStringLiteral("Ingrese la Casilla 340")))
        return false;
    if (!run.rule(!empty(344) && empty(345), QStringLiteral("Ingrese la Casilla 345")))
        return false;
    return run.rule(toPayExceeds(344, 345),
                    QStringLiteral("El importe a pagar de IVAP tiene un exceso"));
}

bool Validation::groupIev1(Run& run) {
    const Answers& a = model_.answers;
    // Without a "Si" none of the IEV boxes is looked at here, so amounts left in them are not
    // reported.
    if (!a.optIev.is(Si)) return true;
    if (!run.rule(empty(190), QStringLiteral("Ingrese la Casilla 190"))) return false;
    if (!run.rule(a.optLiq.is(Si) && empty(192), QStringLiteral("Ingrese la Casilla 192")))
        return false;
    return run.rule(toPayExceeds(384, 385),
                    QStringLiteral("El importe a pagar de IEV tiene un exceso"));
}

bool Validation::groupIgv2(Run& run) {
    // The amount to pay must be written even when it is nothing: a blank box fails where a typed 0
    // passes this rule. For rice producers the same goes for box 195.
    if (!run.rule(empty(189), QStringLiteral("Ingrese la Casilla 189"))) return false;
    return run.rule(model_.answers.optArroz.is(Si) && empty(195),
                    QStringLiteral("Ingrese la Casilla 195"));
}

bool Validation::groupIev2(Run& run) {
    // The period as the period box shows it ("MM/YYYY").
    const QString shown = model_.controls.text(QStringLiteral("MkePeriodo"));
    // Turns the shown text into the YYYYMM form, so "07/2005" becomes "200507". The period box is
    // read here, not gsPeriodo.
    const QString periodo = shown.right(4) + shown.left(2);
    return run.rule(
        periodo >= QLatin1String("200011") && empty(385) && model_.answers.optIev.is(Si),
        QStringLiteral("Ingrese la Casilla 385"));
}

// ---- Income tax -----------------------------------------------------------------------------

bool Validation::groupRenta1(Run& run) {
    const Answers& a = model_.answers;
    const QString& p = gsPeriodo;
    const int regime = a.optRenta.chosen();
    const bool general = withWithholdings(regime);
    // The choice in Opt_A decides which box is due, 380 or 315, and counts only for periods before
    // 201208.
    const bool before201208 = p < QLatin1String("201208");

    if (!run.rule(p >= QLatin1String("200602") && a.optTercera.is(Si) && empty(326),
                  u8("Ingrese las retenciones de tercera del período")))
        return false;
    if (!run.rule(general && before201208 && a.Opt_A.is(1) && empty(380),
                  QStringLiteral("Ingrese la Casilla 380")))
        return false;
    if (!run.rule(general && before201208 && a.Opt_A.is(2) && empty(315),
                  QStringLiteral("Ingrese la Casilla 315")))
        return false;
    // The same test as in groupIgv1, so one answer releases box 100 there and box 301 here.
    const bool exempt = p >= QLatin1String("200701") &&
                        (regime == renta::General || regime == renta::Convenio) &&
                        a.optExonerado.is(Si);
    const QString ingrese301 = QStringLiteral("Ingrese la Casilla 301");
    if (!run.rule(general && empty(301) && !exempt, ingrese301)) return false;
    if (!run.rule(regime == renta::Mype && empty(301), ingrese301)) return false;
    // The rest, on the activity, the supplies and the area, concerns the "Especial" regime alone.
    if (regime != renta::Especial) return true;

    if (!run.rule(empty(301), ingrese301)) return false;
    const QString actividad =
        QStringLiteral("Indique si realiza exclusivamente actividades de comercio y/o industria");
    // The activity is asked for in two spans of time that do not overlap, 200701 to 200809 here
    // and 200401 to 200612 below, so a run never reports it twice.
    if (!run.rule(
            p >= QLatin1String("200701") && p <= QLatin1String("200809") && !a.optAct.answered(),
            actividad))
        return false;
    if (p < QLatin1String("200401") || p > QLatin1String("200612")) return true;
    if (!run.rule(!a.optAct.answered(), actividad)) return false;
    if (!run.rule(!a.optSum.answered(), u8("Indique si tiene número de medidor o suministro")))
        return false;
    // Val gives 0 for a text without a leading number, so an answer of the hook that holds no
    // number counts as no supply at all.
    if (!run.rule(a.optSum.is(Si) && platform::vb::Val(callHook(model_.hooks.NumSuministros)) <= 0,
                  u8("Debe ingresar por lo menos un número de suministro o medidor")))
        return false;
    // A lone decimal point is what may be left of a number half typed; it counts as no area.
    const QString area = trimBlanks(model_.text(516));
    if (!run.rule(empty(516) || area == QLatin1String("."),
                  u8("Debe ingresar el área de la(s) unidade(s) de Explotación en metros "
                     "cuadrados")))
        return false;
    // Compared as texts: the box shows "0.50" for an area below 1.
    return run.rule(area < QLatin1String("1"),
                    u8("El área de la(s) unidade(s) de Explotación debe ser mayor o igual a 1"));
}

bool Validation::groupRenta2(Run& run) {
    // Required under every regime, and also when no regime is chosen; just the comparison with box
    // 324 further down depends on the regime.
    if (!run.rule(empty(307), QStringLiteral("Ingrese la Casilla 307"))) return false;
    // Excess payments that add up to less than nothing make no credit: box
    // 336 shows 0 for them.
    if (!run.rule(model_.excessPaymentsBoxOpen() &&
                      platform::vb::CDbl(model_.hooks.excessPaymentsTotal()).value_or(0) < 0,
                  QStringLiteral("El total de los pagos a cuenta en exceso de la Casilla 336 "
                                 "no puede ser negativo")))
        return false;
    // Both comparisons are of the same two boxes and differ in the name the message gives the tax.
    // Without a regime there is no name to give; ValPreguntas reports the missing regime.
    const int regime = model_.answers.optRenta.chosen();
    if (regime < 0) return true;
    if (regime != renta::Especial)
        return run.rule(toPayExceeds(324, 307),
                        QStringLiteral("El importe a pagar de Renta 3ra tiene un exceso "));
    return run.rule(toPayExceeds(324, 307),
                    QStringLiteral("El importe a pagar de RER tiene un exceso "));
}

bool Validation::groupEstadoGanancias(Run& run) {
    const Answers& a = model_.answers;
    const QString& p = gsPeriodo;
    const QString message = u8("Falta seleccionar la respuesta de Estado de Ganancias y Pérdidas");
    const QString month = p.right(2);
    const bool unanswered = !a.OptConv.answered();
    // From 2013 on, May, June and July are decided wholly by the fields of the resolution frame
    // and return here. The other periods go by the four month flags below.
    if (p >= QLatin1String("201301") &&
        (month == QLatin1String("05") || month == QLatin1String("06") ||
         month == QLatin1String("07"))) {
        // The question counts only while its frame is visible. Under the Mype regime it is asked
        // for just when OptLimite is "Si"; the other regimes need no such answer.
        const bool visible = model_.controls.get(QStringLiteral("frmResolucion")).visible;
        return run.rule(visible && (a.optRenta.chosen() != renta::Mype || a.OptLimite.is(Si)) &&
                            a.OptResSusRenta.is(No) && unanswered,
                        message);
    }
    if (!run.rule((gbEstGanMarzo || gbEstGanJunio) && unanswered, message)) return false;
    return run.rule((gbEstGanAbril || gbEstGanJulio) && unanswered, message);
}

bool Validation::groupRenta3(Run& run) {
    const Answers& a = model_.answers;
    const QString& p = gsPeriodo;
    // The resolution's data are due in the months 02 to 07 of the periods from 201301 on, when the
    // frame is visible and the suspension was answered "Si". The last rule of the group stands
    // outside this block and runs in other months too.
    const int month = p.right(2).toInt();
    if (p >= QLatin1String("201301") && month >= 2 && month <= 7 &&
        model_.controls.get(QStringLiteral("frmResolucion")).visible && a.OptResSusRenta.is(Si)) {
        const QString numero = model_.controls.text(QStringLiteral("txtNumeroRI"));
        const QString fecha = model_.controls.text(QStringLiteral("mkefecnot"));
        const QString coef = model_.controls.text(QStringLiteral("txtcoefsus"));
        platform::Utilitario* util = platform::goUtilitario();
        // A first, wide test of the date that shares its message with the blank number and
        // coefficient. The narrow limits, 22/03/2013 and today, are tested at the end of the
        // block.
        const bool dateOk =
            util->RangoFecha(fecha, QStringLiteral("01/01/1850"), QStringLiteral("01/01/2500"));
        if (!run.rule(trimBlanks(numero).isEmpty() || trimBlanks(coef).isEmpty() || !dateOk,
                      u8("El ingreso de los datos de la RI, Fecha de Notificación y coeficiente "
                         "con el cual la KORVA le aprobó la solicitud de suspensión de pagos son "
                         "obligatorios")))
            return false;
        // Both ends are accepted: "0.0050" reads as 0.005 and passes, "0.0051" does not. A blank
        // coefficient reads as 0, so in a reporting run it breaks this rule besides the one above.
        const double c = platform::vb::Val(coef);
        if (!run.rule(c < 0.0001 || c > 0.005,
                      QStringLiteral("Deberá aceptar el ingreso de un coeficiente que va desde "
                                     "0.0001 hasta 0.0050")))
            return false;
        // Counts the characters as they stand in the field, blanks included, while the rule above
        // trims them first.
        if (!run.rule(numero.size() < 13, u8("Número de Resolución incompleto"))) return false;
        // Reorders DD/MM/YYYY into YYYYMMDD so that texts compare by date: "22/03/2013" gives
        // "20130322", the first day accepted.
        const QString ymd = fecha.mid(6, 4) + fecha.mid(3, 2) + fecha.mid(0, 2);
        if (!run.rule(!ValidaFechaActual(fecha) || ymd < QLatin1String("20130322"),
                      QStringLiteral("La fecha de la RI no puede ser anterior al 22/03/2013 ni "
                                     "mayor a la fecha del sistema")))
            return false;
    }
    return run.rule(
        p >= QLatin1String("201701") && a.optRenta.is(renta::Mype) && !a.OptLimite.answered(),
        u8("Debe indicar su Límite de Ingresos Anuales "));
}

// ---- Fourth category, IES and payment form --------------------------------------------------

bool Validation::groupCuarta(Run& run) {
    const QString& p = gsPeriodo;
    const bool general = withWithholdings(model_.answers.optRenta.chosen());
    FormHooks& h = model_.hooks;
    // The hooks over the lists of receipts and workers are asked only under a regime with
    // fourth-category withholdings; the box rules that follow partly apply to the others as well.
    if (general) {
        if (!run.rule(!callHook(h.ValGrillaRec),
                      u8("La fecha de emisión de uno o más recibos no es válida")))
            return false;
        if (p >= QLatin1String("200101")) {
            // An empty text means that no worker failed; otherwise it names the worker and goes
            // into the message.
            const QString t = callHook(h.ValGrillaAnt);
            if (!t.isEmpty()) {
                // Stands before the rule because in mode "2" the rule ends the run and nothing
                // after it is reached. The rules further down then see the boxes as cleared, so a
                // box 379 wiped here can be asked for again below.
                Blanqueo();  // also on a save
                if (!run.rule(true, u8("Verifique las retenciones del trabajador con RUC: ") + t))
                    return false;
            }
        }
        const QString t = callHook(h.ValTasaAnt);
        if (!run.rule(!t.isEmpty(),
                      u8("Verifique el porcentaje de IES del trabajador con RUC: ") + t))
            return false;
    }
    // Either of the two boxes, 371 or 375, is enough to make box 379 due. The IES rule that
    // follows has the same shape but ends with period 200411.
    if (!run.rule(!(empty(371) && empty(375)) && general && empty(379),
                  QStringLiteral("Ingrese la Casilla 379")))
        return false;
    if (!run.rule(
            p < QLatin1String("200412") && !(empty(542) && empty(546)) && general && empty(551),
            QStringLiteral("Ingrese la Casilla 551")))
        return false;
    if (!run.rule(toPayExceeds(375, 379), kCuartaExceso)) return false;
    const QString& t379 = model_.text(379);
    // Covers what toPayExceeds lets through, a payment with no debt beside it: with box 375 blank
    // and 50 in box 379 the rule above holds and this one is broken. The IES pair below works the
    // same way.
    if (!run.rule(isNumeric(t379) && empty(375) && readValue(t379) > 0, kCuartaExceso))
        return false;
    if (!run.rule(toPayExceeds(546, 551), kIesExceso)) return false;
    const QString& t551 = model_.text(551);
    return run.rule(isNumeric(t551) && empty(546) && readValue(t551) > 0, kIesExceso);
}

bool Validation::groupFormaPago(Run& run) {
    const PaymentForm& f = model_.FormaDePagoMXR;
    // Only "E" and "C" count as a form of payment; any other value, an empty one included, is
    // reported as missing. For "E" nothing further is checked.
    const bool cash = f.TipoPago == QLatin1String("E");
    const bool cheque = f.TipoPago == QLatin1String("C");
    if (!cash && !cheque) return run.rule(true, QStringLiteral("Ingrese la Forma de pago"));
    if (!cheque) return true;
    if (!run.rule(trimBlanks(f.CodBanco) == QLatin1String("XX"),
                  QStringLiteral("Ingrese el banco")))
        return false;
    const QString numero = trimBlanks(f.NroCheque);
    // An absent number and a zero number get different messages. Text that is not numeric is not
    // judged by the zero rule.
    if (numero.isEmpty()) {
        if (!run.rule(true, u8("Ingrese el Número del cheque"))) return false;
    } else if (!run.rule(isNumeric(numero) && platform::vb::Val(numero) == 0,
                         u8("Número del cheque no puede ser cero"))) {
        return false;
    }
    const QString monto = trimBlanks(f.Monto);
    return run.rule(monto.isEmpty() || monto == QLatin1String("0"),
                    QStringLiteral("No puede girar un cheque con monto cero"));
}

bool Validation::groupCuarta2008(Run& run) {
    // The tick itself is tested, not the flag fCuarta of ValidaTodo: with nothing ticked that flag
    // is true, and every ordinary declaration from 200801 on would be refused.
    if (gsPeriodo < QLatin1String("200801")) return true;
    if (!run.rule(model_.answers.chkConcepto.ticked(2),
                  u8("No puede rectificar retenciones de 4ta para este período")))
        return false;
    return run.rule(!empty(320) && !empty(547),
                    u8("No puede ingresar retenciones de 4ta para este período"));
}

// ---- FaltanCasillas and Blanqueo ------------------------------------------------------------

QString Validation::FaltanCasillas() {
    // The rows are a copy, so sorting them does not disturb the lookup. Sorting by main box makes
    // the lowest box lacking detail the one reported; the stable sort leaves rows of one box in
    // the order they came.
    QList<AssistantRow> rows = lookups_->assistantRows();
    std::stable_sort(rows.begin(), rows.end(), [](const AssistantRow& x, const AssistantRow& y) {
        return x.mainBox < y.mainBox;
    });
    for (const AssistantRow& row : rows) {
        if (!model_.hasBox(row.mainBox)) continue;  // not a box of this form
        if (model_.text(row.mainBox).isEmpty()) continue;
        QString joined;
        // The range keeps the index into gaCasAsisIgv between 200 and 499; other numbers add
        // nothing. The texts are joined only to see whether something was entered: one filled box
        // is enough, while a row with no number in the range leaves the text blank and reports its
        // main box.
        for (int sub : row.subBoxes) {
            if (sub >= 200 && sub <= 499) joined += gaCasAsisIgv[static_cast<size_t>(sub)];
        }
        if (trimBlanks(joined).isEmpty())
            return QStringLiteral("Ingrese el detalle de la Casilla ") +
                   QString::number(row.mainBox);
    }
    return {};
}

// Empties the boxes worked out for payment. A declaration that rectifies nothing has them cleared
// for all the taxes listed; otherwise only the boxes of the ticked concepts go, and with no tick
// nothing is cleared.
void Validation::Blanqueo() {
    const Answers& a = model_.answers;
    // From 202003 on box 336 is cleared in the place of box 306.
    const bool from202003 = gsPeriodo >= QLatin1String("202003");
    const QString b306 = from202003 ? QStringLiteral("336") : QStringLiteral("306");
    QString list;
    if (a.OptRectifica.is(No)) {
        list = QStringLiteral("145185187189381383385303305") + b306 +
               QStringLiteral("307317319311372374379199197195543545551");
    } else {
        // The position in the array is the concept's index, so the order must follow the ticks:
        // IGV, income tax, fourth category, IEV. The fifth concept has no boxes here. Each list is
        // put in front of the earlier ones, so with ticks 0 and 1 the income tax boxes are cleared
        // before those of IGV.
        const QString lists[4] = {
            QStringLiteral("145185187189"),
            QStringLiteral("303305") + b306 + QStringLiteral("307317319311"),
            QStringLiteral("372374379543545551"),
            QStringLiteral("381383385"),
        };
        for (int i = 0; i < 4; ++i)
            if (a.chkConcepto.ticked(i)) list = lists[i] + list;
    }
    // The list is box numbers of three digits run together: "145185187" gives 145, 185 and 187. A
    // box number of another length would shift all those after it.
    for (qsizetype i = 0; i + 3 <= list.size(); i += 3) model_.setText(list.mid(i, 3).toInt(), {});
}

// ---- Identification and questions -----------------------------------------------------------

namespace {

// A failing check of ValIdent / ValPreguntas: false when the check must
// answer at once (interactive mode).
struct CheckRun {
    // A reference, so the object must not outlive the call whose mode it was given; both checks
    // make it as a local.
    const QString& modo;
    DeclarationModel& model;
    FormPort* port;
    Validation* self;
    std::function<void(const QString&)> write;
    bool ok = true;
    // Asked only whether a check fails: nothing is shown, written or
    // selected; `held` tells whether the failure takes the identification
    // tab back to the front.
    bool quiet = false;
    bool* held = nullptr;

    // Every mode but "0" counts as interactive here. Mode "2" does not reach these checks from
    // ValidaTodo.
    bool interactive() const { return modo != QLatin1String("0"); }

    // The result tells the caller whether to go on: true in report mode, where the message is
    // written and the next check follows; false in interactive mode after the message box, and
    // false in quiet mode. In each case ok is cleared, so the method's own result is right even
    // when it runs to its end.
    bool fail(const QString& message, bool tab, std::optional<Control> focus, bool focusInIdent) {
        if (quiet) {
            ok = false;
            if (held) *held = tab;
            return false;
        }
        // The tab comes to the front before the message, so the user sees the questions behind it.
        // Report mode does this too.
        if (tab) port->selectTab(TabStrip::SSTab1, 0);
        gsMensaje = message;
        ok = false;
        if (interactive()) {
            platform::MsgBox(gsMensaje, platform::vbCritical, model.caption);
            // Only ValIdent asks for this. The tab is selected again after the message box closes,
            // because the field that gets the focus stands on it.
            if (focusInIdent) {
                if (tab) port->selectTab(TabStrip::SSTab1, 0);
                if (focus) port->focusControl(*focus);
            }
            return false;
        }
        write(gsMensaje);
        return true;
    }
};

}  // namespace

// Checks who declares and for which period, then two answers that depend on the regime.
// Interactive and quiet calls end at the first failure, so the order below decides which message
// the user gets; report mode goes through the checks and returns false at the end if one of them
// failed.
bool Validation::ValIdent(const QString& modo) {
    CheckRun c{modo, model_, port_, this, [this](const QString& m) { writeLine(m); }};
    c.quiet = quiet_;
    c.held = &held_;
    const Answers& a = model_.answers;
    const ControlStates& ctl = model_.controls;
    const QString& p = gsPeriodo;
    const int regime = a.optRenta.chosen();
    // The list's entries begin with the 11 characters of the RUC; what follows them is cut off.
    const QString ruc = trimBlanks(ctl.text(QStringLiteral("CmbRuc")).left(11));
    const QString shown = trimBlanks(ctl.text(QStringLiteral("MkePeriodo")));
    const auto check = [&](bool condition, const QString& message, bool tab,
                           std::optional<Control> focus) {
        // The condition has been worked out by the time this runs, so a question noted by
        // unanswered() is matched with the very check it belongs to.
        noteFailure(condition);
        return !condition || c.fail(message, tab, focus, true);
    };

    // A period already saved is refused as it is typed; the quiet question
    // leaves the database alone.
    if (giModo == 1 && !quiet_) {
        bool exists = false;
        try {
            // The period goes to the lookup as YYYYMM: "03/2015" is asked for as "201503".
            exists = lookups_->declarationExists(ruc, shown.right(4) + shown.left(2), gsFormulario);
        } catch (const platform::DbError& e) {
            // A wait the user stopped, and inside a user's action any
            // failure, ends the action (Validar, Grabar): its guard tells it
            // once. Elsewhere it is shown as the SQL executor shows a
            // statement that cannot run.
            platform::endActionIfWaitGivenUp(e);
            if (platform::ActionScope::active()) throw;
            platform::MsgBox(QStringLiteral("Error Número : ") + QString::number(e.number()) +
                                 QLatin1Char('\n') + e.description(),
                             platform::vbCritical | platform::vbOKOnly,
                             QStringLiteral("Error al Ejecutar Sentencia SQL"));
            return false;
        }
        if (exists) {
            // Shown in both modes and never written to the message file.
            port_->selectTab(TabStrip::SSTab1, 0);
            core::statusPanels().setPanel(core::StatusPanel::Periodo,
                                          shown.left(2) + QLatin1Char('/') + shown.right(4));
            gsMensaje =
                u8("¡El formulario que desea ingresar ya existe, elija la opción Modificar "
                   "formularios o corrija el período!");
            platform::MsgBox(gsMensaje, platform::vbCritical, model_.caption);
            // When the period box is disabled the focus stays where it was.
            if (ctl.get(QStringLiteral("MkePeriodo")).enabled)
                port_->focusControl(Control::MkePeriodo);
            // Unlike a failure through check(), this one ends the method in report mode as well;
            // ValidaTodo then counts the identification as failed.
            return false;
        }
    }
    // answersOnly_ leaves out the checks of the RUC, the period and the receipts parameter, since
    // lastTabReached asks about the answers alone. In mode 1 the RUC comes from the list, in the
    // other modes from the typed field, hence the two checks.
    if (!check(!answersOnly_ && giModo != 1 &&
                   !platform::goUtilitario()->ValidaRuc(
                       trimBlanks(ctl.text(QStringLiteral("TxtNumRuc")))),
               u8("El RUC no es Válido!"), true, Control::TxtNumRuc))
        return false;
    if (!check(!answersOnly_ && giModo == 1 && ruc.isEmpty(),
               u8("¡Debe seleccionar un Contribuyente!"), true, Control::CmbRuc))
        return false;
    if (!check(!answersOnly_ && giModo != 2 &&
                   !platform::goUtilitario()->RangoPeriodo(ctl.text(QStringLiteral("MkePeriodo")),
                                                           platform::today()),
               u8("¡El Período tributario no es Válido!"), true, Control::MkePeriodo))
        return false;
    // A regime is refused for periods before it can be chosen: Amazonia and Frontera before
    // 199901, Mype before 201701. The focus goes to the period, which is the other way to mend the
    // clash.
    const QString regimen = QStringLiteral("Para este período no puede elegir este régimen");
    const bool before1999 = giModo == 1 && p < QLatin1String("199901");
    if (!check(before1999 && a.optRenta.is(renta::Amazonia), regimen, true, Control::MkePeriodo))
        return false;
    if (!check(before1999 && a.optRenta.is(renta::Frontera), regimen, true, Control::MkePeriodo))
        return false;
    if (!check(giModo == 1 && p < QLatin1String("201701") && a.optRenta.is(renta::Mype), regimen,
               true, Control::MkePeriodo))
        return false;
    // The text "-1" is treated as a receipts limit that is not set. It matters from 200101 on, and
    // no field can take the focus for it.
    if (!check(!answersOnly_ && p >= QLatin1String("200101") && gsTopeRecibo == QLatin1String("-1"),
               QStringLiteral("Actualize su parametro de retenciones"), true, std::nullopt))
        return false;
    // A rectification that closes the question (neither answer takes a
    // click) does not ask for it: the user could never give the answer.
    const bool terceraOffered =
        !a.OptRectifica.is(Si) || a.optTercera.enabled(No) || a.optTercera.enabled(Si);
    if (p >= QLatin1String("200602") && withWithholdings(regime)) {
        if (!check(terceraOffered && unanswered(kUnansweredTercera, !a.optTercera.answered()),
                   u8("Debe indicar si ha recibido Liquid. de Compra por ventas efectuadas, y le "
                      "han retenido por concepto del Impuesto a la renta de 3ra. Categoría"),
                   true, std::nullopt))
            return false;
        if (a.optTercera.is(Si)) {
            // The length of the formatted text is measured, not the amount. A positive total of 14
            // digits takes 14 digits, 4 commas and 2 parentheses, which makes 20 and passes; one
            // of 15 digits makes 21 and fails.
            const QString total = trimBlanks(platform::vb::Format(
                ctl.text(QStringLiteral("lblretencion(1)")), QStringLiteral("(#,###,###,##0)")));
            if (!check(total.size() > 20,
                       QStringLiteral("El total de retenciones de tercera es demasiado grande"),
                       false, std::nullopt))
                return false;
        }
    }
    // Here Mype is asked as well, although in the rules on boxes 100 and 301 the exemption has an
    // effect for General and Convenio alone.
    if (!check(
            p >= QLatin1String("200701") &&
                (regime == renta::General || regime == renta::Convenio || regime == renta::Mype) &&
                unanswered(kUnansweredExonerado, !a.optExonerado.answered()),
            u8("Debe indicar si está exonerado del Impuesto a la Renta y del I.G.V."), true,
            std::nullopt))
        return false;
    return c.ok;
}

// Follows the same protocol as ValIdent but never moves the focus to a field. The conditions pass
// through unanswered(), so that unansweredQuestions can tell which question made a check fail.
bool Validation::ValPreguntas(const QString& modo) {
    CheckRun c{modo, model_, port_, this, [this](const QString& m) { writeLine(m); }};
    c.quiet = quiet_;
    c.held = &held_;
    const Answers& a = model_.answers;
    const QString& p = gsPeriodo;
    const auto check = [&](bool condition, const char* message, bool tab) {
        noteFailure(condition);
        return !condition || c.fail(u8(message), tab, std::nullopt, false);
    };
    const bool rectifica = a.OptRectifica.is(Si);

    if (!check(unanswered(kUnansweredArroz, !a.optArroz.answered()),
               "Indique si es productor agrario de arroz", true))
        return false;
    if (!check(unanswered(kUnansweredRegime, !a.optRenta.answered()), "Indique el regimen de renta",
               true))
        return false;
    if (!check(p < QLatin1String("202101") && unanswered(kUnansweredDl885, !a.optDl885.answered()),
               "Indique si se ha acogido a la Ley 27360.", true))
        return false;
    // The place needs both its name and a code of at least 5 characters, and only these two
    // regimes ask for it.
    if (!check((a.optRenta.is(renta::Amazonia) || a.optRenta.is(renta::Frontera)) &&
                   unanswered(kUnansweredLocation,
                              trimBlanks(model_.location.DesUbigeo).isEmpty() ||
                                  trimBlanks(model_.location.lblUbigeo).size() < 5),
               "Ingrese ubigeo", true))
        return false;
    if (!check(unanswered(kUnansweredGra, !a.optGra.answered()),
               "Indique si ha realizado operaciones gravada", true))
        return false;
    if (!check(unanswered(kUnansweredAdqArroz, !a.optAdqArroz.answered()),
               "Especifique si ha adquirido productos a productores arroceros.", true))
        return false;
    if (!check(rectifica && unanswered(kUnansweredConcepto, !a.chkConcepto.anyTicked()),
               "Ingrese el concepto que rectifica", true))
        return false;
    // The withholdings' "Si" that the concepts ticked leave out is mended
    // by a tick as much as by the answer: like the concepts still to tick,
    // it holds back no tab for good.
    const bool sinIgv = rectifica && !a.chkConcepto.ticked(0);
    // This check and the two after it use the same question bit as the missing concept, so once
    // the concepts are taken as answered all four pass together. They ask for no change of tab.
    if (!check(unanswered(kUnansweredConcepto, sinIgv && a.optProveedor.is(Si)),
               "Debe contestar No a la pregunta ¿Sus proveedores designados Agentes de "
               "Percepción le han efectuado Percepciones de IGV?",
               false))
        return false;
    if (!check(unanswered(kUnansweredConcepto, sinIgv && a.optClientes.is(Si)),
               "Debe contestar No a la pregunta ¿Sus clientes designados agentes de retención le "
               "han efectuado retenciones del IGV?",
               false))
        return false;
    if (!check(unanswered(kUnansweredConcepto,
                          rectifica && !a.chkConcepto.ticked(1) && a.optTercera.is(Si)),
               "Debe contestar No a la pregunta ¿Ha recibido Liquid. de Compra por ventas "
               "efectuadas, y le han retenido por concepto del Impuesto a la renta de 3ra. "
               "Categoría?",
               false))
        return false;
    // Counts as a question of its own although the answer is there: the fault is a "Si" that does
    // not go with the regime.
    if (!check(p >= QLatin1String("201301") &&
                   unanswered(kUnansweredCopAgra,
                              a.optCopAgra.is(Si) && !a.optRenta.is(renta::Especial)),
               "Debe contestar No la pregunta ¿Declaración como socio coop. agraria? si es que "
               "ha marcado un regimen distinto al especial",
               false))
        return false;
    return c.ok;
}

// The checks of the answers as the tab handler runs them on leaving the
// identification tab: a failing identification check takes it back to the
// front unless it leaves the tab asked for; a failing question check always
// does. The agreement's rates, typed on the IGV tab, keep no tab out of
// reach for long, and nor does what the user mends outside the answers.
int Validation::lastTabReached() {
    // The former values are put back at the end rather than set to false, so a call made while the
    // flags are already on leaves them on.
    const bool wasQuiet = std::exchange(quiet_, true);
    const bool wasAnswersOnly = std::exchange(answersOnly_, true);
    held_ = false;
    int last = 7;
    // Mode "1" makes a check stop at its first failure, and quiet mode keeps it from showing
    // anything. A missing exemption answer sets held_ and gives tab 0. A withholdings total that
    // is too long leaves held_ false, so the answer stays 7 and the questions are not asked about.
    if (!ValIdent(QStringLiteral("1"))) {
        if (held_) last = 0;
    } else if (!ValPreguntas(QStringLiteral("1"))) {
        last = 0;
    }
    answersOnly_ = wasAnswersOnly;
    quiet_ = wasQuiet;
    return last;
}

// A question's answer missing, unless it is one the user is taken to
// answer (lastTabOnceAnswered); the check it stands in then fails for want
// of that answer.
bool Validation::unanswered(unsigned question, bool missing) {
    // The callers put this call last in their conditions, so pending_ is set only when the whole
    // condition is true. Placed earlier, it could name a question whose check did not fail.
    if (!missing || (answering_ & question)) return false;
    pending_ = question;
    return true;
}

// pending_ is emptied after every check, so a question never carries over to the next one. A check
// that fails for something other than an answer leaves 0 in failedFor_, which ends the loop of
// unansweredQuestions.
void Validation::noteFailure(bool failed) {
    const unsigned missing = std::exchange(pending_, 0u);
    if (failed) failedFor_ = missing;
}

// Answers lastTabReached as if the questions in the given bits had been answered. The model itself
// is not changed; unanswered() just skips those bits.
int Validation::lastTabOnceAnswered(unsigned answering) {
    const unsigned was = std::exchange(answering_, answering);
    const int last = lastTabReached();
    answering_ = was;
    return last;
}

// The checks of leaving the identification tab fail at their first failure:
// each unanswered question found is taken as answered, and the checks are
// asked again, until they pass or fail for what an answer given says.
unsigned Validation::unansweredQuestions() {
    // Say the regime and the rice question are open: the first pass fails for one of them, the
    // second for the other, and the third passes with failedFor_ at 0, so both bits are returned.
    // Each further pass needs a new bit, so the loop ends. The tab returned is ignored; only
    // failedFor_ matters.
    unsigned found = 0;
    for (;;) {
        failedFor_ = 0;
        lastTabOnceAnswered(found);
        if (!failedFor_ || (found & failedFor_)) break;
        found |= failedFor_;
    }
    failedFor_ = 0;
    return found;
}

// ---- Hooks ----------------------------------------------------------------------------------

std::shared_ptr<Validation> installValidationHooks(DeclarationModel& model, FormPort* port,
                                                   DeclarationLookups* lookups) {
    // Each hook holds a share of the object, which therefore lives as long as one hook or the
    // caller keeps it. The model is held by reference and the port and lookups by plain pointer,
    // so those given must outlive the hooks.
    auto v = std::make_shared<Validation>(model, port, lookups);
    model.hooks.ValIdent = [v](const QString& modo) { return v->ValIdent(modo); };
    model.hooks.ValPreguntas = [v](const QString& modo) { return v->ValPreguntas(modo); };
    model.hooks.ValidaTodo = [v](const QString& modo) { return v->ValidaTodo(modo); };
    model.hooks.lastTabReached = [v] { return v->lastTabReached(); };
    model.hooks.unansweredQuestions = [v] { return v->unansweredQuestions(); };
    model.hooks.lastTabOnceAnswered = [v](unsigned answering) {
        return v->lastTabOnceAnswered(answering);
    };
    return v;
}

}  // namespace declaration
