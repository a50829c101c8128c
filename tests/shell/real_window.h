// The program's windows under a real X server (the test program's own
// Xvfb, with a window manager or none; tests/support/mains/main_x11.cpp):
// the main window over a host installation made in code, as the program
// composes it, the user's keys and clicks given through the server
// (XTEST), and the real message boxes, each counted. A test is a list of
// steps, each taken from a timer of the test's own once its condition
// holds, in the program's own loop: the windows run their own loops (a
// modal window, a box, a wait for the database) while the user acts.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimerEvent>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "declaration/answers.h"
#include "declaration/ui/frm619.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/ui/database_wait.h"
#include "platform/ui/qt_messagebox.h"
#include "shell/main_window.h"
#include "shell/program_windows.h"
#include "tests/shell/installation_fixture.h"
#include "tests/support/updated_install.h"
#include "tests/support/x11/x_input.h"

namespace shelltest {

// The program's message boxes, each the real one on the screen, counted.
// Past `limit` boxes in a test, a box is counted and answered with its
// default at once without showing: a box that comes back after every
// answer ends its test with its count, not never.
class CountedBoxes : public platform::QtMessageBoxes {
public:
    CountedBoxes() { platform::setMessages(this); }
    ~CountedBoxes() override { platform::setMessages(nullptr); }
    CountedBoxes(const CountedBoxes&) = delete;
    CountedBoxes& operator=(const CountedBoxes&) = delete;

    int show(const QString& prompt, int style, const QString& title) override {
        shown << prompt;
        ++total;
        if (quiet || shown.size() > limit) return platform::msgDefaultResult(style);
        // Titled as the program titles them (shell/main.cpp).
        return QtMessageBoxes::show(prompt, style,
                                    title.isEmpty() ? QStringLiteral("Zelmora") : title);
    }
    // How many boxes said `prompt` (or began with it).
    int count(const QString& prompt) const {
        int n = 0;
        for (const QString& s : shown) n += s.startsWith(prompt);
        return n;
    }

    QStringList shown;
    // Every box of the test, `shown` cleared or not.
    int total = 0;
    int limit = 6;
    // Set where a test gives up: every box answers at once.
    bool quiet = false;
};

// The message box on the screen, if any.
inline QMessageBox* shownBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// The user at the X server of the test under way.
inline const testsupport::XInput* theUser = nullptr;

// Whether `window` (a top-level widget) is the active window and has the
// keyboard: the X server gives it the input focus, and the program knows.
inline bool hasKeyboard(const QWidget* window) {
    return window && window->isVisible() && QApplication::activeWindow() == window &&
           QGuiApplication::focusWindow() == window->windowHandle() && theUser &&
           theUser->hasInputFocus(window);
}

// The button of a box (or a dialog) with this text.
inline QPushButton* buttonOf(QWidget* window, const QString& text) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == text) return b;
    return nullptr;
}

// A user's steps, in order: each waits until its condition holds, then
// acts. A step whose condition does not come within its limit ends the
// run: what is still open is closed, every box answered at once.
class Steps : public QObject {
public:
    explicit Steps(CountedBoxes& boxes) : boxes_(boxes) {}

