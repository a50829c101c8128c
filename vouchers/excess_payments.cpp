/*
 * Lists the excess payments of the current declaration, held in TMPF985PAGCTAEX, and adds, changes
 * or deletes them through a second window that edits one payment. The list opens that window
 * through onDetail, then rereads its rows and calls finalSteps to set the current row, the total
 * and the display. gbNuevoDetalle is the state the two share: the list sets it before onDetail,
 * and the entry's Form_Load reads it to start blank or fill in the row it was given. Saving in the
 * entry runs validation, then the write, then the close, and stops at the first that fails. The
 * globals gsRuc, gsPeriodo and gsFormulario pick the declaration for reading and writing alike.
 */
#include "vouchers/excess_payments.h"

#include <cmath>

#include "core/globals.h"
#include "core/renta.h"
#include "declaration/details/action_writes.h"
#include "declaration/details/detail_lists.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "platform/utilitario.h"
#include "vouchers/voucher_lists.h"

namespace vouchers {

using platform::DbError;
using platform::MsgBox;
using platform::Recordset;

// per_doc stands here twice, so both columns take the same key of a row's map; the query names its
// second copy per_doc2 to keep the two field names distinct.
const char* const kExcessColumns[7] = {"cod_for", "num_ord", "per_doc", "fec_pres",
                                       "cod_tri", "per_doc", "mto_pago"};

namespace {

// The three placeholders are filled by filterParams in this order. A condition added after this
// text must append its values after those three, as the deletion does.
const QString kFilter =
    QStringLiteral(" WHERE TIP_DOC_D=6 and DOC_ID_D=? AND PERIODO=? AND FORMULARIO=?");

QVariantList filterParams() {
    return {gsRuc, gsPeriodo, gsFormulario};
}

void hostError(const QString& text) {
    platform::goUtilitario()->Mensaje(text, QStringLiteral("Error"), 1, 1, 1);
}

}  // namespace

// ---- The list ----------------------------------------------------------------------------------

QString ExcessList::statement() {
    return QStringLiteral(
               "SELECT cod_for, num_ord, per_doc, fec_pres, cod_tri, per_doc AS per_doc2, "
               "mto_pago FROM TMPF985PAGCTAEX") +
           kFilter;
}

QVariantList ExcessList::params() {
    return filterParams();
}

QString ExcessList::total(platform::Database& db) {
    return declaration::details::excessPaymentsTotal(db);
}

// Replaces the rows but leaves current and the total alone, so a call to finalSteps has to follow.
// When the read fails the error is reported here and the caller carries on with the old rows.
void ExcessList::refresh() {
    // Read whole before the list takes the rows: a list that cannot be read
    // stays as it stood.
    std::vector<QVariantMap> read;
    try {
        Recordset rs = Recordset::openSnapshot(db_, statement(), params());
        for (; !rs.eof(); rs.moveNext()) {
            QVariantMap m;
            // Keys are lower-cased so that lookups such as "cod_for" work however the database
            // spells the column names.
            for (const platform::Field& f : rs.fields())
                m.insert(f.name.toLower(), rs.text(f.name));
            read.push_back(m);
        }
    } catch (const DbError& e) {
        reportDbError(e);
        return;
    }
    rows = std::move(read);
    if (onRowsChanged) onRowsChanged();
}

ExcessList::State ExcessList::state() const {
    // The values are matched to the fields of State by position, so their order has to follow its
    // declaration.
    return {rows, current, TxtTotalEmpresas, closed, gbNuevoDetalle};
}

void ExcessList::restore(const State& s) {
    rows = s.rows;
    current = s.current;
    TxtTotalEmpresas = s.TxtTotalEmpresas;
    closed = s.closed;
    gbNuevoDetalle = s.nuevoDetalle;
    // Called last, so the listener finds the rows, the current index and the total already
    // restored.
    if (onRowsChanged) onRowsChanged();
}

// The flag is set before the callback is registered, so a second call does nothing and onClose is
// not registered twice. The callback holds this, so the list must still exist when it runs.
void ExcessList::close() {
    if (closed) return;
    closed = true;
    declaration::details::onActionDone([this] {
        if (onClose) onClose();
    });
}

// Settles the list after its rows were read: picks the current row, rereads the total from the
// database, then notifies. A position past the end falls back to the first row: with 4 rows,
// position 2 stays 2 and position 4 becomes 0. An empty list gives -1.
void ExcessList::finalSteps(int position) {
    if (!rows.empty())
        current = position < static_cast<int>(rows.size()) ? position : 0;
    else
        current = -1;
    TxtTotalEmpresas = total(db_);
    if (onRowsChanged) onRowsChanged();
}

// Returns an empty map when current is out of range. The callers notice this by the empty cod_for,
// so they need no index check of their own.
QVariantMap ExcessList::currentRow() const {
    if (current < 0 || current >= static_cast<int>(rows.size())) return {};
    return rows.at(current);
}

void ExcessList::Form_Load() {
    refresh();
    finalSteps(0);
}

// Index 0 adds, 1 changes, 2 deletes and 3 closes; other values do nothing.
void ExcessList::cmdAccion_Click(int index) {
    switch (index) {
        case 0:
            gbNuevoDetalle = true;
            if (onDetail) onDetail({});
            // The list is reread as soon as onDetail returns, so a new payment appears here if it
            // was saved by then.
            refresh();
            finalSteps(0);
            return;
        case 1: {
            if (rows.empty()) {
                hostError(QStringLiteral("No existen datos para modificar."));
                finalSteps(0);
                return;
            }
            const QVariantMap row = currentRow();
            if (row.value(QStringLiteral("cod_for")).toString().isEmpty()) {
                hostError(QStringLiteral("Tiene que seleccionar el registro a modificar."));
                return;
            }
            // Kept so that the list returns to the same row after the edit instead of jumping to
            // the first one.
            const int position = current;
            // Must be set before onDetail, because Form_Load of the entry ignores the row while
            // this flag is true.
            gbNuevoDetalle = false;
            if (onDetail) onDetail(row);
            refresh();
            finalSteps(position);
            return;
        }
        case 2: {
            if (rows.empty()) {
                hostError(QStringLiteral("No existen datos para eliminar."));
                finalSteps(0);
                return;
            }
            const QVariantMap row = currentRow();
            if (row.value(QStringLiteral("cod_for")).toString().isEmpty()) {
                hostError(QStringLiteral("Tiene que seleccionar registro a eliminar."));
                return;
            }
            if (MsgBox(QStringLiteral("¿ Esta seguro de eliminar el registro ? "),
                       platform::vbYesNo | platform::vbQuestion, caption()) == platform::vbYes) {
                // The rows and the total read after it belong to the deletion.
                declaration::details::WorkTransaction t(db_);
                // The declaration's filter is narrowed by form code and order number, the same key
                // under which GrabarDetalle looks up a payment. The two values follow the filter's
                // three, matching the order of the placeholders.
                db_.exec(QStringLiteral("DELETE FROM TMPF985PAGCTAEX") + kFilter +
                             QStringLiteral(" AND cod_for=? AND num_ord=?"),
                         filterParams() << row.value(QStringLiteral("cod_for"))
                                        << row.value(QStringLiteral("num_ord")));
                t.commit();
                refresh();
            }
            // Runs after a No as well, so the current row goes back to the first one either way.
            finalSteps(0);
            return;
        }
        case 3:
            close();
            return;
        default:
            return;
    }
}

// ---- The entry of one payment
// --------------------------------------------------------------------

QStringList ExcessDetail::formItems() {
    // This system's form first, then the other forms of the family.
    return {QStringLiteral("0985"), QStringLiteral("0986"), QStringLiteral("0987"),
            QStringLiteral("0988"), QStringLiteral("0989"), QStringLiteral("0990"),
            QStringLiteral("0991"), QStringLiteral("0992"), QStringLiteral("   ")};
}

// The blank entry has to stay last, since BuscaCombo falls back to the last item for a code it
// does not find.
QStringList ExcessDetail::taxItems() {
    return {QStringLiteral("3031"), QStringLiteral("3111"), QStringLiteral("3121"),
            QStringLiteral("3411"), QStringLiteral("3311"), QStringLiteral("3611"),
            QStringLiteral("   ")};
}

ExcessDetail::ExcessDetail(platform::Database& db) : db_(db) {
    ctl.at(kPeriodo).text = QStringLiteral("__/____");
    ctl.at(kFecha).text = QStringLiteral("__/__/____");
}

// A disabled control never receives the focus; the request is dropped silently.
void ExcessDetail::focus(const QString& control) {
    if (!ctl.get(control).enabled) return;
    if (onFocus) onFocus(control);
}

void ExcessDetail::close() {
    if (closed) return;
    closed = true;
    declaration::details::onActionDone([this] {
        if (onClose) onClose();
    });
}

void ExcessDetail::restore(const State& s) {
    ctl.restore(s.ctl, {});
    formIndex = s.formIndex;
    taxIndex = s.taxIndex;
    bCargando = s.bCargando;
    bModificado = s.bModificado;
    closed = s.closed;
}

// Compares the first lenLlave characters of each item, trimmed, with the trimmed code and returns
// the first match. In the tax list "3111" gives 1, while an unknown or empty code gives 6, the
// blank entry. An empty list gives -1.
int ExcessDetail::BuscaCombo(const QStringList& items, const QString& busqueda, int lenLlave) {
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).left(lenLlave).trimmed() == busqueda.trimmed()) return i;
    return static_cast<int>(items.size()) - 1;
}

