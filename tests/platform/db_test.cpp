#include "platform/db.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/recordset.h"
#include "platform/text.h"
#include "platform/workgroup.h"
#include "tests/support/connection_hook.h"
#include "tests/support/engine_memory.h"
#include "tests/support/failing_file.h"
#include "tests/support/full_disk.h"
#include "tests/support/held_database.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/statement_fault.h"
#include "tests/support/temp_install.h"

using namespace platform;
using testsupport::HeldDatabase;
using testsupport::MemoryRunsOut;
using testsupport::ScriptedMessages;
using testsupport::TempInstall;

namespace {

TableDef sampleTable() {
    TableDef t;
    t.name = QStringLiteral("F985SUMINI");
    t.columns = {colByte("tip_doc_d"),     colText("doc_id_d", 15), colText("periodo", 6),
                 colText("formulario", 4), colText("num_sum", 15),  colDate("fec"),
                 colDouble("monto"),       colText("cnumero", 6)};
    t.keyName = QStringLiteral("PK_F985SUMINI");
    t.keyColumns = {"tip_doc_d", "doc_id_d", "periodo", "formulario", "num_sum"};
    return t;
}

int expectDbError(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

TEST(Opening, RefusesWhatTheEngineRefused) {
    TempInstall inst;
    EXPECT_NE(inst.open(), nullptr);
    // Wrong password, unknown user, missing workgroup file.
    EXPECT_EQ(expectDbError([&] {
                  Database::open(inst.dbFile(), inst.workgroupFile(), inst.user(), "wrongpwd");
              }),
              3029);
    EXPECT_EQ(expectDbError([&] {
                  Database::open(inst.dbFile(), inst.workgroupFile(), "intruder", inst.password());
              }),
              3029);
    EXPECT_EQ(expectDbError([&] {
                  Database::open(inst.dbFile(), inst.sysPath() + "none.MDW", inst.user(),
                                 inst.password());
              }),
              3028);
    // A missing database is reported and not created.
    const QString missing = inst.sysPath() + "missing.db";
    EXPECT_EQ(expectDbError([&] {
                  Database::open(missing, inst.workgroupFile(), inst.user(), inst.password());
              }),
              3024);
    EXPECT_FALSE(QFile::exists(missing));
    // A file that is not a database.
    QFile junk(inst.sysPath() + "junk.db");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_EQ(expectDbError([&] {
                  Database::open(junk.fileName(), inst.workgroupFile(), inst.user(),
                                 inst.password());
              }),
              3343);
}

TEST(Opening, HeldByAnotherProgramGives3051) {
    TempInstall inst;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(inst.dbFile().toUtf8().constData(), &other), SQLITE_OK);
    // Held for reading and writing, or only for writing (a write
    // transaction still lets others read): either is refused at once.
    for (const char* hold : {"BEGIN EXCLUSIVE", "BEGIN IMMEDIATE"}) {
        SCOPED_TRACE(hold);
        ASSERT_EQ(sqlite3_exec(other, hold, nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(expectDbError([&] { inst.open(); }), 3051);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(other);
    EXPECT_NE(inst.open(), nullptr);
}

namespace {

// Interrupts the first statement whose text starts with `text` that the
// next connection opened to a file runs, from its opening on (the engine
// then leaves undone what the statement was to do: a ROLLBACK leaves its
// transaction open).
class InterruptedFromOpening {
public:
    InterruptedFromOpening(const QString& file, const QByteArray& text)
        : file_(QFileInfo(file).canonicalFilePath()), text_(text) {
        armed_ = this;
    }
    ~InterruptedFromOpening() { armed_ = nullptr; }
    InterruptedFromOpening(const InterruptedFromOpening&) = delete;
    InterruptedFromOpening& operator=(const InterruptedFromOpening&) = delete;
    bool interrupted() const { return done_; }

private:
    // The hooks stay on the connection, which may outlive this object:
    // they act only through the one armed.
    static void opened(sqlite3* db) {
        InterruptedFromOpening* self = armed_;
        const char* name = sqlite3_db_filename(db, "main");
        if (!self || self->hooked_ || !name ||
            QFileInfo(QString::fromUtf8(name)).canonicalFilePath() != self->file_)
            return;
        self->hooked_ = true;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &InterruptedFromOpening::traced, nullptr);
        sqlite3_progress_handler(db, 1, &InterruptedFromOpening::progress, nullptr);
    }
    static int traced(unsigned, void*, void* statement, void*) {
        InterruptedFromOpening* self = armed_;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (self && !self->done_ && sql && QByteArray(sql).startsWith(self->text_))
            self->interrupting_ = true;
        return 0;
    }
    static int progress(void*) {
        InterruptedFromOpening* self = armed_;
        if (!self || !self->interrupting_) return 0;
        self->interrupting_ = false;
        self->done_ = true;
        return 1;
    }
    static inline InterruptedFromOpening* armed_ = nullptr;
    QString file_;
    QByteArray text_;
    bool hooked_ = false;
    bool interrupting_ = false;
    bool done_ = false;
    testsupport::ConnectionHook hook_{&InterruptedFromOpening::opened};
};

}  // namespace

// The opening checks that the file can be written by beginning a write
// transaction and rolling it back. Where that ROLLBACK fails, the opening
// fails with its error, as where the check could not begin, and holds
// nothing: no transaction is left open on the file, which other programs
// can write, and the next opening and its first transaction go as always.
TEST(Opening, AWriteCheckWhoseRollbackFailsFailsTheOpeningAndHoldsNothing) {
    TempInstall inst;
    std::unique_ptr<Database> db;
    {
        InterruptedFromOpening fault(inst.dbFile(), "ROLLBACK");
        std::string told;
        try {
            db = inst.open();
        } catch (const DbError& e) {
            told = e.what();
        }
        EXPECT_TRUE(fault.interrupted());
        EXPECT_EQ(told, "3000: " + genericErrorText(3000).toStdString() + " (interrupted)");
        EXPECT_EQ(db, nullptr);
        EXPECT_TRUE(testsupport::othersCanWrite(inst.dbFile()));
    }
    db = inst.open();
    ASSERT_NE(db, nullptr);
    Transaction t(*db);
    db->exec("CREATE TABLE written (x)", {}, ExecMode::FailOnError);
    t.commit();
    EXPECT_TRUE(db->tableExists("written"));
}

namespace {

// How many descriptors of this program are open on a file: a connection to
// it holds one as long as it lives.
int descriptorsOn(const QString& file) {
    struct stat wanted;
    if (::stat(QFile::encodeName(file).constData(), &wanted) != 0) return -1;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st;
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        if (entry->d_name[0] != '.' && ::stat(path.c_str(), &st) == 0 &&
            st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino)
            ++count;
    }
    ::closedir(dir);
    return count;
}

}  // namespace

// A function of the engine's SQL that cannot be registered as the file
// opens (memory runs out there) fails the opening with the engine's error,
// 7 "Memoria insuficiente", rather than each later statement that uses it
// as one the database does not understand. The connection closes with the
// opening: nothing of the program holds the file, and the next opening
// has every function.
TEST(Opening, AFunctionThatCannotBeRegisteredFailsTheOpeningAndHoldsNothing) {
    ASSERT_TRUE(testsupport::engineMemoryInstalled())
        << "the engine started before the test code loaded";
    TempInstall inst;
    std::unique_ptr<Database> db;
    int number = 0;
    QString told;
    {
        MemoryRunsOut memory(inst.dbFile());
        try {
            db = inst.open();
        } catch (const DbError& e) {
            number = e.number();
            told = e.description();
        }
        EXPECT_TRUE(memory.met());
    }
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(told.toStdString(), "Memoria insuficiente (out of memory)");
    EXPECT_EQ(descriptorsOn(inst.dbFile()), 0);
    EXPECT_TRUE(testsupport::othersCanWrite(inst.dbFile()));
    db = inst.open();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->scalar("SELECT mid('abcd', 2, 2) || iif(1, len('xyz'), 0)").toString(), "bc3");
}

// An opening that the engine fails is told by the cause the engine names,
// the first time the file is read (in the engine's own opening) as at the
// first read after it: a failing disk or share, 3043 "Error de disco o de
// red.", and memory too short, 7, are no file held by another program. A
// file that the system does not let the engine open still is (3051). The
// failed opening holds nothing, and the next one goes as always.
TEST(Opening, AFailedOpeningIsToldByTheCauseTheEngineNames) {
    ASSERT_TRUE(testsupport::engineMemoryInstalled())
        << "the engine started before the test code loaded";
    using testsupport::FailingFile;
    TempInstall inst;
    using Fault = std::function<std::shared_ptr<void>()>;
    const auto failing = [&](FailingFile::Call call, int error, FailingFile::Since since) -> Fault {
        return
            [=, &inst] { return std::make_shared<FailingFile>(inst.dbFile(), call, error, since); };
    };
    const struct {
        const char* name;
        Fault fault;
        int number;
        const char* description;
    } cases[] = {
        {"every read of the file fails", failing(FailingFile::Read, EIO, FailingFile::Now), 3043,
         "Error de disco o de red. (disk I/O error Error opening database)"},
        {"every read fails once the engine has opened it",
         failing(FailingFile::Read, EIO, FailingFile::Opened), 3043,
         "Error de disco o de red. (disk I/O error)"},
        {"memory runs out as the engine opens it", [] { return std::make_shared<MemoryRunsOut>(); },
         7, "Memoria insuficiente (out of memory Error opening database)"},
        {"the system refuses to open the file",
         failing(FailingFile::Open, EACCES, FailingFile::Now), 3051,
         "No se puede abrir el archivo. Otro usuario lo tiene abierto en modo exclusivo o necesita "
         "permiso para ver sus datos. (unable to open database file Error opening database)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int number = 0;
        QString told;
        {
            const std::shared_ptr<void> fault = c.fault();
            try {
                inst.open();
            } catch (const DbError& e) {
                number = e.number();
                told = e.description();
            }
        }
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(told.toStdString(), c.description);
        EXPECT_EQ(descriptorsOn(inst.dbFile()), 0);
        EXPECT_NE(inst.open(), nullptr);
    }
}

// A file without any table (a 0-byte file, or an empty database) is not
// a database of the host: refused as such, and left as it was.
TEST(Opening, FileWithoutTablesIsNotADatabase) {
    TempInstall inst(false);
    QFile empty(inst.dbFile());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(expectDbError([&] { inst.open(); }), 3343);
    EXPECT_EQ(QFileInfo(inst.dbFile()).size(), 0);
    Database::create(inst.sysPath() + "fresh.db");
    EXPECT_EQ(expectDbError([&] {
                  Database::open(inst.sysPath() + "fresh.db", inst.workgroupFile(), inst.user(),
                                 inst.password());
              }),
              3343);
}

TEST(Executor, ReportsAStatementThatCannotRunAndGoesOn) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    ScriptedMessages boxes;
    ExecResult r = db->exec("DELETE FROM NoSuchTable WHERE x = ?", {1});
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Error al Ejecutar Sentencia SQL");
    EXPECT_TRUE(boxes.last().prompt.startsWith("Error Número : 3078\n"))
        << boxes.last().prompt.toStdString();
    EXPECT_EQ(boxes.last().icon(), vbCritical);
    EXPECT_EQ(boxes.last().buttons(), vbOKOnly);
    // The next statement still runs.
    EXPECT_TRUE(db->exec("INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, "
                         "num_sum) VALUES (6,'1','200801','0985','A')")
                    .ok);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 1);
}

