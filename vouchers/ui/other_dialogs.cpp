/*
 * Builds four modal windows over plain model objects and keeps the two sides in step. Widget
 * events go into the model, either directly or through handle(), which snapshots the model's
 * state, runs the event, restores the snapshot if the database fails, and then calls sync() to
 * copy the model back into the widgets. The models drive the windows in return through callbacks
 * such as onFocusNext and onClose, which the constructors install and the destructors clear. The
 * settlement and payment windows are opened by run(), which loads first and then shows, while
 * showExcessPayments() drives the payment list, whose onDetail callback opens the payment window
 * on top of it.
 */
#include "vouchers/ui/other_dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/ui/form_helpers.h"
#include "core/ui/keyboard_moves.h"
#include "platform/db.h"
#include "platform/text.h"
#include "platform/ui/database_wait.h"
#include "vouchers/ui/voucher_edit.h"

namespace vouchers::ui {

namespace {

// Setting an empty text replaces whatever the clipboard held, text or not. It captures no window,
// so it can serve as the onClearClipboard callback of several models.
void clearClipboard() {
    QApplication::clipboard()->setText(QString());
}

// CustomizeWindowHint drops the default title bar controls, so only the caption is left and there
// is no close box. Together with the empty reject() overrides this leaves the model's onClose,
// which calls done(), as the way out of these windows.
void fixedDialog(QDialog* d, const QString& caption) {
    d->setWindowTitle(caption);
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    d->setModal(true);
}

// Copies one control's state from the model to its field. A control with no background of its own
// is shown white, so a colour set earlier does not linger once the model drops it.
void mirror(VoucherEdit* e, const declaration::ControlState& s, int limit) {
    e->mirror(s.text, s.enabled, s.locked, s.visible,
              s.background.value_or(declaration::Background::White));
    e->typingLimit = limit;
}

// A right click on a button empties the clipboard before the button acts.
class RightClickGuard : public QObject {
public:
    // The guard is a child of the object passed as parent, so it is deleted with the button it
    // watches and needs no owner of its own.
    RightClickGuard(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
            f_();
        // Returning false passes the event on, so the button still receives the press after f_ has
        // run.
        return false;
    }

private:
    std::function<void()> f_;
};

// A list's grid whose highlighted row is always its current row, the row
// the list's buttons act on: a Ctrl+click or Ctrl+Space on that row, or a
// click where the grid has no row, leaves it highlighted instead of taking
// the highlight off a row that stays current.
class CurrentRowGrid : public QTableView {
public:
    using QTableView::QTableView;

protected:
    // Qt asks this method what a mouse or key event should do to the selection. Example:
    // Ctrl+click on the highlighted row 2 makes the base class answer Deselect; that becomes
    // ClearAndSelect on whole rows, so row 2 stays highlighted.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        const QItemSelectionModel::SelectionFlags command =
            QTableView::selectionCommand(index, event);
        // An invalid index means the event hit no cell, as in the empty space below the last row.
        // The base class could clear the selection there, although the current row would not
        // change.
        if (!index.isValid()) return QItemSelectionModel::NoUpdate;
        if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        return command;
    }
};

// The presentation date as dd/mm/yyyy.
class DateProxy : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only what is painted in column 3 is reformatted. Other roles and columns pass through, so
    // the source model keeps the date text just as the list read it.
    QVariant data(const QModelIndex& index, int role) const override {
        const QVariant v = QIdentityProxyModel::data(index, role);
        if (role == Qt::DisplayRole && index.column() == 3)
            return platform::vb::FormatDate(v.toString(), QStringLiteral("dd/mm/yyyy"));
        return v;
    }
};

// Part of the action that opens a window: what it cannot read gives that
// action up, and the window is not shown.
template <typename F>
void loadWhole(platform::Database& db, F&& load) {
    // finish() is reached only if load() returns normally. An exception skips it and travels on to
    // the caller, which therefore never gets to exec().
    declaration::details::ActionWrites loading(db);
    load();
    loading.finish();
}

}  // namespace

