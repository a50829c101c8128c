// What the user gives while a statement waits for another program that
// holds the database, as a keyboard and a mouse give it through a real X
// server, with no window manager and under one; the wait's clock is the
// test's, moved on where it decides (but where a test runs on the wait's
// own).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "declaration/form_windows.h"
#include "imports/ui/import_window.h"
#include "platform/db.h"
#include "receipts/ui/frm61501.h"
#include "reports/ui/frm_consist.h"
#include "tests/core/held_at_statement.h"
#include "tests/shell/real_window.h"
#include "tests/support/held_database.h"

namespace {

using shelltest::hasKeyboard;
using shelltest::shownBox;
using shelltest::Steps;

// The keys that reach the program. Installed after the program's own
// filter that holds what is given during a wait, it sees a key first, as
// the window system gives it to a window; and it sees a key again where
// that filter lets it on to a widget (at once, or handed over after the
// wait).
class Reached : public QObject {
public:
    Reached() { qApp->installEventFilter(this); }
    ~Reached() override { qApp->removeEventFilter(this); }
    Reached(const Reached&) = delete;
    Reached& operator=(const Reached&) = delete;
    // Whether a key was pressed in a window since `clear` (as a key, or a
    // shortcut that the window is asked about first).
    bool pressed(Qt::Key key) const { return pressed_.contains(key); }
    void clear() { pressed_.clear(); }
    // Shift given as a mark behind what the user gave before (held behind
    // what a wait still holds for the window): true once it reached a
    // widget, that is, once all before it was handed over.
    bool marked() const { return markSeen_; }
    void mark(testsupport::XInput& user) {
        markSeen_ = false;
        user.key(Qt::Key_Shift);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride &&
            type != QEvent::KeyRelease)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->isAutoRepeat()) return false;
        const auto key = static_cast<Qt::Key>(k->key());
        if (type != QEvent::KeyRelease && watched->isWindowType()) pressed_ << key;
        if (type == QEvent::KeyRelease && watched->isWidgetType() && key == Qt::Key_Shift)
            markSeen_ = true;
        return false;
    }

private:
    QList<Qt::Key> pressed_;
    bool markSeen_ = false;
};

// The wait's clock of these tests: it stands still but where the test
// moves it on, so that a key given "0.5 s after the notice is drawn" is
// given then however slowly the machine runs.
struct StillClock {
    qint64 now = 0;
    void advance(qint64 ms) { now += ms; }
    qint64 operator()() const { return now; }
};

// When the notice is first painted, on a clock (the wait's).
class Drawn : public QObject {
public:
    Drawn(QWidget* notice, std::function<qint64()> clock) : clock_(std::move(clock)) {
        notice->installEventFilter(this);
    }
    qint64 at = -1;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && at < 0) at = clock_();
        return false;
    }

private:
    std::function<qint64()> clock_;
};

class WaitKeys : public shelltest::FormWindowTest {
protected:
    void SetUp() override {
        FormWindowTest::SetUp();
        if (!wait) return;
        reached = std::make_unique<Reached>();
        wait->clock = std::ref(clock);
        wait->onNoticeShown = [this](QDialog* notice, qint64) {
            drawn = std::make_unique<Drawn>(notice, std::cref(clock));
        };
    }
    void TearDown() override {
        if (wait) {
            wait->onNoticeShown = {};
            wait->clock = {};
        }
        release();
        reached.reset();
        FormWindowTest::TearDown();
    }

    // Another program takes the database for itself until released.
    void hold() {
        other = std::make_unique<testsupport::HeldDatabase>(
            install.root + QStringLiteral("test.mdb"), testsupport::HeldDatabase::kWrite, 60000);
        ASSERT_TRUE(other->held());
    }
    void release() {
        if (other) other->release();
        other.reset();
    }

    // The notice is up, drawn, with the keyboard.
    bool noticeUp() const {
        return wait->notice() && drawn && drawn->at >= 0 && hasKeyboard(wait->notice());
    }
    // The wait's clock set to `ms` after the notice was drawn.
    void afterDrawn(qint64 ms) { clock.advance(drawn->at + ms - clock()); }

