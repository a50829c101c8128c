// A temporary host database for the core services' tests: the host's
// tables, the run's connection pointed at it, and helpers to add rows.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QVariantList>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/db.h"

// Texts read as texts in the failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class CoreDbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // SetUp of a fixture whose tests all start from the host's tables and
    // what `fill` writes after them: made once in the program under `key`,
    // and copied for each test (tests/support/template_db.h).
    void setUpDatabase(const std::string& key,
                       const std::function<void(platform::Database&)>& fill);

    platform::Database& db() { return *db_; }
    QString dbPath() const;
    // A PARAM row (Numero, Argumento, Funcion, Correl_param).
    void addParam(const QString& numero, const QString& argumento, const QString& funcion,
                  const QString& correl = QString());
    static void addParam(platform::Database& db, const QString& numero, const QString& argumento,
                         const QString& funcion, const QString& correl = QString());
    // The parameter rows the updater writes for the rates, tax units,
    // thresholds and bounds.
    void addUpdaterRateRows() { addUpdaterRateRows(*db_); }
    static void addUpdaterRateRows(platform::Database& db);
    void insert(const QString& sql, const QVariantList& params = {});

    QTemporaryDir dir_;
    std::unique_ptr<platform::Database> db_;
};
