// The worker dialog's window: binds the controls to a WorkerDialog model.
#pragma once

#include <QDialog>

#include "declaration/details/action_writes.h"
#include "receipts/ui/control_mirror.h"
#include "receipts/worker_dialog.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace receipts::ui {

class BoundEdit;

class Frm61501 : public QDialog {
    Q_OBJECT
public:
    // The model is loaded by the window (Form_Load) and outlives it.
    Frm61501(WorkerDialog& model, QWidget* parent = nullptr);

    WorkerDialog& model() { return model_; }
    void sync();
    QWidget* control(const QString& name) const { return mirror_.widget(name); }
    QTableWidget* grid() const { return grid_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // Runs one event of the window whole: given up on a database error
    // (told once), the dialog is put back as it was.
    template <typename F>
    void act(F&& f) {
        // The lambdas reach the model by reference, not through this window
        // (the compiler's type check of an object reached through this from
        // such a lambda misreads it).
        WorkerDialog& m = model_;
        const WorkerDialog::State before = m.state();
        declaration::details::runDialogAction(
            m.db(), [&f, &m] { f(m); }, [&m, &before] { m.restore(before); });
    }
    BoundEdit* edit(const QString& name, QWidget* parent, int l, int t, int w, int h);
    QPushButton* button(const QString& name, const QString& caption, QWidget* parent, int l, int t,
                        void (WorkerDialog::*handler)());

    WorkerDialog& model_;
    ControlMirror mirror_;
    QComboBox* cmbTipoDoc_ = nullptr;
    QRadioButton* optDomicilio_[2] = {nullptr, nullptr};
    QTableWidget* grid_ = nullptr;
    bool syncing_ = false;
};

}  // namespace receipts::ui
