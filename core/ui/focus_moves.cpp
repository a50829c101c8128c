#include "core/ui/focus_moves.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <vector>

bool focusMovedInWindow(const QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

namespace {

// Notes the windows that lost the keyboard, and gives one of them the
// keyboard back at a click into it, before the click reaches its controls.
class ClickBackIntoWindow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::WindowDeactivate:
                if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow()) note(w);
                break;
            case QEvent::WindowActivate:
                if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow()) forget(w);
                break;
            case QEvent::MouseButtonPress:
                // As the window system hands it to the window, before the
                // window passes it to the control under it.
                if (event->spontaneous() && watched->isWindowType())
                    return !clickedBack(static_cast<QWindow*>(watched));
                break;
            default:
                break;
        }
        return false;
    }

private:
    void note(QWidget* window) {
        forget(window);
        left_.emplace_back(window);
    }
    void forget(const QWidget* window) {
        std::erase_if(left_, [window](const QPointer<QWidget>& w) { return !w || w == window; });
    }
    // The window of the program shown in `window` that lost the keyboard,
    // if it did: looked up among the few that did (nearly always none), so
    // that a press costs nothing however many widgets the program has.
    QWidget* lostWindowOf(const QWindow* window) const {
        for (const QPointer<QWidget>& w : left_)
            if (w && w->windowHandle() == window) return w;
        return nullptr;
    }

    // A press given `window`: where the window lost the keyboard and a
    // click gives it back, it gets the keyboard now. False: the window
    // went meanwhile, and the press with it.
    bool clickedBack(QWindow* window) {
        QWidget* widget = lostWindowOf(window);
        if (!widget) return true;
        if (QApplication::activeWindow() == widget) {
            forget(widget);
            return true;
        }
        // Another window of the program has the keyboard (a box, a wait's
        // notice): the click comes from within the program, not back from
        // another one, and goes the toolkit's own way.
        if (QApplication::activeWindow()) return true;
        // A window a click does not make active, or one it does not reach
        // (a popup holds the mouse, a modal window blocks it): the toolkit's
        // own way.
        if (!widget->isVisible() || !widget->isEnabled() || QApplication::activePopupWidget() ||
            window->type() == Qt::Popup || window->type() == Qt::ToolTip ||
            window->flags() & (Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint))
            return true;
        if (const QWindow* modal = QGuiApplication::modalWindow(); modal && modal != window)
            return true;
        const QPointer<QWindow> still(window);
        QApplication::setActiveWindow(widget);
        return !still.isNull();
    }

    std::vector<QPointer<QWidget>> left_;
};

constexpr char kWatcherName[] = "ClickBackIntoWindow";

}  // namespace

void watchClicksBack(QApplication& app) {
    if (app.findChild<QObject*>(QLatin1String(kWatcherName), Qt::FindDirectChildrenOnly)) return;
    auto* watcher = new ClickBackIntoWindow(&app);
    watcher->setObjectName(QLatin1String(kWatcherName));
    app.installEventFilter(watcher);
}
