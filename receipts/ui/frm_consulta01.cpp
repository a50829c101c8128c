/*
 * Builds the worker query's modal window in code and keeps it in step with the WorkerQuery it
 * owns. The constructor creates the controls at fixed form coordinates, registers them by name in
 * the mirror, wires their signals, fills the query's ports and then loads the query. User actions
 * that can change the query's data run one of its handlers through act, after which sync copies
 * the whole state back to the controls. A load that is given up leaves loaded_ false, and exec and
 * setVisible then keep the window off the screen.
 */
#include "receipts/ui/frm_consulta01.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include "core/globals.h"
#include "core/ui/combo_width.h"
#include "core/ui/form_helpers.h"
#include "core/ui/keyboard_moves.h"
#include "receipts/ui/bound_edit.h"
#include "reports/ui/muestra_reporte.h"

namespace receipts::ui {

using Kind = ControlMirror::Kind;

// Dereferences goBaseDatos, so the run's database must be open before this constructor is used.
FrmConsulta01::FrmConsulta01(QWidget* parent) : FrmConsulta01(*goBaseDatos, parent) {}

FrmConsulta01::FrmConsulta01(platform::Database& db, QWidget* parent)
    : QDialog(parent), model_(std::make_unique<WorkerQuery>(db)) {
    // Asking for the title hint alone leaves the title bar without a close button. Together with
    // the emptied reject(), which stops Escape, this leaves the query's close port as the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setWindowTitle(WorkerQuery::caption());
    WorkerQuery& q = *model_;
    auto label = [&](const char* name, const QString& text, QWidget* parent, int l, int t) {
        auto* lb = new QLabel(text, parent);
        mirror_.add(QLatin1String(name), lb, Kind::Static, l, t);
        return lb;
    };

    // The declarant and the period.
    QLabel* rucLabel = label("Label1", QStringLiteral("&Número de RUC :"), this, 120, 120);
    CmbRuc_ = new QComboBox(this);
    mirror_.add("CmbRuc", CmbRuc_, Kind::Other, 1560, 120, 4200, 315);
    QLabel* periodLabel =
        label("Label2", QStringLiteral("&Período Tributario (MMAAAA) :"), this, 5880, 120);
    MkePeriodo_ = new BoundEdit(this);
    // The letter after & in a label works as a shortcut through its buddy: Alt+N goes to the RUC
    // list and Alt+P to the period.
    rucLabel->setBuddy(CmbRuc_);
    periodLabel->setBuddy(MkePeriodo_);
    // Six digits around a fixed slash: typing 032024 shows 03/2024, and places not yet filled show
    // an underscore.
    MkePeriodo_->setInputMask(QStringLiteral("99/9999;_"));
    mirror_.add("MkePeriodo", MkePeriodo_, Kind::Other, 8040, 120, 855, 315);

    // Filters.
    auto* fraDoc = new QGroupBox(QStringLiteral("Documento"), this);
    mirror_.add("Frame1", fraDoc, Kind::Static, 120, 480, 2880, 1095);
    label("Label3", QStringLiteral("Tipo      : "), fraDoc, 120, 300);
    cmbRep_ = new QComboBox(fraDoc);
    mirror_.add("cmbRep", cmbRep_, Kind::Other, 960, 270, 1800, 315);
    label("Label4", QStringLiteral("Número:"), fraDoc, 120, 690);
    auto* fraApe = new QGroupBox(QStringLiteral("Apellidos "), this);
    mirror_.add("Frame2", fraApe, Kind::Static, 3120, 480, 3000, 1095);
    label("Label6", QStringLiteral("Paterno :"), fraApe, 120, 300);
    label("Label7", QStringLiteral("Materno :"), fraApe, 120, 690);
    auto* fraNom = new QGroupBox(QStringLiteral("Nombres "), this);
    mirror_.add("Frame3", fraNom, Kind::Static, 6240, 480, 2760, 1095);
    label("Label8", QStringLiteral("Nombres:"), fraNom, 120, 300);
    // Makes one text filter. The callbacks outlive this call, so they hold their own copy of the
    // name. onKeyPress passes the key by reference, which lets the query change it before the edit
    // uses it.
    auto filter = [&](const char* name, QWidget* parent, int l, int t, int w) {
        auto* e = new BoundEdit(parent);
        const QString n = QLatin1String(name);
        mirror_.add(n, e, Kind::Edit, l, t, w, 315);
        e->typingLimit = [n] { return WorkerQuery::maxLength(n); };
        e->onKeyPress = [this, n](int& key) { model_->KeyPress(n, key); };
        e->onEdited = [this, n](const QString& text) {
            act([&](auto& q) { q.setText(n, text); });
            sync();
        };
        e->onGotFocus = [this, n] { model_->GotFocus(n); };
    };
    filter("txtNroRuc", fraDoc, 960, 660, 1800);
    filter("txtPaterno", fraApe, 960, 270, 1920);
    filter("txtMaterno", fraApe, 960, 660, 1920);
    filter("txtNombre1", fraNom, 960, 270, 1680);

    // Order and RUC state.
    auto* fraOrden = new QGroupBox(QStringLiteral("Ordenado por"), this);
    mirror_.add("Frame4", fraOrden, Kind::Static, 120, 1620, 5280, 900);
    const char* orders[] = {"Apellido paterno", "Tipo y Número de Doc", "Rentas de 4ta. Cat.",
                            "Retenciones de 4ta. Cat."};
    const int orderLeft[] = {120, 2640, 120, 2640};
    const int orderTop[] = {240, 240, 540, 540};
    for (int i = 0; i < 4; ++i) {
        // Radio buttons with the same parent exclude one another, so the two option groups need
        // separate boxes as parents to keep independent choices.
        Option1_[i] = new QRadioButton(QString::fromUtf8(orders[i]), fraOrden);
        mirror_.add(QStringLiteral("Option1(%1)").arg(i), Option1_[i], Kind::Other, orderLeft[i],
                    orderTop[i]);
        // Uses clicked and not toggled: sync calls setChecked, which emits toggled but not
        // clicked, so refreshing the window does not run the handler again.
        connect(Option1_[i], &QRadioButton::clicked, this, [this, i] {
            act([&](auto& q) { q.Option1_Click(i); });
            sync();
        });
    }
    auto* frame6 = new QGroupBox(QString(), this);
    mirror_.add("Frame6", frame6, Kind::Other, 5520, 1620, 3480, 900);
    const char* states[] = {"RUC Válidos e inválidos", "RUC Válidos", "RUC Inválidos"};
    const int stateLeft[] = {120, 120, 1800};
    const int stateTop[] = {240, 540, 540};
    for (int i = 0; i < 3; ++i) {
        // The captions hold accented letters in UTF-8, which a Latin-1 conversion would garble.
        Option3_[i] = new QRadioButton(QString::fromUtf8(states[i]), frame6);
        mirror_.add(QStringLiteral("Option3(%1)").arg(i), Option3_[i], Kind::Other, stateLeft[i],
                    stateTop[i]);
        connect(Option3_[i], &QRadioButton::clicked, this, [this, i] {
            act([&](auto& q) { q.Option3_Click(i); });
            sync();
        });
    }

    // The rows.
    grid_ = new QTableWidget(this);
    letTabLeaveGrid(grid_);
    grid_->setColumnCount(kQueryColumns);
    QStringList headers;
    for (int c = 0; c < kQueryColumns; ++c) headers << WorkerQuery::columnCaption(c);
    grid_->setHorizontalHeaderLabels(headers);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setDefaultSectionSize(tw(255));
    for (int c : {0, 1, 7}) grid_->setColumnHidden(c, true);
    mirror_.add("dbgNombre", grid_, Kind::Other, 120, 2640, 8880, 2280);
    // Rebuilding the grid in sync also moves the current cell. Without the syncing_ test those
    // passing positions would overwrite the row held by the query.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!syncing_) model_->setCurrentRow(row);
    });
    // The cell's position is not used: the click that begins a double click has already made its
    // row current through the connection above.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        act([&](auto& q) { q.dbgNombre_DblClick(); });
        sync();
    });
    auto* count = new QLabel(this);
    count->setFrameShape(QFrame::Panel);
    count->setFrameShadow(QFrame::Sunken);
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mirror_.add("Label5", count, Kind::ModelCaption, 120, 5040, 2160, 315);

    const std::pair<const char*, const char*> buttons[] = {{"cmdPreliminar", "&Preliminar"},
                                                           {"cmdSpool", "&Enviar a  spool"},
                                                           {"cmdImprimir", "&Imprimir"},
                                                           {"cmdSalir", "&Salir "}};
    // The buttons start at 3000, 4500, 6000 and 7500. Each is 1365 wide, which leaves a gap of 135
    // between neighbours.
    int left = 3000;
    for (const auto& [name, caption] : buttons) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        mirror_.add(QLatin1String(name), b, Kind::Other, left, 5000, 1365, 375);
        left += 1500;
        const QString n = QLatin1String(name);
        connect(b, &QPushButton::clicked, this, [this, b, n] {
            takeFocusFirst(b);
            if (n == QLatin1String("cmdPreliminar")) act([&](auto& q) { q.cmdPreliminar_Click(); });
            if (n == QLatin1String("cmdSpool")) act([&](auto& q) { q.cmdSpool_Click(); });
            if (n == QLatin1String("cmdImprimir")) act([&](auto& q) { q.cmdImprimir_Click(); });
            // Leaving goes round act and returns before sync, since there is nothing to refresh in
            // a window that is being closed.
            if (n == QLatin1String("cmdSalir")) {
                model_->cmdSalir_Click();
                return;
            }
            sync();
        });
    }

    // The activated signal comes from the user's choice, not from setCurrentIndex, so sync can set
    // the index without running the click handler.
    connect(CmbRuc_, &QComboBox::activated, this, [this](int index) {
        act([&](auto& q) { q.CmbRuc_Click(index); });
        sync();
    });
    connect(cmbRep_, &QComboBox::activated, this, [this](int index) {
        act([&](auto& q) { q.cmbRep_Click(index); });
        sync();
    });
    MkePeriodo_->onEdited = [this](const QString& text) {
        act([&](auto& q) { q.MkePeriodo_Change(text); });
        sync();
    };
    MkePeriodo_->onKeyPress = [this](int& key) {
        model_->KeyPress(QStringLiteral("MkePeriodo"), key);
    };
    CmbRuc_->installEventFilter(this);

    // The ports are filled before Form_Load runs, so they are in place for whatever the load
    // calls. They find controls by their registered name, and a name the mirror does not know is
    // passed over.
    q.ports.focus = [this](const QString& name) {
        if (QWidget* w = mirror_.widget(name)) w->setFocus(Qt::OtherFocusReason);
    };
    q.ports.selectAll = [this](const QString& name) {
        if (auto* e = qobject_cast<BoundEdit*>(mirror_.widget(name))) e->selectAll();
    };
    // Calls QDialog::done directly, because the overridden reject() does nothing. exec then
    // returns Accepted.
    q.ports.close = [this] { QDialog::done(QDialog::Accepted); };
    // Override cursors are stacked, so each call with true needs one with false, or the wait
    // cursor stays on.
    q.hourglass = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    q.muestraReporte = [this](const QString& name, const QString& tipo) {
        MuestraReporte(name, tipo, this);
    };

    // The menu's action opens the window whole or not at all: a list that
    // cannot be read is told once and the window is not shown.
    loaded_ = q.act([&] { q.Form_Load(); });
    {
        // Adding items to an empty combo box selects the first one. The index goes back to -1 so
        // that nothing looks chosen before sync sets the query's own index, and the blockers keep
        // these steps silent.
        QSignalBlocker b1(CmbRuc_), b2(cmbRep_);
        CmbRuc_->addItems(q.CmbRuc.items);
        CmbRuc_->setCurrentIndex(-1);
        addDocumentTypes(cmbRep_, q.cmbRep.items);
        cmbRep_->setCurrentIndex(-1);
    }
    FijaAnchoCombo(this, cmbRep_, 40);
    FijaAnchoCombo(this, CmbRuc_, 40);
    sync();
    // The differences give 9000 by 5730. The grid ends at 9000 across (120 + 8880) and the buttons
    // at 5375 down (5000 + 375).
    setFixedSize(fittedSize(this, 9120 - 120, 6135 - 405));
}

