// Working inside a box: taking the focus, keys, the mouse, and leaving it
// with its display format and checks.
#include <utility>

#include "core/globals.h"
#include "core/renta.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/boxes/numbers.h"
#include "platform/messagebox.h"
#include "platform/utilitario.h"

namespace declaration {

using namespace num;

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
// The same number as kKeyDelete with another meaning: KeyPress receives character codes, where 46
// is the point, and KeyDown receives key codes, where 46 is Delete. Neither constant fits the
// other handler.
constexpr int kPoint = 46;
constexpr int kKeyInsert = 45;
constexpr int kKeyDelete = 46;
constexpr int kKeyApps = 93;
constexpr int kShift = 1;

const QString kFirstCoef = QStringLiteral("Debe calcular primero el coeficiente casilla 173");

// The key comes in by value, so the caller's key is untouched by the filter; a caller that wants
// to discard it has to set its own key to 0.
bool numericKey(int key) {
    return platform::goUtilitario()->FiltraTeclaNumerica(key, true, 0, 0) != 0;
}

}  // namespace

// ---- Focus -------------------------------------------------------------------------

DeclarationModel::Glance DeclarationModel::glance() const {
    // A snapshot to compare two moments of the form: the modified mark, one entry per box in the
    // order of boxes_.all(), and the fingerprint of the answers. Taking it writes nothing.
    Glance g;
    g.modified = state.bModificado;
    for (const Box& b : boxes_.all()) {
        const auto v = b.numeric();
        // A box with a numeric value is compared by value, so a mere change of display format
        // makes no difference. Seventeen significant digits tell any two doubles apart. A box
        // without a number is compared by its trimmed text.
        g.amounts << (v ? QString::number(*v, 'g', 17) : b.text.trimmed());
    }
    g.answers = answers.fingerprint();
    return g;
}

// Takes the modified mark back when it was set during the visit but nothing differs from the
// snapshot. If the declaration was already modified before the visit, the mark stays whatever the
// comparison would say.
void DeclarationModel::endGlance(const Glance& before) {
    if (before.modified || !state.bModificado) return;
    const Glance now = glance();
    if (now.amounts == before.amounts && now.answers == before.answers) state.bModificado = false;
}

// Opens a box for editing: records the visit, shows a waiting notice, limits the length and
// rewrites the display format as text that can be typed over. leaveBox does the reverse, and
// txtvalor_LostFocus closes the visit begun here.
void DeclarationModel::txtvalor_GotFocus(int n) {
    Box& b = boxes_[n];
    // A locked box passes the focus on before a visit is recorded, so leaving it finds no visit of
    // its own to compare.
    if (b.locked) {
        port_->focusControl(Control::SSTab1);
        return;
    }
    // The snapshot has to be taken before the setText calls below. They run change handlers that
    // may mark the declaration, and a later snapshot would take that mark for an earlier change of
    // the user's.
    visit_ = FocusVisit{n, false, glance()};
    // The notice is settled before its box shows: nothing that runs while
    // the box is open shows it again.
    if (std::exchange(state.bAvisoPendiente, false)) msg(state.sAviso, platform::vbInformation);
    switch (n) {
        case 127:
            b.maxLength = 18;
            break;
        case 102:
        case 162:
            b.maxLength = 17;
            break;
        case 516:
            b.maxLength = 9;
            break;
        case 315:
            break;
        default:
            b.maxLength = 12;
            break;
    }
    const QString t = b.text;
    // Two guards are used below: some rows rewrite whatever is not blank, others rewrite only what
    // reads as a number and leave other text as it stands.
    const bool blank = t.trimmed().isEmpty();
    const bool numeric = isNum(t);
    // The value shown for editing is written as the user's own text: a box
    // whose rule puts it back into parentheses would undo it at once.
    typedBox_ = n;
    switch (n) {
        case 100:
        case 105:
        case 109:
        case 112:
        case 160:
        case 180:
        case 340:
            if (!blank) setText(n, plain(readAs(t, QStringLiteral("##########"))));
            break;
        case 102:
        case 162:
            // The sign is dropped before kParen is applied, so 500 and -500 open with the same
            // text.
            if (numeric) setText(n, fmt(std::abs(cdbl(t)), kParen));
            break;
        case 106:
        case 127:
            if (numeric) {
                const double v = cdbl(t);
                // Here the sign matters: 250 opens as plain digits, while -250 is turned into 250
                // and written with kParen.
                setText(n, v >= 0 ? fmt(v, QStringLiteral("###########0")) : fmt(-v, kParen));
            }
            break;
        case 124:
        case 125:
        case 126:
        case 145:
        case 168:
        case 169:
        case 171:
        case 172:
        case 176:
        case 178:
        case 179:
        case 182:
        case 185:
        case 190:
        case 192:
        case 199:
        case 303:
        case 305:
        case 306:
        case 317:
        case 318:
        case 327:
        case 328:
        case 336:
        case 342:
        case 347:
        case 351:
        case 372:
        case 381:
        case 543:
            // These boxes are edited without sign or separators: -1500 opens as 1500. For many of
            // them leaveBox puts the parentheses back.
            if (numeric) setText(n, fmt(std::abs(cdbl(t)), QStringLiteral("###########0")));
            break;
        case 173:
            if (numeric) setText(n, fmt(std::abs(cdbl(t)), QStringLiteral("#0.#000")));
            break;
        case 315:
            if (!blank) setText(n, fmtText(t, QStringLiteral("##,##0.00")));
            break;
        case 380:
            if (!blank) setText(n, fmtText(t, QStringLiteral("#,###,###,##0.0000")));
            break;
        case 516:
            if (!blank) setText(n, fmtText(t, QStringLiteral("###########0.#0")));
            break;
        default:
            if (!blank) setText(n, plain(readAs(t, QStringLiteral("############"))));
            break;
    }
    // Ends the exception made for this box's own rewriting. A return added inside the switch would
    // skip this line and leave the box marked as being typed into.
    typedBox_ = 0;
}

