// Tamrik against what a machine can throw at it: a database another
// program is writing, an empty file, rows too long for their columns, the
// disk syncs of its first run, and a fault of the engine at any statement
// of a run.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/schema.h"
#include "platform/db.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "platform/workgroup.h"
#include "tests/support/connection_hook.h"
#include "tests/support/full_disk.h"
#include "tests/support/held_database.h"
#include "tests/support/owner_rights.h"
#include "tests/support/planted.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/statement_fault.h"
#include "updater/updater.h"

using platform::Database;
using updater::RunStatus;

namespace {

const QString kSysUser = QStringLiteral("tamrikus");
const QString kSysPassword = QStringLiteral("s3cret01");

// An installation whose folder the settings give with "\" separators, in
// a temporary folder or in `where`.
class Install {
public:
    explicit Install(bool withTables = true, const QString& where = QString()) {
        root_ = (where.isEmpty() ? dir_.path() : where) + QLatin1Char('/');
        ini_ = root_ + QStringLiteral("Halvex.INI");
        qputenv("HALVEX_INI", ini_.toLocal8Bit());
        QString folder = root_;
        setting("SysPath", folder.replace(QLatin1Char('/'), QLatin1Char('\\')));
        setting("DBName", "HALVEX.MDB");
        setting("SysAccount", kSysUser + kSysPassword);
        EXPECT_TRUE(platform::writeWorkgroup(root_ + "Halvex.MDW", kSysUser, kSysPassword));
        if (withTables) {
            auto db = Database::create(dbPath());
            host::createHostTables(*db);
        }
        QDir(root_).mkdir(QStringLiteral("tmp"));
        envigv({"0985|CAB|HCAB|CAB|1|1|1|2|3|4|5|6|7|"});
    }
    void setting(const char* key, const QString& value) {
        ASSERT_TRUE(platform::writeProfileString("Options", key, value, ini_));
    }
    void envigv(const QStringList& lines) {
        ASSERT_TRUE(platform::writeTextLines(root_ + "tmp/envigv.txt", lines));
    }
    QString dbPath() const { return root_ + QStringLiteral("HALVEX.MDB"); }
    QString root() const { return root_; }
    std::unique_ptr<Database> open() const {
        return Database::open(dbPath(), root_ + "Halvex.MDW", kSysUser, kSysPassword);
    }
    RunStatus run() const { return updater::runTamrik(ini_); }

private:
    QTemporaryDir dir_;
    QString root_, ini_;
};

// The default file system of SQLite with its syncs counted.
std::atomic<int> gSyncs{0};
sqlite3_vfs gCounting;
sqlite3_io_methods gMethods;
const sqlite3_io_methods* gInner = nullptr;

int countingSync(sqlite3_file* f, int flags) {
    ++gSyncs;
    return gInner->xSync(f, flags);
}

int countingOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* out) {
    sqlite3_vfs* inner = static_cast<sqlite3_vfs*>(vfs->pAppData);
    const int rc = inner->xOpen(inner, name, f, flags, out);
    if (rc == SQLITE_OK && f->pMethods) {
        if (!gInner) {
            gInner = f->pMethods;
            gMethods = *f->pMethods;
            gMethods.xSync = countingSync;
        }
        if (f->pMethods == gInner) f->pMethods = &gMethods;
    }
    return rc;
}

void installCountingVfs() {
    static bool done = false;
    if (done) return;
    done = true;
    sqlite3_vfs* inner = sqlite3_vfs_find(nullptr);
    gCounting = *inner;
    gCounting.zName = "counting";
    gCounting.pAppData = inner;
    gCounting.xOpen = countingOpen;
    sqlite3_vfs_register(&gCounting, 1);
}

}  // namespace

// Another program that holds the file. One that writes it stops the
// opening, which tries to write: the one 3051 box. One that only reads it
// does not stop the opening, but no phase can write: the first says so in
// one box, the run writes nothing more (every statement on its own would
// wait for the file again) and ends as incomplete.
TEST(TamrikHardening, DatabaseHeldElsewhereStopsTheRunWithOneBox) {
    const struct {
        const char* hold;
        RunStatus status;
        QString prompt;  // the whole text, or its start
    } cases[] = {
        {"BEGIN IMMEDIATE; INSERT INTO PARAM (Numero) VALUES ('999')", RunStatus::OpenFailed,
         " 3051- Base de datos esta bloqueda"},
        {"BEGIN; SELECT count(*) FROM PARAM", RunStatus::Incomplete, "Error Número : 3260\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hold);
        Install host;
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(host.dbPath()).constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, c.hold, nullptr, nullptr, nullptr), SQLITE_OK);
        testsupport::ScriptedMessages boxes;
        EXPECT_EQ(host.run(), c.status);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().prompt.startsWith(c.prompt)) << boxes.last().prompt.toStdString();
        auto db = host.open();
        EXPECT_FALSE(db->tableExists("F985RETCAB"));
        EXPECT_EQ(db->scalar("select count(*) from PARAM").toInt(), 0);
    }
}

// Another program (not this one) that reads the file for longer: the run
// waits for it a bounded time (the three seconds a statement always
// waited), not as long as the other lasts, and then stops with the box it
// always gave, writing nothing.
TEST(TamrikHardening, AnotherProgramIsWaitedForABoundedTime) {
    Install host;
    testsupport::HeldDatabase other(host.dbPath(), testsupport::HeldDatabase::kRead, 4500);
    ASSERT_TRUE(other.held());
    testsupport::ScriptedMessages boxes;
    EXPECT_EQ(host.run(), RunStatus::Incomplete);
    EXPECT_GE(other.elapsed(), 2900);
    EXPECT_LT(other.elapsed(), 4400) << "it waited for the other program's end";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.startsWith("Error Número : 3260\n"))
        << boxes.last().prompt.toStdString();
    EXPECT_TRUE(other.finish());
    EXPECT_EQ(host.open()->scalar("select count(*) from PARAM").toInt(), 0);
}

