/*
 * Holds the state and rules of a voucher header, perception or retention, independent of the
 * widgets that show it. Form_Load fills the controls from a grid row or prepares a new voucher;
 * key and focus handlers then adjust texts and length limits, and cmdDetalle_Click runs the five
 * buttons. Payment rows live in a working table under the header's RUC, series and number, so the
 * buttons check that key for duplicates before they open the detail window, save or delete. State
 * and restore let a caller undo an event, and callbacks carry focus, closing and grid changes to
 * the window.
 */
#include "vouchers/voucher_header.h"

#include <cmath>

#include "core/administracion.h"
#include "core/conexion.h"
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/details/action_writes.h"
#include "declaration/details/detail_lists.h"
#include "declaration/form_windows.h"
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

// The open header of each kind, indexed by the kind's integer value, which must stay below 3. The
// pointers are not owned.
VoucherHeader* gActive[3] = {nullptr, nullptr, nullptr};

QString button(int index) {
    return QStringLiteral("cmdDetalle(%1)").arg(index);
}

// A date cell as dd/mm/yyyy, whatever form the grid gave it in.
QString dateText(const QVariant& value) {
    const QString s = value.toString();
    // Only the length and the first slash are tested: 05/03/2010 is returned as it is, while
    // 2010-03-05 goes on to CDate. Text that CDate cannot read comes back unchanged.
    if (s.size() == 10 && s.at(2) == QLatin1Char('/')) return s;
    if (const auto d = platform::vb::CDate(s))
        return d->date().toString(QStringLiteral("dd/MM/yyyy"));
    return s;
}

// Incomplete or malformed text gives an invalid QDate, which fComPag tests for before it builds
// its bound.
QDate toDate(const QString& fecha) {
    return QDate::fromString(fecha, QStringLiteral("dd/MM/yyyy"));
}

const QString kSuccess = QStringLiteral("La información fue grabada satisfactoriamente. ");
const QString kOnlyCredit =
    QStringLiteral("Debe ingresar algún Comprobante de pago diferente a Nota de Crédito");

}  // namespace

VoucherHeader::VoucherHeader(VoucherKind kind, declaration::DeclarationModel& model,
                             platform::Database& db)
    : kind_(kind), model_(model), db_(db), lists_(model, db) {
    // A second header of the same kind would take over the slot, so active returns the one built
    // last.
    gActive[static_cast<int>(kind)] = this;
    // Design values.
    maxLength[kSerie] = 4;
    maxLength[kNumero] = 8;
    maxLength[kImporte] = 18;
    ctl.setText(kFecha, kEmptyDate);
    // The option buttons keep their state as text, 1 for chosen and 0 for not. The start state is
    // option 0 with the sale combo disabled, the same as optVenta_Click(0) leaves it.
    ctl.at(QStringLiteral("optVenta(0)")).text = QStringLiteral("1");
    ctl.at(QStringLiteral("optVenta(1)")).text = QStringLiteral("0");
    ctl.at(QStringLiteral("cmbVenta")).enabled = false;
    ctl.at(QStringLiteral("Frame1")).caption = QString::fromUtf8(kindInfo(kind).frameCaption);
    ctl.at(QStringLiteral("lblImporte")).caption = QString::fromUtf8(kindInfo(kind).amountLabel);
    ctl.at(QStringLiteral("Frame3")).visible = isPercepcion();
    ctl.at(QStringLiteral("Frame3")).top = 960;
    // A retention hides Frame3, so the frames below move up into its place by the same distance:
    // 2280 - 960 and 3540 - 2220 are both 1320.
    ctl.at(QStringLiteral("Frame4")).top = isPercepcion() ? 2280 : 960;
    ctl.at(QStringLiteral("Frame2")).top = isPercepcion() ? 3540 : 2220;
    static const char* captions[] = {"&Nuevo", "&Modificar", "&Eliminar", "&Aceptar", "&Salir"};
    for (int i = 0; i < 5; ++i) ctl.at(button(i)).caption = QLatin1String(captions[i]);
}

VoucherHeader::~VoucherHeader() {
    // The slot is cleared only while it still points here, so a header built later stays
    // registered.
    if (gActive[static_cast<int>(kind_)] == this) gActive[static_cast<int>(kind_)] = nullptr;
}

VoucherHeader* VoucherHeader::active(VoucherKind kind) {
    return gActive[static_cast<int>(kind)];
}

// Requests for an empty name or a disabled control are dropped, so callers need not test first.
void VoucherHeader::focus(const QString& control) {
    if (control.isEmpty() || !ctl.get(control).enabled) return;
    if (onFocus) onFocus(control);
}

// The flag is set at once and makes a second call harmless, but the window is told only when the
// running action is done. saveHeader and cmdDetalle_Click can therefore both call this for one
// save.
void VoucherHeader::close() {
    if (closed) return;
    closed = true;
    declaration::details::onActionDone([this] {
        if (onClose) onClose();
    });
}