TEST(Executor, SkipsRowsThatBreakAKeyAndKeepsTheOthers) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    TableDef src = sampleTable();
    src.name = "TMPF985SUMINI";
    src.keyColumns.clear();
    db->createTable(src);
    ScriptedMessages boxes;
    db->exec(
        "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum) VALUES "
        "(6,'1','200801','0985','A')");
    for (const char* n : {"A", "B", "C"}) {
        db->exec(
            "INSERT INTO TMPF985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum) VALUES "
            "(6,'1','200801','0985',?)",
            {n});
    }
    db->exec(
        "INSERT INTO TMPF985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum) VALUES "
        "(6,'1','200801','0985','D')");
    ExecResult r = db->exec("INSERT INTO F985SUMINI SELECT * FROM TMPF985SUMINI");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 4);  // A kept, B C D added
    // Keys compare without regard to case, as the original engine's did.
    db->exec(
        "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum) VALUES "
        "(6,'1','200801','0985','a')");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 4);
    // Fail-on-error raises and changes nothing.
    EXPECT_EQ(expectDbError([&] {
                  db->exec("INSERT INTO F985SUMINI SELECT * FROM TMPF985SUMINI", {},
                           ExecMode::FailOnError);
              }),
              3022);
    EXPECT_EQ(expectDbError([&] { db->exec("DELETE FROM Nope", {}, ExecMode::FailOnError); }),
              3078);
    db->setSilentErrors({3010});
    db->exec(createTableSql(sampleTable()));
    EXPECT_EQ(boxes.count(), 0);
}

