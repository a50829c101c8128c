#include "platform/ui/database_wait.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcutEvent>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <deque>
#include <utility>

#include "platform/messagebox.h"

// The window system's entry for a mouse event (exported for the toolkit's
// test library): a click held during a wait is handed over through it, as
// the window system would have, so that the toolkit's press and release
// tracking sees it whole.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace platform {

namespace {
int loopLevel() {
    return QThread::currentThread()->loopLevel();
}
}  // namespace

// What the program would do on its own while a statement waits is held
// back, so that no handler of it runs inside the wait (its statement could
// not run there):
// - what the user gives the program's windows: keys, clicks, wheel turns,
//   shortcuts and a window's closing (its frame's button, Alt+F4, the
//   window system's close request), taken as the window system hands them
//   to a window (before any widget sees them, so that a click moves no
//   focus and no shortcut fires) and handed to the same window once the
//   statement has ended and the program is back at its events, in the
//   order given, as if given then, where that window is still shown. Taken
//   out of the window system's queue at once: input left there would be
//   handed over later to a window that the notice then blocks, and lost.
//   Plain moves of the mouse go; those of a drag whose press is held go
//   with it.
// - the windows' activation, told to them afterwards the same way;
// - the program's timers, whose events simply come again at their next
//   interval.
// While the notice is up it takes Escape, wherever the keyboard focus is,
// and its button; every other key is held with the rest (one given to the
// notice itself, for the window the wait is over), so that a typed run is
// never split. A click, a wheel turn or the closing of another window is
// refused as a modal window refuses it: the system's beep, and the notice
// comes to the front; the release of a button pressed before the notice
// goes with its press.
// A stop gives up the action and all that the user gave while it waited:
// what was held since the action's first wait goes, and so does the
// release of a press that went so. What was held before it (in an
// earlier action's wait, still to be handed over) stays. Nor is the second
// click of a double click on the button whose action waits, or Return or
// Space given to that button while it waits, a new action: the user
// pressed it once.
// Qt cannot keep a queued call (its event has no copy), so calls that the
// program queued before the wait are still delivered by it.
class WaitEvents : public QObject {
public:
    // `stop`: the user stopped waiting (Escape). `beforeDelivery`: what was
    // held is handed over next, a new action of the user's.
    WaitEvents(std::function<void()> stop, std::function<void()> beforeDelivery)
        : stop_(std::move(stop)), beforeDelivery_(std::move(beforeDelivery)) {
        // Installed for good: outside the waits it notes which widget the
        // user's last click or key reached (what the next wait's action
        // was given by).
        if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
    }
    ~WaitEvents() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    }

    // A statement starts to wait: the first wait of an action marks where
    // what the user gives during the action begins.
    void startWait() {
        waiting_ = true;
        notice_ = nullptr;
        waitWindow_ = QGuiApplication::focusWindow();
        const int level = loopLevel();
        // An action of a loop that has ended is over.
        while (!actions_.empty() && actions_.back().level > level) actions_.pop_back();
        if (actions_.empty() || actions_.back().level < level)
            actions_.push_back({level, nextSeq_, trigger_});
        settle();
    }
    void noticeShown(QDialog* notice) {
        notice_ = notice;
        if (!waitWindow_ && notice->parentWidget())
            waitWindow_ = notice->parentWidget()->window()->windowHandle();
    }
    void endWait() {
        waiting_ = false;
        notice_ = nullptr;
        settle();
    }
    bool waiting() const { return waiting_; }

    // The action waiting was given up: what the user gave while it waited
    // goes with it.
    void giveUpAction() {
        if (actions_.empty()) return;
        const quint64 from = actions_.back().from;
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->seq < from) {
                ++it;
                continue;
            }
            dropPress(*it);
            it = held_.erase(it);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Timer) return waiting_ && isProgramTimer(watched);
        if (!isUserEvent(type) || event == replaying_) return false;
        if (!waiting_) noteTrigger(watched, event);
        const bool activation = type == QEvent::WindowActivate || type == QEvent::WindowDeactivate;
        if (activation) {
            if (!waiting_ || !watched->isWidgetType()) return false;
        } else if (type != QEvent::Shortcut &&
                   (!event->spontaneous() || !watched->isWindowType())) {
            return false;
        }
        if (inNotice(watched)) {
            // The notice takes its clicks, Escape and its closing; another
            // key is the user's typing, held for the window the wait is over.
            if (!waiting_ || !isKey(type) || isEscape(event) || !waitWindow_) return false;
            hold(waitWindow_, waitWindow_, event);
            return true;
        }
        QWindow* window = windowOf(watched);
        if (isRelease(type) && eatsRelease(window, event)) return true;
        if (!waiting_) {
            // The wait is over and its input not yet handed over: what the
            // user gives the same window follows it, in order.
            if (replayingAll_ || type == QEvent::Shortcut || type == QEvent::Close ||
                !holdsFor(window))
                return false;
            hold(watched, window, event);
            return true;
        }
        if (activation) {
            hold(watched, window, event);
            return true;
        }
        if (notice_ && notice_->isVisible()) {
            if (isKey(type) || type == QEvent::Shortcut) {
                if (isEscape(event)) {
                    if (type != QEvent::KeyRelease) {
                        stop_();
                        return true;
                    }
                    if (!releasesHeldPress(window, event)) return true;
                }
                hold(watched, window, event);
                return true;
            }
            if (type == QEvent::MouseButtonRelease) {
                if (releasesHeldPress(window, event)) hold(watched, window, event);
                return true;
            }
            if (type == QEvent::MouseMove) {
                if (mousePressHeld(window)) hold(watched, window, event);
                return true;
            }
            if (type == QEvent::Close) event->ignore();
            refuse();
            return true;
        }
        // Before the notice: held, but for what is no new input.
        if (type == QEvent::MouseButtonDblClick) {
            dropSecondClick(window, static_cast<const QMouseEvent*>(event));
            return true;  // given again by its presses once handed over
        }
        if (type == QEvent::KeyPress && pressesTheActionsButton(window, event)) {
            dropped_.emplace_back(window, pressKey(event));
            return true;
        }
        if (type == QEvent::MouseMove && !mousePressHeld(window)) return true;
        if (type == QEvent::Close) event->ignore();
        hold(watched, window, event);
        return true;
    }