TEST(TamrikHardening, EmptyFileIsRefusedAndLeftEmpty) {
    Install host(false);
    QFile empty(host.dbPath());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    testsupport::ScriptedMessages boxes;
    EXPECT_EQ(host.run(), RunStatus::OpenFailed);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.endsWith("\n 3343")) << boxes.last().prompt.toStdString();
    EXPECT_EQ(QFileInfo(host.dbPath()).size(), 0);
}

// A text longer than its column is no repeated key: the line is reported
// with the path that was opened, the run ends with a failure, and the
// other lines are loaded.
TEST(TamrikHardening, LineTooLongForItsColumnIsReported) {
    Install host;
    const QString longName(31, QLatin1Char('T'));
    host.envigv({"0985|CAB|HCAB|CAB|1|1|1|2|3|4|5|6|7|",
                 "0985|" + longName + "|HDET|DET|2|1|1|2|3|4|5|6|7|",
                 "0985|DET|HDET|DET|2|1|1|2|3|4|5|6|7|"});
    testsupport::ScriptedMessages boxes;
    const RunStatus status = host.run();
    EXPECT_EQ(status, RunStatus::Incomplete);
    EXPECT_EQ(updater::exitCode(status), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "La línea 2 del archivo " + host.root() +
                                       "tmp/envigv.txt no se ha cargado: " +
                                       platform::genericErrorText(3163).chopped(1) + " (3163).");
    EXPECT_EQ(boxes.last().title, "Mensaje");
    EXPECT_EQ(host.open()->scalar("select count(*) from envio_t").toInt(), 2);
}

// A list that is missing, no regular file (a FIFO would wait for a writer
// for ever) or longer than its bound (by one byte, or 3 GiB that would
// take long to read) cannot be read: its box names the path, at once, and
// the file stays as it was. A list at the bound is read.
TEST(TamrikHardening, ListThatCannotBeReadNamesThePathThatWasOpened) {
    const QByteArray row = "0985|DET|HDET|DET|2|1|1|2|3|4|5|6|7|\r\n";
    const struct {
        const char* what;
        qint64 size;  // -1: nothing there, 0: a FIFO; else the row, then blanks up to it
        bool read;
    } cases[] = {
        {"missing", -1, false},
        {"FIFO", 0, false},
        {"at the bound", updater::kEnvioListLimit, true},
        {"one byte past it", updater::kEnvioListLimit + 1, false},
        {"3 GiB sparse", qint64(3) << 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Install host;
        const QString list = host.root() + "tmp/envigv.txt";
        QFile::remove(list);
        std::unique_ptr<testsupport::Planted> planted;
        if (c.size == 0)
            planted = std::make_unique<testsupport::Planted>(testsupport::Planted::Fifo, list);
        if (c.size > 0) {
            QFile f(list);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Blanks end the list; a sparse file's zeros are never reached.
            const qint64 blanks = qMin<qint64>(c.size, updater::kEnvioListLimit + 1) - row.size();
            ASSERT_TRUE(f.write(row + QByteArray(blanks, ' ')) == row.size() + blanks);
            ASSERT_TRUE(f.resize(c.size));
        }
        testsupport::ScriptedMessages boxes;
        EXPECT_EQ(host.run(), c.read ? RunStatus::Ok : RunStatus::Incomplete);
        if (planted) {
            planted->writerDone();
            EXPECT_FALSE(planted->writerWaited());
        }
        if (c.read) {
            EXPECT_EQ(boxes.count(), 0) << boxes.last().prompt.toStdString();
            EXPECT_EQ(host.open()->scalar("select count(*) from envio_t").toInt(), 1);
            continue;
        }
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().prompt, "No se puede leer el archivo " + list +
                                           ". La lista de tablas a enviar no se ha actualizado.");
        EXPECT_EQ(host.open()->scalar("select count(*) from envio_t").toInt(), 0);
        if (c.size > 0) EXPECT_EQ(QFileInfo(list).size(), c.size);
    }
}

// Each phase of the first run is one transaction: a few syncs, not some
// for each of its statements. A failing statement is still reported and
// passed over.
TEST(TamrikHardening, FirstRunSyncsPerPhaseAndStillPassesOverAFailure) {
    installCountingVfs();
    Install host;
    {
        auto db = host.open();
        ASSERT_TRUE(db->exec("drop table F985RDDET").ok);  // the purge cannot run on it
    }
    testsupport::ScriptedMessages boxes;
    gSyncs = 0;
    EXPECT_EQ(host.run(), RunStatus::Incomplete);
    const int syncs = gSyncs;
    EXPECT_LT(syncs, 30);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.startsWith("Error Número : 3078"))
        << boxes.last().prompt.toStdString();
    auto db = host.open();
    EXPECT_EQ(db->scalar("select count(*) from PARAM").toInt(), 76);
    EXPECT_TRUE(db->tableExists("F985RETCAB"));
}

// A run killed at any point leaves a database the next run completes:
// the phase it was in is undone as a whole.
TEST(TamrikHardening, RunKilledAnywhereIsCompletedByTheNext) {
    const QString bin = qEnvironmentVariable("KORVA_BIN");
    if (bin.isEmpty()) GTEST_SKIP() << "KORVA_BIN is not set";
    for (int delay : {10, 30, 45, 60, 80}) {
        SCOPED_TRACE(delay);
        Install host;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(bin + "/tamrik", {});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(static_cast<unsigned long>(delay));
        p.kill();
        p.waitForFinished();
        testsupport::ScriptedMessages boxes;
        EXPECT_EQ(host.run(), RunStatus::Ok);
        EXPECT_EQ(boxes.count(), 0);
        auto db = host.open();
        EXPECT_EQ(db->scalar("select count(*) from PARAM").toInt(), 76);
        EXPECT_TRUE(db->tableExists("F985PAGCTAEX"));
        EXPECT_EQ(db->scalar("select count(*) from envio_t").toInt(), 1);
    }
}

