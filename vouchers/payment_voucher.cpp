/*
 * Runs the entry window for one payment row under a voucher header, for both perceptions and the
 * other kind of voucher. Form_Load fills the type list and, when editing, the fields; the key and
 * focus handlers then shape the texts and keep maxLength in step with the chosen type. Accepting
 * goes through ValidaDet, GrabarDet and a reload of the header's detail, after which a new entry
 * is emptied for the next row and an edit closes. The row is keyed by the header's RUC, series and
 * number, so those must be filled in before anything is saved here. Messages and closing that must
 * wait for the action's end go through onActionDone.
 */
#include "vouchers/payment_voucher.h"

#include <cmath>

#include "core/conexion.h"
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "declaration/details/action_writes.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "platform/utilitario.h"
#include "vouchers/field_rules.h"
#include "vouchers/voucher_header.h"

namespace vouchers {

using declaration::Background;
using platform::DbError;
using platform::MsgBox;
using platform::Recordset;

PaymentVoucher::PaymentVoucher(VoucherHeader& header) : header_(header), kind_(header.kind()) {
    maxLength[kSerie] = 4;
    maxLength[kNumero] = 8;
    // Room for the amount as displayed: twelve digits, three commas, the point and two decimals,
    // as in "123,456,789,012.00".
    maxLength[kImporte] = 18;
    ctl.at(kFecha).text = VoucherHeader::kEmptyDate;
    ctl.at(QStringLiteral("Label4")).caption =
        QStringLiteral("Valor total del comprobante de pago:");
}

void PaymentVoucher::focus(const QString& control) {
    // A check message without a field to go to passes an empty name, and a disabled control cannot
    // take the focus; both are skipped.
    if (control.isEmpty() || !ctl.get(control).enabled) return;
    if (onFocus) onFocus(control);
}

void PaymentVoucher::close() {
    // An accepted edit asks to close twice, from GrabarDet and from aceptar; the flag is set at
    // once so that onClose is queued a single time.
    if (closed) return;
    closed = true;
    declaration::details::onActionDone([this] {
        if (onClose) onClose();
    });
}

PaymentVoucher::State PaymentVoucher::state() const {
    // The header's state is kept too, because accepting a row also works on the header through
    // CargoDetalle, CanDet and lockKey.
    return {ctl.states(), maxLength, items,     itemIndex,
            bModificado,  closed,    keptItem_, header_.state()};
}

void PaymentVoucher::restore(const State& s) {
    ctl.restore(s.ctl, {});
    maxLength = s.maxLength;
    items = s.items;
    itemIndex = s.itemIndex;
    bModificado = s.bModificado;
    closed = s.closed;
    keptItem_ = s.keptItem;
    header_.restore(s.header);
}

QString PaymentVoucher::tipo() const {
    // Relies on the item layout built in CargaCombo233, where the code fills the first two
    // characters. Without a selection the type is empty.
    return itemIndex < 0 ? QString() : items.value(itemIndex).left(2);
}

// ---- Load ----------------------------------------------------------------------------------

void PaymentVoucher::CargaCombo233() {
    items.clear();
    itemIndex = -1;
    // The column funcion holds the description in its first 40 characters and one-character flags
    // further on. This is the 1-based position of the flag that offers a type for this kind of
    // voucher.
    const int flag = isPercepcion() ? 65 : 63;
    try {
        Recordset rs = Recordset::openSnapshot(
            db(),
            QStringLiteral("SELECT argumento, substr(funcion,1,40) AS func FROM param WHERE "
                           "numero=? AND substr(funcion,?,1)='1' ORDER BY argumento"),
            {QStringLiteral("233"), flag});
        for (; !rs.eof(); rs.moveNext()) {
            const QString code = rs.text(QStringLiteral("argumento"));
            if (isPercepcion()) {
                const bool admin = code == QLatin1String("07") || code == QLatin1String("08") ||
                                   code == QLatin1String("55");
                // With EsRucKorva set, only 07, 08 and 55 stay in a perception's list; otherwise
                // everything except 55 stays.
                if (header_.EsRucKorva ? !admin : code == QLatin1String("55")) continue;
            }
            const QString func = rs.text(QStringLiteral("func"));
            // Two characters of code and five spaces put the description at index 7, where
            // CmbRetencion_Click reads it with mid(7, ...). Changing this padding breaks that
            // reading.
            QString item =
                platform::goUtilitario()->CompletaEspacios(code, 2) + QString(5, QLatin1Char(' '));
            // A description that is blank in its first 15 characters is left out, and
            // CmbRetencion_Click then treats the type as not chosen for a new row.
            if (!func.left(15).trimmed().isEmpty()) item += func;
            items << item;
        }
    } catch (const DbError& e) {
        reportDbError(e);
    }
}

platform::Database& PaymentVoucher::db() {
    return header_.db();
}

void PaymentVoucher::Form_Load(const QVariantMap& row) {
    // The global is copied once, so the later steps of this window follow the mode it was opened
    // in.
    nuevo = gbNuevoComprobante;
    // In the historical mode the accept button, the date and the amount are disabled, and
    // cmdDetalle_Click leaves without asking to save.
    if (gbHistorico) {
        ctl.setEnabled(QStringLiteral("cmdDetalle(0)"), false);
        for (const QString& f : {kFecha, kImporte}) {
            ctl.setEnabled(f, false);
            ctl.setBackground(f, Background::ButtonFace);
        }
    }
    bModificado = false;
    CargaCombo233();
    if (nuevo) {
        // Starting limits before a type is chosen; CmbRetencion_Click replaces them as soon as a
        // named type is selected.
        if (isPercepcion() && header_.EsRucKorva) {
            maxLength[kNumero] = 6;
            maxLength[kSerie] = 3;
        }
    } else {
        const int tip =
            static_cast<int>(platform::vb::Val(row.value(QStringLiteral("tip_cp")).toString()));
        // When editing, CmbRetencion_Click returns before it sets limits, so those that depend on
        // the type have to be set here.
        if (tip == 7) maxLength[kImporte] = 14;
        if (tip == 99) maxLength[kNumero] = 15;
        if (isPercepcion() && tip == 55)
            ctl.setCaption(QStringLiteral("Label4"), QStringLiteral("Valor total de la DUA :"));
        // List codes have two digits, so a stored 7 is looked up as "07". The code of the item
        // found is compared again below, since an index alone does not prove an exact match.
        const QString code = platform::vb::Format(static_cast<double>(tip), QStringLiteral("0#"));
        // A type the list does not offer (a row typed under another agent)
        // is listed for this opening, so that the row keeps its key.
        if (comboMatchIndex(items, code, 2) < 0 ||
            items.value(comboMatchIndex(items, code, 2)).left(2).trimmed() != code) {
            QString name;
            try {
                // This lookup leaves out the flag test of CargaCombo233, so a type not offered for
                // this kind still gets its description.
                name = db().scalar(QStringLiteral("SELECT substr(funcion,1,40) FROM param WHERE "
                                                  "numero='233' AND argumento=?"),
                                   {code})
                           .toString();
            } catch (const DbError& e) {
                declaration::details::passToActionGuard(e);
            }
            // Same layout as the items of CargaCombo233, so that tipo and CmbRetencion_Click can
            // read this one too.
            keptItem_ = code + QString(5, QLatin1Char(' ')) + name;
            items << keptItem_;
        }
        const int target = comboMatchIndex(items, code, 2);
        // Each index on the way raises its own click. With nuevo false a click just sets the label
        // and bModificado, so the last one, for the target, decides what is shown.
        for (int i = 0; i <= target; ++i) setItemIndex(i);
        ctl.setEnabled(kTipo, false);
        ctl.setText(kSerie, row.value(QStringLiteral("num_serie_cp")).toString());
        ctl.setText(kNumero, row.value(QStringLiteral("num_cp")).toString());
        QString fecha = row.value(QStringLiteral("fec_emision_cp")).toString();
        // Ten characters are taken as already in dd/MM/yyyy; other lengths are reformatted if they
        // can be read as a date, and stay as they are if not.
        if (const auto d = platform::vb::CDate(fecha); d && fecha.size() != 10)
            fecha = d->date().toString(QStringLiteral("dd/MM/yyyy"));
        ctl.setText(kFecha, fecha);
        // Type 07 is stored negative by importeGuardado, so the sign is dropped for display and
        // put back when saving.
        const double amount =
            platform::vb::CDbl(row.value(QStringLiteral("mto_imp_cp")).toString()).value_or(0);
        ctl.setText(kImporte,
                    platform::vb::Format(std::fabs(amount), QStringLiteral("#########0.#0")));
        // Type, series and number are how GrabarDet finds the row to edit, so they must keep their
        // stored values; date and amount remain open to change.
        for (const QString& f : {kSerie, kNumero}) {
            ctl.setEnabled(f, false);
            ctl.setBackground(f, Background::ButtonFace);
        }
    }
    // Selecting the type above went through CmbRetencion_Click, which marks the window as
    // modified. Without this second reset, leaving an untouched row would ask to save it.
    bModificado = false;
}

// ---- Type ----------------------------------------------------------------------------------

void PaymentVoucher::setItemIndex(int index) {
    // Choosing the same item again raises no click, so the series and number already typed are not
    // cleared.
    if (index == itemIndex) return;
    itemIndex = index;
    ctl.setText(kTipo, index < 0 ? QString() : items.value(index));
    CmbRetencion_Click();
}

void PaymentVoucher::CmbRetencion_Click() {
    bModificado = true;
    const QString item = itemIndex < 0 ? QString() : items.value(itemIndex);
    const QString name = isPercepcion() ? item.mid(7, 35) : item.mid(7, 30);
    ctl.setText(QStringLiteral("lbltip"), name);
    // An edited row keeps its texts and the limits from Form_Load; what follows is for new rows.
    if (!nuevo) return;
    // Also reached when LimpiaTextos removes the selection, which brings the focus back to the
    // type for the next entry.
    if (name.trimmed().isEmpty()) {
        focus(kTipo);
        return;
    }
    if (ctl.get(kSerie).enabled && !ctl.get(kSerie).locked && onFocus) onFocus(kSerie);
    const QString t = item.left(2);
    if (isPercepcion()) {
        ctl.setCaption(QStringLiteral("Label4"),
                       QStringLiteral("Valor total del comprobante de pago : "));
        if (t == QLatin1String("99")) {
            maxLength[kNumero] = 15;
            maxLength[kSerie] = 4;
        } else if (t == QLatin1String("55")) {
            maxLength[kNumero] = 6;
            maxLength[kSerie] = 3;
            ctl.setCaption(QStringLiteral("Label4"), QStringLiteral("Valor total de la DUA: "));
        } else {
            maxLength[kNumero] = 8;
            maxLength[kSerie] = 4;
        }
        // In a perception the widths differ by type, so a series or number typed for the previous
        // type is discarded.
        ctl.setText(kSerie, QString());
        ctl.setText(kNumero, QString());
    } else if (t == QLatin1String("99")) {
        maxLength[kNumero] = 15;
    } else {
        maxLength[kNumero] = 8;
        // Going from 99, with up to 15 digits, to another type clears a number that no longer
        // fits: twelve digits are dropped, eight are kept.
        if (text(kNumero).trimmed().size() > 8) ctl.setText(kNumero, QString());
    }
    if (t == QLatin1String("07")) {
        // Eleven integer digits, the point and two decimals make 14 characters; the other types
        // have twelve integer digits and so 15.
        maxLength[kImporte] = 14;
        // An amount with twelve integer digits formats to 15 characters, as in "123456789012.00",
        // and is cleared; with eleven it has 14 and stays.
        if (platform::vb::Format(text(kImporte), QStringLiteral("###########0.#0")).size() >= 15)
            ctl.setText(kImporte, QString());
    } else {
        maxLength[kImporte] = 15;
    }
}

// ---- Fields --------------------------------------------------------------------------------

void PaymentVoucher::TxtSerOri_KeyPress(int& key) {
    bModificado = true;
    key = platform::goUtilitario()->ConvierteTecla(key);
    if (key == '.') {
        key = 0;
        return;
    }
    // Read before the focus can move, so a fill done by TxtSerOri_LostFocus does not change what
    // is tested below.
    const QString serie = text(kSerie);
    // There is no return after Enter: the key goes on to serieKey, which drops it when the series
    // is not blank.
    if (key == kEnter) {
        if (!serie.trimmed().isEmpty()) {
            if (onFocusNext) onFocusNext();
        } else {
            MensajeError(QStringLiteral("Debe ingresar el Número de Serie"), caption());
        }
    }
    const QString t = tipo();
    // These three types accept letters in the series; the others take digits and backspace.
    const bool alnum =
        t == QLatin1String("01") || t == QLatin1String("07") || t == QLatin1String("08");
    key = serieKey(serie, key, alnum);
}

void PaymentVoucher::TxtSerOri_LostFocus() {
    QString s = text(kSerie);
    if (isPercepcion() && !s.isEmpty()) {
        // Type 55 has a three-character series, so "7" becomes "007" here, and the limit of 3
        // keeps the four-character fill below from applying.
        if (tipo() == QLatin1String("55")) {
            maxLength[kSerie] = 3;
            s = rellena(s, 3);
        } else {
            maxLength[kSerie] = 4;
        }
    }
    // A series with a letter stays as typed, while a numeric one is filled: "12" becomes "0012".
    if (!s.trimmed().isEmpty() && !hasLetter(s) && maxLength.value(kSerie) == 4) s = rellena(s, 4);
    ctl.setText(kSerie, s);
}

void PaymentVoucher::txtNumOri_KeyPress(int& key) {
    bModificado = true;
    if (key == kEnter) {
        if (!text(kNumero).trimmed().isEmpty()) {
            if (onFocusNext) onFocusNext();
        } else {
            MensajeError(QStringLiteral("Debe ingresar el número del comprobante de pago"),
                         caption());
        }
    }
    key = numeroKey(key);
}

void PaymentVoucher::txtNumOri_LostFocus() {
    const QString s = text(kNumero);
    if (s.isEmpty()) return;
    const QString t = tipo();
    // Digits of a stored number by type. The same widths are used in numeroGuardado, and the two
    // must agree for the duplicate test to compare like with like.
    const int n =
        t == QLatin1String("99") ? 15 : (isPercepcion() && t == QLatin1String("55") ? 6 : 8);
    if (isPercepcion()) maxLength[kNumero] = n;
    // With n 8, "123" becomes "00000123". The typed length is passed so that digits the user
    // entered are not cut.
    ctl.setText(kNumero, ajusta(rellena(s, n), static_cast<int>(s.size()), n));
}

void PaymentVoucher::mskFecEmiOri_KeyPress(int& key) {
    bModificado = true;
    // The range is tested on Enter alone; other keys pass unchanged and just mark the window as
    // modified.
    if (key != kEnter) return;
    if (platform::goUtilitario()->RangoFecha(
            text(kFecha), QStringLiteral("01/01/1850"),
            platform::today().toString(QStringLiteral("dd/MM/yyyy")))) {
        if (onFocusNext) onFocusNext();
    } else {
        MsgBox(QStringLiteral("La fecha de emisión no es válida "), platform::vbCritical,
               caption());
    }
}

void PaymentVoucher::txtImporte_GotFocus() {
    maxLength[kImporte] = tipo() == QLatin1String("07") ? 14 : 15;
    // importeKey counts characters to find the limit of integer digits, so the commas must go
    // before typing starts.
    ctl.setText(kImporte, sinComas(text(kImporte)));
}

void PaymentVoucher::txtImporte_KeyPress(int& key) {
    bModificado = true;
    // importeKey overwrites the key, so the original is needed to recognise an Enter that the
    // filter turned into 0.
    const int typed = key;
    key = importeKey(text(kImporte), key, tipo() == QLatin1String("07") ? 11 : 12);
    if (key == 0 && typed == kEnter && onFocusNext) onFocusNext();
}

void PaymentVoucher::txtImporte_LostFocus() {
    // The limit for typing has no room for commas, so it is widened before the formatted text is
    // put back.
    maxLength[kImporte] = 18;
    ctl.setText(kImporte, platform::vb::Format(text(kImporte), QStringLiteral("###,###,##0.#0")));
}

void PaymentVoucher::KeyDown(const QString& control, int keyCode, int shift) {
    // Key code 45 with shift 1 is Shift+Insert, the paste shortcut; emptying the clipboard first
    // leaves it nothing to paste.
    if ((control == kSerie || control == kNumero || control == kImporte) && keyCode == 45 &&
        shift == 1 && onClearClipboard)
        onClearClipboard();
}

void PaymentVoucher::MouseDown(const QString& control, int button) {
    // Button 2 is the right button, whose context menu usually offers paste.
    if (control == kSerie && button == 2 && onClearClipboard) onClearClipboard();
}

// ---- Checks and rows ---------------------------------------------------------------------------

void PaymentVoucher::LimpiaTextos() {
    // Removing the selection raises CmbRetencion_Click, which sets bModificado; aceptar therefore
    // resets that flag after calling this.
    setItemIndex(-1);
    ctl.setText(kSerie, QString());
    ctl.setText(kNumero, QString());
    ctl.setText(kImporte, QString());
    ctl.setText(kFecha, VoucherHeader::kEmptyDate);
}

// Collects everything the checks need, so that they work on plain values and not on the window.
// The duplicate result is not filled in here; ValidaDet adds it.
PaymentValues PaymentVoucher::paymentValues() const {
    PaymentValues v;
    v.tipo = tipo();
    v.serie = text(kSerie);
    v.numero = text(kNumero);
    v.fecha = text(kFecha);
    v.importe = text(kImporte);
    v.fechaCabecera = header_.text(VoucherHeader::kFecha);
    v.esRucKorva = header_.EsRucKorva;
    v.gsPeriodo = gsPeriodo;
    v.nuevo = nuevo;
    return v;
}

namespace {
QString keyWhere() {
    // The bound values must follow this order: those of voucherKey first, then type, series and
    // number. duplicate and GrabarDet both build their lists that way.
    return voucherFilter() + QStringLiteral(" and tip_cp=? and num_serie_cp=? and num_cp=?");
}
}  // namespace

bool PaymentVoucher::duplicate() {
    try {
        // The type is bound as a number, so "07" is compared as 7. Series and number are compared
        // as they stand in the fields, normally already filled by the LostFocus handlers.
        return db().scalar(QStringLiteral("SELECT count(*) FROM ") +
                               QLatin1String(kindInfo(kind_).detTable) + QStringLiteral(" WHERE ") +
                               keyWhere(),
                           voucherKey(kind_, header_.text(VoucherHeader::kRuc),
                                      header_.text(VoucherHeader::kSerie),
                                      header_.text(VoucherHeader::kNumero))
                               << platform::vb::Val(tipo()) << text(kSerie) << text(kNumero))
                   .toInt() > 0;
    } catch (const DbError& e) {
        reportDbError(e);
        // When the query fails the row counts as existing, so an unanswered test is not taken as a
        // free key.
        return true;
    }
}

void PaymentVoucher::show(const CheckResult& r) {
    // Messages are shown in order and each may move the focus, so the last one that names an
    // enabled control decides where it ends.
    for (const CheckMessage& m : r.messages) {
        if (m.channel == Channel::Box)
            MsgBox(m.text, platform::vbCritical, caption());
        else if (m.channel == Channel::Host)
            platform::goUtilitario()->Mensaje(m.text, caption(), 1, 1, 1);
        focus(m.focus);
    }
}

bool PaymentVoucher::ValidaDet(bool nuevoComprobante) {
    PaymentValues v = paymentValues();
    v.nuevo = nuevoComprobante;
    // An edited row would find itself in the table, so the test is made for new rows alone.
    v.duplicate = nuevoComprobante && duplicate();
    // Lets a check put a yes/no question to the user in the middle of its run; an answer other
    // than Yes counts as no.
    const Ask ask = [](const QString& text) {
        return MsgBox(text, platform::vbYesNo | platform::vbExclamation, caption()) ==
               platform::vbYes;
    };
    const CheckResult r = isPercepcion() ? validaDetPercepcion(v, ask) : validaDetRetencion(v, ask);
    // Shown before the result is returned and whatever it is, since a passed check may carry
    // messages too.
    show(r);
    return r.ok;
}

QString PaymentVoucher::numeroGuardado(const QString& numero, const QString& tipo) {
    // The fill is repeated for the type at the moment of saving: "00000123", left under type 01
    // and then changed to 99, is stored as "000000000000123".
    const int n = tipo == QLatin1String("99") ? 15 : (tipo == QLatin1String("55") ? 6 : 8);
    return ajusta(rellena(numero, n), static_cast<int>(numero.size()), n);
}

QString PaymentVoucher::importeGuardado(const QString& importe, const QString& tipo) {
    // A text that cannot be read as a number counts as 0.
    const double value = platform::vb::CDbl(importe).value_or(0);
    // Type 07 is stored with the opposite sign: 1250.5 becomes "-1250.50", and "1250.50" for the
    // other types.
    if (tipo == QLatin1String("07"))
        return platform::vb::Format(-value, QStringLiteral("###########.#0"));
    return platform::vb::Format(value, QStringLiteral("############.#0"));
}

bool PaymentVoucher::GrabarDet(bool nuevoComprobante) {
    const QString t = tipo();
    const QVariantList key =
        voucherKey(kind_, header_.text(VoucherHeader::kRuc), header_.text(VoucherHeader::kSerie),
                   header_.text(VoucherHeader::kNumero));
    try {
        declaration::details::WorkTransaction tx(db());
        // The set is opened on the complete key, so an edit works on the one row it was loaded
        // from, while a new row is added to it.
        Recordset rs = Recordset::openDynaset(
            db(), QLatin1String(kindInfo(kind_).detTable), keyWhere(),
            QVariantList(key) << platform::vb::Val(t) << text(kSerie) << text(kNumero));
        if (nuevoComprobante) {
            // The columns that tie the row to the declaration and to its header are written just
            // once, on creation; an edit leaves them alone.
            rs.addNew();
            rs.setValue(QStringLiteral("periodo"), gsPeriodo);
            rs.setValue(QStringLiteral("tip_doc_d"), 6);
            rs.setValue(QStringLiteral("doc_id_d"), gsRuc);
            rs.setValue(QStringLiteral("formulario"), gsFormulario);
            rs.setValue(QStringLiteral("tip_retencion"), gsTipoRetencion);
            rs.setValue(QStringLiteral("tip_doc_ret"), 6);
            rs.setValue(QStringLiteral("num_doc_ret"), header_.text(VoucherHeader::kRuc));
            rs.setValue(QStringLiteral("num_serie_cr"), header_.text(VoucherHeader::kSerie));
            rs.setValue(QStringLiteral("num_cr"), header_.text(VoucherHeader::kNumero));
        } else {
            rs.edit();  // 3021 when the row is gone
        }
        rs.setValue(QStringLiteral("tip_cp"), platform::vb::Val(t));
        rs.setValue(QStringLiteral("num_serie_cp"), text(kSerie));
        rs.setValue(QStringLiteral("fec_emision_cp"),
                    QDate::fromString(text(kFecha), QStringLiteral("dd/MM/yyyy")));
        // The stored number may be longer than the field's text that the key test used, which is
        // how a duplicate can first show up in update.
        rs.setValue(QStringLiteral("num_cp"), numeroGuardado(text(kNumero), t));
        rs.setValue(QStringLiteral("mto_imp_cp"), importeGuardado(text(kImporte), t));
        rs.update();
        tx.commit();
    } catch (const DbError& e) {
        // A key that already exists gets its own message below; other database errors are reported
        // here.
        if (e.number() != platform::dberr::DuplicateKey &&
            e.number() != platform::dberr::PrimaryKeyExists) {
            reportDbError(e);
            return false;
        }
        // The number was filled before the type changed: the key refuses
        // what the duplicate test did not see. Told once the action's
        // transaction is over.
        declaration::details::onActionDone([] {
            platform::goUtilitario()->Mensaje(
                QStringLiteral("Ya se ingresó este comprobante de pago"), caption(), 1, 1, 1);
        });
        return false;
    }
    // Told after the action has ended, so the message does not appear while the transaction is
    // still in course.
    declaration::details::onActionDone([] {
        platform::goUtilitario()->Mensaje(
            QStringLiteral("La información fue grabada satisfactoriamente. "), caption(), 4, 1, 1);
    });
    if (!nuevoComprobante) close();
    return true;
}

void PaymentVoucher::refrescargrid() {
    // Uses the same three header values the row was saved under, so the reloaded detail includes
    // it.
    header_.CargoDetalle(header_.text(VoucherHeader::kRuc), header_.text(VoucherHeader::kSerie),
                         header_.text(VoucherHeader::kNumero));
}

bool PaymentVoucher::aceptar() {
    // A refusal by the checks or the save returns before anything is cleared or closed, so the
    // user can correct the same texts.
    if (!ValidaDet(nuevo)) return false;
    if (!GrabarDet(nuevo)) return false;
    refrescargrid();
    header_.CanDet();
    // Called once a row has been stored under the header's RUC, series and number, on which the
    // row depends.
    header_.lockKey();
    if (nuevo)
        LimpiaTextos();
    else
        close();
    // Has to come last, because LimpiaTextos marks the window as modified again through the type's
    // click.
    bModificado = false;
    return true;
}

void PaymentVoucher::cmdDetalle_Click(int index) {
    if (index == 0) {
        aceptar();
        return;
    }
    if (!gbHistorico && bModificado) {
        const int answer =
            MsgBox(QStringLiteral("¿La información ha sido modificada, desea guardar los cambios?"),
                   platform::vbYesNoCancel | platform::vbQuestion, caption());
        // Cancel keeps the window open with its texts and still marked as modified.
        if (answer == platform::vbCancel) return;
        // Yes takes the same path as the accept button, so a failed check leaves the window open,
        // and a new entry stays open with empty fields after saving.
        if (answer == platform::vbYes) {
            aceptar();
            return;
        }
    }
    // Reached with nothing to save or after the answer No; the changes are given up.
    bModificado = false;
    close();
}

}  // namespace vouchers