// Only repeated keys are passed over: a text too long for its column or a
// missing required value is an error of the statement, which changes
// nothing and is reported, in either mode.
TEST(Executor, RowsBreakingARuleAreAnErrorNotASkip) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    ASSERT_TRUE(db->exec("CREATE TABLE R (k TEXT(3) NOT NULL, v TEXT(2) CHECK (length(v) <= 2))",
                         {}, ExecMode::FailOnError)
                    .ok);
    db->exec(
        "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum) VALUES "
        "(6,'1','200801','0985','D')");
    const QString row =
        "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, "
        "num_sum) VALUES (6,'1',?,'0985',?)";
    struct Case {
        const char* what;
        QString sql;
        QVariantList params;
        int number;
    };
    const QList<Case> cases = {
        {"insert too long", row, {"2008011", "E"}, 3163},
        {"update too long",
         "UPDATE F985SUMINI SET periodo = ? WHERE num_sum = ?",
         {"2008011", "D"},
         3163},
        {"required value missing", "INSERT INTO R (k, v) VALUES (?, ?)", {QVariant(), "a"}, 3314},
        {"insert select too long",
         "INSERT INTO R (k, v) SELECT 'x', 'abc' FROM F985SUMINI",
         {},
         3163},
        // A repeated key first, then a text too long: the second pass that
        // skips the key still stops at the text.
        {"insert select, repeated key then too long",
         "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum) "
         "SELECT 6, '1', CASE WHEN n = 'D' THEN '200801' ELSE '2008011' END, '0985', n FROM "
         "(SELECT 'D' AS n UNION ALL SELECT 'Z' ORDER BY n)",
         {},
         3163},
    };
    for (ExecMode mode : {ExecMode::Report, ExecMode::Skip}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ScriptedMessages boxes;
            const ExecResult r = db->exec(c.sql, c.params, mode);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.errorNumber, c.number);
            EXPECT_EQ(boxes.count(), mode == ExecMode::Report ? 1 : 0);
        }
    }
    EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT periodo FROM F985SUMINI").toString(), "200801");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM R").toInt(), 0);
    // A repeated key is still passed over without a word.
    ScriptedMessages boxes;
    const ExecResult r = db->exec(row, {"200801", "D"});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.rowsAffected, 0);
    EXPECT_EQ(boxes.count(), 0);
}

// Queries are kept prepared between runs: each run binds its own values,
// a table dropped and made again is read afresh, and a kept query holds
// no lock that would stop a change of the schema.
TEST(KeptQueries, BindAfreshAndFollowTheSchema) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    const QString insert =
        "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, "
        "num_sum) VALUES (6,'1','200801','0985',?)";
    for (const char* n : {"A", "B"}) db->exec(insert, {n});
    const QString byNumber = "SELECT count(*) FROM F985SUMINI WHERE num_sum = ?";
    EXPECT_EQ(db->scalar(byNumber, {"A"}).toInt(), 1);
    EXPECT_EQ(db->scalar(byNumber, {"C"}).toInt(), 0);
    EXPECT_EQ(
        Recordset::openSnapshot(*db, "SELECT num_sum FROM F985SUMINI WHERE num_sum > ?", {"A"})
            .text("num_sum"),
        "B");
    ASSERT_TRUE(db->exec("DROP TABLE F985SUMINI", {}, ExecMode::FailOnError).ok);
    EXPECT_EQ(expectDbError([&] { db->scalar(byNumber, {"A"}); }), 3078);
    db->createTable(sampleTable());
    db->exec(insert, {"A"});
    EXPECT_EQ(db->scalar(byNumber, {"A"}).toInt(), 1);
    EXPECT_EQ(
        Recordset::openSnapshot(*db, "SELECT num_sum FROM F985SUMINI WHERE num_sum > ?", {"A"})
            .eof(),
        true);
    // Closing with kept queries leaves the file free for another writer.
    db.reset();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(inst.dbFile().toUtf8().constData(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
}

// A value the engine cannot take (no memory for its copy; here, a text over
// the connection's length limit) fails its statement: run with a Null in
// its place, a lookup would answer "not there" and a write store nothing.
TEST(KeptQueries, AValueTheEngineCannotBindFailsItsStatement) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    db->exec("INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum) VALUES "
             "(6,'1','200801','0985','A')");
    const QString anyNumber =
        "SELECT count(*) FROM F985SUMINI WHERE num_sum IS NULL OR num_sum <> ?";
    const QString longText(40, QLatin1Char('Z'));
    const std::pair<const char*, std::function<void()>> reads[] = {
        {"scalar", [&] { db->scalar(anyNumber, {longText}); }},
        {"snapshot", [&] { Recordset::openSnapshot(*db, anyNumber, {longText}); }},
        {"row reader",
         [&] {
             RowReader r(*db, anyNumber, {longText});
             r.next();
         }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        sqlite3_limit(db->handle(), SQLITE_LIMIT_LENGTH, 20);
        EXPECT_NE(expectDbError(read), 0);
        // The same query runs again once the value can be taken.
        sqlite3_limit(db->handle(), SQLITE_LIMIT_LENGTH, 1000000);
        EXPECT_EQ(RowReader(*db, anyNumber, {longText}).next(), true);
        EXPECT_EQ(db->scalar(anyNumber, {longText}).toInt(), 1);
    }
}

TEST(Executor, QuotesInValuesAreOrdinaryData) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    const QString nasty = "O'Brien'); DROP TABLE x;--";
    db->exec(
        "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum) VALUES "
        "(6,?,'200801','0985','1')",
        {nasty.left(15)});
    EXPECT_EQ(db->scalar("SELECT doc_id_d FROM F985SUMINI WHERE doc_id_d = ?", {nasty.left(15)})
                  .toString(),
              nasty.left(15));
}

