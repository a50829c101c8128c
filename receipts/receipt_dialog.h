// The fee-receipt dialog (Frm61502) without widgets: one fee receipt, credit
// note or board fee of the worker in the worker dialog, its withholdings,
// the checks and the write into TMPF985RDDET.
#pragma once

#include <QString>
#include <map>

#include "declaration/control_states.h"
#include "receipts/dialog_ports.h"
#include "receipts/suspension.h"
#include "receipts/worker_dialog.h"

namespace receipts {

// An option pair (index 1 "Si", 0 "No"): the selected index, -1 none.
struct OptionPair {
    int selected = 1;
};

class ReceiptDialog {
public:
    explicit ReceiptDialog(WorkerDialog& worker);

    DialogPorts ports;

    // ---- Controls ----
    // Texts: TxtNum_Ser, TxtNum_Rec, mskFec_Emi, TxtMto_Rec, TxtMto_Rta,
    // TxtMto_IES, TxtNum_For, txtMtoDieta, txtCtaDieta, txtRetencion (set
    // with setText, which runs the change handling); captions of lbldocret,
    // Label11, lblTasa, lblTasaDieta, precta, preies. Option buttons are
    // named "OptInd_Rta(1)" and so on (enabled), their frames "Frame3",
    // "Frame4" (receipt) and "Frame1", "Frame2" (board fee).
    declaration::ControlStates controls;
    ComboState cmbDocRet, CmbPor_Rta, CmbPor_Rta_Dietas;
    OptionPair OptInd_Rta, OptInd_IES, OptInd_Rta_Dietas, OptInd_IES_Dietas;
    QString caption() const { return caption_; }
    int helpContext() const { return helpContext_; }
    int maxLength(const QString& control) const;
    int windowHeight() const { return height_; }  // twips
    int windowTop() const { return top_; }        // twips; -1 centred
    bool closed() const { return closed_; }
    bool boardFee() const { return dietas_; }
    bool modify() const { return modify_; }
    QString sNumRecDieta, sFecEmiDieta;

    // ---- Events ----
    void Form_Load();
    void Form_Activate();
    void setText(const QString& control, const QString& text);  // user or program
    void cmbDocRet_Click(int index);
    void CmbPor_Rta_Click(int index);
    void CmbPor_Rta_Dietas_Click(int index);
    // Selects an option: group "OptInd_Rta", "OptInd_IES", "OptInd_Rta_Dietas"
    // or "OptInd_IES_Dietas", index 1 or 0. Re-selecting runs nothing.
    void optionClick(const QString& group, int index);
    void GotFocus(const QString& control);
    void KeyPress(const QString& control, int& keyAscii);
    void LostFocus(const QString& control);
    void CmdAceptarRec_Click();
    void CmdSalirRec_Click();

    // ---- What an action may change (the worker dialog's too), to be put
    // back when it is given up ----
    struct State;
    State state() const;
    void restore(const State& state);
    WorkerDialog& worker() { return worker_; }

    // ---- Procedures ----
    void Calcula_Rta();
    void Calcula_Rta_Dietas();
    void HabRetenciones();
    void DesRetenciones();
    bool Valida_mskFec_Emi();
    bool Valida_Recibo();
    bool Graba_Recibo();
    void Refresh_Recibos();
    void Limpia_Variables();
    void applySuspension(SuspensionTrigger trigger);

    // The paste triggers of a field (which of them empty the clipboard).
    static ClipboardTriggers clipboardTriggers(const QString& control);

private:
    OptionPair* group(const QString& name);
    void setOption(const QString& group, int index);  // runs the option's handling
    void deselect(const QString& group);
    void selectRate(ComboState& combo, const QString& name, int index);
    void numForOnNo();
    void focus(const QString& control);
    void focusIfEnabled(const QString& control);
    void nextField();
    // Closes once the action in course stands.
    void close();
    QString text(const QString& c) const { return controls.text(c); }
    double sign() const;
    QString rateOf(const ComboState& combo) const;
    bool amountKey(const QString& control, int& key, const QString& emptyMessage);

    WorkerDialog& worker_;
    bool dietas_ = false;
    bool modify_ = false;
    QString caption_ = QStringLiteral("Comprobante de Pago");
    int helpContext_ = 0;
    int height_ = 6585;
    int top_ = -1;
    std::map<QString, int> limits_;
    bool closed_ = false;
};

struct ReceiptDialog::State {
    std::map<QString, declaration::ControlState> controls;
    ComboState cmbDocRet, CmbPor_Rta, CmbPor_Rta_Dietas;
    OptionPair OptInd_Rta, OptInd_IES, OptInd_Rta_Dietas, OptInd_IES_Dietas;
    QString sNumRecDieta, sFecEmiDieta;
    bool closed;
    WorkerDialog::State worker;
    // What the dialog shares with the rest of the program.
    bool errorBase;
    QString sql;
};

}  // namespace receipts
