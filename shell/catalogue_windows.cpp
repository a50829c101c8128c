#include "shell/catalogue_windows.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include "core/conexion.h"
#include "core/globals.h"
#include "core/status_panels.h"
#include "core/ui/form_helpers.h"
#include "core/ui/keyboard_moves.h"
#include "core/ui/list_grid.h"
#include "core/ui/window_action.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "platform/ui/database_wait.h"
#include "shell/catalogue.h"
#include "shell/help.h"
#include "shell/main_window.h"
#include "shell/window_registry.h"

namespace shell {

namespace {

int px(int twips) {
    return qRound(twips / 15.0);
}

void hourglass() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
void defaultPointer() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// The window size given counts the frame and the caption, as the window
// system measures it.
void setWindowSize(QWidget* w, int widthTwips, int heightTwips) {
    w->setFixedSize(px(widthTwips) - 8, px(heightTwips) - 28);
}

// Whether the user stopped a wait for another program in the action in
// course (it was told where it happened): the rest of the action reads
// nothing more, so the list stays as it was.
bool actionGivenUp() {
    const platform::DatabaseWaiter* waiter = platform::databaseWaiter();
    return waiter && waiter->refusesStatements();
}

void setPanel(core::StatusPanel panel, const QString& text) {
    core::statusPanels().setPanel(panel, text);
}

// The hourglass while a step works; the default pointer after it, however
// it ended (before a message says why it was given up).
struct Hourglass {
    Hourglass() { hourglass(); }
    ~Hourglass() { defaultPointer(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

// Runs a query of ours on the run's connection into a list, read whole; a
// statement that cannot run raises the engine's error and leaves the list
// as it was.
void runInto(CatalogueModel* model, const ::SqlQuery& q) {
    if (!goBaseDatos) {
        model->clear();
        return;
    }
    readInto(model, *goBaseDatos, q.sql, q.params);
}

QTableView* makeGrid(QWidget* parent, const QString& name) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    letTabLeaveGrid(grid);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The small type of the lists, so that every column fits the dialog.
    QFont font = grid->font();
    font.setPointSize(8);
    grid->setFont(font);
    grid->horizontalHeader()->setFont(font);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->setFixedWidth(14);
    return grid;
}

// Shows the list `fresh` in the grid in place of `shown`, which goes; the
// grid's changes of row go to `rowChanged`.
void showInGrid(QTableView* grid, CatalogueModel*& shown, CatalogueModel* fresh, QObject* owner,
                const std::function<void()>& rowChanged) {
    QItemSelectionModel* selection = grid->selectionModel();
    grid->setModel(fresh);
    delete selection;
    delete shown;
    shown = fresh;
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, owner,
                     [rowChanged] { rowChanged(); });
}

}  // namespace

// ---- CatalogueModel ---------------------------------------------------------------

CatalogueModel::CatalogueModel(int periodColumn, int dateColumn, int stateColumn, QObject* parent)
    : QSqlQueryModel(parent),
      periodColumn_(periodColumn),
      dateColumn_(dateColumn),
      stateColumn_(stateColumn) {}

QVariant CatalogueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        if (column == periodColumn_) return periodDisplay(text(index.row(), column));
        if (column == stateColumn_) return {};
        if (column == dateColumn_) return text(index.row(), column);
    }
    if (role == Qt::DecorationRole && column == stateColumn_) {
        const QString state = text(index.row(), column).trimmed();
        QStyle* style = QApplication::style();
        if (state == QLatin1String("0")) return style->standardIcon(QStyle::SP_DialogSaveButton);
        if (state == QLatin1String("1")) return style->standardIcon(QStyle::SP_DialogApplyButton);
        if (state == QLatin1String("9")) return style->standardIcon(QStyle::SP_MessageBoxWarning);
        return {};
    }
    // A value cut off by its column is read in full in its tip.
    if (role == Qt::ToolTipRole) return text(index.row(), column);
    return QSqlQueryModel::data(index, role);
}