TEST(Recordset, RowsKeepTheirColumnsTypesAndForms) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    EXPECT_TRUE(db->tableExists("f985sumini"));
    {
        Recordset rs = Recordset::openTable(*db, "F985SUMINI");
        rs.addNew();
        rs.setValue("tip_doc_d", 6);
        rs.setValue("doc_id_d", "20000000001");
        rs.setValue("periodo", "200801");
        rs.setValue("formulario", "0985");
        rs.setValue("num_sum", "0001");
        rs.setValue("fec", "15/01/2008");
        rs.setValue("monto", "1,250");
        ASSERT_EQ(rs.fields().size(), 8);
        EXPECT_EQ(rs.fields().at(5).type, FieldType::Date);
        rs.update();
    }
    Recordset rs = Recordset::openDynaset(*db, "F985SUMINI", "doc_id_d = ? AND periodo = ?",
                                          {"20000000001", "200801"});
    ASSERT_EQ(rs.recordCount(), 1);
    const QList<Field>& f = rs.fields();
    QStringList names;
    for (const Field& x : f) names << x.name;
    EXPECT_EQ(names.join(","), "tip_doc_d,doc_id_d,periodo,formulario,num_sum,fec,monto,cnumero");
    EXPECT_EQ(f.at(0).type, FieldType::Byte);
    EXPECT_EQ(f.at(1).type, FieldType::Text);
    EXPECT_EQ(f.at(1).size, 15);
    EXPECT_EQ(f.at(3).value.typeId(), QMetaType::QString);  // a digit text stays text
    EXPECT_EQ(f.at(3).value.toString(), "0985");
    EXPECT_EQ(f.at(4).value.toString(), "0001");
    EXPECT_EQ(f.at(5).value.toDateTime().date(), QDate(2008, 1, 15));
    EXPECT_EQ(f.at(6).value.toDouble(), 1250.0);
    EXPECT_TRUE(f.at(7).value.isNull());
    EXPECT_EQ(rs.text("fec"), "15/01/2008");
    // Edit, and the texts and keys the engine refuses.
    rs.edit();
    EXPECT_EQ(expectDbError([&] { rs.setValue("periodo", "2008011"); }), 3163);
    EXPECT_EQ(expectDbError([&] { rs.setValue("nope", 1); }), 3265);
    rs.setValue("cnumero", "138000");
    rs.update();
    EXPECT_EQ(db->scalar("SELECT cnumero FROM F985SUMINI").toString(), "138000");
    EXPECT_EQ(expectDbError([&] { rs.setValue("cnumero", "1"); }), 3020);
    Recordset dup = Recordset::openTable(*db, "F985SUMINI");
    dup.addNew();
    dup.setValue("tip_doc_d", 6);
    dup.setValue("doc_id_d", "20000000001");
    dup.setValue("periodo", "200801");
    dup.setValue("formulario", "0985");
    dup.setValue("num_sum", "0001");
    EXPECT_EQ(expectDbError([&] { dup.update(); }), 3022);
    // Snapshot of a query; a row found by a text without regard to case.
    Recordset snap =
        Recordset::openSnapshot(*db, "SELECT num_sum, monto * 2 AS doble FROM F985SUMINI");
    EXPECT_EQ(snap.value("doble").toDouble(), 2500.0);
    EXPECT_FALSE(snap.fields().at(1).typeKnown);
    EXPECT_EQ(expectDbError([&] { snap.addNew(); }), 3027);
    Recordset all = Recordset::openTable(*db, "f985sumini");
    EXPECT_TRUE(all.findFirst("periodo", "200801"));
    EXPECT_FALSE(all.findFirst("num_sum", "9999"));
    EXPECT_TRUE(all.noMatch());
    all.moveNext();
    EXPECT_TRUE(all.eof());
    EXPECT_EQ(expectDbError([&] { all.value(0); }), 3021);
    EXPECT_EQ(expectDbError([&] { Recordset::openTable(*db, "Nope"); }), 3011);
}

TEST(SqlFunctions, OriginalEngineFunctionsGiveTheSameRows) {
    TempInstall inst;
    auto db = inst.open();
    struct Case {
        const char* sql;
        QVariant expected;
    } cases[] = {
        {"SELECT mid('0304020199901', 8, 6)", "199901"},
        {"SELECT mid('abcdef', 3)", "cdef"},
        {"SELECT len(trim('  12345678  '))", 8},
        {"SELECT val(' 0.18 ')", 0.18},
        {"SELECT val('12AB')", 12.0},
        {"SELECT ucase('abc')", "ABC"},
        {"SELECT format(5, '00')", "05"},
        {"SELECT format(41, '00000000')", "00000041"},
        {"SELECT format('2008-01-15 00:00:00', 'dd/mm/yyyy')", "15/01/2008"},
        {"SELECT year('2008-01-15 00:00:00') * 100 + month('2008-01-15 00:00:00')", 200801},
        {"SELECT iif(1 > 0, 'si', 'no')", "si"},
        {"SELECT 'ABC' = 'abc'", 0},  // bare literals keep SQLite's binary compare
    };
    for (const Case& c : cases) {
        const QVariant v = db->scalar(c.sql);
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble()) << c.sql;
        else
            EXPECT_EQ(v.toString(), c.expected.toString()) << c.sql;
    }
}

namespace {

// The machine's time zone set for a while, as TZ sets it.
class Zone {
public:
    explicit Zone(const char* name) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        qputenv("TZ", name);
        tzset();
    }
    ~Zone() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};

}  // namespace

// Stored dates are calendar dates and clock times: no zone moves them, not
// one 14 hours from UTC nor one whose clocks skip midnight (Sao Paulo on
// 4 November 2018).
TEST(StoredDates, NoTimeZoneMovesThem) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    const ColumnDef date = colDate("fec");
    const QDate day(2018, 11, 4);
    int n = 0;
    for (const char* zone : {"Pacific/Kiritimati", "America/Sao_Paulo", "UTC"}) {
        Zone z(zone);
        SCOPED_TRACE(zone);
        EXPECT_EQ(toStored(day, date).toString(), "2018-11-04 00:00:00");
        EXPECT_EQ(toStored("04/11/2018", date).toString(), "2018-11-04 00:00:00");
        EXPECT_EQ(toStored("2018-11-04 00:30:00", date).toString(), "2018-11-04 00:30:00");
        const QDateTime read = fromStored("2018-11-04 00:30:00", FieldType::Date).toDateTime();
        EXPECT_EQ(read.date(), day);
        EXPECT_EQ(read.time(), QTime(0, 30));
        EXPECT_EQ(vb::FormatDate(day, "dd/mm/yyyy hh:nn"), "04/11/2018 00:00");
        EXPECT_EQ(vb::CDate("04/11/2018 00:30")->time(), QTime(0, 30));

        const QString num = QString::number(++n);
        db->exec(
            "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum, fec) "
            "VALUES (6,'1','201811','0985',?,?)",
            {num, day}, ExecMode::FailOnError);
        const QVariantList key{num};
        EXPECT_EQ(db->scalar("SELECT fec FROM F985SUMINI WHERE num_sum = ?", key).toString(),
                  "2018-11-04 00:00:00");
        EXPECT_EQ(db->scalar("SELECT format(fec, 'dd/mm/yyyy hh:nn') FROM F985SUMINI WHERE "
                             "num_sum = ?",
                             key)
                      .toString(),
                  "04/11/2018 00:00");
        EXPECT_EQ(db->scalar("SELECT day(fec) FROM F985SUMINI WHERE num_sum = ?", key).toInt(), 4);
        const Recordset rs =
            Recordset::openSnapshot(*db, "SELECT fec FROM F985SUMINI WHERE num_sum = ?", key);
        EXPECT_EQ(rs.text("fec"), "04/11/2018");
        EXPECT_EQ(rs.value("fec").toDateTime().time(), QTime(0, 0));
    }
}

