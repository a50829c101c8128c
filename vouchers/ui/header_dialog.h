// The Qt dialogs of the voucher headers (frmPerCab, frmRetCab): they only
// bind widgets to a VoucherHeader and hand it every event.
#pragma once

#include <QDialog>
#include <QMap>

#include "declaration/details/action_writes.h"
#include "vouchers/ui/voucher_edit.h"
#include "vouchers/voucher_header.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace vouchers::ui {

class HeaderDialog : public QDialog {
    Q_OBJECT
public:
    HeaderDialog(VoucherHeader& header, QWidget* parent = nullptr);
    ~HeaderDialog() override;

    // Loads the header (with the form grid's selected row) and shows the
    // dialog modally.
    void run(const QVariantMap& row);
    void load(const QVariantMap& row);  // without showing
    // Re-applies the model to every widget.
    void sync();

    VoucherEdit* edit(const QString& name) const { return edits_.value(name); }
    QPushButton* button(int index) const { return buttons_.value(index); }
    QTableView* grid() const { return grid_; }
    QComboBox* venta() const { return venta_; }
    QRadioButton* option(int index) const { return options_[index]; }

protected:
    void reject() override;  // Escape and the close box do nothing

private:
    void requery();
    VoucherEdit* addEdit(const QString& name, bool date = false);
    // Runs one event of the window whole: given up on a database error
    // (told once), the header is put back as it was.
    template <typename F>
    void handle(F&& f) {
        // The lambdas reach the header by reference, not through this
        // window (the compiler's type check of an object reached through
        // this from such a lambda misreads it).
        VoucherHeader& h = h_;
        const VoucherHeader::State before = h.state();
        declaration::details::runDialogAction(
            h.db(), [&f, &h] { f(h); }, [&h, &before] { h.restore(before); });
        sync();
    }

    VoucherHeader& h_;
    QMap<QString, VoucherEdit*> edits_;
    QMap<int, QPushButton*> buttons_;
    QMap<QString, QWidget*> others_;
    QRadioButton* options_[2] = {nullptr, nullptr};
    QComboBox* venta_ = nullptr;
    QTableView* grid_ = nullptr;
    QStandardItemModel* rows_ = nullptr;
};

}  // namespace vouchers::ui
