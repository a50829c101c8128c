#include "tests/support/statement_fault.h"

#include <QFile>
#include <utility>

namespace testsupport {

StatementFault::StatementFault(sqlite3* db, int failAt, int run)
    : db_(db), failAt_(failAt), run_(run) {
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &StatementFault::traced, this);
    // Asked after every step of the engine's program, and at a statement's
    // end at the latest: the statement chosen fails before it returns.
    sqlite3_progress_handler(db_, 1, &StatementFault::progress, this);
}

StatementFault::StatementFault(sqlite3* db, const QString& text, int run)
    : StatementFault(db, 0, run) {
    text_ = text;
}

StatementFault::~StatementFault() {
    sqlite3_trace_v2(db_, 0, nullptr, nullptr);
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

int StatementFault::traced(unsigned type, void* self, void* statement, void* text) {
    auto* f = static_cast<StatementFault*>(self);
    if (type == SQLITE_TRACE_ROW) {
        if (statement == f->reading_ && --f->rowsLeft_ == 0) {
            f->reading_ = nullptr;
            f->armed_ = true;
            // The engine asks once more as it gives this row: the row goes.
            f->rowGiven_ = true;
        }
        return 0;
    }
    if (type != SQLITE_TRACE_STMT) return 0;
    // A trigger's statements are part of the one that fired it.
    const char* sql = static_cast<const char*>(text);
    if (sql && sql[0] == '-' && sql[1] == '-') return 0;
    f->armed_ = false;
    const int n = ++f->count_;
    if (!f->text_.isEmpty() && f->failAt_ <= 0 && sql &&
        QString::fromUtf8(sql).trimmed().startsWith(f->text_, Qt::CaseInsensitive))
        f->failAt_ = n;
    if (f->failAt_ <= 0 || n < f->failAt_ || (f->run_ >= 0 && n >= f->failAt_ + f->run_)) return 0;
    if (f->afterRows_ > 0) {
        f->reading_ = statement;
        f->rowsLeft_ = f->afterRows_;
    } else {
        f->armed_ = true;
    }
    if (!f->fired_) {
        f->fired_ = true;
        f->failed_ = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    }
    return 0;
}

int StatementFault::progress(void* self) {
    auto* f = static_cast<StatementFault*>(self);
    if (!f->armed_ || std::exchange(f->rowGiven_, false)) return 0;
    f->armed_ = false;
    return 1;
}

bool othersCanWrite(const QString& file) {
    sqlite3* other = nullptr;
    int rc = sqlite3_open(QFile::encodeName(file).constData(), &other);
    if (rc == SQLITE_OK) rc = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    return rc == SQLITE_OK;
}

}  // namespace testsupport
