/*
 * Keeps one table of openers by window name and runs the one asked for, inside the shared frame
 * when one is set.
 */
#include "declaration/form_windows.h"

#include <QHash>

namespace declaration {
namespace {
QHash<QString, FormWindowOpener>& registry() {
    static QHash<QString, FormWindowOpener> openers;
    return openers;
}
FormWindowFrame& frame() {
    static FormWindowFrame around;
    return around;
}
}  // namespace

void registerFormWindow(const QString& name, FormWindowOpener opener) {
    // A second registration under the same name replaces the first.
    registry().insert(name, std::move(opener));
}
void unregisterFormWindow(const QString& name) {
    registry().remove(name);
}
bool isFormWindowRegistered(const QString& name) {
    return registry().contains(name);
}

std::optional<QString> openFormWindow(const QString& name, const WindowFields& fields) {
    auto it = registry().constFind(name);
    // An empty opener counts as missing, because calling an empty std::function throws.
    if (it == registry().constEnd() || !*it) return std::nullopt;
    FormWindowOpener opener = *it;  // a window may re-register while open
    if (!frame()) return opener(fields);
    // The lambda borrows this call's locals, so the frame must run it before returning and never
    // keep it.
    return frame()([&] { return opener(fields); });
}

void setFormWindowFrame(FormWindowFrame around) {
    frame() = std::move(around);
}

}  // namespace declaration