QString CatalogueModel::text(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    const QVariant v = QSqlQueryModel::data(QSqlQueryModel::index(row, column), Qt::EditRole);
    if (v.isNull()) return {};
    if (column == dateColumn_)
        return platform::vb::FormatDate(
            platform::fromStored(v, platform::FieldType::Date).toDateTime(),
            QStringLiteral("dd/mm/yyyy"));
    return v.toString();
}

void registerCatalogueWindows() {
    // A window whose load was given up (and told) is not shown.
    registerWindow(QStringLiteral("FrmAbrirForm"), [](QWidget* parent) {
        FrmAbrirForm window(gsOpcion, parent);
        if (window.loaded()) window.exec();
    });
    registerWindow(QStringLiteral("FrmContAbrirEnv"), [](QWidget* parent) {
        FrmContAbrirEnv window(parent);
        if (window.loaded()) window.exec();
    });
}

}  // namespace shell

using shell::CatalogueModel;
using shell::px;

// ---- FrmAbrirForm ---------------------------------------------------------------------

FrmAbrirForm::FrmAbrirForm(const QString& opcion, QWidget* parent)
    : QDialog(parent), sOpcion(opcion) {
    setObjectName(QStringLiteral("FrmAbrirForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    frame_ = new QGroupBox(QStringLiteral("Declaraciones Registradas"), this);
    frame_->setObjectName(QStringLiteral("fradecreg"));
    label_ = new QLabel(QStringLiteral("Seleccione la Declaración  que desea modificar :"), frame_);
    label_->setObjectName(QStringLiteral("Label1(0)"));
    grid_ = shell::makeGrid(frame_, QStringLiteral("GrdContrib"));
    model_ = new CatalogueModel(shell::kChPeriodo, shell::kChFecEnv, shell::kChEstado, this);
    grid_->setModel(model_);
    grid_->installEventFilter(this);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { GrdContrib_RowColChange(); });
    connect(grid_, &QTableView::doubleClicked, this, [this] { cmdOpciones_Click(0); });
    const char* captions[2] = {"&Aceptar", "&Salir"};
    for (int i = 0; i < 2; ++i) {
        buttons_[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        buttons_[i]->setObjectName(QStringLiteral("cmdOpciones(%1)").arg(i));
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] { cmdOpciones_Click(i); });
    }
    // Return and a double click on a row are the list's own button
    // (Eliminar, Modificar): while the one's action waits, the other is
    // that action given again.
    platform::setRowButton(grid_, buttons_[0]);
    Form_Load();
}

FrmAbrirForm::~FrmAbrirForm() {
    if (!unloaded_) Form_Unload();
}

void FrmAbrirForm::Form_Load() {
    const bool eliminar = sOpcion == QLatin1String("Eliminar");
    setWindowTitle(eliminar ? QStringLiteral("Eliminar Formularios")
                            : QStringLiteral("Modificar Formulario"));
    if (eliminar) {
        label_->setText(QStringLiteral("Seleccione la Declaración que desea eliminar :"));
        buttons_[0]->setText(QStringLiteral("&Eliminar"));
    }
    shell::setHelpContext(this, 1014);
    if (gsOpcion == QLatin1String("Abrir")) buttons_[0]->setText(QStringLiteral("&Modificar"));

    int width = 8475;
    if (gbEnviadas) {
        width = 8800;
        shell::setWindowSize(this, 8800, 4530);
        shell::setHelpContext(this, 1013);
        frame_->setTitle(QStringLiteral("Declaraciones Enviadas"));
    } else {
        shell::setWindowSize(this, 8475, 4455);
    }
    const int clientWidth = px(width) - 8;
    frame_->setGeometry(8, 4, clientWidth - 16, 216);
    label_->setGeometry(10, 18, clientWidth - 36, 18);
    grid_->setGeometry(8, 38, gbEnviadas ? clientWidth - 32 : px(7695), 170);
    buttons_[1]->setGeometry(clientWidth - 8 - 90, 228, 90, 28);
    buttons_[0]->setGeometry(clientWidth - 8 - 190, 228, 90, 28);

    // A list that cannot be read is not shown in part: the load is given
    // up whole, told once, and the dialog is not shown (nor unloaded).
    loaded_ = runWindowAction([this] { requery(); });
    if (!loaded_) {
        unloaded_ = true;
        return;
    }
    if (model_->rowCount() > 0)
        setCurrentRow(0);
    else
        grid_->setEnabled(false);
}