// The values are matched to State by position, so their order must follow its declaration; two
// swapped bools would still compile. The global gbNuevoComprobante is included because the buttons
// change it.
VoucherHeader::State VoucherHeader::state() const {
    return {ctl.states(), maxLength,           ventaItems, ventaIndex, typeNames,  EsRucKorva,
            bModificado,  bCabeceraModificada, closed,     gridSql,    gridParams, gridRows,
            gridCurrent,  gbNuevoComprobante};
}

void VoucherHeader::restore(const State& s) {
    ctl.restore(s.ctl, {});
    maxLength = s.maxLength;
    ventaItems = s.ventaItems;
    ventaIndex = s.ventaIndex;
    typeNames = s.typeNames;
    EsRucKorva = s.EsRucKorva;
    bModificado = s.bModificado;
    bCabeceraModificada = s.bCabeceraModificada;
    closed = s.closed;
    gridSql = s.gridSql;
    gridParams = s.gridParams;
    gridRows = s.gridRows;
    gridCurrent = s.gridCurrent;
    gbNuevoComprobante = s.nuevoComprobante;
    // The rows were replaced without refreshGrid, so the view has to be told here.
    if (onGridRebound) onGridRebound();
}

// The first two characters of the chosen sale item are its document code; with no valid choice the
// result is empty.
QString VoucherHeader::T() const {
    if (ventaIndex < 0 || ventaIndex >= ventaItems.size()) return QString();
    return ventaItems.at(ventaIndex).left(2);
}

// Code 2 is a perception with the sale option on. Code 1 covers retentions and the other
// perceptions, the vouchers that carry payment rows.
QString VoucherHeader::kindCode() const {
    return isPercepcion() && optionSi() ? QStringLiteral("2") : QStringLiteral("1");
}

// ---- Load ------------------------------------------------------------------------------

void VoucherHeader::Form_Load(const QVariantMap& row) {
    EsRucKorva = false;
    bModificado = false;
    maxLength[kRuc] = LongitudDocumento(QStringLiteral("6"));
    CargarTipDocRet();
    if (gbHistorico) {
        // In a sent declaration all five buttons go off, then 1 and 4 come back. Button 1 only
        // shows the rows there, hence its new caption.
        for (int i = 0; i < 5; ++i) ctl.setEnabled(button(i), false);
        ctl.setEnabled(button(1), true);
        ctl.setEnabled(button(4), true);
        ctl.setCaption(button(1), QStringLiteral("&Detalle"));
        for (const QString& f : {kImporte, kFecha}) {
            ctl.setEnabled(f, false);
            ctl.setBackground(f, Background::ButtonFace);
        }
    }
    if (isPercepcion()) {
        CargaCombo233PV();
        // The periods compare as text, which follows time order for six-digit year and month:
        // 200412 is below 200501. For those periods the sale frame is hidden and the frames below
        // move up.
        if (gsPeriodo < QLatin1String("200501")) {
            ctl.setVisible(QStringLiteral("Frame3"), false);
            ctl.setTop(QStringLiteral("Frame4"), 2280 - 1000);
            ctl.setTop(QStringLiteral("Frame2"), 3540 - 500);
        }
    }
    if (!gbNuevoDetalle) {
        const QString ruc = row.value(QStringLiteral("num_doc_ret")).toString();
        const QString serie = row.value(QStringLiteral("num_serie_cr")).toString();
        const QString numero = row.value(QStringLiteral("num_cr")).toString();
        ctl.setText(kRuc, ruc);
        ctl.setText(kFecha, dateText(row.value(QStringLiteral("fec_emision_cr"))));
        ctl.setText(kSerie, serie);
        const QString tipCom = row.value(QStringLiteral("tip_com")).toString();
        // Document code 99 allows numbers of 15 characters, so the limit is raised before the
        // number is set.
        if (isPercepcion() && tipCom == QLatin1String("99")) maxLength[kNumero] = 15;
        ctl.setText(kNumero, numero);
        ctl.setText(kImporte,
                    platform::vb::Format(row.value(QStringLiteral("mto_imp_cr")).toString(),
                                         QStringLiteral("###,###,##0.#0")));
        // RUC, series and number identify the stored voucher and its payment rows, so they cannot
        // be edited once it exists.
        for (const QString& f : {kRuc, kSerie, kNumero}) {
            ctl.setEnabled(f, false);
            ctl.setBackground(f, Background::ButtonFace);
        }
        if (isPercepcion()) {
            // A tipo other than 1 marks a sale perception, which has no payment rows to load; its
            // combo is placed on the stored code instead.
            if (platform::vb::Val(row.value(QStringLiteral("tipo")).toString()) != 1) {
                setOption(1);
                // UbicaCombo: every item on the way runs the click.
                const int target = comboMatchIndex(
                    ventaItems, platform::vb::Format(tipCom, QStringLiteral("0#")), 2);
                // A negative target runs no step and leaves the combo unselected. The clicks do
                // not clear the series and number just loaded, because cmbVenta_Click stops early
                // for an existing voucher.
                for (int i = 0; i <= target; ++i) setVentaIndex(i);
            } else {
                setOption(0);
                CargoDetalle(ruc, serie, numero);
            }
            ctl.setEnabled(QStringLiteral("cmbVenta"), false);
            ctl.setBackground(QStringLiteral("cmbVenta"), Background::ButtonFace);
            ctl.setEnabled(QStringLiteral("optVenta(0)"), false);
            ctl.setEnabled(QStringLiteral("optVenta(1)"), false);
            EsRucKorva = ruc == core::kRucAdministracion;
            if (EsRucKorva) ctl.setEnabled(QStringLiteral("Frame3"), false);
        } else {
            CargoDetalle(ruc, serie, numero);
        }
    }
    // Placing the combo above runs cmbVenta_Click, which marks the voucher as modified. Loading is
    // not a change by the user, so the mark is removed last.
    bModificado = false;
}

