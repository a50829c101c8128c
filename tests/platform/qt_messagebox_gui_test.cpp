#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/db.h"
#include "platform/ui/database_wait.h"
#include "platform/ui/qt_messagebox.h"
#include "tests/support/held_database.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_install.h"

using namespace platform;

// With nobody at a display, a box must not wait for a click: it answers
// with its default button.
TEST(QtMessageBoxes, WithoutADisplayAnswersTheDefaultButton) {
    ASSERT_FALSE(haveDisplay());
    QtMessageBoxes boxes;
    EXPECT_EQ(boxes.show("¿Borrar?", vbYesNo | vbQuestion | vbDefaultButton2, "Confirmar"), vbNo);
    EXPECT_EQ(boxes.show("¿Grabar?", vbYesNoCancel | vbQuestion, "Confirmar"), vbYes);
    EXPECT_EQ(boxes.show("Hecho", vbOKOnly, "Mensaje"), vbOK);
    EXPECT_EQ(boxes.show("x", vbOKCancel | vbDefaultButton2, "t"), vbCancel);
}

// Texts and titles come from data: a taxpayer number such as "<h1>BIG"
// is shown as it is written, never as markup.
TEST(QtMessageBoxes, ShowTextAsPlainText) {
    QMessageBox box;
    const auto buttons =
        prepareMessageBox(box, "RUC <h1>BIG</h1> &amp;", vbYesNo | vbDefaultButton2, "<b>t</b>");
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    EXPECT_EQ(box.text(), "RUC <h1>BIG</h1> &amp;");
    EXPECT_EQ(box.windowTitle(), "<b>t</b>");
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()), buttons.at(1).first);
    const QList<QLabel*> labels = box.findChildren<QLabel*>();
    bool found = false;
    for (QLabel* l : labels) {
        if (l->text() != box.text()) continue;
        found = true;
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
    }
    EXPECT_TRUE(found);
}

// ---- A wait for another program, in a window ------------------------------------

namespace {

// A widget that counts its paints.
struct PaintCount : QWidget {
    int paints = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
};

const QString kInsert = QStringLiteral("INSERT INTO T (x) VALUES (1)");

}  // namespace

// While a statement waits for another program the window goes on: it
// repaints, and the notice comes (the hook says when: well within three
// seconds) with a button to stop waiting; the program's timers wait for
// the statement (one that would start a statement cannot run inside the
// wait). Stopped, the statement is given up and nothing lands; the rest of
// that action is refused at once, until the program is back at its
// events. Not stopped, the statement finishes once the other lets go.
TEST(WindowDatabaseWait, TheWindowLivesAndTheUserCanStopWaiting) {
    testsupport::TempInstall inst;
    auto db = inst.open();
    db->exec(QStringLiteral("CREATE TABLE T (x INTEGER)"), {}, ExecMode::FailOnError);
    WindowDatabaseWait wait;
    ASSERT_EQ(databaseWaiter(), &wait);
    wait.noticeAfterMs = 100;
    PaintCount window;
    window.resize(200, 100);
    window.show();
    QApplication::processEvents();
    QTimer programTimer;
    programTimer.setSingleShot(true);
    programTimer.setInterval(10);
    int timerFired = 0;
    QObject::connect(&programTimer, &QTimer::timeout, [&] { ++timerFired; });

    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "waited for");
        qint64 noticeAt = -1;
        int notices = 0;
        int paintsBefore = 0;
        int timerFiredInWait = -1;
        wait.onNoticeShown = [&](QDialog* notice, qint64 elapsedMs) {
            noticeAt = elapsedMs;
            ++notices;
            ASSERT_NE(notice, nullptr);
            EXPECT_TRUE(notice->isModal());
            auto* label = notice->findChild<QLabel*>(QStringLiteral("lblEspera"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), WindowDatabaseWait::noticeText());
            auto* button = notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), QStringLiteral("Dejar de esperar"));
            paintsBefore = window.paints;
            window.update();
            programTimer.start();
            // Pressed a moment later, through the events the wait runs.
            auto* press = new QTimer(notice);
            press->setSingleShot(true);
            QObject::connect(press, &QTimer::timeout, [&, button] {
                EXPECT_GT(window.paints, paintsBefore) << "no repaint during the wait";
                timerFiredInWait = timerFired;
                if (stop) button->click();
            });
            press->start(100);
        };
        timerFired = 0;
        testsupport::HeldDatabase other(inst.dbFile(), testsupport::HeldDatabase::kRead,
                                        stop ? 900 : 500);
        ASSERT_TRUE(other.held());
        if (stop) {
            bool givenUp = false;
            try {
                Transaction t(*db);
                db->exec(kInsert, {}, ExecMode::FailOnError);
                t.commit();
            } catch (const DbWaitGivenUp&) {
                givenUp = true;
            }
            EXPECT_TRUE(givenUp);
            EXPECT_LT(other.elapsed(), 850) << "it waited on after the stop";
            EXPECT_EQ(wait.notice(), nullptr);
            // The rest of the action reads on, and does not wait again: a
            // write is given up at once, with no notice.
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);
            EXPECT_THROW(Transaction t(*db), DbWaitGivenUp);
            EXPECT_EQ(notices, 1);
            EXPECT_LT(other.elapsed(), 850);
            QTest::qWait(20);
        } else {
            Transaction t(*db);
            db->exec(kInsert, {}, ExecMode::FailOnError);
            t.commit();
            EXPECT_GE(other.elapsed(), 400);
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 1);
        }
        EXPECT_GE(noticeAt, 100);
        EXPECT_LT(noticeAt, 3000);
        EXPECT_EQ(timerFiredInWait, 0) << "a timer of the program fired inside the wait";
        QTest::qWait(50);
        EXPECT_EQ(timerFired, 1);
        EXPECT_EQ(wait.notice(), nullptr);
    }
}