void FrmAbrirForm::requery() {
    // Into a list of its own: one that breaks off part way leaves the list
    // as it was shown.
    auto* fresh = new CatalogueModel(shell::kChPeriodo, shell::kChFecEnv, shell::kChEstado, this);
    try {
        readList(fresh);
    } catch (...) {
        delete fresh;
        throw;
    }
    showList(fresh);
}

void FrmAbrirForm::readList(CatalogueModel* model) {
    gsSql.clear();
    const ::SqlQuery q = shell::chooserQuery(gbEnviadas, gsFormulario, TipoUsuario(), gsSysUser);
    gsSql = q.sql;
    shell::runInto(model, q);
    static const char* const headers[shell::kChColumnCount] = {
        "Ruc",           "Razón social", "Período",     "Formulario", "Estado", "Nro. Orden",
        "Fec. de Envio", "Nro. Control", "Correlativo", "Rectifica",  "Orden"};
    for (int c = 0; c < shell::kChColumnCount && c < model->columnCount(); ++c)
        model->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(headers[c]));
}

void FrmAbrirForm::layoutColumns() {
    for (int c = 0; c < shell::kChColumnCount; ++c) {
        const bool hidden =
            gbEnviadas ? (c == shell::kChEstado || c == shell::kChOrden) : c > shell::kChEstado;
        grid_->setColumnHidden(c, hidden);
    }
    // The name takes what the other columns leave (about 3300 twips in
    // the saved list).
    if (gbEnviadas)
        fitColumns(grid_,
                   {"20000000000", "", "00/0000", "0000", "", "00000000", "00/00/0000",
                    "0000000000", "000", "0", ""},
                   shell::kChNombre);
    else
        fitColumns(grid_, {"20000000000", "", "00/0000", "0000", "0"}, shell::kChNombre);
}

int FrmAbrirForm::currentRow() const {
    const int row = grid_->currentIndex().row();
    return row >= 0 && row < model_->rowCount() ? row : -1;
}

void FrmAbrirForm::setCurrentRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->setCurrentIndex(model_->index(row, 0));
    grid_->selectRow(row);
}

void FrmAbrirForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!activated_) {
        activated_ = true;
        // The list as the load has just read it: the opening reads only in
        // the load, which a failure gives up whole, the window not shown.
        Form_Activate(false);
    }
}

void FrmAbrirForm::Form_Activate(bool readAgain) {
    if (!grid_->isEnabled()) return;
    // A list that cannot be read again stays as it was shown, its row in
    // the status bar.
    if (!readAgain || runWindowAction([this] { requery(); })) setCurrentRow(0);
    grid_->viewport()->update();
    grid_->setFocus();
    const int row = currentRow();
    if (row < 0) return;
    const QString periodo = model_->text(row, shell::kChPeriodo);
    shell::setPanel(core::StatusPanel::Documento, model_->text(row, shell::kChRuc));
    shell::setPanel(core::StatusPanel::Nombre, model_->text(row, shell::kChNombre));
    shell::setPanel(core::StatusPanel::Periodo,
                    periodo.left(2) + QLatin1Char('/') + periodo.right(4));
    shell::setPanel(core::StatusPanel::Formulario, model_->text(row, shell::kChFormulario));
}

void FrmAbrirForm::GrdContrib_RowColChange() {
    const int row = currentRow();
    if (row < 0) return;
    const QString periodo = model_->text(row, shell::kChPeriodo);
    shell::setPanel(core::StatusPanel::Documento, model_->text(row, shell::kChRuc));
    shell::setPanel(core::StatusPanel::Nombre, model_->text(row, shell::kChNombre));
    shell::setPanel(core::StatusPanel::Periodo,
                    periodo.left(2) + QLatin1Char('/') + periodo.right(4));
    shell::setPanel(core::StatusPanel::Formulario, model_->text(row, shell::kChFormulario));
    gsRuc = model_->text(row, shell::kChRuc).trimmed();
    gsPeriodo = shell::periodFromList(periodo);
    gsRazonSocial = model_->text(row, shell::kChNombre).trimmed();
}

