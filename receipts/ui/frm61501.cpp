/*
 * Builds the worker dialog's window and keeps it in step with its WorkerDialog model. Control
 * events go to the model through act, which puts the model's earlier state back when a database
 * error stops them, and sync then redraws the controls from the model. The model reaches back
 * through its ports for focus, selection and closing. While sync runs, syncing_ keeps the option,
 * combo and grid handlers from taking its own changes for the user's.
 */
#include "receipts/ui/frm61501.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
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

namespace receipts::ui {

using Kind = ControlMirror::Kind;

Frm61501::Frm61501(WorkerDialog& model, QWidget* parent) : QDialog(parent), model_(model) {
    // Title bar without a close button; other close requests still arrive at closeEvent and
    // reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto* frame1 = new QGroupBox(QStringLiteral("Datos del Trabajador Independiente"), this);
    mirror_.add("Frame1", frame1, Kind::Static, 120, 0, 7935, 1875);
    auto label = [&](const char* name, const QString& text, QWidget* parent, int l, int t,
                     Kind kind = Kind::Static, int w = -1, int h = -1) {
        auto* lb = new QLabel(text, parent);
        mirror_.add(QLatin1String(name), lb, kind, l, t, w, h);
        return lb;
    };
    label("Label1", QStringLiteral("Tipo Doc     :"), frame1, 120, 300);
    cmbTipoDoc_ = new QComboBox(frame1);
    mirror_.add("cmbTipoDoc", cmbTipoDoc_, Kind::Other, 1080, 300, 615, 315);
    auto* desc =
        label("lblDescDocumento", QString(), frame1, 1800, 240, Kind::ModelCaption, 2475, 435);
    desc->setWordWrap(true);
    label("Label6", QStringLiteral("Número        :"), frame1, 4320, 300);
    edit("TxtNum_Ruc", frame1, 5400, 300, 1455, 315);
    label("Label2", QStringLiteral("Ap. Paterno :"), frame1, 120, 720);
    edit("TxtDes_Pat", frame1, 1080, 720, 2775, 315);
    label("Label3", QStringLiteral("Ap. Materno :"), frame1, 4320, 720);
    edit("TxtDes_Mat", frame1, 5400, 720, 2415, 315);
    label("Label4", QStringLiteral("Nombres     :"), frame1, 120, 1080);
    edit("TxtDes_No1", frame1, 1080, 1080, 2775, 315);
    auto* fraDomicilio = new QGroupBox(QStringLiteral("Condición de Domicilio"), frame1);
    mirror_.add("fraDomicilio", fraDomicilio, Kind::Static, 4200, 1080, 3615, 735);
    auto* group = new QButtonGroup(this);
    const char* captions[2] = {"No Domiciliado", "Domiciliado"};
    const int lefts[2] = {1680, 360};
    // Domiciliado, index 1, is created first because it stands on the left and Qt's default tab
    // order follows creation. The index is also the button's id and the value the model stores.
    for (int i : {1, 0}) {
        optDomicilio_[i] = new QRadioButton(QLatin1String(captions[i]), fraDomicilio);
        group->addButton(optDomicilio_[i], i);
        mirror_.add(QStringLiteral("optDomicilio(%1)").arg(i), optDomicilio_[i], Kind::Other,
                    lefts[i], 300);
        connect(optDomicilio_[i], &QRadioButton::clicked, this, [this, i] {
            // clicked comes only from a click, not from setChecked.
            if (syncing_) return;
            act([&](auto& m) { m.optDomicilio_Click(i); });
            sync();
        });
    }

    auto* frame2 = new QGroupBox(QStringLiteral("Recibo por Honorarios y Retenciones"), this);
    mirror_.add("Frame2", frame2, Kind::Static, 120, 1920, 7935, 3135);
    grid_ = new QTableWidget(frame2);
    letTabLeaveGrid(grid_);
    grid_->setColumnCount(kReceiptColumns);
    QStringList headers;
    for (int c = 0; c < kReceiptColumns; ++c) headers << ReceiptGrid::caption(c);
    grid_->setHorizontalHeaderLabels(headers);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setDefaultSectionSize(tw(255));
    mirror_.add("GrdDocumentos", grid_, Kind::Other, 240, 240, 6135, 2775);
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Refilling the grid also changes the current cell; without this test sync would overwrite
        // the model's current row while showing it.
        if (!syncing_) model_.grid.setCurrentRow(row);
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        act([&](auto& m) { m.GrdDocumentos_DblClick(); });
        // The double click may end with the dialog closed, and then there is nothing left to
        // redraw.
        if (!model_.closed()) sync();
    });
    button("CmdNuevoRec", QStringLiteral("&Nuevo"), frame2, 6480, 240,
           &WorkerDialog::CmdNuevoRec_Click);
    button("CmdModificaRec", QStringLiteral("&Modificar"), frame2, 6480, 1020,
           &WorkerDialog::CmdModificaRec_Click);
    button("CmdEliminaRec", QStringLiteral("&Eliminar"), frame2, 6480, 1800,
           &WorkerDialog::CmdEliminaRec_Click);
    auto* count = label("lblNumRec", QString(), this, 240, 5160, Kind::ModelText, 2895, 315);
    count->setFrameShape(QFrame::Panel);
    count->setFrameShadow(QFrame::Sunken);
    // This alignment lasts because the label has a fixed height; apply resets the alignment only
    // of labels added without one.
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    button("CmdAceptaRec", QStringLiteral("&Aceptar"), this, 5280, 5160,
           &WorkerDialog::CmdAceptaRec_Click);
    button("CmdSalirRec", QStringLiteral("&Salir"), this, 6720, 5160,
           &WorkerDialog::CmdSalirRec_Click);

    // activated comes from the user's choice alone, also when the same item is picked again, and
    // not from setCurrentIndex.
    connect(cmbTipoDoc_, &QComboBox::activated, this, [this](int index) {
        if (syncing_) return;
        act([&](auto& m) { m.cmbTipoDoc_Click(index); });
        sync();
    });

    // The ports are set before Form_Load, so the model can already use them while loading. They
    // capture this window and are valid only while it exists. An unknown control name is ignored.
    model_.ports.focus = [this](const QString& name) {
        if (QWidget* w = mirror_.widget(name)) w->setFocus(Qt::OtherFocusReason);
    };
    model_.ports.nextField = [] { EnviaTab(QStringLiteral("TAB")); };
    model_.ports.selectAll = [this](const QString& name) {
        if (auto* e = qobject_cast<BoundEdit*>(mirror_.widget(name))) e->selectAll();
    };
    // Ends the dialog directly, without passing through reject and its closing question. The
    // result is Accepted however the model came to close, so a caller can't tell the outcome from
    // it.
    model_.ports.close = [this] { QDialog::done(QDialog::Accepted); };

    model_.Form_Load();
    setWindowTitle(model_.caption());
    setProperty("HelpContextID", model_.helpContext());  // F1's topic
    {
        // The items must be in before sync, which selects the model's index among them.
        QSignalBlocker block(cmbTipoDoc_);
        addDocumentTypes(cmbTipoDoc_, model_.cmbTipoDoc.items);
    }
    AjustaAnchoCombo(this, cmbTipoDoc_);
    FijaAnchoCombo(this, cmbTipoDoc_, 40);
    sync();
    // The size is taken after sync, when the controls have their final places. The design height
    // of 5235 is not enough: the buttons end at 5160 + 375 = 5535, and the margin of 120 takes the
    // window to about 5655.
    setFixedSize(fittedSize(this, 8235 - 120, 5640 - 405));
}

