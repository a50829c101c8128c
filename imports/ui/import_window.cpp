#include "imports/ui/import_window.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QTreeView>
#include <algorithm>
#include <exception>
#include <functional>

#include "core/conexion.h"
#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/form_hooks.h"
#include "declaration/form_windows.h"
#include "imports/error_listing.h"
#include "imports/list_refresh.h"
#include "platform/db.h"
#include "reports/ui/muestra_reporte.h"

namespace imports {

namespace {

// Positions are the form's, in twips, drawn at 13 twips a pixel so that
// today's larger fonts keep the file name and the captions whole.
constexpr int kTwips = 13;
QRect tw(int x, int y, int w, int h) {
    return QRect(x / kTwips, y / kTwips, w / kTwips, h / kTwips);
}

const QString kLabelUnidad = QStringLiteral(
    "Seleccione la unidad y el directorio desde el que se desea importar la información :");
const QString kLabelDirectorio =
    QStringLiteral("Seleccione el directorio donde se encuentra el archivo de datos a importar:");

// Widens (never narrows) a label to its text in the label's own font, and
// gives a wrapping label the height its lines need at its width.
void fitToText(QLabel* label) {
    const QFontMetrics fm = label->fontMetrics();
    const int margins = 2 * (label->margin() + label->frameWidth()) + 4;
    if (label->wordWrap()) {
        label->resize(label->width(),
                      std::max(label->height(), label->heightForWidth(label->width())));
        return;
    }
    label->resize(std::max(label->width(), fm.horizontalAdvance(label->text()) + margins),
                  std::max(label->height(), fm.height() + 2));
}

}  // namespace

ImportWindow::ImportWindow(ImportWindowKind kind, declaration::DeclarationModel* model,
                           platform::Database& db, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      kind_(kind),
      model_(model),
      db_(db) {
    setObjectName(kind == ImportWindowKind::Transferencia ? QStringLiteral("frmTransferencia")
                  : kind == ImportWindowKind::TranPer     ? QStringLiteral("frmTranPer")
                  : kind == ImportWindowKind::TranPercep  ? QStringLiteral("frmTranPercep")
                                                          : QStringLiteral("frmImpTercera"));
    setWindowTitle(QStringLiteral("Importar"));
    setModal(true);
    build();
    Form_Load();
}

void ImportWindow::build() {
    const bool percep = kind_ == ImportWindowKind::TranPercep;
    const int top = percep ? 1020 : 960;
    QGroupBox* files = nullptr;
    QLabel* label = nullptr;
    if (percep) {
        optionFrame = new QGroupBox(this);
        optionFrame->setGeometry(tw(120, 60, 5835, 855));
        optImp[0] = new QRadioButton(QStringLiteral("Comprobantes de percepción"), optionFrame);
        // One above the other: side by side the captions do not fit.
        optImp[0]->setGeometry(tw(120, 150, 5600, 300));
        optImp[1] = new QRadioButton(
            QStringLiteral("Comprobante de pago es el Comprobante de Percepción"), optionFrame);
        optImp[1]->setGeometry(tw(120, 480, 5600, 300));
        for (int i = 0; i < 2; ++i) {
            optImp[i]->adjustSize();  // a click hits the caption, not the frame's width
        }
        for (int i = 0; i < 2; ++i)
            connect(optImp[i], &QRadioButton::clicked, this, [this, i] { optImp_Click(i); });
        files = new QGroupBox(QStringLiteral("Archivo"), this);
        files->setGeometry(tw(120, top, 5820, 3165));
        label = new QLabel(kLabelUnidad, files);
        label->setGeometry(tw(180, 300, 5385, 495));
    } else {
        auto* frame = new QGroupBox(this);
        frame->setGeometry(tw(90, 0, 5805, 885));
        label = new QLabel(
            kind_ == ImportWindowKind::Transferencia ? kLabelUnidad : kLabelDirectorio, frame);
        label->setGeometry(tw(225, 225, 5190, 555));
        files = new QGroupBox(QStringLiteral("Directorio :"), this);
        files->setGeometry(tw(120, top, 5775, 3165));
    }
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    fitToText(label);
    const int dx = percep ? 180 : 120, dy = percep ? 840 : 345;
    Drive1 = new QComboBox(files);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setGeometry(tw(dx, dy, 2415, 315));
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady() && Drive1->findData(v.rootPath()) < 0)
            Drive1->addItem(v.rootPath(), v.rootPath());
    connect(Drive1, &QComboBox::activated, this, [this] { Drive1_Change(); });

    dirs_ = new QFileSystemModel(this);
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    DirDirectorio = new QTreeView(files);
    DirDirectorio->setObjectName(QStringLiteral("DirDirectorio"));
    DirDirectorio->setModel(dirs_);
    for (int c = 1; c < dirs_->columnCount(); ++c) DirDirectorio->hideColumn(c);
    DirDirectorio->header()->hide();
    DirDirectorio->setGeometry(percep ? tw(2820, 840, 2835, 2115) : tw(2760, 360, 2835, 2115));
    connect(DirDirectorio->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) {
                if (!loading_ && i.isValid()) DirDirectorio_Change(dirs_->filePath(i));
            });

