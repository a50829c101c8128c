// Another program that holds a database file for a while: a read or a
// write transaction, open from the constructor's return (the program has
// taken its locks) for the time given, then rolled back. The destructor
// waits for that program's end.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

namespace testsupport {

class HeldDatabase {
public:
    // A transaction that reads: other programs go on reading; a write
    // waits for its end.
    static constexpr const char* kRead = "BEGIN; SELECT count(*) FROM sqlite_master";
    // A transaction that holds the file for itself, as an import's line
    // pass does: other programs wait to read too.
    static constexpr const char* kWrite = "BEGIN EXCLUSIVE";
    // A transaction that holds the right to write: other programs read on
    // and wait to write.
    static constexpr const char* kWriteRight = "BEGIN IMMEDIATE";

    HeldDatabase(const QString& file, const char* statements, int holdMs);
    ~HeldDatabase();
    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;
    // Whether the program holds the file (it started and took its locks).
    bool held() const { return held_; }
    // Milliseconds since the file was held.
    qint64 elapsed() const { return since_.elapsed(); }
    // Waits for the program's end: true when it let the file go as asked.
    bool finish();
    // Tells the program to let the file go now, and waits for its end.
    bool release();

private:
    QProcess process_;
    QElapsedTimer since_;
    bool held_ = false;
};

}  // namespace testsupport
