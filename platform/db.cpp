#include "platform/db.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/sqlite_internal.h"
#include "platform/text.h"
#include "platform/workgroup.h"

namespace platform {

// jetfunctions.cpp: the engine's code of the first function it could not
// register, SQLITE_OK once all are.
int registerJetFunctions(sqlite3* db);

QString genericErrorText(int number) {
    switch (number) {
        case 0:
            return QString();
        case 5:
            return QStringLiteral("Llamada a procedimiento o argumento no válidos");
        case 6:
            return QStringLiteral("Desbordamiento");
        case 7:
            return QStringLiteral("Memoria insuficiente");
        case 13:
            return QStringLiteral("No coinciden los tipos");
        case 53:
            return QStringLiteral("No se ha encontrado el archivo");
        case 61:
            return QStringLiteral("Disco lleno");
        case 70:
            return QStringLiteral("Permiso denegado");
        case 3000:
            return QStringLiteral("Error reservado; no hay mensaje para este error.");
        case 3010:
            return QStringLiteral("La tabla ya existe.");
        case 3011:
            return QStringLiteral("No se encontró el objeto.");
        case 3020:
            return QStringLiteral("Update o CancelUpdate sin AddNew o Edit.");
        case 3021:
            return QStringLiteral("No hay registro activo.");
        case 3022:
            return QStringLiteral(
                "Los cambios solicitados en la tabla no se realizaron correctamente porque "
                "crearían "
                "valores duplicados en el índice, clave principal o relación.");
        case 3024:
            return QStringLiteral("No se encontró el archivo de base de datos.");
        case 3027:
            return QStringLiteral(
                "No se puede actualizar. La base de datos o el objeto es de sólo lectura.");
        case 3028:
            return QStringLiteral(
                "No se puede iniciar la aplicación. Falta el archivo de información del grupo de "
                "trabajo "
                "o está abierto en modo exclusivo por otro usuario.");
        case 3029:
            return QStringLiteral("No es una cuenta o contraseña válida.");
        case 3043:
            return QStringLiteral("Error de disco o de red.");
        case 3049:
            return QStringLiteral("El archivo de base de datos puede estar dañado.");
        case 3051:
            return QStringLiteral(
                "No se puede abrir el archivo. Otro usuario lo tiene abierto en modo exclusivo o "
                "necesita "
                "permiso para ver sus datos.");
        case 3061:
            return QStringLiteral("Pocos parámetros. Se esperaba un campo que no existe.");
        case 3075:
            return QStringLiteral("Error de sintaxis en la instrucción SQL.");
        case 3078:
            return QStringLiteral("No se puede encontrar la tabla o consulta de entrada.");
        case 3163:
            return QStringLiteral(
                "El campo es demasiado pequeño para aceptar la cantidad de datos que intentó "
                "agregar.");
        case 3167:
            return QStringLiteral("El registro ha sido eliminado.");
        case 3186:
            return QStringLiteral("No se pudo guardar; bloqueado actualmente por otro usuario.");
        case 3197:
            return QStringLiteral("Otro usuario cambió los datos al mismo tiempo.");
        case 3260:
            return QStringLiteral("No se pudo actualizar; bloqueado actualmente por otro usuario.");
        case 3265:
            return QStringLiteral("No se encontró el elemento en esta colección.");
        case 3283:
            return QStringLiteral("La clave principal ya existe.");
        case 3314:
            return QStringLiteral("El campo requerido no puede contener un valor nulo.");
        case 3343:
            return QStringLiteral("Formato de base de datos no reconocido.");
        case 3375:
            return QStringLiteral("La tabla ya tiene un índice con ese nombre.");
        default:
            return QStringLiteral("Error definido por la aplicación o por el objeto");
    }
}

DbError::DbError(int number, QString description)
    : number_(number), description_(std::move(description)) {
    what_ = (QString::number(number) + QStringLiteral(": ") + description_).toStdString();
}

DbWaitGivenUp::DbWaitGivenUp()
    : DbError(dberr::CouldNotUpdateLocked,
              genericErrorText(dberr::CouldNotUpdateLocked) +
                  QStringLiteral(" (se dejó de esperar a otro programa)")) {}

void endActionIfWaitGivenUp(const DbError& error) {
    if (dynamic_cast<const DbWaitGivenUp*>(&error)) throw DbWaitGivenUp();
}

namespace {
// The event-loop depth at which each live scope was opened, outermost first.
std::vector<int>& actionScopeLevels() {
    static std::vector<int> levels;
    return levels;
}
}  // namespace

ActionScope::ActionScope() {
    actionScopeLevels().push_back(QThread::currentThread()->loopLevel());
}

ActionScope::~ActionScope() {
    actionScopeLevels().pop_back();
}

bool ActionScope::active() {
    return !actionScopeLevels().empty();
}

bool ActionScope::activeFromLoopLevel(int loopLevel) {
    const auto& levels = actionScopeLevels();
    return std::any_of(levels.begin(), levels.end(), [&](int l) { return l >= loopLevel; });
}

QString waitGivenUpText() {
    return QStringLiteral(
        "Otro programa estaba usando la base de datos y se dejó de esperar.\n"
        "La operación no se realizó: no se cambió nada.\n"
        "Puede intentarlo nuevamente.");
}

namespace {

int numberForSqlite(int ext, const QString& msg, int systemErrno) {
    const int primary = ext & 0xff;
    // Memory too short, also where the file layer ran out of it (the
    // system's error is then one left from before, not this fault's).
    if (primary == SQLITE_NOMEM || ext == SQLITE_IOERR_NOMEM) return dberr::OutOfMemory;
    // A full disk, whether the engine says so or a file write met ENOSPC.
    if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && systemErrno == ENOSPC))
        return dberr::DiskFull;
    switch (primary) {
        case SQLITE_IOERR:
            return dberr::DiskOrNetwork;
        case SQLITE_CONSTRAINT:
            if (ext == SQLITE_CONSTRAINT_CHECK) return dberr::FieldTooSmall;
            if (ext == SQLITE_CONSTRAINT_NOTNULL) return dberr::RequiredField;
            return dberr::DuplicateKey;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return dberr::CouldNotUpdateLocked;
        case SQLITE_READONLY:
            return dberr::ReadOnly;
        case SQLITE_NOTADB:
            return dberr::UnrecognizedFormat;
        // Also where a read of the disk failed: the engine then takes the
        // page it could not read as a damaged one.
        case SQLITE_CORRUPT:
            return dberr::Damaged;
        case SQLITE_CANTOPEN:
            return dberr::FileNotFoundDb;
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return dberr::Locked;
        default:
            break;
    }
    const QString m = msg.toLower();
    if (m.contains(QLatin1String("no such table"))) return dberr::InputTableNotFound;
    if (m.contains(QLatin1String("already exists"))) {
        return m.startsWith(QLatin1String("index")) ? dberr::IndexExists : dberr::TableExists;
    }
    if (m.contains(QLatin1String("no such column")) || m.contains(QLatin1String("has no column"))) {
        return dberr::TooFewParameters;
    }
    if (m.contains(QLatin1String("syntax error")) ||
        m.contains(QLatin1String("incomplete input")) ||
        m.contains(QLatin1String("no such function")) ||
        m.contains(QLatin1String("wrong number of arguments"))) {
        return dberr::SyntaxError;
    }
    return dberr::Reserved;
}