// ---- Settlement ---------------------------------------------------------------------------------

SettlementDialog::SettlementDialog(Settlement& model, QWidget* parent)
    : QDialog(parent), s_(model) {
    fixedDialog(this, Settlement::caption());
    auto* top = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Liquidación de Compra"), this);
    auto* g = new QGridLayout(frame);
    using S = Settlement;
    // The names are the model's control names and serve as keys throughout: for edits_, for the
    // object names, and for ctl and maxLength in sync(). The order of the list sets both the
    // screen rows and the creation order, which Qt takes as the default Tab order that
    // focusNextChild() follows.
    const QList<std::pair<QString, QString>> fields = {{S::kRuc, "RUC:"},
                                                       {S::kSerie, "Serie :"},
                                                       {S::kNumero, "Número :"},
                                                       {S::kFecha, "Fecha de la Retención "},
                                                       {S::kImporte, "Importe retenido"}};
    int row = 0;
    for (const auto& [name, caption] : fields) {
        auto* e = new VoucherEdit(frame, name == S::kFecha);
        e->setObjectName(name);
        edits_.insert(name, e);
        g->addWidget(new QLabel(caption, frame), row, 0);
        g->addWidget(e, row++, 1);
        // Typed text goes straight into the model without handle(), so no snapshot is taken and
        // the fields are not rewritten while the user types. The name is copied into the lambda
        // because the fields list is gone once the constructor returns.
        e->onEdited = [this, n = name](const QString& t) { s_.setFieldText(n, t); };
        e->onKeyDown = [this, n = name](int c, int sh) {
            handle([&](auto& m) { m.KeyDown(n, c, sh); });
        };
        e->onMouseDown = [this, n = name](int b) { handle([&](auto& m) { m.MouseDown(n, b); }); };
    }
    edits_[S::kImporte]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Binds a key handler of the model to a field. The key code travels by reference through both
    // lambdas, so a change made by the model reaches the field's caller. The inner lambda copies
    // the member pointer f and does not depend on this local helper afterwards.
    auto key = [this](const QString& name, void (S::*f)(int&)) {
        edits_[name]->onKeyPress = [this, f](int& k) { handle([&](auto& m) { (m.*f)(k); }); };
    };
    key(S::kRuc, &S::txtrucdes_KeyPress);
    key(S::kSerie, &S::txtSerDes_KeyPress);
    key(S::kNumero, &S::txtNumDes_KeyPress);
    key(S::kFecha, &S::MskFecEmiDes_KeyPress);
    key(S::kImporte, &S::txtImpRet_KeyPress);
    edits_[S::kSerie]->onLostFocus = [this] { handle([&](auto& m) { m.txtSerDes_LostFocus(); }); };
    edits_[S::kImporte]->onLostFocus = [this] {
        handle([&](auto& m) { m.txtImpRet_LostFocus(); });
    };
    // The text is selected after handle(), because the sync() at its end writes the field again
    // and could undo an earlier selection.
    edits_[S::kImporte]->onGotFocus = [this] {
        handle([&](auto& m) { m.txtImpRet_GotFocus(); });
        edits_[Settlement::kImporte]->selectAll();
    };
    top->addWidget(frame);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    // 3 and 4 are the indexes cmdDetalle_Click expects, and sync() looks up the first as
    // "cmdDetalle(3)". Renumbering them means changing all of these places.
    for (int i : {3, 4}) {
        auto* b =
            new QPushButton(i == 3 ? QStringLiteral("&Aceptar") : QStringLiteral("&Salir"), this);
        buttons_.insert(i, b);
        bottom->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b, i] {
            takeFocusFirst(b);
            handle([&](auto& m) { m.cmdDetalle_Click(i); });
        });
    }
    top->addLayout(bottom);
    // A name that is not in edits_ yields a null pointer and the request is ignored.
    s_.onFocus = [this](const QString& n) {
        if (auto* e = edits_.value(n)) e->setFocus(Qt::OtherFocusReason);
    };
    s_.onFocusNext = [this] { focusNextChild(); };
    // done() ends exec() without passing through reject(), which this class overrides to do
    // nothing. The result is Accepted whichever button led here, so it does not tell a caller how
    // the window was left.
    s_.onClose = [this] { done(QDialog::Accepted); };
    s_.onClearClipboard = clearClipboard;
    resize(420, 260);
}