void FrmAbrirForm::takeCurrentRow() {
    const int row = currentRow();
    gsRuc = model_->text(row, shell::kChRuc).trimmed();
    gsPeriodo = shell::periodFromList(model_->text(row, shell::kChPeriodo));
    gsRazonSocial = model_->text(row, shell::kChNombre).trimmed();
    gsCorrel = model_->text(row, shell::kChCorrel).trimmed();
}

void FrmAbrirForm::cmdOpciones_Click(int index) {
    takeCurrentRow();
    if (index == 1) {
        grid_->setModel(nullptr);
        model_->clear();
        Form_Unload();
        QDialog::done(QDialog::Rejected);
        return;
    }
    if (index != 0 || currentRow() < 0 || !grid_->isEnabled()) return;
    if (gsOpcion == QLatin1String("Eliminar"))
        deleteDeclaration();
    else
        openDeclaration();
}

void FrmAbrirForm::openDeclaration() {
    const int position = currentRow();
    giModo = 2;
    setEnabled(false);
    // The form's unload enables the chooser again.
    bool formClosed = false;
    shell::setOnDeclarationFormClosed([this, &formClosed] {
        formClosed = true;
        setEnabled(true);
    });
    shell::openWindow(QStringLiteral("Frm619"), this);
    shell::setOnDeclarationFormClosed({});
    // A form that closed without its unload must not leave the chooser
    // unusable.
    setEnabled(true);
    // A form whose opening was given up (told where it failed) never
    // showed: the list stays as it was, not read again, so that a fault
    // that lasts is not told twice.
    if (formClosed && !shell::actionGivenUp()) {
        QCoreApplication::processEvents();
        // Closed meanwhile (by a close the user gave while the form opened,
        // handed over now): its list is gone.
        if (unloaded_) return;
        Form_Activate();
    }
    if (position >= 0) setCurrentRow(position);
    grid_->viewport()->update();
    // The keyboard is the chooser's again, also where the window system
    // gives it to none once the form has gone.
    platform::activateIfNoneIs(this);
}

void FrmAbrirForm::deleteDeclaration() {
    const int row = currentRow();
    shell::DeclarationKey key;
    key.ruc = model_->text(row, shell::kChRuc);
    key.periodo = shell::periodFromList(model_->text(row, shell::kChPeriodo));
    key.formulario = model_->text(row, shell::kChFormulario);
    key.correl = gsCorrel;
    if (goBaseDatos) {
        // The list without the declaration is read before the deletion is
        // committed, into a list of its own: what the grid shows is the
        // deletion's outcome, whatever ends it, and nothing of it waits for
        // another program once the deletion is done.
        auto* fresh =
            new CatalogueModel(shell::kChPeriodo, shell::kChFecEnv, shell::kChEstado, this);
        if (shell::EliminaDeclaracion(*goBaseDatos, key, gbEnviadas, windowTitle(),
                                      [&] { readList(fresh); }) == shell::DeletionResult::Deleted) {
            showList(fresh);
            setCurrentRow(0);
        } else {
            delete fresh;
        }
    }
    grid_->setFocus();
}

void FrmAbrirForm::showList(CatalogueModel* model) {
    shell::showInGrid(grid_, model_, model, this, [this] { GrdContrib_RowColChange(); });
    layoutColumns();
}

void FrmAbrirForm::Form_Unload() {
    unloaded_ = true;
    shell::setPanel(core::StatusPanel::Documento, QString());
    shell::setPanel(core::StatusPanel::Nombre, QString());
    shell::setPanel(core::StatusPanel::Periodo, QString());
    shell::setPanel(core::StatusPanel::Formulario, QString());
}

void FrmAbrirForm::reject() {
    // Esc leaves as Salir does (the dialog has no close box of its own).
    cmdOpciones_Click(1);
}