    // A new declaration's worker dialog (Nuevo under the fees' list:
    // Recibos), a RUC typed and left with Tab while another program holds
    // the database: its check waits, its notice due a second into the
    // wait. "pe" is typed into Ap. Paterno then; `then` once it reached
    // the program.
    void typeAsTheCheckWaits(Steps& steps, std::function<void()> then) {
        openNewDeclaration(steps, QStringLiteral("122007"), [this] {
            wait->noticeAfterMs = 1000;
            clickTab(3);
        });
        steps.add(
            "the fees' list shows",
            [this] {
                return form->tabs1()->currentIndex() == 3 &&
                       clickable(form->control(QStringLiteral("CmdNuevaRazon")));
            },
            [this] { user.click(form->control(QStringLiteral("CmdNuevaRazon"))); });
        steps.add(
            "the worker dialog has the keyboard, on the RUC",
            [this] {
                worker = shown<receipts::ui::Frm61501>();
                return worker && hasKeyboard(worker) &&
                       QApplication::focusWidget() == field("TxtNum_Ruc");
            },
            [this] { user.type("10000000014"); });
        steps.add(
            "the RUC typed", [this] { return field("TxtNum_Ruc")->text() == "10000000014"; },
            [this] {
                boxes.shown.clear();
                hold();
                user.key(Qt::Key_Tab);
            });
        steps.add(
            "its check waits", [] { return platform::insideDatabaseWait(); },
            [this] {
                reached->clear();
                user.type("pe");
            });
        steps.add(
            "the first keys reached the program", [this] { return reached->pressed(Qt::Key_E); },
            std::move(then));
    }
    // Once the run's last key reached the program, the other program lets
    // go: what Ap. Paterno holds once all was handed over.
    void readTheRun(Steps& steps, QString& typed) {
        steps.add(
            "the last keys reached the program", [this] { return reached->pressed(Qt::Key_Z); },
            [this] { release(); });
        steps.add(
            "the wait is over, the dialog has the keyboard",
            [this] {
                return !platform::insideDatabaseWait() && !shownBox() && hasKeyboard(worker);
            },
            [this] { reached->mark(user); }, answerEachBox());
        steps.within(5000);
        steps.add(
            "all given was handed over",
            [this] { return reached->marked() && !shownBox() && hasKeyboard(worker); },
            [this, &typed] { typed = field("TxtDes_Pat")->text(); }, answerEachBox());
        steps.within(5000);
    }
    QLineEdit* field(const char* name) const {
        return qobject_cast<QLineEdit*>(worker->control(QLatin1String(name)));
    }

    StillClock clock;
    std::unique_ptr<Drawn> drawn;
    std::unique_ptr<testsupport::HeldDatabase> other;
    // After the program's own filters: it sees what reaches them.
    std::unique_ptr<Reached> reached;
    QPointer<receipts::ui::Frm61501> worker;
};

const QString kSaved = QStringLiteral("La declaración se grabó");

