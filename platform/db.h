// The database engine stand-in: one SQLite file reached through Qt SQL,
// opened after the workgroup account is checked, with the executor
// meanings and the error numbers of the original engine.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/schema.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// Error numbers of the original engine that the programs show or test.
namespace dberr {
inline constexpr int OutOfMemory = 7;              // memory too short (run time)
inline constexpr int FileNotFound = 53;            // file not found (run time)
inline constexpr int DiskFull = 61;                // disk full (run time)
inline constexpr int TableExists = 3010;           // table already exists
inline constexpr int ObjectNotFound = 3011;        // object not found
inline constexpr int UpdateWithoutEdit = 3020;     // Update without AddNew or Edit
inline constexpr int NoCurrentRecord = 3021;       // no current record
inline constexpr int DuplicateKey = 3022;          // duplicate key
inline constexpr int FileNotFoundDb = 3024;        // database file not found
inline constexpr int ReadOnly = 3027;              // database or object is read-only
inline constexpr int WorkgroupMissing = 3028;      // workgroup file missing
inline constexpr int BadAccount = 3029;            // not a valid account name or password
inline constexpr int DiskOrNetwork = 3043;         // the disk or the network failed
inline constexpr int Damaged = 3049;               // the file reads as damaged
inline constexpr int Locked = 3051;                // file held by another program, or refused
inline constexpr int SyntaxError = 3075;           // syntax error in the statement
inline constexpr int InputTableNotFound = 3078;    // no such table or query
inline constexpr int TooFewParameters = 3061;      // unknown column
inline constexpr int FieldTooSmall = 3163;         // text longer than its column
inline constexpr int RecordDeleted = 3167;         // row deleted by another user
inline constexpr int CouldNotSaveLocked = 3186;    // could not save; locked
inline constexpr int DataChanged = 3197;           // data changed by another user
inline constexpr int CouldNotUpdateLocked = 3260;  // could not update; locked
inline constexpr int ItemNotFound = 3265;          // no such field in the collection
inline constexpr int PrimaryKeyExists = 3283;      // primary key already exists
inline constexpr int RequiredField = 3314;         // a required field holds no value
inline constexpr int UnrecognizedFormat = 3343;    // not a database file
inline constexpr int IndexExists = 3375;           // index already exists
inline constexpr int Reserved = 3000;              // any other engine failure
}  // namespace dberr

// The platform's generic message text for an error number (Spanish, as
// the run time of the original platform showed it).
QString genericErrorText(int number);

