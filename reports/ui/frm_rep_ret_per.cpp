/*
 * Lists the IGV withholdings or perceptions of a taxpayer and period in a grid, and previews,
 * prints or spools that listing. The choice travels through globals: taxpayerChosen and
 * periodChanged write gsRuc and gsPeriodo, and readGrid builds the query from them, filling both
 * the grid and goRsReporte, the recordset kept beside it. Each handler saves the globals first and
 * puts them and its field back when the database fails, with loading_ set so that the restoring
 * does not fire the handler again. The three report buttons share reportAction, which runs the
 * database work, then shows its outcome, then returns to the row the user was on.
 */
#include "reports/ui/frm_rep_ret_per.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>

#include "core/base_datos.h"
#include "core/conexion.h"
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/ui/combo_width.h"
#include "core/ui/filtered_edit.h"
#include "core/ui/form_helpers.h"
#include "core/ui/keyboard_moves.h"
#include "core/ui/window_action.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "reports/dispatcher.h"
#include "reports/imprep.h"
#include "reports/listings.h"
#include "reports/report_state.h"
#include "reports/ui/muestra_reporte.h"
#include "reports/ui/technical_error.h"

namespace reports {

namespace {

QRect twips(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

// What the grid shows of the listing's columns: dates as dd/mm/yyyy, the
// voucher type by its name, the voucher amount formatted.
class ListingDisplay : public QIdentityProxyModel {
public:
    // The map is held by reference: CargarRepPer fills it after the proxy is made, and the names
    // show without a new proxy. The map must outlive any call to data().
    ListingDisplay(const QHash<int, QString>& types, QObject* parent)
        : QIdentityProxyModel(parent), types_(types) {}
    QVariant data(const QModelIndex& index, int role) const override {
        const QVariant v = QIdentityProxyModel::data(index, role);
        // Other roles and null cells pass unchanged, so an empty date or amount stays empty
        // instead of being formatted.
        if (role != Qt::DisplayRole || v.isNull()) return v;
        const QString text = v.toString();
        switch (index.column()) {
            case 3:
            case 8:
                return platform::vb::FormatDate(text, QStringLiteral("dd/mm/yyyy"));
            case 5: {
                // The cell holds the type's code; a code not among the loaded types is shown as it
                // is.
                const auto it = types_.find(static_cast<int>(platform::vb::Val(text)));
                return it != types_.end() ? *it : text;
            }
            case 9: {
                // Text that is not a number is shown as read. Amounts above zero take the plain
                // format; the others lose their sign and stand in brackets, so -1250.5 is told by
                // its brackets and not by a minus.
                const auto value = platform::vb::CDbl(text);
                if (!value) return text;
                if (*value > 0)
                    return platform::vb::Format(*value, QStringLiteral("###,###,###,##0.#0"));
                return platform::vb::Format(std::fabs(*value), QStringLiteral("(##,###,##0.#0)"));
            }
            default:
                return v;
        }
    }

private:
    const QHash<int, QString>& types_;
};

}  // namespace

// Builds the window in a fixed order: widgets, models, signals, then load(). The handlers look at
// loading_, which is cleared at the very end, so filling the list and the grid does not count as
// the user's choice.
FrmRepRetPer::FrmRepRetPer(Kind kind, QWidget* parent) : QDialog(parent), kind_(kind) {
    const bool ret = kind_ == Kind::Retenciones;
    setObjectName(ret ? QStringLiteral("frmrepret") : QStringLiteral("frmrepper"));
    setWindowTitle(ret ? QStringLiteral("Retenciones de IGV")
                       : QStringLiteral("Percepciones de IGV"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(twipsToPixels(9315), twipsToPixels(5640));

    // The taxpayer's whole name and the period take a row each, so the
    // upper frame is one row taller and the grid's frame one row lower.
    constexpr int kRow = 420;
    auto* top = new QFrame(this);
    top->setFrameShape(QFrame::Box);
    top->setGeometry(twips(120, 120, 9135, 735 + kRow));
    auto* label1 = new QLabel(QStringLiteral("&Número de RUC :"), top);
    label1->setGeometry(twips(240, 150, 1335, 255));
    CmbRuc = new QComboBox(top);
    CmbRuc->setObjectName(QStringLiteral("CmbRuc"));
    CmbRuc->setGeometry(twips(1560, 120, 2820, 315));
    label1->setBuddy(CmbRuc);
    auto* label2 = new QLabel(QStringLiteral("&Período Tributario (MMAAAA) :"), top);
    label2->setGeometry(twips(5160, 165, 2175, 255));
    // A pasted period fills the mask whole or not at all.
    MkePeriodo = new FilteredEdit(top);
    MkePeriodo->setObjectName(QStringLiteral("MkePeriodo"));
    MkePeriodo->setGeometry(twips(7440, 120, 825, 285));
    // Places not yet typed show as "_" in displayText(), while text() leaves them out. The
    // handlers therefore look for "_" in displayText() to tell an unfinished period.
    MkePeriodo->setInputMask(QStringLiteral("99/9999;_"));
    label2->setBuddy(MkePeriodo);
    // The labels take the width their font needs; the fields follow them.
    // The list runs to the frame's right edge, the period sits under it.
    for (QLabel* label : {label1, label2}) label->adjustSize();
    label1->move(label1->x(), CmbRuc->y() + (CmbRuc->height() - label1->height()) / 2);
    label2->move(label1->x(), label2->y());
    // Both fields start 6 pixels after the longer label, so they line up whatever the font.
    const int fieldsLeft = std::max(label1->geometry().right(), label2->geometry().right()) + 6;
    // The list ends 240 twips before the frame's right edge, the same margin the labels have on
    // the left.
    CmbRuc->setGeometry(fieldsLeft, CmbRuc->y(), top->width() - twipsToPixels(240) - fieldsLeft,
                        CmbRuc->height());
    MkePeriodo->move(fieldsLeft, CmbRuc->y() + twipsToPixels(kRow));
    label2->move(label1->x(), MkePeriodo->y() + (MkePeriodo->height() - label2->height()) / 2);
    // Room for one digit more than a period has, so that the last one is not cut off.
    MkePeriodo->resize(std::max(MkePeriodo->width(), MkePeriodo->fontMetrics().horizontalAdvance(
                                                         QStringLiteral("00/00000"))),
                       MkePeriodo->height());

    auto* gridFrame = new QFrame(this);
    gridFrame->setFrameShape(QFrame::Box);
    // What the upper frame gains is taken from this one: it starts at 1380 and is 3195 high, so
    // its bottom stays at 4575 twips, clear of the buttons at 5040.
    gridFrame->setGeometry(twips(120, 960 + kRow, 9135, 3615 - kRow));
    dbgrepper = new QTableView(gridFrame);
    letTabLeaveGrid(dbgrepper);
    dbgrepper->setObjectName(QStringLiteral("dbgrepper"));
    dbgrepper->setGeometry(twips(120, 240, 8895, 3045 - kRow));
    dbgrepper->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrepper->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrepper->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgrepper->verticalHeader()->hide();
    dbgrepper->horizontalHeader()->setMinimumHeight(2 * dbgrepper->fontMetrics().height() + 6);
    dbgrepper->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFrameShape(QFrame::Box);
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label5->setGeometry(twips(120, 5040, 1695, 375));
    cmdPreliminar = new QPushButton(QStringLiteral("&Preliminar"), this);
    cmdPreliminar->setGeometry(twips(3600, 5040, 1305, 375));
    cmdSpool = new QPushButton(QStringLiteral("&Enviar a  spool"), this);
    cmdSpool->setGeometry(twips(5040, 5040, 1305, 375));
    cmdImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    cmdImprimir->setGeometry(twips(6480, 5040, 1305, 375));
    cmdSalir = new QPushButton(QStringLiteral("&Salir "), this);
    cmdSalir->setGeometry(twips(7920, 5040, 1305, 375));
    // The four buttons as wide as the widest caption needs, right-aligned
    // as drawn.
    int buttonWidth = cmdPreliminar->width();
    for (QPushButton* b : {cmdPreliminar, cmdSpool, cmdImprimir, cmdSalir}) {
        // With autoDefault on, QDialog would press one of these buttons when Enter is typed in
        // another field.
        b->setAutoDefault(false);
        buttonWidth = std::max(buttonWidth, b->sizeHint().width());
    }
    // The space between two buttons as drawn: 7920 - 6480 - 1305 = 135 twips.
    const int gap = twipsToPixels(7920) - twipsToPixels(6480) - twipsToPixels(1305);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 to get the edge. The
    // loop then places the buttons from right to left, starting with "Salir".
    int right = cmdSalir->geometry().right() + 1;
    for (QPushButton* b : {cmdSalir, cmdImprimir, cmdSpool, cmdPreliminar}) {
        b->setGeometry(right - buttonWidth, b->y(), buttonWidth, b->height());
        right -= buttonWidth + gap;
    }
    pressButtonsOnEnter(this);

    model_ = new QSqlQueryModel(this);
    // The proxy changes what is displayed, not the order: a row of the grid is the same row of
    // model_, which reportAction relies on when it walks goRsReporte to a grid row.
    dbgrepper->setModel(new ListingDisplay(voucherTypes_, this));
    static_cast<QIdentityProxyModel*>(dbgrepper->model())->setSourceModel(model_);

    connect(cmdPreliminar, &QPushButton::clicked, this, &FrmRepRetPer::cmdPreliminar_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &FrmRepRetPer::cmdImprimir_Click);
    connect(cmdSpool, &QPushButton::clicked, this, &FrmRepRetPer::cmdSpool_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
    connect(CmbRuc, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) taxpayerChosen();
    });
    connect(MkePeriodo, &QLineEdit::textChanged, this, [this] {
        if (!loading_) periodChanged();
    });
    // The list's keys go through eventFilter, which sees them before the combo box does.
    CmbRuc->installEventFilter(this);

    load();
    loading_ = false;
}

FrmRepRetPer::~FrmRepRetPer() = default;

QString FrmRepRetPer::reportCode() const {
    return kind_ == Kind::Retenciones ? QStringLiteral("IGV014") : QStringLiteral("IGV016");
}

// First filling of the window: voucher types, taxpayers with none chosen, and a listing read with
// an empty gsRuc and gsPeriodo as it stands. loaded_ keeps whether all of it worked.
void FrmRepRetPer::load() {
    // A window that cannot be read whole is not shown in part: the load is
    // given up, told once, with the state it writes as it was.
    const QString tipoLista = gsTipoLista, ruc = gsRuc;
    const double numLineas = gdNumLineas;
    loaded_ = guarded([this] {
        // Set before the calls below: CargarRepPer picks its flag by it and readGrid its query.
        gsTipoLista = kind_ == Kind::Retenciones ? QStringLiteral("R") : QStringLiteral("P");
        gdNumLineas = CargarRepPer(gsTipoLista);
        LlenaComboContrib(CmbRuc);
        CmbRuc->setCurrentIndex(-1);
        FijaAnchoCombo(this, CmbRuc, 40);
        gsRuc.clear();
        readGrid();
    });
    if (!loaded_) {
        gsTipoLista = tipoLista;
        gsRuc = ruc;
        gdNumLineas = numLineas;
        return;
    }
    const bool ret = kind_ == Kind::Retenciones;
    const QStringList headings{ret ? QStringLiteral("RUC del sujeto de retención")
                                   : QStringLiteral("RUC del sujeto de Percepción"),
                               QStringLiteral("Serie"),
                               QStringLiteral("Número"),
                               QStringLiteral("Fecha de Emisión"),
                               QStringLiteral("Monto"),
                               QStringLiteral("Tipo"),
                               QStringLiteral("Número de serie"),
                               QStringLiteral("Número"),
                               QStringLiteral("Fecha de Emision"),
                               QStringLiteral("Valor total comprobante de pago")};
    // The headings come after readGrid because QSqlQueryModel refuses a heading for a column it
    // does not have yet.
    for (int c = 0; c < headings.size(); ++c) model_->setHeaderData(c, Qt::Horizontal, headings[c]);
    // The first listing was sized to the columns' own names.
    fitColumnsToContents(dbgrepper);
    periodShown_ = MkePeriodo->text();
}

// False means the action was broken off and its database error already shown; the caller's part is
// then to put back the globals it changed.
bool FrmRepRetPer::guarded(const std::function<void()>& action) {
    return runWindowAction(action, [](const platform::DbError& e) {
        showTechnicalError(e.number(), e.description());
    });
}

// Fills voucherTypes_ with the types that apply to the listing and returns how many rows were
// taken, which load() keeps in gdNumLineas. A code that comes twice counts twice, but the later
// name replaces the earlier.
double FrmRepRetPer::CargarRepPer(const QString& tipoLista) {
    voucherTypes_.clear();
    auto rs = core::snapshot(QStringLiteral(
        "Select funcion,argumento From param Where numero='233' Order by val(argumento)"));
    double count = 0;
    // The flag is one character inside `funcion`, counted from 0: position 62 for "R", 64 for any
    // other list. A text too short to reach it gives an empty string and is passed over.
    const int flag = tipoLista == QLatin1String("R") ? 62 : 64;
    for (; !rs.eof(); rs.moveNext()) {
        const QString funcion = rs.text(QStringLiteral("funcion"));
        if (funcion.mid(flag, 1) != QLatin1String("1")) continue;
        // The first 40 characters of `funcion` are the name the grid shows for the code.
        voucherTypes_.insert(
            static_cast<int>(platform::vb::Val(rs.text(QStringLiteral("argumento")))),
            funcion.left(40));
        ++count;
    }
    return count;
}

void FrmRepRetPer::CargarGrilla() {
    guarded([this] { readGrid(); });
}

// Lets database errors through, so it must run inside guarded() or a like wrapper. The query is
// read twice: into model_ for the grid and into a recordset for the reports.
void FrmRepRetPer::readGrid() {
    const SqlQuery q = retPerListingQuery(gsTipoLista, gsRuc, gsPeriodo);
    auto rows = std::make_unique<platform::Recordset>(
        platform::Recordset::openSnapshot(core::baseDatos(), q.sql, q.params));
    readInto(model_, core::baseDatos(), q.sql, q.params);
    // Handed over after both reads have worked; if either throws, goRsReporte still holds the
    // previous listing.
    goRsReporte = std::move(rows);
    HayData = !goRsReporte->isEmpty();
    // An empty listing leaves the buttons as they are: reportAction answers a press with a
    // message.
    if (HayData) {
        goRsReporte->moveLast();
        goRsReporte->moveFirst();
        dbgrepper->selectRow(0);
        BotonesActivos();
    }
    Label5->setText(QString::number(goRsReporte->recordCount()) + QStringLiteral(" Registros"));
    fitColumnsToContents(dbgrepper);
}

// Turns the field round to year and month: "03/2024" becomes "202403". "13/2024" fails on the
// month, "00/0000" already on the first test, and an unfinished period is not valid either.
bool FrmRepRetPer::ValidaPerConsulta() const {
    const QString text = MkePeriodo->displayText();
    if (text.contains(QLatin1Char('_'))) return false;
    const QString periodo = text.right(4) + text.left(2);
    if (platform::vb::Val(periodo) <= 0) return false;
    const double month = platform::vb::Val(platform::trimBlanks(text.left(2)));
    return month >= 1 && month <= 12;
}

void FrmRepRetPer::BotonesActivos() {
    cmdPreliminar->setEnabled(true);
    cmdImprimir->setEnabled(true);
    cmdSpool->setEnabled(true);
}

void FrmRepRetPer::taxpayerChosen() {
    // A listing that cannot be read gives the choice up: the list, the
    // grid and the declaration in hand stay as they were.
    const QString ruc = gsRuc, razonSocial = gsRazonSocial, periodo = gsPeriodo;
    const bool done = guarded([this] {
        const QString item = CmbRuc->currentText();
        // An item's text has fixed places: the RUC in the first 11 characters, the name from
        // position 13 on, up to 50 characters.
        gsRazonSocial = item.mid(13, 50);
        gsRuc = item.left(11).trimmed();
        // An unfinished period must not narrow the new taxpayer's listing; this also removes the
        // "XXXXXX" that periodChanged leaves while the user types.
        if (MkePeriodo->displayText().contains(QLatin1Char('_'))) gsPeriodo.clear();
        readGrid();
    });
    if (done) {
        // Remembered as the item to return to if a later choice fails.
        taxpayerShown_ = CmbRuc->currentIndex();
        return;
    }
    gsRuc = ruc;
    gsRazonSocial = razonSocial;
    gsPeriodo = periodo;
    // Without loading_, putting the old item back would call taxpayerChosen again and read the
    // database that has just failed.
    loading_ = true;
    CmbRuc->setCurrentIndex(taxpayerShown_);
    loading_ = false;
}

// Runs at each change of the text. An unfinished period empties the choice of period; a whole one
// must be valid and have a taxpayer before the database is asked. After either message the typed
// text stays in the field and no global has changed.
void FrmRepRetPer::periodChanged() {
    const QString text = MkePeriodo->displayText();
    if (!text.contains(QLatin1Char('_')) && !ValidaPerConsulta()) {
        platform::MsgBox(QStringLiteral("¡El período tributario no es Válido!"),
                         platform::vbCritical, windowTitle());
        MkePeriodo->setFocus();
        return;
    }
    const QString ruc = platform::trimBlanks(CmbRuc->currentText().left(11));
    if (!text.contains(QLatin1Char('_')) && ruc.isEmpty()) {
        platform::MsgBox(QStringLiteral("¡Debe seleccionar un Contribuyente!"),
                         platform::vbCritical, windowTitle());
        CmbRuc->setFocus();
        return;
    }
    // A listing that cannot be read gives the key up: the field, the grid
    // and the declaration in hand stay as they were.
    const QString rucBefore = gsRuc, periodoBefore = gsPeriodo;
    const bool done = guarded([&] {
        if (text.contains(QLatin1Char('_'))) {
            // No period made of digits equals this, and unlike an empty gsPeriodo it still stands
            // for a period.
            gsPeriodo = QStringLiteral("XXXXXX");
            readGrid();
            return;
        }
        const QString trimmed = platform::trimBlanks(text);
        const QString periodo = trimmed.right(4) + trimmed.left(2);
        const auto cab = core::snapshot(
            QStringLiteral("SELECT * FROM CAB WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=? "
                           "AND FORMULARIO=?"),
            {ruc, periodo, gsFormulario});
        // With no declaration for this taxpayer, period and form, the globals and the grid stay as
        // they are. It still counts as done, so the typed period remains in the field.
        if (cab.eof()) return;
        gsPeriodo = periodo;
        gsRuc = ruc;
        readGrid();
    });
    if (done) {
        periodShown_ = MkePeriodo->text();
        periodCursor_ = MkePeriodo->cursorPosition();
        return;
    }
    gsRuc = rucBefore;
    gsPeriodo = periodoBefore;
    // The smaller position suits both kinds of key: a digit typed at 3 moved the cursor to 4 and
    // it returns to 3, while a Backspace from 4 to 3 leaves it at 3.
    const int cursor = std::min(MkePeriodo->cursorPosition(), periodCursor_);
    loading_ = true;
    MkePeriodo->setText(periodShown_);
    MkePeriodo->setCursorPosition(cursor);
    loading_ = false;
}

// Enter in the list goes to the period field and is consumed here, so neither the list nor the
// dialog acts on it.
bool FrmRepRetPer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CmbRuc && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            MkePeriodo->setFocus();
            return true;
        }
        // Only typed characters reach the list (they pick an item by its
        // first letter); moving keys are cancelled, F1 passes, and Tab
        // leaves the list.
        if (key->key() == Qt::Key_F1 || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        // Arrow keys bring no text, and keys such as Escape bring a control character; both are
        // stopped here.
        if (key->text().isEmpty() || !key->text().at(0).isPrint()) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The common course of the three report buttons. `work` holds the database part and may throw;
// `after` runs when it succeeded. With no rows, `emptyMessage` is shown and neither runs;
// `stopWhenEmpty` then also leaves the focus where it was.
void FrmRepRetPer::reportAction(const QString& emptyMessage, bool stopWhenEmpty,
                                const std::function<void()>& work,
                                const std::function<void()>& after) {
    // The row is noted before the work, which may move goRsReporte; -1 means there is none to
    // return to.
    const int noted =
        HayData && dbgrepper->currentIndex().isValid() ? dbgrepper->currentIndex().row() : -1;
    if (!HayData) {
        MensajeInfo(emptyMessage, windowTitle());
        if (stopWhenEmpty) {
            BotonesActivos();
            return;
        }
    } else {
        giReporte = 5;
        gsDestino = QStringLiteral("ARCHIVO");
        // The work on the database is one action: a failure ends it, told
        // once (a missing file silently); what shows its outcome comes
        // after.
        if (!runWindowAction(work, [](const platform::DbError& e) {
                if (e.number() != 53) showTechnicalError(e.number(), e.description());
            })) {
            BotonesActivos();
            return;
        }
        if (after) after();
    }
    BotonesActivos();
    dbgrepper->setFocus();
    if (noted >= 0 && goRsReporte) {
        // Brings the recordset back in step with the grid: for row 3 it goes to the first record
        // and then three further.
        goRsReporte->moveFirst();
        for (int i = 0; i < noted && !goRsReporte->eof(); ++i) goRsReporte->moveNext();
        dbgrepper->selectRow(noted);
    }
}

// Gives the name of the written report, or nothing when the listing was cut short; callers must
// test it before using the name.
std::optional<QString> FrmRepRetPer::registerAndWrite() {
    return registerAndWriteReport(
        core::baseDatos(), reportCode(), 6, platform::trimBlanks(gsRuc), QString(),
        [](const QString& name) { return QDir(gsDirRpt).filePath(name); });
}

// `name` carries the result from the work to the showing. Capturing it by reference is sound
// because reportAction runs both functions before it returns.
void FrmRepRetPer::cmdPreliminar_Click() {
    std::optional<QString> name;
    reportAction(
        QStringLiteral("No existen registros para visualizar"), false,
        [&] { name = registerAndWrite(); },
        [&] {
            // A listing cut short left nothing, its failure shown.
            if (name) MuestraReporte(*name, QStringLiteral("Vprevia"), this);
        });
}

// Writes the listing to a file made for this print alone, prints it and deletes it again, whether
// or not the print succeeded. Unlike the other two buttons it does not go through
// registerAndWrite.
void FrmRepRetPer::cmdImprimir_Click() {
    QString name;
    bool written = false;
    reportAction(
        QStringLiteral("No existen registros para imprimir"), false,
        [&] {
            name = freeReportName(gsDirRpt);
            gsArchivoRep = QDir(gsDirRpt).filePath(name);
            try {
                written = ImprimirReporte(QString());
            } catch (const platform::DbWaitGivenUp&) {
                // Nothing is printed of a listing given up.
                QFile::remove(gsArchivoRep);
                // Thrown on, so that reportAction sees the failure and skips the printing.
                throw;
            }
        },
        [&] {
            // Any type but "Vprevia" prints at once without opening the viewer.
            const bool printed = MuestraReporte(name, QStringLiteral("xx"), this);
            if (written && printed) MensajeInfo(QStringLiteral("Impresión OK"), windowTitle());
            // A file that is already gone is no error; one that cannot be deleted is reported.
            if (QFile::exists(gsArchivoRep) && !QFile::remove(gsArchivoRep))
                showTechnicalError(75, QStringLiteral("Error de acceso a la ruta o el archivo"));
        });
}

// Registers and writes the report without showing or printing it; the message tells the user where
// to find it. With no rows it ends right after the message.
void FrmRepRetPer::cmdSpool_Click() {
    std::optional<QString> name;
    reportAction(
        QStringLiteral("No hay registros para imprimir"), true, [&] { name = registerAndWrite(); },
        [&] {
            if (name)
                platform::MsgBox(
                    QStringLiteral("Se envió el reporte al Administrador de Reportes. ") +
                        QStringLiteral("Ver opción UTILITARIOS del Mixarel"),
                    platform::vbInformation, QStringLiteral("Mensaje"));
        });
}

// Reads through the display proxy, so it gives the text as the grid shows it, such as a type's
// name instead of its code. A cell outside the grid gives an empty string.
QString FrmRepRetPer::cellText(int row, int column) const {
    return dbgrepper->model()->index(row, column).data().toString();
}

int FrmRepRetPer::rowCount() const {
    return dbgrepper->model()->rowCount();
}

}  // namespace reports