// The model is held by reference and may outlive the window. Its callbacks capture this, so they
// are cleared here to keep the model from calling into a destroyed dialog.
SettlementDialog::~SettlementDialog() {
    s_.onFocus = nullptr;
    s_.onFocusNext = nullptr;
    s_.onClose = nullptr;
    s_.onClearClipboard = nullptr;
}

// Copies in one direction only, from model to widgets. Button 3 follows the model's enabled flag;
// button 4 is left alone and so stays available for leaving.
void SettlementDialog::sync() {
    for (auto it = edits_.begin(); it != edits_.end(); ++it)
        mirror(it.value(), s_.ctl.get(it.key()), s_.maxLength.value(it.key()));
    buttons_[3]->setEnabled(s_.ctl.get(QStringLiteral("cmdDetalle(3)")).enabled);
}

void SettlementDialog::load(const QVariantMap& row) {
    s_.Form_Load(row);
    sync();
}

// Loading can already end the window. done() on a dialog that is not yet shown would not stop a
// later exec(), so the model's closed flag is checked first.
void SettlementDialog::run(const QVariantMap& row) {
    loadWhole(s_.db(), [&] { load(row); });
    if (!s_.closed) exec();
}

// ---- Supply numbers
// --------------------------------------------------------------------------------

SuppliesDialog::SuppliesDialog(Supplies& model, QWidget* parent) : QDialog(parent), s_(model) {
    fixedDialog(this, Supplies::caption());
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Número de Suministro:"), this));
    field_ = new VoucherEdit(this);
    field_->setObjectName(QStringLiteral("txtSum"));
    // Set once here, since sync() calls the field's own mirror() and leaves the limit alone.
    field_->typingLimit = Supplies::kMaxLength;
    row->addWidget(field_);
    top->addLayout(row);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    for (int i = 0; i < 2; ++i) {
        buttons_[i] =
            new QPushButton(i == 0 ? QStringLiteral("&Aceptar") : QStringLiteral("&Salir"), this);
        // The guard reports a right press directly to the model, outside handle(), so it neither
        // takes a snapshot nor refreshes the field.
        buttons_[i]->installEventFilter(
            new RightClickGuard(buttons_[i], [this] { s_.cmdNumSum_MouseDown(2); }));
        bottom->addWidget(buttons_[i]);
        connect(buttons_[i], &QPushButton::clicked, this,
                [this, i] { handle([&](auto& m) { m.cmdNumSum_Click(i); }); });
    }
    top->addLayout(bottom);
    // Text and keys also bypass handle(). The key code is passed by reference, so the model can
    // change it for the caller.
    field_->onEdited = [this](const QString& t) { s_.txtSum = t; };
    field_->onKeyPress = [this](int& k) { s_.txtSum_KeyPress(k); };
    field_->onKeyDown = [this](int c, int sh) { s_.txtSum_KeyDown(c, sh); };
    s_.onFocusNext = [this] { focusNextChild(); };
    s_.onClose = [this] { done(QDialog::Accepted); };
    s_.onClearClipboard = clearClipboard;
    resize(380, 110);
}

// As with the settlement, the callbacks that capture this must not outlive the window.
SuppliesDialog::~SuppliesDialog() {
    s_.onFocusNext = nullptr;
    s_.onClose = nullptr;
    s_.onClearClipboard = nullptr;
}

// Only the text follows the model; the field is always enabled, unlocked, visible and white.
void SuppliesDialog::sync() {
    field_->mirror(s_.txtSum, true, false, true, declaration::Background::White);
}