// An error of the engine: its number and its description.
class DbError : public std::exception {
public:
    DbError(int number, QString description);
    int number() const { return number_; }
    const QString& description() const { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString description_;
    std::string what_;
};

// A statement given up because the user chose to stop waiting for another
// program that held the database. Thrown from every statement path, in
// every mode (it is no failing row to pass over): the action that ran the
// statement is given up as a whole.
class DbWaitGivenUp : public DbError {
public:
    DbWaitGivenUp();
};

// For a handler of DbError that reports a failure and goes on (a row
// passed over, a list left as it was): a wait the user gave up is no such
// failure, and ends the whole action (DbWaitGivenUp, thrown on).
void endActionIfWaitGivenUp(const DbError& error);

// A user's action (a click, a key, a menu item, a dialog's button) that a
// database error gives up whole: while one lives, a statement that fails
// in Report mode throws its DbError instead of showing its own box and
// going on, so that the action's guard tells it once and puts back what
// the action changed. Scopes nest; the outermost one's end ends it.
class ActionScope {
public:
    ActionScope();
    ~ActionScope();
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;
    static bool active();
    // Whether a scope opened at this depth of event loops, or deeper, still
    // lives: an action of that loop (a window's, or a dialog's it opened) is
    // not over yet. Scopes of the actions that opened the loop do not count.
    static bool activeFromLoopLevel(int loopLevel);
};

// What a window says after an action given up so: another program was
// using the database, nothing was changed, and the action can be tried
// again.
QString waitGivenUpText();

// How a statement waits for the database that another program holds.
enum class WaitAnswer {
    Wait,      // go on waiting
    GiveUp,    // the user chose to stop: DbWaitGivenUp
    TimedOut,  // a bound of the program's own ran out: DbError 3260, as a busy database
};
class DatabaseWaiter {
public:
    virtual ~DatabaseWaiter() = default;
    // Called again and again while the wait lasts, with how long it has
    // lasted so far: lets about `pauseMs` pass (a window goes on with its
    // events meanwhile) and answers whether to go on.
    virtual WaitAnswer waitOn(qint64 elapsedMs, int pauseMs) = 0;
    // The wait is over: the statement went on or was given up.
    virtual void waitEnded() {}
    // True while the rest of an action whose wait the user stopped goes
    // on: a statement of it that meets the other program again is given up
    // at once (DbWaitGivenUp), without asking again.
    virtual bool refusesStatements() const { return false; }
};
// The waiter of every connection of the program; nullptr (the default):
// the statement sleeps as long as the other program's transaction lasts.
// The waiter is the caller's; it must outlive its installation.
void setDatabaseWaiter(DatabaseWaiter* waiter);
DatabaseWaiter* databaseWaiter();
// Whether a waiter is letting time pass at the moment: no statement of the
// program may start then (it is refused at once with DbWaitGivenUp).
bool insideDatabaseWait();

// A wait of a program with nobody to ask: given up after `limitMs` (the
// three seconds the programs always waited), DbError 3260. Installed for
// its scope; the one before comes back after it.
class BoundedDatabaseWait : public DatabaseWaiter {
public:
    explicit BoundedDatabaseWait(qint64 limitMs = 3000);
    ~BoundedDatabaseWait() override;
    BoundedDatabaseWait(const BoundedDatabaseWait&) = delete;
    BoundedDatabaseWait& operator=(const BoundedDatabaseWait&) = delete;
    WaitAnswer waitOn(qint64 elapsedMs, int pauseMs) override;

private:
    qint64 limitMs_;
    DatabaseWaiter* previous_;
};

enum class ExecMode {
    // The executor of the declaration program: rows whose key is already
    // there are skipped and the others stay changed; a statement that
    // cannot run (a text too long for its column, a required value
    // missing, ...) changes nothing and is shown in the box "Error al
    // Ejecutar Sentencia SQL" (unless its number is silent); the caller
    // goes on.
    Report,
    // As Report, but a statement that cannot run is returned in the
    // result, with no box.
    Skip,
    // Any failure rolls the statement back and throws DbError.
    FailOnError,
};

struct ExecResult {
    bool ok = true;
    int rowsAffected = 0;
    int errorNumber = 0;
    QString description;
};

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file, shared, after the workgroup file has
    // accepted the account. Never creates a missing file, and writes
    // nothing. Throws DbError: 3028 workgroup file missing, 3029 account
    // refused, 3024 database missing, 3051 held by another program (for
    // reading or for writing), not writable or refused by the system, 3343
    // not a database (also a file without any table, such as an empty one);
    // a fault of the engine as it opens or first reads the file by its own
    // cause: 3043 the disk (or the share) failing, 7 memory too short.
    static std::unique_ptr<Database> open(const QString& path, const QString& workgroupPath,
                                          const QString& user, const QString& password);
    // Creates a new, empty database file (the host installation and tests
    // make theirs with it). Throws DbError.
    static std::unique_ptr<Database> create(const QString& path);

    const QString& path() const { return path_; }
    // The Qt connection, for data-bound grids (QSqlQueryModel).
    QSqlDatabase qt() const;
    sqlite3* handle() const { return handle_; }

    // Runs one statement with bound values (positional "?" placeholders).
    ExecResult exec(const QString& sql, const QVariantList& params = {},
                    ExecMode mode = ExecMode::Report);
    // How many statements of this connection could not run so far, in any
    // mode, and the error of the last one: a caller whose statements run
    // where their boxes are held back can still tell that one failed.
    quint64 failedStatements() const { return failed_; }
    int lastFailureNumber() const { return lastFailureNumber_; }
    const QString& lastFailureDescription() const { return lastFailureDescription_; }
    // How many waits for a lock were given up so far (a lock this program
    // itself held): a statement refused without one was refused at once.
    quint64 waitsGivenUp() const { return wait_.givenUp; }
    // Error numbers the Report mode passes over without a box (the updater
    // is silent on 3010 and 3283).
    void setSilentErrors(const QSet<int>& numbers) { silent_ = numbers; }

    // A single value of a query (the first column of the first row), or a
    // null QVariant when there is no row. Throws DbError.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // True when a table of that name exists, letter case ignored.
    bool tableExists(const QString& name);
    QStringList tableNames();
    // The columns of a table in its own order, with their types. Throws
    // DbError 3011 for a missing table.
    QList<ColumnDef> columns(const QString& table);
    // Creates a table (and its indexes) from a definition. Throws DbError
    // (3010 when it exists).
    void createTable(const TableDef& table);