// Builds the map from document code to name for this kind. A database error is reported and leaves
// the names read so far.
void VoucherHeader::CargarTipDocRet() {
    typeNames.clear();
    try {
        Recordset rs = Recordset::openSnapshot(
            db_, QStringLiteral("Select funcion,argumento From param Where numero='233'"));
        std::vector<std::pair<int, QString>> rows;
        for (; !rs.eof(); rs.moveNext()) {
            const QString f = rs.text(QStringLiteral("funcion"));
            // typeFlag counts from 1 and mid from 0, so a flag of 66 would read index 65. The name
            // is the first 40 characters of the same text, and the code is stored as a number, 07
            // as 7.
            if (f.mid(kindInfo(kind_).typeFlag - 1, 1) == QLatin1String("1"))
                typeNames.insert(
                    static_cast<int>(platform::vb::Val(rs.text(QStringLiteral("argumento")))),
                    f.left(40).trimmed());
        }
    } catch (const DbError& e) {
        reportDbError(e);
    }
}

// Refills the combo and drops its selection without running the click, since the old index means
// nothing in the new list.
void VoucherHeader::CargaCombo233PV() {
    ventaItems.clear();
    ventaIndex = -1;
    try {
        Recordset rs = Recordset::openSnapshot(
            db_,
            QStringLiteral("SELECT argumento, funcion FROM param WHERE numero=? AND "
                           "substr(funcion,66,1)='1' ORDER BY argumento"),
            {QStringLiteral("233")});
        for (; !rs.eof(); rs.moveNext()) {
            const QString func = rs.text(QStringLiteral("funcion")).mid(0, 40);
            // The item is laid out by position: code at 0 and 1, five blanks, name from 7. T and
            // cmbVenta_Click cut it at these places, so a change here must be made there too.
            QString item = platform::goUtilitario()->CompletaEspacios(
                               rs.text(QStringLiteral("argumento")), 2) +
                           QString(5, QLatin1Char(' '));
            // A row whose name starts with 15 blanks keeps only its code, and cmbVenta_Click then
            // treats it as no choice.
            if (!func.left(15).trimmed().isEmpty()) item += func;
            ventaItems << item;
        }
    } catch (const DbError& e) {
        reportDbError(e);
    }
}

// ---- The sale question ---------------------------------------------------------------

void VoucherHeader::setOption(int index) {
    const QString name = QStringLiteral("optVenta(%1)").arg(index);
    // Choosing the current option again does nothing, so the click's side effects run only on a
    // real change. Both texts are set before the click, so the handler already sees the new
    // answer.
    if (ctl.text(name) == QLatin1String("1")) return;
    ctl.setText(name, QStringLiteral("1"));
    ctl.setText(QStringLiteral("optVenta(%1)").arg(1 - index), QStringLiteral("0"));
    optVenta_Click(index);
}

// Option 1 is yes. It turns off the payment grid's frame and the buttons 0 to 2 and opens the
// combo; option 0 does the reverse and clears the choice.
void VoucherHeader::optVenta_Click(int index) {
    const bool si = index == 1;
    ctl.setEnabled(QStringLiteral("Frame2"), !si);
    for (int i = 0; i < 3; ++i) ctl.setEnabled(button(i), !si);
    ctl.setEnabled(QStringLiteral("cmbVenta"), si);
    if (!si) setVentaIndex(-1);
}

void VoucherHeader::setVentaIndex(int index) {
    // The same index again is ignored, which keeps a repeated choice from wiping the series and
    // number in cmbVenta_Click.
    if (index == ventaIndex) return;
    ventaIndex = index;
    ctl.setText(QStringLiteral("cmbVenta"), index < 0 ? QString() : ventaItems.value(index));
    cmbVenta_Click();
}

void VoucherHeader::cmbVenta_Click() {
    bModificado = true;
    const QString item = ventaIndex < 0 ? QString() : ventaItems.value(ventaIndex);
    ctl.setText(QStringLiteral("lblVenta"), item.mid(7, 35));
    // A blank name or an existing voucher ends here, with the label updated but the lengths,
    // series and number untouched.
    if (item.mid(7, 35).trimmed().isEmpty() || !gbNuevoDetalle) return;
    if (ctl.get(kSerie).enabled && !ctl.get(kSerie).locked && onFocus) onFocus(kSerie);
    const QString code = item.left(2);
    // The code sets the lengths of series and number: 99 gives 4 and 15, 55 gives 3 and 6, 12
    // gives 3 and 8, and the others 4 and 8.
    if (code == QLatin1String("99")) {
        maxLength[kSerie] = 4;
        maxLength[kNumero] = 15;
    } else if (code == QLatin1String("55") || code == QLatin1String("12")) {
        maxLength[kSerie] = 3;
        maxLength[kNumero] = code == QLatin1String("55") ? 6 : 8;
    } else {
        maxLength[kSerie] = 4;
        maxLength[kNumero] = 8;
    }
    // Values typed for the former document type may not fit the new lengths, so both are emptied.
    ctl.setText(kSerie, QString());
    ctl.setText(kNumero, QString());
}

