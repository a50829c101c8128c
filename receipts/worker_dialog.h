// The worker dialog (Frm61501) without widgets: one independent worker of
// the open declaration, an issuer of fee receipts ("R") or a board-fee
// recipient ("D"), with his working receipts. The Qt dialog shows the
// controls' states and hands every event to the handlers below.
#pragma once

#include <QString>
#include <QVariantMap>

#include "declaration/control_states.h"
#include "receipts/dialog_ports.h"
#include "receipts/receipt_grid.h"

namespace platform {
class Database;
class DbError;
}  // namespace platform
namespace declaration {
class DeclarationModel;
}

namespace receipts {

class WorkerDialog {
public:
    // `form` is the open declaration (its detail lists delete a worker);
    // `selected` the declaration form's selected worker row by lower-case
    // column name (num_doc_ret, des_pat, des_mat, des_no1, domicilio).
    WorkerDialog(declaration::DeclarationModel& form, platform::Database& db,
                 QVariantMap selected = {});

    DialogPorts ports;
    // Shows the fee-receipt dialog modally (gsModoRecibo set before).
    std::function<void()> openReceiptDialog;

    // ---- Controls ----
    // Texts: TxtNum_Ruc, TxtDes_Pat, TxtDes_Mat, TxtDes_No1, lblNumRec,
    // lblDescDocumento, Label1; captions of Frame1, Frame2, CmdModificaRec.
    declaration::ControlStates controls;
    ComboState cmbTipoDoc;
    int optDomicilio = -1;  // the selected option's index, -1 none
    ReceiptGrid grid;
    QString caption() const { return caption_; }
    int helpContext() const { return helpContext_; }
    int maxLength(const QString& control) const;
    bool bDocIngresado = false;
    bool closed() const { return closed_; }

    QString number() const { return controls.text(QStringLiteral("TxtNum_Ruc")); }
    QString kind() const { return kind_; }
    bool domiciled() const { return optDomicilio == 1; }
    platform::Database& db() { return db_; }

    // ---- Events ----
    void Form_Load();
    // A text changed by the user (typing, deleting).
    void textEdited(const QString& control, const QString& text);
    void cmbTipoDoc_Click(int index);
    void optDomicilio_Click(int index);
    // KeyPress of TxtNum_Ruc and the name boxes: the key may come back 0
    // (dropped) or replaced.
    void KeyPress(const QString& control, int& keyAscii);
    void LostFocus(const QString& control);

    void CmdNuevoRec_Click();
    void CmdModificaRec_Click();
    void GrdDocumentos_DblClick() { CmdModificaRec_Click(); }
    void CmdAceptaRec_Click();
    void CmdEliminaRec_Click();
    void CmdSalirRec_Click();
    // Any close of the window (Algorithms of the closing question): true
    // when the window may close. The window closes after a true answer.
    bool QueryUnload();
    // Asks to close: QueryUnload, then the close port.
    void requestClose();

    // ---- What an action may change, to be put back when it is given up ----
    struct State;
    State state() const;
    void restore(const State& state);

    // ---- Procedures ----
    bool Valida_Cab(const QString& sTipDoc);
    void BuscoNombre(const QString& sRuc, const QString& tipdoc);
    void Graba_Cab();
    bool Eliminar();

    // ---- Used by the fee-receipt dialog ----
    void lockIdentification(bool boardFee);
    // Rebinds the grid to the worker's receipts of the kind, as the
    // fee-receipt dialog's refresh does.
    void rebindReceipts();
    void setCount(const QString& text);

private:
    void refreshTipoDocTrab();
    QString typeCode() const;  // the selected entry's code without leading zero
    void countAfterDialog(bool nuevo);
    void countAfterDeletion();
    void setText(const QString& control, const QString& text);
    void focus(const QString& control);
    void focusIfEnabled(const QString& control);
    void nextField();
    void reloadReceipts();
    // Closes once the action in course stands.
    void closeNow();
    // Outside a user's action only: inside one the action's guard tells it.
    void showDbError(const platform::DbError& error);
    int gridRows();

    declaration::DeclarationModel& form_;
    platform::Database& db_;
    QVariantMap selected_;
    QString kind_;
    QString caption_ = QStringLiteral("Comprobantes de Pago");
    int helpContext_ = 0;
    int numLimit_ = 11;
    bool closed_ = false;
    bool closing_ = false;
};

struct WorkerDialog::State {
    std::map<QString, declaration::ControlState> controls;
    ComboState cmbTipoDoc;
    int optDomicilio;
    ReceiptGrid grid;
    bool bDocIngresado;
    QString kind, caption;
    int helpContext, numLimit;
    bool closed, closing;
    // What the dialog shares with the rest of the program.
    bool datosModificados, errorBase;
    QString tipoDocTrab, modoRecibo;
};

}  // namespace receipts
