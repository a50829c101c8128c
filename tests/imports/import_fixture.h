// A declaration in hand for the import tests: a host database made in
// code with the working tables, the message texts and the voucher types,
// the process-wide state of a declaration, a folder to import from and
// scripted message boxes.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "imports/import_run.h"
#include "platform/db.h"
#include "tests/imports/declaration_fixture.h"
#include "tests/support/scripted_messages.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"' << b.toStdString() << '"';
}

namespace importtest {

inline const QString kAgent = QStringLiteral("20500000008");   // a valid agent
inline const QString kWorker = QStringLiteral("10400000005");  // a valid worker

// Makes the host tables, their rows, the working detail tables and the
// payment-voucher types in a database.
void makeDatabase(platform::Database& db);

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the import file of the kind (lines joined with CR LF, each
    // ended by one, Windows-1252).
    void writeImport(imports::ImportKind kind, const QStringList& lines);
    void writeImportBytes(imports::ImportKind kind, const QByteArray& bytes);
    // The request of a run of the kind from the import folder, as the
    // window makes it; run() runs it as it is.
    imports::ImportRequest request(imports::ImportKind kind);
    imports::ImportResult run(imports::ImportKind kind);
    QString folder() const;
    QByteArray logBytes() const;
    QByteArray errBytes() const;
    QString logPath() const;
    QString errPath() const;
    int count(const QString& sql);
    QVariant value(const QString& sql);
    void setPeriod(const QString& periodo);

    QTemporaryDir dir_;
    std::unique_ptr<platform::Database> db_;
    testsupport::ScriptedMessages boxes_;
    QStringList shownReports_;
    int closings_ = 0;
};

}  // namespace importtest