namespace {

// The next connection opened to a file is made to fail at a statement
// (testsupport::StatementFault), from its opening on.
class FaultAtOpening {
public:
    FaultAtOpening(const QString& file, const QString& statement, int run)
        : file_(QFileInfo(file).canonicalFilePath()), statement_(statement), run_(run) {
        armed_ = this;
    }
    ~FaultAtOpening() {
        armed_ = nullptr;
        // Still there, its connection may be closed: left as it is.
        (void)fault_.release();
    }
    // Ends the fault, its connection still open.
    void end() {
        fired_ = fired_ || (fault_ && fault_->fired());
        fault_.reset();
    }
    // Whether the statement failed, as far as the fault has been ended.
    bool fired() const { return fired_; }

private:
    static void opened(sqlite3* db) {
        FaultAtOpening* self = armed_;
        const char* name = sqlite3_db_filename(db, "main");
        if (!self || self->opened_ || !name ||
            QFileInfo(QString::fromUtf8(name)).canonicalFilePath() != self->file_)
            return;
        self->opened_ = true;
        self->fault_ =
            std::make_unique<testsupport::StatementFault>(db, self->statement_, self->run_);
    }
    static inline FaultAtOpening* armed_ = nullptr;
    QString file_, statement_;
    int run_;
    bool opened_ = false;  // that connection has come: no other
    bool fired_ = false;
    std::unique_ptr<testsupport::StatementFault> fault_;
    testsupport::ConnectionHook hook_{&FaultAtOpening::opened};
};

// Whether another program can read the file, and write it, at once.
QString whatOthersCan(const QString& file) {
    sqlite3* other = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &other) != SQLITE_OK) return "none";
    const bool reads =
        sqlite3_exec(other, "SELECT count(*) FROM PARAM", nullptr, nullptr, nullptr) == SQLITE_OK;
    const bool writes = sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM PARAM WHERE 0; COMMIT",
                                     nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    return QString(reads ? "read" : "") + (writes ? " write" : "");
}

}  // namespace

// A phase whose COMMIT fails (an I/O fault), and the ROLLBACK after it
// too, is rolled back before its box shows: while the user reads it,
// another program can read and write the file. Nothing of the phase (the
// tables) lands, no later phase runs, and the run ends as incomplete.
TEST(TamrikHardening, APhaseWhoseCommitFailsLetsTheFileGoBeforeItsBox) {
    for (const int failing : {1, 2}) {
        SCOPED_TRACE(failing == 1 ? "the COMMIT fails" : "the COMMIT and the ROLLBACK fail");
        Install host;
        FaultAtOpening fault(host.dbPath(), QStringLiteral("COMMIT"), failing);
        testsupport::ScriptedMessages boxes;
        QStringList atTheBox;
        boxes.onShow = [&](const testsupport::ShownBox&) {
            atTheBox << whatOthersCan(host.dbPath());
            fault.end();
        };
        EXPECT_EQ(host.run(), RunStatus::Incomplete);
        EXPECT_TRUE(fault.fired());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().title, "Error al Ejecutar Sentencia SQL");
        EXPECT_TRUE(boxes.last().prompt.startsWith("Error Número : "))
            << boxes.last().prompt.toStdString();
        EXPECT_EQ(atTheBox, QStringList{"read write"});
        auto db = host.open();
        EXPECT_FALSE(db->tableExists("F985RETCAB"));
        EXPECT_EQ(db->scalar("select count(*) from PARAM").toInt(), 0);
    }
}

namespace {

// Runs `what` on the run's own connection to a file (the first one opened
// to it) as it starts the `nth` statement whose text starts with `text`.
class AtStatement {
public:
    AtStatement(const QString& file, const QByteArray& text, int nth,
                std::function<void(sqlite3*)> what)
        : file_(QFileInfo(file).canonicalFilePath()),
          text_(text),
          nth_(nth),
          what_(std::move(what)) {
        armed_ = this;
    }
    ~AtStatement() { armed_ = nullptr; }
    AtStatement(const AtStatement&) = delete;
    AtStatement& operator=(const AtStatement&) = delete;
    bool came() const { return came_; }

private:
    static void opened(sqlite3* db) {
        AtStatement* self = armed_;
        const char* name = sqlite3_db_filename(db, "main");
        if (!self || self->opened_ || !name ||
            QFileInfo(QString::fromUtf8(name)).canonicalFilePath() != self->file_)
            return;
        self->opened_ = true;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &AtStatement::traced, self);
    }
    static int traced(unsigned, void* context, void* statement, void*) {
        auto* self = static_cast<AtStatement*>(context);
        if (armed_ != self || self->came_) return 0;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (!sql || !QByteArray(sql).startsWith(self->text_) || ++self->seen_ < self->nth_)
            return 0;
        self->came_ = true;
        self->what_(sqlite3_db_handle(static_cast<sqlite3_stmt*>(statement)));
        return 0;
    }
    static inline AtStatement* armed_ = nullptr;
    QString file_;
    QByteArray text_;
    int nth_;
    std::function<void(sqlite3*)> what_;
    bool opened_ = false;
    int seen_ = 0;
    bool came_ = false;
    testsupport::ConnectionHook hook_{&AtStatement::opened};
};

// The version marks: the one a host of the version before holds, and
// this version's.
const QString kOldVersion = QStringLiteral("5.6 12/11/2020     780");
const QString kNewVersion = QStringLiteral("5.7 05/03/2021     790");

