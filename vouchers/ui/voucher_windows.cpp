/*
 * Connects form names in the window registry to functions that build a model object and its dialog
 * on the stack and run it modally. The header windows work on the declaration model and database
 * given at installation. The payment windows take neither: they attach to the header currently
 * active for their kind, so a header must be open first. Apart from the list for box 336, the
 * openers return an empty text.
 */
#include "vouchers/ui/voucher_windows.h"

#include <QApplication>

#include "declaration/form_windows.h"
#include "vouchers/ui/header_dialog.h"
#include "vouchers/ui/other_dialogs.h"
#include "vouchers/ui/payment_dialog.h"

namespace declaration {

using vouchers::PaymentVoucher;
using vouchers::VoucherHeader;
using vouchers::VoucherKind;

namespace {

// The header is declared before the dialog, so it is destroyed after it. While run is in its modal
// loop the header stays registered as active, which is how openPayment finds it.
QString openHeader(VoucherKind kind, DeclarationModel& model, platform::Database& db,
                   const WindowFields& fields) {
    VoucherHeader header(kind, model, db);
    vouchers::ui::HeaderDialog dialog(header, QApplication::activeWindow());
    dialog.run(fields);
    return QString();
}

// Without an active header of this kind no window opens and the result is empty.
QString openPayment(VoucherKind kind, const WindowFields& fields) {
    VoucherHeader* header = VoucherHeader::active(kind);
    if (!header) return QString();
    PaymentVoucher voucher(*header);
    vouchers::ui::PaymentDialog dialog(voucher, QApplication::activeWindow());
    dialog.run(fields);
    return QString();
}

}  // namespace

void installVoucherWindows(DeclarationModel& model, platform::Database& db) {
    // The registered lambdas keep these raw pointers, so the model and the database must outlive
    // every later opening of a window.
    DeclarationModel* m = &model;
    platform::Database* d = &db;
    registerFormWindow(QStringLiteral("frmPerCab"), [m, d](const WindowFields& f) {
        return openHeader(VoucherKind::Percepcion, *m, *d, f);
    });
    registerFormWindow(QStringLiteral("frmRetCab"), [m, d](const WindowFields& f) {
        return openHeader(VoucherKind::Retencion, *m, *d, f);
    });
    registerFormWindow(QStringLiteral("frmPerDet"), [](const WindowFields& f) {
        return openPayment(VoucherKind::Percepcion, f);
    });
    registerFormWindow(QStringLiteral("frmRetDet"), [](const WindowFields& f) {
        return openPayment(VoucherKind::Retencion, f);
    });
    registerFormWindow(QStringLiteral("frmRetTercera"), [m, d](const WindowFields& f) {
        vouchers::Settlement settlement(*m, *d);
        vouchers::ui::SettlementDialog dialog(settlement, QApplication::activeWindow());
        dialog.run(f);
        return QString();
    });
    registerFormWindow(QStringLiteral("frmSum"), [m, d](const WindowFields&) {
        vouchers::Supplies supplies(*m, *d);
        vouchers::ui::SuppliesDialog dialog(supplies, QApplication::activeWindow());
        dialog.exec();
        return QString();
    });
    // Box 336: the list returns its total text for the box.
    registerFormWindow(QStringLiteral("frmLstDetFuenteExt"), [d](const WindowFields&) {
        return vouchers::ui::showExcessPayments(*d, QApplication::activeWindow());
    });
    registerFormWindow(QStringLiteral("frmDetalleFuenteExt"), [d](const WindowFields& f) {
        vouchers::ExcessDetail detail(*d);
        vouchers::ui::ExcessDetailDialog dialog(detail, QApplication::activeWindow());
        dialog.run(f);
        return QString();
    });
}

}  // namespace declaration
