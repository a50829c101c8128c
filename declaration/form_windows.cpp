#include "declaration/form_windows.h"

#include <QHash>

namespace declaration {
namespace {
QHash<QString, FormWindowOpener>& registry() {
    static QHash<QString, FormWindowOpener> openers;
    return openers;
}
}  // namespace

void registerFormWindow(const QString& name, FormWindowOpener opener) {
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
    if (it == registry().constEnd() || !*it) return std::nullopt;
    FormWindowOpener opener = *it;  // a window may re-register while open
    return opener(fields);
}

}  // namespace declaration