// The number of an opening that the engine refused, from the engine's code
// the driver gives. Where the code names the cause (the disk failing as the
// engine first reads the file, memory too short, a file that is no
// database), the number is that cause's; else it tells no more than that
// the file could not be opened: held or refused (3051) where it is there,
// missing (3024) where it is not.
int numberForFailedOpening(const QString& engineCode, const QString& path) {
    bool isCode = false;
    const int code = engineCode.toInt(&isCode);
    if (isCode) {
        switch (code & 0xff) {
            case SQLITE_IOERR:
            case SQLITE_NOMEM:
            case SQLITE_NOTADB:
                return numberForSqlite(code, QString(), 0);
            default:
                break;
        }
    }
    return QFileInfo::exists(path) ? dberr::Locked : dberr::FileNotFoundDb;
}

// The engine's code of the binding: a value it cannot take its copy of
// (no memory) is not bound, and the statement must not run without it.
int bindValue(sqlite3_stmt* st, int index, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return sqlite3_bind_null(st, index);
    switch (v.typeId()) {
        case QMetaType::Bool:
            return sqlite3_bind_int(st, index, v.toBool() ? -1 : 0);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
        case QMetaType::SChar:
        case QMetaType::Long:
        case QMetaType::ULong:
            return sqlite3_bind_int64(st, index, v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(st, index, v.toDouble());
        case QMetaType::QDate:
            return bindText(st, index, storedDateText(*static_cast<const QDate*>(v.constData())));
        case QMetaType::QDateTime: {
            const QDateTime& dt = *static_cast<const QDateTime*>(v.constData());
            return bindText(st, index,
                            dt.isValid() ? storedDateText(dt.date(), dt.time()) : QString());
        }
        case QMetaType::QByteArray: {
            QByteArray b = v.toByteArray();
            return sqlite3_bind_blob(st, index, b.constData(), b.size(), SQLITE_TRANSIENT);
        }
        case QMetaType::QString:
            return bindText(st, index, *static_cast<const QString*>(v.constData()));
        default:
            return bindText(st, index, v.toString());
    }
}

}  // namespace

int bindText(sqlite3_stmt* st, int index, QStringView text, QByteArray& buffer) {
    // The buffer keeps its room from row to row.
    buffer.resize(text.size());
    const char16_t* chars = text.utf16();
    qsizetype i = 0;
    for (; i < text.size() && chars[i] < 0x80; ++i) buffer[i] = static_cast<char>(chars[i]);
    if (i < text.size()) buffer = text.toUtf8();
    return sqlite3_bind_text(st, index, buffer.constData(), static_cast<int>(buffer.size()),
                             SQLITE_STATIC);
}

int bindText(sqlite3_stmt* st, int index, QStringView text) {
    constexpr qsizetype kShort = 256;
    if (text.size() <= kShort) {
        char buffer[kShort];
        const char16_t* chars = text.utf16();
        qsizetype i = 0;
        for (; i < text.size() && chars[i] < 0x80; ++i) buffer[i] = static_cast<char>(chars[i]);
        if (i == text.size())
            return sqlite3_bind_text(st, index, buffer, static_cast<int>(i), SQLITE_TRANSIENT);
    }
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(st, index, utf8.constData(), static_cast<int>(utf8.size()),
                             SQLITE_TRANSIENT);
}

int bindParams(sqlite3_stmt* st, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        // A value past the statement's parameters is left out, as always.
        const int rc = bindValue(st, i + 1, params.at(i));
        if (rc != SQLITE_OK && rc != SQLITE_RANGE) return rc;
    }
    return SQLITE_OK;
}

QVariant columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(st, i));
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                       sqlite3_column_bytes(st, i)));
        default:
            return QVariant(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                  sqlite3_column_bytes(st, i)));
    }
}

