#include "platform/ui/database_wait.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcutEvent>
#include <QStyleHints>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <array>
#include <deque>
#include <optional>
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

// ---- The rules of a wait ---------------------------------------------------------------
//
// What the program would do on its own while a statement waits is held
// back, so that no handler of it runs inside the wait (its statement could
// not run there): what the user gives the program's windows, taken as the
// window system hands it to a window (before any widget sees it, so that a
// click moves no focus and no shortcut fires, and out of the window
// system's queue at once: input left there would be handed over later to a
// window that the notice then blocks, and lost); the windows' activation;
// and the program's timers, whose events simply come again at their next
// interval. Qt cannot keep a queued call (its event has no copy), so calls
// that the program queued before the wait are still delivered by it.
//
// What becomes of each input is one table, kRules below: by what the user
// gives (a row) and the moment it is given (a column), what happens to it.
// "Held": handed to the same window once the statement has ended and the
// program is back at its events, in the order given, as if given then,
// where that window is still shown; what a modal window blocks (a message
// box the action shows, a window a handed-over click opened) waits for its
// end, while the input of the window in front is handed over - but keys
// typed into the widget that gave the action, when the action has opened a
// window (not a message box) in front of it, go to that window's focus, as
// they would have had it opened at once. A typed run is so never split.
// A stop (the notice's button, Escape, closing the notice) gives up the
// action and all that the user gave while it waited: what was held since
// the action's first wait goes (a release whose press reached its window
// before stays, to end that press). What was held before it (in an earlier
// action's wait, still to be handed over) stays.
// "The action" is that of the depth of event loops where the wait began
// (what a message box of it, a loop inside it, is given is no part of it);
// the widget that gave it is the one that the click, key or shortcut that
// started it reached at that depth. An action that no input started there
// (a timer's, one that a loop runs once idle) has none: nothing repeats it.
namespace {

enum class Moment {
    // A statement waits, and the user sees no notice: it is not shown yet,
    // or shown but not yet drawn on screen (what the user gives meanwhile
    // is meant for the windows the user sees).
    BeforeNotice,
    // The notice is up, its first second (kNoticeTakesKeysAfterMs) from
    // when it is first drawn: what the user typed as it came on screen was
    // meant for the window behind it.
    NoticeShowing,
    UnderNotice,  // the notice is up, after that
    Delivery,     // the wait is over, and what it held for the window is still to come
};
enum class Given {
    Key,         // a key given a window of the program (Escape aside)
    Shortcut,    // a key that a shortcut of a window takes (Alt+letter)
    Escape,      // Escape, wherever the keyboard focus is
    Click,       // a press of a mouse button, a double click, a wheel turn
    Release,     // the release of a key or of a mouse button
    Move,        // a move of the mouse
    Close,       // a window's closing: its frame's button, Alt+F4, the system's request
    Activation,  // a window made active, or left
    // Given the notice: Escape, a click, its closing (what its button and
    // any dialog take); a move of the mouse, a wheel turn.
    ToNotice,
    PressAtNotice,  // given the notice: Return, Enter or Space (what press its button)
    TypedAtNotice,  // given the notice: any other key
    // What would give the waiting action again: Return, Enter or Space
    // given the button or the list's row whose click, key or shortcut gave
    // it, its window's keyboard focus on it or taken from every widget; a
    // press or double click on that button or row; a shortcut of that
    // button (a list's own button for its row) or of its action, or the
    // same shortcut that gave it, or its keys given that window or the
    // notice - nothing else given that window since the action began (a
    // modifier key's or a lock key's own press or release is nothing of
    // its own). Return or Enter given a field or a drop-down list that went
    // on to press its dialog's default button gave that button: given that
    // widget again, they press it again. Otherwise a field, a check box or
    // an option button gives no action again: what they are given is the
    // user's next input.
    Repeat,
    // Return or Enter given a dialog whose default button gave the waiting
    // action (its click, its letter, or a Return given another widget),
    // the keyboard focus on a widget that is no button that takes Return
    // itself, nothing else given that window since the action began: it
    // presses that button again wherever the widget passes it on to the
    // dialog, which is known only once the widget has had it.
    ToItsDefaultButton,
};
enum class Fate {
    Passes,        // reaches its window now
    Held,          // handed over later (see "Held" above); given the notice: for the
                   // window the wait is over
    WithItsPress,  // as its press went: held with it, dropped with it; a release
                   // whose press reached its window is held; a move is held
                   // while a mouse press of its window is held, else dropped
    Dropped,       // goes, unseen
    Refused,       // goes, with the system's beep, the notice brought to the front
    Stops,         // stops the wait, as the notice's button does
    Taken,         // the notice takes it, as any dialog does
    // Given the notice, a key is judged as given the window the wait is
    // over then (its row's fate in this moment): held for it, or, what
    // repeats the action, no new action. What is no key (a click, a move,
    // its closing: the user aimed it at no notice, and it has no place in
    // that window) goes, unseen.
    AsGivenTheWindow,
    // Held; handed over, the widget with the focus has it as any key, but
    // where it goes on to the dialog, the dialog does not press the button
    // that gave the action with it: that press was the action given again.
    HeldNotPressingIt,
};
struct Rule {
    Given given;
    Fate fate[4];  // by Moment
};
// For this long after the notice is first drawn on screen, on the wait's
// clock, its button takes no key (as dialogs that guard against keys meant
// for the window behind): a run typed as it comes on screen reaches its
// window whole, however late the window system draws it. Until it is
// drawn, the user sees none: it takes nothing (BeforeNotice).
constexpr qint64 kNoticeTakesKeysAfterMs = 1000;
// What cannot be given in a moment (the notice has gone; nothing waits,
// so nothing repeats an action: a new one) passes.
constexpr auto kRules = [] {
    using enum Given;
    using enum Fate;
    // clang-format off
    return std::array<Rule, 13>{{
        //                    before it is drawn  its first second    the notice is up    delivery
        {Key,                {Held,               Held,               Held,               Held}},
        {Shortcut,           {Held,               Held,               Held,               Passes}},
        {Escape,             {Held,               Stops,              Stops,              Held}},
        {Click,              {Held,               Refused,            Refused,            Held}},
        {Release,            {WithItsPress,       WithItsPress,       WithItsPress,       WithItsPress}},
        {Move,               {WithItsPress,       WithItsPress,       WithItsPress,       Held}},
        {Close,              {Held,               Refused,            Refused,            Passes}},
        {Activation,         {Held,               Held,               Held,               Passes}},
        {ToNotice,           {AsGivenTheWindow,   Taken,              Taken,              Passes}},
        {PressAtNotice,      {AsGivenTheWindow,   AsGivenTheWindow,   Taken,              Passes}},
        {TypedAtNotice,      {AsGivenTheWindow,   AsGivenTheWindow,   AsGivenTheWindow,   Passes}},
        {Repeat,             {Dropped,            Refused,            Refused,            Passes}},
        {ToItsDefaultButton, {HeldNotPressingIt,  HeldNotPressingIt,  HeldNotPressingIt,  Passes}},
    }};
    // clang-format on
}();
static_assert(
    [] {
        for (size_t i = 0; i < kRules.size(); ++i)
            if (kRules[i].given != static_cast<Given>(i)) return false;
        return kRules.size() == static_cast<size_t>(Given::ToItsDefaultButton) + 1;
    }(),
    "one row for each kind of input, in order");
constexpr Fate fateOf(Given given, Moment moment) {
    return kRules[static_cast<size_t>(given)].fate[static_cast<size_t>(moment)];
}

// A list's own button for its row (setRowButton), kept on the list.
constexpr char kRowButton[] = "rowButton";
QObject* rowButtonOf(const QAbstractItemView* view) {
    return view->property(kRowButton).value<QObject*>();
}

}  // namespace