// Grabar clicked while another program holds the database: at the notice
// (up at 1.0 s of the wait), Grabar's letter or Return, before or after
// the notice's first second, counted from its drawing. Alt+G, however
// late, is Grabar given again: one save. Return in the first second goes
// to the form, to Grabar, and is no new action either: one save; after
// it, Return presses the notice's button: the wait stops, nothing is
// saved, and the given-up box says so. Whatever the box, the form has the
// keyboard once it is answered, its focus on Grabar.
TEST_F(WaitKeys, GrabarsNoticeTakesItsLetterAndReturnAsTheyCome) {
    struct Row {
        const char* name;
        Qt::Key key;
        bool alt;
        qint64 afterDrawnMs;
        int saves;
        bool givenUp;
    };
    const Row rows[] = {
        {"Alt+G 0.3 s after the notice is drawn", Qt::Key_G, true, 300, 1, false},
        {"Alt+G 1.3 s after the notice is drawn", Qt::Key_G, true, 1300, 1, false},
        {"Return 0.5 s after the notice is drawn", Qt::Key_Return, false, 500, 1, false},
        {"Return 1.1 s after the notice is drawn", Qt::Key_Return, false, 1100, 0, true},
    };
    struct Seen {
        int saves = 0;
        int givenUp = 0;
        int others = 0;
        bool back = false;
        bool onGrabar = false;
    };
    Seen seen[std::size(rows)];
    Steps steps(boxes);
    openNewDeclaration(steps, QStringLiteral("052024"), [this] { wait->noticeAfterMs = 1000; });
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const QString name = QString::fromUtf8(row.name);
        steps.add(
            name + ": Grabar shows", [this] { return formBack() && clickable(form->cmdGrabar()); },
            [this] {
                boxes.shown.clear();
                reached->clear();
                drawn.reset();
                hold();
                user.click(form->cmdGrabar());
            });
        steps.add(
            name + ": the save waits", [] { return platform::insideDatabaseWait(); },
            [this] { clock.advance(1000); });
        steps.add(
            name + ": the notice is up", [this] { return noticeUp(); },
            [this, row] {
                afterDrawn(row.afterDrawnMs);
                if (row.alt)
                    user.chord(row.key);
                else
                    user.key(row.key);
            });
        steps.add(
            name + ": the key reached the program",
            [this, row] { return reached->pressed(row.key); }, [this] { release(); });
        steps.add(
            name + ": a box has the keyboard", [this] { return boxWithKeyboard(); },
            [this] { user.key(Qt::Key_Return); });
        steps.add(
            name + ": the form has the keyboard again", [this] { return formBack(); },
            [this] { reached->mark(user); });
        steps.within(5000);
        // A save given again would show its box before the mark: it is
        // answered, and counted.
        steps.add(
            name + ": all given was handed over",
            [this] { return reached->marked() && formBack(); },
            [this, &seen, i] {
                seen[i].saves = boxes.count(kSaved);
                seen[i].givenUp = boxes.count(platform::waitGivenUpText());
                seen[i].others = boxes.shown.size() - seen[i].saves - seen[i].givenUp;
                seen[i].back = true;
                seen[i].onGrabar = QApplication::focusWidget() == form->cmdGrabar();
            },
            answerEachBox());
        steps.within(5000);
    }
    EXPECT_EQ(steps.run(), "");
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(seen[i].saves, rows[i].saves);
        EXPECT_EQ(seen[i].givenUp, rows[i].givenUp ? 1 : 0);
        EXPECT_EQ(seen[i].others, 0);
        EXPECT_TRUE(seen[i].back);
        EXPECT_TRUE(seen[i].onGrabar);
    }
}

// Grabar clicked while another program holds the database; before the
// notice, Validar's letter and Salir's (Alt+A, Alt+S) given the form as a
// keyboard gives them. After the save and its box, Validar opens its
// window over the form; Salir waits for it: the form closes only once
// that window is closed (Aceptar), and then the main window has the
// keyboard: Alt+D opens its menu.
TEST_F(WaitKeys, HeldShortcutsWaitForTheWindowTheFirstOpened) {
    bool formUnderValidar = false, formClosedAfter = false, menuOpened = false;
    Steps steps(boxes);
    openNewDeclaration(steps, QStringLiteral("052024"), [this] { wait->noticeAfterMs = 5000; });
    steps.add(
        "Grabar shows", [this] { return formBack() && clickable(form->cmdGrabar()); },
        [this] {
            boxes.shown.clear();
            hold();
            user.click(form->cmdGrabar());
        });
    steps.add(
        "the save waits", [] { return platform::insideDatabaseWait(); },
        [this] {
            reached->clear();
            user.chord(Qt::Key_A);
            user.chord(Qt::Key_S);
        });
    steps.add(
        "both letters reached the program", [this] { return reached->pressed(Qt::Key_S); },
        [this] { release(); });
    steps.add(
        "the save's box has the keyboard", [this] { return boxWithKeyboard(); },
        [this] { user.key(Qt::Key_Return); });
    steps.add(
        "Validar's window has the keyboard",
        [] { return hasKeyboard(shown<reports::FrmConsist>()); },
        [this, &formUnderValidar] {
            formUnderValidar = form->isVisible();
            user.chord(Qt::Key_A);
        });
    steps.add(
        "the main window has the keyboard again",
        [this] { return !shown<declaration::Frm619>() && hasKeyboard(frame.get()); },
        [this, &formClosedAfter] {
            formClosedAfter = true;
            user.chord(Qt::Key_D);
        });
    steps.within(5000);
    steps.add(
        "the Declaraciones menu is open", [] { return openMenu() && openMenu()->isVisible(); },
        [this, &menuOpened] {
            menuOpened = openMenu()->title() == QStringLiteral("&Declaraciones");
            user.key(Qt::Key_Escape);
        });
    EXPECT_EQ(steps.run(), "");
    EXPECT_EQ(boxes.count(QStringLiteral("La declaración se grabó")), 1);
    EXPECT_TRUE(formUnderValidar) << "the form closed before Validar's window";
    EXPECT_TRUE(formClosedAfter);
    EXPECT_TRUE(menuOpened);
}

