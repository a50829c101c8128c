#include "printout/ui/frm_tip_prn_r.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <utility>

#include "core/conexion.h"
#include "core/globals.h"
#include "core/status_panels.h"
#include "core/ui/form_helpers.h"
#include "core/ui/keyboard_moves.h"
#include "core/ui/list_grid.h"
#include "core/ui/window_action.h"
#include "platform/db.h"
#include "platform/text.h"
#include "printout/chooser.h"
#include "printout/printout.h"
#include "reports/report_state.h"
#include "reports/ui/muestra_reporte.h"

namespace printout::ui {

namespace {

enum Column { Ruc, Nombre, Periodo, Periodof, Formulario, Estado, FecEnv, Correl, Norden, Control };

QString cell(const QSqlQueryModel* m, int row, const char* column) {
    const QSqlRecord r = m->record(row);
    const int i = r.indexOf(QString::fromLatin1(column));
    if (i < 0 || r.isNull(i)) return {};
    return r.value(i).toString();
}

// Twips of the form's design, as pixels.
QRect twips(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

// The grid's period "0#/####" (MMYYYY shown MM/YYYY) and dates dd/mm/yyyy.
class ListingModel : public QSqlQueryModel {
public:
    using QSqlQueryModel::QSqlQueryModel;
    QVariant data(const QModelIndex& index, int role) const override {
        // A value cut off by its column is read in full in its tip.
        if (role == Qt::ToolTipRole) return data(index, Qt::DisplayRole);
        const QVariant v = QSqlQueryModel::data(index, role);
        if (role != Qt::DisplayRole || v.isNull()) return v;
        const QString name = record().fieldName(index.column()).toLower();
        if (name == QLatin1String("periodof")) {
            const QString t = v.toString().rightJustified(6, QLatin1Char('0'));
            return t.left(2) + QLatin1Char('/') + t.mid(2);
        }
        if (name == QLatin1String("fec_env")) {
            const QDateTime d = v.toDateTime();
            return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v;
        }
        return v;
    }
};

}  // namespace

std::function<void(const QString&, int, QWidget*)>& FrmTipPrnR::pageRangeDialog() {
    static std::function<void(const QString&, int, QWidget*)> dialog = [](const QString& fileName,
                                                                          int, QWidget* parent) {
        MuestraReporte(fileName, QStringLiteral("Vprevia"), parent);
    };
    return dialog;
}

std::function<void(const QString&, QWidget*)>& FrmTipPrnR::directPrint() {
    static std::function<void(const QString&, QWidget*)> print = [](const QString& fileName,
                                                                    QWidget* parent) {
        MuestraReporte(fileName, QStringLiteral("xx"), parent);
    };
    return print;
}

FrmTipPrnR::FrmTipPrnR(QWidget* parent) : QDialog(parent), sent_(gbEnviadas) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(twipsToPixels(8175), twipsToPixels(6200));
    setWindowTitle(sent_ ? QStringLiteral("Imprimir Formularios enviados")
                         : QStringLiteral("Imprimir "));
    setProperty("HelpContextID", sent_ ? 1013 : 1014);

