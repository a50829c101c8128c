#include "shell/window_registry.h"

#include <QHash>

#include "platform/ui/database_wait.h"

namespace shell {

namespace {
QHash<QString, WindowOpener>& registry() {
    static QHash<QString, WindowOpener> windows;
    return windows;
}
}  // namespace

void registerWindow(const QString& name, WindowOpener opener) {
    registry().insert(name, std::move(opener));
}

void unregisterWindow(const QString& name) {
    registry().remove(name);
}

bool isWindowRegistered(const QString& name) {
    return registry().contains(name);
}

bool openWindow(const QString& name, QWidget* parent) {
    const auto it = registry().constFind(name);
    if (it == registry().constEnd() || !*it) return false;
    const WindowOpener opener = *it;  // the window may re-register meanwhile
    // Closed, or given up before it showed, the window gives the keyboard
    // back to the one it was opened over.
    const platform::KeyboardBack back(parent);
    opener(parent);
    return true;
}

}  // namespace shell