// The perceptions' import window, opened over the main window as the
// form's list opens it, its drive list with the focus, the file of the
// period in its folder; another program holds the database after the
// import's commit, as it counts its list. Aceptar's letter and then
// Return, or Return, Caps Lock and Return again: the file is imported
// once; the window has the keyboard after each import, and the main
// window once it is closed (Alt+S).
TEST_F(WaitKeys, ALetterOrALockKeyBetweenTheKeysOfAnImportImportsOnce) {
    gsRuc = kRuc;
    gsPeriodo = QStringLiteral("201312");
    gsDirRpt = install.root + QStringLiteral("RPT/");
    const QString folder = install.root + QStringLiteral("in");
    QDir().mkpath(folder);
    declaration::DeclarationModel model;
    int imports = 0;
    model.hooks.SumaTotal = [&imports](const QString&) { ++imports; };
    imports::installImportWindows(model, *goBaseDatos);
    struct Row {
        const char* name;
        std::vector<Qt::Key> given;  // the first starts the import
        bool altFirst;
    };
    const Row rows[] = {
        {"Alt+A, then Return", {Qt::Key_A, Qt::Key_Return}, true},
        {"Return, Caps Lock, Return", {Qt::Key_Return, Qt::Key_CapsLock, Qt::Key_Return}, false}};
    struct Seen {
        int imports = -1;
        QStringList told;
    };
    Seen seen[std::size(rows)];
    QPointer<imports::ImportWindow> window;
    std::unique_ptr<coretest::HoldAtStatement> atCount;
    Steps steps(boxes);
    steps.add(
        "the main window has the keyboard", [this] { return hasKeyboard(frame.get()); },
        [] { declaration::openFormWindow(QStringLiteral("frmTranPercep")); });
    steps.add(
        "the import window shows", [&] { return (window = shown<imports::ImportWindow>()); },
        [&] {
            QFile file(folder + QLatin1Char('/') + window->importFileName());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("20500000008|0001|1|15/03/2013|10|01|F001|456|10/03/2013|100.00|\r\n");
            file.close();
            // The folder chosen, and the drive list given the focus.
            window->setFolder(folder);
            window->Drive1->setFocus();
        });
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const QString name = QString::fromUtf8(row.name);
        steps.add(
            name + ": the window has the keyboard",
            [&] {
                return !shownBox() && hasKeyboard(window) &&
                       QApplication::focusWidget() == window->Drive1 && !window->running();
            },
            [&, row] {
                imports = 0;
                boxes.shown.clear();
                // Each row imports the file's line anew.
                for (const char* table : {"TMPF985PERDET", "TMPF985PERCAB"})
                    install.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
                // Where the import counts its list after its commit: nothing
                // of it runs the program's events after that wait.
                atCount = std::make_unique<coretest::HoldAtStatement>(
                    goBaseDatos->handle(), goBaseDatos->path(),
                    QByteArray("SELECT count(*) FROM ("));
                if (row.altFirst)
                    user.chord(row.given.front());
                else
                    user.key(row.given.front());
            });
        steps.add(
            name + ": the import waits",
            [&] { return platform::insideDatabaseWait() && atCount->held(); },
            [this, row] {
                reached->clear();
                for (size_t k = 1; k < row.given.size(); ++k) user.key(row.given[k]);
            });
        steps.add(
            name + ": the keys reached the program",
            [this, row] { return reached->pressed(row.given.back()); }, [&] { atCount.reset(); });
        steps.add(
            name + ": the import is over, its window has the keyboard",
            [&] {
                return !platform::insideDatabaseWait() && !window->running() && !shownBox() &&
                       hasKeyboard(window);
            },
            [this] { reached->mark(user); }, answerEachBox());
        steps.add(
            name + ": what was held was handed over",
            [&] {
                return reached->marked() && !shownBox() && !window->running() &&
                       hasKeyboard(window);
            },
            [&, i, row] {
                seen[i] = {imports, boxes.shown};
                // The lock as it was.
                if (row.given.size() > 2) user.key(Qt::Key_CapsLock);
            },
            answerEachBox());
    }
    steps.add(
        "the import window has the keyboard", [&] { return !shownBox() && hasKeyboard(window); },
        [this] { user.chord(Qt::Key_S); });
    bool back = false;
    steps.add(
        "the main window has the keyboard again",
        [&] { return !window && hasKeyboard(frame.get()); }, [&] { back = true; });
    steps.within(5000);
    EXPECT_EQ(steps.run(), "");
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(seen[i].imports, 1) << seen[i].told.join(QLatin1String(" | ")).toStdString();
    }
    EXPECT_TRUE(back);
    for (const char* name : {"frmTransferencia", "frmTranPer", "frmTranPercep", "frmImpTercera"})
        declaration::unregisterFormWindow(QLatin1String(name));
}

