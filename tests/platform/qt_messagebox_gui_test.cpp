#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/db.h"
#include "platform/ui/database_wait.h"
#include "platform/ui/qt_messagebox.h"
#include "tests/support/held_database.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_install.h"
#include "tests/support/user_input.h"

using namespace platform;
using testsupport::After;
using testsupport::runInLoop;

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
        EXPECT_TRUE(QTest::qWaitForWindowActive(this));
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
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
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
// Escape given the notice stops the wait.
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

// ---- What the user gives during a wait, inside the program's own loop --------

namespace {

// A window of the program (a dialog, as the declaration's form is): a
// field and buttons whose actions each write a row (the button's name and what the field shows) in
// a scope of their own, as the program's actions do; a database error gives the action up with one
// box, a modal loop that the user answers a moment later. What it stored, the boxes it showed and
// its closings are kept, each marked when it came inside a wait.
struct Program : QDialog {
    Database& db;
    QLineEdit* field = new QLineEdit(QStringLiteral("1000"), this);
    std::map<QString, QPushButton*> buttons;
    QStringList stored, told;
    // The window active as the action's box (its database error) showed.
    QWidget* activeAtTheBox = nullptr;
    int closings = 0;
    int activations = 0;
    int insideWait = 0;
    // Run inside each action once its statement has run, before the
    // program is back at its events.
    std::function<void()> afterStatement;
    explicit Program(Database& database, const QStringList& names = {QStringLiteral("Grabar")})
        : db(database) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field);
        for (const QString& name : names) {
            auto* b = new QPushButton(name, this);
            layout->addWidget(b);
            buttons[name] = b;
            QObject::connect(b, &QPushButton::clicked, this, [this, name] { act(name); });
        }
        resize(200, 160);
        show();
        activateWindow();
        if (!QTest::qWaitForWindowActive(this)) ADD_FAILURE() << "the window is not active";
    }
    void act(const QString& name) {
        insideWait += insideDatabaseWait();
        ActionScope scope;
        try {
            db.exec(QStringLiteral("INSERT INTO T (x) VALUES ('%1')").arg(name), {},
                    ExecMode::FailOnError);
            stored << name + u':' + field->text();
            if (auto after = std::exchange(afterStatement, nullptr)) after();
        } catch (const DbError& e) {
            told << (dynamic_cast<const DbWaitGivenUp*>(&e) ? QStringLiteral("given up")
                                                            : QString::number(e.number()));
            activeAtTheBox = QApplication::activeWindow();
            QDialog box(this);
            box.setModal(true);
            QTimer::singleShot(50, &box, &QDialog::accept);
            box.exec();
        }
    }
    void closeEvent(QCloseEvent* e) override {
        ++closings;
        insideWait += insideDatabaseWait();
        QDialog::closeEvent(e);
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate) {
            ++activations;
            insideWait += insideDatabaseWait();
        }
        return QDialog::event(e);
    }
    QPushButton* button(const char* name) const { return buttons.at(QString::fromUtf8(name)); }
    void click(QWidget* w, int timestamp) { testsupport::clickAt(w, timestamp); }
    int rows() const { return db.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(); }
};

// Another program that takes the database when this connection starts a
// statement whose text starts so, until it is let go.
struct HoldAt {
    sqlite3* handle;
    QString file;
    QByteArray text;
    std::unique_ptr<testsupport::HeldDatabase> other;
    HoldAt(Database& db, QByteArray startingWith)
        : handle(db.handle()), file(db.path()), text(std::move(startingWith)) {
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &HoldAt::traced, this);
    }
    ~HoldAt() {
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        release();
    }
    void release() {
        if (other) other->release();
    }
    static int traced(unsigned, void* self, void* statement, void*) {
        auto* h = static_cast<HoldAt*>(self);
        if (!h->other &&
            QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).startsWith(h->text))
            h->other = std::make_unique<testsupport::HeldDatabase>(
                h->file, testsupport::HeldDatabase::kWrite, 30000);
        return 0;
    }
};

}  // namespace

// The program's wait over a database with a table its windows write to.
class ProgramWait : public testing::Test {
protected:
    ProgramWait() {
        db->exec(QStringLiteral("CREATE TABLE T (x TEXT)"), {}, ExecMode::FailOnError);
    }
    testsupport::TempInstall inst;
    std::unique_ptr<Database> db = inst.open();
    WindowDatabaseWait wait;
    // The wait's clock, which a test moves on past the notice's first
    // second.
    testsupport::WaitClock clock;
    void SetUp() override { wait.clock = std::ref(clock); }
};

