#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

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

namespace {

// A window with a field and a button, and what reached them: the field's
// text, the button's clicks (with the text the field showed then) and the
// window's activations, each marked when it came inside a wait.
struct Form : QWidget {
    QLineEdit* field = new QLineEdit(QStringLiteral("1000"), this);
    QPushButton* button = new QPushButton(QStringLiteral("Grabar"), this);
    QStringList clicks;
    int activations = 0;
    int insideWait = 0;
    Form() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] {
            clicks << field->text();
            insideWait += insideDatabaseWait();
        });
        resize(200, 100);
        show();

        activateWindow();
        QTest::qWaitForWindowActive(this);
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate) {
            ++activations;
            insideWait += insideDatabaseWait();
        }
        return QWidget::event(e);
    }
    QPoint at(QWidget* w) const { return w->mapTo(this, w->rect().center()); }
    // Through the window system's queue, as a user gives it: a click in
    // the field, all of it chosen, "2000" typed, then a click on the button.
    void retype() {
        QWindow* window = windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, at(field));
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const char c : {'2', '0', '0', '0'}) QTest::keyClick(window, c);
        QTest::mouseClick(window, Qt::LeftButton, {}, at(button));
    }
};

// Runs `f` once, `ms` after it is started, through a timer of the test's
// own that the wait does not hold back (it holds the program's QTimers).
struct After : QObject {
    std::function<void()> f;
    int id = 0;
    After(int ms, std::function<void()> run) : f(std::move(run)) { id = startTimer(ms); }
    void timerEvent(QTimerEvent*) override {
        killTimer(id);
        f();
    }
};

}  // namespace

// Keys and clicks given a window while a statement waits (under a second,
// with no notice, and through the notice's showing) reach no handler
// inside the wait, and none is lost: once the statement has ended and the
// program is back at its events they are handed over in the order given
// (the field holds what was typed when the click runs, once); so is the
// window's activation.
TEST(WindowDatabaseWait, InputGivenBeforeTheNoticeIsDeliveredInOrderAfterTheStatement) {
    testsupport::TempInstall inst;
    auto db = inst.open();
    db->exec(QStringLiteral("CREATE TABLE T (x INTEGER)"), {}, ExecMode::FailOnError);
    WindowDatabaseWait wait;
    const struct {
        const char* name;
        qint64 noticeAfterMs;
        int holdMs;
    } cases[] = {{"no notice", 5000, 700}, {"through the notice", 400, 900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        QWidget other;
        other.show();
        other.activateWindow();
        QTest::qWaitForWindowActive(&other);
        const int activationsBefore = form.activations;
        wait.noticeAfterMs = c.noticeAfterMs;
        int notices = 0;
        wait.onNoticeShown = [&](QDialog*, qint64) { ++notices; };
        testsupport::HeldDatabase holder(inst.dbFile(), testsupport::HeldDatabase::kRead, c.holdMs);
        ASSERT_TRUE(holder.held());
        After user(300, [&] {
            form.activateWindow();
            form.retype();
        });
        Transaction t(*db);
        db->exec(kInsert, {}, ExecMode::FailOnError);
        t.commit();
        EXPECT_GE(holder.elapsed(), c.holdMs - 100);
        EXPECT_EQ(notices, c.noticeAfterMs < c.holdMs ? 1 : 0);
        // Nothing yet: the action that ran the statement goes on.
        EXPECT_EQ(form.field->text(), QStringLiteral("1000"));
        EXPECT_TRUE(form.clicks.isEmpty());
        QTest::qWait(50);
        EXPECT_EQ(form.field->text(), QStringLiteral("2000"));
        EXPECT_EQ(form.clicks, QStringList{QStringLiteral("2000")});
        EXPECT_GT(form.activations, activationsBefore);
        EXPECT_EQ(form.insideWait, 0);
    }
}

// While the notice is up, a click on the window is refused as a modal
// window refuses it (the notice comes to the front) and never runs later;
// a key given the notice goes to it: Escape stops the wait.
TEST(WindowDatabaseWait, InputWhileTheNoticeIsUpGoesToItOrIsRefused) {
    testsupport::TempInstall inst;
    auto db = inst.open();
    db->exec(QStringLiteral("CREATE TABLE T (x INTEGER)"), {}, ExecMode::FailOnError);
    WindowDatabaseWait wait;
    wait.noticeAfterMs = 100;
    Form form;
    std::unique_ptr<After> user;
    bool noticeInFront = false;
    wait.onNoticeShown = [&](QDialog* notice, qint64) {
        user = std::make_unique<After>(50, [&, notice] {
            form.activateWindow();
            QTest::qWait(10);
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, form.at(form.button));
            QTest::qWait(10);
            noticeInFront = QApplication::activeWindow() == notice;
            QTest::keyClick(notice->windowHandle(), Qt::Key_Escape);
        });
    };
    testsupport::HeldDatabase holder(inst.dbFile(), testsupport::HeldDatabase::kRead, 1500);
    ASSERT_TRUE(holder.held());
    EXPECT_THROW(db->exec(kInsert, {}, ExecMode::FailOnError), DbWaitGivenUp);
    EXPECT_LT(holder.elapsed(), 1400) << "Escape did not reach the notice";
    EXPECT_TRUE(noticeInFront);
    QTest::qWait(50);
    EXPECT_TRUE(form.clicks.isEmpty());
    EXPECT_EQ(form.insideWait, 0);
}

// A stopped wait gives up the rest of its action, also after the action
// has shown a message box (a loop of its own): no statement of it waits
// again, and no second notice comes. The next action waits again.
TEST(WindowDatabaseWait, AStopLastsToTheEndOfItsActionAcrossAMessageBox) {
    testsupport::TempInstall inst;
    auto db = inst.open();
    db->exec(QStringLiteral("CREATE TABLE T (x INTEGER)"), {}, ExecMode::FailOnError);
    WindowDatabaseWait wait;
    wait.noticeAfterMs = 50;
    int notices = 0;
    wait.onNoticeShown = [&](QDialog* notice, qint64) {
        ++notices;
        notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"))->click();
    };
    testsupport::HeldDatabase holder(inst.dbFile(), testsupport::HeldDatabase::kWrite, 1500);
    ASSERT_TRUE(holder.held());
    auto insert = [&] { db->exec(kInsert, {}, ExecMode::FailOnError); };
    // The action: its first statement is stopped, it tells so in a box
    // that the user answers, and it goes on to a second statement.
    EXPECT_THROW(insert(), DbWaitGivenUp);
    QDialog box;
    QTimer::singleShot(50, &box, &QDialog::accept);
    box.exec();
    EXPECT_THROW(insert(), DbWaitGivenUp);
    EXPECT_EQ(notices, 1);
    // Back at the program's events: the next action asks again.
    QTest::qWait(20);
    EXPECT_THROW(insert(), DbWaitGivenUp);
    EXPECT_EQ(notices, 2);
    EXPECT_LT(holder.elapsed(), 1400);
}