// ---- Keys ----------------------------------------------------------------------------

void DeclarationModel::txtvalor_KeyDown(int n, int& keyCode, int shift) {
    const WindowOfBox window(*this, n);
    // Shift+Insert pastes and the Apps key opens the context menu, which offers pasting too.
    // Emptying the clipboard first leaves nothing to paste, so text cannot get round the filter in
    // txtvalor_KeyPress. The shift state must be exactly 1; a combination with another modifier
    // does not match.
    if ((keyCode == kKeyInsert && shift == kShift) || keyCode == kKeyApps) port_->clearClipboard();
    if (keyCode != kKeyDelete) return;
    switch (n) {
        case 173:
            keyCode = 0;
            FrmCoeficiente.ensureLoaded();
            modal(ModalWindow::FrmCoeficiente);
            break;
        case 380:
            keyCode = 0;
            modal(ModalWindow::frmcoef1);
            // The box is filled from the global gdCoefRenta once the window has closed, not from
            // the text that modal returns. A historical declaration keeps its box, but
            // coefficientWindowClosed runs in both cases.
            if (!gbHistorico) setText(380, plain(gdCoefRenta));
            coefficientWindowClosed();
            break;
        case 336:
            // Filled by its list: Delete opens the list, where a payment is
            // removed.
            keyCode = 0;
            // The key is already discarded at this point, so a locked box 336 ignores Delete as
            // well and simply opens no list.
            if (!boxes_[336].locked) excessPaymentsWindow();
            break;
        case 301:
        case 102:
        case 126:
        case 162:
        case 127:
            // Delete is dropped without opening anything. Boxes 102, 126 and 162 get their amounts
            // from the assistant window that txtvalor_KeyPress opens on a digit or Enter.
            keyCode = 0;
            break;
        case 107:
        case 110:
        case 114:
        case 116:
            // Periods are text with the year first and a two-digit month, so comparing them as
            // text follows the calendar: "200307" sorts before "200308". From that period these
            // boxes are filled through frmAsisIgv and Delete is closed; before it they are typed
            // by hand.
            if (gsPeriodo >= QLatin1String("200308")) keyCode = 0;
            break;
        default:
            break;
    }
}