// A query read row by row keeps its statement while many other texts run
// and are kept, and gives each value as a snapshot does.
TEST(KeptStatements, AQueryReadRowByRowOutlivesManyOtherTexts) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    for (const char* n : {"A", "B", "C"})
        db->exec(
            "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum, fec, "
            "monto) VALUES (6,'1','200801','0985',?,'2008-01-15 00:00:00',12.5)",
            {n}, ExecMode::FailOnError);
    const QString sql =
        "SELECT tip_doc_d, num_sum, fec, monto, cnumero, monto * 2 AS doble "
        "FROM F985SUMINI ORDER BY num_sum";
    Recordset snapshot = Recordset::openSnapshot(*db, sql);
    RowReader rows(*db, sql);
    QStringList seen;
    for (; rows.next(); snapshot.moveNext()) {
        ASSERT_FALSE(snapshot.eof());
        for (int i = 0; i < rows.columnCount(); ++i)
            EXPECT_EQ(rows.value(i), snapshot.fields().at(i).value) << i;
        seen << rows.value(1).toString();
        // More texts than are kept: the oldest give way, the running one stays.
        for (int k = 0; k < 300; ++k)
            EXPECT_TRUE(db->exec(QStringLiteral("UPDATE F985SUMINI SET cnumero = NULL WHERE "
                                                "num_sum = 'none%1'")
                                     .arg(k))
                            .ok);
    }
    EXPECT_EQ(seen, (QStringList{"A", "B", "C"}));
}

TEST(Transaction, AllOrNothing) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    {
        Transaction t(*db);
        db->exec(
            "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum) VALUES "
            "(6,'1','200801','0985','A')");
    }  // not committed
    EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 0);
    {
        Transaction t(*db);
        db->exec(
            "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum) VALUES "
            "(6,'1','200801','0985','A')");
        t.commit();
    }
    EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 1);
}

// A fault that lasts over a COMMIT and the ROLLBACK after it: the
// transaction is rolled back before the connection's next statement, or
// its next read through the Qt connection, so nothing of it lands or is
// read as stored, and the file is free for others again.
TEST(Transaction, AFailedCommitAndRollbackLeaveTheDatabaseAsItWas) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    const auto insertRow = [&] {
        db->exec(
            "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum) VALUES "
            "(6,'1','200801','0985','A')",
            {}, ExecMode::FailOnError);
    };
    const auto countThroughQt = [&] {
        QSqlQuery q(db->qt());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM F985SUMINI")));
        return q.next() ? q.value(0).toInt() : -1;
    };
    const auto othersCanWrite = [&] { return testsupport::othersCanWrite(db->path()); };
    for (const bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst ? "read through Qt first" : "a statement first");
        db->beginTransaction();
        insertRow();
        {
            testsupport::StatementFault fault(db->handle(), 1, 2);
            EXPECT_NE(expectDbError([&] { db->commit(); }), 0);
            EXPECT_NE(expectDbError([&] { db->rollback(); }), 0);
            ASSERT_FALSE(sqlite3_get_autocommit(db->handle()))
                << "the fault must leave the transaction open";
        }
        if (readFirst) EXPECT_EQ(countThroughQt(), 0);
        EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 0);
        EXPECT_FALSE(db->inTransaction());
        EXPECT_TRUE(othersCanWrite());
        // The next transaction starts as any other.
        Transaction t(*db);
        insertRow();
        t.commit();
        EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 1);
        db->exec("DELETE FROM F985SUMINI", {}, ExecMode::FailOnError);
    }
}

// The rollback owed after a failed COMMIT and ROLLBACK is made as the
// action is given up, before its box shows: another program can write
// while the user reads it. Where it fails there too it stays owed, and the
// next statement of the connection makes it first, however that statement
// is prepared: none reads the given-up transaction's row as stored.
TEST(Transaction, AnOwedRollbackIsMadeBeforeTheBoxOrElseBeforeAnyStatement) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    const auto othersCanWrite = [&] { return testsupport::othersCanWrite(db->path()); };
    // The rows each way of reading finds.
    const char* const kCount = "SELECT count(*) FROM F985SUMINI";
    const struct {
        const char* name;
        std::function<int()> count;
    } readers[] = {
        {"a statement prepared by its caller",
         [&] {
             sqlite3_stmt* st = db->prepare(QLatin1String(kCount));
             const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
             sqlite3_finalize(st);
             return n;
         }},
        {"a kept statement",
         [&] {
             CachedStatementUse use(db->cachedStatement(QLatin1String(kCount)));
             return sqlite3_step(use.get()) == SQLITE_ROW ? sqlite3_column_int(use.get(), 0) : -1;
         }},
        {"a read through Qt",
         [&] {
             QSqlQuery q(db->qt());
             return q.exec(QLatin1String(kCount)) && q.next() ? q.value(0).toInt() : -1;
         }},
        {"a scalar", [&] { return db->scalar(QLatin1String(kCount)).toInt(); }},
    };
    class AtTheBox : public MessageBoxes {
    public:
        std::function<void()> seen;
        int show(const QString&, int, const QString&) override {
            seen();
            return vbOK;
        }
    } box;
    setMessages(&box);
    for (const auto& reader : readers) {
        // The fault lasts over the COMMIT and the ROLLBACK, and, where it
        // lasts one statement more, over the rollback made before the box.
        for (const int failing : {2, 3}) {
            SCOPED_TRACE(std::string(reader.name) + ", " + std::to_string(failing) + " failing");
            bool freeAtTheBox = false;
            box.seen = [&] { freeAtTheBox = othersCanWrite(); };
            {
                testsupport::StatementFault fault(db->handle(), 3, failing);
                try {
                    Transaction t(*db);
                    db->exec(
                        "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, "
                        "num_sum) VALUES (6,'1','200801','0985','A')",
                        {}, ExecMode::FailOnError);
                    t.commit();
                    ADD_FAILURE() << "the commit went through";
                } catch (const DbError&) {
                    // The action is given up: its box.
                    MsgBox(QStringLiteral("Error tecnico: 3000"));
                }
                EXPECT_EQ(fault.count(), 5);
            }
            EXPECT_EQ(freeAtTheBox, failing == 2);
            EXPECT_EQ(reader.count(), 0);
            EXPECT_TRUE(othersCanWrite());
            EXPECT_FALSE(db->inTransaction());
        }
    }
    setMessages(nullptr);
}

