// The run's one connection as the core services reach it.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include "platform/recordset.h"

namespace core {

// The database every service works on: the run's one connection. Raises
// run-time error 91 when the program has not opened it yet.
platform::Database& baseDatos();

// A read-only copy of what a query gives, on the run's connection.
inline platform::Recordset snapshot(const QString& sql, const QVariantList& params = {}) {
    return platform::Recordset::openSnapshot(baseDatos(), sql, params);
}

// A column's value as text: the empty text for Null.
inline QString asText(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

}  // namespace core