    File1 = new QListWidget(files);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setEnabled(false);
    File1->setGeometry(percep ? tw(180, 1320, 2580, 1650) : tw(120, 840, 2580, 1650));

    auto* results = new QGroupBox(QStringLiteral("Resultados de la Importación"), this);
    results->setGeometry(percep ? tw(180, 4260, 5775, 1335) : tw(120, 4200, 5775, 1095));
    lblTransferidos = new QLabel(kLabelTransferidosInicial, results);
    lblTransferidos->setObjectName(QStringLiteral("lblTransferidos"));
    lblTransferidos->setGeometry(percep ? tw(480, 360, 2175, 255) : tw(240, 360, 2175, 255));
    lblRechazados = new QLabel(kLabelRechazadosInicial, results);
    lblRechazados->setObjectName(QStringLiteral("lblRechazados"));
    lblRechazados->setGeometry(percep ? tw(465, 825, 2175, 255) : tw(240, 720, 2175, 255));
    fitToText(lblTransferidos);
    fitToText(lblRechazados);
    // The share of the file read while a run goes on, right of the counts
    // however wide their captions came out.
    progress = new QProgressBar(results);
    progress->setObjectName(QStringLiteral("progress"));
    QRect bar = tw(2640, 540, 2900, 255);
    const int countsRight =
        std::max(lblTransferidos->geometry().right(), lblRechazados->geometry().right());
    bar.setLeft(std::max(bar.left(), countsRight + 12));
    progress->setGeometry(bar);
    progress->setRange(0, 100);
    progress->setValue(0);

    const int by = percep ? 5700 : 5400;
    cmdTransferir = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdTransferir->setObjectName(QStringLiteral("cmdTransferir"));
    cmdTransferir->setGeometry(tw(3120, by, 1305, 375));
    cmdTransferir->setDefault(true);
    cmCancelar = new QPushButton(QStringLiteral("&Salir"), this);
    cmCancelar->setObjectName(QStringLiteral("cmCancelar"));
    cmCancelar->setGeometry(tw(4560, by, 1305, 375));
    connect(cmdTransferir, &QPushButton::clicked, this, [this] { cmdTransferir_Click(); });
    connect(cmCancelar, &QPushButton::clicked, this, [this] { cmCancelar_Click(); });
    setFixedSize(6075 / kTwips, (by + 375 + 180) / kTwips);
    // The tree fills in as folders are read: keep the chosen one in view.
    connect(dirs_, &QFileSystemModel::directoryLoaded, this, [this] {
        if (!sRuta_.isEmpty())
            DirDirectorio->scrollTo(dirs_->index(sRuta_), QAbstractItemView::PositionAtCenter);
    });
}