// A transaction that fails while memory stays short is still rolled back
// at once, by the ROLLBACK the connection made ready ahead (one prepared
// then would need memory), also where an index made within the transaction
// left every prepared statement stale: nothing of it lands, and the file is
// free for other programs before any box shows.
TEST(Transaction, MemoryThatStaysShortStillRollsItBack) {
    ASSERT_TRUE(testsupport::engineMemoryInstalled())
        << "the engine started before the test code loaded";
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    const auto insertRow = [&](const char* id) {
        db->exec(QStringLiteral("INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, "
                                "num_sum) VALUES (6, '%1', '200801', '0985', 'A')")
                     .arg(QLatin1String(id)),
                 {}, ExecMode::FailOnError);
    };
    for (const bool tableMade : {false, true}) {
        SCOPED_TRACE(tableMade ? "a table and its index made in the transaction" : "rows alone");
        db->beginTransaction();
        if (tableMade) {
            db->exec("CREATE TABLE made (x)", {}, ExecMode::FailOnError);
            db->exec("CREATE INDEX made_x ON made (x)", {}, ExecMode::FailOnError);
        }
        insertRow("1");
        {
            MemoryRunsOut memory(MemoryRunsOut::kLasting);
            EXPECT_EQ(expectDbError([&] { insertRow("2"); }), 7);
            EXPECT_EQ(expectDbError([&] { db->rollback(); }), 0);
            EXPECT_TRUE(memory.met());
            EXPECT_NE(sqlite3_get_autocommit(db->handle()), 0) << "still in the transaction";
        }
        EXPECT_TRUE(testsupport::othersCanWrite(db->path()));
        EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 0);
        EXPECT_FALSE(db->tableExists("made"));
    }
}

// Another program that only reads the file (an open read transaction)
// stops a write transaction of any size within the one busy timeout: a
// write larger than the page cache must not wait that timeout again for
// every page it spills (which took minutes). Nothing of it lands.
TEST(Transaction, AReaderHoldingTheFileStopsALargeWriteAtOnce) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    db->exec("PRAGMA cache_size = 8");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(inst.dbFile().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "BEGIN; SELECT count(*) FROM F985SUMINI", nullptr, nullptr, nullptr),
        SQLITE_OK);
    QElapsedTimer clock;
    clock.start();
    int number = 0;
    try {
        Transaction t(*db);
        for (int i = 0; i < 4000; ++i)
            db->exec(QStringLiteral("INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, "
                                    "formulario, num_sum, monto) VALUES (6, ?, '200801', "
                                    "'0985', 'A', 1.5)"),
                     {QString::number(10000000000 + i)}, ExecMode::FailOnError);
        t.commit();
    } catch (const DbError& e) {
        number = e.number();
    }
    EXPECT_EQ(number, dberr::CouldNotUpdateLocked);
    EXPECT_LT(clock.elapsed(), 30000);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 0);
}

// ---- Another program holding the file ------------------------------------------

namespace {

// What the program was told of its waits, in order (true: shown).
struct WaitNotices {
    std::vector<bool> told;
    WaitNotices() {
        setDatabaseWaitNotice([this](bool waiting) { told.push_back(waiting); });
    }
    ~WaitNotices() { setDatabaseWaitNotice(nullptr); }
};

const QString kInsertRow = QStringLiteral(
    "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum) VALUES "
    "(6, ?, '200801', '0985', 'A')");

}  // namespace

// Another program's transaction, however long (longer than the three
// seconds a statement waited before), is waited for while it lasts: the
// wait is shown once it has lasted a moment and taken down before the
// statement goes on, and the statement then does its work (a save made
// while another copy of the program imports, say). A write while the
// other reads; a read and a write while the other writes (holding the file
// as an import's line pass does), or holds the right to write.
TEST(Waiting, AnotherProgramsTransactionIsWaitedForAsLongAsItLasts) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    const struct {
        const char* hold;
        int ms;
        bool readFirst;
    } cases[] = {
        {HeldDatabase::kRead, 3500, false},
        {HeldDatabase::kWrite, 1500, true},
        {HeldDatabase::kWriteRight, 1500, false},
    };
    int rows = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hold);
        WaitNotices notices;
        HeldDatabase other(inst.dbFile(), c.hold, c.ms);
        ASSERT_TRUE(other.held());
        if (c.readFirst) {
            EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), rows);
            EXPECT_GE(other.elapsed(), c.ms - 200);
        }
        int number = 0;
        try {
            Transaction t(*db);
            db->exec(kInsertRow, {QString::number(++rows)}, ExecMode::FailOnError);
            t.commit();
        } catch (const DbError& e) {
            number = e.number();
        }
        EXPECT_EQ(number, 0);
        EXPECT_GE(other.elapsed(), c.ms - 200);
        EXPECT_EQ(notices.told, (std::vector<bool>{true, false}));
        EXPECT_FALSE(databaseWaitShown());
        EXPECT_TRUE(other.finish());
        EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), rows);
    }
}

// Where waiting could never end, the statement does not wait on: a lock
// this program itself holds (another connection of its own, which cannot
// let go while this one waits) fails after the three seconds as before;
// and where this program reads and wants to write while another program
// holds the right to write (each would wait for the other), the write
// fails at once. Neither wait is shown, and nothing of it lands.
TEST(Waiting, AWaitThatCouldNeverEndIsGivenUp) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    WaitNotices notices;
    {
        sqlite3* own = nullptr;
        ASSERT_EQ(sqlite3_open(inst.dbFile().toUtf8().constData(), &own), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(own, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(expectDbError([&] { Transaction t(*db); }), dberr::CouldNotUpdateLocked);
        EXPECT_GE(clock.elapsed(), 2500);
        EXPECT_LT(clock.elapsed(), 10000);
        sqlite3_exec(own, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(own);
    }
    {
        HeldDatabase other(inst.dbFile(), HeldDatabase::kWriteRight, 1500);
        ASSERT_TRUE(other.held());
        db->exec("BEGIN", {}, ExecMode::FailOnError);
        EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 0);
        EXPECT_EQ(expectDbError([&] { db->exec(kInsertRow, {"1"}, ExecMode::FailOnError); }),
                  dberr::CouldNotUpdateLocked);
        EXPECT_LT(other.elapsed(), 1000);
        db->rollback();
    }
    EXPECT_TRUE(notices.told.empty());
    EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 0);
}

// ---- The user asked whether to go on waiting ----------------------------------