namespace {

// The forms of a statement that pass over rows whose key is already there.
// Only repeated keys: a text too long for its column or a missing required
// value still fails the statement (OR IGNORE alone would swallow those).
bool isInsertOrUpdate(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("^\\s*(INSERT|UPDATE)\\b(?!\\s+OR\\b)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// INSERT ... ON CONFLICT DO NOTHING skips the repeated keys alone.
QString insertSkippingKeys(const QString& sql) {
    QString out = sql.trimmed();
    while (out.endsWith(QLatin1Char(';'))) out.chop(1);
    return out + QStringLiteral(" ON CONFLICT DO NOTHING");
}

// INSERT INTO t [(columns)] SELECT ...: a select that ends with its FROM
// cannot take the clause (ON would read as a join's), a subquery can.
QString insertSelectSkippingKeys(const QString& sql) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*INSERT\\s+INTO\\s+((?:\"[^\"]*\"|[^\\s(]+)\\s*(?:\\([^)]*\\))?)\\s*"
                       "(SELECT\\b.*?)[\\s;]*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch()) return QString();
    return QStringLiteral("INSERT INTO ") + m.captured(1) + QStringLiteral(" SELECT * FROM (") +
           m.captured(2) + QStringLiteral(") WHERE true ON CONFLICT DO NOTHING");
}

// UPDATE OR IGNORE: the one form SQLite has for an update that passes
// over rows whose new key is taken.
QString updateSkippingKeys(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("^(\\s*)(UPDATE)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    out.replace(re, QStringLiteral("\\1\\2 OR IGNORE"));
    return out;
}

bool isRepeatedKey(int extendedCode) {
    return extendedCode == SQLITE_CONSTRAINT_PRIMARYKEY ||
           extendedCode == SQLITE_CONSTRAINT_UNIQUE || extendedCode == SQLITE_CONSTRAINT_ROWID;
}

int gConnectionCounter = 0;

// The bytes of a database file through which every process that uses it
// takes its locks (the pending byte, the reserved byte and the shared
// range): the same for every program of the engine, by its file format.
constexpr off_t kLockBytesFirst = 0x40000000;
constexpr off_t kLockBytesCount = 512;
// How long a statement waits for a lock that a connection of this same
// program holds (the busy timeout it always had).
constexpr qint64 kOwnWaitMs = 3000;
// A wait shorter than this is not shown.
constexpr qint64 kShowWaitAfterMs = 250;

std::function<void(bool)>& waitNotice() {
    static std::function<void(bool)> notice;
    return notice;
}
bool gWaitShown = false;

void showWait(bool shown) {
    if (gWaitShown == shown) return;
    gWaitShown = shown;
    if (waitNotice()) waitNotice()(shown);
}

}  // namespace

namespace {
DatabaseWaiter* gWaiter = nullptr;
// Waits letting time pass at the moment (a window's waiter runs events).
int gWaitsInCourse = 0;
// The connections that owe a rollback (see Database::rollback()).
std::vector<Database*>& owingConnections() {
    static std::vector<Database*> owing;
    return owing;
}
bool engineInTransaction(sqlite3* handle) {
    return handle && !sqlite3_get_autocommit(handle);
}
}  // namespace

void setDatabaseWaiter(DatabaseWaiter* waiter) {
    gWaiter = waiter;
}

DatabaseWaiter* databaseWaiter() {
    return gWaiter;
}

bool insideDatabaseWait() {
    return gWaitsInCourse > 0;
}

BoundedDatabaseWait::BoundedDatabaseWait(qint64 limitMs)
    : limitMs_(limitMs), previous_(databaseWaiter()) {
    setDatabaseWaiter(this);
}

BoundedDatabaseWait::~BoundedDatabaseWait() {
    if (databaseWaiter() == this) setDatabaseWaiter(previous_);
}

WaitAnswer BoundedDatabaseWait::waitOn(qint64 elapsedMs, int pauseMs) {
    if (elapsedMs >= limitMs_) return WaitAnswer::TimedOut;
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    return WaitAnswer::Wait;
}

void setDatabaseWaitNotice(std::function<void(bool waiting)> notice) {
    showWait(false);
    waitNotice() = std::move(notice);
}

bool databaseWaitShown() {
    return gWaitShown;
}

bool Database::anotherProgramHolds() {
    if (wait_.inode < 0) return false;
    auto isTheFile = [this](int fd) {
        struct stat st;
        return fd >= 0 && ::fstat(fd, &st) == 0 && static_cast<qint64>(st.st_dev) == wait_.device &&
               static_cast<qint64>(st.st_ino) == wait_.inode;
    };
    // The engine's own descriptor of the file: a descriptor of ours would
    // take the program's locks away when it closed.
    if (!isTheFile(wait_.fd)) {
        wait_.fd = -1;
        DIR* dir = ::opendir("/proc/self/fd");
        if (!dir) return false;
        const int listing = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end == entry->d_name || *end || fd == listing) continue;
            if (isTheFile(static_cast<int>(fd))) {
                wait_.fd = static_cast<int>(fd);
                break;
            }
        }
        ::closedir(dir);
        if (wait_.fd < 0) return false;
    }
    // A process's own locks never stand in its way here: what the system
    // names is another process's lock.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kLockBytesFirst;
    probe.l_len = kLockBytesCount;
    if (::fcntl(wait_.fd, F_GETLK, &probe) != 0) return false;
    return probe.l_type != F_UNLCK;
}

// The engine asks here whether to try a lock again. Another program's
// transaction ends in its own time, and nothing of it waits on this
// program: the engine itself answers at once, without asking, where the
// two would wait on each other (a program that already reads and wants to
// write while another writes). So that wait lasts as long as the other's
// transaction, shown once it has lasted a moment. A lock that only this
// program holds (another connection of its own) is let go by nothing while
// this one waits: that wait is given up after kOwnWaitMs, as before.
int Database::waitForDatabase(void* database, int count) {
    auto* d = static_cast<Database*>(database);
    Wait& w = d->wait_;
    // A statement that reached the engine while a wait runs events (one the
    // program's own paths did not refuse before): the engine allows no use
    // of the waiting connection from inside its wait, and a second wait
    // would run inside the first. Refused at once; on another connection,
    // as a wait given up.
    if (gWaitsInCourse > 0) {
        if (!w.waiting) w.userGaveUp = true;
        return 0;
    }
    if (count == 0 || !w.since.isValid()) {
        w.since.start();
        w.ownMs = 0;
        w.userGaveUp = false;
    }
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int delay = count < static_cast<int>(std::size(kDelays)) ? kDelays[count] : 100;
    if (d->anotherProgramHolds()) {
        // The action was given up already: not asked again.
        if (gWaiter && gWaiter->refusesStatements()) {
            d->endWait();
            ++w.givenUp;
            w.userGaveUp = true;
            return 0;
        }
        if (DatabaseWaiter* waiter = gWaiter) {
            // The waiter lets the time pass: a window repaints and asks the
            // user meanwhile; no statement of the program starts then.
            w.waiting = true;
            w.told = true;
            ++gWaitsInCourse;
            WaitAnswer answer = WaitAnswer::Wait;
            try {
                answer = waiter->waitOn(w.since.elapsed(), delay);
            } catch (...) {
                // Nothing may cross the engine: taken as the user's stop.
                answer = WaitAnswer::GiveUp;
            }
            --gWaitsInCourse;
            w.waiting = false;
            if (answer != WaitAnswer::Wait) {
                d->endWait();
                ++w.givenUp;
                w.userGaveUp = answer == WaitAnswer::GiveUp;
                return 0;
            }
        } else {
            if (w.since.elapsed() >= kShowWaitAfterMs) showWait(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        }
    } else {
        if (w.ownMs >= kOwnWaitMs) {
            d->endWait();
            ++w.givenUp;
            return 0;
        }
        w.ownMs += delay;
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    // The other program is done: the statement goes on now.
    if ((gWaitShown || w.told) && !d->anotherProgramHolds()) d->endWait();
    return 1;
}

void Database::endWait() {
    if (gWaitShown) showWait(false);
    if (wait_.told) {
        wait_.told = false;
        if (gWaiter) gWaiter->waitEnded();
    }
}

void Database::startStatement() {
    if (const int rc = readyStatement(); rc != SQLITE_OK) throw lastError(rc);
}

int Database::readyStatement() {
    if (gWaitsInCourse > 0) throw DbWaitGivenUp();
    // A wait that ended with the lock taken at the last try, on a path that
    // steps its statement itself: its notice goes now.
    endWait();
    wait_.userGaveUp = false;
    settleOwedRollback();
    return renewRollback();
}

void Database::oweRollback(bool owed) {
    if (owed == rollbackOwed_) return;
    rollbackOwed_ = owed;
    auto& owing = owingConnections();
    if (owed)
        owing.push_back(this);
    else
        owing.erase(std::remove(owing.begin(), owing.end(), this), owing.end());
}

int Database::rollBackOwed() noexcept {
    if (!rollbackOwed_ || settlingRollback_) return SQLITE_OK;
    int rc = SQLITE_DONE;
    if (engineInTransaction(handle_)) {
        settlingRollback_ = true;
        rc = runRollback();
        settlingRollback_ = false;
    }
    if (rc != SQLITE_DONE && engineInTransaction(handle_)) return rc;
    oweRollback(false);
    return SQLITE_OK;
}

int Database::runRollback() noexcept {
    const int rc = sqlite3_step(rollback_);
    // The reset keeps a failure's error as the connection's.
    sqlite3_reset(rollback_);
    return rc;
}

int Database::renewRollback() noexcept {
    // Some changes of the schema (an index made, one undone by a rollback)
    // leave every prepared statement stale: the engine would prepare it
    // again as it runs, which needs memory. The ROLLBACK being run is not
    // made again: it is run as it is.
    if (settlingRollback_ || !sqlite3_expired(rollback_)) return SQLITE_OK;
    sqlite3_stmt* fresh = nullptr;
    const int rc =
        sqlite3_prepare_v3(handle_, "ROLLBACK", -1, SQLITE_PREPARE_PERSISTENT, &fresh, nullptr);
    // Where memory is too short for it, the stale one stays.
    if (rc != SQLITE_OK) return rc;
    sqlite3_finalize(rollback_);
    rollback_ = fresh;
    return SQLITE_OK;
}

void Database::settleOwedRollback() {
    if (const int rc = rollBackOwed(); rc != SQLITE_OK) throw lastError(rc);
}

void settleOwedRollbacks() {
    // The engine allows no statement on a connection from inside its wait.
    if (gWaitsInCourse > 0) return;
    // A copy: each one settled leaves the list.
    const std::vector<Database*> owing = owingConnections();
    for (Database* d : owing) d->rollBackOwed();
}

// A prepared statement that finalizes itself.
struct Stmt {
    sqlite3_stmt* st = nullptr;
    ~Stmt() {
        if (st) sqlite3_finalize(st);
    }
};

Database::~Database() {
    oweRollback(false);
    // Before the connection closes: a statement left open keeps it open.
    finalizeStatements();
    if (!connection_.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
}

void Database::finalizeStatements() {
    for (sqlite3_stmt* st : std::as_const(statements_)) sqlite3_finalize(st);
    statements_.clear();
    lastUse_.clear();
    sqlite3_finalize(rollback_);
    rollback_ = nullptr;
}

sqlite3_stmt* Database::keptStatement(const QString& sql, int& rc) {
    rc = SQLITE_OK;
    if (sqlite3_stmt* st = statements_.value(sql)) {
        lastUse_[st] = ++uses_;
        return st;
    }
    // Texts built from data would grow the kept set without end: the one
    // used longest ago (and not running) gives its place.
    if (statements_.size() >= 256) {
        auto oldest = statements_.end();
        for (auto it = statements_.begin(); it != statements_.end(); ++it)
            if (!sqlite3_stmt_busy(*it) &&
                (oldest == statements_.end() || lastUse_.value(*it) < lastUse_.value(*oldest)))
                oldest = it;
        if (oldest != statements_.end()) {
            lastUse_.remove(*oldest);
            sqlite3_finalize(*oldest);
            statements_.erase(oldest);
        }
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v3(handle_, utf8.constData(), utf8.size(), SQLITE_PREPARE_PERSISTENT, &st,
                            nullptr);
    if (rc != SQLITE_OK || !st) {
        if (st) sqlite3_finalize(st);
        return nullptr;
    }
    statements_.insert(sql, st);
    lastUse_.insert(st, ++uses_);
    return st;
}

sqlite3_stmt* Database::cachedStatement(const QString& sql) {
    startStatement();
    int rc = SQLITE_OK;
    sqlite3_stmt* st = keptStatement(sql, rc);
    if (!st) throw lastError(rc == SQLITE_OK ? SQLITE_ERROR : rc);
    return st;
}

sqlite3_stmt* Database::prepare(const QString& sql, const QString& context) {
    startStatement();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc =
        sqlite3_prepare_v2(handle_, utf8.constData(), static_cast<int>(utf8.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        throw lastError(rc, context);
    }
    return st;
}

CachedStatementUse::~CachedStatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

QSqlDatabase Database::qt() const {
    // A read must not see what an owed rollback takes back. Where the
    // rollback fails again, so does the read that follows, with its own
    // error where its caller tells it.
    if (gWaitsInCourse == 0) const_cast<Database*>(this)->rollBackOwed();
    return QSqlDatabase::database(connection_, false);
}

DbError Database::lastError(int sqliteCode, const QString& context) const {
    if (wait_.userGaveUp) {
        wait_.userGaveUp = false;
        const int primary = (handle_ ? sqlite3_extended_errcode(handle_) : sqliteCode) & 0xff;
        if (primary == SQLITE_BUSY || (sqliteCode & 0xff) == SQLITE_BUSY) throw DbWaitGivenUp();
    }
    const QString msg = handle_ ? QString::fromUtf8(sqlite3_errmsg(handle_)) : QString();
    const int ext = handle_ ? sqlite3_extended_errcode(handle_) : sqliteCode;
    const int number =
        numberForSqlite(ext ? ext : sqliteCode, msg, handle_ ? sqlite3_system_errno(handle_) : 0);
    QString desc = genericErrorText(number);
    if (!msg.isEmpty()) desc += QStringLiteral(" (") + msg + QLatin1Char(')');
    if (!context.isEmpty()) desc += QStringLiteral(" ") + context;
    return DbError(number, desc);
}

std::unique_ptr<Database> Database::openFile(const QString& path, bool create) {
    std::unique_ptr<Database> d(new Database());
    d->path_ = path;
    d->connection_ = QStringLiteral("korva_%1_%2")
                         .arg(++gConnectionCounter)
                         .arg(QUuid::createUuid().toString(QUuid::Id128));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connection_);
    QString uri =
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    uri += create ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw");
    db.setDatabaseName(uri);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=3000"));
    if (!db.open()) {
        const QSqlError error = db.lastError();
        const int number = numberForFailedOpening(error.nativeErrorCode(), path);
        throw DbError(number, genericErrorText(number) + QStringLiteral(" (") + error.text() +
                                  QLatin1Char(')'));
    }
    QVariant h = db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        d->handle_ = *static_cast<sqlite3**>(h.data());
    if (!d->handle_) throw DbError(dberr::Reserved, genericErrorText(dberr::Reserved));
    sqlite3_extended_result_codes(d->handle_, 1);
    // A function missing would fail later, as a statement the database
    // does not understand: the opening fails here with the engine's error
    // (no memory), and the connection closes with it, so that no
    // connection is left holding the file.
    if (const int rc = registerJetFunctions(d->handle_); rc != SQLITE_OK) throw d->lastError(rc);
    // The connection's ROLLBACK, made ahead (see rollback_).
    if (const int rc = sqlite3_prepare_v3(d->handle_, "ROLLBACK", -1, SQLITE_PREPARE_PERSISTENT,
                                          &d->rollback_, nullptr);
        rc != SQLITE_OK)
        throw d->lastError(rc);

    struct stat st;
    if (::stat(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(), &st) == 0) {
        d->wait_.device = static_cast<qint64>(st.st_dev);
        d->wait_.inode = static_cast<qint64>(st.st_ino);
    }
    // Probe: a file held by another program, or one that is not a
    // database, fails here rather than at the first statement. Where the
    // program has a waiter (a window that asks its user, a bounded wait),
    // the opening waits through it as any statement does; else a moment.
    if (gWaiter)
        sqlite3_busy_handler(d->handle_, &Database::waitForDatabase, d.get());
    else
        sqlite3_busy_timeout(d->handle_, 200);
    auto failIfHeld = [&](int rc) {
        if (d->wait_.userGaveUp) throw DbWaitGivenUp();
        const int primary = sqlite3_extended_errcode(d->handle_) & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || rc == SQLITE_BUSY ||
            rc == SQLITE_LOCKED)
            throw DbError(dberr::Locked, genericErrorText(dberr::Locked));
        throw d->lastError(rc);
    };
    // A wait given up by the user stops the opening.
    if (gWaitsInCourse > 0) throw DbWaitGivenUp();
    qint64 tables = 0;
    {
        Stmt s;
        int rc = sqlite3_prepare_v2(d->handle_,
                                    "SELECT count(*) FROM sqlite_master WHERE type = 'table'", -1,
                                    &s.st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(s.st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) failIfHeld(rc);
        if (rc == SQLITE_ROW) tables = sqlite3_column_int64(s.st, 0);
    }
    if (!create) {
        if (sqlite3_db_readonly(d->handle_, "main") == 1)
            throw DbError(dberr::Locked, genericErrorText(dberr::Locked));
        // An empty file (or a database without a table) is no host
        // database: taking it would fill it with tables of its own.
        if (tables == 0)
            throw DbError(dberr::UnrecognizedFormat, genericErrorText(dberr::UnrecognizedFormat));
        // Reading is not enough: a file under another program's write
        // transaction passes a read and then makes every statement wait.
        int rc = sqlite3_exec(d->handle_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) failIfHeld(rc);
        // A ROLLBACK that fails (the memory, the disk, an interrupt) fails
        // the opening with its error: the connection closes with the
        // opening, and its transaction with it, so that the file is not
        // held by a connection whose first transaction could not begin.
        rc = sqlite3_exec(d->handle_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) failIfHeld(rc);
    }
    d->endWait();
    sqlite3_busy_handler(d->handle_, &Database::waitForDatabase, d.get());
    return d;
}

std::unique_ptr<Database> Database::open(const QString& path, const QString& workgroupPath,
                                         const QString& user, const QString& password) {
    switch (checkWorkgroup(workgroupPath, user, password)) {
        case WorkgroupCheck::Missing:
            throw DbError(dberr::WorkgroupMissing, genericErrorText(dberr::WorkgroupMissing));
        case WorkgroupCheck::Refused:
            throw DbError(dberr::BadAccount, genericErrorText(dberr::BadAccount));
        case WorkgroupCheck::Ok:
            break;
    }
    const QString file = nativePath(path);
    if (!QFileInfo(file).isFile()) {
        throw DbError(dberr::FileNotFoundDb,
                      genericErrorText(dberr::FileNotFoundDb) + QStringLiteral(" ") + path);
    }
    return openFile(file, false);
}

std::unique_ptr<Database> Database::create(const QString& path) {
    const QString file = nativePath(path);
    if (QFileInfo::exists(file))
        throw DbError(dberr::TableExists, QStringLiteral("El archivo ya existe: ") + path);
    return openFile(file, true);
}

namespace {

// Runs one statement to its end; SQLITE_DONE when it went well. A failing
// statement undoes its own changes (the engine's statement rollback).
int runStatement(sqlite3* db, const QString& sql, const QVariantList& params) {
    const QByteArray utf8 = sql.toUtf8();
    Stmt s;
    int rc = sqlite3_prepare_v2(db, utf8.constData(), utf8.size(), &s.st, nullptr);
    if (rc != SQLITE_OK) return rc;
    if (!s.st) return SQLITE_DONE;  // only a comment or blanks
    // A value that is not bound would run the statement with a Null.
    if (rc = bindParams(s.st, params); rc != SQLITE_OK) return rc;
    do {
        rc = sqlite3_step(s.st);
    } while (rc == SQLITE_ROW);
    return rc;
}

// Statements that change the schema run once: they are not kept.
bool changesSchema(const QString& sql) {
    qsizetype i = 0;
    while (i < sql.size() && sql.at(i).isSpace()) ++i;
    const QStringView head = QStringView(sql).mid(i, 7);
    for (const char* word : {"CREATE", "DROP", "ALTER", "VACUUM", "ATTACH", "DETACH", "REINDEX"})
        if (head.startsWith(QLatin1String(word), Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace

int Database::runKept(const QString& sql, const QVariantList& params) {
    int rc = SQLITE_OK;
    sqlite3_stmt* st = keptStatement(sql, rc);
    if (!st) return rc == SQLITE_OK ? SQLITE_DONE : rc;  // only a comment or blanks
    // The same text running further up (a function of a query running
    // another statement) gets a statement of its own.
    if (sqlite3_stmt_busy(st)) return runStatement(handle_, sql, params);
    // A value that is not bound would run the statement with a Null: it
    // fails with the binding's error, which stays the connection's.
    rc = bindParams(st, params);
    if (rc == SQLITE_OK) {
        do {
            rc = sqlite3_step(st);
        } while (rc == SQLITE_ROW);
    }
    // A failing statement has undone its own changes; the reset keeps its
    // error as the connection's.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc;
}

ExecResult Database::exec(const QString& sql, const QVariantList& params, ExecMode mode) {
    // Where the connection cannot be made ready (memory too short for it),
    // the statement fails with that error, in the mode's way.
    int rc = readyStatement();
    ExecResult r;
    if (rc == SQLITE_OK)
        rc = changesSchema(sql) ? runStatement(handle_, sql, params) : runKept(sql, params);
    // Without fail-on-error, rows whose key is already there are passed
    // over and the others land: run the statement again in the form that
    // skips repeated keys and nothing else.
    if (rc != SQLITE_DONE && mode != ExecMode::FailOnError &&
        isRepeatedKey(sqlite3_extended_errcode(handle_)) && isInsertOrUpdate(sql)) {
        const bool insert = sql.trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive);
        rc = runStatement(handle_, insert ? insertSkippingKeys(sql) : updateSkippingKeys(sql),
                          params);
        // The clause did not parse: the select goes into a subquery, and
        // only a statement of another shape still takes OR IGNORE.
        if (insert && rc != SQLITE_DONE &&
            (sqlite3_extended_errcode(handle_) & 0xff) == SQLITE_ERROR) {
            const QString wrapped = insertSelectSkippingKeys(sql);
            rc = runStatement(handle_,
                              wrapped.isEmpty()
                                  ? sql.trimmed().replace(0, 6, QStringLiteral("INSERT OR IGNORE"))
                                  : wrapped,
                              params);
        }
    }
    endWait();
    if (rc == SQLITE_DONE) {
        r.rowsAffected = sqlite3_changes(handle_);
        return r;
    }
    DbError e = lastError(rc);
    r.ok = false;
    r.errorNumber = e.number();
    r.description = e.description();
    noteFailure(e);
    if (mode == ExecMode::FailOnError) throw e;
    if (mode == ExecMode::Report && !silent_.contains(e.number())) {
        // Inside a user's action the failure ends the action: its guard
        // tells it once.
        if (ActionScope::active()) throw e;
        showStatementError(e.number(), e.description());
    }
    return r;
}

void Database::noteFailure(const DbError& error) {
    ++failed_;
    lastFailureNumber_ = error.number();
    lastFailureDescription_ = error.description();
}

void showStatementError(int number, const QString& description) {
    MsgBox(QStringLiteral("Error Número : ") + QString::number(number) + QLatin1Char('\n') +
               description,
           vbCritical | vbOKOnly, QStringLiteral("Error al Ejecutar Sentencia SQL"));
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    sqlite3_stmt* st = cachedStatement(sql);
    CachedStatementUse use(st);
    if (const int rc = bindParams(st, params); rc != SQLITE_OK) throw lastError(rc);
    const int rc = sqlite3_step(st);
    endWait();
    if (rc == SQLITE_DONE) return QVariant();
    if (rc != SQLITE_ROW) throw lastError(rc);
    return columnValue(st, 0);
}

QStringList Database::tableNames() {
    startStatement();
    QStringList out;
    Stmt s;
    int rc = sqlite3_prepare_v2(handle_,
                                "SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid",
                                -1, &s.st, nullptr);
    if (rc != SQLITE_OK) throw lastError(rc);
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0)));
    }
    if (rc != SQLITE_DONE) throw lastError(rc);
    return out;
}

bool Database::tableExists(const QString& name) {
    const QString wanted = name.toUpper();
    for (const QString& t : tableNames()) {
        if (t.toUpper() == wanted) return true;
    }
    return false;
}

QList<ColumnDef> Database::columns(const QString& table) {
    startStatement();
    QList<ColumnDef> out;
    Stmt s;
    const QByteArray sql =
        QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)).toUtf8();
    int rc = sqlite3_prepare_v2(handle_, sql.constData(), sql.size(), &s.st, nullptr);
    if (rc != SQLITE_OK) throw lastError(rc);
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        ColumnDef c;
        c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1)));
        int size = 0;
        c.type = fieldTypeFromDeclared(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 2))), &size);
        c.size = size;
        out << c;
    }
    if (rc != SQLITE_DONE) throw lastError(rc);
    if (out.isEmpty()) {
        throw DbError(dberr::ObjectNotFound,
                      genericErrorText(dberr::ObjectNotFound) + QStringLiteral(" ") + table);
    }
    return out;
}