// ---- Box 336: the entry of one payment
// ----------------------------------------------------------------

ExcessDetailDialog::ExcessDetailDialog(ExcessDetail& model, QWidget* parent)
    : QDialog(parent), d_(model) {
    fixedDialog(this, ExcessDetail::caption());
    using D = ExcessDetail;
    auto* top = new QVBoxLayout(this);
    auto* upper = new QGroupBox(this);
    upper_ = upper;
    auto* gu = new QGridLayout(upper);
    gu->addWidget(new QLabel(QStringLiteral("Número de Formulario:"), upper), 0, 0);
    form_ = new QComboBox(upper);
    form_->setObjectName(D::kForm);
    // Items are added in the order of the model's list, so a combo position and formIndex mean the
    // same entry. The tax combo and taxIndex are paired in the same way.
    form_->addItems(d_.forms);
    gu->addWidget(form_, 0, 1);
    gu->addWidget(new QLabel(QStringLiteral("Número de Orden:"), upper), 1, 0);
    auto* orden = new VoucherEdit(upper);
    gu->addWidget(orden, 1, 1);
    gu->setColumnStretch(2, 1);
    top->addWidget(upper);
    auto* lower = new QGroupBox(this);
    auto* gl = new QGridLayout(lower);
    gl->addWidget(new QLabel(QStringLiteral("Período tributario :"), lower), 0, 0);
    auto* periodo = new VoucherEdit(lower);
    periodo->setMask(QStringLiteral("99/9999;_"));
    gl->addWidget(periodo, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("Fecha de presentación:"), lower), 1, 0);
    auto* fecha = new VoucherEdit(lower, true);
    gl->addWidget(fecha, 1, 1);
    gl->addWidget(new QLabel(QStringLiteral("Código de Tributo:"), lower), 2, 0);
    tax_ = new QComboBox(lower);
    tax_->setObjectName(D::kTributo);
    tax_->addItems(d_.taxes);
    gl->addWidget(tax_, 2, 1);
    gl->addWidget(new QLabel(QStringLiteral("Importe pago en exceso :"), lower), 3, 0);
    auto* importe = new VoucherEdit(lower);
    importe->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gl->addWidget(importe, 3, 1);
    gl->setColumnStretch(2, 1);
    top->addWidget(lower);
    edits_ = {
        {D::kOrden, orden}, {D::kPeriodo, periodo}, {D::kFecha, fecha}, {D::kImporte, importe}};
    // The map is walked in key order, not screen order, which is harmless because this loop only
    // binds. The name is copied since the iterator does not live as long as the lambdas.
    for (auto it = edits_.begin(); it != edits_.end(); ++it) {
        const QString n = it.key();
        it.value()->setObjectName(n);
        it.value()->onEdited = [this, n](const QString& t) { d_.setFieldText(n, t); };
        it.value()->onKeyDown = [this, n](int c, int sh) { d_.KeyDown(n, c, sh); };
        it.value()->onMouseDown = [this, n](int b) { d_.MouseDown(n, b); };
    }
    // These limits are fixed here because this window's sync() does not set any.
    orden->typingLimit = 15;
    importe->typingLimit = 12;
    orden->onKeyPress = [this](int& k) { d_.txtNumDocND_KeyPress(k); };
    importe->onKeyPress = [this](int& k) { d_.TxtMtoImpuesto_KeyPress(k); };
    // Enter (13) moves to the next widget; other keys pass unchanged. The date field copies this
    // function below, so the assignment has to come first.
    periodo->onKeyPress = [this](int& k) {
        if (k == 13) focusNextChild();
    };
    fecha->onKeyPress = periodo->onKeyPress;
    // activated fires only when the user picks an entry, not on setCurrentIndex(), so sync()
    // cannot feed its own changes back into the model.
    connect(form_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { d_.formIndex = i; });
    connect(tax_, qOverload<int>(&QComboBox::activated), this, [this](int i) { d_.taxIndex = i; });
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    for (int i = 0; i < 2; ++i) {
        buttons_[i] =
            new QPushButton(i == 0 ? QStringLiteral("&Aceptar") : QStringLiteral("&Salir"), this);
        bottom->addWidget(buttons_[i]);
        connect(buttons_[i], &QPushButton::clicked, this,
                [this, i] { handle([&](auto& m) { m.cmdAccion_Click(i); }); });
    }
    top->addLayout(bottom);
    // The two combos are not in edits_, so their names are tried second. An unknown name leaves w
    // null and moves nothing.
    d_.onFocus = [this](const QString& n) {
        QWidget* w = edits_.value(n);
        if (!w) w = n == ExcessDetail::kForm ? form_ : n == ExcessDetail::kTributo ? tax_ : nullptr;
        if (w) w->setFocus(Qt::OtherFocusReason);
    };
    d_.onFocusNext = [this] { focusNextChild(); };
    d_.onClose = [this] { done(QDialog::Accepted); };
    d_.onClearClipboard = clearClipboard;
    // Qt keeps override cursors on a stack, so each call with true needs a matching call with
    // false before the normal pointer returns.
    d_.onHourglass = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    resize(520, 300);
}

