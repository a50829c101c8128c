// The withholding on a purchase settlement (frmRetTercera) without
// widgets: one row of the working settlements, entered one after another
// or changed in its date and amount; box 326 and the form's list follow.
#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>
#include <functional>

#include "declaration/control_states.h"
#include "vouchers/checks.h"
#include "vouchers/voucher_lists.h"

namespace vouchers {

class Settlement {
public:
    Settlement(declaration::DeclarationModel& model, platform::Database& db);

    static QString caption() { return QStringLiteral("Retenciones de renta de 3ra."); }

    std::function<void(const QString& control)> onFocus;
    std::function<void()> onFocusNext;
    std::function<void()> onClose;
    std::function<void()> onClearClipboard;

    declaration::ControlStates ctl;
    QMap<QString, int> maxLength;
    bool bModificado = false;
    bool closed = false;
    bool nuevo = true;  // gbNuevoDetalle at the load

    QString text(const QString& control) const { return ctl.text(control); }
    void setFieldText(const QString& control, const QString& text) { ctl.at(control).text = text; }

    // `row`: the form's selected settlement (modify and view).
    void Form_Load(const QVariantMap& row = {});
    void cmdDetalle_Click(int index);  // 3 Aceptar, 4 Salir
    void txtrucdes_KeyPress(int& key);
    void txtSerDes_KeyPress(int& key);
    void txtSerDes_LostFocus();
    void txtNumDes_KeyPress(int& key);
    void MskFecEmiDes_KeyPress(int& key);
    void txtImpRet_GotFocus();
    void txtImpRet_KeyPress(int& key);
    void txtImpRet_LostFocus();
    void KeyDown(const QString& control, int keyCode, int shift);
    void MouseDown(const QString& control, int button);

    // What an action may change, to be put back when it is given up.
    struct State {
        std::map<QString, declaration::ControlState> ctl;
        QMap<QString, int> maxLength;
        bool bModificado, closed, nuevo;
    };
    State state() const { return {ctl.states(), maxLength, bModificado, closed, nuevo}; }
    void restore(const State& s);
    platform::Database& db() { return db_; }

    void LimpiaTextos();
    bool Repetido(bool mensaje);
    bool ValidaCab();
    bool GrabarDet();

    static inline const QString kRuc = QStringLiteral("txtrucdes");
    static inline const QString kSerie = QStringLiteral("txtSerDes");
    static inline const QString kNumero = QStringLiteral("txtNumDes");
    static inline const QString kFecha = QStringLiteral("MskFecEmiDes");
    static inline const QString kImporte = QStringLiteral("txtImpRet");

private:
    void focus(const QString& control);
    // Closes once the action in course stands.
    void close();
    bool save();
    void closingStep();

    declaration::DeclarationModel& model_;
    platform::Database& db_;
    VoucherLists lists_;
};

}  // namespace vouchers