// ---- Fields ----------------------------------------------------------------------------

void VoucherHeader::txtrucdes_KeyPress(int& key) {
    bModificado = true;
    // Enter is tested before rucKey filters the key, since the filter may change its value.
    if (key == kEnter && onFocusNext) onFocusNext();
    key = rucKey(key);
}

// Only perceptions react. The administration's own RUC switches the voucher to shorter numbers and
// rules out the sale option; any other RUC brings the usual lengths back and reopens that choice.
void VoucherHeader::txtrucdes_LostFocus() {
    if (!isPercepcion()) return;
    const QString ruc = text(kRuc);
    QString serie = text(kSerie), numero = text(kNumero);
    if (ruc != core::kRucAdministracion) {
        EsRucKorva = false;
        maxLength[kSerie] = 4;
        maxLength[kNumero] = 8;
        if (!serie.trimmed().isEmpty() && platform::vb::IsNumeric(serie))
            ctl.setText(kSerie, rellena(serie, 4));
        if (!numero.trimmed().isEmpty()) ctl.setText(kNumero, rellena(numero, 8));
        for (const char* c : {"Frame3", "optVenta(0)", "optVenta(1)"})
            ctl.setEnabled(QLatin1String(c), true);
        ctl.setBackground(QStringLiteral("cmbVenta"), Background::White);
    } else {
        EsRucKorva = true;
        maxLength[kSerie] = 3;
        maxLength[kNumero] = 6;
        // The rightmost characters are kept: 0123 becomes 123, and 00012345 becomes 012345.
        ctl.setText(kSerie, serie.right(3));
        ctl.setText(kNumero, numero.right(6));
        ctl.setEnabled(QStringLiteral("Frame3"), false);
        setVentaIndex(-1);
        // The choice is forced to option 0 before both options are disabled, so the window cannot
        // be stuck on a sale.
        setOption(0);
        ctl.setEnabled(QStringLiteral("optVenta(0)"), false);
        ctl.setEnabled(QStringLiteral("optVenta(1)"), false);
        ctl.setBackground(QStringLiteral("cmbVenta"), Background::ButtonFace);
    }
}

void VoucherHeader::txtSerDes_KeyPress(int& key) {
    bModificado = true;
    key = platform::goUtilitario()->ConvierteTecla(key);
    // A dot is refused outright by setting the key to 0, before the checks below see it.
    if (key == '.') {
        key = 0;
        return;
    }
    const QString serie = text(kSerie);
    // Enter leaves the field only if the series is not blank; otherwise a message is shown and the
    // focus stays. In both cases the key still goes through serieKey.
    if (key == kEnter) {
        if (!serie.trimmed().isEmpty()) {
            if (onFocusNext) onFocusNext();
        } else {
            MensajeError(QStringLiteral("Debe ingresar el Número de Serie"), caption());
        }
    }
    const bool K = isPercepcion() && text(kRuc) == core::kRucAdministracion;
    const QString t = T();
    // Letters are allowed in the series of a voucher that is not a sale, and in a sale only for
    // codes 01 and 08. They are refused for the administration's RUC in a perception.
    const bool alnum = !K && (!optionSi() || t == QLatin1String("01") || t == QLatin1String("08"));
    key = serieKey(serie, key, alnum);
}

void VoucherHeader::txtSerDes_LostFocus() {
    QString s = text(kSerie);
    const bool K = isPercepcion() && text(kRuc) == core::kRucAdministracion;
    if (!s.isEmpty()) {
        // Code 12 uses a series of 3, filled here because the general step below covers only the
        // administration's RUC and a maximum of 4.
        if (isPercepcion() && T() == QLatin1String("12")) {
            maxLength[kSerie] = 3;
            s = rellena(s, 3);
        } else {
            maxLength[kSerie] = K ? 3 : 4;
        }
    }
    const int max = maxLength.value(kSerie);
    // A series with letters, such as F001, stays as typed; only one without letters is filled to
    // the maximum.
    if (!s.trimmed().isEmpty() && !hasLetter(s) && (K || max == 4)) s = rellena(s, max);
    ctl.setText(kSerie, s);
}

void VoucherHeader::txtNumDes_KeyPress(int& key) {
    bModificado = true;
    if (key == kEnter && onFocusNext) onFocusNext();
    key = numeroKey(key);
}

void VoucherHeader::txtNumDes_LostFocus() {
    QString s = text(kNumero);
    // Measured before rellena can change the text, because ajusta needs the length as typed.
    const int typed = static_cast<int>(s.size());
    if (!s.trimmed().isEmpty()) s = rellena(s, EsRucKorva ? 6 : 8);
    if (isPercepcion() && optionSi()) {
        const int max = maxLength.value(kNumero);
        s = ajusta(rellena(s, max), typed, max);
    }
    ctl.setText(kNumero, s);
}