// A host of the version before, with a fee receipt of 2009 that the purge
// takes away: its version mark and none of the detail tables, or, once
// `updated`, all that a run left but for the mark, which is the old one.
void makeOldVersion(const Install& host, bool updated) {
    if (updated) {
        testsupport::ScriptedMessages boxes;
        ASSERT_EQ(host.run(), RunStatus::Ok);
    }
    auto db = host.open();
    ASSERT_TRUE(db->exec(updated ? "update PARAM set Funcion=? where Numero='856'"
                                 : "insert into PARAM (Numero, Argumento, Funcion, Correl_param) "
                                   "values ('856', '0985', ?, '000')",
                         {kOldVersion}, platform::ExecMode::FailOnError)
                    .ok);
    ASSERT_TRUE(db->exec("insert into F985RDCAB (tip_doc_d, doc_id_d, periodo, formulario, "
                         "tip_retencion, tip_doc_ret, num_doc_ret) values "
                         "(6,'20100066603','200901','0985','R',1,'08765432')",
                         {}, platform::ExecMode::FailOnError)
                    .ok);
}

// What a run left in the database, which passes its integrity check.
struct Left {
    bool tables;      // the detail tables
    int params;       // rows of PARAM
    QString version;  // the version mark (PARAM 856)
    int lists;        // rows of the list of tables to send
    int receipts;     // the fee receipt of 2009
};

void expectLeft(const Install& host, const Left& left) {
    auto db = host.open();
    EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(db->tableExists("F985RETCAB"), left.tables);
    EXPECT_EQ(db->scalar("select count(*) from PARAM").toInt(), left.params);
    EXPECT_EQ(db->scalar("select Funcion from PARAM where Numero='856'").toString(), left.version);
    EXPECT_EQ(db->scalar("select count(*) from envio_t").toInt(), left.lists);
    EXPECT_EQ(db->scalar("select count(*) from F985RDCAB").toInt(), left.receipts);
}

// The run after a failed one: no box, and the host of this version.
void expectTheNextRunCompletes(const Install& host) {
    testsupport::ScriptedMessages boxes;
    EXPECT_EQ(host.run(), RunStatus::Ok);
    EXPECT_EQ(boxes.count(), 0) << boxes.last().prompt.toStdString();
    expectLeft(host, {true, 76, kNewVersion, 1, 0});
}

// A run that fails, and `after` that ends its fault: one box tells the
// failure, under the title of a statement's, while another program can
// write the file (no transaction of the run holds it). The box's text.
QString theOneBoxOfAFailedRun(const Install& host, const std::function<void()>& after) {
    testsupport::ScriptedMessages boxes;
    QStringList atTheBox;
    boxes.onShow = [&](const testsupport::ShownBox&) {
        atTheBox << (testsupport::othersCanWrite(host.dbPath()) ? "free" : "held");
    };
    EXPECT_EQ(host.run(), RunStatus::Incomplete);
    after();
    if (boxes.count() != 1) {
        ADD_FAILURE() << boxes.count() << " boxes"
                      << (boxes.count() ? ", the last: " + boxes.last().prompt.toStdString() : "");
        return {};
    }
    EXPECT_EQ(boxes.last().title, "Error al Ejecutar Sentencia SQL");
    EXPECT_EQ(atTheBox, QStringList{"free"});
    return boxes.last().prompt;
}

}  // namespace