QString ImportWindow::programDrive() const {
    return QStorageInfo(QCoreApplication::applicationDirPath()).rootPath();
}

ImportKind ImportWindow::importKind() const {
    switch (kind_) {
        case ImportWindowKind::Transferencia:
            return ImportKind::Recibos;
        case ImportWindowKind::TranPer:
            return ImportKind::Retenciones;
        case ImportWindowKind::ImpTercera:
            return ImportKind::Liquidaciones;
        case ImportWindowKind::TranPercep:
            break;
    }
    return optImp[1]->isChecked() ? ImportKind::PercepcionesPI : ImportKind::Percepciones;
}

QString ImportWindow::importFileName() const {
    return QStringLiteral("0985") + gsRuc + gsPeriodo + variant(importKind()).suffix;
}

void ImportWindow::setDrive(const QString& root) {
    int i = Drive1->findData(root);
    if (i < 0) {
        Drive1->addItem(root, root);
        i = Drive1->count() - 1;
    }
    Drive1->setCurrentIndex(i);
    dirs_->setRootPath(root);
    DirDirectorio->setRootIndex(dirs_->index(root));
    // The folder list shows the drive's current folder: the working
    // folder when it lies on that drive, else its root.
    const QString cwd = QDir::currentPath();
    setFolder(QStorageInfo(cwd).rootPath() == root ? cwd : root);
}

void ImportWindow::Form_Load() {
    if (optImp[0]) {
        optImp[0]->setChecked(true);
        // Before 200501 only the perception voucher file can be imported.
        const bool open = gsPeriodo >= QLatin1String("200501");
        optionFrame->setEnabled(open);
        optImp[0]->setEnabled(open);
        optImp[1]->setEnabled(open);
    }
    setDrive(programDrive());
    refreshFiles();
    if (kind_ == ImportWindowKind::TranPercep) setProperty("HelpContextID", 1150);
    if (kind_ == ImportWindowKind::ImpTercera) setProperty("HelpContextID", 1033);
}

void ImportWindow::optImp_Click(int index) {
    optImp[index]->setChecked(true);
    setDrive(programDrive());
    refreshFiles();
    setProperty("HelpContextID", 1150);
}

void ImportWindow::Drive1_Change() {
    const QString root = Drive1->currentData().toString();
    if (root.isEmpty() || !QDir(root).isReadable()) {
        Drive1->setCurrentIndex(-1);
        return;
    }
    dirs_->setRootPath(root);
    DirDirectorio->setRootIndex(dirs_->index(root));
    setFolder(root);
}

void ImportWindow::setFolder(const QString& path) {
    const QModelIndex index = dirs_->index(path);
    loading_ = true;
    DirDirectorio->setCurrentIndex(index);
    DirDirectorio->scrollTo(index, QAbstractItemView::PositionAtCenter);
    loading_ = false;
    if (path != sRuta_) DirDirectorio_Change(path);
}

void ImportWindow::DirDirectorio_Change(const QString& path) {
    sRuta_ = path;
    refreshFiles();
}

void ImportWindow::refreshFiles() {
    File1->clear();
    if (sRuta_.isEmpty()) return;
    // The pattern is the exact name, found without regard to case.
    const QStringList names = QDir(sRuta_).entryList({importFileName()}, QDir::Files, QDir::Name);
    File1->addItems(names);
}

