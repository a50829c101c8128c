// A database that fails at one statement, for tests that give each
// statement of an action its turn to fail: while a StatementFault lives it
// counts the statements a connection starts, and the one numbered
// `failAt` (from 1) fails as an I/O fault would (the engine answers it
// SQLITE_INTERRUPT, an error of no other meaning). With `failAt` 0 it only
// counts. A lasting fault fails `run` statements in a row from `failAt`
// on, or every one from there with kEveryStatement.
#pragma once

#include <sqlite3.h>

#include <QString>
#include <QStringList>

namespace testsupport {

class StatementFault {
public:
    static constexpr int kEveryStatement = -1;
    StatementFault(sqlite3* db, int failAt, int run = 1);
    // The first statement whose text starts with `text` (letter case
    // ignored) fails, and `run` statements in a row from it.
    StatementFault(sqlite3* db, const QString& text, int run = 1);
    ~StatementFault();
    StatementFault(const StatementFault&) = delete;
    StatementFault& operator=(const StatementFault&) = delete;

    // A statement chosen to fail first gives `rows` rows, and fails as it
    // makes the next one (a read that breaks off part way).
    void failAfterRows(int rows) { afterRows_ = rows; }

    // The statements started so far, and whether the one to fail came.
    int count() const { return count_; }
    bool fired() const { return fired_; }
    // The text of the first statement that failed.
    const QString& failed() const { return failed_; }

private:
    static int traced(unsigned type, void* self, void* statement, void* text);
    static int progress(void* self);

    sqlite3* db_;
    int failAt_;
    int run_;
    QString text_;
    int count_ = 0;
    int afterRows_ = 0;
    int rowsLeft_ = 0;
    void* reading_ = nullptr;  // the failing statement that gives its rows first
    bool rowGiven_ = false;
    bool armed_ = false;
    bool fired_ = false;
    QString failed_;
};

// Whether another program could take the database file for writing at
// once: what a transaction left open on it keeps it from doing so.
bool othersCanWrite(const QString& file);

}  // namespace testsupport