void VoucherHeader::txtImpRet_GotFocus() {
    // While editing, the amount has no separators and 15 places are enough: 999999999999.99 fills
    // them. Shown with its commas it takes 18, the limit that txtImpRet_LostFocus restores.
    maxLength[kImporte] = 15;
    ctl.setText(kImporte, sinComas(text(kImporte)));
}

void VoucherHeader::txtImpRet_KeyPress(int& key) {
    bModificado = true;
    bCabeceraModificada = true;
    // importeKey overwrites the key, so the typed one is kept to recognise Enter. The focus moves
    // on only if importeKey has consumed it.
    const int typed = key;
    key = importeKey(text(kImporte), key);
    if (key == 0 && typed == kEnter && onFocusNext) onFocusNext();
}

void VoucherHeader::txtImpRet_LostFocus() {
    maxLength[kImporte] = 18;
    ctl.setText(kImporte, importeMostrado(text(kImporte)));
}

void VoucherHeader::MskFecEmiDes_KeyPress(int& key) {
    bModificado = true;
    // Only the amount and date handlers set this flag. For an existing voucher the exit button
    // asks about saving only when it is set.
    bCabeceraModificada = true;
    if (key == kEnter && onFocusNext) onFocusNext();
}

// The date field is not guarded here, and MouseDown leaves out the amount as well.
void VoucherHeader::KeyDown(const QString& control, int keyCode, int shift) {
    const bool guarded =
        control == kRuc || control == kSerie || control == kNumero || control == kImporte;
    if (guarded && keyCode == 45 && shift == 1 && onClearClipboard) onClearClipboard();
}

void VoucherHeader::MouseDown(const QString& control, int button) {
    const bool guarded = control == kRuc || control == kSerie || control == kNumero;
    if (guarded && button == 2 && onClearClipboard) onClearClipboard();
}

// ---- The grid --------------------------------------------------------------------------

QVariantMap VoucherHeader::gridCurrentRow() const {
    // With no valid current row the map is empty, so its readers get empty values instead of an
    // index error.
    if (gridCurrent < 0 || gridCurrent >= static_cast<int>(gridRows.size())) return {};
    return gridRows.at(gridCurrent);
}

// Only amounts above zero are shown plain; the others use their absolute value in parentheses, so
// -12.5 appears as (12.50).
QString VoucherHeader::gridRet_FormatText(double amount) {
    if (amount > 0) return platform::vb::Format(amount, QStringLiteral("###,###,##0.#0"));
    return platform::vb::Format(std::fabs(amount), QStringLiteral("(##,###,##0.#0)"));
}

void VoucherHeader::refreshGrid() {
    // The rows read whole take the grid's place; a list that cannot be
    // read leaves the grid as it stood.
    std::vector<QVariantMap> rows;
    // Without a query the grid simply becomes empty.
    if (!gridSql.isEmpty()) {
        try {
            Recordset rs = Recordset::openSnapshot(db_, gridSql, gridParams);
            for (; !rs.eof(); rs.moveNext()) {
                QVariantMap m;
                // Names are lowered so that the lookups elsewhere, such as tip_cp, do not depend
                // on the case in the table.
                for (const platform::Field& f : rs.fields())
                    m.insert(f.name.toLower(), rs.text(f.name));
                rows.push_back(m);
            }
        } catch (const DbError& e) {
            reportDbError(e);
            return;
        }
    }
    gridRows = std::move(rows);
    const int n = static_cast<int>(gridRows.size());
    // The position follows the new row count. If the last of 5 rows, index 4, is deleted, it
    // becomes 3; with no rows it is -1; and a grid that had no position starts at 0.
    if (gridCurrent >= n) gridCurrent = n - 1;
    if (gridCurrent < 0 && n > 0) gridCurrent = 0;
    if (onGridRebound) onGridRebound();
}

void VoucherHeader::gridRet_DblClick() {
    if (!gbHistorico) cmdDetalle_Click(1);
}

// ---- Working rows -------------------------------------------------------------------------

double VoucherHeader::CanDet(const QString& ruc, const QString& serie, const QString& numero) {
    // Counts the payment rows and shows the number in its label. On a database error the label
    // stays as it was and callers get 0, the same as for no rows.
    double n = 0;
    try {
        n = lists_.CanDet(kind_, ruc, serie, numero);
    } catch (const DbError& e) {
        reportDbError(e);
        return 0;
    }
    ctl.setText(QStringLiteral("lblnumcom"),
                QStringLiteral("Cantidad de comprobantes : ") + platform::valueText(n));
    return n;
}

// Callers warn when the result is 0, meaning that the payments consist of credit notes alone.
double VoucherHeader::DiferenteNotasCredito() {
    try {
        return lists_.DiferenteNotasCredito(kind_, text(kRuc), text(kSerie), text(kNumero));
    } catch (const DbError& e) {
        reportDbError(e);
        return 1;  // no warning on top of the error
    }
}

