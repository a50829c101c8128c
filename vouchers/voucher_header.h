// The voucher header window of perceptions (frmPerCab) and of
// withholdings (frmRetCab) without widgets: one model for both, the
// differences taken from the kind. The Qt dialog binds its controls to
// `ctl` by their names and hands every event to the handlers below; the
// handlers change `ctl` and ask the window through the callbacks.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <vector>

#include "declaration/control_states.h"
#include "vouchers/checks.h"
#include "vouchers/voucher_lists.h"

namespace vouchers {

class VoucherHeader {
public:
    VoucherHeader(VoucherKind kind, declaration::DeclarationModel& model, platform::Database& db);
    ~VoucherHeader();
    VoucherHeader(const VoucherHeader&) = delete;
    VoucherHeader& operator=(const VoucherHeader&) = delete;

    // The header window of a kind that is open, or nullptr: its payment
    // voucher window works on it.
    static VoucherHeader* active(VoucherKind kind);

    VoucherKind kind() const { return kind_; }
    bool isPercepcion() const { return kind_ == VoucherKind::Percepcion; }
    QString caption() const { return QString::fromUtf8(kindInfo(kind_).caption); }
    VoucherLists& lists() { return lists_; }
    platform::Database& db() { return db_; }

    // ---- What the window asks of its view ----------------------------------
    std::function<void(const QString& control)> onFocus;
    std::function<void()> onFocusNext;  // Enter: the next field
    std::function<void()> onClose;
    std::function<void()> onClearClipboard;
    std::function<void()> onGridRebound;  // the grid's rows changed

    // ---- State ------------------------------------------------------------
    declaration::ControlStates ctl;
    QMap<QString, int> maxLength;  // typing limits of the fields
    QStringList ventaItems;        // cmbVenta
    int ventaIndex = -1;
    QMap<int, QString> typeNames;  // the grid's type column: code to name
    bool EsRucKorva = false;
    bool bModificado = false;
    bool bCabeceraModificada = false;
    bool closed = false;

    QString text(const QString& control) const { return ctl.text(control); }
    // Text typed in a field (no handler runs: the key handlers have run).
    void setFieldText(const QString& control, const QString& text) { ctl.at(control).text = text; }

    // ---- The payment-voucher grid ------------------------------------------
    QString gridSql;
    QVariantList gridParams;
    std::vector<QVariantMap> gridRows;  // lower-case column names
    int gridCurrent = -1;
    QVariantMap gridCurrentRow() const;
    // Column 4's text: above 0 "###,###,##0.#0", else its absolute value
    // in parentheses.
    static QString gridRet_FormatText(double amount);

    // ---- Events --------------------------------------------------------------
    // Load with the selected row of the form's grid (its columns by name).
    void Form_Load(const QVariantMap& row = {});
    void cmdDetalle_Click(int index);
    void gridRet_DblClick();
    void optVenta_Click(int index);
    void setOption(int index);  // chosen by the program: runs the click when it changes
    bool optionSi() const { return ctl.text(QStringLiteral("optVenta(1)")) == QLatin1String("1"); }
    void cmbVenta_Click();
    void setVentaIndex(int index);  // runs the click when it changes

    void txtrucdes_KeyPress(int& key);
    void txtrucdes_LostFocus();
    void txtSerDes_KeyPress(int& key);
    void txtSerDes_LostFocus();
    void txtNumDes_KeyPress(int& key);
    void txtNumDes_LostFocus();
    void txtImpRet_GotFocus();
    void txtImpRet_KeyPress(int& key);
    void txtImpRet_LostFocus();
    void MskFecEmiDes_KeyPress(int& key);
    // Shift+Insert (45 with shift 1) and the right button (2) empty the
    // clipboard in the guarded fields.
    void KeyDown(const QString& control, int keyCode, int shift);
    void MouseDown(const QString& control, int button);

    // ---- What an action may change, to be put back when it is given up -------
    struct State;
    State state() const;
    void restore(const State& state);

    // ---- Procedures -------------------------------------------------------------
    bool ValidaCab(bool nuevoDecla);
    HeaderValues headerValues() const;
    QString kindCode() const;  // "1" perception voucher, "2" sale voucher
    bool Repetido(bool mensaje, const QString& tipo);
    bool GrabarDet();  // GrabarDetPER / GrabarDet
    bool GrabarPEVEIN(const QString& tipo);
    double CanDet(const QString& ruc, const QString& serie, const QString& numero);
    double CanDet() { return CanDet(text(kRuc), text(kSerie), text(kNumero)); }
    double DiferenteNotasCredito();
    void CargoDetalle(const QString& ruc, const QString& serie, const QString& numero);
    void refreshGrid();  // re-reads the grid's statement
    bool Eliminar();
    bool fComPag(const QString& fecact);
    void CargarTipDocRet();
    void CargaCombo233PV();
    void closingStep();
    // After a payment voucher was saved: the key fields (and the sale
    // question) can no longer change.
    void lockKey();

    static inline const QString kRuc = QStringLiteral("txtrucdes");
    static inline const QString kSerie = QStringLiteral("txtSerDes");
    static inline const QString kNumero = QStringLiteral("txtNumDes");
    static inline const QString kFecha = QStringLiteral("MskFecEmiDes");
    static inline const QString kImporte = QStringLiteral("txtImpRet");
    static inline const QString kEmptyDate = QStringLiteral("__/__/____");

private:
    // Closes once the action in course stands.
    void close();
    void openDetail();
    bool deleteVoucher();
    void focus(const QString& control);
    void sale(const QString& tipo);
    QString T() const;
    bool saveHeader();

    VoucherKind kind_;
    declaration::DeclarationModel& model_;
    platform::Database& db_;
    VoucherLists lists_;
};

struct VoucherHeader::State {
    std::map<QString, declaration::ControlState> ctl;
    QMap<QString, int> maxLength;
    QStringList ventaItems;
    int ventaIndex;
    QMap<int, QString> typeNames;
    bool EsRucKorva, bModificado, bCabeceraModificada, closed;
    QString gridSql;
    QVariantList gridParams;
    std::vector<QVariantMap> gridRows;
    int gridCurrent;
    bool nuevoComprobante;  // gbNuevoComprobante
};

}  // namespace vouchers