namespace {

// A waiter driven by the test: it lets the time pass, records when it was
// asked, runs the test's hook at each pause and answers as the hook says.
struct ScriptedWait : DatabaseWaiter {
    std::function<WaitAnswer(qint64 elapsedMs)> answer = [](qint64) { return WaitAnswer::Wait; };
    int asked = 0;
    int ended = 0;
    DatabaseWaiter* previous = databaseWaiter();
    ScriptedWait() { setDatabaseWaiter(this); }
    ~ScriptedWait() override { setDatabaseWaiter(previous); }
    int depth = 0;
    WaitAnswer waitOn(qint64 elapsedMs, int pauseMs) override {
        ++asked;
        EXPECT_TRUE(insideDatabaseWait());
        EXPECT_EQ(++depth, 1) << "a wait inside a wait";
        const WaitAnswer a = answer(elapsedMs);
        --depth;
        if (a == WaitAnswer::Wait) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        return a;
    }
    void waitEnded() override { ++ended; }
};

bool givenUp(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbWaitGivenUp& e) {
        EXPECT_EQ(e.number(), dberr::CouldNotUpdateLocked);
        return true;
    } catch (const DbError& e) {
        ADD_FAILURE() << "not given up: " << e.what();
    }
    return false;
}

}  // namespace

// A statement that waits for another program asks the waiter, and one the
// user stops is given up in every statement path and mode (it is no row to
// pass over and no box of the executor): nothing of the transaction lands.
// Let go, the same statements finish with nothing lost.
TEST(Waiting, AWaitTheUserStopsIsGivenUpWholeInEveryPath) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    db->exec(kInsertRow, {"0"}, ExecMode::FailOnError);
    ScriptedMessages boxes;
    const std::vector<std::pair<const char*, std::function<void()>>> paths = {
        {"exec, Report", [&] { db->exec(kInsertRow, {"1"}, ExecMode::Report); }},
        {"exec, Skip", [&] { db->exec(kInsertRow, {"1"}, ExecMode::Skip); }},
        {"exec, FailOnError", [&] { db->exec(kInsertRow, {"1"}, ExecMode::FailOnError); }},
        {"scalar", [&] { db->scalar("SELECT count(*) FROM F985SUMINI"); }},
        {"record set", [&] { Recordset::openSnapshot(*db, "SELECT * FROM F985SUMINI"); }},
        {"table names", [&] { db->tableNames(); }},
        {"transaction",
         [&] {
             Transaction t(*db);
             db->exec(kInsertRow, {"1"}, ExecMode::Report);
             t.commit();
         }},
    };
    for (const auto& [name, run] : paths) {
        SCOPED_TRACE(name);
        ScriptedWait wait;
        wait.answer = [](qint64) { return WaitAnswer::GiveUp; };
        {
            HeldDatabase other(inst.dbFile(), HeldDatabase::kWrite, 600);
            ASSERT_TRUE(other.held());
            EXPECT_TRUE(givenUp(run));
            EXPECT_LT(other.elapsed(), 500) << "it waited on after the user stopped";
            EXPECT_EQ(wait.asked, 1);
            EXPECT_EQ(wait.ended, 1);
            EXPECT_FALSE(db->inTransaction());
        }
        // The holder is gone: the statement runs, nothing stays of the
        // one given up.
        EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 1);
        EXPECT_EQ(expectDbError(run), 0);
        db->exec("DELETE FROM F985SUMINI WHERE doc_id_d = '1'", {}, ExecMode::FailOnError);
    }
    EXPECT_EQ(boxes.count(), 0);

    // Waited for, the statement goes on once the other program lets go.
    ScriptedWait wait;
    HeldDatabase other(inst.dbFile(), HeldDatabase::kRead, 400);
    ASSERT_TRUE(other.held());
    Transaction t(*db);
    db->exec(kInsertRow, {"2"}, ExecMode::FailOnError);
    t.commit();
    EXPECT_GE(other.elapsed(), 300);
    EXPECT_GE(wait.asked, 1);
    EXPECT_EQ(wait.ended, 1);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 2);
}

// While a waiter lets the time pass (a window runs its events), no
// statement of the program starts, on the waiting connection or another:
// it is refused at once with DbWaitGivenUp, and the wait goes on. One that
// reaches the engine by another road (a grid's query) and meets the other
// program fails at once too, with no wait inside the wait.
TEST(Waiting, NoStatementStartsFromInsideAWait) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    auto second = inst.open();
    ScriptedWait wait;
    std::vector<bool> refused;
    wait.answer = [&](qint64) {
        if (refused.empty()) {
            refused.push_back(givenUp([&] { db->scalar("SELECT 1"); }));
            refused.push_back(givenUp([&] { second->exec(kInsertRow, {"9"}, ExecMode::Report); }));
            refused.push_back(givenUp([&] { Transaction t(*second); }));
            QSqlQuery grid(second->qt());
            refused.push_back(!grid.exec(QStringLiteral("SELECT count(*) FROM F985SUMINI")));
        }
        return WaitAnswer::Wait;
    };
    HeldDatabase other(inst.dbFile(), HeldDatabase::kWrite, 400);
    ASSERT_TRUE(other.held());
    db->exec(kInsertRow, {"1"}, ExecMode::FailOnError);
    EXPECT_EQ(refused, (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(insideDatabaseWait());
    EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 1);
}

// A program with nobody to ask waits a bounded time and then fails as a
// busy database always did (3260, not a wait given up); the opening of a
// file held for writing waits the same and is refused with 3051.
TEST(Waiting, ABoundedWaitEndsWithTheBusyError) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    BoundedDatabaseWait bounded(500);
    HeldDatabase other(inst.dbFile(), HeldDatabase::kWrite, 2000);
    ASSERT_TRUE(other.held());
    QElapsedTimer clock;
    clock.start();
    try {
        db->exec(kInsertRow, {"1"}, ExecMode::FailOnError);
        ADD_FAILURE() << "no error";
    } catch (const DbWaitGivenUp&) {
        ADD_FAILURE() << "given up as by a user";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), dberr::CouldNotUpdateLocked);
    }
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_LT(other.elapsed(), 1900);
    clock.restart();
    EXPECT_EQ(expectDbError([&] { inst.open(); }), dberr::Locked);
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_LT(other.elapsed(), 1900);
}

// The opening waits like any statement where the program has a waiter:
// stopped, it is given up (the start ends as a held database's does);
// waited for, the database opens once the other program lets go.
TEST(Waiting, TheOpeningWaitsThroughTheWaiter) {
    TempInstall inst;
    {
        auto db = inst.open();
        db->createTable(sampleTable());
    }
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "waited");
        ScriptedWait wait;
        if (stop) wait.answer = [](qint64) { return WaitAnswer::GiveUp; };
        HeldDatabase other(inst.dbFile(), HeldDatabase::kWrite, 500);
        ASSERT_TRUE(other.held());
        if (stop) {
            EXPECT_TRUE(givenUp([&] { inst.open(); }));
            EXPECT_LT(other.elapsed(), 450);
        } else {
            std::unique_ptr<Database> db;
            EXPECT_NO_THROW(db = inst.open());
            EXPECT_GE(other.elapsed(), 400);
            ASSERT_NE(db, nullptr);
            EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 0);
        }
        EXPECT_GE(wait.asked, 1);
        EXPECT_EQ(wait.ended, 1);
    }
}

