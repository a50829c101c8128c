// What the tests of a stopped wait share (in the programs of windows):
// another program that takes the database at a chosen statement of this
// connection, and the program's waiter with its notice stopped as soon as
// it shows.
#pragma once

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <functional>
#include <memory>

#include "platform/db.h"
#include "platform/ui/database_wait.h"
#include "tests/declaration/details/statement_faults.h"
#include "tests/support/held_database.h"

namespace testsupport {

// The windowed program's waiter: its notice comes soon and the user stops
// waiting at once; the notices shown are counted.
class StoppedWaits {
public:
    StoppedWaits() {
        wait.noticeAfterMs = 20;
        wait.onNoticeShown = [this](QDialog* notice, qint64) {
            ++notices;
            notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"))->click();
        };
    }
    // Back at the program's events, as after any action: the next one
    // waits again.
    static void settle() { QCoreApplication::processEvents(); }

    platform::WindowDatabaseWait wait;
    int notices = 0;
};

// Another program takes the database (`how`, until the destructor lets it
// go, or for `holdMs`) when this connection starts its statement number
// `from` (counted from 1), which is then the first statement that waits.
// The connection must hold no lock then (a statement outside a
// transaction).
class HeldFromStatement {
public:
    HeldFromStatement(platform::Database& db, int from, const char* how = HeldDatabase::kWrite,
                      int holdMs = 30000)
        : handle_(db.handle()), path_(db.path()), from_(from), how_(how), holdMs_(holdMs) {
        if (from_ <= 1)
            other_ = std::make_unique<HeldDatabase>(path_, how_, holdMs_);
        else
            sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &HeldFromStatement::traced, this);
    }
    ~HeldFromStatement() {
        sqlite3_trace_v2(handle_, 0, nullptr, nullptr);
        if (other_) other_->release();
    }
    HeldFromStatement(const HeldFromStatement&) = delete;
    HeldFromStatement& operator=(const HeldFromStatement&) = delete;
    // Whether the other program took the database.
    bool held() const { return other_ && other_->held(); }

private:
    static int traced(unsigned type, void* self, void*, void* text) {
        auto* h = static_cast<HeldFromStatement*>(self);
        const char* sql = static_cast<const char*>(text);
        if (type != SQLITE_TRACE_STMT || (sql && sql[0] == '-' && sql[1] == '-')) return 0;
        if (++h->count_ == h->from_ && !h->other_)
            h->other_ = std::make_unique<HeldDatabase>(h->path_, h->how_, h->holdMs_);
        return 0;
    }

    sqlite3* handle_;
    QString path_;
    int from_;
    const char* how_;
    int holdMs_;
    int count_ = 0;
    std::unique_ptr<HeldDatabase> other_;
};

}  // namespace testsupport