// Empties the entry for a new payment. Both lists go to -1, which ValidaDetalle refuses as nothing
// chosen. bCargando is true meanwhile, which keeps the key handlers from marking the entry as
// modified.
void ExcessDetail::LimpiaTextos() {
    bCargando = true;
    ctl.setText(kOrden, QString());
    formIndex = -1;
    ctl.setText(kPeriodo, QStringLiteral("__/____"));
    ctl.setText(kFecha, QStringLiteral("__/__/____"));
    taxIndex = -1;
    ctl.setText(kImporte, QString());
    bCargando = false;
    bModificado = false;
}

void ExcessDetail::Form_Load(const QVariantMap& row) {
    bCargando = true;
    if (gbNuevoDetalle) {
        LimpiaTextos();
    } else {
        // The form code and order number are the key of the stored payment. Locking them makes
        // GrabarDetalle find the same row again instead of adding another.
        ctl.setEnabled(QStringLiteral("Frame1"), false);
        ctl.setEnabled(kForm, false);
        ctl.setEnabled(kOrden, false);
        auto cell = [&](const char* name) { return row.value(QLatin1String(name)).toString(); };
        formIndex = BuscaCombo(forms, cell("cod_for"), 4);
        taxIndex = BuscaCombo(taxes, cell("cod_tri"), 4);
        ctl.setText(kOrden, cell("num_ord"));
        const QString per = cell("per_doc");
        // Stored as year and month, shown as month and year: "201305" becomes "05/2013".
        // GrabarDetalle turns it back.
        if (!per.isEmpty()) ctl.setText(kPeriodo, per.right(2) + QLatin1Char('/') + per.left(4));
        QString fec = cell("fec_pres");
        // A text of 10 characters is taken as already being in the display form. Others are
        // reformatted if they can be read as a date, and kept as they are if not.
        if (const auto d = platform::vb::CDate(fec); d && fec.size() != 10)
            fec = d->date().toString(QStringLiteral("dd/MM/yyyy"));
        if (!fec.isEmpty()) ctl.setText(kFecha, fec);
        const QString mto = cell("mto_pago");
        // The amount is shown without its sign. An empty cell leaves the box untouched.
        if (!mto.isEmpty())
            ctl.setText(kImporte, platform::vb::Format(std::fabs(platform::vb::Val(mto)),
                                                       QStringLiteral("#########0.#0")));
    }
    bCargando = false;
}