void activateIfNoneIs(QWidget* window) {
    if (!window || !window->isVisible()) return;
    const QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible()) return;
    QApplication::setActiveWindow(window);
    window->activateWindow();
}

KeyboardBack::KeyboardBack(QWidget* over) : over_(over ? over->window() : nullptr) {}

KeyboardBack::~KeyboardBack() {
    activateIfNoneIs(over_);
}

void setRowButton(QAbstractItemView* view, QAbstractButton* button) {
    view->setProperty(kRowButton, QVariant::fromValue(static_cast<QObject*>(button)));
    QObject::connect(button, &QObject::destroyed, view,
                     [view] { view->setProperty(kRowButton, QVariant()); });
}

class WaitEvents : public QObject {
public:
    // `stop`: the user stopped waiting (Escape). `beforeDelivery`: what was
    // held is handed over next, a new action of the user's. `clock`: the
    // wait's.
    WaitEvents(std::function<void()> stop, std::function<void()> beforeDelivery,
               std::function<qint64()> clock)
        : stop_(std::move(stop)),
          beforeDelivery_(std::move(beforeDelivery)),
          clock_(std::move(clock)) {
        // Installed for good: outside the waits it notes which widget the
        // user's last click or key reached (what the next wait's action
        // was given by), and what becomes of the releases of the presses it
        // kept.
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
            actions_.push_back({level, nextSeq_, triggerAt(level)});
        settle();
    }
    void noticeShown(QDialog* notice) {
        notice_ = notice;
        // Its first second starts when it is first drawn on screen.
        noticeDrawn_ = false;
        if (!waitWindow_ && notice->parentWidget())
            waitWindow_ = notice->parentWidget()->window()->windowHandle();
    }
    void endWait() {
        waiting_ = false;
        notice_ = nullptr;
        settle();
    }
    // The notice, active, has gone: the window the wait was over is the
    // active one again at once, as a dialog gives the activation back to
    // the window under it. What was typed at the notice is handed over to
    // that window before the window system would say it is active again,
    // and a window's shortcuts take a key only in the active window.
    void giveBackActivation() { activateIfNoneIs(waitWindow_); }
    bool waiting() const { return waiting_; }

    // The action waiting was given up: what the user gave while it waited
    // goes with it, but for the releases of presses that reached their
    // windows before.
    void giveUpAction() {
        if (actions_.empty()) return;
        const quint64 from = actions_.back().from;
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->seq < from || endsADeliveredPress(*it)) {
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
        // Painted where its window is exposed: on screen.
        if (type == QEvent::Paint && notice_ && !noticeDrawn_ && inNotice(watched) &&
            notice_->windowHandle() && notice_->windowHandle()->isExposed()) {
            noticeDrawn_ = true;
            noticeDrawnAt_ = clock_();
        }
        if (!isUserEvent(type)) return false;
        // A Return held as the waiting button given again, handed over: the
        // widget with the focus has had it, and passed it on to its dialog,
        // which would press that button with it.
        if (event == replaying_ && notPressing_) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog == notPressing_->window() &&
                defaultButtonOf(dialog) == notPressing_)
                return true;
        }
        if (!waiting_) noteTrigger(watched, event);
        if (event == replaying_ || !isEntry(watched, event)) return false;
        if (type == QEvent::MouseButtonPress)
            lastPressAt_ = static_cast<const QMouseEvent*>(event)->timestamp();
        // What the user gives while held input is handed over at this
        // depth (a handler of it runs the program's events) goes on.
        if (!waiting_ && deliveringHere()) return false;
        QWindow* window = windowOf(watched);
        // A new press: the release of an earlier one of the same key or
        // button is not coming any more (its window lost it).
        if (isPress(event)) forgetPress(pressKey(event));
        if (Press* press = pressOf(event)) return followPress(*press, watched, window, event);
        // The notice's own activation is no input of the user's.
        if (isActivation(type) && inNotice(watched)) return false;
        const std::optional<Moment> moment = momentFor(window);
        if (!moment) return false;
        const Given given = classify(watched, window, event);
        return apply(fateOf(given, *moment), given, watched, window, event);
    }

