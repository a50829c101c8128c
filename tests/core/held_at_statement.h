// Another program that takes the database when an action of this program
// comes to a given statement, and a user who stops waiting for it at once:
// for the tests that stop an action at its first statement that waits and
// at the next.
#pragma once

#include <sqlite3.h>

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <memory>

#include "platform/ui/database_wait.h"
#include "tests/support/held_database.h"

namespace coretest {

// From the `from`-th statement the connection starts (counted from 1), at
// the first one that starts while the connection holds nothing of the file
// (no transaction, no other statement under way), another program takes
// the file for itself until the destructor lets it go (or for `holdMs`):
// that statement waits for it, and so would any later one of the action.
// The destructor waits for the other program's end.
class HoldAtStatement {
public:
    HoldAtStatement(sqlite3* db, const QString& file, int from, int holdMs = 30000)
        : db_(db), file_(file), from_(from), holdMs_(holdMs) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &HoldAtStatement::traced, this);
    }
    // The same at the first statement whose text starts so ("BEGIN").
    HoldAtStatement(sqlite3* db, const QString& file, const QByteArray& startingWith,
                    int holdMs = 30000)
        : HoldAtStatement(db, file, 1, holdMs) {
        startingWith_ = startingWith;
    }
    ~HoldAtStatement() {
        sqlite3_trace_v2(db_, 0, nullptr, nullptr);
        if (other_) other_->release();
    }
    HoldAtStatement(const HoldAtStatement&) = delete;
    HoldAtStatement& operator=(const HoldAtStatement&) = delete;

    // Whether the other program took the file, and at which statement.
    bool held() const { return other_ && other_->held(); }
    const QString& statement() const { return statement_; }

private:
    static int traced(unsigned type, void* self, void* statement, void* text) {
        auto* h = static_cast<HoldAtStatement*>(self);
        const char* sql = static_cast<const char*>(text);
        // A trigger's statements are part of the one that fired it.
        if (type != SQLITE_TRACE_STMT || h->other_ || (sql && sql[0] == '-' && sql[1] == '-'))
            return 0;
        if (++h->count_ < h->from_ || !sqlite3_get_autocommit(h->db_)) return 0;
        if (!h->startingWith_.isEmpty() &&
            !QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)))
                 .startsWith(h->startingWith_))
            return 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(h->db_, nullptr); s;
             s = sqlite3_next_stmt(h->db_, s))
            if (s != statement && sqlite3_stmt_busy(s)) return 0;
        h->statement_ = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        h->other_ = std::make_unique<testsupport::HeldDatabase>(
            h->file_, testsupport::HeldDatabase::kWrite, h->holdMs_);
        return 0;
    }

    sqlite3* db_;
    QString file_;
    int from_;
    int holdMs_;
    int count_ = 0;
    QByteArray startingWith_;
    QString statement_;
    std::unique_ptr<testsupport::HeldDatabase> other_;
};

// The window's wait for the database, installed for the scope, whose
// notice comes at once and whose user presses "Dejar de esperar" as soon
// as it shows; `notices` counts the notices shown.
struct StoppingUser {
    StoppingUser() {
        wait.noticeAfterMs = 20;
        wait.onNoticeShown = [this](QDialog* notice, qint64) {
            ++notices;
            notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"))->click();
        };
    }
    platform::WindowDatabaseWait wait;
    int notices = 0;
};

}  // namespace coretest
