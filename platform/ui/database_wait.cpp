#include "platform/ui/database_wait.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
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

// What the program would do on its own while a statement waits is held
// back, so that no handler of it runs inside the wait (its statement could
// not run there):
// - the user's keys, clicks, wheel turns and shortcuts on the program's
//   windows, taken as the window system hands them to a window (before any
//   widget sees them, so that a click moves no focus and no shortcut fires)
//   and handed to the same window once the statement has ended and the
//   program is back at its events, in the order given. Taken out of the
//   window system's queue at once: input left there would be handed over
//   later to a window that the notice then blocks, and lost.
// - the windows' activation, told to them afterwards the same way;
// - the program's timers, whose events simply come again at their next
//   interval.
// While the notice is up, a key or click on another window is refused as a
// modal window refuses it: the system's beep, and the notice comes to the
// front; the release of a key or button pressed before the notice goes
// with its press.
// Qt cannot keep a queued call (its event has no copy), so calls that the
// program queued before the wait are still delivered by it.
class WaitEvents : public QObject {
public:
    ~WaitEvents() override { setInstalled(false); }

    void startWait(QDialog* notice) {
        waiting_ = true;
        notice_ = notice;
        setInstalled(true);
    }
    void noticeShown(QDialog* notice) { notice_ = notice; }
    void endWait() {
        waiting_ = false;
        notice_ = nullptr;
        settle();
    }
    bool waiting() const { return waiting_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event == replaying_) return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Timer) return waiting_ && isProgramTimer(watched);
        const bool input = isInput(type);
        if (input) {
            if (!event->spontaneous() || !watched->isWindowType()) return false;
        } else if (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate) {
            if (!waiting_ || !watched->isWidgetType()) return false;
        } else if (type != QEvent::Shortcut) {
            return false;
        }
        if (inNotice(watched)) return false;
        QWindow* window = windowOf(watched);
        if (type == QEvent::MouseButtonDblClick && waiting_ && !(notice_ && notice_->isVisible()))
            return true;  // given again by its presses once handed over
        if (!waiting_) {
            // The wait is over and its input not yet handed over: what
            // comes for the same window follows it, in order.
            if (replayingAll_ || !input || !holdsFor(window)) return false;
            hold(watched, window, event);
            return true;
        }
        if (notice_ && notice_->isVisible() && type != QEvent::WindowActivate &&
            type != QEvent::WindowDeactivate) {
            if (isRelease(type)) {
                if (releasesHeldPress(window, event)) hold(watched, window, event);
                return true;
            }
            refuse();
            return true;
        }
        hold(watched, window, event);
        return true;
    }

private:
    struct Held {
        QPointer<QObject> target;
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;
        // A press or release, taken as the window system gave it.
        bool mouse = false;
        QPointF local, global;
        Qt::MouseButtons buttons;
        Qt::MouseButton button = Qt::NoButton;
        Qt::KeyboardModifiers modifiers;
        int timestamp = 0;
    };

    static bool isInput(QEvent::Type type) {
        switch (type) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                return true;
            default:
                return false;
        }
    }
    static bool isRelease(QEvent::Type type) {
        return type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease;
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
    bool holdsFor(QWindow* window) const {
        return window && std::any_of(held_.begin(), held_.end(),
                                     [&](const Held& h) { return h.window == window; });
    }
    // Keys and buttons pressed on a window before the notice, whose
    // release is still to come.
    static int pressKey(const QEvent* event) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            return static_cast<const QKeyEvent*>(event)->key();
        return -static_cast<int>(static_cast<const QMouseEvent*>(event)->button());
    }
    bool releasesHeldPress(QWindow* window, const QEvent* event) {
        const auto it = std::find(pressed_.begin(), pressed_.end(),
                                  std::make_pair(QPointer<QWindow>(window), pressKey(event)));
        if (it == pressed_.end()) return false;
        pressed_.erase(it);
        return true;
    }
    void hold(QObject* target, QWindow* window, const QEvent* event) {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
            type == QEvent::MouseButtonDblClick) {
            if (!(type == QEvent::KeyPress && static_cast<const QKeyEvent*>(event)->isAutoRepeat()))
                pressed_.emplace_back(window, pressKey(event));
        } else if (isRelease(type)) {
            releasesHeldPress(window, event);
        }
        Held h{target, window, std::unique_ptr<QEvent>(event->clone())};
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) &&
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
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window) return w->window() != modal->window();
        return false;
    }

    // Hands what was held over to its windows, once the program is back
    // at its events (checked whenever the event loop wakes, outside any
    // wait) and nothing modal blocks them.
    void settle() {
        if (waiting_ || held_.empty()) {
            QObject::disconnect(awake_);
            QObject::disconnect(aboutToBlock_);
            setInstalled(waiting_ || !held_.empty());
            return;
        }
        if (awake_) return;
        auto* dispatcher = QAbstractEventDispatcher::instance(thread());
        if (!dispatcher) return;
        awake_ = connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { poke(); });
        aboutToBlock_ =
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { poke(); });
    }
    void poke() {
        if (replayPosted_ || !ready()) return;
        replayPosted_ = true;
        QMetaObject::invokeMethod(
            this, [this] { replay(); }, Qt::QueuedConnection);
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
                if (self->held_.empty()) self->pressed_.clear();
                self->settle();
            }
        } reset{this};
        replayingAll_ = true;
        // A handler may start a statement that waits in turn: what comes
        // meanwhile is held behind the rest, and handed over in order.
        while (!held_.empty() && !waiting_ && !blocked(held_.front().window)) {
            Held next = std::move(held_.front());
            held_.pop_front();
            if (!next.target) continue;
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

    void setInstalled(bool on) {
        if (on == installed_ || !QCoreApplication::instance()) return;
        installed_ = on;
        if (on)
            QCoreApplication::instance()->installEventFilter(this);
        else
            QCoreApplication::instance()->removeEventFilter(this);
    }

    bool waiting_ = false;
    bool installed_ = false;
    bool replayPosted_ = false;
    bool replayingAll_ = false;
    const QEvent* replaying_ = nullptr;
    QPointer<QDialog> notice_;
    std::deque<Held> held_;
    std::vector<std::pair<QPointer<QWindow>, int>> pressed_;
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
    : events_(std::make_unique<WaitEvents>()), previous_(databaseWaiter()) {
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
    if (!events_->waiting()) events_->startWait(notice_);
    if (!notice_ && elapsedMs >= noticeAfterMs && qobject_cast<QApplication*>(qApp)) {
        showNotice();
        if (onNoticeShown) onNoticeShown(notice_, elapsedMs);
    }
    if (!stopAsked_) pump(pauseMs);
    if (!stopAsked_) return WaitAnswer::Wait;
    if (!givenUp_) {
        givenUp_ = true;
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
    if (insideDatabaseWait() || QThread::currentThread()->loopLevel() > stopLoopLevel_ ||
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