    auto* label = new QLabel(QStringLiteral("Seleccione el formulario que desea imprimir :"), this);
    label->setGeometry(twips(300, 180, 6000, 255));
    auto* listFrame = new QGroupBox(sent_ ? QStringLiteral("Declaraciones Enviadas")
                                          : QStringLiteral("Declaraciones registradas"),
                                    this);
    listFrame->setGeometry(twips(120, 480, 7815, 2415));
    grid_ = new QTableView(listFrame);
    grid_->setGeometry(twips(120, 240, 7515, 2025));
    letTabLeaveGrid(grid_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->installEventFilter(this);
    model_ = new ListingModel(this);
    grid_->setModel(model_);

    auto* printFrame = new QGroupBox(this);
    printFrame->setGeometry(twips(180, 3000, 3315, 2415));
    const char* options[] = {"&Declaración", "&Anexos", "&Declaración y anexos"};
    const int optionTops[] = {300, 840, 1440};
    for (int i = 0; i < 3; ++i) {
        optImp_[i] = new QRadioButton(QString::fromUtf8(options[i]), printFrame);
        optImp_[i]->setGeometry(twips(360, optionTops[i], 2800, 300));
        connect(optImp_[i], &QRadioButton::clicked, this, [this, i] { optImp_Click(i); });
    }
    auto* annexFrame = new QGroupBox(QStringLiteral("Anexos"), this);
    annexFrame->setGeometry(twips(3780, 2940, 4155, 2475));
    const char* annexes[] = {"&Coeficientes",
                             "&Trabajadores independientes",
                             "&Retenciones de IGV",
                             "&Percepciones de IGV",
                             "&Detalle Casillas de descuentos",
                             "&Liquidaciones de compra",
                             "&Asistente Casilla 301 - Socio Agrario"};
    const int annexTops[] = {240, 780, 1140, 1440, 1740, 2100, 480};
    for (int i = 0; i < 7; ++i) {
        chk_[i] = new QCheckBox(QString::fromUtf8(annexes[i]), annexFrame);
        chk_[i]->setGeometry(twips(120, annexTops[i] + 60, 3950, 270));
        chk_[i]->setEnabled(false);
    }
    auto* buttons = new QWidget(this);
    buttons->setGeometry(twips(2000, 5580, 5055, 555));
    QFont bold = buttons->font();
    bold.setBold(true);
    buttons->setFont(bold);
    const char* captions[] = {"&Preliminar", "&Imprimir", "&Salir"};
    for (int i = 0; i < 3; ++i) {
        cmd_[i] = new QPushButton(QString::fromUtf8(captions[i]), buttons);
        cmd_[i]->setGeometry(twips(600 + 1560 * i, 0, 1335, 400));
        cmd_[i]->setAutoDefault(false);
        connect(cmd_[i], &QPushButton::clicked, this, [this, i] { CmdImprimir_Click(i); });
    }
    pressButtonsOnEnter(buttons);
    connect(grid_, &QTableView::doubleClicked, this, [this] { CmdImprimir_Click(0); });

    // The listing (load step 1). A listing that cannot be read is not shown
    // in part: the load is given up whole, told once, and the window is
    // not shown.
    loaded_ = runWindowAction([this] { requery(); });
    if (!loaded_) return;
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { rowChanged(); });
    const bool hide[] = {false, false, true, false, !sent_, true, !sent_, !sent_, !sent_, !sent_};
    const char* headers[] = {"RUC",    "Razón Social", "Período", "Período", "Formulario",
                             "Estado", "Fecha Envio",  "Corr",    "N.Orden", "Control"};
    // The columns by the listing's fields.
    const char* fields[] = {"DOC_ID_D", "NOMBRE",  "PERIODO", "PERIODOf", "FORMULARIO",
                            "estado",   "fec_env", "correl",  "norden",   "control"};
    for (int i = 0; i < 10; ++i) {
        const int c = model_->record().indexOf(QString::fromLatin1(fields[i]));
        if (c < 0) continue;
        model_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(headers[i]));
        grid_->setColumnHidden(c, hide[i] || i == Estado);
    }
    // The grid's columns stand in the listing's order (N.Orden, Fecha Envio,
    // Control, Corr after Formulario), whatever the order of the fields.
    const char* order[] = {"DOC_ID_D", "NOMBRE",  "PERIODO", "PERIODOf", "FORMULARIO",
                           "norden",   "fec_env", "control", "correl",   "estado"};
    for (int i = 0; i < 10; ++i) {
        const int c = model_->record().indexOf(QString::fromLatin1(order[i]));
        if (c >= 0)
            grid_->horizontalHeader()->moveSection(grid_->horizontalHeader()->visualIndex(c), i);
    }
    // One line a declaration: a long name is cut, and read whole in its tip.
    grid_->setWordWrap(false);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    if (!sent_) {
        grid_->setColumnWidth(model_->record().indexOf(QStringLiteral("NOMBRE")),
                              twipsToPixels(4500));
        grid_->setColumnWidth(model_->record().indexOf(QStringLiteral("PERIODOf")),
                              twipsToPixels(1000));
    } else {
        // Every column wide enough for its caption and its values; the name
        // takes what they leave, and the grid scrolls sideways to the rest.
        const std::pair<const char*, const char*> samples[] = {{"DOC_ID_D", "20000000000"},
                                                               {"PERIODOf", "00/0000"},
                                                               {"FORMULARIO", "0000"},
                                                               {"norden", "00000000"},
                                                               {"fec_env", "00/00/0000"},
                                                               {"control", "0000000000"},
                                                               {"correl", "000"}};
        QStringList byColumn;
        for (int c = 0; c < model_->columnCount(); ++c) byColumn << QString();
        for (const auto& [field, sample] : samples) {
            const int c = model_->record().indexOf(QString::fromLatin1(field));
            if (c >= 0) byColumn[c] = QString::fromLatin1(sample);
        }
        fitColumns(grid_, byColumn, model_->record().indexOf(QStringLiteral("NOMBRE")));
    }
    optImp_[0]->setChecked(true);
    optImp_Click(0);
}