private:
    struct Held {
        QPointer<QObject> target;
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;
        // Its place in what the user gave, counted from the program's start.
        quint64 seq = 0;
        // A press, release or move, taken as the window system gave it.
        bool mouse = false;
        QPointF local, global;
        Qt::MouseButtons buttons;
        Qt::MouseButton button = Qt::NoButton;
        Qt::KeyboardModifiers modifiers;
        int timestamp = 0;
    };
    // An action that waited, by the depth of event loops it runs at: what
    // the user gave from `from` on was given during it; `trigger` is the
    // widget that the click or key that gave it reached.
    struct Action {
        int level = 0;
        quint64 from = 0;
        QPointer<QWidget> trigger;
    };

    static bool isUserEvent(QEvent::Type type) {
        switch (type) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::Shortcut:
            case QEvent::Close:
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
                return true;
            default:
                return false;
        }
    }
    static bool isKey(QEvent::Type type) {
        return type == QEvent::KeyPress || type == QEvent::KeyRelease;
    }
    static bool isRelease(QEvent::Type type) {
        return type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease;
    }
    static bool isEscape(const QEvent* event) {
        if (event->type() == QEvent::Shortcut)
            return static_cast<const QShortcutEvent*>(event)->key() == QKeySequence(Qt::Key_Escape);
        return isKey(event->type()) &&
               static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
    }
    bool isProgramTimer(QObject* watched) const {
        if (!watched->inherits("QTimer") &&
            qstrcmp(watched->metaObject()->className(), "QSingleShotTimer") != 0)
            return false;
        return !inNotice(watched);
    }
    bool inNotice(QObject* watched) const {
        if (!notice_) return false;
        if (watched->isWindowType()) return watched == notice_->windowHandle();
        for (QObject* o = watched; o; o = o->parent())
            if (o == notice_) return true;
        return false;
    }
    static QWindow* windowOf(QObject* watched) {
        if (auto* window = qobject_cast<QWindow*>(watched)) return window;
        if (auto* widget = qobject_cast<QWidget*>(watched)) return widget->window()->windowHandle();
        return nullptr;
    }
    static QWidget* widgetOf(const QWindow* window) {
        if (!window) return nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window) return w;
        return nullptr;
    }
    bool holdsFor(QWindow* window) const {
        return window && std::any_of(held_.begin(), held_.end(),
                                     [&](const Held& h) { return h.window == window; });
    }
    // Whether anything the user gave `window` is held since the action
    // waiting began.
    bool heldInAction(const QWindow* window) const {
        if (actions_.empty()) return false;
        const quint64 from = actions_.back().from;
        return std::any_of(held_.begin(), held_.end(),
                           [&](const Held& h) { return h.window == window && h.seq >= from; });
    }

    // The widget that the user's last click or key reached: what gave the
    // action that waits next.
    void noteTrigger(QObject* watched, const QEvent* event) {
        if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::KeyPress)
            return;
        if (!watched->isWidgetType() || (!event->spontaneous() && !replayingAll_)) return;
        trigger_ = static_cast<QWidget*>(watched);
    }
    QAbstractButton* actionsButton() const {
        return actions_.empty() ? nullptr
                                : qobject_cast<QAbstractButton*>(actions_.back().trigger.data());
    }
    // The second click of a double click on the button whose action waits,
    // its first click given before the wait: the press just held goes.
    void dropSecondClick(const QWindow* window, const QMouseEvent* event) {
        QAbstractButton* button = actionsButton();
        if (!button || held_.empty()) return;
        const Held& last = held_.back();
        if (last.window != window || last.event->type() != QEvent::MouseButtonPress ||
            last.button != event->button() ||
            std::count_if(held_.begin(), held_.end(), [&](const Held& h) {
                return h.window == window && h.seq >= actions_.back().from;
            }) != 1)
            return;
        QWidget* top = widgetOf(window);
        QWidget* under = top ? top->childAt(event->position().toPoint()) : nullptr;
        if (!under || (under != button && !button->isAncestorOf(under))) return;
        dropPress(last);
        held_.pop_back();
    }
    // Return or Space given to the button whose action waits (the
    // program's windows press a button that has the focus on Return),
    // before anything else the user gave that window meanwhile.
    bool pressesTheActionsButton(const QWindow* window, const QEvent* event) const {
        QAbstractButton* button = actionsButton();
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (!button || heldInAction(window)) return false;
        QWidget* top = widgetOf(window);
        return top && top->focusWidget() == button;
    }

    // Keys and buttons pressed on a window whose release is still to come:
    // held, or gone with what a stop gave up (`dropped_`, whose releases go
    // too).
    static int pressKey(const QEvent* event) {
        if (isKey(event->type())) return static_cast<const QKeyEvent*>(event)->key();
        return -static_cast<int>(static_cast<const QMouseEvent*>(event)->button());
    }
    using Press = std::pair<QPointer<QWindow>, int>;
    static bool take(std::vector<Press>& presses, const Press& press) {
        const auto it = std::find(presses.begin(), presses.end(), press);
        if (it == presses.end()) return false;
        presses.erase(it);
        return true;
    }
    bool releasesHeldPress(QWindow* window, const QEvent* event) {
        return take(pressed_, {window, pressKey(event)});
    }
    bool eatsRelease(QWindow* window, const QEvent* event) {
        return take(dropped_, {window, pressKey(event)});
    }
    bool mousePressHeld(const QWindow* window) const {
        return std::any_of(pressed_.begin(), pressed_.end(),
                           [&](const Press& p) { return p.first == window && p.second < 0; });
    }
    void dropPress(const Held& h) {
        const QEvent::Type type = h.event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress) return;
        const Press press{h.window, pressKey(h.event.get())};
        if (take(pressed_, press)) dropped_.push_back(press);
    }
    void hold(QObject* target, QWindow* window, const QEvent* event) {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress) {
            if (!(type == QEvent::KeyPress && static_cast<const QKeyEvent*>(event)->isAutoRepeat()))
                pressed_.emplace_back(window, pressKey(event));
        } else if (isRelease(type)) {
            releasesHeldPress(window, event);
        }
        Held h;
        h.target = target;
        h.window = window;
        h.event.reset(event->clone());
        h.seq = nextSeq_++;
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
             type == QEvent::MouseMove) &&
            target == window) {
            const auto* m = static_cast<const QMouseEvent*>(event);
            h.mouse = true;
            h.local = m->position();
            h.global = m->globalPosition();
            h.buttons = m->buttons();
            h.button = m->button();
            h.modifiers = m->modifiers();
            h.timestamp = static_cast<int>(m->timestamp());
        }
        held_.push_back(std::move(h));
    }
    void refuse() {
        QApplication::beep();
        notice_->raise();
        notice_->activateWindow();
    }

    // Whether a modal window (a message box the action shows, say) blocks
    // the window the next input is for: it waits for that window's end.
    static bool blocked(QWindow* window) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !window) return false;
        QWidget* w = widgetOf(window);
        return w && w->window() != modal->window();
    }

    // Back at the program's events, outside any wait: the actions of this
    // loop and of deeper ones are over, but for one whose scope lives on.
    void actionsOver() {
        const int level = loopLevel();
        while (!actions_.empty() && actions_.back().level >= level &&
               !ActionScope::activeFromLoopLevel(actions_.back().level))
            actions_.pop_back();
    }

    // Watches for the program's return to its events (whenever the event
    // loop wakes, outside any wait) while an action that waited may still
    // run or something is held: hands what was held over to its windows
    // then, once nothing modal blocks them.
    void settle() {
        if (actions_.empty() && held_.empty()) {
            QObject::disconnect(awake_);
            QObject::disconnect(aboutToBlock_);
            awake_ = aboutToBlock_ = {};
            return;
        }
        if (awake_) return;
        auto* dispatcher = QAbstractEventDispatcher::instance(thread());
        if (!dispatcher) return;
        awake_ =
            connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { atEvents(); });
        aboutToBlock_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                [this] { atEvents(); });
    }
    void atEvents() {
        if (insideDatabaseWait()) return;
        actionsOver();
        if (!replayPosted_ && ready()) {
            replayPosted_ = true;
            QMetaObject::invokeMethod(
                this, [this] { replay(); }, Qt::QueuedConnection);
        }
        settle();
    }
    bool ready() const {
        return !waiting_ && !replayingAll_ && !insideDatabaseWait() && !held_.empty() &&
               !blocked(held_.front().window);
    }
    void replay() {
        replayPosted_ = false;
        if (!ready()) return;
        struct Reset {
            WaitEvents* self;
            ~Reset() {
                self->replaying_ = nullptr;
                self->replayingAll_ = false;
                self->settle();
            }
        } reset{this};
        replayingAll_ = true;
        // A handler may start a statement that waits in turn: what comes
        // meanwhile is held behind the rest, and handed over in order.
        while (!held_.empty() && !waiting_ && !blocked(held_.front().window)) {
            Held next = std::move(held_.front());
            held_.pop_front();
            const bool shown = !next.window || next.window->isVisible();
            if (!next.target || !shown) {
                dropPress(next);
                continue;
            }
            // Each is a new input of the user's: an action that ended before
            // it, given up or not, is over.
            beforeDelivery_();
            actionsOver();
            const QEvent::Type type = next.event->type();
            if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress)
                take(pressed_, {next.window, pressKey(next.event.get())});
            if (next.mouse) {
                // A double click comes again of its own from two presses.
                if (next.window)
                    qt_handleMouseEvent(next.window, next.local, next.global, next.buttons,
                                        next.button, next.event->type(), next.modifiers,
                                        next.timestamp);
                continue;
            }
            replaying_ = next.event.get();
            QCoreApplication::sendEvent(next.target, next.event.get());
            replaying_ = nullptr;
        }
    }

    std::function<void()> stop_;
    std::function<void()> beforeDelivery_;
    bool waiting_ = false;
    bool replayPosted_ = false;
    bool replayingAll_ = false;
    const QEvent* replaying_ = nullptr;
    QPointer<QDialog> notice_;
    // The window that had the keyboard when the wait began.
    QPointer<QWindow> waitWindow_;
    QPointer<QWidget> trigger_;
    std::deque<Held> held_;
    quint64 nextSeq_ = 0;
    std::vector<Action> actions_;
    std::vector<Press> pressed_;
    std::vector<Press> dropped_;
    QMetaObject::Connection awake_, aboutToBlock_;
};