void ImportWindow::cmdTransferir_Click() {
    if (bEnProceso_) return;
    if (kind_ == ImportWindowKind::ImpTercera) gyTipoErrores = 3;
    bCancelar_ = false;
    bEnProceso_ = true;
    cmdTransferir->setEnabled(false);
    progress->setValue(0);

    ImportRequest rq;
    rq.kind = importKind();
    rq.folder = sRuta_;
    rq.caption = windowTitle();
    rq.db = &db_;
    rq.cancelled = [this] { return bCancelar_; };
    rq.state = &checks_;
    rq.progress = [this](const ImportProgress& p) {
        lblTransferidos->setText(QString::number(p.transferred) + QStringLiteral(" Transferidos"));
        lblRechazados->setText(QString::number(p.rejected) + QStringLiteral(" Rechazados"));
        progress->setValue(p.totalBytes > 0 ? static_cast<int>(p.bytesRead * 100 / p.totalBytes)
                                            : 100);
        // One thread: Salir and the drawing run between two lines.
        QCoreApplication::processEvents();
    };
    if (model_) {
        rq.closingWork = [this, kind = rq.kind] { refreshDeclarationList(*model_, db_, kind); };
    }
    rq.showReport = [this](const QString& file) {
        MuestraReporte(file, QStringLiteral("Vprevia"), this);
    };
    // The window's edge: whatever fails under the click is shown here and
    // the window stays usable; nothing leaves the handler.
    bool told = false;
    const auto guarded = [this, &told](const std::function<void()>& step) {
        try {
            step();
        } catch (const platform::DbError& e) {
            abandonRun();
            told = true;
            reportActionDbError(e);
        } catch (const std::exception& e) {
            abandonRun();
            platform::showStatementError(platform::dberr::Reserved,
                                         platform::genericErrorText(platform::dberr::Reserved) +
                                             QStringLiteral(" (") +
                                             QString::fromLocal8Bit(e.what()) + QLatin1Char(')'));
        }
    };
    // A step of the click whose database error was told already: its own
    // failure is left unsaid.
    const auto quietly = [this](const std::function<void()>& step) {
        platform::ActionScope scope;
        try {
            step();
        } catch (const platform::DbError&) {
            abandonRun();
        }
    };
    last_ = ImportResult();  // a run that throws counts as failed
    guarded([&] { last_ = runImport(rq); });
    // What the guard told is the click's one message.
    if (told) last_.failureTold = true;
    bEnProceso_ = false;
    if (last_.labelsSet) {
        lblTransferidos->setText(last_.lblTransferidos);
        lblRechazados->setText(last_.lblRechazados);
    }
    cmdTransferir->setEnabled(true);
    refreshFiles();
    // The list's total, however the run ended; a click tells one error at
    // most. A run given up while it waited for another program changed
    // nothing: the total stands, and nothing of the click waits again.
    // After a run that told its failure, a failure of the total is not
    // told a second time.
    const QString suma = variant(rq.kind).sumaTotal;
    if (model_ && !suma.isEmpty() && last_.outcome != ImportOutcome::WaitGivenUp) {
        const auto total = [&] { declaration::callHook(model_->hooks.SumaTotal, suma); };
        if (last_.failureTold)
            quietly(total);
        else
            guarded(total);
    }
    if (bCancelar_) done(QDialog::Rejected);
}

void ImportWindow::abandonRun() {
    // Nothing of a run that ended in an error stays half written.
    if (db_.inTransaction()) try {
            db_.rollback();
        } catch (const platform::DbError&) {
        }
}

void ImportWindow::cmCancelar_Click() {
    bCancelar_ = true;
    if (bEnProceso_) {
        // The run sees the flag before its next line; the window goes now.
        hide();
        return;
    }
    done(QDialog::Rejected);
}

void installImportWindows(declaration::DeclarationModel& model, platform::Database& db) {
    registerImportReports();
    const QList<QPair<QString, ImportWindowKind>> windows{
        {QStringLiteral("frmTransferencia"), ImportWindowKind::Transferencia},
        {QStringLiteral("frmTranPer"), ImportWindowKind::TranPer},
        {QStringLiteral("frmTranPercep"), ImportWindowKind::TranPercep},
        {QStringLiteral("frmImpTercera"), ImportWindowKind::ImpTercera},
    };
    for (const auto& [name, kind] : windows) {
        declaration::registerFormWindow(name, [&model, &db, kind](const QVariantMap&) {
            ImportWindow w(kind, &model, db, QApplication::activeWindow());
            w.exec();
            return QString();
        });
    }
}

}  // namespace imports