void Database::createTable(const TableDef& table) {
    exec(createTableSql(table), {}, ExecMode::FailOnError);
    for (const QString& ix : createIndexSql(table)) exec(ix, {}, ExecMode::FailOnError);
}

bool Database::inTransaction() const {
    return !rollbackOwed_ && engineInTransaction(handle_);
}

void Database::beginTransaction() {
    // The whole file from the start: with only the write intent taken, a
    // reader that holds the file makes every page the transaction has to
    // spill out of the cache wait the busy timeout on its own, so a large
    // write would sit for many minutes before it failed. Taken now, the
    // lock is met once, within the one timeout.
    exec(QStringLiteral("BEGIN EXCLUSIVE"), {}, ExecMode::FailOnError);
}

void Database::commit() {
    exec(QStringLiteral("COMMIT"), {}, ExecMode::FailOnError);
}

void Database::rollback() {
    // One owed already is made here first (no statement runs inside a wait).
    if (gWaitsInCourse == 0) settleOwedRollback();
    if (!engineInTransaction(handle_)) return;
    oweRollback(true);
    settlingRollback_ = true;
    try {
        // As exec() runs a statement that must not fail, through the
        // statement made ahead.
        startStatement();
        const int rc = runRollback();
        endWait();
        if (rc != SQLITE_DONE) {
            const DbError e = lastError(rc);
            noteFailure(e);
            throw e;
        }
    } catch (...) {
        settlingRollback_ = false;
        oweRollback(engineInTransaction(handle_));
        throw;
    }
    settlingRollback_ = false;
    oweRollback(false);
}