// A key passes through three stages: the filter for the two boxes with decimals, the row of the
// box with its prerequisite or assistant window, and a last filter that lets digits and Backspace
// through. A key set to 0 is discarded. A locked box stops before any of this, so it neither opens
// a window nor marks the declaration.
void DeclarationModel::txtvalor_KeyPress(int n, int& key) {
    const WindowOfBox window(*this, n);
    Box& b = boxes_[n];
    if (b.locked) return;
    const bool from200308 = gsPeriodo >= QLatin1String("200308");

    // Numbers with decimals.
    if (n == 315 || n == 516) {
        // One decimal point is enough: with "12.5" in the box, a second point is discarded before
        // the general filter sees it.
        if (key == kPoint && b.text.contains(u'.')) {
            key = 0;
            return;
        }
        const bool accepted = numericKey(key);
        // An accepted key must leave here, because the digits-only filter at the end of the
        // handler would discard the decimal point.
        if (accepted && key != kEnter) return;
        // Enter in box 315 checks the percentage typed (the host's filter
        // answers no to Enter; the check is what Enter is for here).
        if (n == 315 && key == kEnter && isNum(b.text)) {
            const double v = cdbl(b.text);
            QString s = plain(v).trimmed();
            // Works on a copy of the text, separate from the box. The amount then has to lie
            // between 0 and 100, both included: 100 passes and 100.5 is refused.
            bool ok = Renta::ValidaImporte(s, 3);
            if (ok && (v < 0 || v > 100)) {
                msg(QStringLiteral("El porcentaje debe ser mayor a 0 y menor o igual a 100"),
                    platform::vbCritical);
                ok = false;
            }
            // A refused percentage empties the box and stops here, so the focus stays. An accepted
            // one falls through to the general Enter step, which moves to the next field.
            if (!ok) {
                key = 0;
                setText(315, QString());
                return;
            }
        } else if (!accepted && key != kEnter && n == 315) {
            key = 0;
        }
    }

    // Prerequisites and assistants: a row that acts does not end the
    // handler, the last two steps still run (the declaration is marked).
    const bool digit = key >= '0' && key <= '9';
    const bool enter = key == kEnter;
    bool matched = false;
    switch (n) {
        case 174:
            // The test comes before looking at which key it is, so with box 173 empty any key
            // brings the message and sends the user there. Setting matched keeps the Enter step
            // below from moving the focus a second time.
            if (Vacio(173)) {
                matched = true;
                key = 0;
                msg(kFirstCoef, platform::vbCritical);
                port_->focusBox(173);
            } else if (enter) {
                matched = true;
                port_->focusControl(Control::NextField);
            }
            break;
        case 125:
            // Box 125 is checked on leaving against limits worked out from box 124, so 124 has to
            // come first. The focus stays here; once 124 is filled, keys follow the general steps.
            if (Vacio(124)) {
                matched = true;
                key = 0;
                msg(QStringLiteral("Debe ingresar primero la casilla 124 "), platform::vbCritical);
            }
            break;
        case 173:
            // The coefficient is not typed: a digit or Enter is discarded and opens the window
            // that works it out.
            if (digit || enter) {
                matched = true;
                key = 0;
                FrmCoeficiente.ensureLoaded();
                modal(ModalWindow::FrmCoeficiente);
            }
            break;
        case 301:
            if (digit || enter) {
                matched = true;
                // The assistant opens under both answers together. Otherwise the digit goes
                // through and the amount is typed directly into the box.
                if (answers.optCopAgra.is(Si) && answers.optRenta.is(renta::Especial)) {
                    key = 0;
                    modal(ModalWindow::frmAsi301);
                }
            }
            break;
        case 380:
            if (digit || enter) {
                matched = true;
                // The key is discarded before the period and the system are looked at, so digits
                // are not typed here even when the window stays closed.
                key = 0;
                if (gsPeriodo >= QLatin1String("201208") || answers.Opt_A.is(1)) {
                    modal(ModalWindow::frmcoef1);
                    if (!gbHistorico) setText(380, plain(gdCoefRenta));
                    coefficientWindowClosed();
                }
            }
            break;
        case 102:
        case 126:
        case 162:
            if (digit || enter) {
                matched = true;
                key = 0;
                // Several boxes share this window; passing n tells it which one is being filled.
                modal(ModalWindow::frmAsisIgv, n);
            }
            break;
        case 127:
            // Before 201711 no row matches and the amount is typed by hand, with Enter moving on
            // through the general step below.
            if ((digit || enter) && gsPeriodo >= QLatin1String("201711")) {
                matched = true;
                key = 0;
                modal(ModalWindow::frmAsi127);
            }
            break;
        case 107:
        case 114:
            if (digit || enter) {
                matched = true;
                if (from200308) {
                    key = 0;
                    modal(ModalWindow::frmAsisIgv, n);
                }
            }
            break;
        case 110:
        case 116:
            matched = true;
            // Calcular111 and Calcular117 multiply by the coefficient and leave their boxes blank
            // without one, so it is asked for before the purchases are entered.
            if (Vacio(173)) {
                key = 0;
                msg(kFirstCoef, platform::vbCritical);
                port_->focusBox(173);
            } else if (from200308) {
                key = 0;
                modal(ModalWindow::frmAsisIgv, n);
            } else if (enter) {
                port_->focusControl(Control::NextField);
            }
            break;
        case 336:
            // The box shows its list's total: no other key edits it.
            matched = true;
            key = 0;
            if (digit || enter) excessPaymentsWindow();
            break;
        default:
            break;
    }
    if (!matched && enter && n != 173 && n != 380) port_->focusControl(Control::NextField);
    // Enter has done its work by now and is discarded here along with letters and signs; a key
    // already set to 0 stays 0.
    if (!((key >= '0' && key <= '9') || key == kBackspace)) key = 0;
    // The mark is set even if the key was discarded. txtvalor_LostFocus takes it back when the
    // visit turns out to have changed nothing.
    state.bModificado = true;
}

