/*
 * Adds supply numbers one at a time to TMPf985sumini for the declaration given by RUC, period and
 * form. aceptar runs the whole path: check, insert, rebind the list, count, and empty the box for
 * the next number. A step that fails ends the path there, with the text still in the box.
 * Messages, the label and the closing wait in onActionDone until the action stands.
 */
#include "vouchers/supplies.h"

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/details/action_writes.h"
#include "declaration/details/detail_lists.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/utilitario.h"
#include "vouchers/voucher_lists.h"

namespace vouchers {

using platform::DbError;
using platform::MsgBox;

// closed is set before the callback runs, so repeated calls within one action queue onClose once.
void Supplies::close() {
    if (closed) return;
    closed = true;
    declaration::details::onActionDone([this] {
        if (onClose) onClose();
    });
}

// Each key marks the window as modified, even one the filter then refuses.
void Supplies::txtSum_KeyPress(int& key) {
    bModificado = true;
    key = platform::goUtilitario()->ConvierteTecla(key);
    // The size is that of the text before this key: with 15 characters in the box, the next key
    // other than backspace moves the focus on, as Enter does at any length.
    if ((txtSum.size() >= kMaxLength && key != 8) || key == 13) {
        if (onFocusNext) onFocusNext();
    }
    // Supply and meter numbers are mostly digits, which the name filter
    // alone refuses; letters and its signs pass through it as before.
    if (key >= '0' && key <= '9') return;
    key = platform::goUtilitario()->FiltraTeclaNombre(key, false);
}

void Supplies::txtSum_KeyDown(int keyCode, int shift) {
    if (((keyCode == 45 && shift == 1) || keyCode == 93) && onClearClipboard) onClearClipboard();
}

void Supplies::cmdNumSum_MouseDown(int button) {
    if (button == 2 && onClearClipboard) onClearClipboard();
}

// A number may appear once per RUC, period and form; the same number under another period is no
// duplicate. It is compared as typed, and only the test for an empty box trims it. A failed query
// is reported and counts as not valid, so nothing is inserted on an unknown answer.
bool Supplies::ValidaSuministro() {
    try {
        // The number is bound whole: a quote in it is only a character.
        if (db_.scalar(QStringLiteral("SELECT count(*) FROM TMPf985sumini WHERE tip_doc_d=6 and "
                                      "doc_id_d=? and periodo=? and formulario=? and num_sum=?"),
                       {gsRuc, gsPeriodo, gsFormulario, txtSum})
                .toInt() > 0) {
            platform::goUtilitario()->Mensaje(
                QStringLiteral("Ya se ingresó este número de suministro"), caption(), 1, 1, 1);
            return false;
        }
    } catch (const DbError& e) {
        reportDbError(e);
        return false;
    }
    if (txtSum.trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Debe ingresar el número de suministro"), platform::vbCritical);
        return false;
    }
    return true;
}

// Does not look for duplicates itself: ValidaSuministro has to come first, as in aceptar. On an
// error it reports and returns false, and the commit is not reached.
bool Supplies::GrabarDet() {
    try {
        // The count and the list read after it belong to the insert.
        declaration::details::WorkTransaction t(db_);
        db_.exec(QStringLiteral("INSERT INTO TMPf985sumini (periodo, tip_doc_d, doc_id_d, "
                                "formulario, num_sum) VALUES (?,6,?,?,?)"),
                 {gsPeriodo, gsRuc, gsFormulario, txtSum}, platform::ExecMode::FailOnError);
        t.commit();
    } catch (const DbError& e) {
        reportDbError(e);
        return false;
    }
    declaration::details::onActionDone([] {
        platform::goUtilitario()->Mensaje(
            QStringLiteral("La información fue grabada satisfactoriamente. "), caption(), 4, 1, 1);
    });
    return true;
}

// The query has no WHERE, so the list shows whatever the working table holds. It is static because
// it needs only the model, not an open window.
void Supplies::refrescargrid(declaration::DeclarationModel& model) {
    declaration::details::rebindDataControl(model, declaration::details::DataControl::Suministros,
                                            QStringLiteral("SELECT * FROM TMPf985sumini "));
}

bool Supplies::aceptar() {
    if (!ValidaSuministro()) return false;
    if (!GrabarDet()) return false;
    refrescargrid(model_);
    // Counted after the insert so that the new number is included. The label is set later from
    // this copy, through a pointer to the model rather than through this window, so the model must
    // live until the action is done.
    const QString count = declaration::callHook(model_.hooks.NumSuministros);
    declaration::details::onActionDone([model = &model_, count] {
        model->controls.setText(QStringLiteral("lblNumSum"),
                                count + QStringLiteral(" Suministros"));
    });
    // Emptying the box and dropping the flag together let the next number be typed, or the window
    // be left without a question.
    LimpiaTextos();
    bModificado = false;
    return true;
}

void Supplies::cmdNumSum_Click(int index) {
    if (index == 0) {
        aceptar();
        return;
    }
    // Yes stores the number but does not close: the box is empty again after a success, and still
    // holds the text after a failure. Cancel changes nothing, while No goes on to close and drops
    // what was typed.
    if (bModificado) {
        const int answer =
            MsgBox(QStringLiteral("¿La información ha sido modificada, desea guardar los cambios?"),
                   platform::vbYesNoCancel | platform::vbQuestion, caption());
        if (answer == platform::vbCancel) return;
        if (answer == platform::vbYes) {
            aceptar();
            return;
        }
    }
    close();
}

}  // namespace vouchers
