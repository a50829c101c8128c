// Small shared steps of the question handlers: control looks, tabs,
// periods, messages and the handler trace.
#pragma once

#include <QString>
#include <optional>

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "platform/db.h"
#include "platform/messagebox.h"

namespace declaration::questions {

// The trace of the handlers a choice visits (with the boxes' own notes
// when the model traces).
inline void enter(DeclarationModel& m, const char* handler, int index) {
    if (m.tracing())
        m.trace().append(QStringLiteral("%1(%2)").arg(QLatin1String(handler)).arg(index));
}
inline void enter(DeclarationModel& m, const char* procedure) {
    if (m.tracing()) m.trace().append(QLatin1String(procedure));
}

// ---- Controls ---------------------------------------------------------------------
inline void enable(DeclarationModel& m, const QString& name, bool on = true) {
    m.controls.setEnabled(name, on);
}
inline void disable(DeclarationModel& m, const QString& name) {
    m.controls.setEnabled(name, false);
}
inline void visible(DeclarationModel& m, const QString& name, bool on) {
    m.controls.setVisible(name, on);
}
// Enabled and visible together (a frame "shown" or "hidden" by the notes).
inline void showFrame(DeclarationModel& m, const QString& name, bool on) {
    m.controls.setEnabled(name, on);
    m.controls.setVisible(name, on);
}
inline void enableTab1(DeclarationModel& m, int tab, bool on) {
    m.controls.setEnabled(tabName("SSTab1", tab), on);
}
inline void enableTab2(DeclarationModel& m, int tab, bool on) {
    m.controls.setEnabled(tabName("SSTab2", tab), on);
}
// Tab 0 "&Convenios" of SSTab2: its enabled state is the model's
// agreementTabEnabled, mirrored in the control table for the view.
inline void agreementTab(DeclarationModel& m, bool on) {
    m.state.agreementTabEnabled = on;
    m.controls.setEnabled(tabName("SSTab2", 0), on);
    m.controls.setVisible(tabName("SSTab2", 0), on);
}

// ---- Boxes --------------------------------------------------------------------------
// Shown locked: enabled and locked, colour unchanged.
inline void showLocked(DeclarationModel& m, int n) {
    m.setEnabled(n, true);
    m.setLocked(n, true);
}
inline void openCyan(DeclarationModel& m, int n) {
    m.Habcasilla(n);
    m.setBackground(n, Background::Cyan);
}
// Highlighted: enabled, cyan, unlocked (box 380 waits for the coefficient).
inline void highlight(DeclarationModel& m, int n) {
    m.setEnabled(n, true);
    m.setBackground(n, Background::Cyan);
    m.setLocked(n, false);
}
// Disabled, locked, button face; the text stays.
inline void freeze(DeclarationModel& m, int n) {
    m.setEnabled(n, false);
    m.setLocked(n, true);
    m.setBackground(n, Background::ButtonFace);
}
// A box that shows its voucher list's total: computed (button face,
// locked), the total kept. Typing there would last only until the next
// answer or load writes the total again.
inline void showListTotal(DeclarationModel& m, int n) {
    m.setLocked(n, true);
    m.setBackground(n, Background::ButtonFace);
}
// The payment on account (boxes 315 and 380, the coefficient's figures and
// box 301's chain) as the answers now recorded give it. A handler records
// its answer and the state of its controls, then asks for it here; while a
// declaration loads its opening asks once every answer is in.
inline void paymentFollows(DeclarationModel& m) {
    if (m.state.bFormCargado) m.derivePayment();
}

// ---- Periods ------------------------------------------------------------------------
inline const QString& periodo() {
    return gsPeriodo;
}
inline QString month() {
    return gsPeriodo.right(2);
}
inline bool from(const char* p) {
    return gsPeriodo >= QLatin1String(p);
}
inline bool before(const char* p) {
    return gsPeriodo < QLatin1String(p);
}
// The period typed in MkePeriodo ("MM/YYYY") as YYYYMM.
inline QString typedPeriod(const DeclarationModel& m) {
    const QString t = m.controls.text(QStringLiteral("MkePeriodo"));
    return t.right(4).trimmed() + t.left(2).trimmed();
}
inline bool monthIn(const char* first, const char* last) {
    const QString mm = month();
    return mm >= QLatin1String(first) && mm <= QLatin1String(last);
}

// ---- Answers ------------------------------------------------------------------------
inline bool rectifiesWithout(const DeclarationModel& m, int tax) {
    return m.answers.OptRectifica.is(Si) && !m.answers.chkConcepto.ticked(tax);
}
inline bool regimeIs(const DeclarationModel& m, std::initializer_list<int> regimes) {
    for (int r : regimes)
        if (m.answers.optRenta.is(r)) return true;
    return false;
}

// ---- Messages (the form's caption as title) --------------------------------------------
inline void inform(DeclarationModel& m, const QString& text, int icon = platform::vbInformation) {
    platform::MsgBox(text, platform::vbOKOnly | icon, m.caption);
}
// Yes/No, critical, No the default: true only for Yes.
inline bool confirm(DeclarationModel& m, const QString& text) {
    return platform::MsgBox(text,
                            platform::vbYesNo | platform::vbCritical | platform::vbDefaultButton2,
                            m.caption) == platform::vbYes;
}

// A count of a working list that a question needs before it may go on.
// Inside a user's action, a count that cannot be read ends the action: its
// guard tells it once and puts the click back. Elsewhere it is shown as a
// failed statement and gives no value: the caller then keeps what is
// there, as a No to its confirmation would, rather than change the
// declaration blind. A wait the user stopped is no failed statement.
template <typename Count>
auto listCount(Count&& count) -> std::optional<decltype(count())> {
    try {
        return count();
    } catch (const platform::DbError& e) {
        platform::endActionIfWaitGivenUp(e);
        if (platform::ActionScope::active()) throw;
        platform::MsgBox(QStringLiteral("Error Número : ") + QString::number(e.number()) +
                             QLatin1Char('\n') + e.description(),
                         platform::vbCritical | platform::vbOKOnly,
                         QStringLiteral("Error al Ejecutar Sentencia SQL"));
        return std::nullopt;
    }
}

}  // namespace declaration::questions