namespace {

// Two digits of a stored date text; -1 when one is not a digit.
int twoDigits(const char16_t* c) {
    if (c[0] < u'0' || c[0] > u'9' || c[1] < u'0' || c[1] > u'9') return -1;
    return (c[0] - u'0') * 10 + (c[1] - u'0');
}

void putDigits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
}

// A number rounded to a whole one, halves away from zero; a whole number
// of up to 15 digits is its own rounding.
qlonglong wholeNumber(double value) {
    if (value > -1e15 && value < 1e15) {
        const auto whole = static_cast<qlonglong>(value);
        if (static_cast<double>(whole) == value) return whole;
    }
    return static_cast<qlonglong>(vb::RoundHalfAway(value, 0));
}

}  // namespace

QString storedDateText(const QDate& date, const QTime& time) {
    if (!date.isValid()) return QString();
    const QTime t = time.isValid() ? time : QTime(0, 0);
    if (date.year() < 1 || date.year() > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
               t.toString(QStringLiteral("HH:mm:ss"));
    char text[19] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0, ' ', 0, 0, ':', 0, 0, ':', 0, 0};
    putDigits(text, date.year(), 4);
    putDigits(text + 5, date.month(), 2);
    putDigits(text + 8, date.day(), 2);
    putDigits(text + 11, t.hour(), 2);
    putDigits(text + 14, t.minute(), 2);
    putDigits(text + 17, t.second(), 2);
    return QString::fromLatin1(text, 19);
}