void ExcessDetail::txtNumDocND_KeyPress(int& key) {
    if (key == 13 && onFocusNext) onFocusNext();
    // key is a reference, so the filtered value goes back to the caller in place of the key that
    // was pressed.
    key = platform::goUtilitario()->FiltraTeclaNumerica(key, false, 0, 0);
    key = QChar(key).toUpper().unicode();
    if (!bCargando) bModificado = true;
}

void ExcessDetail::TxtMtoImpuesto_KeyPress(int& key) {
    if (key == 13 && onFocusNext) onFocusNext();
    key = platform::goUtilitario()->FiltraTeclaNumerica(key, false, 0, 0);
    if (!bCargando) bModificado = true;
}

void ExcessDetail::KeyDown(const QString& control, int keyCode, int shift) {
    if ((control == kOrden || control == kImporte) &&
        ((keyCode == 45 && shift == 1) || keyCode == 93) && onClearClipboard)
        onClearClipboard();
}

void ExcessDetail::MouseDown(const QString& control, int button) {
    if ((control == kOrden || control == kImporte) && button == 2 && onClearClipboard)
        onClearClipboard();
}

// Shows the message first and moves the focus afterwards. It always returns false so that a check
// can report and refuse in one statement.
bool ExcessDetail::fail(const QString& text, const QString& focusTo) {
    MsgBox(text, platform::vbCritical, caption());
    focus(focusTo);
    return false;
}