void DeclarationModel::txtvalor_MouseDown(int, int button) {
    // Button 2 is the right one, which opens the context menu: the clipboard is emptied here for
    // the same reason as in txtvalor_KeyDown.
    if (button == 2) port_->clearClipboard();
}

void DeclarationModel::txtVerifica_KeyPress(int& key) {
    if (!((key >= '0' && key <= '9') || key == kBackspace)) key = 0;
}

// ---- Leaving a box --------------------------------------------------------------------

QString DeclarationModel::modal(ModalWindow w, int box) {
    // The flag makes txtvalor_LostFocus keep the modified mark, since a window may change data
    // that the snapshot does not hold. It is set before the window shows, so code that runs
    // meanwhile already finds it. Opening a window by calling the port directly would skip this.
    visit_.windowOpened = true;
    ++windowsOpened_;
    return port_->showModal(w, box);
}

void DeclarationModel::excessPaymentsWindow() {
    QString total = modal(ModalWindow::frmLstDetFuenteExt);
    // Payments that add up to less than nothing make no credit (Validar
    // tells it).
    if (isNum(total) && cdbl(total) < 0) total = QStringLiteral("0");
    setText(336, total);
    // The box is read again after the write, so the notice depends on what the box really holds: a
    // total of 350 shows it, 0 or an empty text does not.
    if (isNum(boxes_[336].text) && cdbl(boxes_[336].text) > 0)
        msg(QStringLiteral(
                "Sr. Contribuyente la KORVA verificará el monto consignado como crédito"),
            platform::vbInformation);
}

// Says whether the list of payments governs box 336 now. The period is the one from which
// Calcular324 subtracts box 336 instead of 306. The hook is tested here because
// showExcessPaymentsTotal calls it right after.
bool DeclarationModel::excessPaymentsBoxOpen() const {
    const Box& b = boxes_[336];
    return !gbHistorico && gsPeriodo >= QLatin1String("202003") && hooks.excessPaymentsTotal &&
           b.enabled && !b.locked && saveStores(336);
}

void DeclarationModel::showExcessPaymentsTotal() {
    if ((state.bCargando && giModo == 2) || !excessPaymentsBoxOpen()) return;
    const QString total = hooks.excessPaymentsTotal();
    if (total.isEmpty()) return;  // no payment: the box stays as it stands
    // As leaving the box shows what the list gave: a total of 0 as "0".
    const QString shown =
        cdbl(total) <= 0 ? QStringLiteral("0") : fmtText(total, QStringLiteral("(#,###,###,##0)"));
    // Writing runs the change handler, so an equal text is not written again. For example 1500 is
    // shown as "(1,500)" and a second call with the same total does nothing.
    if (boxes_[336].text != shown) setText(336, shown);
}

