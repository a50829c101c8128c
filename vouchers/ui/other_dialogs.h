// The Qt dialogs of the settlement (frmRetTercera), the supply numbers
// (frmSum) and the excess payments of box 336 (frmLstDetFuenteExt,
// frmDetalleFuenteExt): they bind widgets to their models.
#pragma once

#include <QDialog>
#include <QMap>

#include "declaration/details/action_writes.h"
#include "vouchers/excess_payments.h"
#include "vouchers/settlement.h"
#include "vouchers/supplies.h"
#include "vouchers/ui/voucher_edit.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace vouchers::ui {

class SettlementDialog : public QDialog {
    Q_OBJECT
public:
    SettlementDialog(Settlement& model, QWidget* parent = nullptr);
    ~SettlementDialog() override;
    void load(const QVariantMap& row);
    void run(const QVariantMap& row);
    void sync();
    VoucherEdit* edit(const QString& name) const { return edits_.value(name); }
    QPushButton* button(int index) const { return buttons_.value(index); }

protected:
    void reject() override {}

private:
    // Runs one event of the window whole: given up on a database error
    // (told once), the window is put back as it was.
    template <typename F>
    void handle(F&& f) {
        Settlement& s = s_;  // reached by reference, not through this window
        const Settlement::State before = s.state();
        declaration::details::runDialogAction(
            s.db(), [&f, &s] { f(s); }, [&s, &before] { s.restore(before); });
        sync();
    }
    Settlement& s_;
    QMap<QString, VoucherEdit*> edits_;
    QMap<int, QPushButton*> buttons_;
};

class SuppliesDialog : public QDialog {
    Q_OBJECT
public:
    SuppliesDialog(Supplies& model, QWidget* parent = nullptr);
    ~SuppliesDialog() override;
    void sync();
    VoucherEdit* field() const { return field_; }
    QPushButton* button(int index) const { return buttons_[index]; }

protected:
    void reject() override {}

private:
    template <typename F>
    void handle(F&& f) {
        Supplies& s = s_;  // reached by reference, not through this window
        const Supplies::State before = s.state();
        declaration::details::runDialogAction(
            s.db(), [&f, &s] { f(s); }, [&s, &before] { s.restore(before); });
        sync();
    }
    Supplies& s_;
    VoucherEdit* field_ = nullptr;
    QPushButton* buttons_[2] = {nullptr, nullptr};
};

class ExcessDetailDialog : public QDialog {
    Q_OBJECT
public:
    ExcessDetailDialog(ExcessDetail& model, QWidget* parent = nullptr);
    ~ExcessDetailDialog() override;
    void load(const QVariantMap& row);
    void run(const QVariantMap& row);
    void sync();
    VoucherEdit* edit(const QString& name) const { return edits_.value(name); }
    QComboBox* form() const { return form_; }
    QComboBox* tax() const { return tax_; }
    QPushButton* button(int index) const { return buttons_[index]; }

protected:
    void reject() override {}

private:
    template <typename F>
    void handle(F&& f) {
        ExcessDetail& s = d_;  // reached by reference, not through this window
        const ExcessDetail::State before = s.state();
        declaration::details::runDialogAction(
            s.database(), [&f, &s] { f(s); }, [&s, &before] { s.restore(before); });
        sync();
    }
    ExcessDetail& d_;
    QMap<QString, VoucherEdit*> edits_;
    QComboBox* form_ = nullptr;
    QComboBox* tax_ = nullptr;
    QWidget* upper_ = nullptr;
    QPushButton* buttons_[2] = {nullptr, nullptr};
};

class ExcessListDialog : public QDialog {
    Q_OBJECT
public:
    ExcessListDialog(ExcessList& model, QWidget* parent = nullptr);
    ~ExcessListDialog() override;
    void load();
    void sync();
    QTableView* grid() const { return grid_; }
    QLineEdit* total() const { return total_; }
    QPushButton* button(int index) const { return buttons_[index]; }

protected:
    void reject() override {}

private:
    template <typename F>
    void handle(F&& f) {
        ExcessList& s = l_;  // reached by reference, not through this window
        const ExcessList::State before = s.state();
        declaration::details::runDialogAction(
            s.database(), [&f, &s] { f(s); }, [&s, &before] { s.restore(before); });
        sync();
    }
    ExcessList& l_;
    QTableView* grid_ = nullptr;
    QStandardItemModel* rows_ = nullptr;
    QLineEdit* total_ = nullptr;
    QPushButton* buttons_[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Shows the list of box 336 modally and returns its total text.
QString showExcessPayments(platform::Database& db, QWidget* parent = nullptr);

}  // namespace vouchers::ui