ExcessDetailDialog::~ExcessDetailDialog() {
    d_.onFocus = nullptr;
    d_.onFocusNext = nullptr;
    d_.onClose = nullptr;
    d_.onClearClipboard = nullptr;
    d_.onHourglass = nullptr;
}

void ExcessDetailDialog::sync() {
    for (auto it = edits_.begin(); it != edits_.end(); ++it) {
        const auto& s = d_.ctl.get(it.key());
        it.value()->mirror(s.text, s.enabled, s.locked, s.visible,
                           s.background.value_or(declaration::Background::White));
    }
    // Disabling the group box also disables the form combo and the order number inside it, even if
    // the order field's own state says enabled.
    upper_->setEnabled(d_.ctl.get(QStringLiteral("Frame1")).enabled);
    // The blockers silence both combos until the end of the function, so setting the indexes emits
    // no change signals. An index of -1 shows an empty choice.
    QSignalBlocker b1(form_), b2(tax_);
    form_->setCurrentIndex(d_.formIndex);
    tax_->setCurrentIndex(d_.taxIndex);
}

void ExcessDetailDialog::load(const QVariantMap& row) {
    d_.Form_Load(row);
    sync();
}

// Same order as for the settlement: load, check closed, and only then show.
void ExcessDetailDialog::run(const QVariantMap& row) {
    loadWhole(d_.database(), [&] { load(row); });
    if (!d_.closed) exec();
}

// ---- Box 336: the list
// ------------------------------------------------------------------------------