    // One transaction at a time: all of it lands or none of it. It holds
    // the file for itself from its start, waiting (see waitForDatabase)
    // while another program reads or writes the file, so that the lock is
    // met once, here, whatever the transaction's size.
    void beginTransaction();
    void commit();
    // Nothing to do (and no error) when the engine has already rolled the
    // transaction back by itself, as it does on a full disk. The ROLLBACK
    // is prepared ahead, so that memory running short does not stop it. A
    // ROLLBACK that fails (a disk fault, an interrupt) leaves the
    // transaction owed: it is made again as the action is given up, before
    // any box shows (settleOwedRollbacks), and, where it fails again,
    // before the connection's next statement or read, however that
    // statement is prepared (exec, scalar, cachedStatement, prepare, a read
    // through qt()), so that nothing of it lands or is read as stored, and
    // the file is not held while the user reads the box.
    void rollback();
    // Asked of the engine, which may have ended the transaction on its own;
    // a transaction given up whose rollback is still owed counts as none in
    // course. Only reports: the owed rollback is made by settleOwedRollback().
    bool inTransaction() const;
    // Makes an owed rollback now (see rollback()); throws DbError where it
    // fails again (it stays owed). Nothing to do when none is owed.
    void settleOwedRollback();

    // Translates the current SQLite error into a DbError. Where the error
    // is that of a statement whose wait the user gave up, it throws
    // DbWaitGivenUp itself, so that every path that turns an engine's
    // code into an error tells it.
    DbError lastError(int sqliteCode, const QString& context = QString()) const;

    // A statement of this connection prepared once and kept for the next
    // use of the same text (queries and statements run many times, such as
    // a check per row of a header table or an insert per row, are not
    // parsed again each time; when 256 are kept, the one used longest ago
    // makes room). The caller
    // binds, steps and then resets it (CachedStatementUse does) before the
    // next use of the same text; the Database finalizes it. Throws DbError
    // when the text does not prepare.
    sqlite3_stmt* cachedStatement(const QString& sql);

    // A statement of this connection that the caller steps and finalizes
    // itself (sqlite3_finalize). As every statement of the connection, it
    // is refused inside a wait and an owed rollback is made first. Throws
    // DbError, with `context` after its description, when the text does
    // not prepare.
    sqlite3_stmt* prepare(const QString& sql, const QString& context = QString());
    // Before a statement the caller prepared itself (prepare()) runs again:
    // what runs before every statement of the connection (see prepare())
    // runs before this one too. Throws DbError.
    void startStatement();

private:
    Database() = default;
    static std::unique_ptr<Database> openFile(const QString& path, bool create);

    QString path_;
    QString connection_;
    sqlite3* handle_ = nullptr;
    QSet<int> silent_;
    quint64 failed_ = 0;
    int lastFailureNumber_ = 0;
    QString lastFailureDescription_;
    // Counts a statement that could not run (failedStatements()).
    void noteFailure(const DbError& error);
    QHash<QString, sqlite3_stmt*> statements_;
    void finalizeStatements();
    QHash<sqlite3_stmt*, quint64> lastUse_;  // when each kept statement last ran
    // The wait for a lock in course (see waitForDatabase).
    struct Wait {
        QElapsedTimer since;
        qint64 ownMs = 0;  // how long only this program held the file
        qint64 device = -1, inode = -1;
        int fd = -1;  // the engine's descriptor of the file, once found
        quint64 givenUp = 0;
        bool userGaveUp = false;  // the last wait was given up by the user
        bool waiting = false;     // the waiter is letting time pass
        bool told = false;        // the waiter was asked and not yet told of the end
    };
    mutable Wait wait_;
    static int waitForDatabase(void* database, int count);
    // The connection's ROLLBACK, prepared as it opens and kept ready: one
    // prepared when it is needed would need memory, and memory running
    // short is one of the faults that leave a transaction to roll back.
    sqlite3_stmt* rollback_ = nullptr;
    // Runs it; the engine's code (SQLITE_DONE once the transaction is
    // rolled back).
    int runRollback() noexcept;
    // Prepares it again where it went stale, before each statement; the
    // engine's code (SQLITE_NOMEM where memory is too short for it: the
    // stale one stays).
    int renewRollback() noexcept;
    // What runs before every statement (see startStatement()), but for the
    // engine's code of renewRollback(), which it answers. Throws DbError.
    int readyStatement();
    // A transaction whose ROLLBACK failed, to roll back before anything
    // else runs on the connection (see rollback()).
    bool rollbackOwed_ = false;
    bool settlingRollback_ = false;
    void oweRollback(bool owed);
    // Makes an owed rollback, as settleOwedRollback() does, but gives the
    // engine's code of the failure instead, SQLITE_OK once none is owed.
    int rollBackOwed() noexcept;
    friend void settleOwedRollbacks();
    void endWait();
    // Whether another process holds a lock on the file at the moment.
    bool anotherProgramHolds();
    quint64 uses_ = 0;
    // The kept statement of a text, prepared at its first use; null when
    // the text does not prepare (its code in `rc`) or holds no statement.
    sqlite3_stmt* keptStatement(const QString& sql, int& rc);
    // Runs a statement through the kept ones; the engine's code.
    int runKept(const QString& sql, const QVariantList& params);
};