// The disk fills up as a step of the run begins, after the step before
// committed (its first write finds no room), or as it commits: on a small
// file system filled up, and where the engine's file layer answers every
// write that the disk is full. One box says so, "Disco lleno", while no
// transaction of the run holds the file; that step leaves nothing and no
// later step runs. With room again, the next run completes.
TEST(TamrikHardening, AFullDiskIsToldOnceAndTheNextRunCompletes) {
    testsupport::FullDisk::install();
    const struct {
        const char* name;
        Left left;
    } steps[] = {{"the tables", {false, 1, kOldVersion, 0, 1}},
                 {"the parameter rows and lists", {true, 1, kOldVersion, 0, 1}},
                 {"the purge", {true, 76, kNewVersion, 1, 1}}};
    for (const bool realDisk : {false, true}) {
        // A step's transaction begins taking the whole file (the opening's
        // check that the file can be written takes less).
        for (const char* at : {"BEGIN EXCLUSIVE", "COMMIT"}) {
            for (int step = 1; step <= 3; ++step) {
                const auto& expected = steps[step - 1];
                SCOPED_TRACE(std::string(realDisk ? "a small file system" : "the file layer") +
                             " full at the " + at + " of " + expected.name);
                std::optional<testsupport::SmallTmpfs> fs;
                if (realDisk) {
                    fs.emplace(4096);
                    if (!fs->mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
                }
                Install host(true, realDisk ? fs->path() : QString());
                makeOldVersion(host, false);
                std::optional<testsupport::FullDisk> full;
                AtStatement fill(host.dbPath(), at, step, [&](sqlite3*) {
                    if (realDisk)
                        fs->fill();
                    else
                        full.emplace();
                });
                const QString told = theOneBoxOfAFailedRun(host, [&] {
                    if (realDisk)
                        fs->free();
                    else
                        full.reset();
                });
                ASSERT_TRUE(fill.came());
                EXPECT_TRUE(told.startsWith("Error Número : 61\nDisco lleno"))
                    << told.toStdString();
                expectLeft(host, expected.left);
                expectTheNextRunCompletes(host);
            }
        }
    }
}

// A fault of the engine at a statement of a step or at its COMMIT: the
// engine ends the step's transaction (an I/O error, or an interrupt of a
// write), undoes the statement alone (out of memory, where it can), or
// keeps it but refuses every later write and the COMMIT (a malformed
// image). Whichever, one box tells it, while no transaction holds the
// file; the step leaves nothing and no later step runs: the version mark
// stays the old one and the fee receipt is not purged. The next run
// completes.
TEST(TamrikHardening, AnEngineFaultInAStepIsToldOnceAndEndsTheRunsWriting) {
    testsupport::FullDisk::install();
    const struct {
        const char* name;
        int answer;  // of the engine's file layer to every write from the statement on
        int systemErrno;
        const char* number;  // the start of the box: the number and its text
        const char* told;    // the end of the box
    } faults[] = {
        {"a disk I/O error", SQLITE_IOERR_WRITE, EIO,
         "Error Número : 3043\nError de disco o de red. ", "(disk I/O error)"},
        {"out of memory", SQLITE_NOMEM, 0, "Error Número : 7\nMemoria insuficiente ",
         "(out of memory)"},
        {"a malformed image", SQLITE_CORRUPT, 0,
         "Error Número : 3049\nEl archivo de base de datos puede estar dañado. ",
         "(database disk image is malformed)"},
        // The engine interrupts it.
        {"an interrupt", SQLITE_INTERRUPT, 0,
         "Error Número : 3000\nError reservado; no hay mensaje para este error. ", "(interrupted)"},
    };
    const struct {
        const char* name;
        bool updated;  // the host as a run of the version before left it
        const char* statement;
        int nth;
        bool writes;  // else only an interrupt reaches it
        Left left;
    } places[] = {
        // clang-format off
        {"the drop of the working table of perceptions", true, "drop table TMPF985PERCAB", 1, true,
         {true, 76, kOldVersion, 1, 1}},
        {"the first CREATE TABLE", false, "CREATE TABLE", 1, true,
         {false, 1, kOldVersion, 0, 1}},
        {"the COMMIT of the tables", false, "COMMIT", 1, true,
         {false, 1, kOldVersion, 0, 1}},
        {"the lookup of the first parameter row", false, "select 1 from PARAM", 1, false,
         {true, 1, kOldVersion, 0, 1}},
        {"the first parameter row written", false, "insert into PARAM", 1, true,
         {true, 1, kOldVersion, 0, 1}},
        {"the COMMIT of the parameter rows and lists", false, "COMMIT", 2, true,
         {true, 1, kOldVersion, 0, 1}},
        // clang-format on
    };
    for (const auto& place : places) {
        for (const auto& fault : faults) {
            if (!place.writes && fault.answer != SQLITE_INTERRUPT) continue;
            SCOPED_TRACE(std::string(fault.name) + " at " + place.name);
            Install host;
            makeOldVersion(host, place.updated);
            std::optional<testsupport::FullDisk> fileLayer;
            AtStatement at(host.dbPath(), place.statement, place.nth, [&](sqlite3* db) {
                if (fault.answer == SQLITE_INTERRUPT)
                    sqlite3_interrupt(db);
                else
                    fileLayer.emplace(fault.answer, fault.systemErrno);
            });
            const QString told = theOneBoxOfAFailedRun(host, [&] { fileLayer.reset(); });
            ASSERT_TRUE(at.came());
            EXPECT_TRUE(told.startsWith(QString::fromUtf8(fault.number)) &&
                        told.endsWith(fault.told))
                << told.toStdString();
            expectLeft(host, place.left);
            expectTheNextRunCompletes(host);
        }
    }
}

// An installation folder this account cannot write in, the database file
// writable: the opening goes through (its check takes the file, and
// writes nothing), but the engine cannot make the file's journal beside
// it, so no step can write. Whatever the first write (a table created
// where the detail tables are missing, or the working table of
// perceptions dropped where they stand), one box tells it, while no
// transaction of the run holds the file; nothing lands and no later step
// runs. With the folder writable again, the next run completes.
TEST(TamrikHardening, AnInstallFolderThatCannotBeWrittenInIsToldOnce) {
    for (const bool updated : {false, true}) {
        SCOPED_TRACE(updated ? "the detail tables there" : "no detail table");
        Install host;
        makeOldVersion(host, updated);
        const QByteArray folder = QFile::encodeName(host.root());
        ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
        QString told;
        {
            // Root writes in any folder: the mode binds this thread as
            // it binds a user.
            std::optional<testsupport::OwnerRights> owner(std::in_place);
            EXPECT_FALSE(QFile(host.root() + "written").open(QIODevice::WriteOnly))
                << "the folder can be written in";
            EXPECT_TRUE(QFile(host.dbPath()).open(QIODevice::ReadWrite));
            told = theOneBoxOfAFailedRun(host, [&] { owner.reset(); });
        }
        ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
        EXPECT_TRUE(told.startsWith(QString::fromUtf8(
            "Error Número : 3027\nNo se puede actualizar. La base de datos o el objeto es de "
            "sólo lectura. ")))
            << told.toStdString();
        expectLeft(host,
                   updated ? Left{true, 76, kOldVersion, 1, 1} : Left{false, 1, kOldVersion, 0, 1});
        expectTheNextRunCompletes(host);
    }
}

// ---- A fault of the engine at each statement of a run ----------------------

namespace {

// The ways a fault reaches the engine.
enum class Through { Memory, Disk, Interrupt };

// The operations of the engine's file layer that a fault of the disk fails,
// and the engine's allocations that a fault of memory fails: the occasions
// of a fault.
enum Occasion { kRead = 1, kWrite = 2, kTruncate = 4, kSync = 8, kAllocation = 16 };

struct FaultKind {
    const char* name;
    Through through;
    // For the disk: the file layer's answer (SQLITE_IOERR: its own code for
    // each operation), the system's error behind it, the operations that
    // fail (Occasion).
    int answer;
    int systemErrno;
    int operations;
    const char* told;  // in the box
};

const FaultKind kFaultKinds[] = {
    {"out of memory", Through::Memory, 0, 0, 0, "Memoria insuficiente (out of memory)"},
    {"a disk I/O error", Through::Disk, SQLITE_IOERR, EIO, kRead | kWrite | kTruncate | kSync,
     "Error de disco o de red. (disk I/O error)"},
    {"a file that does not read as a database", Through::Disk, SQLITE_NOTADB, 0, kRead | kWrite,
     "(file is not a database)"},
    {"a full disk", Through::Disk, SQLITE_FULL, ENOSPC, kWrite, "Disco lleno"},
    {"an interrupt", Through::Interrupt, 0, 0, 0, "(interrupted)"},
};

// Follows the run's connection to a file (the first one opened to it) from
// its opening on, statement by statement, and makes a fault of `kind` as
// its `at`-th statement starts (none for 0): that statement is interrupted,
// or the first allocation (memory) or file operation (disk) of the engine
// from there on fails, once; a statement that gives it no occasion (a
// savepoint released allocates nothing and does not touch the file) passes
// it on to the next one. It tells at which statement the fault was met
// (from that statement's start to the next one's), and where in the run:
// in the opening (0), or in the run's transactions by their order from 1,
// a transaction counting from the end of the COMMIT before it (which went
// well, the fault being the run's first failure).
class SweptFault {
public:
    SweptFault(const QString& file, const FaultKind& kind, int at)
        : file_(QFileInfo(file).canonicalFilePath()), kind_(kind), at_(at) {
        armed_ = this;
    }
    ~SweptFault() { armed_ = nullptr; }
    SweptFault(const SweptFault&) = delete;
    SweptFault& operator=(const SweptFault&) = delete;

    // No fault from now on.
    void end() { pending_ = interrupting_ = false; }
    std::optional<int> metIn() const { return met_; }
    int metAtStatement() const { return metAt_; }
    // For the run without a fault: each statement's text and the occasions
    // of a fault from its start to the next one's, and a call as each
    // transaction's BEGIN starts (whose own occasions do not count).
    QStringList texts;
    QList<int> occasions;
    std::function<void()> atBegin;

    // Asked by the engine's allocator and file layer (below): whether the
    // fault is met there, and so the allocation or operation fails.
    static bool failsAllocation() {
        SweptFault* f = armed_;
        if (!f || absorbing_ > 0) return false;
        f->occasion(kAllocation);
        if (!f->pending_ || f->kind_.through != Through::Memory) return false;
        f->meet();
        return true;
    }
    static int diskAnswer(Occasion operation) {
        SweptFault* f = armed_;
        if (!f) return SQLITE_OK;
        f->occasion(operation);
        if (!f->pending_ || f->kind_.through != Through::Disk || !(f->kind_.operations & operation))
            return SQLITE_OK;
        f->meet();
        errno = f->kind_.systemErrno;
        if (f->kind_.answer != SQLITE_IOERR) return f->kind_.answer;
        switch (operation) {
            case kRead:
                return SQLITE_IOERR_READ;
            case kWrite:
                return SQLITE_IOERR_WRITE;
            case kTruncate:
                return SQLITE_IOERR_TRUNCATE;
            case kSync:
                return SQLITE_IOERR_FSYNC;
        }
        return SQLITE_IOERR;
    }
    static bool armed() { return armed_ != nullptr; }
    // Allocations whose failure the engine takes in its stride (a page
    // cache that stays smaller): no fault is met there.
    static void absorbingBegins() { ++absorbing_; }
    static void absorbingEnds() { --absorbing_; }

private:
    static void opened(sqlite3* db) {
        SweptFault* self = armed_;
        const char* name = sqlite3_db_filename(db, "main");
        if (!self || self->hooked_ || !name ||
            QFileInfo(QString::fromUtf8(name)).canonicalFilePath() != self->file_)
            return;
        self->hooked_ = true;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &SweptFault::traced, self);
        sqlite3_progress_handler(db, 1, &SweptFault::progress, self);
    }
    static int traced(unsigned type, void* context, void* statement, void*) {
        auto* self = static_cast<SweptFault*>(context);
        if (armed_ != self) return 0;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        const QByteArray text = sql ? QByteArray(sql).trimmed() : QByteArray();
        if (type == SQLITE_TRACE_PROFILE) {
            // The opening ends with the ROLLBACK of its check that the
            // file can be written.
            if (!self->begun_ && text == "ROLLBACK") self->openingDone_ = true;
            if (text == "COMMIT") ++self->commits_;
            return 0;
        }
        if (text == "BEGIN EXCLUSIVE") {
            self->begun_ = true;
            self->quiet_ = true;
            if (self->atBegin) self->atBegin();
            self->quiet_ = false;
        }
        self->texts << QString::fromUtf8(text);
        self->occasions << 0;
        if (++self->statements_ == self->at_) {
            if (self->kind_.through == Through::Interrupt)
                self->interrupting_ = true;
            else
                self->pending_ = true;
        }
        return 0;
    }
    static int progress(void* context) {
        auto* self = static_cast<SweptFault*>(context);
        if (armed_ != self || !self->interrupting_) return 0;
        self->meet();
        return 1;
    }
    void occasion(int what) {
        if (!quiet_ && !occasions.isEmpty()) occasions.last() |= what;
    }
    void meet() {
        metAt_ = statements_;
        met_ = openingDone_ ? commits_ + 1 : 0;
        end();
    }

    static inline SweptFault* armed_ = nullptr;
    static inline int absorbing_ = 0;
    QString file_;
    const FaultKind& kind_;
    int at_;
    bool hooked_ = false;
    bool openingDone_ = false;
    bool begun_ = false;
    int commits_ = 0;
    int statements_ = 0;
    bool pending_ = false;
    bool interrupting_ = false;
    bool quiet_ = false;
    std::optional<int> met_;
    int metAt_ = 0;
    testsupport::ConnectionHook hook_{&SweptFault::opened};
};

// The engine's allocator, passed through but where a fault of memory makes
// an allocation fail. The engine takes its allocator once, as it starts, so
// it is put in place as this code loads, before any connection (the sweep
// checks that it was).
sqlite3_mem_methods gEngineMemory{};

bool installEngineMemory() {
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &gEngineMemory) != SQLITE_OK) return false;
    sqlite3_mem_methods swept = gEngineMemory;
    swept.xMalloc = [](int n) -> void* {
        return SweptFault::failsAllocation() ? nullptr : gEngineMemory.xMalloc(n);
    };
    swept.xRealloc = [](void* p, int n) -> void* {
        return SweptFault::failsAllocation() ? nullptr : gEngineMemory.xRealloc(p, n);
    };
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &swept) == SQLITE_OK &&
           sqlite3_test_control(SQLITE_TESTCTRL_BENIGN_MALLOC_HOOKS, &SweptFault::absorbingBegins,
                                &SweptFault::absorbingEnds) == SQLITE_OK;
}