bool FrmAbrirForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOpciones_Click(0);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- FrmContAbrirEnv ------------------------------------------------------------------

FrmContAbrirEnv::FrmContAbrirEnv(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmContAbrirEnv"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setWindowTitle(QStringLiteral("Registrar número de orden"));
    auto* frame = new QGroupBox(QStringLiteral("Declaraciones Enviadas"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* label = new QLabel(QStringLiteral("Seleccione la Declaración en la que  desea registrar "
                                            "el numero de orden asignado por KORVA :"),
                             frame);
    label->setObjectName(QStringLiteral("Label1(0)"));
    grid_ = shell::makeGrid(frame, QStringLiteral("grdContrib"));
    model_ = new CatalogueModel(shell::kEnvPeriodo, shell::kEnvFecEnv, -1, this);
    grid_->setModel(model_);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { grdContrib_RowColChange(); });
    connect(grid_, &QTableView::doubleClicked, this, [this] { CmdOpciones_Click(0); });
    const char* captions[3] = {"&Registrar", "&Salir", "&Visualizar"};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        buttons_[i]->setObjectName(QStringLiteral("CmdOpciones(%1)").arg(i));
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] { CmdOpciones_Click(i); });
    }
    platform::setRowButton(grid_, buttons_[0]);
    buttons_[2]->hide();

    shell::setWindowSize(this, 9195, 4530);
    const int clientWidth = px(9195) - 8;
    frame->setGeometry(8, 4, clientWidth - 16, 222);
    label->setGeometry(10, 18, clientWidth - 36, 18);
    grid_->setGeometry(8, 38, clientWidth - 32, 176);
    buttons_[1]->setGeometry(clientWidth - 8 - 90, 232, 90, 28);
    buttons_[0]->setGeometry(clientWidth - 8 - 190, 232, 90, 28);
    buttons_[2]->setGeometry(clientWidth - 8 - 290, 232, 90, 28);
    Form_Load();
}

FrmContAbrirEnv::~FrmContAbrirEnv() = default;

void FrmContAbrirEnv::Form_Load() {
    if (gbRecuperar) {
        buttons_[0]->setText(QStringLiteral("Recuperar"));
        buttons_[2]->show();
    }
    // A list that cannot be read is not shown in part: the load is given
    // up whole, told once, and the window is not shown.
    loaded_ = guarded([this] {
        const shell::Hourglass pointer;
        requery();
    });
    if (!loaded_) return;
    if (model_->rowCount() > 0)
        setCurrentRow(0);
    else
        grid_->setEnabled(false);
}

bool FrmContAbrirEnv::guarded(const std::function<void()>& action) {
    return runWindowAction(
        action, [this](const platform::DbError& e) { showError(e.description(), e.number()); });
}

void FrmContAbrirEnv::requery() {
    gsSql.clear();
    const ::SqlQuery q = shell::sentListQuery(gsFormulario, TipoUsuario(), gsSysUser);
    gsSql = q.sql;
    // Into a list of its own: one that breaks off part way leaves the list
    // as it was shown.
    auto* fresh = new CatalogueModel(shell::kEnvPeriodo, shell::kEnvFecEnv, -1, this);
    try {
        shell::runInto(fresh, q);
    } catch (...) {
        delete fresh;
        throw;
    }
    shell::showInGrid(grid_, model_, fresh, this, [this] { grdContrib_RowColChange(); });
    static const char* const headers[shell::kEnvColumnCount] = {
        "RUC",        "Razón Social", "Período", "Formulario", "N. Orden",
        "Fecha Env.", "Control",      "Correl",  "Rectifica"};
    for (int c = 0; c < shell::kEnvColumnCount && c < model_->columnCount(); ++c)
        model_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(headers[c]));
    // The name whole: the row is chosen by it, and the grid scrolls to the rest.
    fitColumns(
        grid_,
        {"20000000000", "", "00/0000", "0000", "00000000", "00/00/0000", "0000000000", "000", "0"},
        shell::kEnvNombre, true);
}