private:
    struct Held {
        QPointer<QObject> target;
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;
        // Its place in what the user gave, counted from the program's start.
        quint64 seq = 0;
        // A release whose press is held with it.
        bool pressHeld = false;
        // A press that the window system made the second of a double click.
        bool doubleClick = false;
        // A key typed into the widget that gave the action waiting.
        bool intoTrigger = false;
        // A Return or Enter that, handed over, is not to press this button,
        // the dialog's default one that gave the action it was given during.
        QPointer<QPushButton> notPressing;
        // A press, release or move, taken as the window system gave it.
        bool mouse = false;
        QPointF local, global;
        Qt::MouseButtons buttons;
        Qt::MouseButton button = Qt::NoButton;
        Qt::KeyboardModifiers modifiers;
        int timestamp = 0;
    };
    // What the click, key or shortcut that started the action at a depth of
    // event loops reached: a widget (for an item view, the view and the
    // row), or what a shortcut was given to (a button, an action, a
    // window's shortcut) with the shortcut's keys.
    struct Trigger {
        QPointer<QObject> target;
        int row = -1;
        QKeySequence shortcut;
        // The window's default button, where the key given `target` (a
        // field, a drop-down list) was a Return or Enter that went on to
        // its window and pressed that button: the action's command.
        QPointer<QAbstractButton> defaultButton;
        QWidget* widget() const { return qobject_cast<QWidget*>(target.data()); }
    };
    // An action that waited, by the depth of event loops it runs at: what
    // the user gave from `from` on was given during it.
    struct Action {
        int level = 0;
        quint64 from = 0;
        Trigger trigger;
    };
    // A key or mouse button pressed whose release is still to come, and
    // what became of the press: its release goes the same way, to whatever
    // window it is given.
    struct Press {
        int key = 0;  // the key's code, or minus the mouse button
        QPointer<QWindow> window;
        enum Outcome { Held, Gone, ByNotice } outcome = Held;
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
    static bool isActivation(QEvent::Type type) {
        return type == QEvent::WindowActivate || type == QEvent::WindowDeactivate;
    }
    static bool isAutoRepeat(const QEvent* event) {
        return isKey(event->type()) && static_cast<const QKeyEvent*>(event)->isAutoRepeat();
    }
    // A key or button going down (a key held down repeating is no new press).
    static bool isPress(const QEvent* event) {
        return event->type() == QEvent::MouseButtonPress ||
               (event->type() == QEvent::KeyPress && !isAutoRepeat(event));
    }
    static bool isRelease(QEvent::Type type) {
        return type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease;
    }
    static int keyOf(const QEvent* event) {
        return isKey(event->type()) ? static_cast<const QKeyEvent*>(event)->key() : 0;
    }
    // A modifier key's own press or release (Alt, Shift, Control, AltGr,
    // Meta): only the start of a chord, no input of its own. So are the
    // lock keys (Caps Lock, Num Lock, Scroll Lock): they change what the
    // next keys type, and give nothing themselves.
    static bool isModifierKey(const QEvent* event) {
        switch (keyOf(event)) {
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_AltGr:
            case Qt::Key_Meta:
            case Qt::Key_Super_L:
            case Qt::Key_Super_R:
            case Qt::Key_Hyper_L:
            case Qt::Key_Hyper_R:
            case Qt::Key_CapsLock:
            case Qt::Key_NumLock:
            case Qt::Key_ScrollLock:
                return true;
            default:
                return false;
        }
    }
    // Return or Enter as a dialog takes them to press its default button.
    static bool isDefaultButtonKey(const QEvent* event) {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
               (!mods || (mods & Qt::KeypadModifier && key->key() == Qt::Key_Enter));
    }
    static bool isEscape(const QEvent* event) {
        if (event->type() == QEvent::Shortcut)
            return static_cast<const QShortcutEvent*>(event)->key() == QKeySequence(Qt::Key_Escape);
        return keyOf(event) == Qt::Key_Escape;
    }
    // Return, Enter and Space: what presses a button or opens a list's row.
    static bool pressesKey(const QEvent* event) {
        const int key = keyOf(event);
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    // What the window system hands a window (and a shortcut, and a
    // widget's activation): where the rules apply. What the window then
    // passes to its widgets is not looked at again.
    static bool isEntry(const QObject* watched, const QEvent* event) {
        const QEvent::Type type = event->type();
        if (isActivation(type)) return watched->isWidgetType();
        return type == QEvent::Shortcut || (event->spontaneous() && watched->isWindowType());
    }
    bool isProgramTimer(QObject* watched) const {
        if (!watched->inherits("QTimer") &&
            qstrcmp(watched->metaObject()->className(), "QSingleShotTimer") != 0)
            return false;
        return !inNotice(watched);
    }
    bool noticeUp() const { return notice_ && notice_->isVisible(); }
    bool inNotice(const QObject* watched) const {
        if (!notice_) return false;
        if (watched->isWindowType()) return watched == notice_->windowHandle();
        for (const QObject* o = watched; o; o = o->parent())
            if (o == notice_) return true;
        return false;
    }
    // The window an input is for (a shortcut's: that of the widget it
    // belongs to).
    static QWindow* windowOf(QObject* watched) {
        if (auto* window = qobject_cast<QWindow*>(watched)) return window;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget && watched->parent()) widget = qobject_cast<QWidget*>(watched->parent());
        return widget ? widget->window()->windowHandle() : nullptr;
    }
    static QWidget* widgetOf(const QWindow* window) {
        if (!window) return nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window) return w;
        return nullptr;
    }
    // A window in front of `window` (the notice, an action's message box)
    // has gone: `window` has the keyboard again.
    static void activateIfNoneIs(const QWindow* window) {
        platform::activateIfNoneIs(widgetOf(window));
    }
    bool holdsFor(const QWindow* window) const {
        return window && std::any_of(held_.begin(), held_.end(),
                                     [&](const Held& h) { return h.window == window; });
    }

    // ---- Which moment and which input ------------------------------------------------

    // The moment of a wait for what is given `window`; none: the input is
    // no part of a wait.
    std::optional<Moment> momentFor(const QWindow* window) const {
        if (waiting_) {
            // Shown but not drawn yet, it is no notice the user sees.
            if (!noticeUp() || !noticeDrawn_) return Moment::BeforeNotice;
            return clock_() - noticeDrawnAt_ < kNoticeTakesKeysAfterMs ? Moment::NoticeShowing
                                                                       : Moment::UnderNotice;
        }
        if (holdsFor(window)) return Moment::Delivery;
        return std::nullopt;
    }
    Given classify(QObject* watched, QWindow* window, const QEvent* event) const {
        const QEvent::Type type = event->type();
        if (inNotice(watched)) {
            if (!isKey(type) || isEscape(event)) return Given::ToNotice;
            return pressesKey(event) ? Given::PressAtNotice : Given::TypedAtNotice;
        }
        if (isActivation(type)) return Given::Activation;
        if (isRelease(type)) return Given::Release;
        if (isEscape(event)) return Given::Escape;
        if (type == QEvent::MouseMove) return Given::Move;
        if (type == QEvent::Close) return Given::Close;
        if (waiting_ && repeatsTheAction(watched, window, event)) return Given::Repeat;
        if (waitingDefaultButton(window, event)) return Given::ToItsDefaultButton;
        if (type == QEvent::Shortcut) return Given::Shortcut;
        if (isKey(type)) return Given::Key;
        return Given::Click;
    }

    bool apply(Fate fate, Given given, QObject* watched, QWindow* window, QEvent* event) {
        const QEvent::Type type = event->type();
        switch (fate) {
            case Fate::Passes:
                return false;
            case Fate::Taken:
                if (isPress(event)) track(event, window, Press::ByNotice);
                return false;
            case Fate::AsGivenTheWindow: {
                // A key given the notice, for the window the wait is over;
                // none (a wait that no window's input began), or no key: it
                // goes.
                if (!waitWindow_ || !isKey(type)) {
                    if (type == QEvent::Close) event->ignore();
                    return apply(Fate::Dropped, given, watched, window, event);
                }
                // The waiting command's keys (its shortcut, Return on its
                // button or to its dialog) given here are that command;
                // Escape (given a notice not drawn yet) is the window's.
                Given asGiven = Given::Key;
                if (isEscape(event))
                    asGiven = Given::Escape;
                else if (waiting_ && repeatsTheAction(waitWindow_, waitWindow_, event))
                    asGiven = Given::Repeat;
                else if (waitingDefaultButton(waitWindow_, event))
                    asGiven = Given::ToItsDefaultButton;
                return apply(fateOf(asGiven, *momentFor(waitWindow_)), asGiven, waitWindow_,
                             waitWindow_, event);
            }
            case Fate::HeldNotPressingIt: {
                // Asked before it is held: held, it is input given since.
                QPushButton* button = waitingDefaultButton(window, event);
                hold(watched, window, event);
                held_.back().notPressing = button;
                return true;
            }
            case Fate::Held:
                if (type == QEvent::Close) event->ignore();
                // A double click comes again of its own from its presses.
                if (type == QEvent::MouseButtonDblClick)
                    markDoubleClick(window);
                else
                    hold(watched, window, event);
                return true;
            case Fate::WithItsPress:
                // A release whose press reached its window (one whose press
                // was held or went follows it before the table is asked), a
                // move while a press of its window is held.
                if (type != QEvent::MouseMove || mousePressHeld(window))
                    hold(watched, window, event);
                return true;
            case Fate::Dropped:
                if (isPress(event)) track(event, window, Press::Gone);
                return true;
            case Fate::Refused:
                if (isPress(event)) track(event, window, Press::Gone);
                if (type == QEvent::Close) event->ignore();
                if (!isAutoRepeat(event)) refuse();
                return true;
            case Fate::Stops:
                if (isPress(event)) track(event, window, Press::Gone);
                if (type != QEvent::KeyRelease) stop_();
                return true;
        }
        return false;
    }

    // ---- The action and what repeats it ----------------------------------------------

    static QAbstractItemView* viewOfViewport(const QWidget* w) {
        auto* view = w ? qobject_cast<QAbstractItemView*>(w->parentWidget()) : nullptr;
        return view && view->viewport() == w ? view : nullptr;
    }
    // The widget that the user's click or key reached, noted at the depth
    // of event loops it was given at (the first widget that received it:
    // not the parents it went on to); for a shortcut (the toolkit sends it
    // for a key the window system gave, or one handed over), what it was
    // given to.
    void noteTrigger(QObject* watched, const QEvent* event) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Shortcut) {
            setTrigger({watched, -1, static_cast<const QShortcutEvent*>(event)->key(), {}});
            return;
        }
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress &&
            type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
            return;
        if (!watched->isWidgetType()) return;
        // Alt, Shift or Control pressed on its own gives nothing yet.
        if (isModifierKey(event)) return;
        auto* widget = static_cast<QWidget*>(watched);
        const auto* input = static_cast<const QInputEvent*>(event);
        // The same input going on to the parents of the widget it reached
        // (no longer marked as the window system's).
        if (type == lastNoted_.type && input->timestamp() == lastNoted_.timestamp &&
            lastNoted_.widget && widget->isAncestorOf(lastNoted_.widget)) {
            noteDefaultButton(widget, event);
            return;
        }
        if (!event->spontaneous() && !deliveringHere()) return;
        lastNoted_ = {type, input->timestamp(), widget};
        Trigger trigger{widget, -1, {}, {}};
        QAbstractItemView* view = type == QEvent::KeyPress ? nullptr : viewOfViewport(widget);
        if (view) {
            trigger.target = view;
            trigger.row =
                view->indexAt(static_cast<const QMouseEvent*>(event)->position().toPoint()).row();
        } else if (auto* list = qobject_cast<QAbstractItemView*>(widget)) {
            trigger.row = list->currentIndex().row();
        }
        setTrigger(std::move(trigger));
        noteDefaultButton(widget, event);
    }
    // Return or Enter that no widget took reaches the dialog, which presses
    // its default button with it: that button is what the key gave (a
    // list's Return gives its own button for its row, kept as it is).
    void noteDefaultButton(QWidget* widget, const QEvent* event) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isWindow() || !isDefaultButtonKey(event)) return;
        const auto level = static_cast<size_t>(std::max(loopLevel(), 0));
        if (level >= triggers_.size()) return;
        Trigger& trigger = triggers_[level];
        auto* view = qobject_cast<QAbstractItemView*>(trigger.target.data());
        if (view && rowButtonOf(view)) return;
        QPushButton* button = defaultButtonOf(dialog);
        if (button && button->isEnabled()) trigger.defaultButton = button;
    }
    // The button a dialog presses with Return or Enter that reaches it, as
    // the dialog finds it: the first default button shown (one disabled
    // takes the key and presses nothing).
    static QPushButton* defaultButtonOf(const QDialog* dialog) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isDefault() && button->isVisible()) return button;
        return nullptr;
    }
    // The default button of `window`, a dialog, where it gave the action
    // waiting and a Return or Enter given that window now may press it
    // again (Given::ToItsDefaultButton); else null.
    QPushButton* waitingDefaultButton(const QWindow* window, const QEvent* event) const {
        if (!waiting_ || actions_.empty() || !isDefaultButtonKey(event)) return nullptr;
        const Action& action = actions_.back();
        if (!action.trigger.target || !repeatable(action.trigger)) return nullptr;
        auto* button = qobject_cast<QPushButton*>(commandOf(action.trigger));
        auto* dialog = qobject_cast<QDialog*>(widgetOf(window));
        if (!button || !dialog || button->window() != dialog || defaultButtonOf(dialog) != button)
            return nullptr;
        // A button with the focus that takes Return presses itself.
        auto* focus = qobject_cast<QPushButton*>(dialog->focusWidget());
        if (focus && (focus->autoDefault() || focus->isDefault())) return nullptr;
        return givenSince(window, action.from) ? nullptr : button;
    }
    void setTrigger(Trigger trigger) {
        const auto level = static_cast<size_t>(std::max(loopLevel(), 0));
        // Loops deeper than this one have ended.
        triggers_.resize(level + 1);
        triggers_[level] = std::move(trigger);
        if (idle_) return;
        if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
            idle_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                            [this] { atIdle(); });
    }
    // The loop at this depth has run what it was given and waits for more
    // (a handler that runs the program's events does not wait): the input
    // that started its actions is over, and an action it starts now (a
    // timer's) was given by none - but for a button's click still to come
    // of that input (its press's release, or the click that its letter
    // draws for a moment).
    void atIdle() {
        if (insideDatabaseWait() || deliveringHere()) return;
        const int level = loopLevel();
        const auto at = static_cast<size_t>(std::max(level, 0));
        if (at >= triggers_.size() || ActionScope::activeFromLoopLevel(level)) return;
        triggers_.resize(at + 1);
        auto* button = qobject_cast<QAbstractButton*>(triggers_[at].target.data());
        if (!button || !button->isDown()) triggers_[at] = {};
    }
    Trigger triggerAt(int level) const {
        return level >= 0 && static_cast<size_t>(level) < triggers_.size()
                   ? triggers_[static_cast<size_t>(level)]
                   : Trigger{};
    }
    // Whether the user gave `window` anything that acts (a key, a click,
    // a close; not a modifier key's own press, a release, a move or an
    // activation) since `from`.
    bool givenSince(const QWindow* window, quint64 from) const {
        return std::any_of(held_.begin(), held_.end(), [&](const Held& h) {
            // A Return held as the waiting button given again is no other input.
            if (h.window != window || h.seq < from || h.notPressing) return false;
            const QEvent::Type type = h.event->type();
            if (type == QEvent::KeyPress) return !isModifierKey(h.event.get());
            return type == QEvent::MouseButtonPress || type == QEvent::Wheel ||
                   type == QEvent::Shortcut || type == QEvent::Close;
        });
    }
    // What a shortcut, a click or a key on `target` gives: a tool button
    // gives the action it shows, a list's row the button it presses.
    static QObject* commandOf(QObject* target) {
        if (auto* view = qobject_cast<QAbstractItemView*>(target))
            if (QObject* button = rowButtonOf(view)) return button;
        auto* tool = qobject_cast<QToolButton*>(target);
        return tool && tool->defaultAction() ? tool->defaultAction() : target;
    }
    // What gave the action: the default button a Return pressed, or what
    // the trigger's own click, key or shortcut gives.
    static QObject* commandOf(const Trigger& trigger) {
        if (trigger.defaultButton) return trigger.defaultButton;
        return commandOf(trigger.target.data());
    }
    // Whether giving it again gives its action again: a button or an action
    // (not one that is ticked or chosen: a check box, an option button), a
    // list's row, a window's shortcut. A field's key, a check box's click
    // start no action that the next one repeats: that is the user's next
    // input.
    static bool repeatable(const Trigger& trigger) {
        QObject* command = commandOf(trigger);
        if (auto* button = qobject_cast<QAbstractButton*>(command)) return !button->isCheckable();
        if (auto* action = qobject_cast<QAction*>(command)) return !action->isCheckable();
        if (qobject_cast<QAbstractItemView*>(command)) return true;
        return !trigger.shortcut.isEmpty() && !command->isWidgetType();
    }
    // A shortcut that gives the command of what gave the action: a button
    // or an action has one (its letter, its shortcut), anything else (a
    // window's shortcut, a menu bar's letters) the one of the same keys.
    static bool sameCommand(QObject* target, const QKeySequence& keys, const Trigger& trigger) {
        if (commandOf(target) != commandOf(trigger)) return false;
        return qobject_cast<QAbstractButton*>(target) || qobject_cast<QAction*>(target) ||
               keys == trigger.shortcut;
    }
    // Whether a key is a shortcut of that command: given where no shortcut
    // took it (the notice, or its window not in front), it is the command
    // given again all the same.
    static bool isShortcutOf(const QEvent* event, const Trigger& trigger) {
        const QKeySequence keys(static_cast<const QKeyEvent*>(event)->keyCombination());
        if (!trigger.shortcut.isEmpty() && keys == trigger.shortcut) return true;
        QObject* command = commandOf(trigger);
        if (auto* action = qobject_cast<QAction*>(command))
            return action->shortcuts().contains(keys);
        auto* button = qobject_cast<QAbstractButton*>(command);
        return button && keys == button->shortcut();
    }
    // Return, Enter or Space given the widget that gave the action (the
    // focus of its window on it, or on none: taken away while the action
    // runs), a press or double click on its button or its list's row, or a
    // shortcut of the same command, or its keys, nothing else given that
    // window since the action began.
    bool repeatsTheAction(QObject* watched, QWindow* window, const QEvent* event) const {
        if (actions_.empty()) return false;
        const Action& action = actions_.back();
        if (!action.trigger.target || !repeatable(action.trigger) ||
            givenSince(window, action.from))
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Shortcut)
            return sameCommand(watched, static_cast<const QShortcutEvent*>(event)->key(),
                               action.trigger);
        if (type == QEvent::KeyPress && window == windowOf(action.trigger.target) &&
            isShortcutOf(event, action.trigger))
            return true;
        QWidget* trigger = action.trigger.widget();
        QWidget* top = widgetOf(window);
        if (!trigger || !top || trigger->window() != top) return false;
        if (type == QEvent::KeyPress) {
            QWidget* focus = top->focusWidget();
            // The default button that a Return given a field pressed: Return
            // or Enter given that field again presses it again, as Space,
            // Return or Enter on the button itself do.
            if (QAbstractButton* button = action.trigger.defaultButton) {
                if (focus == button) return pressesKey(event);
                return isDefaultButtonKey(event) && (!focus || focus == trigger);
            }
            return pressesKey(event) && (!focus || focus == trigger);
        }
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return false;
        const QPoint at = static_cast<const QMouseEvent*>(event)->position().toPoint();
        QWidget* under = top->childAt(at);
        if (!under) return false;
        // The button, or a list's own button for its row.
        if (auto* button = qobject_cast<QAbstractButton*>(commandOf(action.trigger)))
            if (under == button || button->isAncestorOf(under)) return true;
        if (auto* view = qobject_cast<QAbstractItemView*>(trigger)) {
            QWidget* viewport = view->viewport();
            if (under != viewport && !viewport->isAncestorOf(under)) return false;
            return action.trigger.row >= 0 &&
                   view->indexAt(viewport->mapFrom(top, at)).row() == action.trigger.row;
        }
        return false;
    }
    // The action that an input held belongs to: the latest one still under
    // way that began before it.
    const Action* actionOf(const Held& h) const {
        for (auto it = actions_.rbegin(); it != actions_.rend(); ++it)
            if (it->from <= h.seq) return &*it;
        return nullptr;
    }

    // ---- Presses and their releases --------------------------------------------------

    static int pressKey(const QEvent* event) {
        if (isKey(event->type())) return keyOf(event);
        return -static_cast<int>(static_cast<const QMouseEvent*>(event)->button());
    }
    Press* pressOf(const QEvent* event) {
        const QEvent::Type type = event->type();
        // A release, or a key held down that repeats, goes as its press.
        if (!isRelease(type) && !isAutoRepeat(event)) return nullptr;
        const int key = pressKey(event);
        const auto it = std::find_if(presses_.begin(), presses_.end(),
                                     [&](const Press& p) { return p.key == key; });
        return it == presses_.end() ? nullptr : &*it;
    }
    void forgetPress(int key) {
        presses_.erase(std::remove_if(presses_.begin(), presses_.end(),
                                      [&](const Press& p) { return p.key == key; }),
                       presses_.end());
    }
    void track(const QEvent* event, QWindow* window, Press::Outcome outcome) {
        const int key = pressKey(event);
        forgetPress(key);
        presses_.push_back({key, window, outcome});
    }
    bool followPress(Press& press, QObject* watched, QWindow* window, QEvent* event) {
        const Press p = press;
        // A key held down repeats with releases of its own: the press stays
        // until the key goes up.
        if (!isAutoRepeat(event)) forgetPress(p.key);
        switch (p.outcome) {
            case Press::Held: {
                // With its press, to the window its press was given.
                const bool mouse = event->type() == QEvent::MouseButtonRelease;
                QWindow* to = p.window ? p.window.data() : window;
                hold(mouse ? watched : to, mouse ? window : to, event, true);
                return true;
            }
            case Press::ByNotice:
                return !(inNotice(watched) && noticeUp());
            case Press::Gone:
                return true;
        }
        return true;
    }
    bool mousePressHeld(const QWindow* window) const {
        return std::any_of(presses_.begin(), presses_.end(), [&](const Press& p) {
            return p.window == window && p.key < 0 && p.outcome == Press::Held;
        });
    }
    // A press that goes unseen (with a stop, or its window gone): its
    // release goes too.
    void dropPress(const Held& h) {
        if (!isPress(h.event.get())) return;
        const int key = pressKey(h.event.get());
        for (Press& p : presses_)
            if (p.key == key && p.outcome == Press::Held) p.outcome = Press::Gone;
    }
    bool endsADeliveredPress(const Held& h) const {
        return isRelease(h.event->type()) && !h.pressHeld;
    }

    void hold(QObject* target, QWindow* window, const QEvent* event, bool pressHeld = false) {
        const QEvent::Type type = event->type();
        if (isPress(event)) track(event, window, Press::Held);
        Held h;
        h.target = target;
        h.window = window;
        h.event.reset(event->clone());
        h.seq = nextSeq_++;
        h.pressHeld = pressHeld;
        if (isKey(type) && waiting_ && !actions_.empty()) {
            QWidget* top = widgetOf(window);
            QWidget* trigger = actions_.back().trigger.widget();
            QWidget* focus = top ? top->focusWidget() : nullptr;
            // The window's focus on it, or on none (taken while the action
            // runs: the list that opens a form is disabled meanwhile).
            h.intoTrigger =
                top && trigger && trigger->window() == top && (!focus || focus == trigger);
        }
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
    // The press just held, of a window, was the second of a double click.
    void markDoubleClick(const QWindow* window) {
        for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
            if (it->window != window || it->event->type() != QEvent::MouseButtonPress) continue;
            it->doubleClick = true;
            return;
        }
    }
    // The time a press held is handed over at: the window system makes a
    // press the second of a double click by the time since the last press
    // it saw (which it saw as it was given, before it was held), so a press
    // is handed over as long after that one as makes it what it was when
    // given - a double click only right after its first click, handed over
    // too -, and what follows it as long after it as it was given.
    int deliveryTime(const Held& h) {
        const qint64 given = h.timestamp;
        if (h.event->type() != QEvent::MouseButtonPress) return static_cast<int>(given + shift_);
        const qint64 interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        qint64 at = std::max(given, static_cast<qint64>(lastPressAt_) + interval + 1);
        const Delivered& before = lastDelivered_;
        if (h.doubleClick && before.window == h.window && before.button == h.button &&
            before.at == static_cast<qint64>(lastPressAt_) && given - before.given < interval)
            at = before.at + (given - before.given);
        shift_ = at - given;
        lastDelivered_ = {h.window, h.button, given, at};
        return static_cast<int>(at);
    }
    void refuse() {
        QApplication::beep();
        notice_->raise();
        notice_->activateWindow();
    }

    // ---- Delivery --------------------------------------------------------------------

    // Whether a modal window (a message box the action shows, say) blocks
    // the window the input is for: it waits for that window's end.
    static bool blocked(QWindow* window) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !window) return false;
        QWidget* w = widgetOf(window);
        return w && w->window() != modal->window();
    }
    // The window that a key typed into the widget that gave an action goes
    // to instead, had it been given once the action opened it: the modal
    // window in front that the action opened (its loop runs inside
    // the action), not a message box. Null: none.
    QWindow* openedByItsAction(const Held& h) const {
        if (!h.intoTrigger || !isKey(h.event->type()) || h.target != h.window) return nullptr;
        const Action* action = actionOf(h);
        QWidget* modal = QApplication::activeModalWidget();
        if (!action || action->level >= loopLevel() || !modal || qobject_cast<QMessageBox*>(modal))
            return nullptr;
        // In front, active, or not yet (the window system gives a window
        // shown the activation a moment later, or, with no window manager,
        // not at all: it is made active as the key is handed over).
        QWidget* active = QApplication::activeWindow();
        if (active && active != modal->window()) return nullptr;
        return modal->window()->windowHandle();
    }
    // The next held input to hand over: the first whose window nothing
    // blocks (or is gone: it goes then), or that goes to the window in
    // front.
    std::deque<Held>::iterator nextToDeliver() {
        return std::find_if(held_.begin(), held_.end(), [&](const Held& h) {
            const bool shown = !h.window || h.window->isVisible();
            return !h.target || !shown || !blocked(h.window) || openedByItsAction(h);
        });
    }
    bool deliveringHere() const {
        return !deliveringAt_.empty() && deliveringAt_.back() >= loopLevel();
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
    // then.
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
    // A delivery under way at this depth goes on by itself; one whose
    // handler opened a window (a loop deeper) does not hold back what is
    // held for that window.
    bool ready() {
        return !waiting_ && !insideDatabaseWait() && !deliveringHere() &&
               !(clicking_ && clicking_->isDown()) && nextToDeliver() != held_.end();
    }
    void replay() {
        replayPosted_ = false;
        if (!ready()) return;
        struct Reset {
            WaitEvents* self;
            ~Reset() {
                self->replaying_ = nullptr;
                self->notPressing_ = nullptr;
                self->deliveringAt_.pop_back();
                self->settle();
            }
        } reset{this};
        deliveringAt_.push_back(loopLevel());
        // A handler may start a statement that waits in turn: what comes
        // meanwhile is held behind the rest, and handed over in order.
        while (!waiting_) {
            const auto it = nextToDeliver();
            if (it == held_.end()) break;
            Held next = std::move(*it);
            held_.erase(it);
            const bool shown = !next.window || next.window->isVisible();
            if (!next.target || !shown) {
                dropPress(next);
                continue;
            }
            QObject* target = next.target;
            if (blocked(next.window)) {
                if (QWindow* front = openedByItsAction(next)) {
                    target = front;
                    next.window = front;
                }
            }
            // Each is a new input of the user's: an action that ended before
            // it, given up or not, is over.
            beforeDelivery_();
            actionsOver();
            if (isPress(next.event.get())) {
                const int key = pressKey(next.event.get());
                presses_.erase(std::remove_if(presses_.begin(), presses_.end(),
                                              [&](const Press& p) {
                                                  return p.key == key && p.outcome == Press::Held;
                                              }),
                               presses_.end());
            }
            if (next.mouse) {
                // A double click comes again of its own from two presses.
                if (next.window)
                    qt_handleMouseEvent(next.window, next.local, next.global, next.buttons,
                                        next.button, next.event->type(), next.modifiers,
                                        deliveryTime(next));
                continue;
            }
            // A key given a window active then (at the notice over it, a
            // window's shortcut among them), handed over after a window in
            // front of it has gone: that window has the keyboard again.
            if (isKey(next.event->type()) && target == next.window) activateIfNoneIs(next.window);
            // A button's shortcut clicks it a moment later, once it has
            // been drawn pressed: what comes next waits for that click, and
            // so for a window the click opens (blocked by it, it waits until
            // that window is closed). Space only holds a button down until
            // its release.
            const bool shortcut = next.event->type() == QEvent::Shortcut;
            const bool byKey =
                next.event->type() == QEvent::KeyPress && keyOf(next.event.get()) != Qt::Key_Space;
            const QPointer<QWidget> top = widgetOf(next.window);
            auto buttonsDown = [&] {
                QList<QAbstractButton*> down;
                if (top && (shortcut || byKey))
                    for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
                        if (b->isDown()) down << b;
                return down;
            };
            const QList<QAbstractButton*> downBefore = buttonsDown();
            replaying_ = next.event.get();
            notPressing_ = next.notPressing;
            QCoreApplication::sendEvent(target, next.event.get());
            replaying_ = nullptr;
            notPressing_ = nullptr;
            for (QAbstractButton* b : buttonsDown())
                if (!downBefore.contains(b)) clicking_ = b;
            if (clicking_ && clicking_->isDown()) break;
        }
    }

    std::function<void()> stop_;
    std::function<void()> beforeDelivery_;
    std::function<qint64()> clock_;
    // Whether the notice has been drawn on screen, and when it first was,
    // on the wait's clock: its first second began then.
    bool noticeDrawn_ = false;
    qint64 noticeDrawnAt_ = 0;
    bool waiting_ = false;
    bool replayPosted_ = false;
    // The depths of event loops at which held input is being handed over.
    std::vector<int> deliveringAt_;
    const QEvent* replaying_ = nullptr;
    // The button that the input handed over is not to press (Held::notPressing).
    QPointer<QPushButton> notPressing_;
    // A button that a shortcut handed over is about to click.
    QPointer<QAbstractButton> clicking_;
    QPointer<QDialog> notice_;
    // The window that had the keyboard when the wait began.
    QPointer<QWindow> waitWindow_;
    std::vector<Trigger> triggers_;
    struct {
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        QPointer<QWidget> widget;
    } lastNoted_;
    // The last press the window system handed a window (given, or handed
    // over again), and the last one handed over: when it was given and
    // when handed over; the shift of the times of what follows it.
    quint64 lastPressAt_ = 0;
    struct Delivered {
        QPointer<QWindow> window;
        Qt::MouseButton button = Qt::NoButton;
        qint64 given = 0;
        qint64 at = 0;
    } lastDelivered_;
    qint64 shift_ = 0;
    std::deque<Held> held_;
    quint64 nextSeq_ = 0;
    std::vector<Action> actions_;
    std::vector<Press> presses_;
    QMetaObject::Connection awake_, aboutToBlock_, idle_;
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
    : events_(std::make_unique<WaitEvents>(
          [this] { stopAsked_ = true; }, [this] { checkActionEnded(); }, [this] { return now(); })),
      previous_(databaseWaiter()) {
    steady_.start();
    setDatabaseWaiter(this);
}

WindowDatabaseWait::~WindowDatabaseWait() {
    waitEnded();
    if (databaseWaiter() == this) setDatabaseWaiter(previous_);
}

namespace {

// The notice, which notes whether it had the keyboard as the user closed it
// (Escape, its closing): hidden, it has it no more.
class WaitNotice : public QDialog {
public:
    WaitNotice(QWidget* parent, bool* closedActive)
        : QDialog(parent), closedActive_(closedActive) {}
    void done(int result) override {
        *closedActive_ = isActiveWindow();
        QDialog::done(result);
    }

private:
    bool* closedActive_;
};

}  // namespace

void WindowDatabaseWait::showNotice() {
    noticeClosedActive_ = false;
    auto* dialog = new WaitNotice(QApplication::activeWindow(), &noticeClosedActive_);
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
    // Its default button, with the focus: Return and Space press it, as in
    // any dialog.
    stop_->setDefault(true);
    buttons->addWidget(stop_);
    stop_->setFocus();
    layout->addLayout(buttons);
    // The button and the window's own closing alike stop the wait.
    QObject::connect(stop_, &QPushButton::clicked, dialog, [this] { stopAsked_ = true; });
    QObject::connect(dialog, &QDialog::rejected, dialog, [this] { stopAsked_ = true; });
    notice_ = dialog;
    events_->noticeShown(dialog);
    dialog->show();
    // Shown as any dialog is, with the keyboard: also where no window
    // manager gives a new window the focus.
    dialog->raise();
    dialog->activateWindow();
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

// How long the wait has lasted is read from the wait's own clock (the
// statement's, `elapsedMs`, is the same steady time where no test sets one).
WaitAnswer WindowDatabaseWait::waitOn(qint64 /*elapsedMs*/, int pauseMs) {
    if (!QCoreApplication::instance() || QThread::currentThread() != qApp->thread()) {
        // No events to run here: a plain pause.
        QThread::msleep(static_cast<unsigned long>(pauseMs));
        return WaitAnswer::Wait;
    }
    if (!events_->waiting()) {
        events_->startWait();
        waitStartedAt_ = now();
    }
    const qint64 waited = now() - waitStartedAt_;
    if (!notice_ && waited >= noticeAfterMs && qobject_cast<QApplication*>(qApp)) {
        showNotice();
        if (onNoticeShown) onNoticeShown(notice_, waited);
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
    bool noticeWasActive = false;
    if (notice_) {
        QDialog* dialog = notice_;
        notice_ = nullptr;
        noticeWasActive = dialog->isActiveWindow() || noticeClosedActive_;
        dialog->hide();
        delete dialog;
    }
    if (events_->waiting()) events_->endWait();
    if (noticeWasActive) events_->giveBackActivation();
}

}  // namespace platform