const bool gEngineMemoryInstalled = installEngineMemory();

// The engine's file layer, passed through but where a fault of the disk
// makes a read, a write, a truncation or a sync fail: the methods of each
// kind of file that the layer below opens (a database, a journal), with
// those four in front.
struct SweptMethods {
    const sqlite3_io_methods* below = nullptr;
    sqlite3_io_methods methods{};
};
SweptMethods gSweptMethods[4];

template <int N>
int sweptRead(sqlite3_file* f, void* buffer, int n, sqlite3_int64 at) {
    if (const int rc = SweptFault::diskAnswer(kRead)) return rc;
    return gSweptMethods[N].below->xRead(f, buffer, n, at);
}
template <int N>
int sweptWrite(sqlite3_file* f, const void* buffer, int n, sqlite3_int64 at) {
    if (const int rc = SweptFault::diskAnswer(kWrite)) return rc;
    return gSweptMethods[N].below->xWrite(f, buffer, n, at);
}
template <int N>
int sweptTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (const int rc = SweptFault::diskAnswer(kTruncate)) return rc;
    return gSweptMethods[N].below->xTruncate(f, size);
}
template <int N>
int sweptSync(sqlite3_file* f, int flags) {
    if (const int rc = SweptFault::diskAnswer(kSync)) return rc;
    // The sweep's runs do not wait for the disk: a test's database outlives
    // no crash of its machine.
    if (SweptFault::armed()) return SQLITE_OK;
    return gSweptMethods[N].below->xSync(f, flags);
}
template <int N>
void sweep(const sqlite3_io_methods* below) {
    gSweptMethods[N].below = below;
    gSweptMethods[N].methods = *below;
    gSweptMethods[N].methods.xRead = sweptRead<N>;
    gSweptMethods[N].methods.xWrite = sweptWrite<N>;
    gSweptMethods[N].methods.xTruncate = sweptTruncate<N>;
    gSweptMethods[N].methods.xSync = sweptSync<N>;
}

