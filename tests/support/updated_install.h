// A host database as the updater leaves it, for tests that make one in
// code: the detail tables, the host's own rows and the parameter rows of
// the update (the host tables must exist already).
#pragma once

#include "host/host_rows.h"
#include "platform/db.h"
#include "updater/updater.h"

namespace testsupport {

inline void fillUpdatedInstallation(platform::Database& db) {
    for (const platform::TableDef& t : updater::detailTables())
        if (!db.tableExists(t.name)) db.createTable(t);
    host::insertHostRows(db);
    for (const auto& step : updater::paramSteps()) {
        if (step.isDelete()) continue;
        db.exec(QStringLiteral("INSERT OR REPLACE INTO PARAM (Numero, Argumento, Funcion, "
                               "Correl_param) VALUES (?, ?, ?, ?)"),
                {QString::fromUtf8(step.numero), QString::fromUtf8(step.argumento),
                 QString::fromUtf8(step.funcion), QString::fromUtf8(step.correlParam)},
                platform::ExecMode::FailOnError);
    }
}

}  // namespace testsupport
