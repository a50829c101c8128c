// A temporary host database for the core services' tests: the host's
// tables, the run's connection pointed at it, and helpers to add rows.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QVariantList>
#include <memory>
#include <ostream>

#include "platform/db.h"

// Texts read as texts in the failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class CoreDbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::Database& db() { return *db_; }
    QString dbPath() const;
    // A PARAM row (Numero, Argumento, Funcion, Correl_param).
    void addParam(const QString& numero, const QString& argumento, const QString& funcion,
                  const QString& correl = QString());
    // The parameter rows the updater writes for the rates, tax units,
    // thresholds and bounds.
    void addUpdaterRateRows();
    void insert(const QString& sql, const QVariantList& params = {});

    QTemporaryDir dir_;
    std::unique_ptr<platform::Database> db_;
};
