/*
 * Keeps one withholding row of TMPF985RETLIQ in step with the boxes of a form held in ctl.
 * Form_Load sets limits and locks, the key and focus handlers shape what is typed, and
 * cmdDetalle_Click leads to save, which checks, writes and then refreshes the lists. A row is
 * found by RUC, series and number, so these are open only while a new row is entered. Closing and
 * the success message wait in onActionDone until the action stands; restore puts the form's own
 * state back if it does not.
 */
#include "vouchers/settlement.h"

#include "core/conexion.h"
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "declaration/details/action_writes.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "platform/utilitario.h"
#include "vouchers/field_rules.h"
#include "vouchers/voucher_messages.h"

namespace vouchers {

using declaration::Background;
using platform::DbError;
using platform::MsgBox;
using platform::Recordset;

namespace {
// What the date box holds when nothing is typed; clearing the box means putting this text back,
// not an empty string.
const QString kEmptyDate = QStringLiteral("__/__/____");
// Compares as text, which follows time order because a period is year then month at a fixed width:
// "201711" is below "201712", and "201801" is above it.
bool fromDecember2017() {
    return gsPeriodo >= QLatin1String("201712");
}
}  // namespace

// The limits of the RUC and the series are missing here because Form_Load sets them, the series by
// the period in hand.
Settlement::Settlement(declaration::DeclarationModel& model, platform::Database& db)
    : model_(model), db_(db), lists_(model, db) {
    ctl.at(kFecha).text = kEmptyDate;
    maxLength[kNumero] = 15;
    maxLength[kImporte] = 18;
}

// A request for a disabled box is dropped, so callers need not know which boxes Form_Load has
// locked.
void Settlement::focus(const QString& control) {
    if (control.isEmpty() || !ctl.get(control).enabled) return;
    if (onFocus) onFocus(control);
}

// The flag goes up at once, so a second call in the same action queues no second onClose.
// GrabarDet and cmdDetalle_Click both call this after a change, and rely on it.
void Settlement::close() {
    if (closed) return;
    closed = true;
    declaration::details::onActionDone([this] {
        if (onClose) onClose();
    });
}

void Settlement::restore(const State& s) {
    ctl.restore(s.ctl, {});
    maxLength = s.maxLength;
    bModificado = s.bModificado;
    closed = s.closed;
    nuevo = s.nuevo;
}

// With gbNuevoDetalle off, `row` fills the boxes and the three key boxes are locked: GrabarDet
// looks the row up by them, so a changed key would add another row instead of changing this one.
// In the historical mode the date, the amount and Aceptar are locked as well.
void Settlement::Form_Load(const QVariantMap& row) {
    bModificado = false;
    nuevo = gbNuevoDetalle;
    maxLength[kRuc] = LongitudDocumento(QStringLiteral("6"));
    maxLength[kSerie] = fromDecember2017() ? 4 : 3;
    if (gbHistorico) {
        ctl.setEnabled(QStringLiteral("cmdDetalle(3)"), false);
        for (const QString& f : {kImporte, kFecha}) {
            ctl.setEnabled(f, false);
            ctl.setBackground(f, Background::ButtonFace);
        }
    }
    if (!nuevo) {
        ctl.setText(kRuc, row.value(QStringLiteral("num_doc_ret")).toString());
        QString fecha = row.value(QStringLiteral("fec_emision_cr")).toString();
        // A date of ten characters is taken as it is; another length is rewritten as dd/MM/yyyy if
        // CDate can read it, and otherwise stays as it came.
        if (const auto d = platform::vb::CDate(fecha); d && fecha.size() != 10)
            fecha = d->date().toString(QStringLiteral("dd/MM/yyyy"));
        ctl.setText(kFecha, fecha);
        ctl.setText(kSerie, row.value(QStringLiteral("num_serie_cr")).toString());
        ctl.setText(kNumero, row.value(QStringLiteral("num_cr")).toString());
        ctl.setText(kImporte,
                    platform::vb::Format(row.value(QStringLiteral("mto_imp_cr")).toString(),
                                         QStringLiteral("###,###,##0.#0")));
        for (const QString& f : {kRuc, kSerie, kNumero}) {
            ctl.setEnabled(f, false);
            ctl.setBackground(f, Background::ButtonFace);
        }
    }
    bModificado = false;
}

// ---- Fields --------------------------------------------------------------------------------

void Settlement::txtrucdes_KeyPress(int& key) {
    // Enter is tested on the key as typed, before rucKey can replace it. The result goes back to
    // the box through the reference.
    bModificado = true;
    if (key == kEnter && onFocusNext) onFocusNext();
    key = rucKey(key);
}

// Enter moves on only when the series has text; otherwise it shows an error and the focus stays.
// The period then picks the filter: digits alone before December 2017, digits, E and backspace
// from then on. Enter itself ends as 0 under the later filter, having already done its work.
void Settlement::txtSerDes_KeyPress(int& key) {
    bModificado = true;
    key = platform::goUtilitario()->ConvierteTecla(key);
    if (key == '.') {
        key = 0;
        return;
    }
    if (key == kEnter) {
        if (!text(kSerie).trimmed().isEmpty()) {
            if (onFocusNext) onFocusNext();
        } else {
            MensajeError(QStringLiteral("Debe ingresar el Número de Serie"), caption());
        }
    }
    if (!fromDecember2017())
        key = platform::goUtilitario()->FiltraTeclaNumerica(key, false, 0, 0);
    else if (!(key == 'E' || key == kBackspace || (key >= '0' && key <= '9')))
        key = 0;
}

// Before December 2017 the series is only filled to three places. From then on anything starting
// with a capital E becomes E001 whole, so "E5" turns into "E001", and the rest is filled to four.
// The loop then allows a digit or an E in the first place and no letter after it; it shows a
// message for each place that breaks this and leaves the text as it is.
void Settlement::txtSerDes_LostFocus() {
    QString s = text(kSerie);
    if (s.isEmpty()) return;
    if (!fromDecember2017()) {
        ctl.setText(kSerie, rellena(s, 3));
        return;
    }
    s = s.startsWith(QLatin1Char('E')) ? QStringLiteral("E001") : rellena(s, 4);
    ctl.setText(kSerie, s);
    for (int i = 0; i < 4 && i < s.size(); ++i) {
        const QChar c = s.at(i);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool ok = i == 0 ? (c.isDigit() || c == 'E' || c == 'e') : !letter;
        if (!ok)
            MensajeInfo(
                QStringLiteral("Solo puede ingresar en la serie números o que inicie con E"),
                caption());
    }
}

void Settlement::txtNumDes_KeyPress(int& key) {
    bModificado = true;
    if (key == kEnter && onFocusNext) onFocusNext();
    key = numeroKey(key);
}

void Settlement::MskFecEmiDes_KeyPress(int& key) {
    bModificado = true;
    if (key == kEnter && onFocusNext) onFocusNext();
}

// Editing is done without commas, so fewer characters are needed: 999999999999.99 takes 15, and
// its grouped form 999,999,999,999.99 takes 18, the limit txtImpRet_LostFocus restores.
void Settlement::txtImpRet_GotFocus() {
    maxLength[kImporte] = 15;
    ctl.setText(kImporte, sinComas(text(kImporte)));
}

void Settlement::txtImpRet_KeyPress(int& key) {
    bModificado = true;
    // importeKey overwrites the key, so the typed one is kept to recognise Enter. The focus moves
    // only when the rule answers Enter with 0.
    const int typed = key;
    key = importeKey(text(kImporte), key);
    if (key == 0 && typed == kEnter && onFocusNext) onFocusNext();
}

void Settlement::txtImpRet_LostFocus() {
    maxLength[kImporte] = 18;
    ctl.setText(kImporte, importeMostrado(text(kImporte)));
}

// The date box is not in the list: the clipboard is left alone there.
void Settlement::KeyDown(const QString& control, int keyCode, int shift) {
    const bool guarded =
        control == kRuc || control == kSerie || control == kNumero || control == kImporte;
    if (guarded && keyCode == 45 && shift == 1 && onClearClipboard) onClearClipboard();
}

void Settlement::MouseDown(const QString& control, int button) {
    // The RUC field has no mouse guard.
    if ((control == kSerie || control == kNumero) && button == 2 && onClearClipboard)
        onClearClipboard();
}

// ---- Procedures --------------------------------------------------------------------------------

void Settlement::LimpiaTextos() {
    // The boxes are emptied for the next entry, and the focus returns to the RUC, the first of
    // them.
    for (const QString& f : {kRuc, kSerie, kNumero, kImporte}) ctl.setText(f, QString());
    ctl.setText(kFecha, kEmptyDate);
    focus(kRuc);
}

// Looks for a row with the same RUC, series and number. A failed query is reported and answered
// with true, so that save stops rather than writing without knowing. `mensaje` governs only the
// duplicate message, not the report of an error.
bool Settlement::Repetido(bool mensaje) {
    bool found = false;
    try {
        found =
            db_.scalar(
                   QStringLiteral("SELECT count(*) FROM TMPF985RETLIQ WHERE ") + voucherFilter(),
                   voucherKey(VoucherKind::Tercera, text(kRuc), text(kSerie), text(kNumero)))
                .toInt() > 0;
    } catch (const DbError& e) {
        reportDbError(e);
        return true;
    }
    if (found && mensaje)
        platform::goUtilitario()->Mensaje(
            QStringLiteral("Ya se ingresó este comprobante de retención"), caption(), 1, 1, 1);
    return found;
}

bool Settlement::ValidaCab() {
    const CheckResult r = validaCabTercera(headerFields(ctl));
    showHeaderMessages(r, caption(), [this](const QString& control) { focus(control); });
    return r.ok;
}

// Opens the rows under the key: none means a new row with its key columns, one found is edited in
// its date and amount alone. ValidaCab must have passed before, as a date text that does not fit
// dd/MM/yyyy gives a null QDate.
bool Settlement::GrabarDet() {
    try {
        declaration::details::WorkTransaction t(db_);
        Recordset rs = Recordset::openDynaset(
            db_, QStringLiteral("TMPF985RETLIQ"), voucherFilter(),
            voucherKey(VoucherKind::Tercera, text(kRuc), text(kSerie), text(kNumero)));
        if (rs.isEmpty()) {
            rs.addNew();
            rs.setValue(QStringLiteral("periodo"), gsPeriodo);
            rs.setValue(QStringLiteral("tip_doc_d"), 6);
            rs.setValue(QStringLiteral("doc_id_d"), gsRuc);
            rs.setValue(QStringLiteral("formulario"), gsFormulario);
            rs.setValue(QStringLiteral("tip_retencion"), QStringLiteral("R"));
            rs.setValue(QStringLiteral("tip_doc_ret"), 6);
            rs.setValue(QStringLiteral("num_doc_ret"), text(kRuc));
            rs.setValue(QStringLiteral("num_serie_cr"), text(kSerie));
            rs.setValue(QStringLiteral("num_cr"), text(kNumero));
            rs.setValue(QStringLiteral("tip_cp"), QStringLiteral("04"));
        } else {
            rs.edit();
        }
        rs.setValue(QStringLiteral("fec_emision_cr"),
                    QDate::fromString(text(kFecha), QStringLiteral("dd/MM/yyyy")));
        rs.setValue(QStringLiteral("mto_imp_cr"),
                    platform::vb::Format(text(kImporte), QStringLiteral("###########0.#0")));
        rs.update();
        // Reached only when the update did not throw; the lists that save refreshes afterwards
        // read the row just written.
        t.commit();
    } catch (const DbError& e) {
        reportDbError(e);
        return false;
    }
    // Captures nothing, since caption() is static, so the message does not depend on this object
    // still being there.
    declaration::details::onActionDone([] {
        platform::goUtilitario()->Mensaje(
            QStringLiteral("La información fue grabada satisfactoriamente. "), caption(), 4, 1, 1);
    });
    if (!nuevo) close();
    return true;
}

// The duplicate check is what keeps a new entry from changing an old one: GrabarDet would find the
// existing row and edit its date and amount without a word. A modified row skips it because it
// would find itself. The lists are touched only after the write succeeded.
bool Settlement::save() {
    if (nuevo && Repetido(true)) return false;
    if (!ValidaCab()) return false;
    if (!GrabarDet()) return false;
    lists_.RefrescarGrid(VoucherKind::Tercera);
    lists_.CanCab(VoucherKind::Tercera);
    return true;
}

void Settlement::closingStep() {
    lists_.closingStep(VoucherKind::Tercera);
}

void Settlement::cmdDetalle_Click(int index) {
    if (index == 3) {
        if (!save()) return;
        // A new entry leaves the window open with empty boxes, ready for the next one; a changed
        // row ends it.
        if (nuevo) {
            LimpiaTextos();
            bModificado = false;
        } else {
            close();
        }
        closingStep();
        return;
    }
    if (index != 4) return;
    // The conditions run left to right, so save is called only after a Yes. If it fails the window
    // stays open with what was typed; No goes on to close without saving.
    if (!gbHistorico && bModificado &&
        MsgBox(QStringLiteral("El formulario ha sido modificado. ¿Desea guardar los cambios?"),
               platform::vbYesNo | platform::vbInformation,
               QStringLiteral("Confirma Salir")) == platform::vbYes &&
        !save())
        return;
    close();
    closingStep();
}

}  // namespace vouchers
