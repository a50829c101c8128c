// The box formulas: each writes one box (or a value of the form) from the
// boxes it reads; every write runs the written box's change handler.
#include <initializer_list>

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/boxes/numbers.h"
#include "platform/messagebox.h"

namespace declaration {

using namespace num;

namespace {

// Shown when MontoLimite answers 2, that is, when box 301 exceeds 1700 times gsUit.
const QString kRmtLimit = QStringLiteral(
    "Ingresos superan el límite establecido para el RMT, deberá presentar su declaración en el "
    "Régimen General");

}  // namespace

// Steps 3 to 5 of a formula: plain text, the floor, the display format.
void DeclarationModel::writeValue(int target, double value, bool floor) {
    // The value is written first and the floor is judged on what the box then holds. A result of
    // -35 with the floor is written as "-35" and then as "0", and the change handler runs for both
    // writes. Without the floor the negative amount stays and goes on to the formulas that read
    // the box.
    setText(target, plain(value));
    if (floor && boxes_[target].numeric().value_or(0) < 0) setText(target, QStringLiteral("0"));
    Forma(target);
}

// Uses this, so it works inside member functions only. It wraps the box numbers in the braces that
// the initializer list needs.
#define ALL_EMPTY(...) allEmpty(*this, {__VA_ARGS__})
namespace {
// One filled box is enough for a formula to calculate. When they are all empty the formula blanks
// its result, which keeps "nothing declared" apart from a result of 0.
bool allEmpty(const DeclarationModel& m, std::initializer_list<int> boxes) {
    for (int b : boxes)
        if (!m.Vacio(b)) return false;
    return true;
}
}  // namespace

// ---- Sales taxes -----------------------------------------------------------------

void DeclarationModel::Calcular130() {
    note("Calcular130");
    if (ALL_EMPTY(100, 160, 124, 162, 102, 126)) {
        state.sCasilla130.clear();
        return;
    }
    // The result lives in the state and not in a box, so no change handler follows it and a reader
    // has to call this method first, as Valida301330 does. For example 100=1000, 102=100, 160=200,
    // 124=50, 162=0 and 126=20 give 1070.
    state.sCasilla130 =
        plain(Vale(100) - Vale(102) + Vale(160) - Vale(124) - Vale(162) + Vale(126));
}

void DeclarationModel::Calcular131() {
    note("Calcular131");
    if (ALL_EMPTY(101, 161, 125, 103, 163, 128)) return setText(131, QString());
    // No floor: when the deductions exceed the taxes the box goes negative, and Calcular140 needs
    // that sign.
    writeValue(131, Vale(101) + Vale(161) - Vale(125) - Vale(103) - Vale(163) + Vale(128), false);
}

void DeclarationModel::Calcular178() {
    note("Calcular178");
    if (ALL_EMPTY(108, 153, 111, 115, 117, 175)) return setText(178, QString());
    writeValue(178, Vale(108) + Vale(153) + Vale(111) + Vale(115) + Vale(117) + Vale(175), false);
}

void DeclarationModel::Calcular140() {
    note("Calcular140");
    if (ALL_EMPTY(131, 178, 172, 169)) return setText(140, QString());
    // With 180 in box 131 and 250 in box 178 the result is -70. It stays negative here and in box
    // 184, where the sign tells Calcular164 and Calcular165 that no debt is left to cover.
    writeValue(140, Vale(131) - Vale(178) - Vale(172) - Vale(169), false);
}

void DeclarationModel::Calcular184() {
    note("Calcular184");
    if (ALL_EMPTY(140, 145)) return setText(184, QString());
    writeValue(184, Vale(140) - Vale(145), false);
}

void DeclarationModel::Calcular164() {
    note("Calcular164");
    if (ALL_EMPTY(171, 168)) return setText(164, QString());
    const double v184 = Vale(184);
    const double sum = Vale(168) + Vale(171);
    // What remains of boxes 168 and 171 after covering the debt in box 184. With 100 and 50
    // against 120 it leaves 30; against 200 it would be -50, so the floor gives 0. With no
    // positive debt the whole 150 remains.
    writeValue(164, v184 > 0 ? sum - v184 : sum, true);
}

void DeclarationModel::Calcular165() {
    note("Calcular165");
    if (ALL_EMPTY(179, 176)) return setText(165, QString());
    // The part of the debt that boxes 171 and 168 did not cover, so those two are used up before
    // 176 and 179. With 184=200, 168=100 and 171=50, d is 50, and a sum of 80 leaves 30. When d is
    // 0 or less the whole 80 remains.
    const double d = Vale(184) - Vale(171) - Vale(168);
    const double sum = Vale(176) + Vale(179);
    if (d > 0)
        writeValue(165, sum - d, true);
    else
        writeValue(165, sum, false);
}

void DeclarationModel::Calcular188() {
    note("Calcular188");
    // From 200206 boxes 176, 168, 179 and 171 are deducted too, so they also join the emptiness
    // test. With 184=200, 185=10, 187=5, 176=80, 168=100 and 171=50 the result is -35, which the
    // floor turns into 0; before that period the same boxes give 195.
    if (gsPeriodo < QLatin1String("200206")) {
        if (ALL_EMPTY(184, 185, 187))
            setText(188, QString());
        else
            writeValue(188, Vale(184) - Vale(185) + Vale(187), true);
    } else {
        if (ALL_EMPTY(184, 185, 187, 176, 168, 179, 171))
            setText(188, QString());
        else
            writeValue(
                188,
                Vale(184) - Vale(185) + Vale(187) - Vale(176) - Vale(168) - Vale(179) - Vale(171),
                true);
    }
    // Runs after box 188 has been written or blanked, because it compares that box with the
    // payment in box 189.
    if (gsPeriodo >= QLatin1String("201702")) activaigvjusto();
}

// The order follows the data: 184 reads 140, while 164, 165 and 188 read 184. Running one earlier
// would calculate it from the previous debt. Periods before 200707 leave boxes 164 and 165 alone.
void DeclarationModel::igvDebtFollows() {
    Calcular140();
    Calcular184();
    if (gsPeriodo >= QLatin1String("200707")) {
        Calcular164();
        Calcular165();
    }
    Calcular188();
}

void DeclarationModel::Calcular196() {
    note("Calcular196");
    if (ALL_EMPTY(181, 199, 197)) return setText(196, QString());
    writeValue(196, Vale(181) - Vale(199) + Vale(197), true);
}

void DeclarationModel::Calcular194() {
    note("Calcular194");
    if (ALL_EMPTY(191, 193)) return setText(194, QString());
    writeValue(194, Vale(191) + Vale(193), false);
}

void DeclarationModel::Calcular384() {
    note("Calcular384");
    if (ALL_EMPTY(194, 381, 383)) return setText(384, QString());
    // Box 194 may arrive negative, as Calcular194 applies no floor; the floor comes in at this
    // last step.
    writeValue(384, Vale(194) - Vale(381) + Vale(383), true);
}

void DeclarationModel::Calcular353() {
    note("Calcular353");
    if (ALL_EMPTY(341, 182)) return setText(353, QString());
    // First of a chain that goes on through box 352 to 344. The amounts stay signed until the end:
    // with 341=500 and 182=600 this box gives -100, and 351=50 makes 352 equal to -150.
    writeValue(353, Vale(341) - Vale(182), false);
}

void DeclarationModel::Calcular352() {
    note("Calcular352");
    if (ALL_EMPTY(353, 351)) return setText(352, QString());
    writeValue(352, Vale(353) - Vale(351), false);
}

void DeclarationModel::Calcular344() {
    note("Calcular344");
    // Box 304 belongs to the emptiness test without being an operand.
    if (ALL_EMPTY(342, 343, 347, 304, 352)) return setText(344, QString());
    // The floor comes only here. A -150 in box 352 with 200 in box 343 gives 50; had box 352 been
    // cut to 0 earlier, the result would be 200.
    writeValue(344, Vale(352) - Vale(347) - Vale(342) + Vale(343), true);
}

// Adds four cells of gaCasAsisIgv, taking every second one: 411, 413, 415 and 417 for box 111, and
// 431, 433, 435 and 437 for box 117. Any other box number gives 0.
double DeclarationModel::SumaTri(int n) const {
    int first;
    if (n == 111)
        first = 411;
    else if (n == 117)
        first = 431;
    else
        return 0;
    double sum = 0;
    for (int e = first; e <= first + 6; e += 2) {
        const QString t = gaCasAsisIgv[e].trimmed();
        // Blank cells are skipped before the conversion, since empty text is not a number.
        if (!t.isEmpty()) sum += cdbl(t);
    }
    return sum;
}

// Purchases shared between taxed and non-taxed sales: the product is kept
// unrounded; the display format shows it in whole units. A rate not in
// force gives no value.
void DeclarationModel::Calcular111() {
    note("Calcular111");
    // Box 110 must be filled in every period, even though from 200308 the amounts come from the
    // cells that SumaTri adds and not from the box.
    if (!isNum(gsCoefIgv) || Vacio(110)) return setText(111, QString());
    const double c = cdbl(gsCoefIgv);
    std::optional<double> v;
    if (gsPeriodo < QLatin1String("200308")) {
        // Without a rate, v stays unset and the box is blanked below, so a missing rate is not
        // shown as a tax of 0.
        if (auto r = rate(gsTasaCompra)) v = *r * (c * Vale(110));
    } else {
        // No rate is applied in this branch: a coefficient of 0.8 on cells that add up to 500
        // gives 400.
        v = c * SumaTri(111);
    }
    if (!v) return setText(111, QString());
    setText(111, plain(*v));
    Forma(111);
}

void DeclarationModel::Calcular117() {
    note("Calcular117");
    if (!isNum(gsCoefIgv) || Vacio(116)) return setText(117, QString());
    const double c = cdbl(gsCoefIgv);
    std::optional<double> v;
    if (gsPeriodo < QLatin1String("200308")) {
        if (auto r = rate(gsTasaCompra)) v = *r * (c * Vale(116));
    } else {
        // The same calculation as box 111, taken from box 116 and the cells that start at 431.
        v = c * SumaTri(117);
    }
    if (!v) return setText(117, QString());
    setText(117, plain(*v));
    Forma(117);
}

void DeclarationModel::Calcular175() {
    note("Calcular175");
    if (!isNum(gsCoefIgv) || Vacio(174)) return setText(175, QString());
    const auto r = rate(riceIgvRate());
    if (!r) return setText(175, QString());
    // One calculation for all periods, with its own rate: a rate of 0.1 and a coefficient of 0.8
    // on 1000 give 80.
    setText(175, plain(*r * (cdbl(gsCoefIgv) * Vale(174))));
    Forma(175);
}

// ---- Month 12 of the IGV proportion ------------------------------------------------

void DeclarationModel::CalcularVenNaGra() {
    note("CalcularVenNaGra");
    double x;
    if (gsPeriodo < QLatin1String("200308")) {
        x = Vale(100) + Vale(160);
    } else {
        // From 200308 boxes 162 and 102 are deducted, and the result is held at 0: 500 of sales
        // less 600 becomes 0, so the proportion gets no negative month.
        x = Vale(100) + Vale(160) - Vale(162) - Vale(102);
        if (x < 0) x = 0;
    }
    // Fills the row of month 12 in the coefficient window from this declaration. Ver173 leaves
    // that row out when it looks for data the user entered.
    FrmCoeficiente.setCell(12, CoeficienteIgv::VenNac, fmt(x, kAmount));
}

void DeclarationModel::CalcularExporta() {
    note("CalcularExporta");
    FrmCoeficiente.setCell(12, CoeficienteIgv::Exporta, fmt(Vale(106), kAmount));
}

void DeclarationModel::CalcularVenNoGra() {
    note("CalcularVenNoGra");
    FrmCoeficiente.setCell(12, CoeficienteIgv::VenNoGra,
                           fmt(Vale(105) + Vale(180) + Vale(190), kAmount));
}

// ---- Total to pay and the IGV deferral ---------------------------------------------

void DeclarationModel::CalcularImporteTotal() {
    note("CalcularImporteTotal");
    // With nothing to add up the amount is left blank instead of showing 0.
    if (ALL_EMPTY(189, 195, 307, 379, 551, 385, 345)) {
        FormaDePagoMXR.Monto.clear();
        return;
    }
    const double t =
        Vale(189) + Vale(195) + Vale(307) + Vale(379) + Vale(551) + Vale(385) + Vale(345);
    FormaDePagoMXR.Monto = plain(t);
    const QString back = FormaDePagoMXR.Monto;
    if (isNum(back)) {
        const double v = cdbl(back);
        // The sum is written as plain text, read back and then formatted by its sign: a negative
        // total loses the minus and takes kParen, any other takes kAmount.
        FormaDePagoMXR.Monto = v < 0 ? fmt(std::abs(v), kParen) : fmt(v, kAmount);
    } else {
        FormaDePagoMXR.Monto.clear();
    }
}

// Opens or closes the deferral question by comparing box 189 with box 188. If either box holds no
// number, the controls stay as they were.
void DeclarationModel::activaigvjusto() {
    note("activaigvjusto");
    const auto& v188 = boxes_[188].numeric();
    const auto& v189 = boxes_[189].numeric();
    if (!v188 || !v189) return;
    if (boxes_[189].text == QLatin1String("0") && *v188 < 0) return;
    // Nothing is left to defer once 189 reaches 188: 500 against 500 closes the question and drops
    // its answer, so no stale choice remains. With 200 against 500 it opens, without choosing an
    // answer.
    if (*v189 >= *v188) {
        frmIgvJusto.frameEnabled = false;
        answers.optIgvJusto.clear();
        answers.optIgvJusto.setAllEnabled(false);
        frmIgvJusto.labelEnabled = false;
    } else {
        frmIgvJusto.frameEnabled = true;
        frmIgvJusto.labelEnabled = true;
        answers.optIgvJusto.setAllEnabled(true);
    }
}

// ---- Income tax, fourth category and IES ----------------------------------------------

void DeclarationModel::Calcular304() {
    note("Calcular304");
    if (ALL_EMPTY(331, 312, 303, 318)) return setText(304, QString());
    // Both limits are exclusive, so this covers 200305 to 200410. Outside those periods box 318
    // still counts in the emptiness test but is not deducted: 312=100, 303=30 and 318=20 give 50
    // within them and 70 outside.
    const bool ley27804 =
        gsPeriodo > QLatin1String("200304") && gsPeriodo < QLatin1String("200411");
    const double c = ley27804 ? Vale(318) : 0.0;
    writeValue(304, Vale(312) + Vale(331) - Vale(303) - c, false);
}

void DeclarationModel::Calcular324() {
    note("Calcular324");
    // From 202003 box 336 takes the place of box 306, both in the emptiness test and in the
    // deduction.
    const int x = gsPeriodo < QLatin1String("202003") ? 306 : 336;
    if (ALL_EMPTY(304, 305, x, 317, 319, 326, 327)) return setText(324, QString());
    writeValue(
        324,
        Vale(304) - Vale(305) - Vale(x) - Vale(317) - Vale(326) - Vale(327) + Vale(319) - Vale(328),
        true);
}

void DeclarationModel::Calcular371() {
    note("Calcular371");
    if (ALL_EMPTY(321, 322)) return setText(371, QString());
    // Applies the floor already at this step, so Calcular375 does not receive a negative amount
    // from it.
    writeValue(371, Vale(321) + Vale(322), true);
}

void DeclarationModel::Calcular375() {
    note("Calcular375");
    if (ALL_EMPTY(371, 372, 374)) return setText(375, QString());
    // With 371=50, 372=60 and 374=5 the result is -5, shown as 0.
    writeValue(375, Vale(371) - Vale(372) + Vale(374), true);
}

void DeclarationModel::Calcular542() {
    note("Calcular542");
    if (ALL_EMPTY(540, 541)) return setText(542, QString());
    writeValue(542, Vale(540) + Vale(541), true);
}

void DeclarationModel::Calcular546() {
    note("Calcular546");
    if (ALL_EMPTY(542, 543, 545)) return setText(546, QString());
    writeValue(546, Vale(542) - Vale(543) + Vale(545), true);
}

// Works out boxes 312 and 302 from box 301; box 331 itself is not written. An empty box 301 blanks
// both.
void DeclarationModel::Calcular331() {
    note("Calcular331");
    if (Vacio(301)) {
        setText(312, QString());
        setText(302, QString());
        return;
    }
    // From 201301 the rate is applied only when optCopAgra is answered No. In any other case box
    // 312 keeps what it holds and is just copied. A rate of 0.02 on 10000 gives 200; without a
    // rate the box is blanked.
    if (gsPeriodo < QLatin1String("201301") || answers.optCopAgra.is(No)) {
        const auto r = rate(gsTasaRer);
        setText(312, r ? plain(*r * Vale(301)) : QString());
        Forma(312);
    }
    // Copies the text after Forma has run, so both boxes show the same amount.
    setText(302, boxes_[312].text);
    Forma(302);
}

void DeclarationModel::Calcular331MYPE() {
    note("Calcular331MYPE");
    if (Vacio(301)) {
        setText(312, QString());
        setText(302, QString());
        return;
    }
    // Before 201701 nothing is calculated here; box 302 just follows box 312.
    if (gsPeriodo < QLatin1String("201701")) {
        setText(302, boxes_[312].text);
        Forma(302);
        return;
    }
    const bool mype = answers.optRenta.is(renta::Mype);
    // Once the lower limit is passed the payment comes from Calcular312, by percentage or
    // coefficient. This branch returns, so the flat rate further down cannot overwrite it.
    if (mype && answers.OptLimite.is(Si)) {
        Calcular312();
        if (MontoLimite() == 2) {
            platform::MsgBox(kRmtLimit, platform::vbOKOnly | platform::vbCritical);
            // Above the upper limit the income itself is refused: both the payment and box 301 are
            // emptied after the message.
            setText(312, QString());
            setText(301, QString());
        }
        return;
    }
    if (mype) {
        // The last two characters are the month, so this holds from August to December. With
        // OptConv answered Si the payment is 0 and no rate is looked up.
        if (gsPeriodo.right(2) >= QLatin1String("08") && answers.OptConv.is(Si)) {
            setText(312, QStringLiteral("0"));
        } else {
            const auto r = rate(gsTasaMype);
            setText(312, r ? plain(*r * Vale(301)) : QString());
        }
        Descasilla(380);
        const int m = MontoLimite();
        // Income above 300 but not above 1700 times gsUit, with the limit answered No. Box 380 is
        // opened for the coefficient and the answer is changed to Si, so the next calculation goes
        // through the Calcular312 branch above. The message is skipped if the box is already
        // enabled.
        if (m == 1 && answers.OptLimite.is(No)) {
            if (!boxes_[380].enabled)
                platform::MsgBox(QStringLiteral("Ingresos superan el límite para el cálculo del "
                                                "pago a cuenta, deberá cambiar de método de "
                                                "determinación"),
                                 platform::vbOKOnly | platform::vbCritical);
            Box& b = boxes_[380];
            b.enabled = true;
            b.background = Background::Cyan;
            b.locked = false;
            // The properties were set directly and not through a method that would announce them,
            // so the change is reported here.
            changed(380);
            answers.OptLimite.choose(Si);
        }
        if (m == 2) {
            platform::MsgBox(kRmtLimit, platform::vbOKOnly | platform::vbCritical);
            setText(312, QString());
            setText(301, QString());
        }
    }
    Forma(312);
    setText(302, boxes_[312].text);
    Forma(302);
}

// ---- Payment on account --------------------------------------------------------------

DatedQuestion datedQuestion(const QString& periodo) {
    // Characters 5 and 6 of the period are the month. "201206" gives 6 and the question of 31
    // March; "201306" also gives 6 but falls under the later table, with 30 April. Months outside
    // the ranges return an empty question, whose null flag datedQuestionFlags tests.
    const int month = periodo.mid(4, 2).toInt();
    auto in = [month](int from, int to) { return month >= from && month <= to; };
    if (periodo < QLatin1String("201301")) {
        if (in(4, 6)) return {&gbEstGanMarzo, "31 de marzo"};
        if (in(7, 12)) return {&gbEstGanJunio, "30 de junio"};
    } else {
        if (in(5, 7)) return {&gbEstGanAbril, "30 de abril"};
        if (in(8, 12)) return {&gbEstGanJulio, "31 de julio"};
    }
    return {};
}

bool asksDatedQuestion(const Answers& a, const QString& periodo) {
    const bool general = a.optRenta.is(renta::General) || a.optRenta.is(renta::Amazonia) ||
                         a.optRenta.is(renta::Frontera) || a.optRenta.is(renta::Convenio);
    if (general) return periodo >= QLatin1String("201208");
    if (!a.optRenta.is(renta::Mype)) return false;
    // With Mype, periods before 201301 ask only while OptLimite has no answer; from then on the
    // question is asked whatever the answer.
    return !a.OptLimite.answered() || periodo >= QLatin1String("201301");
}

void DeclarationModel::datedQuestionFlags() {
    // All four are cleared first, because a change of period or regime may leave an old one set.
    // At most one is set afterwards, and Calcular312 chooses its method by it.
    gbEstGanMarzo = gbEstGanJunio = gbEstGanAbril = gbEstGanJulio = false;
    if (!asksDatedQuestion(answers, gsPeriodo)) return;
    if (bool* flag = datedQuestion(gsPeriodo).flag) *flag = true;
}

int DeclarationModel::MontoLimite() const {
    // Without a gsUit there is no limit to compare, which counts as below both.
    if (gsUit.isEmpty()) return 0;
    const double uit = cdbl(gsUit);
    const double v301 = Vale(301);
    int result = 0;
    if (v301 > uit * 300) result = 1;
    // Overrides the 1 set just before. The limits themselves are still inside: with a gsUit of
    // 1000, 300000 gives 0, 300001 gives 1 and 1700001 gives 2.
    if (v301 > uit * 1700) result = 2;
    return result;
}

void DeclarationModel::Calcular312() {
    note("Calcular312");
    const QString& p = gsPeriodo;
    const QString four = QStringLiteral("#########0.####");
    // These lambdas read the boxes when called, not here. That is why the zeros written into empty
    // boxes 315 and 380 further down take part in the calculation.
    auto N = [this] { return std::abs(readAs(boxes_[301].text, QStringLiteral("#########0"))); };
    auto C = [this, &four] { return readAs(boxes_[380].text, four); };
    auto P = [this, &four] { return readAs(boxes_[315].text, four); };
    auto R = [&] {
        const double pct = P();
        const double c = C();
        // Takes the higher of the two methods, the percentage winning a tie. On 10000, 1.5 percent
        // against a coefficient of 0.01 gives 150; against 0.02 the coefficient gives 200.
        if (pct / 100 >= c) {
            note("Calcular312:porcentaje");
            return N() * pct / 100;
        }
        note("Calcular312:coeficiente");
        return N() * c;
    };
    auto byCoefficient = [&] {
        note("Calcular312:coeficiente");
        return N() * C();
    };
    double result = 0;
    if (p < QLatin1String("201208")) {
        if (answers.Opt_A.is(1)) {
            if (Vacio(305) && Vacio(301)) return setText(312, QString());
            result = byCoefficient();
            if (p < QLatin1String("200003")) {
                // In zone 1 the payment is reduced to 35 percent and in zone 2 to 20 percent, so
                // 200 becomes 70 or 40.
                if (gyZona == 1) result *= 0.35;
                if (gyZona == 2) result *= 0.2;
            }
        } else {
            if (Vacio(315) && Vacio(301)) return setText(312, QString());
            note("Calcular312:porcentaje");
            result = readAs(boxes_[315].text, QStringLiteral("##########.##")) * N() / 100;
        }
    } else {
        if (Vacio(315) && Vacio(301) && Vacio(380)) return setText(312, QString());
        if (answers.optRenta.is(renta::Especial)) {
            // This regime uses neither percentage nor coefficient: both boxes are emptied, and box
            // 312 is left as it stands.
            setText(315, QString());
            setText(380, QString());
            return;
        }
        if (Vacio(301)) return;
        if (Vacio(315)) setText(315, QStringLiteral("0"));
        // Shown in the coefficient's format, as the declaration's row of it
        // opens.
        if (Vacio(380)) setText(380, formaText(380, QStringLiteral("0")));
        if (p < QLatin1String("201301")) {
            const bool any = gbEstGanMarzo || gbEstGanJunio;
            if (gbEstGanMarzo) result = answers.OptConv.is(No) ? R() : byCoefficient();
            if (gbEstGanJunio) result = answers.OptConv.is(No) ? R() : byCoefficient();
            // Without a dated question to decide the method, the higher of percentage and
            // coefficient applies.
            if (!any) result = R();
        } else {
            const bool any = gbEstGanAbril || gbEstGanJulio;
            // An answer other than Si leads to the higher of the two here, while in the July case
            // below the coefficient applies unless the answer is No.
            if (gbEstGanAbril) result = answers.OptConv.is(Si) ? byCoefficient() : R();
            if (gbEstGanJulio) result = answers.OptConv.is(No) ? R() : byCoefficient();
            if (!any) result = R();
        }
    }
    setText(312, result < 0 ? QStringLiteral("0") : fmt(result, kAmount));
    // The limit is on the formatted text, separators included: 999,999,999,999 has exactly 15
    // characters and passes. It can be judged only after the write.
    if (boxes_[312].text.size() > 15) {
        msg(QStringLiteral(
                "El valor de la casilla 312 excede el limite permitido. Verifique Coeficiente"),
            platform::vbCritical);
        setText(312, QString());
        setText(301, QString());
        setText(305, QString());
        // The globals go back to 0 together with the boxes; gdCoefRenta is what box 380 takes when
        // the coefficient window closes, so an old value would bring the refused coefficient back.
        gdImpuestoDet = 0;
        gdIngresoNeto = 0;
        gdCoefRenta = 0;
        // The figures given are refused with the payment: the user gives
        // them again.
        coefficientFigures.reset();
        coefficientTyped = false;
        // Written through the window, loaded first when missing; each
        // write runs the field's change rules.
        frmcoef1.setTxtnetos(QStringLiteral("0"));
        frmcoef1.setTxtDet(QStringLiteral("0"));
        frmcoef1.setTxtCoef(QStringLiteral("0"));
    }
}

void DeclarationModel::Casilla315() {
    note("Casilla315");
    const auto& a = answers;
    // This step does not wait for the form to be loaded, unlike the rest of the method. It writes
    // 0 when OptResSusRenta is Si and 1.50 otherwise.
    if (a.optRenta.is(renta::Mype) && a.optDl885.is(No) && a.OptLimite.is(Si))
        setText(315, a.OptResSusRenta.is(Si) ? QStringLiteral("0") : QStringLiteral("1.50"));
    if (!state.bFormCargado) return;
    // Before August 2012 the coefficient system closes the percentage: its
    // click empties box 315 and nothing writes it while the system holds.
    if (gsPeriodo < QLatin1String("201208") && a.Opt_A.is(1)) return;
    const int regime = a.optRenta.chosen();
    if (regime != renta::General && regime != renta::Amazonia && regime != renta::Frontera &&
        regime != renta::Convenio)
        return;
    // With no percentage in the table, box 315 keeps its present value instead of being emptied.
    if (const auto pct = percentageOfTable()) setText(315, *pct);
}

}  // namespace declaration
