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

void OptConv_Click(DeclarationModel& m, int index) {
    if (index != No && index != Si) return;
    enter(m, "OptConv", index);
    const auto& a = m.answers;
    const bool lateMonths = from("201301") && month().toInt() >= 8 && month().toInt() <= 12;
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
        }
    }
    // The coefficient's adjustment by the year's factor and the payment
    // (312 and 302) follow the answer. While a declaration loads, box 312
    // is computed on the boxes as stored.
    if (m.state.bFormCargado) {
        paymentFollows(m);
        return;
    }
    m.Calcular312();
    m.setText(302, m.text(312));
    m.Forma(302);
}

void optDl885_Click(DeclarationModel& m, int index) {
    if (index != No && index != Si) return;
    enter(m, "optDl885", index);
    const QString frame = QStringLiteral("Frame15");
    if (index == No) {
        // The note counts the early-2018 rule only with the income limit
        // "Si"; the coefficient (the window's rule) does not.
        const Adjustment note = adjustmentRule(m, true);
        showFrame(m, frame, note.rule != Rule::None);
        if (note.rule != Rule::None && note.rule != Rule::Y2015)
            m.controls.setCaption(QStringLiteral("Label46"),
                                  QStringLiteral("Para los periodos del ejercicio 2017, la casilla "
                                                 "380 se encuentra ajustada con el factor de ") +
                                      platform::valueText(note.factor));
    } else {
        showFrame(m, frame, false);
    }
    // The percentage of the answer, and the coefficient of the window's
    // figures as the window gives it for the answers now given.
    paymentFollows(m);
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
    // Below the limit no coefficient is used: the box closes, and the
    // payment takes the regime's own percentage.
    m.Descasilla(380);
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
    // income-statement answer it gave or cleared). While a declaration
    // loads, box 301's chain runs on the boxes as stored.
    if (m.state.bFormCargado) {
        paymentFollows(m);
        return;
    }
    m.datedQuestionFlags();
    m.txtvalor_Change(301);
}

}  // namespace declaration