const sqlite3_io_methods* sweptMethods(const sqlite3_io_methods* below) {
    static void (*const sweeps[])(const sqlite3_io_methods*) = {sweep<0>, sweep<1>, sweep<2>,
                                                                sweep<3>};
    for (int i = 0; i < 4; ++i) {
        if (!gSweptMethods[i].below) sweeps[i](below);
        if (gSweptMethods[i].below == below) return &gSweptMethods[i].methods;
    }
    return below;
}

int sweptOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* out) {
    sqlite3_vfs* below = static_cast<sqlite3_vfs*>(vfs->pAppData);
    const int rc = below->xOpen(below, name, f, flags, out);
    if (rc == SQLITE_OK && f->pMethods) f->pMethods = sweptMethods(f->pMethods);
    return rc;
}

sqlite3_vfs gSweptDisk;

void installSweptDisk() {
    static bool done = false;
    if (done) return;
    done = true;
    sqlite3_vfs* below = sqlite3_vfs_find(nullptr);
    gSweptDisk = *below;
    gSweptDisk.zName = "swept-disk";
    gSweptDisk.pAppData = below;
    gSweptDisk.pNext = nullptr;
    gSweptDisk.xOpen = sweptOpen;
    sqlite3_vfs_register(&gSweptDisk, 1);
}

// What another program reads in a host: the version record, whether the
// file passes its integrity check, and whole the schema and the rows of
// every table a run writes.
struct Contents {
    QString version;
    QList<QPair<QString, QString>> parts;  // what, as read
};

Contents contentsOf(const QString& file) {
    sqlite3* db = nullptr;
    Contents c;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        c.version = QStringLiteral("(no database)");
        return c;
    }
    const auto read = [&](const char* sql) {
        QString rows;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            return QStringLiteral("(") + QString::fromUtf8(sqlite3_errmsg(db)) + ')';
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* value = sqlite3_column_text(st, i);
                rows += value ? QString::fromUtf8(reinterpret_cast<const char*>(value))
                              : QStringLiteral("NULL");
                rows += QLatin1Char('|');
            }
            rows += QLatin1Char('\n');
        }
        sqlite3_finalize(st);
        return rows;
    };
    c.version = read("select Funcion from PARAM where Numero='856'");
    for (const char* sql :
         {"PRAGMA integrity_check", "select type, name, sql from sqlite_master order by type, name",
          "select * from PARAM order by Numero, Argumento", "select * from reportes order by 1",
          "select * from envio_t order by 1, 2", "select * from F985RDCAB order by 1, 2, 3",
          "select count(*) from F985RDDET", "select count(*) from DET"})
        c.parts.append({QString::fromLatin1(sql), read(sql)});
    sqlite3_close(db);
    return c;
}

void expectContents(const Contents& got, const Contents& expected) {
    EXPECT_EQ(got.version, expected.version);
    ASSERT_EQ(got.parts.size(), expected.parts.size());
    for (qsizetype i = 0; i < got.parts.size(); ++i)
        EXPECT_EQ(got.parts[i].second, expected.parts[i].second)
            << expected.parts[i].first.toStdString();
}

// The host the sweep runs on: one of the version before, with its version
// mark and a fee receipt of 2009 that the purge takes away, and a view
// under the name of a detail table, whose CREATE TABLE the database
// refuses on its own (passed over in silence, its savepoint undone). What
// a run without a fault reads in it as each of the run's transactions
// begins, and after the run.
struct FaultFreeRun {
    QByteArray file;         // the database before the run
    QStringList statements;  // the run's statements, in order
    QList<int> occasions;    // of a fault, at each statement (SweptFault)
    // [0]: the opening's, then [k]: before the k-th transaction; last,
    // after the run.
    QList<Contents> before;
};

