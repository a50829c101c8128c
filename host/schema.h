// The host suite's database schema: every host table the programs read or
// write, with its columns in order. The one place where the host's tables
// are written down; the host installation, the updater's checks and the
// tests all make their tables from here.
#pragma once

#include <QList>
#include <QString>

#include "platform/schema.h"

namespace platform {
class Database;
}

namespace host {

// Every host table (not the updater's detail tables).
const QList<platform::TableDef>& hostTables();
// One of them by name (letter case ignored); nullptr when unknown.
const platform::TableDef* hostTable(const QString& name);
// Creates every host table that is missing in the database.
void createHostTables(platform::Database& db);

}  // namespace host
