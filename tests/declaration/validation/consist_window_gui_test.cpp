// The validation-message window: what it shows, what it prints (recorded),
// and its printing failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/globals.h"
#include "core/ui/form_helpers.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "reports/ui/frm_consist.h"
#include "tests/support/scripted_messages.h"

namespace reports {
namespace {

// A recording surface that hands its record over when the window drops it.
struct Keeper : RecordingSurface {
    // Must point at a living list before the surface is destroyed, because the destructor writes
    // through it without a test.
    QList<PrintedItem>* out = nullptr;
    // Replaces the target list rather than appending to it, and only when the surface dies. The
    // tests that read the list right after a click therefore also rely on the window having
    // released its surface by then.
    ~Keeper() override { *out = items; }
};

// The factory keeps a reference to items, so the list must still exist whenever the window prints.
// An endError other than 0 makes the surface fail as the document ends; 0 lets it end normally.
void recordInto(FrmConsist& window, QList<PrintedItem>& items, int endError = 0) {
    window.surfaceFactory = [&items, endError] {
        auto s = std::make_unique<Keeper>();
        s->out = &items;
        s->failEndWith = endError;
        return std::unique_ptr<PrintSurface>(std::move(s));
    };
}

class ConsistWindowTest : public ::testing::Test {
protected:
    // The clock is fixed because the printed header carries the date and the time. The members are
    // built before this body runs, so dir already has its path here. The handed lines are emptied
    // because a window that finds lines in gaMensajesRep shows them without asking for the file.
    ConsistWindowTest() {
        platform::setNow(QDateTime(QDate(2026, 6, 15), QTime(10, 4, 5)));
        gsArchivoRep = dir.path() + QStringLiteral("/Mens.txt");
        gaMensajesRep.clear();
    }
    // The clock is shared by the whole program, so a null QDateTime takes the place of the fixed
    // moment before other tests run.
    ~ConsistWindowTest() override { platform::setNow(QDateTime()); }

    // Writes the messages in code page 1252, one after another, each closed by CR LF. A line feed
    // inside a message stays a bare LF. The file is closed when f goes out of scope, so a window
    // made after the call reads it complete. A failed ASSERT leaves this helper, not the test that
    // called it.
    void writeFile(const QStringList& messages) {
        QFile f(gsArchivoRep);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString& m : messages) f.write(platform::toCp1252(m) + "\r\n");
    }
    // Prints the file and returns what was drawn.
    QList<PrintedItem> print() {
        FrmConsist window;
        QList<PrintedItem> items;
        recordInto(window, items);
        // The click prints synchronously, so items is filled when it returns.
        window.cmdImprimir->click();
        return items;
    }
    // Keeps the drawing order, which lets the tests take last() as the last text drawn.
    static QList<PrintedItem> texts(const QList<PrintedItem>& items) {
        QList<PrintedItem> out;
        for (const PrintedItem& i : items)
            if (i.kind == PrintedItem::Text) out << i;
        return out;
    }
    // The message lines: texts not bold, before the count line.
    static QList<PrintedItem> messageLines(const QList<PrintedItem>& items) {
        // Two conditions isolate the messages: the header texts at x 400 are bold, and the count
        // line, though not bold, is drawn at x 500.
        QList<PrintedItem> out;
        for (const PrintedItem& i : texts(items))
            if (!i.bold && i.x == 400) out << i;
        return out;
    }