const QString& WindowDatabaseWait::noticeText() {
    static const QString text = QStringLiteral(
        "Otro programa está usando la base de datos.\n"
        "Se espera a que la deje libre para continuar.");
    return text;
}

const QString& WindowDatabaseWait::stopText() {
    static const QString text = QStringLiteral("Dejar de esperar");
    return text;
}

WindowDatabaseWait::WindowDatabaseWait()
    : events_(std::make_unique<WaitEvents>([this] { stopAsked_ = true; },
                                           [this] { checkActionEnded(); })),
      previous_(databaseWaiter()) {
    setDatabaseWaiter(this);
}

WindowDatabaseWait::~WindowDatabaseWait() {
    waitEnded();
    if (databaseWaiter() == this) setDatabaseWaiter(previous_);
}

void WindowDatabaseWait::showNotice() {
    auto* dialog = new QDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setObjectName(QStringLiteral("DatabaseWaitNotice"));
    dialog->setWindowTitle(QStringLiteral("Base de datos en uso"));
    // Modal in effect: WaitEvents refuses the other windows' input, and
    // can so refuse it visibly (a window that the toolkit blocks drops its
    // input unseen).
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(noticeText(), dialog);
    label->setObjectName(QStringLiteral("lblEspera"));
    layout->addWidget(label);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    stop_ = new QPushButton(stopText(), dialog);
    stop_->setObjectName(QStringLiteral("cmdDejarDeEsperar"));
    stop_->setDefault(true);
    buttons->addWidget(stop_);
    layout->addLayout(buttons);
    // The button and the window's own closing alike stop the wait.
    QObject::connect(stop_, &QPushButton::clicked, dialog, [this] { stopAsked_ = true; });
    QObject::connect(dialog, &QDialog::rejected, dialog, [this] { stopAsked_ = true; });
    notice_ = dialog;
    events_->noticeShown(dialog);
    dialog->show();
}