void VoucherHeader::CargoDetalle(const QString& ruc, const QString& serie, const QString& numero) {
    // The query and its values are kept in members so that refreshGrid can run them again after a
    // change. voucherKey must supply the values in the order of the placeholders in voucherFilter.
    gridSql = QStringLiteral("SELECT * FROM ") + QLatin1String(kindInfo(kind_).detTable) +
              QStringLiteral(" WHERE ") + voucherFilter();
    gridParams = voucherKey(kind_, ruc, serie, numero);
    // Dropping the old position makes refreshGrid start on the first row of the new list.
    gridCurrent = -1;
    refreshGrid();
    CanDet(ruc, serie, numero);
}

// Tells whether a header with this key is already stored, with a message if mensaje is set.
// Callers ask only for a new voucher, since an existing one would find itself.
bool VoucherHeader::Repetido(bool mensaje, const QString& tipo) {
    QString where = voucherFilter();
    QVariantList p = voucherKey(kind_, text(kRuc), text(kSerie), text(kNumero));
    // For a sale the document code is part of the key, so the same series and number may exist
    // under another code.
    if (isPercepcion() && tipo == QLatin1String("2")) {
        where += QStringLiteral(" and tip_com=?");
        p << text(QStringLiteral("cmbVenta")).left(2);
    }
    bool found = false;
    try {
        found = db_.scalar(QStringLiteral("SELECT count(*) FROM ") +
                               QLatin1String(kindInfo(kind_).cabTable) + QStringLiteral(" WHERE ") +
                               where,
                           p)
                    .toInt() > 0;
    } catch (const DbError& e) {
        reportDbError(e);
        return true;  // nothing is written over a table that cannot be read
    }
    if (found && mensaje)
        platform::goUtilitario()->Mensaje(QString::fromUtf8(kindInfo(kind_).duplicate), caption(),
                                          1, 1, 1);
    return found;
}

bool VoucherHeader::saveHeader() {
    const bool sale = isPercepcion() && kindCode() == QLatin1String("2");
    // XX takes the place of the document code in a perception that is not a sale. deleteVoucher
    // passes the same value, so the two must stay equal.
    const QString tipCom = sale ? text(QStringLiteral("cmbVenta")).left(2) : QStringLiteral("XX");
    QString where = voucherFilter();
    QVariantList p = voucherKey(kind_, text(kRuc), text(kSerie), text(kNumero));
    if (isPercepcion()) {
        where += QStringLiteral(" and tip_com=?");
        p << tipCom;
    }
    try {
        declaration::details::WorkTransaction t(db_);
        // Counted inside the transaction, so the stored ctd_cp belongs to the same state as the
        // header being written. A sale has no payment rows to count.
        const double ctd = sale ? 0 : CanDet();
        Recordset rs =
            Recordset::openDynaset(db_, QLatin1String(kindInfo(kind_).cabTable), where, p);
        // The key fields are written only to a new record; an existing one was found by that key
        // and gets just its date, amount and type fields.
        if (rs.isEmpty()) {
            rs.addNew();
            rs.setValue(QStringLiteral("tip_doc_d"), 6);
            rs.setValue(QStringLiteral("doc_id_d"), gsRuc);
            rs.setValue(QStringLiteral("periodo"), gsPeriodo);
            rs.setValue(QStringLiteral("formulario"), gsFormulario);
            rs.setValue(QStringLiteral("tip_retencion"), gsTipoRetencion);
            rs.setValue(QStringLiteral("tip_doc_ret"), 6);
            rs.setValue(QStringLiteral("num_doc_ret"), text(kRuc));
            rs.setValue(QStringLiteral("num_serie_cr"), text(kSerie));
            rs.setValue(QStringLiteral("num_cr"), text(kNumero));
            if (isPercepcion()) rs.setValue(QStringLiteral("tip_com"), tipCom);
        } else {
            rs.edit();
        }
        rs.setValue(QStringLiteral("fec_emision_cr"), toDate(text(kFecha)));
        rs.setValue(QStringLiteral("mto_imp_cr"),
                    platform::vb::Format(text(kImporte), sale ? QStringLiteral("############.#0")
                                                              : QStringLiteral("###########0.#0")));
        if (sale) {
            rs.setValue(QStringLiteral("tip_com"), tipCom);
            rs.setValue(QStringLiteral("tipo"), QStringLiteral("2"));
        } else {
            rs.setValue(QStringLiteral("ctd_cp"), platform::valueText(ctd));
            if (isPercepcion()) rs.setValue(QStringLiteral("tipo"), QStringLiteral("1"));
        }
        rs.update();
        t.commit();
    } catch (const DbError& e) {
        reportDbError(e);
        return false;
    }
    // Told once the action's writes stand (no lock is held over a box).
    declaration::details::onActionDone(
        [this] { platform::goUtilitario()->Mensaje(kSuccess, caption(), 4, 1, 1); });
    // A stored voucher closes here as soon as it is saved. For a new one the caller decides, after
    // refreshing the lists.
    if (!gbNuevoDetalle) close();
    return true;
}

bool VoucherHeader::GrabarDet() {
    return saveHeader();
}

bool VoucherHeader::GrabarPEVEIN(const QString&) {
    return saveHeader();
}