// The checks stop at the first failure, so one message is shown at a time. GrabarDetalle relies on
// them having passed: it cuts the period by position and parses the date without checking again.
bool ExcessDetail::ValidaDetalle() {
    if (formIndex < 0) return fail(QStringLiteral("Seleccione el formulario"), kForm);
    if (text(kOrden).trimmed().isEmpty())
        return fail(QStringLiteral("Registre numero de orden."), kOrden);
    const QString per = text(kPeriodo);
    if (per == QLatin1String("__/____") || per.isEmpty())
        return fail(QStringLiteral("Ingrese el periodo tributario."), kPeriodo);
    // The payment's year must be that of the declared period: "05/2013" goes with a gsPeriodo of
    // "201312", but "05/2012" does not.
    if (per.right(4) != gsPeriodo.left(4))
        return fail(QStringLiteral("Periodo del formulario no corresponde al ejercicio en curso, "
                                   "por favor verificar."),
                    kPeriodo);
    // The month must be one of the year's: per_doc is printed and sent.
    const QString month = per.left(2);
    // The size is tested before the characters are indexed, and the digits before the conversion.
    // "__/2013" and "13/2013" both pass the year check and are refused here.
    if (!(month.size() == 2 && month[0].isDigit() && month[1].isDigit() && month.toInt() >= 1 &&
          month.toInt() <= 12))
        return fail(QStringLiteral("¡El Periodo tributario no es válido!"), kPeriodo);
    const QString fecha = text(kFecha);
    const bool inRange = platform::goUtilitario()->RangoFecha(
        fecha, QStringLiteral("01/01/1900"),
        platform::today().toString(QStringLiteral("dd/MM/yyyy")));
    if (!ValidaFechaActual(fecha) || !inRange) {
        platform::goUtilitario()->Mensaje(
            ValidaFechaActual(fecha) ? QStringLiteral("La fecha no es válida")
                                     : QStringLiteral("La fecha es mayor a la fecha del sistema"),
            caption(), 1, 1, 1);
        focus(kFecha);
        return false;
    }
    const QDate d = QDate::fromString(fecha, QStringLiteral("dd/MM/yyyy"));
    // The month is padded to two digits so that the comparison as numbers holds. March 2014 gives
    // 201403, which is above 201312; unpadded it would be 20143 and compare as earlier.
    const QString ym =
        QString::number(d.year()) +
        platform::goUtilitario()->RellenaIzquierda(QString::number(d.month()), 2, QLatin1Char('0'));
    // A later filing month is a warning, not an error: Yes goes on to the remaining checks, and
    // another answer returns to the date.
    if (platform::vb::Val(gsPeriodo) < platform::vb::Val(ym) &&
        MsgBox(QStringLiteral("La fecha de presentación es mayor al período tributario por el cual "
                              "esta declarando. ¿Desea continuar?"),
               platform::vbYesNo | platform::vbExclamation, caption()) != platform::vbYes) {
        focus(kFecha);
        return false;
    }
    if (taxIndex < 0) return fail(QStringLiteral("Seleccione el tributo"), kTributo);
    const QString mto = text(kImporte).trimmed();
    if (mto.isEmpty())
        return fail(QStringLiteral("Registre el importe de pago en exceso."), kImporte);
    if (platform::vb::Val(mto) == 0)
        return fail(QStringLiteral("El importe debe ser mayor a 0."), kImporte);
    return true;
}