ExcessListDialog::ExcessListDialog(ExcessList& model, QWidget* parent)
    : QDialog(parent), l_(model) {
    fixedDialog(this, ExcessList::caption());
    auto* top = new QVBoxLayout(this);
    auto* frame =
        new QGroupBox(QStringLiteral("Ingrese el detalle de sus pagos a cuenta en exceso"), this);
    auto* f = new QVBoxLayout(frame);
    grid_ = new CurrentRowGrid(frame);
    grid_->setObjectName(QStringLiteral("grdDetalleCasilla"));
    letTabLeaveGrid(grid_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    rows_ = new QStandardItemModel(0, 7, this);
    // The proxy sits between rows_ and the grid. sync() writes raw values to rows_, while the grid
    // and its selection model work with the proxy's indexes, whose row numbers are the same.
    auto* proxy = new DateProxy(this);
    proxy->setSourceModel(rows_);
    grid_->setModel(proxy);
    grid_->setMinimumSize(560, 180);
    f->addWidget(grid_);
    auto* totalRow = new QHBoxLayout;
    totalRow->addStretch();
    auto* label = new QLabel(QStringLiteral("Total Casilla 336 :"), frame);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalRow->addWidget(label);
    total_ = new QLineEdit(frame);
    total_->setObjectName(QStringLiteral("TxtTotalEmpresas"));
    total_->setEnabled(false);
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalRow->addWidget(total_);
    f->addLayout(totalRow);
    top->addWidget(frame);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    static const char* captions[] = {"&Nuevo", "&Modificar", "&Eliminar", "&Salir"};
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        bottom->addWidget(buttons_[i]);
        connect(buttons_[i], &QPushButton::clicked, this,
                [this, i] { handle([&](auto& m) { m.cmdAccion_Click(i); }); });
    }
    top->addLayout(bottom);
    // The clicked index is not passed on; the model works from its own current row, which load()
    // keeps tied to the grid's.
    connect(grid_, &QTableView::doubleClicked, this,
            [this] { handle([&](auto& m) { m.grdDetalleCasilla_DblClick(); }); });
    l_.onClose = [this] { done(QDialog::Accepted); };
    // Runs the payment window to its end before returning. Locals are destroyed in reverse order:
    // the dialog first, which clears its callbacks on detail, then detail, and the keyboard guard
    // last, when the window is already gone.
    l_.onDetail = [this](const QVariantMap& row) {
        // Closed (Aceptar or Salir), the payment's window gives the list the
        // keyboard back, also where the window system gives it to none.
        const platform::KeyboardBack back(this);
        ExcessDetail detail(l_.database());
        ExcessDetailDialog d(detail, this);
        d.run(row);
    };
    resize(760, 360);
}

ExcessListDialog::~ExcessListDialog() {
    l_.onClose = nullptr;
    l_.onDetail = nullptr;
}

void ExcessListDialog::sync() {
    // The rows the list read, as it holds them: the grid reads nothing of
    // its own. Emptying the grid moves its current row away; the list's
    // current row stays the one the grid shows once filled again.
    const int current = l_.current;
    rows_->setRowCount(0);
    rows_->setRowCount(static_cast<int>(l_.rows.size()));
    // Column 5 is filled from per_doc2 instead of its entry in kExcessColumns, and is hidden
    // further down. The other columns take their key from kExcessColumns at the same position.
    for (int r = 0; r < static_cast<int>(l_.rows.size()); ++r)
        for (int c = 0; c < 7; ++c)
            rows_->setData(rows_->index(r, c),
                           l_.rows[r].value(c == 5 ? QStringLiteral("per_doc2")
                                                   : QLatin1String(kExcessColumns[c])));
    static const char* headers[] = {"Formulario", "Nro. Orden", "Periodo",           "Fecha Pres.",
                                    "Cod Tribu.", "per_doc",    "Monto del Impuesto"};
    for (int c = 0; c < 7; ++c)
        rows_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(headers[c]));
    grid_->setColumnHidden(5, true);
    fitColumnsToContents(grid_);
    // An index outside the rows, such as -1 for no current row, selects nothing. Refilling and
    // selecting both fire currentRowChanged, which overwrites l_.current, so the saved value is
    // written back afterwards.
    if (current >= 0 && current < rows_->rowCount()) grid_->selectRow(current);
    l_.current = current;
    total_->setText(l_.TxtTotalEmpresas);
}

// Only the reading is done under loadWhole(); sync() works from the rows already in the model.
void ExcessListDialog::load() {
    loadWhole(l_.database(), [&] { l_.Form_Load(); });
    sync();
    // Connected after the first sync(), so filling the grid cannot disturb the current row
    // Form_Load left. The selection model belongs to the proxy set in the constructor; another
    // setModel() call would replace it and lose this connection.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { l_.current = i.row(); });
}

// The total is asked of the database once the window has closed, not taken from the list object or
// the total field. The list is declared before the dialog so that it is still alive when the
// dialog's destructor clears its callbacks. If loading throws, the window is not shown and the
// exception reaches the caller.
QString showExcessPayments(platform::Database& db, QWidget* parent) {
    ExcessList list(db);
    ExcessListDialog dialog(list, parent);
    dialog.load();
    dialog.exec();
    return ExcessList::total(db);
}

}  // namespace vouchers::ui