FrmTipPrnR::~FrmTipPrnR() = default;

void FrmTipPrnR::requery() {
    const int row = grid_->currentIndex().row();
    const ChooserQuery q = chooserQuery(sent_);
    readInto(model_, *goBaseDatos, q.sql, q.params);
    grid_->setEnabled(model_->rowCount() > 0);
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(qBound(0, row, model_->rowCount() - 1), 0));
}

void FrmTipPrnR::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Activation: the grid in front, the row shown. The listing is the one
    // the load has just read: the opening reads only in the load, which a
    // failure gives up whole, the window not shown.
    if (!grid_->isEnabled()) return;
    grid_->setFocus();
    rowChanged();
}

void FrmTipPrnR::rowChanged() {
    const int row = grid_->currentIndex().row();
    if (row < 0) return;
    auto& panels = core::statusPanels();
    panels.setPanel(core::StatusPanel::Documento, cell(model_, row, "DOC_ID_D"));
    panels.setPanel(core::StatusPanel::Nombre, cell(model_, row, "NOMBRE"));
    panels.setPanel(core::StatusPanel::Periodo, cell(model_, row, "PERIODOf"));
    panels.setPanel(core::StatusPanel::Formulario, cell(model_, row, "FORMULARIO"));
    gsRuc = platform::trimBlanks(cell(model_, row, "DOC_ID_D"));
    gsPeriodo = cell(model_, row, "PERIODO");
    gsRazonSocial = platform::trimBlanks(cell(model_, row, "NOMBRE"));
}

void FrmTipPrnR::optImp_Click(int index) {
    gChoice.optImp = index;
    for (int i = 0; i < 7; ++i) {
        if (index == 0) chk_[i]->setChecked(false);
        chk_[i]->setEnabled(index != 0);
    }
}

void FrmTipPrnR::CmdImprimir_Click(int index) {
    if (index == 2) {
        reject();
        return;
    }
    gChoice.optImp = optImp_[1]->isChecked() ? 1 : optImp_[2]->isChecked() ? 2 : 0;
    for (int i = 0; i < 7; ++i) gChoice.ChkAnexo[i] = chk_[i]->isChecked();
    std::optional<ChooserRow> row;
    const int current = grid_->currentIndex().row();
    if (grid_->isEnabled() && current >= 0) {
        ChooserRow r;
        r.ruc = platform::trimBlanks(cell(model_, current, "DOC_ID_D"));
        r.nombre = platform::trimBlanks(cell(model_, current, "NOMBRE"));
        r.periodo = cell(model_, current, "PERIODO");
        r.periodof = cell(model_, current, "PERIODOf");
        r.formulario = cell(model_, current, "FORMULARIO");
        r.correl = cell(model_, current, "correl");
        r.norden = cell(model_, current, "norden");
        r.control = cell(model_, current, "control");
        row = r;
    }
    if (index == 1) gbPorPaginas = false;
    // A click given up by a database error (told once) leaves the
    // declaration in hand as it was.
    const QString ruc = gsRuc, periodo = gsPeriodo, nombre = gsRazonSocial, correl = gsCorrel,
                  norden = gsNroOrden, control = gsControl;
    const int modo = giModo;
    std::optional<PrintedReport> report;
    if (!runWindowAction([&] {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            try {
                report = printChosen(row);
            } catch (...) {
                QApplication::restoreOverrideCursor();
                throw;
            }
            QApplication::restoreOverrideCursor();
        })) {
        gsRuc = ruc;
        gsPeriodo = periodo;
        gsRazonSocial = nombre;
        gsCorrel = correl;
        gsNroOrden = norden;
        gsControl = control;
        giModo = modo;
        return;
    }
    // A report cut short was withdrawn, its failure shown.
    if (!report || !report->whole) return;
    if (index == 1) {
        directPrint()(report->fileName, this);
        return;
    }
    gbPorPaginas = true;
    pageRangeDialog()(report->fileName, giPagina + 1, this);
    gbPorPaginas = false;
    // The same row again, whatever the listing read in the meantime; a
    // listing that cannot be read again stays as it was.
    if (!runWindowAction([this] { requery(); })) return;
    if (current >= 0 && current < model_->rowCount())
        grid_->setCurrentIndex(model_->index(current, 0));
}

bool FrmTipPrnR::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CmdImprimir_Click(0);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace printout::ui
