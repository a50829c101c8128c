// Tamrik against what a machine can throw at it: a database another
// program is writing, an empty file, rows too long for their columns, and
// the disk syncs of its first run.
#include <gtest/gtest.h>
#include <sqlite3.h>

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
#include "tests/support/full_disk.h"
#include "tests/support/held_database.h"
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
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&FaultAtOpening::opened));
    }
    ~FaultAtOpening() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&FaultAtOpening::opened));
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
    static int opened(sqlite3* db, char**, const sqlite3_api_routines*) {
        FaultAtOpening* self = armed_;
        const char* name = sqlite3_db_filename(db, "main");
        if (!self || self->opened_ || !name ||
            QFileInfo(QString::fromUtf8(name)).canonicalFilePath() != self->file_)
            return SQLITE_OK;
        self->opened_ = true;
        self->fault_ =
            std::make_unique<testsupport::StatementFault>(db, self->statement_, self->run_);
        return SQLITE_OK;
    }
    static inline FaultAtOpening* armed_ = nullptr;
    QString file_, statement_;
    int run_;
    bool opened_ = false;  // that connection has come: no other
    bool fired_ = false;
    std::unique_ptr<testsupport::StatementFault> fault_;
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
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&AtStatement::opened));
    }
    ~AtStatement() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&AtStatement::opened));
        armed_ = nullptr;
    }
    AtStatement(const AtStatement&) = delete;
    AtStatement& operator=(const AtStatement&) = delete;
    bool came() const { return came_; }

private:
    static int opened(sqlite3* db, char**, const sqlite3_api_routines*) {
        AtStatement* self = armed_;
        const char* name = sqlite3_db_filename(db, "main");
        if (!self || self->opened_ || !name ||
            QFileInfo(QString::fromUtf8(name)).canonicalFilePath() != self->file_)
            return SQLITE_OK;
        self->opened_ = true;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &AtStatement::traced, self);
        return SQLITE_OK;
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
        const char* told;  // the end of the box
    } faults[] = {
        {"a disk I/O error", SQLITE_IOERR_WRITE, EIO, "(disk I/O error)"},
        {"out of memory", SQLITE_NOMEM, 0, "(out of memory)"},
        {"a malformed image", SQLITE_CORRUPT, 0, "(database disk image is malformed)"},
        {"an interrupt", SQLITE_INTERRUPT, 0, "(interrupted)"},  // the engine interrupts it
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
            EXPECT_TRUE(told.startsWith("Error Número : 3000\n") && told.endsWith(fault.told))
                << told.toStdString();
            expectLeft(host, place.left);
            expectTheNextRunCompletes(host);
        }
    }
}
