/*
 * Looks up top-level windows by exact caption in a list asked afresh for each call. cWindows uses
 * the source it was built with, or else the one windowSource gives: the installed source, or the
 * announcements when none is installed.
 */
#include "core/window_search.h"

#include "platform/window_presence.h"

namespace core {

namespace {
PresenceWindowSource gPresenceSource;
WindowSource* gSource = nullptr;

// The first top-level window with that caption (and class, when one is
// given), as the window system's find does.
const TopWindow* findWindow(const QList<TopWindow>& windows, const QString& caption,
                            const QString* className) {
    // The list comes topmost first, so among equal captions the topmost window wins. Hidden
    // windows count here, unlike in CorreApp.
    for (const TopWindow& w : windows) {
        if (w.title != caption) continue;
        if (className && w.className != *className) continue;
        return &w;
    }
    return nullptr;
}
}  // namespace

QList<TopWindow> PresenceWindowSource::topLevelWindows() {
    QList<TopWindow> result;
    for (const platform::WindowPresence& p : platform::listWindowPresences()) {
        TopWindow w;
        // An announcement has no window handle, so the process id stands in for it. className
        // stays empty, so ClassName answers an empty text for these windows.
        w.handle = static_cast<quintptr>(p.pid);
        w.title = p.title;
        w.visible = p.visible;
        result.append(w);
    }
    return result;
}

WindowSource& windowSource() {
    return gSource ? *gSource : gPresenceSource;
}
void setWindowSource(WindowSource* source) {
    gSource = source;
}

bool cWindows::CorreApp(const QString& sApp) const {
    for (const TopWindow& w : source().topLevelWindows()) {
        if (!w.visible) continue;
        if (!w.title.isEmpty() && w.title == sApp) return true;
    }
    return false;
}

void cWindows::CloseApp(const QString& caption, const QString& className) const {
    if (caption == QLatin1String("Progman")) return;
    // findWindow returns a pointer into this list, so the list must stay in a local variable until
    // the handle has been read.
    const QList<TopWindow> windows = source().topLevelWindows();
    if (const TopWindow* w = findWindow(windows, caption, &className))
        source().requestClose(w->handle);
}

QString cWindows::ClassName(const QString& caption) const {
    const QList<TopWindow> windows = source().topLevelWindows();
    const TopWindow* w = findWindow(windows, caption, nullptr);
    return w ? w->className.left(255) : QString();
}

}  // namespace core