QDateTime parseStoredDate(QStringView text) {
    QDate date;
    QTime time;
    const char16_t* c = text.utf16();
    if (text.size() == 19 && c[4] == u'-' && c[7] == u'-' && c[10] == u' ' && c[13] == u':' &&
        c[16] == u':') {
        const int hi = twoDigits(c), lo = twoDigits(c + 2);
        if (hi >= 0 && lo >= 0) {
            date = QDate(hi * 100 + lo, twoDigits(c + 5), twoDigits(c + 8));
            time = QTime(twoDigits(c + 11), twoDigits(c + 14), twoDigits(c + 17));
        }
    } else if (const qsizetype blank = text.indexOf(u' '); blank > 0) {
        // Other spellings the stored form's reader takes (a year with a
        // sign, for one), read the same way.
        date = QDate::fromString(text.left(blank).toString(), QStringLiteral("yyyy-MM-dd"));
        time = QTime::fromString(text.mid(blank + 1).toString(), QStringLiteral("HH:mm:ss"));
    }
    if (!date.isValid() || !time.isValid()) return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

QVariant toStored(const QVariant& value, const ColumnDef& column) {
    if (!value.isValid() || value.isNull()) return QVariant();
    switch (column.type) {
        case FieldType::Text:
        case FieldType::Memo: {
            QString t;
            if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
                t = valueText(value.toDouble());
            } else if (value.typeId() == QMetaType::QDate) {
                t = vb::FormatDate(value.toDate(), QStringLiteral("dd/mm/yyyy"));
            } else if (value.typeId() == QMetaType::Bool) {
                t = value.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
            } else {
                t = value.toString();
            }
            if (column.type == FieldType::Text &&
                t.size() > (column.size > 0 ? column.size : 255)) {
                throw DbError(dberr::FieldTooSmall, genericErrorText(dberr::FieldTooSmall) +
                                                        QStringLiteral(" (") + column.name +
                                                        QLatin1Char(')'));
            }
            return t;
        }
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long: {
            if (value.typeId() == QMetaType::QString) {
                auto d = vb::CDbl(value.toString());
                if (!d)
                    throw DbError(13, genericErrorText(13) + QStringLiteral(" (") + column.name +
                                          QLatin1Char(')'));
                return wholeNumber(*d);
            }
            if (value.typeId() == QMetaType::Bool) return value.toBool() ? -1LL : 0LL;
            if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
                return wholeNumber(value.toDouble());
            }
            return value.toLongLong();
        }
        case FieldType::Single:
        case FieldType::Double:
        case FieldType::Currency: {
            if (value.typeId() == QMetaType::QString) {
                auto d = vb::CDbl(value.toString());
                if (!d)
                    throw DbError(13, genericErrorText(13) + QStringLiteral(" (") + column.name +
                                          QLatin1Char(')'));
                return *d;
            }
            if (value.typeId() == QMetaType::Bool) return value.toBool() ? -1.0 : 0.0;
            return value.toDouble();
        }
        case FieldType::Date: {
            if (value.typeId() == QMetaType::QDate) return storedDateText(value.toDate());
            if (value.typeId() == QMetaType::QDateTime) {
                const QDateTime dt = value.toDateTime();
                return dt.isValid() ? storedDateText(dt.date(), dt.time()) : QString();
            }
            const QString t = value.toString().trimmed();
            // Already in the stored form: kept as it is.
            if (parseStoredDate(t).isValid()) return t;
            QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
            if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid())
                throw DbError(13, genericErrorText(13) + QStringLiteral(" (") + column.name +
                                      QLatin1Char(')'));
            return storedDateText(d);
        }
        case FieldType::Boolean: {
            if (value.typeId() == QMetaType::QString) {
                const QString t = value.toString().trimmed().toLower();
                if (t == QLatin1String("true") || t == QLatin1String("verdadero")) return -1LL;
                if (t == QLatin1String("false") || t == QLatin1String("falso")) return 0LL;
                return vb::Val(t) != 0 ? -1LL : 0LL;
            }
            return value.toDouble() != 0 ? -1LL : 0LL;
        }
    }
    return value;
}