void DeclarationModel::txtvalor_LostFocus(int n) {
    // Has to come before the comparison, because its writes belong to the visit: a percentage of
    // 150 in box 315 is emptied here, and that difference must count.
    leaveBox(n);
    // Taking the focus rewrote the amount for editing and leaving it put it
    // back: when no box holds another amount, no answer changed and no
    // window was opened from the box, the visit changed nothing.
    FocusVisit visit = std::exchange(visit_, FocusVisit{});
    if (visit.box == n && !visit.windowOpened) endGlance(visit.before);
}

// Puts the display format back and makes the checks of the box. The text is read once at the
// start, each row writes its own format, and then come the format that was left waiting and the
// check of the coefficient.
void DeclarationModel::leaveBox(int n) {
    Box& b = boxes_[n];
    if (b.locked) return;
    // A disabled box skips its row and its checks and takes a general format, in which -1500 reads
    // "(1,500)". The four boxes named go on to their own rows even when disabled. Box 380 is left
    // alone because this mask would drop its decimals.
    if (!b.enabled && n != 102 && n != 126 && n != 162 && n != 173) {
        b.maxLength = n == 127 ? 18 : 14;
        if (!gbHistorico && n != 380)
            setText(n, fmtText(b.text, QStringLiteral("##,###,###,##0;(##,###,###,##0)")));
        return;
    }
    b.maxLength = 17;
    const QString t = b.text;
    const QString trimmed = t.trimmed();
    const bool notEmpty = !trimmed.isEmpty();
    // Keeps a lone "0" out of the parentheses, which would otherwise turn it into "(0)".
    const bool notEmptyOr0 = notEmpty && trimmed != QLatin1String("0");
    const QString kPlain = QStringLiteral("#,###,###,##0");
    const QString kParenShort = QStringLiteral("(#,###,###,##0)");
    switch (n) {
        case 100:
        case 105:
        case 109:
        case 112:
        case 160:
        case 180:
        case 190:
        case 192:
        case 340:
            // Val stops at the first character that is not part of a number, so "1,500" would be
            // read as 1. It relies on txtvalor_GotFocus having removed the separators.
            if (notEmpty) setText(n, fmt(std::abs(platform::vb::Val(t)), kPlain));
            break;
        case 101:
        case 128:
        case 161:
            if (notEmpty) setText(n, fmtText(t, kAmount));
            break;
        case 102:
        case 103:
        case 124:
        case 125:
        case 162:
        case 163:
        case 169:
        case 172:
        case 182:
            if (n == 124 && isNum(t)) {
                const double v = cdbl(t);
                // The limits go through the display format and back, so the comparison for box 125
                // uses the same rounded figures that its notice prints. With 1000 in box 124 and a
                // factor of 0.2 the limit is 200.
                state.dTopeMax125 = cdbl(fmt(v * state.dFactorMax125, kAmount));
                state.dTopeMin125 = cdbl(fmt(v * state.dFactorMin125, kAmount));
            }
            if (n == 125 && isNum(t)) {
                const double v = cdbl(t);
                if (v > state.dTopeMax125 || v < state.dTopeMin125) {
                    state.sAviso =
                        QStringLiteral("La casilla 125 no puede ser mayor a la (casilla 124) *") +
                        plain(state.dFactorMax125) + QStringLiteral(" =") +
                        fmt(state.dTopeMax125, kAmount) +
                        QStringLiteral("  ni menor a la (casilla 124) *") +
                        plain(state.dFactorMin125) + QStringLiteral(" = ") +
                        fmt(state.dTopeMin125, kAmount);
                    // The amount stays in box 125 and nothing is shown yet: the text waits in the
                    // state until the next unlocked box takes the focus, and txtvalor_GotFocus
                    // shows it once.
                    state.bAvisoPendiente = true;
                }
            }
            // Text that is not a number is written back unchanged instead of being converted.
            if (notEmptyOr0) setText(n, isNum(t) ? fmt(std::abs(cdbl(t)), kParenShort) : t);
            break;
        case 145:
        case 168:
        case 176:
        case 178:
        case 185:
        case 199:
        case 303:
        case 305:
        case 306:
        case 317:
        case 318:
        case 327:
        case 328:
        case 336:
        case 342:
        case 347:
        case 351:
        case 372:
        case 381:
        case 543:
            if (notEmptyOr0) setText(n, fmtText(t, kParenShort));
            break;
        case 106:
        case 127:
        case 181:
        case 189:
        case 195:
        case 304:
        case 307:
        case 308:
        case 309:
        case 310:
        case 311:
        case 319:
        case 322:
        case 331:
        case 352:
        case 371:
        case 374:
        case 379:
        case 540:
        case 541:
        case 542:
        case 545:
        case 551:
            if (notEmpty) setText(n, fmtText(t, kPlain));
            break;
        case 173:
            setText(n, fmtText(t, QStringLiteral("0.#000")));
            break;
        case 380:
            if (notEmpty) setText(n, fmtText(t, QStringLiteral("#,###,###,##0.0000")));
            break;
        case 315:
            // Repeats the check made on Enter, since the box can also be left with the mouse or
            // Tab.
            if (isNum(t)) {
                const double v = cdbl(t);
                QString s = plain(v).trimmed();
                if (Renta::ValidaImporte(s, 3)) {
                    if (v < 0 || v > 100) {
                        setText(315, QString());
                        msg(QStringLiteral(
                                "El porcentaje debe ser mayor a 0 y menor o igual a 100"),
                            platform::vbCritical);
                    } else {
                        setText(315, fmt(v, QStringLiteral("###,##0.00")));
                    }
                } else {
                    if (b.enabled) {
                        // The tab is brought forward before its box is given the focus; a box on a
                        // hidden tab could not take it.
                        port_->selectTab(TabStrip::SSTab1, 2);
                        port_->focusBox(315);
                    }
                    setText(315, QString());
                }
            }
            break;
        case 516:
            b.maxLength = 14;
            // Unlike most rows, text that is not a number is emptied here, not kept.
            setText(n, isNum(t) ? fmt(cdbl(t), QStringLiteral("###,###,##0.#0")) : QString());
            break;
        case 301:
            b.maxLength = 15;
            // An amount below the sales declared for IGV is kept. The notice is stored and the
            // focus sent to CmdGrabar, whose focus handler shows it.
            if (isNum(t) && !Valida301330(301)) {
                state.sAvisoGrabar = QStringLiteral(
                    "El monto de la casilla 301 es menor a las operaciones declaradas de IGV");
                state.bAvisoGrabar = true;
                port_->focusControl(Control::CmdGrabar);
            }
            if (notEmpty) setText(n, fmtText(boxes_[301].text, kAmount));
            break;
        default:
            // Typing was limited to 12 characters; a 12-digit amount with its three separators,
            // such as 999,999,999,999, needs 15.
            b.maxLength = 15;
            if (notEmpty) setText(n, fmtText(t, kAmount));
            break;
    }
    // A box typed into takes the display format its rule left to the leave.
    if (std::exchange(boxes_[n].formatWaits, false)) Forma(n);
    if (n == 110 || n == 116 || n == 174) {
        if (Ver173()) {
            msg(QStringLiteral("Asegurese de calcular primero el coeficiente casilla 173"),
                platform::vbInformation);
            port_->focusBox(173);
        }
    }
}