bool VoucherHeader::Eliminar() {
    if (MsgBox(
            QStringLiteral("¿Esta seguro de Eliminar?. Esta información no podrá ser recuperada"),
            platform::vbYesNo | platform::vbQuestion,
            QStringLiteral("Eliminar Registro")) != platform::vbYes)
        return false;
    // The row is copied before the deletion because refreshGrid replaces the grid's rows.
    const QVariantMap row = gridCurrentRow();
    {
        // The rows and the count read after it belong to the deletion.
        declaration::details::WorkTransaction t(db_);
        // The header fields select the voucher and the grid row selects the payment in it. The
        // values are joined in that order to match the placeholders. A database error is not
        // caught here and goes to the caller.
        db_.exec(QStringLiteral("DELETE FROM ") + QLatin1String(kindInfo(kind_).detTable) +
                     QStringLiteral(" WHERE ") + voucherFilter() +
                     QStringLiteral(" and tip_cp=? and num_serie_cp=? and num_cp=?"),
                 voucherKey(kind_, text(kRuc), text(kSerie), text(kNumero))
                     << platform::vb::Val(row.value(QStringLiteral("tip_cp")).toString())
                     << row.value(QStringLiteral("num_serie_cp"))
                     << row.value(QStringLiteral("num_cp")));
        t.commit();
    }
    // Runs after the commit, and moves the position if the last row was the one deleted.
    refreshGrid();
    return true;
}

// Tells whether a perception has a payment dated after the given day. An invalid date gives false,
// which leaves the save to the later checks.
bool VoucherHeader::fComPag(const QString& fecact) {
    const QDate d = toDate(fecact);
    if (!d.isValid()) return false;
    try {
        return db_.scalar(QStringLiteral("SELECT count(*) FROM TMPF985PERDET WHERE num_doc_ret=? "
                                         "and num_serie_cr=? and num_cr=? and fec_emision_cp>?"),
                          {text(kRuc), text(kSerie), text(kNumero),
                           QDateTime(d, QTime(0, 0))
                               .toString(QLatin1String(platform::kStoredDateFormat))})
                   .toInt() > 0;
    } catch (const DbError& e) {
        reportDbError(e);
        return true;  // the save waits until the rows can be read
    }
}

void VoucherHeader::closingStep() {
    lists_.closingStep(kind_);
}

// Payment rows are stored under these three fields, so changing them afterwards would separate the
// header from its rows.
void VoucherHeader::lockKey() {
    for (const QString& f : {kNumero, kRuc, kSerie}) ctl.setEnabled(f, false);
    ctl.setEnabled(QStringLiteral("Frame3"), false);
}

// ---- Checks ----------------------------------------------------------------------------

HeaderValues VoucherHeader::headerValues() const {
    HeaderValues v = headerFields(ctl);
    // K is worked out from the RUC now in the field, while esRucKorva is the flag set when the row
    // was loaded or the field was last left.
    v.K = isPercepcion() && v.ruc == core::kRucAdministracion;
    v.esRucKorva = EsRucKorva;
    v.si = isPercepcion() && optionSi();
    v.T = T();
    v.cmbText = text(QStringLiteral("cmbVenta"));
    return v;
}

bool VoucherHeader::ValidaCab(bool nuevoDecla) {
    const HeaderValues v = headerValues();
    const CheckResult r =
        isPercepcion() ? validaCabPercepcion(v, nuevoDecla) : validaCabRetencion(v, nuevoDecla);
    // Focus requests go through focus, so a message about a disabled control moves nothing.
    showHeaderMessages(r, caption(), [this](const QString& control) { focus(control); });
    return r.ok;
}

// ---- Buttons -----------------------------------------------------------------------------

void VoucherHeader::openDetail() {
    // The current row is passed even for a new payment. gbNuevoComprobante tells the cases apart,
    // so it must be set before this call.
    declaration::openFormWindow(QLatin1String(kindInfo(kind_).detailWindow), gridCurrentRow());
}

bool VoucherHeader::deleteVoucher() {
    // Without detail lists for the model nothing is deleted and the result is false; the exit
    // paths then keep the window open.
    auto lists = declaration::details::detailListsOf(model_);
    if (!lists) return false;
    if (isPercepcion())
        return lists->eliminar_Percepcion(text(kRuc), QStringLiteral("P"), text(kSerie),
                                          text(kNumero), QStringLiteral("1"), QStringLiteral("XX"));
    return lists->eliminar_RetPer(text(kRuc), QStringLiteral("R"), text(kSerie), text(kNumero));
}

