/*
 * Shows the validation's messages in a window and prints them as a numbered list. The constructor
 * builds the controls and ends with Form_Load, which takes the messages from gaMensajesRep or, if
 * that is empty, from the file named by gsArchivoRep. Printing goes to the same source through
 * messageLines, not to the text box. RepInconsist gets a surface from surfaceFactory and lends it
 * to the drawing methods through surface_, which is set only while a print runs.
 */
#include "reports/ui/frm_consist.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstring>

#include "core/globals.h"
#include "core/ui/form_helpers.h"
#include "core/ui/keyboard_moves.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace reports {
namespace {

QRect twips(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

// Str of a whole number: a blank in the place of the sign.
QString str(int n) {
    return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

// Takes off blanks only, not tabs; a text of nothing but blanks comes back empty.
QString rtrimBlanks(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    return text.left(end);
}

// Qt stacks override cursors, so one restore could uncover another wait cursor below; the loop
// empties the stack, including cursors set by callers.
void restorePointer() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace

FrmConsist::FrmConsist(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Inconsistencias detectadas"));
    setFixedSize(twipsToPixels(8250), twipsToPixels(4125));
    move(twipsToPixels(375), twipsToPixels(1935));

    auto* label = new QLabel(
        QStringLiteral("En su declaración se han detectado las siguientes inconsistencias :"),
        this);
    label->setGeometry(twips(285, 120, 5010, 285));
    // The screen font may be wider than the one the layout was drawn for:
    // the label grows to show its whole text.
    if (label->sizeHint().width() > label->width())
        label->resize(label->sizeHint().width(), label->height());

    TxtPreliminar = new QPlainTextEdit(this);
    TxtPreliminar->setObjectName(QStringLiteral("TxtPreliminar"));
    TxtPreliminar->setGeometry(twips(240, 480, 7800, 2880));
    TxtPreliminar->setFrameShape(QFrame::NoFrame);
    TxtPreliminar->setReadOnly(true);
    TxtPreliminar->setLineWrapMode(QPlainTextEdit::NoWrap);
    TxtPreliminar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtPreliminar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSizeF(8.25);
    courier.setStyleHint(QFont::Monospace);
    TxtPreliminar->setFont(courier);

    cmdImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    cmdImprimir->setObjectName(QStringLiteral("cmdImprimir"));
    cmdImprimir->setGeometry(twips(5160, 3615, 1305, 375));
    CmdGrabar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdGrabar->setObjectName(QStringLiteral("CmdGrabar"));
    CmdGrabar->setGeometry(twips(6720, 3615, 1305, 375));
    // With autoDefault off, QDialog does not make either button its default for Enter;
    // pressButtonsOnEnter handles that key.
    CmdGrabar->setAutoDefault(false);
    cmdImprimir->setAutoDefault(false);

    connect(cmdImprimir, &QPushButton::clicked, this, [this] { RepInconsist(); });
    connect(CmdGrabar, &QPushButton::clicked, this, [this] { accept(); });
    pressButtonsOnEnter(this);

    // Set during construction, so a caller that wants another surface must replace it after the
    // window is made and before printing.
    surfaceFactory = [] { return makePrinterSurface(); };
    Form_Load();
}

void FrmConsist::Form_Load() {
    restorePointer();
    // A copy is kept, so that a later change to gaMensajesRep does not alter what this window
    // prints.
    handed_ = gaMensajesRep;
    if (!handed_.isEmpty()) {
        TxtPreliminar->setPlainText(handed_.join(u'\n') + u'\n');
        return;
    }
    QFile file;
    int error = 0;
    // A file that cannot be opened gives a message, and the window still opens with an empty box.
    if (!platform::openInputFile(file, platform::nativePath(gsArchivoRep), &error)) {
        platform::MsgBox(QStringLiteral("No se puede leer el archivo ") + gsArchivoRep +
                             QStringLiteral(" : ") + QString::fromLocal8Bit(std::strerror(error)),
                         platform::vbCritical, windowTitle());
        return;
    }
    QString text = platform::fromCp1252(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    TxtPreliminar->setPlainText(text);
}

QStringList FrmConsist::messageLines() const {
    if (!handed_.isEmpty()) {
        QStringList lines;  // a line ends at LF, as when read from the file
        // A message with a line feed inside becomes two lines, and each is numbered and counted on
        // its own when printed.
        for (const QString& m : handed_) lines << m.split(u'\n');
        return lines;
    }
    // The file is read again for each print, so the paper shows its content at that moment. A
    // failure is raised as PrintError and reported by RepInconsist.
    const auto lines = platform::readTextLines(platform::nativePath(gsArchivoRep));
    if (!lines) throw PrintError{53, QStringLiteral("No se encontró el archivo ") + gsArchivoRep};
    return *lines;
}

// Sets the font on each call, so the bold of the heading does not carry over to the messages.
// surface_ must be set.
void FrmConsist::pPosImprime(int X, int Y, const QString& stexto, bool bColo, int iTama) {
    surface_->setFont(QStringLiteral("Courier new"), bColo, iTama);
    surface_->printText(X, Y, stexto);
}

void FrmConsist::pImprimeCuadro(int x1, int y1, int x2, int y2) {
    surface_->setFont(QStringLiteral("Courier new"), false, 8);
    surface_->drawLine(x1, y1, x1, y2);
    surface_->drawLine(x2, y1, x2, y2);
    surface_->drawLine(x1, y1, x2, y1);
    surface_->drawLine(x1, y2, x2, y2);
}

// Prints heading, messages, count and frame as one document. The wait pointer set here has to be
// taken back on both the normal and the failing path.
void FrmConsist::RepInconsist() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<PrintSurface> surface;
    try {
        // Made inside the try, so that a PrintError from the factory is reported too; surface is
        // then still null, which is why the handler tests it.
        surface = surfaceFactory();
        surface_ = surface.get();
        const QDateTime now = platform::now();
        pPosImprime(400, 30, QStringLiteral("KORVA"), true, 8);
        pPosImprime(400, 300, platform::vb::FormatDate(now, QStringLiteral("dd/mm/yyyy")), true, 8);
        pPosImprime(9000, 300, QStringLiteral("PAG. 1 "), true, 8);
        pPosImprime(4000, 300, QStringLiteral("INCONSISTENCIAS DETECTADAS "), true, 8);
        pPosImprime(400, 570, platform::vb::FormatDate(now, QStringLiteral("hh:mm:ss")), true, 8);
        pPosImprime(3000, 570, QStringLiteral("          0985 MXR Zelmora"), true, 8);

        const QStringList lines = messageLines();
        int n = 0;
        int linea = 0;
        const auto yOf = [&linea] { return 1000 + 270 * (linea - 1); };
        for (const QString& mensaje : lines) {
            ++n;
            ++linea;
            const QString numero = str(n) + QStringLiteral(". ");
            if (platform::trimBlanks(mensaje).size() <= 90) {
                pPosImprime(400, yOf(), numero + mensaje, false, 8);
            } else {
                // A message of 120 characters prints its first 89 and a hyphen, then the other 31
                // on a second line, indented and without a number.
                pPosImprime(400, yOf(), numero + mensaje.left(89) + u'-', false, 8);
                ++linea;
                pPosImprime(400, yOf(), QStringLiteral("    ") + rtrimBlanks(mensaje.mid(89)),
                            false, 8);
            }
            // A split message takes two lines and can carry linea from 39 to 41, so the test is
            // not for 40 exactly. The number n runs on over the pages.
            if (linea >= 40) {
                surface_->newPage();
                linea = 0;
            }
        }
        ++linea;
        // After three short messages linea is 4, so the count stands at 1810 and the frame closes
        // at 2080.
        const int y = yOf();
        pPosImprime(500, y, QStringLiteral(" Inconsistencias Detectadas : ") + str(n), false, 8);
        pImprimeCuadro(300, 900, 10000, y + 270);
        surface_->endDoc();
        surface_ = nullptr;
        restorePointer();
        QCoreApplication::processEvents();
    } catch (const PrintError& e) {
        // Nothing half-sent stays queued, and the pointer comes back.
        if (surface) surface->killDoc();
        surface_ = nullptr;
        restorePointer();
        QString text;
        switch (e.number) {
            // This number ends the print without a message; the return is harmless to the state
            // because the document, surface_ and the pointer were dealt with above.
            case 55:
                return;
            case 380:
                text = QStringLiteral("No Existe Información a Imprimir.Verifique.");
                break;
            case 482:
                text = QStringLiteral("No existe una impresora seleccionada.Verifique.");
                break;
            case 20545:
                text = QStringLiteral("La Impresión ha sido Cancelada.");
                break;
            default:
                // The missing file of messageLines, number 53, is reported here with its own
                // description.
                text = QStringLiteral("Error Técnico : (") + str(e.number) + QStringLiteral(") ") +
                       e.description;
        }
        platform::MsgBox(text, platform::vbCritical, QStringLiteral("Impresión"));
    }
}

void showConsistWindow(QWidget* parent) {
    FrmConsist window(parent);
    window.exec();
}

}  // namespace reports
