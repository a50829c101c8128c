#include "core/ui/window_action.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <optional>

#include "core/conexion.h"
#include "core/globals.h"
#include "platform/db.h"

bool runWindowAction(const std::function<void()>& action,
                     const std::function<void(const platform::DbError&)>& tell) {
    if (!tell) return runGuardedAction(action);
    std::optional<platform::DbError> failed;
    const bool done = runGuardedAction([&] {
        try {
            action();
        } catch (const platform::DbWaitGivenUp&) {
            throw;
        } catch (const platform::DbError& e) {
            // The window's own message comes once nothing is held.
            if (goBaseDatos && goBaseDatos->inTransaction()) try {
                    goBaseDatos->rollback();
                } catch (const platform::DbError&) {
                }
            failed.emplace(e.number(), e.description());
        }
    });
    if (failed) tell(*failed);
    return done && !failed;
}

void readInto(QSqlQueryModel* model, platform::Database& db, const QString& sql,
              const QVariantList& params) {
    QSqlQuery query(db.qt());
    const auto failed = [&db](const QSqlError& error) {
        return db.lastError(error.nativeErrorCode().toInt());
    };
    if (!query.prepare(sql)) throw failed(query.lastError());
    for (int i = 0; i < params.size(); ++i) query.bindValue(i, params.at(i));
    if (!query.exec()) throw failed(query.lastError());
    model->setQuery(std::move(query));
    while (model->canFetchMore()) model->fetchMore();
    if (model->lastError().isValid()) throw failed(model->lastError());
    // A reading that broke off after some rows (the model keeps no error
    // of a row it could not fetch): the list is not given in part.
    const QSqlError broken = model->query().lastError();
    if (broken.isValid()) throw failed(broken);
}