int bindStored(sqlite3_stmt* st, int index, const QVariant& value, const ColumnDef& column,
                QByteArray& buffer) {
    // The common cases straight from the value: a text into a text column
    // (within its width), a whole number into a whole-number column, a
    // day into a date column.
    const int type = value.typeId();
    if (type == QMetaType::QString && !value.isNull() &&
        (column.type == FieldType::Text || column.type == FieldType::Memo)) {
        const QString& t = *static_cast<const QString*>(value.constData());
        if (column.type == FieldType::Memo || t.size() <= (column.size > 0 ? column.size : 255))
            return bindText(st, index, t, buffer);
    } else if ((type == QMetaType::Int || type == QMetaType::LongLong) &&
               (column.type == FieldType::Byte || column.type == FieldType::Integer ||
                column.type == FieldType::Long)) {
        return sqlite3_bind_int64(st, index, value.toLongLong());
    } else if (type == QMetaType::QDate && column.type == FieldType::Date) {
        return bindText(st, index, storedDateText(*static_cast<const QDate*>(value.constData())),
                        buffer);
    }
    const QVariant stored = toStored(value, column);
    if (stored.typeId() == QMetaType::QString && !stored.isNull())
        return bindText(st, index, *static_cast<const QString*>(stored.constData()), buffer);
    return bindValue(st, index, stored);
}