bool DeclarationModel::Valida301330(int n) {
    // Answers true when the amount is acceptable. With no sales figures there is nothing to
    // compare, so any amount passes.
    if (state.sCasilla130.trimmed().isEmpty() && Vacio(106) && Vacio(105)) return true;
    Calcular130();
    if (!isNum(state.sCasilla130)) return true;
    // With 1000 in sCasilla130, 200 in box 106 and 50 in box 105 the minimum is 1250: 1200 fails
    // and 1250 passes. Calcular130 runs just before so that the stored value matches the boxes.
    return !(cdbl(state.sCasilla130) + Vale(106) + Vale(105) > Vale(n));
}

bool DeclarationModel::Ver173() {
    // True means that no coefficient data was entered. Month 12 is left out because the formulas
    // fill that row from this declaration's own boxes; including it would hide that the earlier
    // months are blank. One filled cell is enough for false.
    for (int m = 1; m <= 11; ++m)
        for (auto col : {CoeficienteIgv::VenNac, CoeficienteIgv::Exporta, CoeficienteIgv::VenNoGra})
            if (!FrmCoeficiente.cell(m, col).trimmed().isEmpty()) return false;
    return true;
}

void DeclarationModel::CmdGrabar_GotFocus() {
    // Settled before its box shows, as the notice of a box is.
    if (std::exchange(state.bAvisoGrabar, false)) msg(state.sAvisoGrabar, platform::vbInformation);
}

}  // namespace declaration
