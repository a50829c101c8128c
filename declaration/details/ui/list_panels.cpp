/*
 * Puts the detail lists on the screen as Qt widgets. A QtListGrid runs the statement bound to its
 * data control and holds the rows in a QSqlQueryModel, and a ListPanel builds the table, buttons
 * and labels around such a grid from a PanelSpec. A button click runs through act() into the
 * ListButtons handler for that list. A reported list change comes back through the grid's listener
 * to requery(), which then has the panel lay out its columns and refresh its labels. Texts,
 * captions and enabled states live in the shared DeclarationModel, and the widgets only copy them.
 */
#include "declaration/details/ui/list_panels.h"

#include <sqlite3.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "core/globals.h"
#include "core/ui/keyboard_moves.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/form_windows.h"
#include "platform/db.h"
#include "platform/text.h"

namespace declaration::details {

namespace {

// Takes the lists the model already has and installs the hooks only when there are none, so
// building several panels on one model does not install them again.
std::shared_ptr<DetailLists> listsOf(DeclarationModel& model, platform::Database& db) {
    auto lists = detailListsOf(model);
    return lists ? lists : installDetailListHooks(model, db);
}

}  // namespace

// ---- QtListGrid ---------------------------------------------------------------------------

QtListGrid::QtListGrid(DeclarationModel& model, platform::Database& db, DataControl control,
                       QTableView* view, QSqlQueryModel* data,
                       std::function<void(const QString&)> focus)
    : model_(model),
      db_(db),
      control_(control),
      view_(view),
      data_(data),
      focus_(std::move(focus)) {
    // The callback holds a bare pointer to this grid, so the destructor has to disconnect it.
    // Changes of other data controls are ignored.
    listener_ = connectListChanged(model_, [this](DataControl c, const QString&) {
        if (c == control_) requery();
    });
    // Made with the form, before any declaration is read: a grid that
    // cannot read yet shows none, and the declaration's load reads it.
    try {
        // When this read fails, read_ stays false, which is what readIfNotRead() later checks. The
        // requeried callback cannot be set yet at this point, so the owner has to do its first
        // column layout itself.
        requery();
    } catch (const platform::DbError&) {
    }
}

// Without this the model would go on calling a listener that points to a destroyed grid.
QtListGrid::~QtListGrid() {
    disconnectListChanged(listener_);
}

int QtListGrid::rowCount() const {
    return data_->rowCount();
}

int QtListGrid::currentRow() const {
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void QtListGrid::setCurrentRow(int row) {
    // A row out of range clears the current index, after which currentRow() gives -1. With 3 rows,
    // 0 to 2 are taken, while 3 or -1 clears.
    if (row < 0 || row >= rowCount()) {
        view_->setCurrentIndex(QModelIndex());
        return;
    }
    // The current cell goes to the first column in the model's order that is shown: with columns 0
    // and 1 hidden it is column 2. The search stops at the last column even if that one is hidden
    // too.
    int column = 0;
    while (column < data_->columnCount() - 1 && view_->isColumnHidden(column)) ++column;
    view_->setCurrentIndex(data_->index(row, column));
    view_->selectRow(row);
}

// Builds the field map the button handlers read: names in lower case, as ListGrid requires, and
// each value as text, with a database NULL turned into an empty text. All fields of the statement
// are included, also those in hidden columns.
QVariantMap QtListGrid::rowFields(int row) const {
    QVariantMap m;
    const QSqlRecord r = data_->record(row);
    for (int i = 0; i < r.count(); ++i) {
        const QVariant v = r.value(i);
        m.insert(r.fieldName(i).toLower(), v.isNull() ? QString() : v.toString());
    }
    return m;
}

void QtListGrid::requery() {
    const QString sql = boundStatement(model_, control_);
    // Every row is read before the grid takes them: a query that fails
    // (or is given up) leaves the grid with the rows it had, and the count
    // taken from it as it stood.
    QSqlQuery query(db_.qt());
    // Marks the grid as not read and throws. The driver gives its native code as text; when that
    // is empty or not a number it converts to 0, which SQLite uses for success, so the general
    // SQLITE_ERROR is used instead.
    auto fail = [&] {
        read_ = false;
        const int code = query.lastError().nativeErrorCode().toInt();
        throw db_.lastError(code ? code : SQLITE_ERROR);
    };
    // The loop below walks through all rows for its side effect alone. The query must not be made
    // forward-only, since the model goes back to the first row afterwards.
    if (!query.prepare(sql) || !query.exec()) fail();
    while (query.next()) {
    }
    // next() returns false at the end of the rows and also on an error, so only lastError() tells
    // a complete read from a broken one.
    if (query.lastError().isValid()) fail();
    // The new query resets the model, so the view has no current row until one is set again.
    // SQLite does not report a result's size, and the model then fetches in blocks; without the
    // fetchMore loop, rowCount() on a long list would give only the rows fetched so far.
    data_->setQuery(std::move(query));
    while (data_->canFetchMore()) data_->fetchMore();
    read_ = true;
    // Runs last, so that the callback finds the new record and read_ already in place.
    if (requeried) requeried();
}

// Tries three targets in turn: this grid's own view, a widget of the same window with that object
// name, and at last the callback given by the owner. Without a callback an unknown name is
// ignored.
void QtListGrid::focus(const QString& control) {
    QWidget* top = view_->window();
    // A grid name means this view, whatever index stands in the brackets.
    if (control.startsWith(QLatin1String("dbgpercepcion")) || control == QLatin1String("dbgSum") ||
        control == QLatin1String("GrdDatos")) {
        view_->setFocus();
        return;
    }
    if (QWidget* w = top->findChild<QWidget*>(control)) {
        w->setFocus();
        return;
    }
    if (focus_) focus_(control);
}

// ---- Panels ------------------------------------------------------------------------------------

namespace {

// Shows the amount with its cents and the dates as dd/mm/yyyy.
class CellFormat : public QStyledItemDelegate {
public:
    CellFormat(QSqlQueryModel* data, QObject* parent) : QStyledItemDelegate(parent), data_(data) {}
    // Changes only what is painted; the model keeps the stored values, and rowFields() returns
    // those. The base call comes first because it fills in the text replaced here. Columns are
    // recognised by field name, since their position in the statement can differ from the shown
    // order. The 4 is the amount's column for the format function, not the index of this cell.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString name = data_->record().fieldName(index.column()).toLower();
        const QString value = index.data().toString();
        if (name == QLatin1String("mto_imp_cr")) {
            option->text = ListButtons::dbgpercepcion_FormatText(4, value);
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        } else if (name.startsWith(QLatin1String("fec_"))) {
            option->text = platform::vb::FormatDate(value, QStringLiteral("dd/mm/yyyy"));
        }
    }

private:
    QSqlQueryModel* data_;
};

// Describes one panel. The create functions fill it by position, so a change in the order of the
// members must be carried into each of them.
struct PanelSpec {
    DataControl control;
    int gridIndex;       // dbgpercepcion index; -1 for the supply grid
    const char* button;  // the button array's name
    std::vector<std::pair<int, const char*>> buttons;  // index, caption
    const char* countLabel;
    const char* totalLabel;  // none for the supplies
    // Field names, paired by position with the headers; a field the statement does not return is
    // skipped.
    QStringList columns;     // shown, in order
    QStringList headers;
};

// One list with its grid, buttons and labels. It has no Q_OBJECT macro, so code that looks for
// panels has to use dynamic_cast and not findChildren with this type.
class ListPanel : public QWidget {
public:
    ListPanel(const PanelSpec& panelDesc, DeclarationModel& model, platform::Database& db,
              QWidget* parent)
        : QWidget(parent),
          spec_(panelDesc),
          model_(model),
          lists_(listsOf(model, db)),
          buttons_(*lists_),
          view_(new QTableView(this)),
          data_(new QSqlQueryModel(this)) {
        // The object name is also the key under which refresh() looks up the grid's enabled state
        // in the model.
        view_->setObjectName(panelDesc.gridIndex >= 0
                                 ? controlName("dbgpercepcion", panelDesc.gridIndex)
                                 : QStringLiteral("dbgSum"));
        view_->setModel(data_);
        letTabLeaveGrid(view_);
        view_->setSelectionBehavior(QAbstractItemView::SelectRows);
        view_->setSelectionMode(QAbstractItemView::SingleSelection);
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view_->verticalHeader()->hide();
        view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
        view_->horizontalHeader()->setStretchLastSection(true);
        view_->setItemDelegate(new CellFormat(data_, view_));
        grid_ = std::make_unique<QtListGrid>(model, db, panelDesc.control, view_, data_);
        // Set after the grid's first read, which therefore does not reach layoutColumns(); the
        // call at the end of the constructor makes up for it.
        grid_->requeried = [this] { layoutColumns(); };

        auto* row = new QHBoxLayout;
        for (const auto& [index, caption] : panelDesc.buttons) {
            auto* b = new QPushButton(QString::fromUtf8(caption), this);
            const QString name = controlName(panelDesc.button, index);
            // One name serves three uses: focus() finds the button by it, the model keeps the
            // button's state under it, and windowOf() maps it to a window.
            b->setObjectName(name);
            buttonWidgets[name] = b;
            connect(b, &QPushButton::clicked, this, [this, index] { act([&] { click(index); }); });
            row->addWidget(b);
        }
        row->addStretch();
        count_ = new QLabel(this);
        count_->setObjectName(QString::fromLatin1(panelDesc.countLabel));
        row->addWidget(count_);
        if (panelDesc.totalLabel) {
            total_ = new QLabel(this);
            total_->setObjectName(QString::fromLatin1(panelDesc.totalLabel));
            total_->setMinimumWidth(110);
            total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A frame drawn whole: a sunken panel's light edges vanish on
            // the tab's light page.
            total_->setFrameShape(QFrame::StyledPanel);
            total_->setFrameShadow(QFrame::Sunken);
            row->addWidget(total_);
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        layout->addLayout(row);
        pressButtonsOnEnter(this);
        // The supply grid has index -1, so a double click there does nothing.
        connect(view_, &QTableView::doubleClicked, this, [this] {
            if (spec_.gridIndex >= 0)
                act([this] { buttons_.dbgpercepcion_DblClick(spec_.gridIndex, *grid_); });
        });
        // The count and the total follow each write, also one made while a
        // list's window is open over the form.
        for (const char* label : {panelDesc.countLabel, panelDesc.totalLabel}) {
            if (!label) continue;
            auto& handler = model.controls.onTextChange[QString::fromLatin1(label)];
            // The handler already in place is kept and runs first, so several listeners can follow
            // one label. This handler stays in the model after the panel is gone; the QPointer is
            // null by then and the call does nothing.
            handler = [before = handler, self = QPointer<ListPanel>(this)] {
                if (before) before();
                if (self) self->refresh();
            };
        }
        // Has to come after the labels are made, because it ends in refresh(), which writes to
        // them.
        layoutColumns();
    }

    // Leaves a grid alone when its last read went through. A new failure is thrown on to the
    // caller.
    void readIfNotRead() {
        if (!grid_->read()) grid_->requery();
    }

    // Labels and buttons as the model has them.
    void refresh() {
        const QString count = model_.controls.text(QString::fromLatin1(spec_.countLabel));
        if (spec_.control == DataControl::Suministros)
            count_->setText(count.isEmpty() ? QStringLiteral("0 Suministros") : count);
        else
            count_->setText(count.isEmpty() ? QStringLiteral("0 Registros") : count);
        if (total_) total_->setText(model_.controls.text(QString::fromLatin1(spec_.totalLabel)));
        view_->setEnabled(model_.controls.get(view_->objectName()).enabled);
        for (auto& [name, b] : buttonWidgets) {
            const ControlState& s = model_.controls.get(name);
            // An empty caption in the model means no change: the button keeps the text it has, at
            // first the one from the PanelSpec.
            if (!s.caption.isEmpty()) b->setText(s.caption);
            const QString window = ListButtons::windowOf(name);
            // A button that opens a window also needs that window registered: "cmdRetencion(0)"
            // opens "frmRetCab" and stays disabled until the form has it. A button without a
            // window follows the model's state alone.
            b->setEnabled(s.enabled && (window.isEmpty() || isFormWindowRegistered(window)));
        }
    }

    std::map<QString, QPushButton*> buttonWidgets;

protected:
    // The read-only view of a sent declaration changes captions and
    // buttons after the lists are bound: take them when shown.
    void showEvent(QShowEvent* event) override {
        refresh();
        QWidget::showEvent(event);
    }

private:
    // A click as one action of the form's window.
    void act(const std::function<void()>& action) {
        if (model_.hooks.runAction)
            model_.hooks.runAction(action);
        else
            action();
    }

    // The index is the button's number in its own array, not its place in the row: the first
    // perception button has 1, the first withholding button 0.
    void click(int index) {
        switch (spec_.control) {
            case DataControl::Retenciones:
                buttons_.cmdRetencion_Click(index, *grid_);
                break;
            case DataControl::Percepciones:
                buttons_.cmdPercepcion_Click(index, *grid_);
                break;
            case DataControl::Tercera:
                buttons_.cmdTercera_Click(index, *grid_);
                break;
            case DataControl::Suministros:
                buttons_.cmdSum_Click(index, *grid_);
                break;
            // The workers have no panel here; their buttons go through WorkerButtons.
            case DataControl::Trabajadores:
                break;
        }
        // Shows captions and states the handler may have changed without causing a requery.
        refresh();
    }

    // Hides all columns and then shows those of the PanelSpec, so extra fields of the statement
    // stay out of sight but remain available to the handlers.
    void layoutColumns() {
        const QSqlRecord r = data_->record();
        for (int i = 0; i < r.count(); ++i) view_->setColumnHidden(i, true);
        for (int k = 0; k < spec_.columns.size(); ++k) {
            const int i = r.indexOf(spec_.columns.at(k));
            // Happens for instance when the first read failed and the record has no fields yet.
            if (i < 0) continue;
            view_->setColumnHidden(i, false);
            data_->setHeaderData(i, Qt::Horizontal, spec_.headers.value(k));
            // Columns are placed from left to right, so a later move does not disturb an earlier
            // one. If the first wanted field is field 3, it moves from position 3 to 0; the second
            // then moves to 1 and leaves position 0 as it is.
            view_->horizontalHeader()->moveSection(view_->horizontalHeader()->visualIndex(i), k);
        }
        if (count_) refresh();
    }

    PanelSpec spec_;
    DeclarationModel& model_;
    // Declared before buttons_, which keeps a reference to the object held here.
    std::shared_ptr<DetailLists> lists_;
    ListButtons buttons_;
    QTableView* view_;
    QSqlQueryModel* data_;
    // Destroyed with the members, before QWidget deletes the child view and model that the grid
    // points to.
    std::unique_ptr<QtListGrid> grid_;
    QLabel* count_ = nullptr;
    QLabel* total_ = nullptr;
};

// Must stay in step with kVoucherHeaders, position by position. The amount stands at index 4, the
// column number the amount format expects.
const QStringList kVoucherColumns = {"num_doc_ret", "fec_emision_cr", "num_serie_cr", "num_cr",
                                     "mto_imp_cr"};
const QStringList kVoucherHeaders = {"RUC", "Fecha", "Serie", "Número", "Importe"};

QWidget* makePanel(const PanelSpec& panelDesc, DeclarationModel& model, platform::Database& db,
                   QWidget* parent) {
    auto* panel = new ListPanel(panelDesc, model, db, parent);
    panel->setObjectName(dataControlName(panelDesc.control));
    return panel;
}

}  // namespace

QWidget* createRetencionesPanel(DeclarationModel& model, platform::Database& db, QWidget* parent) {
    return makePanel({DataControl::Retenciones,
                      0,
                      "cmdRetencion",
                      {{0, "&Nuevo"}, {1, "&Modificar"}, {2, "&Eliminar"}, {3, "&Importar"}},
                      "lblregistros(0)",
                      "lblretencion(0)",
                      kVoucherColumns,
                      kVoucherHeaders},
                     model, db, parent);
}

// The numbers differ between the control arrays: grid 2, buttons 1 to 4, count label 2 and total
// label 1.
QWidget* createPercepcionesPanel(DeclarationModel& model, platform::Database& db, QWidget* parent) {
    return makePanel({DataControl::Percepciones,
                      2,
                      "cmdPercepcion",
                      {{1, "&Nuevo"}, {2, "&Modificar"}, {3, "&Eliminar"}, {4, "&Importar"}},
                      "lblregistros(2)",
                      "lblpercepcion(1)",
                      kVoucherColumns,
                      kVoucherHeaders},
                     model, db, parent);
}

QWidget* createTerceraPanel(DeclarationModel& model, platform::Database& db, QWidget* parent) {
    return makePanel({DataControl::Tercera,
                      1,
                      "cmdTercera",
                      {{0, "&Nuevo"}, {1, "&Modificar"}, {2, "&Eliminar"}, {3, "&Importar"}},
                      "lblregistros(1)",
                      "lblretencion(1)",
                      kVoucherColumns,
                      kVoucherHeaders},
                     model, db, parent);
}

// The supplies have no amount, hence no total label, and index -1 gives the grid the name
// "dbgSum".
QWidget* createSuministrosPanel(DeclarationModel& model, platform::Database& db, QWidget* parent) {
    return makePanel({DataControl::Suministros,
                      -1,
                      "cmdSum",
                      {{0, "Nuevo"}, {1, "Eliminar"}},
                      "lblNumSum",
                      nullptr,
                      {"num_sum"},
                      {"Número de suministro o medidor"}},
                     model, db, parent);
}

void refreshListPanels(QWidget* root) {
    // Searches all levels below the root, but does not include the root itself.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (auto* panel = dynamic_cast<ListPanel*>(w)) panel->refresh();
}

// The first panel that fails ends the loop with its exception, so the panels after it are not
// tried in that call.
void readPanelsNotRead(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>())
        if (auto* panel = dynamic_cast<ListPanel*>(w)) panel->readIfNotRead();
}

void installListPanels(std::function<QWidget*(const QString&)> place, DeclarationModel& model,
                       platform::Database& db) {
    // Called for its effect alone: the hooks are installed even if no place for a panel is found.
    listsOf(model, db);
    using Maker = QWidget* (*)(DeclarationModel&, platform::Database&, QWidget*);
    const std::pair<const char*, Maker> panels[] = {{"retenciones", &createRetencionesPanel},
                                                    {"percepciones", &createPercepcionesPanel},
                                                    {"tercera", &createTerceraPanel},
                                                    {"suministros", &createSuministrosPanel}};
    for (const auto& [name, make] : panels) {
        // An empty place function counts as having no places, and all panels are skipped.
        QWidget* host = place ? place(QString::fromLatin1(name)) : nullptr;
        if (!host) continue;
        QWidget* panel = make(model, db, host);
        // A host that already has a layout keeps it with its margins, and the panel is added to
        // what is there.
        if (!host->layout()) {
            auto* layout = new QVBoxLayout(host);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        host->layout()->addWidget(panel);
    }
}

// ---- Worker buttons -------------------------------------------------------------------------

WorkerButtons::WorkerButtons(DeclarationModel& model, platform::Database& db, QTableView* GrdDatos,
                             QSqlQueryModel* DtaNew, std::function<void(const QString&)> focus)
    : lists_(listsOf(model, db)),
      grid_(model, db, DataControl::Trabajadores, GrdDatos, DtaNew, std::move(focus)),
      buttons_(*lists_) {}

}  // namespace declaration::details
