/*
 * Drives the IGV assistant window: rows of a base and a tax whose totals go to the declaration box
 * CasIndice and its tax box. Form_Load reads the rates or bounds, loads the stored amounts and
 * only then opens the fields and turns on the change rules. In rate mode the tax follows from the
 * base; in bound mode the user types it, and it must lie between two factors of the base. On
 * Aceptar, ValidaAsis must pass before GraboArray writes to the global array and the model.
 */
#include "assistants/asis_igv.h"

#include <cmath>
#include <utility>

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/lookups.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "platform/utilitario.h"

namespace assistants {

using declaration::Background;
namespace vb = platform::vb;

namespace {

const QString kAmount = QStringLiteral("###,###,###,##0");
const QString kShort = QStringLiteral("#,###,###,##0");
const QString kShortParen = QStringLiteral("(#,###,###,##0)");

// Whole units, halves away from zero, of a product of doubles as the run
// time shows it (15 significant digits).
double wholeUnits(double v) {
    // round15 comes first, so that a product such as 1.4999999999999998 counts as 1.5 and becomes
    // 2.
    return vb::RoundHalfAway(platform::round15(v), 0);
}

// Pads to three digits, 7 as 007. labelBox reads the caption back as a number, so captions double
// as the link from field to box.
QString boxText(int n) {
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

}  // namespace

// The question marks are filled in their order in the SQL, the period first and then the code,
// which is the reverse of the parameters here.
QList<QPair<QString, QString>> DbAssistantLookups::rateRows(const QString& codigo,
                                                            const QString& upTo) {
    QList<QPair<QString, QString>> rows;
    auto rs = platform::Recordset::openSnapshot(
        db_,
        QStringLiteral("SELECT MID(ARGUMENTO,8,6) AS PER, mid(FUNCION,2,6) AS IGV FROM PARAM "
                       "WHERE numero='998' AND MID(ARGUMENTO,8,6)<= ? AND "
                       "MID(ARGUMENTO,1,6)=? order by MID(ARGUMENTO,8,6)"),
        {upTo, codigo});
    for (; !rs.eof(); rs.moveNext())
        rows.append({rs.text(QStringLiteral("PER")), rs.text(QStringLiteral("IGV"))});
    return rows;
}

QList<QPair<QString, QString>> DbAssistantLookups::boundRows(const QString& periodo) {
    QList<QPair<QString, QString>> rows;
    auto rs = platform::Recordset::openSnapshot(
        db_,
        QStringLiteral("SELECT ARGUMENTO AS Arg, FUNCION AS Fun FROM PARAM WHERE numero='816' "
                       "AND mid(ARGUMENTO,9,1)='2' and mid(funcion,40,1)='1' and "
                       "mid(ARGUMENTO,1,6) <= ? order by ARGUMENTO"),
        {periodo});
    for (; !rs.eof(); rs.moveNext())
        rows.append({rs.text(QStringLiteral("Arg")), rs.text(QStringLiteral("Fun"))});
    return rows;
}

AsisIgv::AsisIgv(declaration::DeclarationModel& model, declaration::DeclarationLookups& params,
                 AssistantLookups& lookups)
    : model_(model), params_(params), lookups_(lookups) {}

// Works in a fixed order: reset, read the rates or bounds, load the amounts, open the rows found,
// then apply the blank and historic cases. While bCargoAsis is true the change rules are off, so
// stored taxes are not recomputed from their bases.
void AsisIgv::Form_Load(int casIndice) {
    CasIndice = casIndice;
    helpContext = 1022;
    caption = QStringLiteral("Asistente de la Casilla ") + QString::number(casIndice);
    bCargoAsis = true;
    nFilas = 0;
    for (auto& t : aTasas) t.clear();
    tabOrder.clear();
    frame1Enabled = true;
    aceptarEnabled = true;
    // The design: row fields hidden until a row is laid out; bases
    // disabled and grey, taxes and totals locked on the button face.
    for (int i = 1; i <= 10; ++i) {
        Field& f = TxtValorIgv[i];
        f = Field{};
        f.visible = i > 8;
        f.enabled = !isBase(i);
        f.locked = !isBase(i);
        f.background = Background::ButtonFace;
        f.maxLength = 17;
        lblNumCas[i] = Label{};
    }
    for (auto& l : lblTasVig) l = Label{{}, false};

    const int rows = [&] {
        if (boundMode()) {
            bAvisoLimite = false;
            sAvisoLimite.clear();
            dLimiteInf = 0;
            dLimiteSup = 0;
            IniLimitesAsi();
        } else {
            bAvisoLimite = false;
            IniIgvAsi(QStringLiteral("010101"));
        }
        CargoIgv();
        return nFilas;
    }();
    // Row r owns fields 2r-1 and 2r, so two rows open fields 1 to 4 and the others stay hidden.
    for (int i = 1; i <= 2 * rows; ++i) {
        Field& f = TxtValorIgv[i];
        f.enabled = true;
        f.locked = false;
        f.background = Background::White;
        f.visible = true;
    }
    if (boundMode()) {
        for (int i = 1; i <= 2 * rows; ++i) tabOrder << i;
    } else {
        // Taxes are computed in rate mode, so they are locked again and left out of the Tab order.
        for (int i = 2; i <= 2 * rows; i += 2) TxtValorIgv[i].locked = true;
        for (int i = 1; i <= 2 * rows; i += 2) tabOrder << i;
    }
    for (int i = 1; i <= 8; ++i) lblNumCas[i].visible = TxtValorIgv[i].visible;
    bCargoAsis = false;

    // A blank box opens a blank window, whatever sub-box amounts are stored. This comes after
    // bCargoAsis is cleared, so the change rules run as the fields empty; the stored amounts
    // themselves stay until Aceptar.
    if (model_.Vacio(CasIndice))
        for (int i = 1; i <= 10; ++i) setText(i, QString());

    if (gbHistorico) {
        frame1Enabled = false;
        aceptarEnabled = false;
        for (int i = 1; i <= 10; ++i) TxtValorIgv[i].background = Background::ButtonFace;
    }
    changed();
}

// Reads the rates twice: first to find the latest start period up to gsPeriodo, then for the rates
// up to that period. Fewer than two rows on the first read leave the window without rate rows.
// Each distinct rate takes an odd slot of aTasas, the index of its base field: the third goes to
// aTasas[5].
void AsisIgv::IniIgvAsi(const QString& codigo) {
    nFilas = 0;
    const auto first = lookups_.rateRows(codigo, gsPeriodo);
    // The bound period: the last start read, from the second row on.
    const QString bound = first.size() >= 2 ? first.last().first : QString();
    if (bound.isEmpty()) return;
    for (const auto& row : lookups_.rateRows(codigo, bound)) {
        // Passing through a number makes 0.180 and 0.18 the same rate, and the one with the
        // earliest start keeps its row.
        const QString rate = platform::valueText(vb::Val(platform::trimBlanks(row.second)));
        bool listed = false;
        for (int r = 1; r <= nFilas; ++r) listed = listed || aTasas[2 * r - 1] == rate;
        if (listed) continue;
        if (nFilas == 4) break;  // the window has four rows
        aTasas[2 * nFilas + 1] = rate;
        ++nFilas;
    }
}

// Bound mode uses both slots of a row: the lower factor, from characters 6 to 15 of the function,
// goes to the odd one and the upper, from 22 to 31, to the even one.
void AsisIgv::IniLimitesAsi() {
    nFilas = 0;
    for (const auto& row : lookups_.boundRows(gsPeriodo)) {
        if (nFilas == 4) break;
        ++nFilas;
        aTasas[2 * nFilas - 1] = row.second.mid(5, 10);
        aTasas[2 * nFilas] = row.second.mid(21, 10);
    }
}

void AsisIgv::CargoIgv() {
    declaration::AssistantRow row;
    for (const auto& r : params_.assistantRows())
        if (r.mainBox == CasIndice) row = r;
    if (row.baseBox) lblNumCas[9].caption = boxText(row.baseBox);
    if (row.taxBox) lblNumCas[10].caption = boxText(row.taxBox);
    // The labels are hidden but keep their captions, which GraboArray needs to find the boxes.
    if (CasIndice == 110 || CasIndice == 116) {
        lblNumCas[9].visible = false;
        lblNumCas[10].visible = false;
    }
    for (int i = 1; i <= 8 && i <= row.subBoxes.size(); ++i) {
        const int box = row.subBoxes[i - 1];
        lblNumCas[i].caption = boxText(box);
        TxtValorIgv[i].text = vb::Format(gaCasAsisIgv[box], kShort);
    }
    // A factor of 0.18 shows as 18 %. In bound mode this is the row's lower factor.
    for (int r = 1; r <= nFilas; ++r) {
        lblTasVig[r].caption =
            platform::valueText(vb::Val(aTasas[2 * r - 1]) * 100) + QStringLiteral(" %");
        lblTasVig[r].visible = true;
    }
    const QString own = model_.text(CasIndice);
    if (vb::IsNumeric(own)) {
        TxtValorIgv[9].text = vb::Format(std::abs(vb::CDbl(own).value_or(0)), kShort);
        // GraboArray writes the tax of these boxes after multiplying by the coefficient, so the
        // total before it is added up again from the row taxes.
        if (CasIndice == 110 || CasIndice == 116) {
            double sum = 0;
            for (int i = 2; i <= 8; i += 2) sum += ValeIGV(TxtValorIgv[i]);
            TxtValorIgv[10].text = platform::valueText(sum);
        } else {
            const int taxBox = labelBox(10);
            const QString tax = model_.hasBox(taxBox) ? model_.text(taxBox) : QString();
            TxtValorIgv[10].text = vb::IsNumeric(tax)
                                       ? vb::Format(std::abs(vb::CDbl(tax).value_or(0)), kShort)
                                       : QString();
        }
    }
}

void AsisIgv::setText(int i, const QString& text) {
    if (TxtValorIgv[i].text == text) return;
    TxtValorIgv[i].text = text;
    TxtValorIgv_Change(i);
}

// A new base in rate mode sets the tax beside it: 25 at 0.18 is 4.5, so 5. That inner setText
// comes back here with a tax index, which only recomputes the totals. In bound mode the typed tax
// is left alone, and fields 9 and 10 have no rule.
void AsisIgv::TxtValorIgv_Change(int i) {
    if (bCargoAsis || i == 9 || i == 10) return;
    if (isBase(i) && !boundMode()) {
        if (!TxtValorIgv[i].text.isEmpty())
            setText(i + 1,
                    vb::Format(wholeUnits(ValeIGV(TxtValorIgv[i]) * vb::Val(aTasas[i])), kAmount));
        else
            setText(i + 1, QString());
    }
    // CalcularBase also empties field 10 when the bases are all blank, so CalcularTributo must
    // follow it to show taxes that still stand.
    CalcularBase();
    CalcularTributo();
    changed();
}

void AsisIgv::CalcularBase() {
    Field* f = TxtValorIgv;
    if (VacioIGV(f[1]) && VacioIGV(f[3]) && VacioIGV(f[5]) && VacioIGV(f[7])) {
        f[9].text.clear();
        f[10].text.clear();
        return;
    }
    double sum = ValeIGV(f[1]) + ValeIGV(f[3]) + ValeIGV(f[5]) + ValeIGV(f[7]);
    // A negative sum becomes 0: 100 and -250 give 0, not (150).
    if (sum < 0) sum = 0;
    f[9].text = platform::valueText(sum);
    FormaIGV(f[9]);
}

void AsisIgv::CalcularTributo() {
    Field* f = TxtValorIgv;
    if (VacioIGV(f[2]) && VacioIGV(f[4]) && VacioIGV(f[6]) && VacioIGV(f[8])) {
        f[10].text.clear();
        return;
    }
    double sum = ValeIGV(f[2]) + ValeIGV(f[4]) + ValeIGV(f[6]) + ValeIGV(f[8]);
    if (sum < 0) sum = 0;
    f[10].text = platform::valueText(sum);
    FormaIGV(f[10]);
}

void AsisIgv::TxtValorIgv_GotFocus(int i) {
    // The notice is settled before its box shows: nothing that runs while
    // the box is open shows it again.
    if (std::exchange(bAvisoLimite, false))
        platform::MsgBox(sAvisoLimite, platform::vbInformation, caption);
    if (isBase(i) || (isTax(i) && boundMode())) {
        TxtValorIgv[i].maxLength = 11;
        if (!VacioIGV(TxtValorIgv[i])) setText(i, plainNumber(TxtValorIgv[i].text));
    }
    changed();
}

void AsisIgv::TxtValorIgv_KeyPress(int i, int& keyAscii) {
    if (TxtValorIgv[i].locked) return;
    // A tax cannot be typed before its base. The test comes before the key filter, so Enter in
    // such a field also brings the message.
    if (isTax(i) && VacioIGV(TxtValorIgv[i - 1])) {
        keyAscii = 0;
        platform::MsgBox(
            QStringLiteral("Debe ingresar primero la casilla ") + lblNumCas[i - 1].caption,
            platform::vbCritical, caption);
        return;
    }
    const int accepted = platform::goUtilitario()->FiltraTeclaNumerica(keyAscii, false);
    if (accepted) {
        keyAscii = accepted;
        return;
    }
    if (keyAscii == kEnter && hooks.sendTab) hooks.sendTab();
    keyAscii = 0;
}

// Formats the field just left, dropping a minus sign, and in bound mode measures the tax against
// its base. A tax out of bounds is not refused here: the notice is kept for the next
// TxtValorIgv_GotFocus to show, while ValidaAsis does the refusing on Aceptar.
void AsisIgv::TxtValorIgv_LostFocus(int i) {
    Field& f = TxtValorIgv[i];
    if (f.locked) return;
    f.maxLength = 17;
    if (isBase(i) && !VacioIGV(f)) setText(i, vb::Format(std::abs(ValeIGV(f)), kShort));
    if (isTax(i) && boundMode()) {
        const Field& base = TxtValorIgv[i - 1];
        // No base to bound the tax by: the check waits for Aceptar.
        if (vb::IsNumeric(base.text)) {
            const double b = vb::CDbl(base.text).value_or(0);
            // A base of 1,000 with factors 0.10 and 0.18 allows 100 to 180, so a tax of 200 sets
            // the notice.
            dLimiteSup = wholeUnits(b * vb::Val(aTasas[i]));
            dLimiteInf = wholeUnits(b * vb::Val(aTasas[i - 1]));
            if (vb::IsNumeric(f.text)) {
                const double t = vb::CDbl(f.text).value_or(0);
                if (t > dLimiteSup || t < dLimiteInf) {
                    const QString B = lblNumCas[i - 1].caption;
                    sAvisoLimite = QStringLiteral("La casilla ") + lblNumCas[i].caption +
                                   QStringLiteral(" no puede ser mayor a la ( casilla ") + B +
                                   QStringLiteral(" ) * ") + aTasas[i] + QStringLiteral(" =") +
                                   vb::Format(dLimiteSup, kAmount) +
                                   QStringLiteral("  ni menor a la ( casilla ") + B +
                                   QStringLiteral(") * ") + aTasas[i - 1] + QStringLiteral(" = ") +
                                   vb::Format(dLimiteInf, kAmount);
                    bAvisoLimite = true;
                }
            }
        }
        const QString t = TxtValorIgv[i].text;
        if (!VacioIGV(TxtValorIgv[i]) && t != QLatin1String("0"))
            setText(i, vb::Format(std::abs(ValeIGV(TxtValorIgv[i])), kShort));
    }
    changed();
}

void AsisIgv::TxtValorIgv_KeyDown(int, int keyCode, int shift) {
    // Shift+Insert or the context-menu key: nothing is pasted.
    if ((keyCode == 45 && (shift & 1)) || keyCode == 93)
        if (hooks.clearClipboard) hooks.clearClipboard();
}

void AsisIgv::TxtValorIgv_MouseDown(int, int button) {
    if (button == 2 && hooks.clearClipboard) hooks.clearClipboard();
}

// In bound mode a row needs both amounts or neither, and the bounds are worked out again because
// the base may have changed since the tax was left. The first refusal ends the check and leaves
// its text in gsMensaje. Rate mode passes at once, since its taxes are computed.
bool AsisIgv::ValidaAsis() {
    if (!boundMode()) return true;
    auto refuse = [](const QString& text) {
        gsMensaje = text;
        platform::MsgBox(text, platform::vbCritical);
        return false;
    };
    for (int r = 1; r <= nFilas; ++r) {
        const Field& base = TxtValorIgv[2 * r - 1];
        const Field& tax = TxtValorIgv[2 * r];
        const QString B = lblNumCas[2 * r - 1].caption;
        const QString T = lblNumCas[2 * r].caption;
        if (!VacioIGV(base) && VacioIGV(tax))
            return refuse(QStringLiteral("Ingrese la Casilla ") + T);
        if (!VacioIGV(tax) && VacioIGV(base))
            return refuse(QStringLiteral("Ingrese la Casilla ") + B);
        if (VacioIGV(base) || VacioIGV(tax)) continue;
        const double b = ValeIGV(base);
        const double upper = wholeUnits(b * vb::Val(aTasas[2 * r]));
        const double lower = wholeUnits(b * vb::Val(aTasas[2 * r - 1]));
        if (!vb::IsNumeric(tax.text)) continue;
        const double t = vb::CDbl(tax.text).value_or(0);
        if (t > upper || std::abs(t) < lower)
            return refuse(QStringLiteral("La casilla ") + T +
                          QStringLiteral(" no puede ser mayor a la (casilla ") + B +
                          QStringLiteral(")  *") + aTasas[2 * r] + QStringLiteral(" = ") +
                          vb::Format(upper, kAmount) + QStringLiteral(" ni menor a la (casilla  ") +
                          B + QStringLiteral(" ) *") + aTasas[2 * r - 1] + QStringLiteral(" = ") +
                          vb::Format(lower, kAmount));
    }
    return true;
}

void AsisIgv::GraboArray() {
    for (int i = 1; i <= 8; ++i) {
        // A field without a caption gives box 0, outside the range, and is not stored.
        const int box = labelBox(i);
        if (box >= 200 && box <= 499) gaCasAsisIgv[box] = TxtValorIgv[i].text;
    }
    const QString& f9 = TxtValorIgv[9].text;
    const QString& f10 = TxtValorIgv[10].text;
    QString base, tax;
    // The boxes named in the cases take plain amounts; in the default case 1500 is written as
    // (1,500).
    switch (CasIndice) {
        case 126:
        case 107:
        case 114:
            base = vb::Format(f9, kShort);
            tax = vb::Format(f10, kShort);
            break;
        case 110:
        case 116: {
            base = vb::Format(f9, kShort);
            // A tax total of 1,000 with a coefficient of 0.85 writes 850. Otherwise tax stays
            // empty and the tax box is written blank.
            const auto coef = vb::CDbl(gsCoefIgv);
            // Without a coefficient there is no tax credit to write.
            if (!VacioIGV(TxtValorIgv[10]) && coef)
                tax = vb::Format(wholeUnits(ValeIGV(TxtValorIgv[10]) * *coef), kShort);
            break;
        }
        default:
            base = vb::Format(f9, kShortParen);
            tax = vb::Format(f10, kShortParen);
            break;
    }
    // The base total first: the tax written last is the one that stays.
    for (auto [label, value] : {std::pair{9, base}, std::pair{10, tax}}) {
        const int box = labelBox(label);
        if (!model_.hasBox(box)) continue;
        model_.setMaxLength(box, 17);
        model_.setText(box, value);
    }
}

// Aceptar keeps the window open when it is disabled or the check fails. The amounts are written
// before the model hears of the acceptance.
bool AsisIgv::cmdAceptar_Click(int index) {
    if (index == 1) return true;
    if (!aceptarEnabled) return false;
    if (!ValidaAsis()) return false;
    GraboArray();
    model_.boxWindowAccepted();
    return true;
}

}  // namespace assistants
