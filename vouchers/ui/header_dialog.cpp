/*
 * Puts a VoucherHeader on the screen as a modal dialog and holds no rules of its own. Widget
 * events go to the header's handlers, mostly through handle, and the header answers through
 * callbacks set in the constructor. sync copies the header's control states onto the widgets, and
 * requery copies its rows into the grid. The header must outlive the dialog, which keeps a
 * reference to it and takes its callbacks back when destroyed. run is the entry: it loads first
 * and shows the window only if the header is still open.
 */
#include "vouchers/ui/header_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui/keyboard_moves.h"
#include "platform/db.h"
#include "platform/text.h"
#include "vouchers/ui/voucher_edit.h"

namespace vouchers::ui {

namespace {

// The grid shows the type by name, the date as dd/mm/yyyy and the amount
// in its grid form.
class GridProxy : public QIdentityProxyModel {
public:
    explicit GridProxy(const VoucherHeader& h, QObject* parent)
        : QIdentityProxyModel(parent), h_(h) {}
    QVariant data(const QModelIndex& index, int role) const override {
        // Taken under the display role whatever was asked, as the switch below works on the stored
        // value. Roles other than text and the amount's alignment go on to the base class
        // unchanged.
        const QVariant v = QIdentityProxyModel::data(index, Qt::DisplayRole);
        if (role == Qt::TextAlignmentRole && index.column() == 4)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return QIdentityProxyModel::data(index, role);
        switch (index.column()) {
            case 0:
                // A type code that typeNames does not hold is shown as the code itself.
                return h_.typeNames.value(v.toInt(), v.toString());
            case 3:
                return platform::vb::FormatDate(v.toString(), QStringLiteral("dd/mm/yyyy"));
            case 4:
                return VoucherHeader::gridRet_FormatText(platform::vb::Val(v.toString()));
            default:
                return v;
        }
    }

private:
    // Read again for each cell drawn, so a later change in typeNames shows without copying the
    // rows again.
    const VoucherHeader& h_;
};

QLabel* label(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

}  // namespace

// The name ties three things together: the widget, its place in edits_ and the control in the
// header's states, which sync looks up by the same key. Typed text goes straight into the header,
// without handle. The lambdas copy the name, as they live longer than this call.
VoucherEdit* HeaderDialog::addEdit(const QString& name, bool date) {
    auto* e = new VoucherEdit(this, date);
    e->setObjectName(name);
    edits_.insert(name, e);
    e->onEdited = [this, name](const QString& t) { h_.setFieldText(name, t); };
    e->onKeyDown = [this, name](int code, int shift) {
        handle([&](auto& h) { h.KeyDown(name, code, shift); });
    };
    e->onMouseDown = [this, name](int b) { handle([&](auto& h) { h.MouseDown(name, b); }); };
    return e;
}

// The order matters: the boxes and buttons must exist before their events are wired, since edits_
// and buttons_ are then read by key, and the header's callbacks come last, when there are widgets
// for them to act on.
HeaderDialog::HeaderDialog(VoucherHeader& header, QWidget* parent) : QDialog(parent), h_(header) {
    setWindowTitle(h_.caption());
    // With only the title hint the bar carries no close button, so the window is left through the
    // header's own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* top = new QVBoxLayout(this);

    // The frame's caption is read here once; sync later renews only its enabled and visible state.
    auto* frame1 = new QGroupBox(h_.ctl.get("Frame1").caption, this);
    auto* f1 = new QGridLayout(frame1);
    f1->addWidget(label(QStringLiteral("RUC:"), frame1), 0, 0);
    f1->addWidget(addEdit(VoucherHeader::kRuc), 0, 1);
    f1->setColumnStretch(2, 1);
    top->addWidget(frame1);
    others_.insert("Frame1", frame1);

    auto* frame3 = new QGroupBox(this);
    auto* f3 = new QGridLayout(frame3);
    auto* question =
        label(QStringLiteral(" ¿Está declarando una percepción a las ventas internas y  la venta "
                             "se ha realizado al contado y se ha utilizado el Comprobante de "
                             "pago como Comprobante de Percepción?"),
              frame3);
    question->setWordWrap(true);
    f3->addWidget(question, 0, 0, 1, 4);
    // The index is the answer handed to setOption and the number in the name optVenta(i): 1 is Si
    // and 0 is No, though Si is placed first.
    options_[1] = new QRadioButton(QStringLiteral("Si"), frame3);
    options_[0] = new QRadioButton(QStringLiteral("No"), frame3);
    f3->addWidget(options_[1], 1, 0);
    f3->addWidget(options_[0], 1, 1);
    f3->addWidget(label(QStringLiteral("Tipo de Comprobante:"), frame3), 2, 0, 1, 2);
    venta_ = new QComboBox(frame3);
    venta_->setObjectName("cmbVenta");
    venta_->setMinimumContentsLength(4);
    // The open list may be wider than the closed box, so that long items can be read.
    venta_->view()->setMinimumWidth(fontMetrics().averageCharWidth() * 28);
    venta_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    f3->addWidget(venta_, 2, 2);
    auto* lblVenta = label(QString(), frame3);
    lblVenta->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
    f3->addWidget(lblVenta, 3, 2, 1, 2);
    f3->setColumnStretch(3, 1);
    top->addWidget(frame3);
    others_.insert("Frame3", frame3);
    others_.insert("lblVenta", lblVenta);
    // clicked and activated come from the user alone, not from setChecked or setCurrentIndex, so
    // sync can set these widgets without calling the header back.
    for (int i = 0; i < 2; ++i)
        connect(options_[i], &QRadioButton::clicked, this,
                [this, i] { handle([&](auto& h) { h.setOption(i); }); });
    connect(venta_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { handle([&](auto& h) { h.setVentaIndex(i); }); });

    auto* frame4 = new QGroupBox(this);
    auto* f4 = new QGridLayout(frame4);
    f4->addWidget(label(QStringLiteral("Serie :"), frame4), 0, 0);
    f4->addWidget(addEdit(VoucherHeader::kSerie), 0, 1);
    f4->addWidget(label(QStringLiteral("Número :"), frame4), 0, 2);
    f4->addWidget(addEdit(VoucherHeader::kNumero), 0, 3);
    f4->addWidget(label(QStringLiteral("Fecha de emisión :"), frame4), 1, 0);
    f4->addWidget(addEdit(VoucherHeader::kFecha, true), 1, 1);
    f4->addWidget(label(h_.ctl.get("lblImporte").caption, frame4), 1, 2);
    f4->addWidget(addEdit(VoucherHeader::kImporte), 1, 3);
    edits_[VoucherHeader::kImporte]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(frame4);
    others_.insert("Frame4", frame4);

    auto* frame2 =
        new QGroupBox(QStringLiteral("Detalle de comprobantes de pago involucrados"), this);
    auto* f2 = new QHBoxLayout(frame2);
    grid_ = new QTableView(frame2);
    grid_->setObjectName("gridRet");
    letTabLeaveGrid(grid_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->horizontalHeader()->setDefaultAlignment(
        Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // Room for two lines of heading text plus 8 pixels: a font 16 pixels high gives 40.
    grid_->horizontalHeader()->setMinimumHeight(grid_->fontMetrics().height() * 2 + 8);
    // The five columns have a fixed order shared by three places: the cases in GridProxy, the
    // field names in requery and its headings. A change in one needs the others changed too.
    rows_ = new QStandardItemModel(0, 5, this);
    auto* proxy = new GridProxy(h_, this);
    proxy->setSourceModel(rows_);
    grid_->setModel(proxy);
    grid_->setMinimumSize(430, 140);
    f2->addWidget(grid_, 1);
    auto* side = new QVBoxLayout;
    // Buttons 0 to 2 stand beside the grid and 3 and 4 below it; the key in buttons_ is the index
    // in cmdDetalle(i) and the one passed to cmdDetalle_Click.
    for (int i = 0; i < 3; ++i) {
        auto* b =
            new QPushButton(h_.ctl.get(QStringLiteral("cmdDetalle(%1)").arg(i)).caption, frame2);
        buttons_.insert(i, b);
        side->addWidget(b);
    }
    side->addStretch();
    f2->addLayout(side);
    top->addWidget(frame2, 1);
    others_.insert("Frame2", frame2);
    connect(grid_, &QTableView::doubleClicked, this,
            [this] { handle([&](auto& h) { h.gridRet_DblClick(); }); });

    auto* bottom = new QHBoxLayout;
    auto* count = label(QString(), this);
    count->setFrameShape(QFrame::Panel);
    count->setFrameShadow(QFrame::Sunken);
    count->setMinimumWidth(220);
    others_.insert("lblnumcom", count);
    bottom->addWidget(count);
    bottom->addStretch();
    for (int i = 3; i < 5; ++i) {
        auto* b =
            new QPushButton(h_.ctl.get(QStringLiteral("cmdDetalle(%1)").arg(i)).caption, this);
        buttons_.insert(i, b);
        bottom->addWidget(b);
    }
    top->addLayout(bottom);
    for (int i = 0; i < 5; ++i)
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] {
            takeFocusFirst(buttons_[i]);
            handle([&](auto& h) { h.cmdDetalle_Click(i); });
        });

    // Field events.
    using H = VoucherHeader;
    // Wires a box to a KeyPress method of the header. The key travels by reference all the way, so
    // what the handler leaves in it, 0 for a refused key, is what the box gets back.
    auto key = [this](const QString& name, void (H::*f)(int&)) {
        edits_[name]->onKeyPress = [this, f](int& k) { handle([&](auto& h) { (h.*f)(k); }); };
    };
    key(H::kRuc, &H::txtrucdes_KeyPress);
    key(H::kSerie, &H::txtSerDes_KeyPress);
    key(H::kNumero, &H::txtNumDes_KeyPress);
    key(H::kImporte, &H::txtImpRet_KeyPress);
    key(H::kFecha, &H::MskFecEmiDes_KeyPress);
    // Four boxes have a rule for losing the focus; the date box has none.
    edits_[H::kRuc]->onLostFocus = [this] { handle([&](auto& h) { h.txtrucdes_LostFocus(); }); };
    edits_[H::kSerie]->onLostFocus = [this] { handle([&](auto& h) { h.txtSerDes_LostFocus(); }); };
    edits_[H::kNumero]->onLostFocus = [this] { handle([&](auto& h) { h.txtNumDes_LostFocus(); }); };
    edits_[H::kImporte]->onLostFocus = [this] {
        handle([&](auto& h) { h.txtImpRet_LostFocus(); });
    };
    edits_[H::kImporte]->onGotFocus = [this] {
        handle([&](auto& h) { h.txtImpRet_GotFocus(); });
        // Selected after the handler has run, because giving a line edit a new text drops its
        // selection.
        edits_[VoucherHeader::kImporte]->selectAll();
    };

    // The header names controls by text. Boxes are found in edits_, the combo box by its own name,
    // and a name that is neither is ignored.
    h_.onFocus = [this](const QString& name) {
        QWidget* w = edits_.value(name);
        if (!w && name == QLatin1String("cmbVenta")) w = venta_;
        if (w) w->setFocus(Qt::OtherFocusReason);
    };
    h_.onFocusNext = [this] { focusNextChild(); };
    h_.onClose = [this] { done(QDialog::Accepted); };
    h_.onClearClipboard = [] { QApplication::clipboard()->setText(QString()); };
    h_.onGridRebound = [this] { requery(); };
    // Must follow setModel, which gives the grid a new selection model. With no current row the
    // index is invalid and its row is -1, so the header then sees -1.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { h_.gridCurrent = current.row(); });
    resize(720, 500);
}

// The callbacks hold this dialog's address and the header lives on, so a later call through them
// would reach a destroyed window.
HeaderDialog::~HeaderDialog() {
    h_.onFocus = nullptr;
    h_.onFocusNext = nullptr;
    h_.onClose = nullptr;
    h_.onClearClipboard = nullptr;
    h_.onGridRebound = nullptr;
}

// QDialog calls this for Escape and for a close request. Left empty, it makes the header's
// onClose, which calls done, the way out.
void HeaderDialog::reject() {}

// The selected row is saved first and put back last: emptying the model changes the grid's current
// row, and the connection made in the constructor writes that change into gridCurrent. With row 2
// selected, the refill could leave -1 there, and the header would lose its row.
void HeaderDialog::requery() {
    // The rows the header read, as it holds them: the grid reads nothing
    // of its own, so it never shows what the header does not hold.
    const int current = h_.gridCurrent;
    static const char* const columns[] = {"tip_cp", "num_serie_cp", "num_cp", "fec_emision_cp",
                                          "mto_imp_cp"};
    // Going through zero drops the old cells, so nothing of the former list stays behind in a row
    // that is used again.
    rows_->setRowCount(0);
    rows_->setRowCount(static_cast<int>(h_.gridRows.size()));
    for (int r = 0; r < static_cast<int>(h_.gridRows.size()); ++r)
        for (int c = 0; c < 5; ++c)
            rows_->setData(rows_->index(r, c), h_.gridRows[r].value(QLatin1String(columns[c])));
    static const char* headers[] = {"Tipo de documento", "Serie", "Número", "Fecha de emisión",
                                    "Valor total del  comprobante pago"};
    for (int c = 0; c < 5; ++c)
        rows_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(headers[c]));
    // Widths are counted in average characters: at 7 pixels each the type column takes 24 * 7 =
    // 168. The fifth column has no width here because the last section stretches.
    const int w = grid_->fontMetrics().averageCharWidth();
    const int widths[] = {24, 7, 17, 14};
    for (int c = 0; c < 4; ++c) grid_->setColumnWidth(c, widths[c] * w);
    // A list that has become shorter may no longer have the row; then nothing is selected.
    if (current >= 0 && current < rows_->rowCount()) grid_->selectRow(current);
    h_.gridCurrent = current;
}

// Copies one way, from the header to the widgets, and may be run at any time. A box without a
// background of its own is shown white, and one without an entry in maxLength gets the limit 0.
void HeaderDialog::sync() {
    const auto& c = h_.ctl;
    for (auto it = edits_.begin(); it != edits_.end(); ++it) {
        const declaration::ControlState& s = c.get(it.key());
        it.value()->mirror(s.text, s.enabled, s.locked, s.visible,
                           s.background.value_or(declaration::Background::White));
        it.value()->typingLimit = h_.maxLength.value(it.key());
    }
    for (int i = 0; i < 5; ++i) {
        const auto& s = c.get(QStringLiteral("cmdDetalle(%1)").arg(i));
        buttons_[i]->setEnabled(s.enabled);
        // An empty caption in the state means no change, so the button keeps the text it has.
        if (!s.caption.isEmpty()) buttons_[i]->setText(s.caption);
    }
    // Disabling a frame disables the widgets inside it too, so a box enabled in its own state
    // still takes no input while its frame is off.
    for (const char* f : {"Frame1", "Frame2", "Frame3", "Frame4"}) {
        const auto& s = c.get(QLatin1String(f));
        others_[QLatin1String(f)]->setEnabled(s.enabled);
        others_[QLatin1String(f)]->setVisible(s.visible);
    }
    // others_ keeps plain widgets; the casts hold because the constructor stores labels under
    // these two names.
    static_cast<QLabel*>(others_["lblVenta"])->setText(c.text("lblVenta"));
    static_cast<QLabel*>(others_["lblnumcom"])->setText(c.text("lblnumcom"));
    for (int i = 0; i < 2; ++i) {
        const auto& s = c.get(QStringLiteral("optVenta(%1)").arg(i));
        QSignalBlocker block(options_[i]);
        options_[i]->setChecked(s.text == QLatin1String("1"));
        options_[i]->setEnabled(s.enabled);
    }
    {
        QSignalBlocker block(venta_);
        // Filled again only when the number of items differs, so that an ordinary refresh does not
        // rebuild the list.
        if (venta_->count() != h_.ventaItems.size()) {
            venta_->clear();
            venta_->addItems(h_.ventaItems);
        }
        // Set after the refill, since clearing and adding items moves the current index. An index
        // of -1 shows no choice.
        venta_->setCurrentIndex(h_.ventaIndex);
        venta_->setEnabled(c.get("cmbVenta").enabled);
    }
}

// Form_Load comes first because the two steps after it only copy what it has put in the header:
// requery the rows, sync the states.
void HeaderDialog::load(const QVariantMap& row) {
    h_.Form_Load(row);
    requery();
    sync();
    // The perception's question runs over two lines: the window grows to
    // what its frames need at its width, so that the list keeps its frame.
    if (QLayout* l = layout(); l && l->hasHeightForWidth())
        resize(width(), std::max(height(), l->totalHeightForWidth(width())));
}

void HeaderDialog::run(const QVariantMap& row) {
    {
        // The load is part of the action that opens the window: a list it
        // cannot read gives that action up, and the window is not shown.
        declaration::details::ActionWrites loading(h_.db());
        load(row);
        // Reached only when the load returned normally. The block ends before exec, so the load's
        // action is over before the user's events start actions of their own.
        loading.finish();
    }
    // Form_Load may already have closed the header. The done called by then would not keep a later
    // exec from showing the window, hence the test.
    if (!h_.closed) exec();
}

}  // namespace vouchers::ui
