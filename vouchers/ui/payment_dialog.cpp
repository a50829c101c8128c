/*
 * Binds a set of Qt widgets to a PaymentVoucher, which holds the field texts, states and rules,
 * while the dialog only shows them. Key, focus, combo and button events go through handle, which
 * snapshots the voucher, runs the model's handler and then calls sync to copy the result back to
 * the widgets. Typed text takes a shorter path, straight into the voucher. In the other direction
 * the voucher moves focus, closes the window and clears the clipboard through callbacks set in the
 * constructor and removed in the destructor. run loads the row first and enters the modal loop
 * only if loading left the voucher open.
 */
#include "vouchers/ui/payment_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "vouchers/ui/voucher_edit.h"

namespace vouchers::ui {

// The name is at once the object name, the key in edits_ and the control name in the voucher, so
// the three must agree. The lambdas copy it because they outlive this call. Typing bypasses
// handle, so a keystroke takes no snapshot and causes no sync.
VoucherEdit* PaymentDialog::addEdit(const QString& name, bool date) {
    auto* e = new VoucherEdit(this, date);
    e->setObjectName(name);
    edits_.insert(name, e);
    e->onEdited = [this, name](const QString& t) { p_.setFieldText(name, t); };
    e->onKeyDown = [this, name](int code, int shift) {
        handle([&](auto& m) { m.KeyDown(name, code, shift); });
    };
    e->onMouseDown = [this, name](int b) { handle([&](auto& m) { m.MouseDown(name, b); }); };
    return e;
}

PaymentDialog::PaymentDialog(PaymentVoucher& voucher, QWidget* parent)
    : QDialog(parent), p_(voucher) {
    setWindowTitle(PaymentVoucher::caption());
    // CustomizeWindowHint with only the title hint leaves the title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    auto* g = new QGridLayout(frame);
    using P = PaymentVoucher;
    g->addWidget(new QLabel(QStringLiteral("Tipo de documento :"), frame), 0, 0);
    tipo_ = new QComboBox(frame);
    tipo_->setObjectName(P::kTipo);
    tipo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    tipo_->view()->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
    g->addWidget(tipo_, 0, 1, 1, 2, Qt::AlignLeft);
    lbltip_ = new QLabel(frame);
    lbltip_->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
    g->addWidget(lbltip_, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Serie :"), frame), 2, 0);
    g->addWidget(addEdit(P::kSerie), 2, 1);
    g->addWidget(new QLabel(p_.isPercepcion() ? QStringLiteral("Nro. de documento:")
                                              : QStringLiteral("Nro. documento:"),
                            frame),
                 3, 0);
    g->addWidget(addEdit(P::kNumero), 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Fecha de emisión:"), frame), 4, 0);
    g->addWidget(addEdit(P::kFecha, true), 4, 1);
    label4_ = new QLabel(frame);
    g->addWidget(label4_, 5, 0, 1, 2);
    g->addWidget(addEdit(P::kImporte), 5, 2);
    edits_[P::kImporte]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setColumnStretch(2, 1);
    top->addWidget(frame);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    buttons_[0] = new QPushButton(QStringLiteral("&Aceptar"), this);
    buttons_[1] = new QPushButton(QStringLiteral("&Salir"), this);
    for (int i = 0; i < 2; ++i) {
        bottom->addWidget(buttons_[i]);
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] {
            // Comes ahead of handle and outside its snapshot, so whatever the focus change sets
            // off is done before the button's own action starts.
            takeFocusFirst(buttons_[i]);
            handle([&](auto& m) { m.cmdDetalle_Click(i); });
        });
    }
    top->addLayout(bottom);
    // activated fires for a choice by the user, not when sync sets the index.
    connect(tipo_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { handle([&](auto& m) { m.setItemIndex(i); }); });

    // Wires one in-out key handler per field. The fields must already be in edits_, because
    // operator[] would insert a null pointer for an unknown name.
    auto key = [this](const QString& name, void (P::*f)(int&)) {
        edits_[name]->onKeyPress = [this, f](int& k) { handle([&](auto& m) { (m.*f)(k); }); };
    };
    key(P::kSerie, &P::TxtSerOri_KeyPress);
    key(P::kNumero, &P::txtNumOri_KeyPress);
    key(P::kFecha, &P::mskFecEmiOri_KeyPress);
    key(P::kImporte, &P::txtImporte_KeyPress);
    edits_[P::kSerie]->onLostFocus = [this] { handle([&](auto& m) { m.TxtSerOri_LostFocus(); }); };
    edits_[P::kNumero]->onLostFocus = [this] { handle([&](auto& m) { m.txtNumOri_LostFocus(); }); };
    edits_[P::kImporte]->onLostFocus = [this] {
        handle([&](auto& m) { m.txtImporte_LostFocus(); });
    };
    // The selection must follow handle, whose sync mirrors the text into the field again.
    edits_[P::kImporte]->onGotFocus = [this] {
        handle([&](auto& m) { m.txtImporte_GotFocus(); });
        edits_[PaymentVoucher::kImporte]->selectAll();
    };
    // The combo is not in edits_, so it is matched by name; an unknown name moves no focus.
    p_.onFocus = [this](const QString& name) {
        QWidget* w = edits_.value(name);
        if (!w && name == PaymentVoucher::kTipo) w = tipo_;
        if (w) w->setFocus(Qt::OtherFocusReason);
    };
    p_.onFocusNext = [this] { focusNextChild(); };
    p_.onClose = [this] { done(QDialog::Accepted); };
    p_.onClearClipboard = [] { QApplication::clipboard()->setText(QString()); };
    resize(480, 300);
}

// The voucher is held by reference and can outlive the window, so the callbacks that captured this
// are removed.
PaymentDialog::~PaymentDialog() {
    p_.onFocus = nullptr;
    p_.onFocusNext = nullptr;
    p_.onClose = nullptr;
    p_.onClearClipboard = nullptr;
}

// QDialog sends Esc and close requests here. Doing nothing keeps the window open until the voucher
// calls onClose, which ends it through done.
void PaymentDialog::reject() {}

// Copies voucher to widgets, never back, so it can run after each event.
void PaymentDialog::sync() {
    for (auto it = edits_.begin(); it != edits_.end(); ++it) {
        const declaration::ControlState& s = p_.ctl.get(it.key());
        it.value()->mirror(s.text, s.enabled, s.locked, s.visible,
                           s.background.value_or(declaration::Background::White));
        it.value()->typingLimit = p_.maxLength.value(it.key());
    }
    // Keeps refilling and selecting from emitting combo signals. The items are rebuilt only when
    // their number differs from the voucher's.
    QSignalBlocker block(tipo_);
    if (tipo_->count() != p_.items.size()) {
        tipo_->clear();
        tipo_->addItems(p_.items);
    }
    tipo_->setCurrentIndex(p_.itemIndex);
    tipo_->setEnabled(p_.ctl.get(PaymentVoucher::kTipo).enabled);
    lbltip_->setText(p_.text(QStringLiteral("lbltip")));
    label4_->setText(p_.ctl.get(QStringLiteral("Label4")).caption);
    buttons_[0]->setEnabled(p_.ctl.get(QStringLiteral("cmdDetalle(0)")).enabled);
}

void PaymentDialog::load(const QVariantMap& row) {
    p_.Form_Load(row);
    sync();
}

void PaymentDialog::run(const QVariantMap& row) {
    {
        // Part of the action that opens the window: a list it cannot read
        // gives that action up, and the window is not shown.
        declaration::details::ActionWrites loading(p_.header().db());
        load(row);
        // Ends the loading action before exec, so it does not span the whole life of the modal
        // window.
        loading.finish();
    }
    // Loading may already have closed the voucher, and then there is nothing to show.
    if (!p_.closed) exec();
}

}  // namespace vouchers::ui