    QTemporaryDir dir;
    // Collects the message boxes, including those raised while a window is being constructed, so
    // it has to exist before the window does.
    testsupport::ScriptedMessages boxes;
};

TEST_F(ConsistWindowTest, ShowsTheFileInItsLayout) {
    // The second message holds a line feed of its own: the view shows it as two lines, and the CR
    // of the file's line ends does not reach the text.
    writeFile({QStringLiteral("Ingrese la Casilla 100"), QStringLiteral("Señor\nSi usted")});
    FrmConsist window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Inconsistencias detectadas"));
    EXPECT_EQ(window.TxtPreliminar->toPlainText(),
              QStringLiteral("Ingrese la Casilla 100\nSeñor\nSi usted\n"));
    EXPECT_TRUE(window.TxtPreliminar->isReadOnly());
    EXPECT_EQ(window.TxtPreliminar->font().family(), QStringLiteral("Courier New"));
    EXPECT_DOUBLE_EQ(window.TxtPreliminar->font().pointSizeF(), 8.25);
    // The expected sizes go through the same conversion from twips as the form's, so the check
    // does not depend on the screen's resolution.
    EXPECT_EQ(window.TxtPreliminar->geometry(), QRect(twipsToPixels(240), twipsToPixels(480),
                                                      twipsToPixels(7800), twipsToPixels(2880)));
    EXPECT_EQ(window.cmdImprimir->text(), QStringLiteral("&Imprimir"));
    EXPECT_EQ(window.CmdGrabar->text(), QStringLiteral("&Aceptar"));
    EXPECT_EQ(window.size(), QSize(twipsToPixels(8250), twipsToPixels(4125)));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    const auto labels = window.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(
        labels.first()->text(),
        QStringLiteral("En su declaración se han detectado las siguientes inconsistencias :"));
}

// Even without messages a page is printed: the header, a count of 0 and the frame around the
// count.
TEST_F(ConsistWindowTest, EmptyFilePrintsTheHeaderTheCountAndTheFrame) {
    writeFile({});
    const QList<PrintedItem> items = print();
    struct T {
        int x, y;
        const char* text;
        bool bold;
    };
    // Listed in drawing order. The header rows are 270 apart (30, 300, 570) and the body starts at
    // 1000.
    const T expected[] = {
        {400, 30, "KORVA", true},
        {400, 300, "15/06/2026", true},
        {9000, 300, "PAG. 1 ", true},
        {4000, 300, "INCONSISTENCIAS DETECTADAS ", true},
        {400, 570, "10:04:05", true},
        {3000, 570, "          0985 MXR Zelmora", true},
        {500, 1000, " Inconsistencias Detectadas :  0", false},
    };
    const QList<PrintedItem> t = texts(items);
    // Stops the test here if the number differs, since the loop below indexes both lists up to 7.
    ASSERT_EQ(t.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].x, expected[i].x);
        EXPECT_EQ(t[i].y, expected[i].y);
        EXPECT_EQ(t[i].text, QLatin1String(expected[i].text));
        EXPECT_EQ(t[i].bold, expected[i].bold);
        EXPECT_EQ(t[i].points, 8);
        EXPECT_EQ(t[i].font, QStringLiteral("Courier new"));
    }
    QList<QList<int>> lines;
    for (const PrintedItem& i : items)
        if (i.kind == PrintedItem::Line) lines << QList<int>{i.x, i.y, i.x2, i.y2};
    // The two sides come first, then the top and the bottom. The frame runs from 100 above the
    // count's y of 1000 to 270 below it.
    EXPECT_EQ(lines, (QList<QList<int>>{{300, 900, 300, 1270},
                                        {10000, 900, 10000, 1270},
                                        {300, 900, 10000, 900},
                                        {300, 1270, 10000, 1270}}));
    // The document was closed normally; an abandoned one has Kill as its last record.
    EXPECT_EQ(items.last().kind, PrintedItem::End);
}

// A message of 90 characters fits on one line. A longer one is cut after 89 characters plus a
// hyphen, and the whole rest goes on a second line indented by four blanks, however long it is: of
// the 200 characters, 111 stand on that line.
TEST_F(ConsistWindowTest, LongMessagesWrapOnce) {
    const QString m90 = QString(90, u'a');
    const QString m91 = QString(89, u'b') + QStringLiteral("XY");
    QString m200;
    for (int i = 0; i < 200; ++i) m200 += QChar(u'0' + i % 10);
    // The three blanks added to the second message are not printed: its continuation is expected
    // to be exactly XY.
    writeFile({m90, m91 + QStringLiteral("   "), m200});
    const QList<PrintedItem> lines = messageLines(print());
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].text, QStringLiteral(" 1. ") + m90);
    EXPECT_EQ(lines[1].text, QStringLiteral(" 2. ") + QString(89, u'b') + u'-');
    EXPECT_EQ(lines[2].text, QStringLiteral("    XY"));
    EXPECT_EQ(lines[3].text, QStringLiteral(" 3. ") + m200.left(89) + u'-');
    EXPECT_EQ(lines[4].text, QStringLiteral("    ") + m200.mid(89));
    EXPECT_EQ(lines[4].y, 1000 + 270 * 4);
}

TEST_F(ConsistWindowTest, FortyMessagesFillAPageAndTheCountGoesOn) {
    QStringList messages;
    for (int i = 1; i <= 40; ++i) messages << QStringLiteral("Mensaje %1").arg(i);
    writeFile(messages);
    const QList<PrintedItem> items = print();
    const QList<PrintedItem> lines = messageLines(items);
    ASSERT_EQ(lines.size(), 40);
    EXPECT_EQ(lines[39].text, QStringLiteral(" 40. Mensaje 40"));
    EXPECT_EQ(lines[39].y, 11530);
    EXPECT_EQ(lines[39].page, 1);
    // Copied, because texts() returns a temporary list.
    const PrintedItem count = texts(items).last();
    EXPECT_EQ(count.text, QStringLiteral(" Inconsistencias Detectadas :  40"));
    EXPECT_EQ(count.page, 2);
    EXPECT_EQ(count.y, 1000);
    for (const PrintedItem& i : items) {
        if (i.kind != PrintedItem::Line) continue;
        EXPECT_EQ(i.page, 2);
        EXPECT_TRUE(i.y == 900 || i.y == 1270);
    }
}