    // `meanwhile` runs at each look until the condition holds (the user
    // answering each box that shows on the way, say).
    void add(QString name, std::function<bool()> ready, std::function<void()> act = {},
             std::function<void()> meanwhile = {}) {
        steps_.push_back({std::move(name), std::move(ready), std::move(act), std::move(meanwhile)});
    }
    // The last step's condition comes within `ms` (one that needs only the
    // X server and the window manager to act takes no longer on a slow
    // machine), else the run ends; or, with `orElse`, that runs instead of
    // the step's act (what the test notes of the fault, and what puts the
    // windows back for the next steps) and the run goes on.
    void within(qint64 ms, std::function<void()> orElse = {}) {
        steps_.back().limitMs = ms;
        steps_.back().orElse = std::move(orElse);
    }
    // Takes the steps in the program's loop, then closes the windows still
    // open. Empty when all were taken, else the step whose condition did
    // not come.
    std::string run(qint64 stepLimitMs = 20000) {
        limitMs_ = stepLimitMs;
        QEventLoop loop;
        loop_ = &loop;
        since_.start();
        timer_ = startTimer(5);
        loop.exec();
        killTimer(timer_);
        loop_ = nullptr;
        return stuck_.toStdString();
    }

protected:
    void timerEvent(QTimerEvent* e) override {
        if (e->timerId() != timer_) return;
        if (!stuck_.isEmpty()) {
            closeEverything();
            return;
        }
        // All taken: the windows still open are closed, without a question.
        if (next_ == steps_.size()) {
            boxes_.quiet = true;
            closeEverything();
            return;
        }
        Step& step = steps_[next_];
        if (step.meanwhile) step.meanwhile();
        if (!step.ready()) {
            const qint64 limit = step.limitMs > 0 ? step.limitMs : limitMs_;
            if (since_.elapsed() > limit && step.orElse) {
                next(step.orElse);
                return;
            }
            if (since_.elapsed() > limit) {
                stuck_ =
                    step.name +
                    QStringLiteral(" (not within %1 s; %2)").arg(limit / 1000.0).arg(windowsNow());
                boxes_.quiet = true;
            }
            return;
        }
        next(step.act);
    }

private:
    void next(const std::function<void()>& act) {
        ++next_;
        since_.start();
        // A step may wait in a window it opens (a box that the program
        // shows as the test sets a form up): the next steps are taken
        // meanwhile, from a timer of their own (a timer is not run again
        // while its own event is being handled).
        killTimer(timer_);
        timer_ = startTimer(5);
        if (act) act();
    }

    // Which windows show, which is active and which has the X server's
    // input focus.
    static QString windowsNow() {
        auto name = [](const QObject* o) {
            if (!o) return QStringLiteral("none");
            const QString n = o->objectName();
            return QLatin1String(o->metaObject()->className()) +
                   (n.isEmpty() ? QString() : QLatin1Char(' ') + n);
        };
        QStringList shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) shown << name(w);
        const QWindow* focus = QGuiApplication::focusWindow();
        return QStringLiteral(
                   "shown: %1; active: %2; focus window: %3; focus: %4; the server's "
                   "input focus: %5")
            .arg(shown.join(QStringLiteral(", ")), name(QApplication::activeWindow()),
                 focus ? focus->title() : QStringLiteral("none"), name(QApplication::focusWidget()),
                 theUser ? theUser->inputFocus() : QStringLiteral("unknown"));
    }

    void closeEverything() {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                dialog->done(QDialog::Rejected);
        if (loop_) loop_->quit();
    }

    struct Step {
        QString name;
        std::function<bool()> ready;
        std::function<void()> act;
        std::function<void()> meanwhile;
        qint64 limitMs = 0;
        std::function<void()> orElse;
    };
    CountedBoxes& boxes_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    qint64 limitMs_ = 0;
    QElapsedTimer since_;
    QString stuck_;
    QEventLoop* loop_ = nullptr;
    int timer_ = 0;
};

// The main window of the program over a host installation as the updater
// leaves it, shown and active, with the program's windows registered; the
// user at the X server's keyboard and mouse.
class RealWindowTest : public ::testing::Test {
protected:
    RealWindowTest() : install("updated installation", testsupport::fillUpdatedInstallation) {}

    void SetUp() override {
        ASSERT_TRUE(user.ok()) << user.error().toStdString();
        theUser = &user;
        user.movePointerAway();
        shell::registerProgramWindows();
        frame = std::make_unique<MDIFrm>();
        frame->Form_Load();
        frame->show();
        frame->activateWindow();
        wait = dynamic_cast<platform::WindowDatabaseWait*>(platform::databaseWaiter());
        ASSERT_NE(wait, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(frame.get()); }, 20000))
            << "the main window never had the keyboard";
    }
    void TearDown() override {
        boxes.quiet = true;
        frame.reset();
        theUser = nullptr;
    }

    // A top-level window of a class, shown.
    template <typename W>
    static W* shown() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) return window;
        return nullptr;
    }
    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    // A widget that shows where the program knows its window is: a click
    // given it reaches it.
    bool clickable(const QWidget* w) const { return w && w->isVisible() && user.placed(w); }
    // Answers each box that shows, once it has the keyboard: No where it
    // asks, else Return (Aceptar).
    std::function<void()> answerEachBox() {
        return [this] {
            QMessageBox* box = shownBox();
            if (!box || !hasKeyboard(box) || answeredBoxes_ >= boxes.total) return;
            QPushButton* no = buttonOf(box, QStringLiteral("No"));
            if (no && !clickable(no)) return;
            answeredBoxes_ = boxes.total;
            if (no)
                user.click(no);
            else
                user.key(Qt::Key_Return);
        };
    }

    Installation install;
    CountedBoxes boxes;
    testsupport::XInput user;
    std::unique_ptr<MDIFrm> frame;
    platform::WindowDatabaseWait* wait = nullptr;