// A grid of more than the rows fetched at a time, read whole, holds no
// reading open once shown: another program can write at once.
TEST(Waiting, AQueryModelReadWholeHoldsNothing) {
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    {
        Transaction t(*db);
        for (int i = 0; i < 600; ++i)
            db->exec(kInsertRow, {QString::number(i)}, ExecMode::FailOnError);
        t.commit();
    }
    QSqlQueryModel model;
    model.setQuery(QSqlQuery(QStringLiteral("SELECT * FROM F985SUMINI"), db->qt()));
    while (model.canFetchMore()) model.fetchMore();
    EXPECT_EQ(model.rowCount(), 600);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(inst.dbFile().toUtf8().constData(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

// ---- A full disk -----------------------------------------------------------------

namespace {

// On a full disk the engine rolls the whole transaction back by itself: the
// layer says so, takes a rollback after it as nothing to do, and names the
// failure "Disco lleno" (61) in every mode.
void expectFullDiskHandled(Database& db, const std::function<void()>& fillDisk,
                           const std::function<void()>& freeDisk) {
    ScriptedMessages boxes;
    const QString insert = QStringLiteral(
        "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum) VALUES "
        "(6, ?, '200801', '0985', 'A')");
    db.exec(insert, {QStringLiteral("1")}, ExecMode::FailOnError);

    db.beginTransaction();
    fillDisk();
    try {
        db.exec(insert, {QStringLiteral("2")}, ExecMode::FailOnError);
        ADD_FAILURE() << "the insert went through on a full disk";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), 61);
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Disco lleno"))) << e.what();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_NO_THROW(db.rollback());

    const ExecResult skipped = db.exec(insert, {QStringLiteral("3")}, ExecMode::Skip);
    EXPECT_EQ(skipped.errorNumber, 61);
    EXPECT_EQ(boxes.count(), 0);
    db.exec(insert, {QStringLiteral("4")}, ExecMode::Report);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Error al Ejecutar Sentencia SQL"));
    EXPECT_TRUE(boxes.last().prompt.startsWith(QStringLiteral("Error Número : 61\nDisco lleno")))
        << boxes.last().prompt.toStdString();
    freeDisk();

    // Whole, and writable again once there is room.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), "ok");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(doc_id_d) FROM F985SUMINI")), "1");
    Transaction t(db);
    db.exec(insert, {QStringLiteral("5")}, ExecMode::FailOnError);
    t.commit();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM F985SUMINI")).toInt(), 2);
}

}  // namespace

TEST(FullDisk, AnInjectedFullDiskEndsTheTransactionAndReads61) {
    testsupport::FullDisk::install();
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    std::unique_ptr<testsupport::FullDisk> full;
    expectFullDiskHandled(
        *db, [&] { full = std::make_unique<testsupport::FullDisk>(); }, [&] { full.reset(); });
}

TEST(FullDisk, ASmallFileSystemFilledUpReads61) {
    testsupport::SmallTmpfs fs(512);
    if (!fs.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    auto db = Database::create(fs.filePath(QStringLiteral("halvex.mdb")));
    db->createTable(sampleTable());
    expectFullDiskHandled(
        *db, [&] { fs.fill(); }, [&] { fs.free(); });
}

// A fault of the engine or of the machine under it is told by the number
// whose text names its cause, as the box shows it: the disk or the network
// failing, memory too short (in the engine or in its file layer), a full
// disk (whether the engine says so or a write met ENOSPC), a file that
// reads as damaged (also where a read of the disk failed under a running
// statement, which the engine takes as a damaged page).
TEST(EngineFaults, EachIsToldByTheNumberWhoseTextNamesItsCause) {
    ASSERT_TRUE(testsupport::engineMemoryInstalled())
        << "the engine started before the test code loaded";
    testsupport::FullDisk::install();
    TempInstall inst;
    auto db = inst.open();
    db->createTable(sampleTable());
    using Fault = std::function<std::shared_ptr<void>()>;
    const auto fileLayer = [](int answer, int systemErrno) -> Fault {
        return [=] { return std::make_shared<testsupport::FullDisk>(answer, systemErrno); };
    };
    const struct {
        const char* name;
        Fault fault;
        int number;
        const char* description;
    } cases[] = {
        {"a write error", fileLayer(SQLITE_IOERR_WRITE, EIO), 3043,
         "Error de disco o de red. (disk I/O error)"},
        {"a write that met no space", fileLayer(SQLITE_IOERR_WRITE, ENOSPC), 61,
         "Disco lleno (disk I/O error)"},
        {"the file layer short of memory", fileLayer(SQLITE_IOERR_NOMEM, ENOSPC), 7,
         "Memoria insuficiente (out of memory)"},
        {"the engine short of memory", [] { return std::make_shared<MemoryRunsOut>(); }, 7,
         "Memoria insuficiente (out of memory)"},
        {"a full disk", fileLayer(SQLITE_FULL, ENOSPC), 61,
         "Disco lleno (database or disk is full)"},
        {"a read of the disk that fails",
         [&] {
             return std::make_shared<testsupport::FailingFile>(inst.dbFile(),
                                                               testsupport::FailingFile::Read, EIO);
         },
         3049,
         "El archivo de base de datos puede estar dañado. (database disk image is malformed)"},
        {"a damaged file", fileLayer(SQLITE_CORRUPT, 0), 3049,
         "El archivo de base de datos puede estar dañado. (database disk image is malformed)"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages boxes;
        // A text of its own: the statement is prepared under the fault.
        const QString insert =
            QStringLiteral(
                "INSERT INTO F985SUMINI (tip_doc_d, doc_id_d, periodo, formulario, num_sum) "
                "VALUES (6, '%1', '200801', '0985', 'A')")
                .arg(++row);
        ExecResult r;
        {
            const std::shared_ptr<void> fault = c.fault();
            r = db->exec(insert);
        }
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorNumber, c.number);
        EXPECT_EQ(r.description.toStdString(), c.description);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().prompt.toStdString(),
                  "Error Número : " + std::to_string(c.number) + "\n" + c.description);
    }
    EXPECT_EQ(db->scalar("SELECT count(*) FROM F985SUMINI").toInt(), 0);
}