// The page break waits for the end of a message. The 100 characters of message 40 split into 89
// and 11, and the 11 go to a 41st row at 11800, still on page 1. The numbering runs on to 41 over
// the break.
TEST_F(ConsistWindowTest, WrappedMessageOnLine40KeepsItsContinuationOnThePage) {
    QStringList messages;
    for (int i = 1; i <= 39; ++i) messages << QStringLiteral("m");
    messages << QString(100, u'z') << QStringLiteral("next");
    writeFile(messages);
    const QList<PrintedItem> lines = messageLines(print());
    ASSERT_EQ(lines.size(), 42);
    EXPECT_EQ(lines[40].text, QStringLiteral("    ") + QString(11, u'z'));
    EXPECT_EQ(lines[40].y, 1000 + 270 * 40);
    EXPECT_EQ(lines[40].page, 1);
    EXPECT_EQ(lines[41].text, QStringLiteral(" 41. next"));
    EXPECT_EQ(lines[41].y, 1000);
    EXPECT_EQ(lines[41].page, 2);
}

TEST_F(ConsistWindowTest, PrintingFailuresAreReportedAndTheDocumentAbandoned) {
    writeFile({QStringLiteral("uno")});
    struct Row {
        const char* name;
        int factoryError;  // 0: the surface is made
        int endError;
        const char* expected;
    };
    // The first and third rows fail while the surface is being made; the other two fail when the
    // document ends.
    const Row rows[] = {
        {"no printer", 482, 0, "No existe una impresora seleccionada.Verifique."},
        {"cancelled", 0, 20545, "La Impresión ha sido Cancelada."},
        {"nothing to print", 380, 0, "No Existe Información a Imprimir.Verifique."},
        {"other", 0, 7, "Error Técnico : ( 7) cancelado"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Emptied for each row, so that the count of one box below belongs to this row.
        boxes.clear();
        FrmConsist window;
        QList<PrintedItem> items;
        window.surfaceFactory = [&]() -> std::unique_ptr<PrintSurface> {
            if (r.factoryError) throw PrintError{r.factoryError, QString()};
            auto s = std::make_unique<Keeper>();
            s->out = &items;
            s->failEndWith = r.endError;
            return s;
        };
        window.cmdImprimir->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().prompt, QString::fromUtf8(r.expected));
        EXPECT_EQ(boxes.last().title, QString::fromUtf8("Impresión"));
        EXPECT_EQ(boxes.last().icon(), platform::vbCritical);
        // Guarded, because a factory that throws leaves no surface and items stays empty, where
        // last() must not be called.
        if (r.endError) EXPECT_EQ(items.last().kind, PrintedItem::Kill);
        // No override cursor may be left on the application after a failed print.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(ConsistWindowTest, FileGoneAtPrintingIsAnErrorWithItsNumber) {
    writeFile({QStringLiteral("uno")});
    FrmConsist window;
    // Removed after the window has loaded it: printing reads the file again and does not use the
    // text on show.
    QFile::remove(gsArchivoRep);
    window.surfaceFactory = [] { return std::make_unique<RecordingSurface>(); };
    window.cmdImprimir->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.startsWith(QStringLiteral("Error Técnico : ( 53) ")));
}

TEST_F(ConsistWindowTest, UnreadableFileAtLoadIsNamedAndHandedLinesAreShown) {
    // No file was written, so the constructor itself raises the box that names the path.
    FrmConsist missing;
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.contains(gsArchivoRep));
    EXPECT_EQ(boxes.last().icon(), platform::vbCritical);
    EXPECT_EQ(missing.TxtPreliminar->toPlainText(), QString());

    boxes.clear();
    // The file is still absent, yet handed lines make the window open without a box and print. The
    // second entry counts as two lines, hence the total of 3.
    gaMensajesRep = {QStringLiteral("Ingrese la Casilla 100"), QStringLiteral("a\nb")};
    FrmConsist handed;
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(handed.TxtPreliminar->toPlainText(),
              QStringLiteral("Ingrese la Casilla 100\na\nb\n"));
    QList<PrintedItem> items;
    recordInto(handed, items);
    handed.cmdImprimir->click();
    EXPECT_EQ(texts(items).last().text, QStringLiteral(" Inconsistencias Detectadas :  3"));
}

TEST_F(ConsistWindowTest, ShowsModallyAndAceptarClosesIt) {
    writeFile({QStringLiteral("uno")});
    bool seen = false;
    // Queued before the modal call, which blocks: the timer fires inside the dialog's own event
    // loop, and its click on Aceptar is what lets showConsistWindow return.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<FrmConsist*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        seen = w->TxtPreliminar->toPlainText() == QStringLiteral("uno\n");
        w->CmdGrabar->click();
    });
    showConsistWindow(nullptr);
    // Proves that the timer's checks ran to the end and were not skipped.
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Enter on a focused button presses it: Imprimir prints, Aceptar closes.
TEST_F(ConsistWindowTest, EnterPressesTheFocusedButton) {
    writeFile({QStringLiteral("uno")});
    FrmConsist window;
    QList<PrintedItem> items;
    recordInto(window, items);
    window.show();
    // A widget receives the keyboard focus only in the active window, so this comes before
    // setFocus.
    QApplication::setActiveWindow(&window);
    window.cmdImprimir->setFocus();
    QTest::keyClick(window.cmdImprimir, Qt::Key_Return);
    EXPECT_FALSE(items.isEmpty());
    window.CmdGrabar->setFocus();
    // The keypad's Enter is a different key code from the Return used above, so both keys are
    // covered.
    QTest::keyClick(window.CmdGrabar, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace reports