// The worker dialog's RUC check waits (typeAsTheCheckWaits): "pe" typed
// into Ap. Paterno before the notice shows, " rez" half a second after it
// is drawn (in its first second), and the other program lets go. The run
// arrives whole and in order in Ap. Paterno; nothing stops the wait, and
// no box shows.
TEST_F(WaitKeys, ARunTypedAcrossTheNoticesShowingArrivesWhole) {
    QString typed;
    Steps steps(boxes);
    typeAsTheCheckWaits(steps, [this] { clock.advance(1000); });
    steps.add(
        "the notice is up", [this] { return noticeUp(); },
        [this] {
            afterDrawn(500);
            user.key(Qt::Key_Space);
            user.type("rez");
        });
    readTheRun(steps, typed);
    EXPECT_EQ(steps.run(), "");
    EXPECT_EQ(typed.toStdString(), "PE REZ");
    EXPECT_EQ(boxes.shown.join(QLatin1String(" | ")).toStdString(), "");
}

// The same run with the notice drawn late, on the wait's own clock: as the
// notice shows, the program is kept from its events for 3 s (a busy
// machine). Meanwhile the server shows the notice and gives it the
// keyboard (as a window manager does as it maps a window; with none, the
// program's own activation would, back at its events), and " rez" is typed
// at it. Back at its events, the program draws the notice, 3 s after it
// showed it, and reads the keys right after: in the notice's first second.
// The run arrives whole in Ap. Paterno; nothing stops the wait, and no box
// shows.
TEST_F(WaitKeys, ARunTypedAcrossANoticeDrawnLateArrivesWhole) {
    constexpr qint64 kProgramHeldMs = 3000;
    QString typed;
    bool typedAtTheNotice = false;
    QElapsedTimer sinceShown;
    std::unique_ptr<Drawn> drawnLate;
    wait->clock = {};
    wait->onNoticeShown = [&](QDialog* notice, qint64) {
        sinceShown.start();
        drawnLate = std::make_unique<Drawn>(notice, [&] { return sinceShown.elapsed(); });
        QElapsedTimer bound;
        bound.start();
        while (!user.mapped(notice) && bound.elapsed() < 10000) QThread::msleep(5);
        if (!user.hasInputFocus(notice)) user.giveInputFocus(notice);
        typedAtTheNotice = user.hasInputFocus(notice);
        user.key(Qt::Key_Space);
        user.type("rez");
        while (sinceShown.elapsed() < kProgramHeldMs) QThread::msleep(10);
    };
    Steps steps(boxes);
    typeAsTheCheckWaits(steps, {});
    readTheRun(steps, typed);
    EXPECT_EQ(steps.run(), "");
    wait->onNoticeShown = {};
    EXPECT_TRUE(typedAtTheNotice) << "the server gave the notice no keyboard";
    ASSERT_TRUE(drawnLate);
    EXPECT_GE(drawnLate->at, kProgramHeldMs);
    EXPECT_EQ(typed.toStdString(), "PE REZ");
    EXPECT_EQ(boxes.shown.join(QLatin1String(" | ")).toStdString(), "");
}

}  // namespace