void VoucherHeader::cmdDetalle_Click(int index) {
    const QString kindNow = kindCode();
    // Also true for a retention, whose code is 1 as well. It is false only for a sale perception.
    const bool perception = kindNow == QLatin1String("1");  // has payment vouchers
    switch (index) {
        case 0: {  // Nuevo
            gbNuevoComprobante = true;
            // The duplicate check comes before validation and before the detail window, so no
            // payments are added under the key of a voucher that is already stored.
            if (gbNuevoDetalle && Repetido(true, kindNow)) return;
            if (!ValidaCab(true)) return;
            bModificado = true;
            openDetail();
            closingStep();
            return;
        }
        case 1: {  // Modificar; Detalle in a sent declaration
            if (gbHistorico) {
                gbNuevoComprobante = false;
                openDetail();
                closingStep();
                return;
            }
            if (gbNuevoDetalle && Repetido(isPercepcion(), kindNow)) return;
            if (CanDet() <= 0) {
                MensajeError(QStringLiteral("No existen registros para modificar"), caption());
                return;
            }
            gbNuevoComprobante = false;
            if (!ValidaCab(false)) return;
            // The detail window can reload the grid, so the position is remembered and afterwards
            // limited to the rows left: position 4 with 3 rows becomes 2.
            const int position = gridCurrent;
            bModificado = true;
            openDetail();
            if (!gridRows.empty() && position >= 0)
                gridCurrent = std::min(position, static_cast<int>(gridRows.size()) - 1);
            if (onGridRebound) onGridRebound();
            closingStep();
            return;
        }
        case 2: {  // Eliminar
            gbNuevoComprobante = false;
            if (gbNuevoDetalle && Repetido(isPercepcion() && !perception, kindNow)) return;
            if (CanDet() > 0) {
                // CanDet runs again whatever the answer was, to bring the count label up to date.
                Eliminar();
                CanDet();
            } else {
                MensajeError(QStringLiteral("No existen registros para eliminar"), caption());
            }
            closingStep();
            return;
        }
        case 3: {  // Aceptar
            // Sales are skipped because they have no payment rows with dates to compare.
            if (isPercepcion() && perception && fComPag(text(kFecha))) {
                MsgBox(
                    QStringLiteral("La fecha de emisión de alguno de los comprobantes de pago es "
                                   "mayor a la fecha de emisión del comprobante de percepción"),
                    platform::vbCritical, caption());
                return;
            }
            if (gbNuevoDetalle && Repetido(true, kindNow)) return;
            if (!ValidaCab(true)) return;
            if (perception) {
                if (CanDet() <= 0) {
                    MensajeError(QStringLiteral("Debe ingresar al menos un comprobante de pago"),
                                 caption());
                    return;
                }
                // This is only a warning; the voucher is saved all the same.
                if (DiferenteNotasCredito() == 0)
                    MsgBox(kOnlyCredit, platform::vbExclamation, caption());
            }
            // If saving fails the window stays open and the outer lists are not refreshed.
            if (!saveHeader()) return;
            lists_.RefrescarGrid(kind_);
            lists_.CanCab(kind_);
            close();
            closingStep();
            return;
        }
        case 4:
            break;
        default:
            return;
    }

    // Salir.
    if (gbHistorico) {
        // A sent declaration is only viewed, so leaving asks nothing and saves nothing.
        close();
        closingStep();
        return;
    }
    // The key belongs to a voucher that is already stored. Closing at once keeps the steps below
    // from offering to delete or overwrite it.
    if (gbNuevoDetalle && Repetido(false, kindNow)) {
        close();
        return;
    }
    const double n = CanDet();
    // With an empty RUC there is no voucher to remove, so the question is skipped. A sale closes
    // without asking, since having no payments is normal for it.
    if (!text(kRuc).isEmpty() && n == 0) {
        if (!perception) {
            close();
            closingStep();
            return;
        }
        // Any answer other than yes returns to the open window with nothing changed.
        if (MsgBox(QStringLiteral("No hay comprobantes, Si sale se borrará este registro. ¿Esta "
                                  "seguro?"),
                   platform::vbYesNo | platform::vbQuestion, caption()) != platform::vbYes)
            return;
        if (deleteVoucher()) {
            lists_.CanCab(kind_);
            lists_.SumaTotal(kind_);
            close();
        }
        return;
    }
    if (CanDet() > 0 && bModificado) {
        if (DiferenteNotasCredito() == 0) MsgBox(kOnlyCredit, platform::vbExclamation, caption());
        // A new voucher must be either saved or removed, since its payment rows are already in the
        // working table. If the checks, the save or the removal fail, the window stays open.
        if (gbNuevoDetalle) {
            if (MsgBox(QStringLiteral("Los datos han sido modificados, Si desea conservar los "
                                      "cambios debe presionar SI ¿Desea guardar los cambios?"),
                       platform::vbYesNo | platform::vbQuestion, caption()) == platform::vbYes) {
                if (!ValidaCab(false)) return;
                if (!saveHeader()) return;
                lists_.RefrescarGrid(kind_);
                lists_.CanCab(kind_);
            } else {
                if (deleteVoucher()) {
                    lists_.CanCab(kind_);
                    lists_.SumaTotal(kind_);
                    close();
                }
                return;
            }
        } else if (bCabeceraModificada &&
                   MsgBox(QStringLiteral("El formulario ha sido modificado. ¿Desea guardar los "
                                         "cambios?"),
                          platform::vbYesNo | platform::vbInformation,
                          QStringLiteral("Confirma Salir")) == platform::vbYes) {
            if (!ValidaCab(false)) return;
            if (!saveHeader()) return;
            lists_.RefrescarGrid(kind_);
            lists_.CanCab(kind_);
        }
    }
    // Has no further effect if saveHeader has already closed the voucher.
    close();
    closingStep();
}

}  // namespace vouchers