// Needed beside setVisible: starting the modal loop while the window refuses to show would leave
// the program waiting on a window nobody can see or close.
int FrmConsulta01::exec() {
    return loaded_ ? QDialog::exec() : QDialog::Rejected;
}

// show() and open() also come through here, so a failed load keeps the window hidden whichever way
// it is opened.
void FrmConsulta01::setVisible(bool visible) {
    QDialog::setVisible(visible && loaded_);
}

bool FrmConsulta01::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CmbRuc_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter reaches the query as character 13. Returning true stops the event here, so neither
        // the list nor a default button of the dialog reacts to it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            int ascii = 13;
            model_->KeyPress(QStringLiteral("CmbRuc"), ascii);
            return true;
        }
        // The list is worked with the mouse: every key but F1 is dropped.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
        // F1 is handed on as 112 and other keys as 0. The answer becomes the filter's own: true
        // drops the key, false lets the list have it. Tab and Backtab have already left, so the
        // focus can still move.
        return WorkerQuery::CmbRuc_KeyDown(key->key() == Qt::Key_F1 ? 112 : 0);
    }
    return QDialog::eventFilter(watched, event);
}

// Copies from the query to the controls and never back. syncing_ stays set until the end because
// filling the grid and setting its current cell both emit signals.
void FrmConsulta01::sync() {
    syncing_ = true;
    mirror_.apply(model_->controls);
    MkePeriodo_->mirror(model_->MkePeriodo, true, true, declaration::Background::White);
    {
        QSignalBlocker b1(CmbRuc_), b2(cmbRep_);
        CmbRuc_->setCurrentIndex(model_->CmbRuc.index);
        cmbRep_->setCurrentIndex(model_->cmbRep.index);
    }
    // Checking one button unchecks its siblings, so the order in which the loop visits them does
    // not matter.
    for (int i = 0; i < 4; ++i) Option1_[i]->setChecked(model_->Option1 == i);
    for (int i = 0; i < 3; ++i) Option3_[i]->setChecked(model_->Option3 == i);
    const auto& rows = model_->gridRows();
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < kQueryColumns; ++c) {
            // The table takes ownership of each item and deletes the one it replaces, so
            // rebuilding the rows on each sync does not leak.
            auto* item = new QTableWidgetItem(rows[r].value(c));
            if (c >= 8 && c <= 12) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(r, c, item);
        }
    // Column 2 is the first visible one, since 0 and 1 are hidden. A negative row leaves the
    // grid's current cell as it is.
    if (model_->currentRow() >= 0) grid_->setCurrentCell(model_->currentRow(), 2);
    grid_->resizeColumnsToContents();
    syncing_ = false;
}

}  // namespace receipts::ui