// Adds the payment or overwrites the one already stored under the same form code and order number,
// so entering an existing key as new updates that row. Returns false after reporting a database
// error.
bool ExcessDetail::GrabarDetalle() {
    const QString codFor = forms.value(formIndex);
    const QString numOrd = text(kOrden).trimmed();
    const QString per = text(kPeriodo);
    try {
        declaration::details::WorkTransaction t(db_);
        Recordset rs = Recordset::openDynaset(
            db_, QStringLiteral("TMPF985PAGCTAEX"),
            QStringLiteral("TIP_DOC_D=6 and DOC_ID_D=? AND PERIODO=? AND FORMULARIO=? AND "
                           "COD_FOR=? and NUM_ORD=?"),
            filterParams() << codFor << numOrd);
        if (rs.isEmpty()) {
            rs.addNew();
            // The key columns are written only for a new row; an existing one was found by these
            // same values.
            rs.setValue(QStringLiteral("tip_doc_d"), 6);
            rs.setValue(QStringLiteral("doc_id_d"), gsRuc);
            rs.setValue(QStringLiteral("periodo"), gsPeriodo);
            rs.setValue(QStringLiteral("formulario"), gsFormulario);
            rs.setValue(QStringLiteral("cod_for"), codFor);
            rs.setValue(QStringLiteral("num_ord"), numOrd);
        } else {
            rs.edit();
        }
        rs.setValue(QStringLiteral("per_doc"), per.right(4).trimmed() + per.left(2).trimmed());
        rs.setValue(QStringLiteral("fec_pres"),
                    QDate::fromString(text(kFecha), QStringLiteral("dd/MM/yyyy")));
        rs.setValue(QStringLiteral("cod_tri"), taxes.value(taxIndex));
        // The format has no decimal places, so the amount is stored as a whole number: 1250.60
        // becomes 1251.
        const double whole =
            platform::vb::Val(platform::vb::Format(text(kImporte), QStringLiteral("############")));
        rs.setValue(QStringLiteral("mto_pago"), platform::valueText(whole));
        rs.setValue(QStringLiteral("cnumero"), QStringLiteral("000000"));
        rs.update();
        t.commit();
    } catch (const DbError& e) {
        reportDbError(e);
        return false;
    }
    return true;
}

// Closes the window only after a successful write, so a failed check or write leaves the typed
// values on screen. GrabarDetalle catches database errors itself, which lets the hourglass be
// switched off after them too.
bool ExcessDetail::save() {
    if (!ValidaDetalle()) return false;
    if (onHourglass) onHourglass(true);
    const bool ok = GrabarDetalle();
    if (onHourglass) onHourglass(false);
    if (ok) close();
    return ok;
}

void ExcessDetail::cmdAccion_Click(int index) {
    if (index == 0) {
        save();
        return;
    }
    // Indexes other than 0 leave the entry. With changes pending, Cancel stays in the window, Yes
    // saves and closes only if that succeeds, and No goes on to close without saving.
    if (bModificado) {
        const int answer =
            MsgBox(QStringLiteral("¿El formulario ha sido modificado, desea guardar los cambios?"),
                   platform::vbYesNoCancel | platform::vbQuestion, caption());
        if (answer == platform::vbCancel) return;
        if (answer == platform::vbYes) {
            save();
            return;
        }
    }
    close();
}

}  // namespace vouchers