void WindowDatabaseWait::pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents();
        if (stopAsked_) return;
        const qint64 left = ms - clock.elapsed();
        if (left > 0) QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 10)));
    } while (clock.elapsed() < ms);
}

WaitAnswer WindowDatabaseWait::waitOn(qint64 elapsedMs, int pauseMs) {
    if (!QCoreApplication::instance() || QThread::currentThread() != qApp->thread()) {
        // No events to run here: a plain pause.
        QThread::msleep(static_cast<unsigned long>(pauseMs));
        return WaitAnswer::Wait;
    }
    if (!events_->waiting()) events_->startWait();
    if (!notice_ && elapsedMs >= noticeAfterMs && qobject_cast<QApplication*>(qApp)) {
        showNotice();
        if (onNoticeShown) onNoticeShown(notice_, elapsedMs);
    }
    if (!stopAsked_) pump(pauseMs);
    if (!stopAsked_) return WaitAnswer::Wait;
    if (!givenUp_) {
        givenUp_ = true;
        events_->giveUpAction();
        // The action runs in the loop where the stop happened; a message
        // box it shows runs a loop inside it. It is over once that loop
        // goes on with its events, outside any wait, with no action scope
        // opened there still alive.
        stopLoopLevel_ = QThread::currentThread()->loopLevel();
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, guard_.get(),
                             [this] { checkActionEnded(); });
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, guard_.get(),
                             [this] { checkActionEnded(); });
        }
    }
    return WaitAnswer::GiveUp;
}

void WindowDatabaseWait::checkActionEnded() {
    if (!givenUp_ || insideDatabaseWait() ||
        QThread::currentThread()->loopLevel() > stopLoopLevel_ ||
        ActionScope::activeFromLoopLevel(stopLoopLevel_))
        return;
    actionEnded();
}

void WindowDatabaseWait::actionEnded() {
    givenUp_ = false;
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        QObject::disconnect(dispatcher, nullptr, guard_.get(), nullptr);
}

void WindowDatabaseWait::waitEnded() {
    stopAsked_ = false;
    if (notice_) {
        QDialog* dialog = notice_;
        notice_ = nullptr;
        dialog->hide();
        delete dialog;
    }
    if (events_->waiting()) events_->endWait();
}

}  // namespace platform
