/*
 * Asks for a range of pages before a report is shown. showPageRangeDialog fills in the page count
 * and the file name, then runs the dialog modally. Preliminar checks both fields, stores them in
 * giPaginaDesde and giPaginaHasta and calls MuestraReporte; Cancelar switches gbPorPaginas off and
 * closes. The dialog does not switch that flag on itself, and PageRange::current reads all three
 * globals.
 */
#include "reports/ui/frm_impxpag.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "core/ui/filtered_edit.h"
#include "core/ui/form_helpers.h"
#include "core/ui/keyboard_moves.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "reports/report_state.h"
#include "reports/ui/muestra_reporte.h"

namespace reports {

namespace {

QRect twips(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

// A page number as the run time's CInt gives it (a half to the even
// neighbour); a number past the 16-bit range stands at its end.
int pageNumber(double value) {
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; 40000 is held at 32767.
    return static_cast<int>(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
}

}  // namespace

FrmImpxPag::FrmImpxPag(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmImpxPag"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(twipsToPixels(5715), twipsToPixels(3285));

    auto* text1 = new QLabel(this);
    text1->setObjectName(QStringLiteral("Text1"));
    text1->setGeometry(twips(180, 120, 5355, 1155));
    text1->setText(
        QStringLiteral("El reporte generado contiene                  páginas. \n"
                       "Si su consulta tiene más de 10 páginas puede ocasionar la \n"
                       "caida del programa debido a la saturación de la memoria de la \n"
                       "computadora. Se recomienda imprimir en rangos no mayores a \n"
                       "10 páginas\n"));
    text1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = text1->font();
    bold.setBold(true);
    // The notice was laid out for a narrow system font: a wider one is made
    // smaller until every line fits, so that none is cut at the right.
    const QStringList lines = text1->text().split(QLatin1Char('\n'));
    // Measures line by line, split at the same breaks the label shows, since one width for the
    // whole text would say nothing about the longest line.
    auto widest = [&lines](const QFont& f) {
        const QFontMetrics metrics(f);
        int w = 0;
        for (const QString& line : lines) w = std::max(w, metrics.horizontalAdvance(line));
        return w;
    };
    // Goes down in half points and stops at 6 even if a line is still too wide. A font set in
    // pixels reports a point size of -1, so it is left as it is.
    while (widest(bold) > text1->width() && bold.pointSizeF() > 6)
        bold.setPointSizeF(bold.pointSizeF() - 0.5);
    text1->setFont(bold);
    // A label does not paint its background by itself; without this the grey set below would not
    // show.
    text1->setAutoFillBackground(true);
    QPalette grey = text1->palette();
    grey.setColor(QPalette::Window, palette().color(QPalette::Button));
    text1->setPalette(grey);

    txtTotPaginas = new QLineEdit(this);
    txtTotPaginas->setObjectName(QStringLiteral("txtTotPaginas"));
    // Over the blanks of the first line, wherever the font puts them.
    {
        // Needs the final size of bold, so the shrinking above must come first; otherwise the
        // number would not meet the gap in the text.
        const QFontMetrics metrics(bold);
        const QString before = QStringLiteral("El reporte generado contiene ");
        const int left = text1->x() + metrics.horizontalAdvance(before);
        const int width = metrics.horizontalAdvance(QString(17, QLatin1Char(' ')));
        txtTotPaginas->setGeometry(left, text1->y(), width, metrics.height());
    }
    txtTotPaginas->setAlignment(Qt::AlignCenter);
    txtTotPaginas->setFont(bold);
    txtTotPaginas->setFrame(false);
    txtTotPaginas->setReadOnly(true);
    // Keeps the count out of the Tab order and away from clicks, as it is only shown.
    txtTotPaginas->setFocusPolicy(Qt::NoFocus);
    QPalette greyEdit = txtTotPaginas->palette();
    // A line edit paints its field with Base, not with Window as the label does.
    greyEdit.setColor(QPalette::Base, palette().color(QPalette::Button));
    txtTotPaginas->setPalette(greyEdit);
    // The field overlaps the label and must lie above it to be seen.
    txtTotPaginas->raise();

    auto* frame1 = new QGroupBox(QStringLiteral("Imprimir por Páginas"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setGeometry(twips(180, 1380, 5235, 915));
    auto* label2 = new QLabel(QStringLiteral("&Desde :"), frame1);
    label2->setGeometry(twips(420, 360, 700, 285));
    txtPagDesde = new FilteredEdit(frame1);
    txtPagDesde->setText(QStringLiteral("1"));
    txtPagDesde->setObjectName(QStringLiteral("txtPagDesde"));
    txtPagDesde->setGeometry(twips(1140, 330, 855, 315));
    // The buddy makes the letter marked with & in the label move the focus to this field.
    label2->setBuddy(txtPagDesde);
    auto* label1 = new QLabel(QStringLiteral("&Hasta :"), frame1);
    label1->setGeometry(twips(2340, 360, 700, 285));
    txtPagHasta = new FilteredEdit(frame1);
    txtPagHasta->setText(QStringLiteral("1"));
    txtPagHasta->setObjectName(QStringLiteral("txtPagHasta"));
    txtPagHasta->setGeometry(twips(3000, 330, 855, 315));
    label1->setBuddy(txtPagHasta);
    // Digits, the point and blanks; Enter moves on as Tab does. A pasted or
    // dropped text passes the same rule whole.
    for (FilteredEdit* page : {txtPagDesde, txtPagHasta}) {
        // The key is passed by reference, and setting it to 0 drops it. 8 is Backspace, which must
        // pass for the field to be editable. No minus sign can be typed, but a point can, so
        // preliminar has to round.
        page->onKeyPress = [](int& key) {
            if (key == 13) {
                EnviaTab(QStringLiteral("TAB"));
                key = 0;
            } else if (key != 8 && !(key >= '0' && key <= '9') && key != '.' && key != ' ') {
                key = 0;
            }
        };
    }

    cmdPreliminar = new QPushButton(QStringLiteral("&Preliminar"), this);
    cmdPreliminar->setObjectName(QStringLiteral("cmdAccion(0)"));
    cmdPreliminar->setGeometry(twips(2750, 2400, 1305, 375));
    cmdPreliminar->setDefault(true);
    cmdPreliminar->setAutoDefault(false);
    cmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdAccion(1)"));
    cmdCancelar->setGeometry(twips(4100, 2400, 1305, 375));
    cmdCancelar->setAutoDefault(false);
    connect(cmdPreliminar, &QPushButton::clicked, this, &FrmImpxPag::preliminar);
    connect(cmdCancelar, &QPushButton::clicked, this, &FrmImpxPag::cancelar);
    // Enter on Cancelar cancels: it does not reach the default button.
    pressButtonsOnEnter(this);
    // Each call links two controls and builds on the one before, so their order matters. Enter in
    // a page field follows this chain through EnviaTab.
    setTabOrder(txtPagDesde, txtPagHasta);
    setTabOrder(txtPagHasta, cmdPreliminar);
    setTabOrder(cmdPreliminar, cmdCancelar);
}

// QDialog answers Escape with reject, which would close the dialog without clearing gbPorPaginas
// as cancelar does.
void FrmImpxPag::keyPressEvent(QKeyEvent* event) {
    // No control box: Escape does not close the dialog; "&Cancelar" does.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

// Checks the fields in turn; the first failure shows its message, puts the focus on the field and
// returns. The globals are written only after the last check, so a refused entry leaves the former
// range as it was.
void FrmImpxPag::preliminar() {
    const QString title = windowTitle();
    const auto refuse = [&](const QString& text, QLineEdit* field) {
        platform::MsgBox(text, platform::vbCritical, title);
        field->setFocus();
    };
    const QString desde = txtPagDesde->text();
    const QString hasta = txtPagHasta->text();
    if (platform::trimBlanks(desde).isEmpty())
        return refuse(QStringLiteral("Ingrese página de inicio."), txtPagDesde);
    if (platform::vb::Val(desde) <= 0)
        return refuse(QStringLiteral("Página inicial debe ser a partir de 1."), txtPagDesde);
    if (platform::trimBlanks(hasta).isEmpty())
        return refuse(QStringLiteral("Ingrese página de Fin."), txtPagHasta);
    // The typed values are compared before rounding. Rounding and clamping keep their order, so
    // the stored first page is not above the last: 2.4 and 2.6 become 2 and 3. As the first is
    // above 0 here, the last needs no such test of its own.
    if (platform::vb::Val(hasta) < platform::vb::Val(desde))
        return refuse(QStringLiteral("La página final no puede ser menor que la página inicial."),
                      txtPagHasta);
    giPaginaDesde = pageNumber(platform::vb::Val(desde));
    giPaginaHasta = pageNumber(platform::vb::Val(hasta));
    // The dialog is not closed here, so another range can be chosen after the preview.
    MuestraReporte(tag, QStringLiteral("Vprevia"), this);
}

// The flag is cleared before the dialog closes, so the code that resumes after exec already finds
// the range off.
void FrmImpxPag::cancelar() {
    gbPorPaginas = false;
    reject();
}

// The last page starts as the page count and the first as 1, so an untouched dialog covers the
// whole report. tag has to be set before exec, because preliminar passes it on as the file to
// show.
void showPageRangeDialog(const QString& fileName, int pages, QWidget* parent) {
    FrmImpxPag dialog(parent);
    dialog.txtTotPaginas->setText(QString::number(pages));
    dialog.txtPagHasta->setText(QString::number(pages));
    dialog.setWindowTitle(QStringLiteral("Impresión por páginas"));
    dialog.tag = fileName;
    dialog.exec();
}

}  // namespace reports
