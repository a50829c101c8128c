// The fee-receipt dialog's window: binds the controls to a ReceiptDialog.
#pragma once

#include <QDialog>
#include <map>

#include "declaration/details/action_writes.h"
#include "receipts/receipt_dialog.h"
#include "receipts/ui/control_mirror.h"

class QComboBox;
class QRadioButton;

namespace receipts::ui {

class BoundEdit;

class Frm61502 : public QDialog {
    Q_OBJECT
public:
    Frm61502(ReceiptDialog& model, QWidget* parent = nullptr);

    ReceiptDialog& model() { return model_; }
    void sync();
    QWidget* control(const QString& name) const { return mirror_.widget(name); }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    // Runs one event of the window whole: given up on a database error
    // (told once), the dialog and its worker dialog are put back as they
    // were.
    template <typename F>
    void act(F&& f) {
        // The lambdas reach the model by reference, not through this window
        // (the compiler's type check of an object reached through this from
        // such a lambda misreads it).
        ReceiptDialog& m = model_;
        const ReceiptDialog::State before = m.state();
        declaration::details::runDialogAction(
            m.worker().db(), [&f, &m] { f(m); }, [&m, &before] { m.restore(before); });
    }
    BoundEdit* edit(const QString& name, QWidget* parent, int l, int t, int w, int h,
                    bool displayOnly = false);
    QComboBox* combo(const QString& name, QWidget* parent, int l, int t, int w, int h,
                     void (ReceiptDialog::*click)(int));
    void options(const QString& group, const QString& frameName, QWidget* parent, int l, int t,
                 int w, int h);

    ReceiptDialog& model_;
    ControlMirror mirror_;
    std::map<QString, QComboBox*> combos_;
    std::map<QString, std::pair<QRadioButton*, QRadioButton*>> options_;  // (No, Si)
    bool syncing_ = false;
    bool activated_ = false;
};

}  // namespace receipts::ui