int FrmContAbrirEnv::currentRow() const {
    const int row = grid_->currentIndex().row();
    return row >= 0 && row < model_->rowCount() ? row : -1;
}

void FrmContAbrirEnv::setCurrentRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->setCurrentIndex(model_->index(row, 0));
    grid_->selectRow(row);
}

void FrmContAbrirEnv::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!activated_) {
        activated_ = true;
        // The list as the load has just read it (FrmAbrirForm::showEvent).
        Form_Activate(false);
    }
}

void FrmContAbrirEnv::Form_Activate(bool readAgain) {
    // A list that cannot be read again stays as it was shown.
    if (readAgain && !guarded([this] { requery(); })) return;
    if (model_->rowCount() > 0) setCurrentRow(0);
    grid_->viewport()->update();
    if (grid_->isEnabled()) grid_->setFocus();
}

void FrmContAbrirEnv::grdContrib_RowColChange() {
    if (!isEnabled()) return;
    const int row = currentRow();
    if (row < 0) return;
    shell::setPanel(core::StatusPanel::Documento, model_->text(row, shell::kEnvRuc).trimmed());
    shell::setPanel(core::StatusPanel::Nombre, model_->text(row, shell::kEnvNombre).trimmed());
    shell::setPanel(core::StatusPanel::Formulario, gsFormulario);
    shell::setPanel(core::StatusPanel::Periodo, model_->text(row, shell::kEnvPeriodo).trimmed());
}

void FrmContAbrirEnv::CmdOpciones_Click(int index) {
    gbOrdenCambiado = false;
    // Every button takes the current row, Salir too; an empty list
    // gives empty texts.
    const int row = grid_->isEnabled() ? currentRow() : -1;
    gsRuc = model_->text(row, shell::kEnvRuc).trimmed();
    gsPeriodo = shell::periodFromList(model_->text(row, shell::kEnvPeriodo));
    gsRazonSocial = model_->text(row, shell::kEnvNombre).trimmed();
    gsCorrel = model_->text(row, shell::kEnvCorrel);
    gsControl = model_->text(row, shell::kEnvControl);
    gsNroOrden = model_->text(row, shell::kEnvNOrden);

    if (index == 1) {
        gbHistorico = false;
        QDialog::done(QDialog::Rejected);
        return;
    }
    if (index == 2) {
        if (row >= 0) openReadOnly();
    } else if (index == 0 && giModo == 2) {
        if (gbRecuperar) {
            if (row >= 0) {
                // Once the recovery has closed and the list is enabled again,
                // the keyboard is the list's.
                const platform::KeyboardBack back(this);
                SentDeclarationRow chosen{gsRuc, gsRazonSocial, gsNroOrden,
                                          model_->text(row, shell::kEnvFecEnv), gsCorrel};
                setEnabled(false);
                shell::hourglass();
                {
                    FrmRecuperar recovery(chosen, this);
                    recovery.exec();
                }
                shell::defaultPointer();
                // Still disabled: the re-query leaves the status bar alone.
                // A list that cannot be read again stays as it was.
                if (guarded([this] { requery(); }) && model_->rowCount() > 0) setCurrentRow(0);
                setEnabled(true);
            }
        } else if (row >= 0) {
            openReadOnly();
        }
    }
    shell::defaultPointer();
}

void FrmContAbrirEnv::openReadOnly() {
    const int position = currentRow();
    shell::hourglass();
    gbHistorico = true;
    // A form whose opening was given up never showed: the list stays as it
    // was (FrmAbrirForm::openDeclaration).
    bool formClosed = false;
    shell::setOnDeclarationFormClosed([&formClosed] { formClosed = true; });
    shell::openWindow(QStringLiteral("Frm619"), this);
    shell::setOnDeclarationFormClosed({});
    shell::defaultPointer();
    if (position >= 0) {
        if (formClosed && !shell::actionGivenUp()) {
            QCoreApplication::processEvents();
            Form_Activate();
        }
        setCurrentRow(position);
    }
}

void FrmContAbrirEnv::showError(const QString& text, int number) {
    shell::defaultPointer();
    platform::MsgBox(text + QLatin1Char('\n') + QLatin1Char(' ') + QString::number(number),
                     platform::vbOKOnly, QStringLiteral("Error"));
}