// Another program holds the database while the user acts on the window:
// a close given before the notice (the frame's button, Alt+F4, the window
// system's request) waits with the rest and reaches the window after the
// action, as if given then; while the notice is up it is refused as a
// click is; a stop gives it up with the action. No handler runs inside the
// wait, and nothing hangs.
TEST_F(ProgramWait, AWindowClosedDuringAWaitIsClosedAfterItOrNotAtAll) {
    const struct {
        const char* name;
        bool noticeUp;
        bool stop;
        QStringList stored, told;
        int closings;
    } cases[] = {
        {"before the notice, waited for", false, false, {"Grabar:1000"}, {}, 1},
        {"before the notice, then stopped", false, true, {}, {"given up"}, 0},
        {"while the notice is up, waited for", true, false, {"Grabar:1000"}, {}, 0},
        {"while the notice is up, then stopped", true, true, {}, {"given up"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program form(*db);
        QWidget list;
        list.show();
        bool listClosedInWait = false;
        testsupport::HeldDatabase other(inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
        ASSERT_TRUE(other.held());
        wait.noticeAfterMs = c.noticeUp ? 100 : 5000;
        std::unique_ptr<After> user;
        auto close = [&] {
            form.windowHandle()->close();
            list.windowHandle()->close();
            listClosedInWait = !list.isVisible();
        };
        wait.onNoticeShown = [&](QDialog* notice, qint64) {
            user = std::make_unique<After>(50, [&, notice] {
                if (c.noticeUp) close();
                if (c.stop)
                    notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"))->click();
                else
                    other.release();
            });
        };
        std::unique_ptr<After> early;
        runInLoop(
            [&] {
                if (!c.noticeUp)
                    early = std::make_unique<After>(100, [&] {
                        close();
                        if (c.stop) {
                            wait.noticeAfterMs = 0;
                        } else {
                            other.release();
                        }
                    });
                form.click(form.button("Grabar"), 1000);
            },
            [&] { return !form.stored.isEmpty() || !form.told.isEmpty(); });
        other.release();
        EXPECT_EQ(form.stored, c.stored);
        EXPECT_EQ(form.told, c.told);
        EXPECT_EQ(form.closings, c.closings);
        EXPECT_EQ(form.isVisible(), c.closings == 0);
        EXPECT_FALSE(listClosedInWait);
        EXPECT_EQ(list.isVisible(), c.closings == 0);
        EXPECT_EQ(form.insideWait, 0);
        EXPECT_EQ(wait.notice(), nullptr);
    }
}

// The notice, stopped any way - Escape given it or the window, Return
// given it after its first second, a click on its button, its closing -
// gives the keyboard back to the window it stood over as it goes: that
// window is the active one as the action's given-up box shows.
TEST_F(ProgramWait, TheNoticeStoppedAnyWayGivesTheKeyboardBackToTheWindowUnderIt) {
    const struct {
        const char* name;
        std::function<void(Program&, QDialog*)> stop;
    } stops[] = {
        {"Escape to the notice",
         [](Program&, QDialog* n) { QTest::keyClick(n->windowHandle(), Qt::Key_Escape); }},
        {"Escape to the window",
         [](Program& p, QDialog*) { QTest::keyClick(p.windowHandle(), Qt::Key_Escape); }},
        {"Return to the notice",
         [this](Program&, QDialog* n) {
             clock.advance(1000);
             QTest::keyClick(n->windowHandle(), Qt::Key_Return);
         }},
        {"a click on its button",
         [](Program&, QDialog* n) {
             QTest::mouseClick(n->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar")),
                               Qt::LeftButton);
         }},
        {"its closing", [](Program&, QDialog* n) { n->close(); }},
    };
    for (const auto& c : stops) {
        SCOPED_TRACE(c.name);
        Program form(*db);
        testsupport::HeldDatabase other(inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
        ASSERT_TRUE(other.held());
        wait.noticeAfterMs = 100;
        std::unique_ptr<After> user;
        wait.onNoticeShown = [&](QDialog* shown, qint64) {
            user = std::make_unique<After>(50, [&, shown] {
                if (!QTest::qWaitForWindowActive(shown))
                    ADD_FAILURE() << "the notice is not active";
                c.stop(form, shown);
            });
        };
        runInLoop([&] { form.click(form.button("Grabar"), 1000); },
                  [&] { return !form.told.isEmpty(); });
        other.release();
        EXPECT_EQ(form.told, QStringList{QStringLiteral("given up")});
        EXPECT_EQ(form.activeAtTheBox, &form);
    }
}

// What the user gives while an action waits, held before the notice, is
// given up with the action when the user stops waiting: nothing of it runs
// afterwards, and the stop is told once. Waited for, it runs after the
// action in order - but for a second click of a double click on the button
// whose action waited, or Return given to it: that button was pressed once.
TEST_F(ProgramWait, WhatTheUserGaveDuringAStoppedActionGoesWithItAndAButtonPressedTwiceActsOnce) {
    const QStringList names{QStringLiteral("Grabar"), QStringLiteral("Otro")};
    const struct {
        const char* name;
        std::function<void(Program&)> user;
        bool stop;
        QStringList stored;
        QString field;
    } cases[] = {
        {"a double click",
         [](Program& p) { p.click(p.button("Grabar"), 1100); },
         false,
         {"Grabar:1000"},
         "1000"},
        {"a double click, stopped",
         [](Program& p) { p.click(p.button("Grabar"), 1100); },
         true,
         {},
         "1000"},
        {"Return on the button",
         [](Program& p) { QTest::keyClick(p.windowHandle(), Qt::Key_Return); },
         false,
         {"Grabar:1000"},
         "1000"},
        {"Return on the button, stopped",
         [](Program& p) { QTest::keyClick(p.windowHandle(), Qt::Key_Return); },
         true,
         {},
         "1000"},
        {"retyped, then Grabar",
         [](Program& p) {
             p.click(p.field, 1100);
             QTest::keyClick(p.windowHandle(), Qt::Key_A, Qt::ControlModifier);
             testsupport::typeInto(p.windowHandle(), "2000");
             p.click(p.button("Grabar"), 5000);
         },
         false,
         {"Grabar:1000", "Grabar:2000"},
         "2000"},
        {"retyped, then Grabar, stopped",
         [](Program& p) {
             p.click(p.field, 1100);
             QTest::keyClick(p.windowHandle(), Qt::Key_A, Qt::ControlModifier);
             testsupport::typeInto(p.windowHandle(), "2000");
             p.click(p.button("Grabar"), 5000);
         },
         true,
         {},
         "1000"},
        {"another button, stopped",
         [](Program& p) { p.click(p.button("Otro"), 5000); },
         true,
         {},
         "1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program form(*db, names);
        const int rowsBefore = form.rows();
        testsupport::HeldDatabase other(inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
        ASSERT_TRUE(other.held());
        wait.noticeAfterMs = 5000;
        int notices = 0;
        wait.onNoticeShown = [&](QDialog* notice, qint64) {
            ++notices;
            notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"))->click();
        };
        After user(100, [&] {
            c.user(form);
            if (c.stop)
                wait.noticeAfterMs = 0;
            else
                other.release();
        });
        runInLoop(
            [&] { form.click(form.button("Grabar"), 1000); },
            [&] { return form.stored.size() == c.stored.size() && form.told.size() == c.stop; });
        other.release();
        QTest::qWait(200);
        EXPECT_EQ(form.stored, c.stored);
        EXPECT_EQ(form.told, c.stop ? QStringList{QStringLiteral("given up")} : QStringList{});
        EXPECT_EQ(notices, c.stop ? 1 : 0);
        EXPECT_EQ(form.field->text(), c.field);
        EXPECT_EQ(form.rows() - rowsBefore, c.stored.size());
        EXPECT_EQ(form.insideWait, 0);
    }
}

// Two buttons clicked while an action waits, the wait then over: the first
// one's action waits in turn and the user stops it there. The second was
// given before that wait: it still runs once the first is told given up,
// and waits, the other program still there, with a notice of its own. One
// message.
TEST_F(ProgramWait, AnActionHeldBeforeAnotherActionsStoppedWaitStillRuns) {
    wait.noticeAfterMs = 300;
    Program form(*db, {QStringLiteral("A"), QStringLiteral("B1"), QStringLiteral("B2")});
    auto other = std::make_unique<testsupport::HeldDatabase>(
        inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
    ASSERT_TRUE(other->held());
    HoldAt atB1(*db, "INSERT INTO T (x) VALUES ('B1')");
    int notices = 0;
    // The user stops B1's wait; the other program lets go during B2's.
    wait.onNoticeShown = [&](QDialog* notice, qint64) {
        if (++notices == 1)
            notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"))->click();
        else
            atB1.release();
    };
    After user(100, [&] {
        form.click(form.button("B1"), 2000);
        form.click(form.button("B2"), 3000);
        other->release();
    });
    runInLoop([&] { form.click(form.button("A"), 1000); }, [&] { return form.stored.size() == 2; });
    EXPECT_EQ(form.stored, (QStringList{QStringLiteral("A:1000"), QStringLiteral("B2:1000")}));
    EXPECT_EQ(form.told, QStringList{QStringLiteral("given up")});
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(form.insideWait, 0);
}

// A run of keys typed while an action waits, part of it before the notice
// and part while it is up (given to the notice or to the window), reaches
// the field whole once the wait is over. Escape, wherever the keyboard
// focus is, stops the wait; what was typed goes with the action.
TEST_F(ProgramWait, KeysTypedAcrossTheNoticeReachTheFieldWholeAndEscapeAnywhereStops) {
    wait.noticeAfterMs = 300;
    const struct {
        const char* name;
        bool escapeToTheWindow;
        QStringList stored, told;
        QString field;
    } cases[] = {
        {"typed on", false, {"Grabar:1000"}, {}, "2000"},
        {"Escape given the window", true, {}, {"given up"}, "1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program form(*db);
        form.field->setFocus();
        testsupport::HeldDatabase other(inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
        ASSERT_TRUE(other.held());
        std::unique_ptr<After> user;
        wait.onNoticeShown = [&](QDialog* notice, qint64) {
            user = std::make_unique<After>(50, [&, notice] {
                QTest::keyClick(notice->windowHandle(), Qt::Key_0);
                QTest::keyClick(form.windowHandle(), Qt::Key_0);
                if (c.escapeToTheWindow)
                    QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
                else
                    other.release();
            });
        };
        After early(100, [&] {
            QTest::keyClick(form.windowHandle(), Qt::Key_A, Qt::ControlModifier);
            testsupport::typeInto(form.windowHandle(), "20");
        });
        runInLoop([&] { form.button("Grabar")->click(); },
                  [&] { return !form.stored.isEmpty() || !form.told.isEmpty(); });
        other.release();
        EXPECT_EQ(form.stored, c.stored);
        EXPECT_EQ(form.told, c.told);
        EXPECT_EQ(form.field->text(), c.field);
        EXPECT_EQ(wait.notice(), nullptr);
    }
}

// A window's shortcut typed while an action waits, at the notice or to
// the window itself, runs its command once the action is over, as it would
// have run had it been given then: a key handed over meets the window's
// shortcuts - also when the action ends with a message box of its own (a
// window of its own, as the program's boxes are), whatever its answer.
TEST_F(ProgramWait, AShortcutTypedDuringAWaitRunsItsCommandAfterIt) {
    wait.noticeAfterMs = 300;
    enum class Box { None, ByReturn, ByEscape };
    for (const Box box : {Box::None, Box::ByReturn, Box::ByEscape})
        for (const bool atTheNotice : {true, false}) {
            SCOPED_TRACE(
                std::string(atTheNotice ? "typed at the notice" : "typed to the window before it") +
                (box == Box::None       ? ""
                 : box == Box::ByReturn ? ", the action's box answered by Return"
                                        : ", the action's box answered by Escape"));
            Program form(*db, {QStringLiteral("Grabar"), QStringLiteral("Otro")});
            form.button("Otro")->setText(QStringLiteral("&Otro"));
            std::unique_ptr<After> answer;
            if (box != Box::None)
                form.afterStatement = [&] {
                    QMessageBox shown;
                    shown.setText(QStringLiteral("La declaración se grabó"));
                    shown.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
                    shown.setEscapeButton(
                        shown.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole));
                    answer = std::make_unique<After>(100, [&] {
                        QTest::keyClick(shown.windowHandle(),
                                        box == Box::ByReturn ? Qt::Key_Return : Qt::Key_Escape);
                    });
                    shown.exec();
                };
            testsupport::HeldDatabase other(inst.dbFile(), testsupport::HeldDatabase::kWrite,
                                            30000);
            ASSERT_TRUE(other.held());
            std::unique_ptr<After> user;
            wait.onNoticeShown = [&](QDialog* notice, qint64) {
                user = std::make_unique<After>(50, [&, notice] {
                    if (atTheNotice) testsupport::altKey(notice->windowHandle(), Qt::Key_O);
                    other.release();
                });
            };
            std::unique_ptr<After> early;
            if (!atTheNotice)
                early = std::make_unique<After>(
                    100, [&] { testsupport::altKey(form.windowHandle(), Qt::Key_O); });
            runInLoop([&] { form.button("Grabar")->click(); },
                      [&] { return form.stored.size() >= 2 || !form.told.isEmpty(); });
            other.release();
            EXPECT_EQ(form.stored, (QStringList{"Grabar:1000", "Otro:1000"}));
            EXPECT_EQ(form.told, QStringList{});
            EXPECT_EQ(form.field->text(), QStringLiteral("1000"));
        }
}

// ---- The rules of a wait, row by row -------------------------------------------------

namespace {

// The notice's first second, in which its button takes no key; under the
// notice: after it.
enum class At { BeforeNotice, NoticeShowing, UnderNotice, Delivery };

// A press, move or release of the left button at a point of a widget, as
// the window system gives it.
void mouseAt(QWidget* w, QPoint at, QEvent::Type type, int timestamp) {
    QWindow* window = w->window()->windowHandle();
    const QPointF local = w->mapTo(w->window(), at);
    const Qt::MouseButtons state =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    qt_handleMouseEvent(window, local, window->mapToGlobal(local.toPoint()), state, Qt::LeftButton,
                        type, {}, timestamp);
}
// A drag over the field from before its first character to past its
// last: its press, and then its moves and its release.
void pressAtTheFieldsStart(Program& p) {
    mouseAt(p.field, {2, p.field->height() / 2}, QEvent::MouseButtonPress, 7000);
}
void dragToTheFieldsEnd(Program& p) {
    for (int x : {20, 60, p.field->width() - 2})
        mouseAt(p.field, {x, p.field->height() / 2}, QEvent::MouseMove, 7050 + x);
    mouseAt(p.field, {p.field->width() - 2, p.field->height() / 2}, QEvent::MouseButtonRelease,
            7300);
}
QPushButton* stopButton(QDialog* notice) {
    return notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"));
}

}  // namespace

// Each row of the wait's rules in each moment it names, as the user gives
// it to a window whose Grabar (clicked) waits for another program: the
// field shows "1000", Grabar's letter is G (Alt+G presses it), the window
// has a second button, Otro, and a shortcut Alt+O for it. In the moment of
// delivery, "7" was typed into the field during the wait and the row's
// input comes once the statement has run, before the program is back at
// its events: what is held comes behind the "7", what passes before it.
// What the rows expect is the rules' own outcome: held (it reaches the
// window after the action), dropped or refused (never; refused brings the
// notice to the front), the wait stopped (nothing stored, the given-up
// box), passing (at once).
TEST_F(ProgramWait, TheRulesOfAWaitRowByRow) {
    using P = Program;
    using Early = std::function<void(P&)>;
    using Give = std::function<void(P&, QDialog*)>;
    auto keyTo = [](QWindow* w, Qt::Key k) { QTest::keyClick(w, k); };
    // What the user gives, before the notice (`Early`) or in the row's
    // moment (`Give`: the notice given while it is up).
    const Early clickTheField = [](P& p) { p.click(p.field, 5000); };
    const Early tabAndPressSpace = [&](P& p) {
        keyTo(p.windowHandle(), Qt::Key_Tab);
        QTest::keyPress(p.windowHandle(), Qt::Key_Space);
    };
    const Early pressAtTheStart = [](P& p) { pressAtTheFieldsStart(p); };
    const Give five = [](P& p, QDialog*) { testsupport::typeInto(p.windowHandle(), "5"); };
    const Give clickTheFieldAndFive = [&](P& p, QDialog* n) {
        clickTheField(p);
        five(p, n);
    };
    const Give altOGiven = [](P& p, QDialog*) { testsupport::altKey(p.windowHandle(), Qt::Key_O); };
    // Grabar's own letter.
    const Give altG = [](P& p, QDialog*) { testsupport::altKey(p.windowHandle(), Qt::Key_G); };
    const Give escape = [&](P& p, QDialog*) { keyTo(p.windowHandle(), Qt::Key_Escape); };
    const Give clickOtro = [](P& p, QDialog*) { p.click(p.button("Otro"), 6000); };
    // A double click selects the field's word; a click only puts its cursor.
    const Give doubleClickTheField = [](P& p, QDialog*) {
        p.click(p.field, 5000);
        p.click(p.field, 5100);
    };
    const Give spaceOnGrabar = [](P& p, QDialog*) {
        QTest::keyPress(p.windowHandle(), Qt::Key_Space);
        QTest::keyRelease(p.windowHandle(), Qt::Key_Space);
    };
    const Give releaseSpaceAtTheNotice = [](P&, QDialog* n) {
        QTest::keyRelease(n->windowHandle(), Qt::Key_Space);
    };
    const Give drag = [](P& p, QDialog*) {
        pressAtTheFieldsStart(p);
        dragToTheFieldsEnd(p);
    };
    const Give dragOn = [](P& p, QDialog*) { dragToTheFieldsEnd(p); };
    const Give close = [](P& p, QDialog*) { p.windowHandle()->close(); };
    // The window left for another, and made active again.
    QWidget elsewhere;
    const Give activate = [&](P& p, QDialog*) {
        elsewhere.show();
        elsewhere.activateWindow();
        QTest::qWait(20);
        p.activateWindow();
        QTest::qWait(20);
    };
    const Give returnToTheNotice = [&](P&, QDialog* n) {
        keyTo(n->windowHandle(), Qt::Key_Return);
    };
    const Give spaceToTheNotice = [&](P&, QDialog* n) { keyTo(n->windowHandle(), Qt::Key_Space); };
    const Give escapeToTheNotice = [&](P&, QDialog* n) {
        keyTo(n->windowHandle(), Qt::Key_Escape);
    };
    const Give clickTheNotice = [](P&, QDialog* n) { testsupport::clickAt(stopButton(n), 6000); };
    const Give closeTheNotice = [](P&, QDialog* n) { n->windowHandle()->close(); };
    const Give fiveToTheNotice = [&](P&, QDialog* n) { keyTo(n->windowHandle(), Qt::Key_5); };
    const Give spaceAndFiveToTheNotice = [&](P&, QDialog* n) {
        keyTo(n->windowHandle(), Qt::Key_Space);
        keyTo(n->windowHandle(), Qt::Key_5);
    };
    const Give grabarAgain = [&](P& p, QDialog*) {
        p.click(p.button("Grabar"), 1100);
        p.click(p.button("Grabar"), 1300);
        keyTo(p.windowHandle(), Qt::Key_Return);
        keyTo(p.windowHandle(), Qt::Key_Space);
    };
    const Give returnOnGrabar = [&](P& p, QDialog*) { keyTo(p.windowHandle(), Qt::Key_Return); };
    // Alt+G given the notice (no shortcut takes it there), then Return on
    // Grabar: the one repeats the action as the other does.
    const Give altGToTheNoticeThenReturn = [&](P& p, QDialog* n) {
        n->activateWindow();
        QTest::qWait(20);
        testsupport::altKey(n->windowHandle(), Qt::Key_G);
        p.activateWindow();
        QTest::qWait(20);
        returnOnGrabar(p, n);
    };
    const QStringList none;
    const QStringList grabar{QStringLiteral("Grabar:1000")};
    const QStringList grabarOtro{QStringLiteral("Grabar:1000"), QStringLiteral("Otro:1000")};
    const QStringList otroAfterThe7{QStringLiteral("Grabar:1000"), QStringLiteral("Otro:10007")};
    struct Walk {
        const char* row;
        At at;
        Early early;
        Give give;
        QStringList stored;
        bool stopped;
        const char* field;
        bool shown;
        bool refused;
        const char* selected;
    };
    const At before = At::BeforeNotice, showing = At::NoticeShowing, under = At::UnderNotice,
             delivery = At::Delivery;
    // clang-format off
    const Walk walks[] = {
        // row                         moment    before the notice  the row's input
        //                                       stored       stopped field  shown refused selected
        {"a key",                      before,   {},                clickTheFieldAndFive,
                                                 grabar,      false, "10005",  true, false, ""},
        {"a key",                      under,    clickTheField,     five,
                                                 grabar,      false, "10005",  true, false, ""},
        {"a key",                      delivery, {},                five,
                                                 grabar,      false, "100075", true, false, ""},
        {"a shortcut",                 before,   {},                altOGiven,
                                                 grabarOtro,  false, "1000",   true, false, ""},
        {"a shortcut",                 under,    {},                altOGiven,
                                                 grabarOtro,  false, "1000",   true, false, ""},
        {"a shortcut",                 delivery, {},                altOGiven,
                                                 grabarOtro,  false, "10007",  true, false, ""},
        {"Escape",                     before,   {},                escape,
                                                 grabar,      false, "1000",  false, false, ""},
        {"Escape",                     under,    {},                escape,
                                                 none,        true,  "1000",   true, false, ""},
        {"Escape",                     delivery, {},                escape,
                                                 grabar,      false, "10007", false, false, ""},
        {"a click",                    before,   {},                clickOtro,
                                                 grabarOtro,  false, "1000",   true, false, ""},
        {"a double click",             before,   {},                doubleClickTheField,
                                                 grabar,      false, "1000",   true, false, "1000"},
        {"a click",                    under,    {},                clickOtro,
                                                 grabar,      false, "1000",   true, true,  ""},
        {"a click",                    delivery, {},                clickOtro,
                                                 otroAfterThe7, false, "10007", true, false, ""},
        {"a release of a press dropped", before, {},                spaceOnGrabar,
                                                 grabar,      false, "1000",   true, false, ""},
        {"a release of a press held, given the notice", under, tabAndPressSpace, releaseSpaceAtTheNotice,
                                                 grabarOtro,  false, "1000",   true, false, ""},
        {"a move, with its press",     before,   {},                drag,
                                                 grabar,      false, "1000",   true, false, "1000"},
        {"a move, its press given before the notice", under, pressAtTheStart, dragOn,
                                                 grabar,      false, "1000",   true, false, "1000"},
        {"a close",                    before,   {},                close,
                                                 grabar,      false, "1000",  false, false, ""},
        {"a close",                    under,    {},                close,
                                                 grabar,      false, "1000",   true, true,  ""},
        {"a close",                    delivery, {},                close,
                                                 grabar,      false, "1000",  false, false, ""},
        {"an activation",              before,   {},                activate,
                                                 grabar,      false, "1000",   true, false, ""},
        {"an activation",              under,    {},                activate,
                                                 grabar,      false, "1000",   true, false, ""},
        {"Return to the notice",       under,    {},                returnToTheNotice,
                                                 none,        true,  "1000",   true, false, ""},
        {"Space to the notice",        under,    {},                spaceToTheNotice,
                                                 none,        true,  "1000",   true, false, ""},
        {"Escape to the notice",       under,    {},                escapeToTheNotice,
                                                 none,        true,  "1000",   true, false, ""},
        {"a click on the notice's button", under, {},               clickTheNotice,
                                                 none,        true,  "1000",   true, false, ""},
        {"the notice closed",          under,    {},                closeTheNotice,
                                                 none,        true,  "1000",   true, false, ""},
        {"another key to the notice",  under,    clickTheField,     fiveToTheNotice,
                                                 grabar,      false, "10005",  true, false, ""},
        // In the notice's first second its button takes no key: Return or
        // Space given it are the window's, the keys around them too
        // (Grabar, the waiting button, has the window's focus: Return
        // there is no new action); Escape and a click stop the wait.
        {"a key",                      showing,  clickTheField,     five,
                                                 grabar,      false, "10005",  true, false, ""},
        {"Escape",                     showing,  {},                escape,
                                                 none,        true,  "1000",   true, false, ""},
        {"Return to the notice",       showing,  {},                returnToTheNotice,
                                                 grabar,      false, "1000",   true, true,  ""},
        {"Space to the notice",        showing,  {},                spaceToTheNotice,
                                                 grabar,      false, "1000",   true, true,  ""},
        {"Space to the notice, the field focused", showing, clickTheField, spaceAndFiveToTheNotice,
                                                 grabar,      false, "1000 5", true, false, ""},
        {"Escape to the notice",       showing,  {},                escapeToTheNotice,
                                                 none,        true,  "1000",   true, false, ""},
        {"a click on the notice's button", showing, {},             clickTheNotice,
                                                 none,        true,  "1000",   true, false, ""},
        {"what repeats the action",    before,   {},                grabarAgain,
                                                 grabar,      false, "1000",   true, false, ""},
        {"what repeats the action",    under,    {},                returnOnGrabar,
                                                 grabar,      false, "1000",   true, true,  ""},
        {"a shortcut that repeats the action", before, {},          altG,
                                                 grabar,      false, "1000",   true, false, ""},
        {"a shortcut that repeats the action", under, {},           altG,
                                                 grabar,      false, "1000",   true, true,  ""},
        {"a shortcut that repeats the action, given the notice", under, {}, altGToTheNoticeThenReturn,
                                                 grabar,      false, "1000",   true, true,  ""},
    };
    // clang-format on
    const char* moments[] = {"before the notice", "the notice's first second", "under the notice",
                             "delivery"};
    for (const Walk& w : walks) {
        SCOPED_TRACE(std::string(w.row) + ", " + moments[static_cast<int>(w.at)]);
        Program form(*db, {QStringLiteral("Grabar"), QStringLiteral("Otro")});
        form.button("Grabar")->setText(QStringLiteral("&Grabar"));
        QShortcut otro(QKeySequence(Qt::ALT | Qt::Key_O), &form);
        QObject::connect(&otro, &QShortcut::activated, &form,
                         [&] { form.act(QStringLiteral("Otro")); });
        const int activationsBefore = form.activations;
        testsupport::HeldDatabase other(inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
        ASSERT_TRUE(other.held());
        const bool notice = w.at == At::UnderNotice || w.at == At::NoticeShowing;
        wait.noticeAfterMs = notice ? 200 : 5000;
        bool refused = false;
        std::unique_ptr<After> user;
        wait.onNoticeShown = [&](QDialog* notice, qint64) {
            user = std::make_unique<After>(50, [&, notice] {
                // The notice's first second over.
                if (w.at == At::UnderNotice) clock.advance(1000);
                // The window in front again, the notice behind it.
                form.activateWindow();
                QTest::qWait(20);
                w.give(form, notice);
                QTest::qWait(20);
                refused = wait.notice() && QApplication::activeWindow() == wait.notice();
                other.release();
            });
        };
        After early(100, [&] {
            if (w.early) w.early(form);
            if (w.at == At::BeforeNotice) w.give(form, nullptr);
            if (w.at == At::Delivery) {
                form.click(form.field, 5000);
                testsupport::typeInto(form.windowHandle(), "7");
                form.afterStatement = [&] { w.give(form, nullptr); };
            }
            if (!notice) other.release();
        });
        runInLoop([&] { form.click(form.button("Grabar"), 1000); },
                  [&] { return !form.stored.isEmpty() || !form.told.isEmpty(); });
        other.release();
        elsewhere.hide();
        EXPECT_EQ(form.stored, w.stored);
        EXPECT_EQ(form.told, w.stopped ? QStringList{QStringLiteral("given up")} : QStringList{});
        EXPECT_EQ(form.field->text(), QString::fromLatin1(w.field));
        EXPECT_EQ(form.isVisible(), w.shown);
        EXPECT_EQ(refused, w.refused);
        EXPECT_EQ(form.field->selectedText(), QString::fromLatin1(w.selected));
        EXPECT_EQ(form.insideWait, 0);
        if (QByteArray(w.row) == "an activation") EXPECT_GT(form.activations, activationsBefore);
        for (const char* b : {"Grabar", "Otro"}) EXPECT_FALSE(form.button(b)->isDown()) << b;
        EXPECT_EQ(wait.notice(), nullptr);
    }
}

// The waiting button pressed again in generated orders - clicks, double
// clicks, Return, Space and its letter (Alt+G), part before the notice and
// part under it - is pressed once: one save, or, the wait stopped, none and
// one given-up box, whether a click started the save, a Space (released
// once the program was back at its events) or Alt+G (whose click follows a
// moment later). No key or button outlives the wait: the next click on the
// other button acts, and no button is left drawn pressed.
TEST_F(ProgramWait, TheWaitingButtonPressedAgainInAnyOrderIsPressedOnce) {
    enum Press { Click, DoubleClick, Return, Space, AltG };
    const char* names[] = {"click", "double click", "Return", "Space", "Alt+G"};
    std::mt19937 random(95);
    for (int run = 0; run < 12; ++run) {
        const Press start = std::array{Click, Space, AltG}[random() % 3];
        std::vector<Press> presses(1 + random() % 4);
        for (Press& p : presses) p = static_cast<Press>(random() % 5);
        const size_t split = random() % (presses.size() + 1);
        const bool stop = run % 3 == 2;
        std::string order = std::string(names[start]) + " starts:";
        for (size_t i = 0; i < presses.size(); ++i)
            order += std::string(i == split ? " | " : " ") + names[presses[i]];
        SCOPED_TRACE(order + (split == presses.size() ? " |" : "") + (stop ? ", stopped" : ""));
        Program form(*db, {QStringLiteral("Grabar"), QStringLiteral("Otro")});
        form.button("Grabar")->setText(QStringLiteral("&Grabar"));
        form.button("Grabar")->setFocus();
        int timestamp = 1000;
        auto give = [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                switch (presses[i]) {
                    case DoubleClick:
                        form.click(form.button("Grabar"), timestamp += 100);
                        [[fallthrough]];
                    case Click:
                        form.click(form.button("Grabar"), timestamp += 100);
                        break;
                    case Return:
                        QTest::keyClick(form.windowHandle(), Qt::Key_Return);
                        break;
                    case Space:
                        QTest::keyClick(form.windowHandle(), Qt::Key_Space);
                        break;
                    case AltG:
                        testsupport::altKey(form.windowHandle(), Qt::Key_G);
                        break;
                }
            }
        };
        const bool underTheNotice = split < presses.size() || stop;
        testsupport::HeldDatabase other(inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
        ASSERT_TRUE(other.held());
        wait.noticeAfterMs = underTheNotice ? 200 : 5000;
        std::unique_ptr<After> user;
        wait.onNoticeShown = [&](QDialog*, qint64) {
            user = std::make_unique<After>(50, [&] {
                give(split, presses.size());
                if (stop && wait.notice())
                    stopButton(wait.notice())->click();
                else
                    other.release();
            });
        };
        // What comes before the notice is given once the save waits.
        After early(10, {});
        early.f = [&] {
            if (!insideDatabaseWait()) {
                early.id = early.startTimer(10);
                return;
            }
            give(0, split);
            if (!underTheNotice) other.release();
        };
        std::unique_ptr<After> spaceUp;
        auto begin = [&] {
            if (start == Click) form.click(form.button("Grabar"), timestamp);
            if (start == AltG) testsupport::altKey(form.windowHandle(), Qt::Key_G);
            if (start != Space) return;
            QTest::keyPress(form.windowHandle(), Qt::Key_Space);
            spaceUp = std::make_unique<After>(
                30, [&] { QTest::keyRelease(form.windowHandle(), Qt::Key_Space); });
        };
        runInLoop(begin, [&] { return !form.stored.isEmpty() || !form.told.isEmpty(); });
        other.release();
        EXPECT_EQ(form.stored, stop ? QStringList{} : QStringList{QStringLiteral("Grabar:1000")});
        EXPECT_EQ(form.told, stop ? QStringList{QStringLiteral("given up")} : QStringList{});
        for (const char* b : {"Grabar", "Otro"}) EXPECT_FALSE(form.button(b)->isDown()) << b;
        form.stored.clear();
        form.click(form.button("Otro"), timestamp + 5000);
        QTest::qWait(50);
        EXPECT_EQ(form.stored, QStringList{QStringLiteral("Otro:1000")});
        EXPECT_EQ(form.insideWait, 0);
    }
}

// Only what would press the same button or open the same row again
// repeats the waiting action: a field whose last digit starts an action
// (as the period's does), given Return before the notice, and a check box
// whose click waits, clicked again before it, take what they are given
// once the wait is over, as any input - the Return moves on from the
// field, the box is ticked and then unticked, its action given twice.
TEST_F(ProgramWait, AFieldOrACheckBoxGivenItsKeyOrClickAgainTakesItAfterTheWait) {
    for (const bool checkBox : {false, true}) {
        SCOPED_TRACE(checkBox ? "a check box clicked twice" : "Return after the field's digit");
        Program form(*db);
        // Return presses no button of the window.
        form.button("Grabar")->setAutoDefault(false);
        form.button("Grabar")->setDefault(false);
        auto* box = new QCheckBox(QStringLiteral("Caja"), &form);
        // A click at its middle falls on its caption.
        box->setFixedWidth(box->sizeHint().width());
        form.layout()->addWidget(box);
        QObject::connect(box, &QCheckBox::clicked, &form,
                         [&] { form.act(QStringLiteral("Caja")); });
        QObject::connect(form.field, &QLineEdit::textEdited, &form, [&](const QString& text) {
            if (text.endsWith(u'4')) form.act(QStringLiteral("Campo"));
        });
        QObject::connect(form.field, &QLineEdit::returnPressed, &form, [&] { box->setFocus(); });
        form.field->setFocus();
        form.field->end(false);
        testsupport::HeldDatabase other(inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
        ASSERT_TRUE(other.held());
        wait.noticeAfterMs = 5000;
        After again(100, [&] {
            if (checkBox)
                form.click(box, 3000);
            else
                QTest::keyClick(form.windowHandle(), Qt::Key_Return);
            other.release();
        });
        runInLoop(
            [&] {
                if (checkBox)
                    form.click(box, 1000);
                else
                    QTest::keyClick(form.windowHandle(), Qt::Key_4);
            },
            [&] { return !form.stored.isEmpty(); });
        if (checkBox) {
            EXPECT_EQ(form.stored, (QStringList{"Caja:1000", "Caja:1000"}));
            EXPECT_FALSE(box->isChecked());
        } else {
            EXPECT_EQ(form.stored, QStringList{"Campo:10004"});
            EXPECT_FALSE(form.field->hasFocus()) << "the Return did not move on";
        }
        EXPECT_EQ(form.told, QStringList{});
        EXPECT_EQ(form.insideWait, 0);
    }
}

// An action that a timer of the program starts (as the period's pause
// does), not a click or a key: nothing repeats it. Return on the button
// clicked before it, given during its wait before the notice or under it,
// is an ordinary key: held, and handed over after the wait, where that
// button acts once.
TEST_F(ProgramWait, AnActionATimerStartedHasNoButtonThatRepeatsIt) {
    for (const bool underTheNotice : {false, true}) {
        SCOPED_TRACE(underTheNotice ? "under the notice" : "before the notice");
        Program form(*db);
        HoldAt atPause(*db, "INSERT INTO T (x) VALUES ('Pausa')");
        QTimer pause;
        pause.setSingleShot(true);
        pause.setInterval(50);
        std::unique_ptr<After> user;
        auto returnOnGrabar = [&] {
            if (underTheNotice) form.activateWindow();
            QTest::qWait(20);
            QTest::keyClick(form.windowHandle(), Qt::Key_Return);
            QTest::qWait(20);
            atPause.release();
        };
        QObject::connect(&pause, &QTimer::timeout, &form, [&] {
            if (!underTheNotice) user = std::make_unique<After>(100, returnOnGrabar);
            form.act(QStringLiteral("Pausa"));
        });
        wait.noticeAfterMs = underTheNotice ? 200 : 5000;
        wait.onNoticeShown = [&](QDialog*, qint64) {
            user = std::make_unique<After>(50, returnOnGrabar);
        };
        // Grabar's action starts the pause, as typing starts the period's.
        form.afterStatement = [&] { pause.start(); };
        runInLoop([&] { form.click(form.button("Grabar"), 1000); },
                  [&] { return form.stored.size() >= 2; });
        QTest::qWait(200);
        EXPECT_EQ(form.stored,
                  (QStringList{QStringLiteral("Grabar:1000"), QStringLiteral("Pausa:1000"),
                               QStringLiteral("Grabar:1000")}));
        EXPECT_EQ(form.told, QStringList{});
        EXPECT_EQ(form.insideWait, 0);
        EXPECT_EQ(wait.notice(), nullptr);
    }
}

// A Space pressed during a wait and released once the notice is up (given
// the notice, which has the keyboard then, or the window) or once the wait
// is over, on the waiting button or on another one, in every order: its
// release goes as its press went - the waiting button's press is no new
// action and its release goes with it; another button's press is held and
// its release with it, so that button is clicked once after the wait, or,
// the wait stopped, not at all. After the wait the next Space on the other
// button acts, and no button stays drawn pressed.
TEST_F(ProgramWait, ASpaceHeldAcrossTheNoticesShowingEndsWithItsWait) {
    enum class Release { ToTheNotice, ToTheWindow, AfterTheWait };
    const char* releases[] = {"released to the notice", "released to the window",
                              "released after the wait"};
    for (const bool onOtro : {false, true})
        for (const bool pressUnder : {false, true})
            for (const Release release :
                 {Release::ToTheNotice, Release::ToTheWindow, Release::AfterTheWait})
                for (const bool stop : {false, true}) {
                    SCOPED_TRACE(std::string(onOtro ? "Otro" : "Grabar") +
                                 (pressUnder ? ", pressed under the notice, "
                                             : ", pressed before the notice, ") +
                                 releases[static_cast<int>(release)] + (stop ? ", stopped" : ""));
                    Program form(*db, {QStringLiteral("Grabar"), QStringLiteral("Otro")});
                    QWindow* window = form.windowHandle();
                    auto press = [&] {
                        if (onOtro) QTest::keyClick(window, Qt::Key_Tab);
                        QTest::keyPress(window, Qt::Key_Space);
                    };
                    testsupport::HeldDatabase other(inst.dbFile(),
                                                    testsupport::HeldDatabase::kWrite, 30000);
                    ASSERT_TRUE(other.held());
                    wait.noticeAfterMs = 150;
                    std::unique_ptr<After> user;
                    wait.onNoticeShown = [&](QDialog* notice, qint64) {
                        user = std::make_unique<After>(30, [&, notice] {
                            if (pressUnder) press();
                            if (release == Release::ToTheNotice)
                                QTest::keyRelease(notice->windowHandle(), Qt::Key_Space);
                            if (release == Release::ToTheWindow)
                                QTest::keyRelease(window, Qt::Key_Space);
                            if (release == Release::AfterTheWait)
                                form.afterStatement = [&] {
                                    QTest::keyRelease(window, Qt::Key_Space);
                                };
                            if (stop && wait.notice())
                                stopButton(wait.notice())->click();
                            else
                                other.release();
                        });
                    };
                    After early(50, [&] {
                        if (!pressUnder) press();
                    });
                    runInLoop([&] { form.click(form.button("Grabar"), 1000); },
                              [&] { return !form.stored.isEmpty() || !form.told.isEmpty(); });
                    other.release();
                    if (stop && release == Release::AfterTheWait) {
                        QTest::keyRelease(window, Qt::Key_Space);
                        QTest::qWait(20);
                    }
                    QStringList stored;
                    if (!stop) stored << QStringLiteral("Grabar:1000");
                    if (!stop && onOtro) stored << QStringLiteral("Otro:1000");
                    EXPECT_EQ(form.stored, stored);
                    for (const char* b : {"Grabar", "Otro"})
                        EXPECT_FALSE(form.button(b)->isDown()) << b;
                    // The next Space, on the other button.
                    form.stored.clear();
                    form.button("Otro")->setFocus();
                    QTest::keyClick(window, Qt::Key_Space);
                    QTest::qWait(20);
                    EXPECT_EQ(form.stored, QStringList{QStringLiteral("Otro:1000")});
                    EXPECT_FALSE(form.button("Otro")->isDown());
                }
}

// A window opened by a click held during another window's wait takes what
// the user gives it during its own wait, in order, as if it had been
// opened directly: its Grabar waits, the user clicks its empty field and
// types "20" before the notice, or has its field and types "5" under the
// notice, and the rest after the wait: its field shows "2000" ("56"). In
// generated orders, with keys typed into the first window's field before
// its held click and after it (those after reach it once the second window
// is closed) and into the second one's before its notice, under it and
// after its wait, each field shows what was typed into it, in order.
TEST_F(ProgramWait, AWindowOpenedByAHeldClickTakesWhatItIsGivenInOrder) {
    struct Typed {
        bool byAHeldClick;
        QString mainBefore, mainAfter;  // into the first window, around its held click
        bool clickTheField;             // the second's field clicked, else focused at opening
        QString before, under, after;   // into the second, around its notice and its wait
    };
    std::vector<Typed> cases;
    for (const bool held : {false, true}) {
        cases.push_back({held, {}, {}, true, "20", {}, "00"});
        cases.push_back({held, {}, {}, false, {}, "5", "6"});
    }
    std::mt19937 random(95);
    auto digits = [&](int most) {
        QString text;
        for (int n = static_cast<int>(random() % (most + 1)); n > 0; --n)
            text += QChar(u'0' + static_cast<char16_t>(random() % 10));
        return text;
    };
    for (int run = 0; run < 6; ++run) {
        Typed t{true, digits(2), digits(2), false, digits(2), digits(2), digits(2)};
        if (t.before + t.under + t.after == QString()) t.after = QStringLiteral("9");
        cases.push_back(t);
    }
    for (const Typed& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1: [%2] click [%3]; %4[%5] notice [%6] wait [%7]")
                         .arg(c.byAHeldClick ? "opened by a held click" : "opened directly",
                              c.mainBefore, c.mainAfter,
                              c.clickTheField ? "the field clicked, " : "", c.before, c.under,
                              c.after)
                         .toStdString());
        Program main(*db, {QStringLiteral("Grabar"), QStringLiteral("Abrir")});
        main.field->clear();
        main.field->setFocus();
        QPushButton* abrir = main.button("Abrir");
        QObject::disconnect(abrir, nullptr, &main, nullptr);
        std::unique_ptr<testsupport::HeldDatabase> other;
        std::vector<std::unique_ptr<After>> script;
        auto then = [&](int ms, std::function<void()> f) {
            script.push_back(std::make_unique<After>(ms, std::move(f)));
        };
        QString shown;
        QStringList stored;
        bool done = false;
        QObject::connect(abrir, &QPushButton::clicked, &main, [&] {
            Program second(*db);
            second.setModal(true);
            second.field->clear();
            if (!c.clickTheField) second.field->setFocus();
            const bool notice = !c.under.isEmpty();
            wait.noticeAfterMs = notice ? 300 : 5000;
            // Its Grabar waits for the other program; what the user gives
            // it during the wait, and after.
            auto typeInto = [&](const QString& text) {
                testsupport::typeInto(second.windowHandle(), text.toLatin1().constData());
            };
            wait.onNoticeShown = [&](QDialog*, qint64) {
                then(50, [&] {
                    typeInto(c.under);
                    other->release();
                });
            };
            second.afterStatement = [&] {
                then(50, [&] {
                    typeInto(c.after);
                    then(100, [&] { second.accept(); });
                });
            };
            then(50, [&] {
                other = std::make_unique<testsupport::HeldDatabase>(
                    inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
                then(100, [&, notice] {
                    if (c.clickTheField) second.click(second.field, 8000);
                    typeInto(c.before);
                    if (!notice) other->release();
                });
                if (c.clickTheField)
                    second.click(second.button("Grabar"), 7000);
                else
                    second.button("Grabar")->click();
            });
            second.exec();
            wait.onNoticeShown = nullptr;
            shown = second.field->text();
            stored = second.stored;
            done = true;
        });
        if (c.byAHeldClick) {
            other = std::make_unique<testsupport::HeldDatabase>(
                inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
            ASSERT_TRUE(other->held());
            wait.noticeAfterMs = 5000;
            After user(100, [&] {
                testsupport::typeInto(main.windowHandle(), c.mainBefore.toLatin1().constData());
                main.click(abrir, 2000);
                main.click(main.field, 3000);
                testsupport::typeInto(main.windowHandle(), c.mainAfter.toLatin1().constData());
                other->release();
            });
            runInLoop([&] { main.button("Grabar")->click(); }, [&] { return done; });
        } else {
            runInLoop([&] { main.click(abrir, 2000); }, [&] { return done; });
        }
        if (other) other->release();
        EXPECT_EQ(shown, c.before + c.under + c.after);
        EXPECT_EQ(stored, QStringList{QStringLiteral("Grabar:")});
        EXPECT_EQ(main.field->text(), c.mainBefore + c.mainAfter);
        EXPECT_EQ(main.stored,
                  c.byAHeldClick ? QStringList{QStringLiteral("Grabar:")} : QStringList{});
        EXPECT_EQ(main.insideWait, 0);
    }
}

// ---- Keys as a keyboard gives them -------------------------------------------------------

namespace {

// When, during Grabar's wait, the user gives the window (or the notice)
// its keys.
enum class During { BeforeNotice, NoticeShowing, UnderNotice };

// A modifier key pressed and released on its own.
void modifierAlone(QWindow* window, Qt::Key key, Qt::KeyboardModifier modifier) {
    qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifier);
}

}  // namespace

// Grabar (clicked, its letter G) waits for another program; the user gives
// its letter again as a keyboard gives it - Alt's own press, G, G's
// release, Alt's release - to the window or to the notice, before the
// notice, in its first second or after it, with Shift or Control pressed
// and released on their own before it: a modifier key is no input of its
// own, so that letter is Grabar given again, no new action: one save. A
// change typed between makes the second Alt+G a save of its own.
TEST_F(ProgramWait, AWaitingCommandsLetterGivenAsAKeyboardGivesItIsNoNewAction) {
    using P = Program;
    const auto altG = [](P& p, QDialog*) { testsupport::chord(p.windowHandle(), Qt::Key_G); };
    const auto altGToTheNotice = [](P&, QDialog* n) {
        testsupport::chord(n->windowHandle(), Qt::Key_G);
    };
    const auto shiftControlThenAltG = [&](P& p, QDialog* n) {
        modifierAlone(p.windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
        modifierAlone(p.windowHandle(), Qt::Key_Control, Qt::ControlModifier);
        altG(p, n);
    };
    const auto typedThenAltG = [&](P& p, QDialog* n) {
        p.click(p.field, 5000);
        qt_handleKeyEvent(p.windowHandle(), QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        qt_handleKeyEvent(p.windowHandle(), QEvent::KeyRelease, Qt::Key_End, Qt::NoModifier);
        testsupport::typeInto(p.windowHandle(), "5");
        altG(p, n);
    };
    const QStringList once{QStringLiteral("Grabar:1000")};
    const struct {
        const char* name;
        During during;
        std::function<void(P&, QDialog*)> give;
        QStringList stored;
    } cases[] = {
        {"Alt+G before the notice", During::BeforeNotice, altG, once},
        {"Shift and Control alone, then Alt+G, before the notice", During::BeforeNotice,
         shiftControlThenAltG, once},
        {"Alt+G in the notice's first second", During::NoticeShowing, altG, once},
        {"Alt+G under the notice", During::UnderNotice, altG, once},
        {"Alt+G given the notice in its first second", During::NoticeShowing, altGToTheNotice,
         once},
        {"Alt+G given the notice", During::UnderNotice, altGToTheNotice, once},
        {"Shift and Control alone, then Alt+G, under the notice", During::UnderNotice,
         shiftControlThenAltG, once},
        {"5 typed, then Alt+G",
         During::BeforeNotice,
         typedThenAltG,
         {QStringLiteral("Grabar:1000"), QStringLiteral("Grabar:10005")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program form(*db, {QStringLiteral("Grabar"), QStringLiteral("Otro")});
        form.button("Grabar")->setText(QStringLiteral("&Grabar"));
        testsupport::HeldDatabase other(inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
        ASSERT_TRUE(other.held());
        const bool notice = c.during != During::BeforeNotice;
        wait.noticeAfterMs = notice ? 200 : 5000;
        std::unique_ptr<After> user;
        wait.onNoticeShown = [&](QDialog* shown, qint64) {
            user = std::make_unique<After>(50, [&, shown] {
                if (c.during == During::UnderNotice) clock.advance(1000);
                c.give(form, shown);
                QTest::qWait(20);
                other.release();
            });
        };
        After early(100, [&] {
            if (notice) return;
            c.give(form, nullptr);
            other.release();
        });
        runInLoop([&] { form.click(form.button("Grabar"), 1000); },
                  [&] { return form.stored.size() >= c.stored.size() || !form.told.isEmpty(); });
        QTest::qWait(200);
        other.release();
        EXPECT_EQ(form.stored, c.stored);
        EXPECT_EQ(form.told, QStringList{});
        EXPECT_EQ(form.rows(), c.stored.size());
        EXPECT_EQ(form.insideWait, 0);
        EXPECT_EQ(wait.notice(), nullptr);
        db->exec(QStringLiteral("DELETE FROM T"), {}, ExecMode::FailOnError);
    }
}

// A dialog whose default button, Aceptar, writes a row; its field and a
// drop-down list take no Return, so Return given either presses Aceptar.
// Aceptar pressed - by Return (from the field, the list or the button
// itself), by its letter (Alt+A, the list with the focus, as in the import
// window) or by a click - waits for another program. Given during the
// wait, whatever would press Aceptar again is no new action: Return or
// keypad Enter given the dialog (to the widget with the focus, before the
// notice or under it, or to the notice in its first second), Alt+A, and
// these after a lock key or Alt pressed on their own. After a Tab or a
// digit, the next Return is a press of its own.
TEST_F(ProgramWait, TheDefaultButtonPressedAnyWayIsPressedOnceDuringItsWait) {
    using P = Program;
    enum Focus { Field, List, Button };
    using Give = std::function<void(P&, QDialog*)>;
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return [k, mods](P& p, QDialog*) { QTest::keyClick(p.windowHandle(), k, mods); };
    };
    const auto then = [](Give first, Give second) {
        return [first, second](P& p, QDialog* n) {
            first(p, n);
            second(p, n);
        };
    };
    const Give returnKey = key(Qt::Key_Return);
    const Give altA = [](P& p, QDialog*) { testsupport::chord(p.windowHandle(), Qt::Key_A); };
    const Give clickAceptar = [](P& p, QDialog*) { p.click(p.button("Aceptar"), 1000); };
    const Give returnToTheNotice = [](P&, QDialog* n) {
        QTest::keyClick(n->windowHandle(), Qt::Key_Return);
    };
    const Give altAlone = [](P& p, QDialog*) {
        modifierAlone(p.windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    };
    const QStringList once{QStringLiteral("Aceptar:1000")};
    const QStringList twice{QStringLiteral("Aceptar:1000"), QStringLiteral("Aceptar:1000")};
    struct Case {
        std::string name;
        Focus focus;
        Give press;  // what presses Aceptar first
        During during;
        Give give;
        QStringList stored;
    };
    std::vector<Case> cases;
    // Generated: each way of pressing it, each way of pressing it again.
    const struct {
        const char* name;
        Focus focus;
        Give press;
    } presses[] = {
        {"Return on the field", Field, returnKey},
        {"Return on the list", List, returnKey},
        {"Alt+A, the list with the focus", List, altA},
        {"a click", Field, clickAceptar},
    };
    const struct {
        const char* name;
        During during;
        Give give;
    } again[] = {
        {"Return", During::BeforeNotice, returnKey},
        {"keypad Enter", During::BeforeNotice, key(Qt::Key_Enter, Qt::KeypadModifier)},
        {"Alt+A", During::BeforeNotice, altA},
        {"Caps Lock, then Return", During::BeforeNotice, then(key(Qt::Key_CapsLock), returnKey)},
        {"Return to the dialog under the notice", During::UnderNotice, returnKey},
        {"Return to the notice in its first second", During::NoticeShowing, returnToTheNotice},
        {"Caps Lock, then Return, in the notice's first second", During::NoticeShowing,
         then(key(Qt::Key_CapsLock), returnKey)},
    };
    for (const auto& p : presses)
        for (const auto& a : again)
            cases.push_back({std::string(p.name) + ", then " + a.name, p.focus, p.press, a.during,
                             a.give, once});
    const Case more[] = {
        {"Alt+A, then Num Lock, then Enter", List, altA, During::BeforeNotice,
         then(key(Qt::Key_NumLock), key(Qt::Key_Enter, Qt::KeypadModifier)), once},
        {"Return on the field, then Scroll Lock and Alt alone, then Return", Field, returnKey,
         During::BeforeNotice, then(then(key(Qt::Key_ScrollLock), altAlone), returnKey), once},
        {"Return on the button, then Return", Button, returnKey, During::BeforeNotice, returnKey,
         once},
        {"Return on the button, then Caps Lock, then Return", Button, returnKey,
         During::BeforeNotice, then(key(Qt::Key_CapsLock), returnKey), once},
        {"Return on the field, then Return in the notice's first second", Field, returnKey,
         During::NoticeShowing, returnKey, once},
        {"Alt+A, then Return in the notice's first second", List, altA, During::NoticeShowing,
         returnKey, once},
        {"Return on the field, then Tab, then Return", Field, returnKey, During::BeforeNotice,
         then(key(Qt::Key_Tab), returnKey), twice},
        {"Alt+A, then Tab, then Return", List, altA, During::BeforeNotice,
         then(key(Qt::Key_Tab), returnKey), twice},
        {"Return on the field, then 5, then Return",
         Field,
         returnKey,
         During::BeforeNotice,
         then(key(Qt::Key_5), returnKey),
         {QStringLiteral("Aceptar:1000"), QStringLiteral("Aceptar:10005")}},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program form(*db, {QStringLiteral("Aceptar")});
        form.button("Aceptar")->setText(QStringLiteral("&Aceptar"));
        auto* list = new QComboBox(&form);
        list->addItems({QStringLiteral("C:"), QStringLiteral("D:")});
        form.layout()->addWidget(list);
        form.button("Aceptar")->setDefault(true);
        QWidget* focus[] = {form.field, list, form.button("Aceptar")};
        focus[c.focus]->setFocus();
        form.field->setCursorPosition(4);
        testsupport::HeldDatabase other(inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
        ASSERT_TRUE(other.held());
        const bool notice = c.during != During::BeforeNotice;
        wait.noticeAfterMs = notice ? 100 : 5000;
        std::unique_ptr<After> user;
        wait.onNoticeShown = [&](QDialog* shown, qint64) {
            user = std::make_unique<After>(50, [&, shown] {
                if (c.during == During::UnderNotice) clock.advance(1000);
                c.give(form, shown);
                QTest::qWait(20);
                other.release();
            });
        };
        // Before the notice: once the action waits (a letter clicks its
        // button a moment after it is given).
        After early(10, {});
        early.f = [&] {
            if (notice) return;
            if (!insideDatabaseWait()) {
                early.id = early.startTimer(10);
                return;
            }
            c.give(form, nullptr);
            other.release();
        };
        runInLoop([&] { c.press(form, nullptr); },
                  [&] { return form.stored.size() >= c.stored.size() || !form.told.isEmpty(); });
        QTest::qWait(200);
        other.release();
        EXPECT_EQ(form.stored, c.stored);
        EXPECT_EQ(form.told, QStringList{});
        EXPECT_EQ(form.rows(), c.stored.size());
        EXPECT_EQ(form.insideWait, 0);
        EXPECT_EQ(wait.notice(), nullptr);
        db->exec(QStringLiteral("DELETE FROM T"), {}, ExecMode::FailOnError);
    }
}

// Grabar waits; the user gives Validar's letter and then Salir's (Alt+A,
// Alt+S, as a keyboard gives them) before the notice or to the notice.
// After the save, Validar opens its window; Salir, given the form, waits
// until that window is closed, and then closes the form: no window of a
// closed form stands.
TEST_F(ProgramWait, AKeyHeldForAWindowWaitsForTheWindowAHeldKeyOpenedOverIt) {
    for (const bool toTheNotice : {false, true}) {
        SCOPED_TRACE(toTheNotice ? "given the notice" : "given the form before the notice");
        Program form(
            *db, {QStringLiteral("Grabar"), QStringLiteral("Validar"), QStringLiteral("Salir")});
        form.button("Grabar")->setText(QStringLiteral("&Grabar"));
        form.button("Validar")->setText(QStringLiteral("V&alidar"));
        form.button("Salir")->setText(QStringLiteral("&Salir"));
        for (const char* b : {"Validar", "Salir"})
            QObject::disconnect(form.button(b), nullptr, &form, nullptr);
        QStringList events;
        QObject::connect(form.button("Validar"), &QPushButton::clicked, &form, [&] {
            events << QStringLiteral("Validar opened");
            QDialog validar(&form);
            validar.setModal(true);
            After close(400, [&] {
                events << (form.isVisible() ? QStringLiteral("Validar closed over the form")
                                            : QStringLiteral("Validar closed, no form"));
                validar.accept();
            });
            validar.exec();
        });
        QObject::connect(form.button("Salir"), &QPushButton::clicked, &form, [&] {
            events << QStringLiteral("Salir");
            form.close();
        });
        testsupport::HeldDatabase other(inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
        ASSERT_TRUE(other.held());
        wait.noticeAfterMs = toTheNotice ? 200 : 5000;
        auto give = [&](QWindow* to) {
            testsupport::chord(to, Qt::Key_A);
            testsupport::chord(to, Qt::Key_S);
        };
        std::unique_ptr<After> user;
        wait.onNoticeShown = [&](QDialog* shown, qint64) {
            user = std::make_unique<After>(50, [&, shown] {
                give(shown->windowHandle());
                other.release();
            });
        };
        After early(100, [&] {
            if (toTheNotice) return;
            give(form.windowHandle());
            other.release();
        });
        runInLoop([&] { form.click(form.button("Grabar"), 1000); },
                  [&] { return events.contains(QStringLiteral("Salir")); });
        other.release();
        EXPECT_EQ(form.stored, QStringList{QStringLiteral("Grabar:1000")});
        EXPECT_EQ(events, (QStringList{QStringLiteral("Validar opened"),
                                       QStringLiteral("Validar closed over the form"),
                                       QStringLiteral("Salir")}));
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.insideWait, 0);
    }
}

// The notice's first second, in which Return given it is the window's,
// counts from when it is first drawn: the notice drawn late (the wait's
// clock 1.5 s on when it first paints), Return given it 50 ms after is
// Grabar's Return again - no stop, one save -; a second after it is
// drawn, Return stops the wait.
TEST_F(ProgramWait, TheNoticesFirstSecondCountsFromWhenItIsDrawn) {
    for (const bool aSecondAfter : {false, true}) {
        SCOPED_TRACE(aSecondAfter ? "a second after it is drawn" : "as it is drawn");
        Program form(*db);
        form.button("Grabar")->setFocus();
        testsupport::HeldDatabase other(inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
        ASSERT_TRUE(other.held());
        wait.noticeAfterMs = 200;
        std::unique_ptr<After> user;
        wait.onNoticeShown = [&](QDialog* shown, qint64) {
            // Not drawn yet: its window is still to be shown on screen.
            clock.advance(1500);
            user = std::make_unique<After>(50, [&, shown] {
                if (aSecondAfter) clock.advance(1000);
                QTest::keyClick(shown->windowHandle(), Qt::Key_Return);
                QTest::qWait(20);
                other.release();
            });
        };
        runInLoop([&] { QTest::keyClick(form.windowHandle(), Qt::Key_Return); },
                  [&] { return !form.stored.isEmpty() || !form.told.isEmpty(); });
        other.release();
        EXPECT_EQ(form.stored,
                  aSecondAfter ? QStringList{} : QStringList{QStringLiteral("Grabar:1000")});
        EXPECT_EQ(form.told,
                  aSecondAfter ? QStringList{QStringLiteral("given up")} : QStringList{});
        EXPECT_EQ(form.insideWait, 0);
        db->exec(QStringLiteral("DELETE FROM T"), {}, ExecMode::FailOnError);
    }
}

// A notice that the window system never draws takes no key, however long
// it has been shown: the user sees none. Return given it 1.5 s or 5 s
// after it showed is Grabar's again, Escape half a second or 5 s after is
// the window's, handed over after the wait: no stop, one save (and the
// window closed by its Escape).
TEST_F(ProgramWait, ANoticeNeverDrawnTakesNoKey) {
    // Eats the notice's paints (its window's and its widgets') before the
    // wait sees them.
    struct NoPaint : QObject {
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() != QEvent::Paint) return false;
            const QObject* top = o->isWidgetType() ? static_cast<QWidget*>(o)->window() : o;
            return top->objectName().startsWith(QLatin1String("DatabaseWaitNotice"));
        }
    } noPaint;
    qApp->installEventFilter(&noPaint);
    const struct {
        Qt::Key key;
        qint64 after;
    } rows[] = {{Qt::Key_Return, 1500},
                {Qt::Key_Return, 5000},
                {Qt::Key_Escape, 500},
                {Qt::Key_Escape, 5000}};
    for (const auto& [key, after] : rows) {
        SCOPED_TRACE((key == Qt::Key_Escape ? "Escape " : "Return ") + std::to_string(after));
        Program form(*db);
        form.button("Grabar")->setFocus();
        testsupport::HeldDatabase other(inst.dbFile(), testsupport::HeldDatabase::kWrite, 30000);
        ASSERT_TRUE(other.held());
        wait.noticeAfterMs = 200;
        std::unique_ptr<After> user;
        wait.onNoticeShown = [&](QDialog* shown, qint64) {
            user = std::make_unique<After>(50, [&, shown] {
                clock.advance(after);
                QTest::keyClick(shown->windowHandle(), key);
                QTest::qWait(20);
                other.release();
            });
        };
        runInLoop([&] { QTest::keyClick(form.windowHandle(), Qt::Key_Return); },
                  [&] { return !form.stored.isEmpty() || !form.told.isEmpty(); });
        other.release();
        EXPECT_EQ(form.stored, QStringList{QStringLiteral("Grabar:1000")});
        EXPECT_EQ(form.told, QStringList{});
        if (key == Qt::Key_Escape)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
        db->exec(QStringLiteral("DELETE FROM T"), {}, ExecMode::FailOnError);
    }
    qApp->removeEventFilter(&noPaint);
}
