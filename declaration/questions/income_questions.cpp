// The profit-and-loss statement question (OptConv), the Ley 27360 question
// (optDl885), the exemption question (optExonerado) and the MYPE income
// limit (OptLimite): what each answer does to the payment on account,
// with the coefficient adjustment of box 380 by the year's factor.
#include "declaration/coeficiente_renta.h"
#include "declaration/questions/question_helpers.h"
#include "declaration/questions/questions.h"
#include "platform/text.h"

namespace declaration {

using namespace questions;

namespace {

const QString kCoefPattern = QStringLiteral("###,###,###,##0.0000");

// The years whose coefficient is adjusted (always with the Ley 27360
// answer "No").
enum class Rule { None, Y2015, Y2017, Early2018 };

struct Adjustment {
    Rule rule = Rule::None;
    double factor = 1;
};

// The rule of the period and regime. The early-2018 rule counts only with
// the income limit "Si" when `early2018NeedsLimit`.
Adjustment adjustmentRule(const DeclarationModel& m, bool early2018NeedsLimit) {
    const double factor = periodCoefficientFactor(m.answers);
    if (factor == 0) return {};
    const QString year = gsPeriodo.left(4);
    if (year == QLatin1String("2015")) return {Rule::Y2015, factor};
    if (year == QLatin1String("2017")) return {Rule::Y2017, factor};
    if (early2018NeedsLimit && !m.answers.OptLimite.is(Si)) return {};
    return {Rule::Early2018, factor};
}

bool holdsNonZeroNumber(const DeclarationModel& m, int n) {
    const auto v = platform::vb::CDbl(m.text(n));
    return v && *v != 0;
}

// Box 380 rewritten; the shared coefficient follows what it shows.
void write380(DeclarationModel& m, const QString& text) {
    m.setText(380, text);
    const auto v = platform::vb::CDbl(m.text(380));
    gdCoefRenta = v ? *v : 0;
}

const QString kLimitNote = QStringLiteral(
    "Para los períodos del ejercicio 2017 y enero y febrero del 2018, esta casilla se encuentra "
    "ajustada con el factor 0.80000, según lo establecido en la primera Disposición "
    "Complementaria Transitoria del D.S. 403-2016-EF ");

}  // namespace

QString plainCoefficient(double impuesto, double ingreso) {
    if (ingreso == 0) return platform::vb::Format(0.0, kCoefPattern);
    return platform::vb::Format(impuesto / ingreso, kCoefPattern);
}

QString adjustedCoefficient(double impuesto, double ingreso, double factor) {
    const auto plain = platform::vb::CDbl(plainCoefficient(impuesto, ingreso));
    return platform::vb::Format((plain ? *plain : 0) * factor, kCoefPattern);
}

void coefficientFollowsAnswers(DeclarationModel& m) {
    if (m.state.bCargando || gdIngresoNeto == 0 || !holdsNonZeroNumber(m, 380)) return;
    write380(m, coefficientOfFigures(m.answers, gdImpuestoDet, gdIngresoNeto));
}

void OptConv_Click(DeclarationModel& m, int index) {
    if (index != No && index != Si) return;
    enter(m, "OptConv", index);
    m.Calcular312();
    const auto& a = m.answers;
    const bool lateMonths = from("201301") && month().toInt() >= 8 && month().toInt() <= 12;
    const Adjustment rule = adjustmentRule(m, false);
    auto adjusts = [&] {
        return rule.rule != Rule::None && a.optDl885.is(No) && holdsNonZeroNumber(m, 380);
    };
    if (index == Si) {
        m.setEnabled(315, false);
        m.setBackground(315, Background::ButtonFace);
        if (lateMonths) {
            if (a.optRenta.is(renta::Mype) && a.OptLimite.is(No)) {
                showFrame(m, QStringLiteral("frasuspen"), false);
            } else {
                showFrame(m, QStringLiteral("frasuspen"), true);
                if (m.state.bFormCargado) m.answers.optSusPag.choose(No);
            }
        }
        if (adjusts()) write380(m, plainCoefficient(gdImpuestoDet, gdIngresoNeto));
        if (m.state.bFormCargado && from("201701") && regimeIs(m, {renta::General, renta::Mype}) &&
            monthIn("05", "07"))
            inform(m,
                   QStringLiteral(
                       "Recuerde que el coeficiente a utilizar no puede ser menor al determinado "
                       "en la declaración jurada anual del ejercicio anterior, en aplicación del "
                       "artículo 85° de la ley del impuesto a la renta."));
    } else {
        if (a.optRenta.is(renta::Convenio) && a.optDl885.is(No)) m.Habcasilla(315);
        if (lateMonths) {
            showFrame(m, QStringLiteral("frasuspen"), false);
            m.answers.optSusPag.clear();
            m.answers.optcoef.clear();
            showFrame(m, QStringLiteral("fracoef"), false);
            m.controls.setTop(QStringLiteral("Frame99"), 3500);
            if (!(a.optRenta.is(renta::Mype) && a.OptLimite.is(No))) highlight(m, 380);
            m.Casilla315();
        }
        if (adjusts()) write380(m, adjustedCoefficient(gdImpuestoDet, gdIngresoNeto, rule.factor));
    }
    m.setText(302, m.text(312));
    m.Forma(302);
}

void optDl885_Click(DeclarationModel& m, int index) {
    if (index != No && index != Si) return;
    enter(m, "optDl885", index);
    m.Casilla315();
    const QString frame = QStringLiteral("Frame15");
    if (index == No) {
        // The note counts the early-2018 rule only with the income limit
        // "Si"; the coefficient follows the window's rule, which does not.
        const Adjustment note = adjustmentRule(m, true);
        const Adjustment rule = adjustmentRule(m, false);
        showFrame(m, frame, note.rule != Rule::None);
        if (note.rule != Rule::None && note.rule != Rule::Y2015)
            m.controls.setCaption(QStringLiteral("Label46"),
                                  QStringLiteral("Para los periodos del ejercicio 2017, la casilla "
                                                 "380 se encuentra ajustada con el factor de ") +
                                      platform::valueText(note.factor));
        if (rule.rule == Rule::None || !holdsNonZeroNumber(m, 380)) return;
        // With the window's figures, box 380 shows what the window gives for
        // the answers now given, whichever answer came last.
        if (gdIngresoNeto != 0) {
            write380(m, coefficientOfFigures(m.answers, gdImpuestoDet, gdIngresoNeto));
            return;
        }
        if (note.rule == Rule::None) return;
        const QString adjusted = adjustedCoefficient(gdImpuestoDet, gdIngresoNeto, note.factor);
        if (month() <= QLatin1String("04") || m.answers.OptConv.is(No)) {
            write380(m, adjusted);
        } else if (note.rule != Rule::Y2015) {
            write380(m, adjusted);
        }
        return;
    }
    showFrame(m, frame, false);
    // With no net income the coefficient is 0, shown in its format as box
    // 301's chain writes it: a later "No" leaves a 0 as it stands.
    if (adjustmentRule(m, false).rule != Rule::None)
        write380(m, gdIngresoNeto == 0 ? m.formaText(380, QStringLiteral("0"))
                                       : plainCoefficient(gdImpuestoDet, gdIngresoNeto));
}

void optExonerado_Click(DeclarationModel& m, int index) {
    enter(m, "optExonerado", index);
    if (index == Si && from("200701")) {
        m.setText(189, QStringLiteral("0"));
        m.setText(307, QStringLiteral("0"));
    }
}

namespace {

void limitAnswered(DeclarationModel& m, int index) {
    const QString resolucion = QStringLiteral("frmResolucion");
    const QString casillas = QStringLiteral("frmNuevasCasillas");
    const QString estado = QStringLiteral("frmEstGanPer");
    const QString limites = QStringLiteral("fraLimites");
    const QString frame99 = QStringLiteral("Frame99");
    const QString frame15 = QStringLiteral("Frame15");
    const QString label46 = QStringLiteral("Label46");
    if (index == Si) {
        highlight(m, 380);
        m.setText(315, QStringLiteral("1.50"));
        enable(m, frame99);
        if (monthIn("02", "04")) {
            showFrame(m, resolucion, true);
            showFrame(m, casillas, true);
            m.controls.setTop(limites, 3000);
            enable(m, QStringLiteral("Label6"));
        } else if (monthIn("05", "12")) {
            for (const QString& f : {resolucion, casillas, estado}) enable(m, f);
            if (monthIn("08", "12") && m.state.bFormCargado) m.answers.OptConv.clear();
        }
        const bool note = m.answers.optDl885.is(No) &&
                          (gsPeriodo.left(4) == QLatin1String("2017") ||
                           gsPeriodo == QLatin1String("201801") || gsPeriodo == "201802");
        if (!note) {
            showFrame(m, frame15, false);
            return;
        }
        showFrame(m, frame15, true);
        m.controls.setCaption(label46, kLimitNote);
        if (month() == QLatin1String("01")) {
            m.controls.setTop(frame15, 2900);
            m.controls.setHeight(frame15, 2500);
            m.controls.setHeight(label46, 2200);
        } else if (monthIn("02", "04")) {
            m.controls.setTop(frame15, 2760);
            m.controls.setHeight(frame15, 2500);
            m.controls.setHeight(label46, 2200);
        } else if (monthIn("05", "07")) {
            m.controls.move(frame15, 6000, 2800, 3300, 1320);
            visible(m, label46, true);
            m.controls.setTop(label46, 95);
            m.controls.setWidth(label46, 3200);
            m.controls.setHeight(label46, 1200);
            m.controls.setLeft(frame99, 3500);
            m.controls.move(limites, 200, 4200);
            m.controls.setLeft(estado, 1000);
        } else if (monthIn("08", "12")) {
            m.controls.setTop(frame15, 900);
            m.controls.setHeight(frame15, 2500);
            m.controls.setHeight(label46, 2200);
        }
        return;
    }
    m.Descasilla(380);
    // Below the limit no coefficient is used: the window's figures go with
    // it, as they go with the percentage system, so that a later "Si"
    // opens box 380 as empty as a new declaration's.
    if (!m.state.bCargando) resetCoefficient();
    m.setText(315, QStringLiteral("1.0"));
    if (monthIn("02", "04")) {
        for (const char* f : {"frmResolucion", "frmNuevasCasillas", "fracoef"})
            disable(m, QLatin1String(f));
        m.controls.setTop(limites, 3000);
        m.answers.OptResSusRenta.choose(No);
        disable(m, QStringLiteral("Label6"));
    } else if (monthIn("05", "07")) {
        for (const QString& f : {resolucion, casillas, estado}) disable(m, f);
        m.answers.OptConv.clear();
        m.controls.move(limites, 200, 4200);
        m.controls.setLeft(frame99, 3500);
    } else if (monthIn("08", "12")) {
        for (const QString& f : {resolucion, casillas, estado}) enable(m, f);
        // The load restores the stored answer of OptConv from its own row,
        // and an unanswered one stays so, as the declaration was saved.
        if (!m.state.bCargando) m.answers.OptConv.choose(No);
        m.controls.move(limites, 200, 4200);
        m.controls.setLeft(frame99, 3500);
    } else if (month() == QLatin1String("01")) {
        disable(m, resolucion);
        disable(m, casillas);
    }
    showFrame(m, frame15, false);
    enable(m, frame99);
}

}  // namespace

void OptLimite_Click(DeclarationModel& m, int index) {
    if (index != No && index != Si) return;
    enter(m, "OptLimite", index);
    limitAnswered(m, index);
    // The payment on account follows the answers the click leaves (the
    // income-statement answer it gave or cleared, box 315 it wrote), as it
    // does when box 301 is typed after the click.
    coefficientFollowsAnswers(m);
    m.datedQuestionFlags();
    m.txtvalor_Change(301);
}

}  // namespace declaration