void FrmContAbrirEnv::reject() {
    // No control box: only Salir closes the window.
}

// ---- FrmRecuperar ---------------------------------------------------------------------

FrmRecuperar::FrmRecuperar(const SentDeclarationRow& row, QWidget* parent)
    : QDialog(parent), row_(row) {
    setObjectName(QStringLiteral("FrmRecuperar"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setWindowTitle(QStringLiteral("Recuperar Declaración"));
    shell::setWindowSize(this, 6135, 3300);

    auto* frame = new QGroupBox(QStringLiteral("Datos Origen"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(8, 4, width() - 16, 142);
    struct Box {
        QLineEdit** edit;
        const char* name;
        const char* label;
        int maxLength;
        int width;
    };
    const Box boxes[] = {{&ruc_, "TxtRuc", "RUC :", 11, 100},
                         {&razon_, "TxtRazon", "Razon Social :", 40, 270},
                         {&norden_, "TxtNOrden", "Nro de Orden :", 11, 100},
                         {&fecha_, "TxtFechaE", "Fecha de Envío :", 11, 100}};
    int y = 22;
    for (const Box& b : boxes) {
        auto* label = new QLabel(QString::fromUtf8(b.label), frame);
        label->setGeometry(10, y + 3, 100, 18);
        auto* edit = new QLineEdit(frame);
        edit->setObjectName(QString::fromLatin1(b.name));
        edit->setGeometry(114, y, b.width, 22);
        edit->setMaxLength(b.maxLength);
        edit->setReadOnly(true);
        edit->setEnabled(false);
        // Disabled and locked, yet on white and readable.
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
        pal.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
        edit->setPalette(pal);
        *b.edit = edit;
        y += 29;
    }
    grabar_ = new QPushButton(QStringLiteral("&Recuperar"), this);
    grabar_->setObjectName(QStringLiteral("CmdGrabar"));
    cancelar_ = new QPushButton(QStringLiteral("&Salir"), this);
    cancelar_->setObjectName(QStringLiteral("CmdCancelar"));
    grabar_->setGeometry(width() - 8 - 190, 156, 90, 28);
    cancelar_->setGeometry(width() - 8 - 90, 156, 90, 28);
    connect(grabar_, &QPushButton::clicked, this, &FrmRecuperar::CmdGrabar_Click);
    connect(cancelar_, &QPushButton::clicked, this, &FrmRecuperar::CmdCancelar_Click);
    Form_Load();
}

void FrmRecuperar::Form_Load() {
    shell::hourglass();
    QWidget* principal = mainWindow();
    if (!principal && parentWidget()) principal = parentWidget()->window();
    if (principal) CentraFormulario(principal, this);
    ruc_->setText(row_.ruc.trimmed());
    razon_->setText(row_.nombre.trimmed());
    norden_->setText(row_.norden.trimmed());
    fecha_->setText(row_.fecEnv.trimmed());
    shell::defaultPointer();
}

void FrmRecuperar::CmdGrabar_Click() {
    const QString correl = row_.correl.trimmed();
    QString cause;
    bool ok = false;
    // A wait for another program that the user stopped gives the recovery
    // up whole, told with its own text.
    if (!runWindowAction([&] {
            const shell::Hourglass pointer;
            ok = shell::RecuperarDeclaracion(gsFormulario, ruc_->text().trimmed(), gsPeriodo,
                                             correl, &cause);
        }))
        return;
    QString text = ok ? QStringLiteral("Se termino de recuperar la información satisfactoriamente.")
                      : QStringLiteral("No se recupero la información.");
    if (!ok && !cause.isEmpty()) text += QLatin1Char('\n') + cause;
    platform::MsgBox(text, platform::vbOKOnly | platform::vbExclamation, windowTitle());
}

void FrmRecuperar::CmdCancelar_Click() {
    hide();
    QDialog::done(QDialog::Rejected);
}

void FrmRecuperar::reject() {
    // No control box: only Salir closes the window.
}