QVariant fromStored(const QVariant& stored, FieldType type) {
    if (!stored.isValid() || stored.isNull()) return QVariant();
    switch (type) {
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long:
            if (stored.typeId() == QMetaType::QString)
                return static_cast<qlonglong>(vb::Val(stored.toString()));
            return stored.toLongLong();
        case FieldType::Single:
        case FieldType::Double:
        case FieldType::Currency:
            if (stored.typeId() == QMetaType::QString) return vb::Val(stored.toString());
            return stored.toDouble();
        case FieldType::Date: {
            if (stored.typeId() != QMetaType::QString) return stored;
            const QString& t = *static_cast<const QString*>(stored.constData());
            QDateTime dt = parseStoredDate(t);
            if (!dt.isValid()) {
                QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
                if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
                if (d.isValid()) dt = QDateTime(d, QTime(0, 0), Qt::UTC);
            }
            return dt.isValid() ? QVariant(dt) : stored;
        }
        case FieldType::Boolean:
            return stored.toLongLong() != 0;
        case FieldType::Text:
        case FieldType::Memo:
            if (stored.typeId() == QMetaType::QString) return stored;
            if (stored.typeId() == QMetaType::Double) return valueText(stored.toDouble());
            return stored.toString();
    }
    return stored;
}

}  // namespace platform
