// The payment-voucher window of a voucher header without widgets: frmPerDet
// under a perception voucher, frmRetDet under a withholding voucher. It
// writes one working row at a time under the header's key, refreshes the
// header's grid and count and locks the header's key.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "declaration/control_states.h"
#include "vouchers/checks.h"
#include "vouchers/voucher_header.h"
#include "vouchers/voucher_lists.h"

namespace vouchers {

class VoucherHeader;

class PaymentVoucher {
public:
    // `header` is the open header window the voucher belongs to.
    explicit PaymentVoucher(VoucherHeader& header);

    bool isPercepcion() const { return kind_ == VoucherKind::Percepcion; }
    static QString caption() {
        return QStringLiteral("0985 - Detalle del comprobante de pago involucrado");
    }

    std::function<void(const QString& control)> onFocus;
    std::function<void()> onFocusNext;
    std::function<void()> onClose;
    std::function<void()> onClearClipboard;

    declaration::ControlStates ctl;
    QMap<QString, int> maxLength;
    QStringList items;  // CmbRetencion
    int itemIndex = -1;
    bool bModificado = false;
    bool closed = false;
    bool nuevo = true;  // gbNuevoComprobante at the load

    QString text(const QString& control) const { return ctl.text(control); }
    void setFieldText(const QString& control, const QString& text) { ctl.at(control).text = text; }
    QString tipo() const;  // the chosen item's code, "" when none

    // ---- Events ------------------------------------------------------------
    // `row`: the header grid's selected row (modify and view).
    void Form_Load(const QVariantMap& row = {});
    void setItemIndex(int index);  // runs the type change when it changes
    void CmbRetencion_Click();
    void TxtSerOri_KeyPress(int& key);
    void TxtSerOri_LostFocus();
    void txtNumOri_KeyPress(int& key);
    void txtNumOri_LostFocus();
    void mskFecEmiOri_KeyPress(int& key);
    void txtImporte_GotFocus();
    void txtImporte_KeyPress(int& key);
    void txtImporte_LostFocus();
    void KeyDown(const QString& control, int keyCode, int shift);
    void MouseDown(const QString& control, int button);
    void cmdDetalle_Click(int index);

    // ---- What an action may change (its header's too), to be put back ------
    struct State;
    State state() const;
    void restore(const State& state);
    VoucherHeader& header() { return header_; }

    // ---- Procedures ----------------------------------------------------------
    void CargaCombo233();
    void LimpiaTextos();
    bool ValidaDet(bool nuevoComprobante);
    PaymentValues paymentValues() const;
    bool duplicate();
    bool GrabarDet(bool nuevoComprobante);
    void refrescargrid();
    // The stored forms.
    static QString numeroGuardado(const QString& numero, const QString& tipo);
    static QString importeGuardado(const QString& importe, const QString& tipo);

    static inline const QString kTipo = QStringLiteral("CmbRetencion");
    static inline const QString kSerie = QStringLiteral("TxtSerOri");
    static inline const QString kNumero = QStringLiteral("txtNumOri");
    static inline const QString kFecha = QStringLiteral("mskFecEmiOri");
    static inline const QString kImporte = QStringLiteral("txtImporte");

private:
    platform::Database& db();
    void focus(const QString& control);
    // Closes once the action in course stands.
    void close();
    void show(const CheckResult& r);
    bool aceptar();

    VoucherHeader& header_;
    VoucherKind kind_;
    QString keptItem_;  // the row's type when the list does not offer it
};

struct PaymentVoucher::State {
    std::map<QString, declaration::ControlState> ctl;
    QMap<QString, int> maxLength;
    QStringList items;
    int itemIndex;
    bool bModificado, closed;
    QString keptItem;
    VoucherHeader::State header;
};

}  // namespace vouchers