// Creates a text box whose events go to the model under the box's name, the same name the mirror
// uses for its state. The box owns its clipboard filter.
BoundEdit* Frm61501::edit(const QString& name, QWidget* parent, int l, int t, int w, int h) {
    auto* e = new BoundEdit(parent);
    mirror_.add(name, e, Kind::Edit, l, t, w, h);
    e->installEventFilter(new ClipboardGuard(e));
    e->setContextMenuPolicy(Qt::PreventContextMenu);
    // Asked anew on each use, so the limit follows the model's present state.
    e->typingLimit = [this, name] { return model_.maxLength(name); };
    e->onEdited = [this, name](const QString& text) {
        act([&](auto& m) { m.textEdited(name, text); });
        sync();
    };
    // The key is passed by reference, so the model can change it before the box handles it. No
    // sync follows here; an edit that results brings its own.
    e->onKeyPress = [this, name](int& key) { act([&](auto& m) { m.KeyPress(name, key); }); };
    e->onLostFocus = [this, name] {
        act([&](auto& m) { m.LostFocus(name); });
        // Focus is also lost while the dialog closes, so a closed model is not drawn again.
        if (!model_.closed()) sync();
    };
    return e;
}

// All buttons share one size and one sequence: the focused box's leave handling, the model's
// handler, then a redraw unless the handler closed the dialog.
QPushButton* Frm61501::button(const QString& name, const QString& caption, QWidget* parent, int l,
                              int t, void (WorkerDialog::*handler)()) {
    auto* b = new QPushButton(caption, parent);
    mirror_.add(name, b, Kind::Other, l, t, 1305, 375);
    connect(b, &QPushButton::clicked, this, [this, b, handler] {
        // Must come before the handler; otherwise, with an access key, the handler would work
        // before the box being edited had run its LostFocus.
        takeFocusFirst(b);
        act([&](auto& m) { (m.*handler)(); });
        if (!model_.closed()) sync();
    });
    return b;
}

// Redraws the whole window from the model. It only reads the model, so it can be called after any
// event.
void Frm61501::sync() {
    syncing_ = true;
    mirror_.apply(model_.controls);
    {
        QSignalBlocker block(cmbTipoDoc_);
        cmbTipoDoc_->setCurrentIndex(model_.cmbTipoDoc.index);
    }
    auto* group = optDomicilio_[0]->group();
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for a
    // moment; a model value other than 0 or 1 then leaves both options off.
    group->setExclusive(false);
    for (int i : {0, 1}) optDomicilio_[i]->setChecked(model_.optDomicilio == i);
    group->setExclusive(true);

    const ReceiptGrid& g = model_.grid;
    grid_->setRowCount(g.rowCount());
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < kReceiptColumns; ++c) {
            // setItem hands the item to the table, which deletes the one it replaces.
            auto* item = new QTableWidgetItem(g.cell(r, c));
            if (c == 3 || c == 6 || c == 9)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(r, c, item);
        }
    for (int c = 0; c < kReceiptColumns; ++c) grid_->setColumnHidden(c, !g.visible[c]);
    // With no current row (-1) the selection is left as the table has it.
    if (g.currentRow() >= 0) grid_->setCurrentCell(g.currentRow(), 3);
    grid_->resizeColumnsToContents();
    syncing_ = false;
}

void Frm61501::closeEvent(QCloseEvent* event) {
    if (model_.closed()) {
        event->accept();
        return;
    }
    // The event is refused first; if the model agrees to close, it ends the dialog itself through
    // ports.close.
    event->ignore();
    act([&](auto& m) { m.requestClose(); });
    if (!model_.closed()) sync();
}

void Frm61501::reject() {
    // Escape closes as the window's close does, through the closing question.
    if (model_.closed()) return;
    // QDialog::reject is not called, so the dialog stays open unless the model closes it.
    act([&](auto& m) { m.requestClose(); });
    if (!model_.closed()) sync();
}

}  // namespace receipts::ui