const FaultFreeRun& faultFreeRun() {
    static const FaultFreeRun run = [] {
        FaultFreeRun r;
        Install host;
        makeOldVersion(host, false);
        {
            auto db = host.open();
            db->exec("create view F985PAGCTAEX as select 1 as uno", {},
                     platform::ExecMode::FailOnError);
        }
        QFile f(host.dbPath());
        if (f.open(QIODevice::ReadOnly)) r.file = f.readAll();
        SweptFault follow(host.dbPath(), kFaultKinds[0], 0);
        follow.atBegin = [&] {
            // The opening's, first: the same as before the first transaction.
            if (r.before.isEmpty()) r.before << contentsOf(host.dbPath());
            r.before << contentsOf(host.dbPath());
        };
        testsupport::ScriptedMessages boxes;
        if (host.run() != RunStatus::Ok || boxes.count() != 0) return FaultFreeRun{};
        r.statements = follow.texts;
        r.occasions = follow.occasions;
        r.before << contentsOf(host.dbPath());
        return r;
    }();
    return run;
}

}  // namespace

// An engine fault of each kind at each statement of a run, the opening's
// and the program's own (BEGIN, the savepoint made, undone and released
// around each write, COMMIT) included: a fault met in the opening stops it
// with its one box; one met in a transaction rolls it back whole and is
// told in one box that names it, while no transaction of the run holds the
// file, and no later transaction runs, so that the host reads as it did
// before that transaction (the version record the old one); one met after
// the last COMMIT, or not met, leaves the run whole. The next run
// completes the update. A statement that gives a fault of memory or of the
// disk no occasion passes it on to the next statement: its run is the
// next statement's, run there. Each share takes every Nth statement.
class TamrikFaultSweep : public ::testing::TestWithParam<int> {
public:
    // As many as the program's shares (tests/updater/CMakeLists.txt), so
    // that each of these runs in one of its own.
    static constexpr int kShares = 16;
};

TEST_P(TamrikFaultSweep, AFaultAtAnyStatementEndsTheRunsWritingAndTheNextRunCompletes) {
    const int share = GetParam();
    ASSERT_TRUE(gEngineMemoryInstalled) << "the engine started before the test code loaded";
    installSweptDisk();
    const FaultFreeRun& run = faultFreeRun();
    ASSERT_FALSE(run.statements.isEmpty()) << "the run without a fault did not go well";
    const int transactions = static_cast<int>(run.before.size()) - 2;
    ASSERT_EQ(transactions, 3);
    for (const char* own : {"BEGIN IMMEDIATE", "ROLLBACK", "BEGIN EXCLUSIVE", "SAVEPOINT statement",
                            "ROLLBACK TO statement", "RELEASE statement", "COMMIT"})
        ASSERT_TRUE(run.statements.contains(QLatin1String(own))) << own;

    Install host;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    int failing = 0;
    for (const FaultKind& kind : kFaultKinds) {
        const int occasion = kind.through == Through::Memory ? kAllocation : kind.operations;
        for (int at = 1 + share; at <= run.statements.size(); at += TamrikFaultSweep::kShares) {
            const bool met =
                kind.through == Through::Interrupt || (run.occasions[at - 1] & occasion);
            if (!met && at < run.statements.size()) continue;
            SCOPED_TRACE(std::string(kind.name) + " at statement " + std::to_string(at) + ", " +
                         run.statements[at - 1].left(60).toStdString());
            const int failedBefore = test->result()->total_part_count();
            QFile::remove(host.dbPath() + "-journal");
            {
                QFile f(host.dbPath());
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(f.write(run.file), run.file.size());
            }
            std::optional<int> metIn;
            {
                SweptFault fault(host.dbPath(), kind, at);
                testsupport::ScriptedMessages boxes;
                QStringList atTheBox;
                boxes.onShow = [&](const testsupport::ShownBox&) {
                    fault.end();
                    atTheBox << (testsupport::othersCanWrite(host.dbPath()) ? "free" : "held");
                };
                const RunStatus status = host.run();
                fault.end();
                metIn = fault.metIn();
                if (metIn && *metIn > transactions) metIn.reset();
                if (met) EXPECT_EQ(fault.metAtStatement(), at);
                if (!metIn) {
                    EXPECT_EQ(status, RunStatus::Ok);
                    EXPECT_EQ(boxes.count(), 0) << boxes.last().prompt.toStdString();
                } else {
                    EXPECT_EQ(status, *metIn == 0 ? RunStatus::OpenFailed : RunStatus::Incomplete);
                    EXPECT_EQ(boxes.count(), 1);
                    if (boxes.count() > 0) {
                        EXPECT_EQ(
                            boxes.shown().first().title,
                            *metIn == 0 ? "Error de Conección" : "Error al Ejecutar Sentencia SQL");
                        EXPECT_TRUE(boxes.shown().first().prompt.contains(kind.told))
                            << boxes.shown().first().prompt.toStdString();
                        EXPECT_EQ(atTheBox.first(), "free");
                    }
                }
            }
            expectContents(contentsOf(host.dbPath()),
                           run.before[metIn ? *metIn : transactions + 1]);
            {
                testsupport::ScriptedMessages boxes;
                EXPECT_EQ(host.run(), RunStatus::Ok);
                EXPECT_EQ(boxes.count(), 0) << boxes.last().prompt.toStdString();
            }
            expectContents(contentsOf(host.dbPath()), run.before.last());
            if (test->result()->total_part_count() > failedBefore && ++failing == 10) {
                ADD_FAILURE() << "the sweep stops after 10 failing statements";
                return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStatement, TamrikFaultSweep,
                         ::testing::Range(0, TamrikFaultSweep::kShares));