// Resets a cached statement and clears its values when it leaves scope,
// so that the next use finds it ready.
class CachedStatementUse {
public:
    explicit CachedStatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~CachedStatementUse();
    CachedStatementUse(const CachedStatementUse&) = delete;
    CachedStatementUse& operator=(const CachedStatementUse&) = delete;
    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_;
};

// Makes now the rollback every connection of the program owes (see
// Database::rollback()): an action given up does so before its box shows,
// so that the file is free for other programs while the user reads it.
// One that fails again stays owed. Nothing is done inside a wait.
void settleOwedRollbacks();

// Commits on commit(); rolls back when it leaves scope otherwise.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) { db_.beginTransaction(); }
    ~Transaction() {
        if (!done_) try {
                db_.rollback();
            } catch (...) {
            }
    }
    void commit() {
        db_.commit();
        done_ = true;
    }

private:
    Database& db_;
    bool done_ = false;
};

// What the program shows while a statement waits for the database that
// another program holds (its transaction, however long, ends in time): it
// is called with true once such a wait has lasted a moment, and with false
// when it ends. A wait on a connection of this same program is not shown:
// that one is given up after three seconds (DbError 3260), since this
// program cannot let go while it waits. With nothing installed nothing is
// shown; nullptr goes back to that.
void setDatabaseWaitNotice(std::function<void(bool waiting)> notice);
// Whether the notice is up (it is taken down before the statement goes on).
bool databaseWaitShown();

// The box of a statement that cannot run: "Error Número : " with the
// number and the description, under "Error al Ejecutar Sentencia SQL".
void showStatementError(int number, const QString& description);

// Turns a value into the form it is stored in for a column type (dates as
// kStoredDateFormat text, Booleans as -1/0, numbers from texts). Throws
// DbError 3163 for a text longer than the column.
QVariant toStored(const QVariant& value, const ColumnDef& column);
// Binds a value in the form toStored gives it for the column (the errors
// are toStored's), texts through `buffer` as bindText does. Answers the
// engine's code, as bindText does.
int bindStored(sqlite3_stmt* statement, int index, const QVariant& value, const ColumnDef& column,
                QByteArray& buffer);
// Binds a text to a statement's parameter as UTF-8, the engine taking its
// own copy; short ASCII texts, the most common, go through the stack.
// Answers the engine's code (SQLITE_NOMEM where it could not take its copy:
// the parameter is then not bound).
int bindText(sqlite3_stmt* statement, int index, QStringView text);
// The same through a buffer of the caller's, which must hold the text
// until the statement has run (and is reused from row to row): the engine
// takes no copy. Answers the engine's code (a text over its length limit
// is not bound).
int bindText(sqlite3_stmt* statement, int index, QStringView text, QByteArray& buffer);

// A stored value read back as the column type gives it (dates as
// QDateTime, whole types as qlonglong, the others as double, texts).
QVariant fromStored(const QVariant& stored, FieldType type);

// Stored dates are calendar dates and clock times, not instants: they are
// read and written with no time zone, so that the zone of the machine
// (and its changes of time) never moves them.
// The stored text of a date and time (kStoredDateFormat); "" for an
// invalid date.
QString storedDateText(const QDate& date, const QTime& time = QTime(0, 0));
// A stored date text read back: its date and time in a QDateTime that no
// zone converts (UTC); an invalid QDateTime for a text of another form.
QDateTime parseStoredDate(QStringView text);

}  // namespace platform