private:
    int answeredBoxes_ = 0;
};

// The declaration form that the main window's Nueva opens, over the
// program's windows as in RealWindowTest, on a fixed day.
class FormWindowTest : public RealWindowTest {
protected:
    void SetUp() override {
        platform::setNow(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        RealWindowTest::SetUp();
    }
    void TearDown() override {
        RealWindowTest::TearDown();
        platform::setNow(QDateTime());
    }

    // Nueva chosen in the main window's menu with the keyboard (Alt+D, N);
    // the form shown, with the keyboard.
    void openNueva(Steps& steps) {
        steps.add(
            "the main window has the keyboard", [this] { return hasKeyboard(frame.get()); },
            [this] { user.chord(Qt::Key_D); });
        steps.add(
            "the Declaraciones menu is open",
            [] {
                QMenu* menu = openMenu();
                return menu && menu->isVisible();
            },
            [this] { user.key(Qt::Key_N); });
        steps.add("the form has the keyboard", [this] {
            form = shown<declaration::Frm619>();
            return hasKeyboard(form) && clickable(form->tabs1()->tabBar());
        });
    }

    // Nueva, and the identification of a new declaration of the period
    // (MMYYYY), General; `then` once it is given.
    void openNewDeclaration(Steps& steps, const QString& mask, std::function<void()> then = {}) {
        openNueva(steps);
        steps.add(
            "the identification given", [] { return true; },
            [this, mask, then] {
                identify(mask, declaration::renta::General);
                if (then) then();
            });
    }

    void chooseTaxpayer() {
        QComboBox* cmb = form->cmbRuc();
        const int index = cmb->findText(kRuc, Qt::MatchStartsWith);
        ASSERT_GE(index, 0);
        cmb->setCurrentIndex(index);
        emit cmb->activated(index);
    }
    // The identification of a new declaration given through the form's
    // widgets: the taxpayer, the period typed, the regime, and each
    // question still open answered "No".
    void identify(const QString& mask, int regime) {
        chooseTaxpayer();
        QLineEdit* period = form->mkePeriodo();
        period->setFocus();
        period->setCursorPosition(0);
        QTest::keyClicks(period, mask);
        declaration::Answers& a = form->model().answers;
        // Clicked as the mouse clicks it: the period is left first.
        form->options(a.optRenta)[regime]->setFocus(Qt::MouseFocusReason);
        form->options(a.optRenta)[regime]->click();
        for (const auto& [array, group] : a.groups()) {
            if (group->answered() || group->first() != declaration::No) continue;
            QRadioButton* no = form->options(*group)[declaration::No];
            if (no && no->isVisible() && no->isEnabled()) no->click();
        }
    }

    // A tab of the form (or of its IGV tab) brought to the front by a
    // click on its tab.
    void clickTab(int index, QTabWidget* tabs = nullptr) {
        QTabBar* bar = (tabs ? tabs : form->tabs1())->tabBar();
        user.click(bar->mapToGlobal(bar->tabRect(index).center()));
    }

    // A box on the screen with the keyboard, its button where the program
    // knows it is.
    bool boxWithKeyboard() const {
        QMessageBox* box = shownBox();
        return box && hasKeyboard(box) && clickable(buttonOf(box, QStringLiteral("Aceptar")));
    }
    // No box shows and the form has the keyboard again.
    bool formBack() const { return !shownBox() && hasKeyboard(form); }

    const QString kRuc = QStringLiteral("20501234568");
    declaration::Frm619* form = nullptr;
};

}  // namespace shelltest
