// The worker query's window: binds the controls to a WorkerQuery.
#pragma once

#include <QDialog>
#include <memory>

#include "receipts/ui/control_mirror.h"
#include "receipts/worker_query.h"

class QComboBox;
class QRadioButton;
class QTableWidget;

namespace receipts::ui {

class BoundEdit;

class FrmConsulta01 : public QDialog {
    Q_OBJECT
public:
    // Loads a fresh query on the run's database.
    explicit FrmConsulta01(QWidget* parent = nullptr);
    FrmConsulta01(platform::Database& db, QWidget* parent = nullptr);

    WorkerQuery& model() { return *model_; }
    void sync();
    // False when its loading was given up: the window is then not shown
    // (exec returns at once), never shown without its lists.
    bool loaded() const { return loaded_; }
    int exec() override;
    void setVisible(bool visible) override;
    QWidget* control(const QString& name) const { return mirror_.widget(name); }
    QTableWidget* grid() const { return grid_; }

protected:
    void reject() override {}  // only "&Salir " closes the window
    // Runs one event through the query's guard; the lambda reaches the
    // query by reference, not through this window (the compiler's type
    // check of an object reached through this from such a lambda misreads
    // it).
    template <typename F>
    void act(F&& f) {
        WorkerQuery& q = *model_;
        q.act([&f, &q] { f(q); });
    }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<WorkerQuery> model_;
    ControlMirror mirror_;
    QComboBox* CmbRuc_ = nullptr;
    QComboBox* cmbRep_ = nullptr;
    BoundEdit* MkePeriodo_ = nullptr;
    QRadioButton* Option1_[4] = {};
    QRadioButton* Option3_[3] = {};
    QTableWidget* grid_ = nullptr;
    bool syncing_ = false;
    bool loaded_ = false;
};

}  // namespace receipts::ui
