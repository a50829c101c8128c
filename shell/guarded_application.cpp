/*
 * Routes each event Qt delivers through one try block that catches platform::DbError alone, so an
 * exception of another type still reaches the toolkit.
 */
#include "shell/guarded_application.h"

#include "core/conexion.h"
#include "platform/db.h"

namespace shell {

bool deliverGuarded(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const platform::DbError& e) {
        reportActionDbError(e);
        return false;
    }
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

}  // namespace shell
