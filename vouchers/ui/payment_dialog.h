// The Qt dialog of a payment voucher (frmPerDet, frmRetDet): it binds
// widgets to a PaymentVoucher and hands it every event.
#pragma once

#include <QDialog>
#include <QMap>

#include "declaration/details/action_writes.h"
#include "vouchers/payment_voucher.h"
#include "vouchers/ui/voucher_edit.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vouchers::ui {

class PaymentDialog : public QDialog {
    Q_OBJECT
public:
    PaymentDialog(PaymentVoucher& voucher, QWidget* parent = nullptr);
    ~PaymentDialog() override;

    void run(const QVariantMap& row);
    void load(const QVariantMap& row);  // without showing
    void sync();

    VoucherEdit* edit(const QString& name) const { return edits_.value(name); }
    QComboBox* tipo() const { return tipo_; }
    QPushButton* button(int index) const { return buttons_[index]; }

protected:
    void reject() override;

private:
    // Runs one event of the window whole: given up on a database error
    // (told once), the voucher and its header are put back as they were.
    template <typename F>
    void handle(F&& f) {
        PaymentVoucher& s = p_;  // reached by reference, not through this window
        const PaymentVoucher::State before = s.state();
        declaration::details::runDialogAction(
            s.header().db(), [&f, &s] { f(s); }, [&s, &before] { s.restore(before); });
        sync();
    }
    VoucherEdit* addEdit(const QString& name, bool date = false);

    PaymentVoucher& p_;
    QMap<QString, VoucherEdit*> edits_;
    QComboBox* tipo_ = nullptr;
    QLabel* lbltip_ = nullptr;
    QLabel* label4_ = nullptr;
    QPushButton* buttons_[2] = {nullptr, nullptr};
};

}  // namespace vouchers::ui
