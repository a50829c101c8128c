/*
 * Runs the two assistants that work out box 127 and boxes 301, 302 and 312 from a few typed
 * amounts. Typed, stored and reformatted text goes through setText, which runs the window's change
 * rule only when the text differs; the rule recomputes taxes and totals, and the changed hook then
 * lets the window redraw. Form_Load resets the fields and refills them from the shared global
 * arrays. Accepting runs GraboArray, which stores the entries in those arrays and the totals in
 * the declaration model.
 */
#include "assistants/asi_boxes.h"

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "platform/text.h"
#include "platform/utilitario.h"

namespace assistants {

using declaration::Background;
namespace vb = platform::vb;

namespace {
const QString kAmount = QStringLiteral("###,###,###,##0");
const QString kShort = QStringLiteral("#,###,###,##0");
const QString kSigned = QStringLiteral("##,###,###,##0;(##,###,###,##0)");

Field computed() {
    Field field;
    field.locked = true;
    field.background = Background::ButtonFace;
    return field;
}
}  // namespace

// ---- Shared entry rules ---------------------------------------------------------------

void BoxAssistant::setText(int box, const QString& text) {
    // Equal text stops here, so reformatting that alters nothing does not run the change rule
    // again.
    if (f(box).text == text) return;
    f(box).text = text;
    txtvalor_Change(box);
    changed();
}

void BoxAssistant::txtvalor_GotFocus(int box) {
    f(box).maxLength = 12;
    // The separators come off for typing: 1,234 becomes 1234, and the change rule recomputes from
    // that text.
    if (!VacioIGV(f(box))) setText(box, plainNumber(f(box).text));
    changed();
}

void BoxAssistant::txtvalor_KeyPress(int box, int& keyAscii) {
    if (f(box).locked) return;
    const int accepted = platform::goUtilitario()->FiltraTeclaNumerica(keyAscii, false);
    if (accepted) {
        keyAscii = accepted;
        return;
    }
    if (keyAscii == kEnter && hooks.sendTab) hooks.sendTab();
    keyAscii = 0;
}

void BoxAssistant::txtvalor_LostFocus(int box) {
    setText(box, vb::Format(f(box).text, kSigned));
    changed();
}

void BoxAssistant::cmdAceptar_Click(int index) {
    if (index != 0) return;
    GraboArray();
    model_.boxWindowAccepted();
}

void BoxAssistant::total(int a, int b, int into) {
    // Blank differs from zero: two blanks leave the total blank, while -500 and 200 give -300,
    // shown as 0. The text is written directly, so no change rule runs for the total itself.
    if (VacioIGV(f(a)) && VacioIGV(f(b))) {
        f(into).text.clear();
        return;
    }
    double sum = ValeIGV(f(b)) + ValeIGV(f(a));
    if (sum < 0) sum = 0;
    f(into).text = platform::valueText(sum);
    FormaIGV(f(into));
}

// ---- Box 127 ------------------------------------------------------------------------

void Asi127::Form_Load() {
    caption = QStringLiteral("Asistente Casilla 127 - Exportaciones embarcadas en el periodo");
    txtvalor.clear();
    f(183) = Field{};
    f(186) = Field{};
    f(127) = computed();
    f(127).enabled = false;
    Cargo127();
    changed();
}

void Asi127::Cargo127() {
    setText(183, vb::Format(gaCasAsi127[183], kAmount));
    setText(186, vb::Format(gaCasAsi127[186], kAmount));
}

void Asi127::CalcularBase() {
    total(183, 186, 127);
}

void Asi127::txtvalor_Change(int box) {
    if (box == 183 || box == 186) CalcularBase();
}

void Asi127::txtvalor_LostFocus(int box) {
    // Twelve digits with three separators take 15 characters, so the limit grows before the amount
    // is formatted.
    f(box).maxLength = 15;
    BoxAssistant::txtvalor_LostFocus(box);
}

void Asi127::GraboArray() {
    // Independent steps: none of them can stop the next.
    gaCasAsi127[183] = f(183).text;
    gaCasAsi127[186] = f(186).text;
    model_.setText(127, vb::Format(f(127).text, QStringLiteral("#,###,###,###,##0")));
}

// ---- Box 301 ------------------------------------------------------------------------

void Asi301::Form_Load() {
    caption = QStringLiteral("Asistente Casilla 301 - Socio Agrario");
    // The rates must be in place before Cargo301, whose setText calls run the change rule that
    // reads them.
    rates = {{601, QStringLiteral("0.015")}, {603, QStringLiteral("0.015")}};
    txtvalor.clear();
    f(601) = Field{};
    f(603) = Field{};
    for (int box : {602, 604, 605, 606}) f(box) = computed();
    Cargo301();
    changed();
}

void Asi301::Cargo301() {
    // In this order: the stored 602 to 606 replace what 601 and 603 computed.
    for (int box = 601; box <= 606; ++box) setText(box, vb::Format(gaCasAsi301[box], kShort));
}

void Asi301::CalcularBase() {
    total(601, 603, 605);
}

void Asi301::CalcularTributo() {
    total(602, 604, 606);
}

void Asi301::txtvalor_Change(int box) {
    if (box != 601 && box != 603) return;
    if (!f(box).text.isEmpty()) {
        // Rounding to 15 digits first removes binary noise, so an exact half goes away from zero:
        // 100 * 0.015 = 1.5 gives 2.
        const double tax =
            vb::RoundHalfAway(platform::round15(ValeIGV(f(box)) * vb::Val(rates[box])), 0);
        setText(box + 1, vb::Format(tax, kAmount));
    } else {
        setText(box + 1, QString());
    }
    // The totals come after the new tax, because 606 adds 602 and 604.
    CalcularBase();
    CalcularTributo();
}

void Asi301::GraboArray() {
    for (int box = 601; box <= 606; ++box) gaCasAsi301[box] = f(box).text;
    model_.setText(301, vb::Format(f(605).text, kShort));
    model_.setText(312, vb::Format(f(606).text, kShort));
    model_.setText(302, vb::Format(f(606).text, kShort));
}

}  // namespace assistants
