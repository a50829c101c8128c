// Brisel on a large declaration: withholdings, perceptions and fee
// receipts, all consistent, at 1,000, 10,000 and 50,000 detail rows,
// against its floor: the statements Brisel runs, each prepared and run on
// its own as a database shell would, on the database opened afresh each
// time as Brisel opens it (wall clock on both sides).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "bench/support/floor.h"
#include "checker/brisel.h"
#include "host/schema.h"
#include "platform/db.h"
#include "platform/ini.h"
#include "platform/messagebox.h"
#include "platform/workgroup.h"
#include "updater/updater.h"

namespace {

// The rows written by fill, the command line given to Brisel and the raw statements share these
// two values; otherwise the reads would miss the rows.
const char* const kRuc = "20100066603";
const char* const kPeriodo = "202411";
constexpr int kPerHeader = 4;  // detail rows under each header row

// Answers a message box with its default result, so nothing waits for a user, and counts it. The
// benchmark takes a count above zero as a failed run.
class CountBoxes : public platform::MessageBoxes {
public:
    int shown = 0;
    int show(const QString&, int style, const QString&) override {
        ++shown;
        return platform::msgDefaultResult(style);
    }
};

// Used for the transaction statements of the set-up; an error aborts the program, so no timing is
// taken on a half-filled database.
void run(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        fprintf(stderr, "%s: %s\n", sql, error);
        std::abort();
    }
}

// A prepared insert bound from texts ("" binds Null) and run once per row.
class Insert {
public:
    Insert(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
    ~Insert() { sqlite3_finalize(st_); }
    void operator()(std::initializer_list<QByteArray> values) {
        int i = 0;
        // SQLite numbers parameters from 1, hence the increment before use. SQLITE_TRANSIENT makes
        // it copy the bytes, so the caller's temporaries may die after the call.
        for (const QByteArray& v : values)
            sqlite3_bind_text(st_, ++i, v.constData(), v.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(st_) != SQLITE_DONE) std::abort();
        // The reset makes the statement ready for the next row. Old bindings stay until
        // overwritten, so a call should pass a value for each parameter.
        sqlite3_reset(st_);
    }

private:
    sqlite3_stmt* st_ = nullptr;
};

// An installation holding one consistent declaration with about `rows`
// detail rows, a third of each kind.
class Declaration {
public:
    // Builds the installation in dependency order: directories, settings and workgroup, then the
    // empty tables, and last the rows, which need the tables. The temporary directory belongs to
    // this object and goes with it.
    explicit Declaration(int rows) {
        root_ = dir_.path() + QLatin1Char('/');
        ini_ = root_ + QStringLiteral("Halvex.INI");
        QDir(root_).mkpath(QStringLiteral("TMP"));
        QDir(root_).mkpath(QStringLiteral("run"));
        QFile::setPermissions(root_ + QStringLiteral("run"), QFileDevice::ReadOwner |
                                                                 QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner);
        const QString section = QStringLiteral("Options");
        platform::writeProfileString(section, QStringLiteral("SysPath"), root_, ini_);
        platform::writeProfileString(section, QStringLiteral("DBPath"), root_, ini_);
        platform::writeProfileString(section, QStringLiteral("DBName"), QStringLiteral("h.mdb"),
                                     ini_);
        // This value is the two texts given separately to writeWorkgroup below, joined without a
        // separator; change them together.
        platform::writeProfileString(section, QStringLiteral("SysAccount"),
                                     QStringLiteral("brisel01clave123"), ini_);
        platform::writeWorkgroup(root_ + QStringLiteral("Halvex.MDW"), QStringLiteral("brisel01"),
                                 QStringLiteral("clave123"));
        {
            // The inner scope releases this database handle before fill opens the same file
            // directly through SQLite.
            auto db = platform::Database::create(dbPath());
            host::createHostTables(*db);
            for (const platform::TableDef& t : updater::detailTables()) db->createTable(t);
        }
        fill(rows);
    }

    QString dbPath() const { return root_ + QStringLiteral("h.mdb"); }
    const QString& ini() const { return ini_; }
    QString runtime() const { return root_ + QStringLiteral("run"); }
    QString tmp() const { return root_ + QStringLiteral("TMP"); }

private:
    void fill(int rows) {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(dbPath()).constData(), &db);
        // One transaction covers all the inserts, which spares a commit to disk per row.
        run(db, "BEGIN");
        // Both divisions round down, so the real size is slightly below the request: 1000 gives a
        // third of 333, then 83 headers per kind, and 83 * 4 * 3 = 996 detail rows.
        const int third = rows / 3;
        const int headers = third / kPerHeader;
        // SQL text for the values of the first four columns, here "6, '20100066603', '202411',
        // '0985'". It is spliced into the statements, so the question marks cover only the columns
        // after it.
        const QByteArray key = QByteArray("6, '") + kRuc + "', '" + kPeriodo + "', '0985'";
        double retTotal = 0, perTotal = 0;
        // R fills the RETCAB and RETDET tables and P the PERCAB and PERDET ones, with the same
        // columns and amounts; only the series and the running total differ.
        for (const char* kind : {"R", "P"}) {
            const bool p = kind[0] == 'P';
            Insert cab(db, QByteArray("INSERT INTO ") + (p ? "F985PERCAB" : "F985RETCAB") +
                               " (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
                               "tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, fec_emision_cr, "
                               "mto_imp_cr, ctd_cp) VALUES (" +
                               key + ", ?, 6, ?, ?, ?, '2024-11-05 00:00:00', ?, ?)");
            Insert det(db, QByteArray("INSERT INTO ") + (p ? "F985PERDET" : "F985RETDET") +
                               " (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
                               "tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, tip_cp, "
                               "num_serie_cp, num_cp, fec_emision_cp, mto_imp_cp) VALUES (" +
                               key + ", ?, 6, ?, ?, ?, 1, 'F001', ?, '2024-11-02 00:00:00', ?)");
            for (int h = 0; h < headers; ++h) {
                // The agents repeat after 97 headers, so larger sizes have several headers for one
                // agent. The number below grows with h and keeps the combination of agent, series
                // and number unique.
                const QByteArray agent = QByteArray::number(20500000000LL + h % 97);
                const QByteArray serie = p ? "P001" : "R001";
                const QByteArray num = QByteArray::number(100000 + h);
                // The values follow the order of the question marks. The last is the header's
                // stated count of details, which must equal the rows the inner loop inserts.
                cab({kind, agent, serie, num, "10.50", QByteArray::number(kPerHeader)});
                (p ? perTotal : retTotal) += 10.5;
                for (int d = 0; d < kPerHeader; ++d)
                    det({kind, agent, serie, num, QByteArray::number(d + 1), "100"});
            }
        }
        Insert issuer(db,
                      "INSERT INTO F985RDCAB (tip_doc_d, doc_id_d, periodo, formulario, "
                      "tip_retencion, tip_doc_ret, num_doc_ret, ctd_recib, mto_renta, "
                      "mto_ret_rta, mto_ret_fon) VALUES (" +
                          key + ", 'R', 6, ?, ?, ?, ?, 0)");
        Insert receipt(db,
                       "INSERT INTO F985RDDET (tip_doc_d, doc_id_d, periodo, formulario, "
                       "tip_retencion, tip_doc_ret, num_doc_ret, num_ser, num_rec, fec_emi, "
                       "mto_rec, mto_rta) VALUES (" +
                           key + ", 'R', 6, ?, 'E001', ?, '2024-11-03 00:00:00', 1000, 80)");
        for (int h = 0; h < headers; ++h) {
            const QByteArray num = QByteArray::number(10400000000LL + h);
            // The header repeats the sums of its receipts: four of 1000 make 4000, and four of 80
            // make 320. Changing the amounts in the receipt statement means changing these too.
            issuer({num, QByteArray::number(kPerHeader), QByteArray::number(kPerHeader * 1000),
                    QByteArray::number(kPerHeader * 80)});
            for (int d = 0; d < kPerHeader; ++d) receipt({num, QByteArray::number(d + 1)});
        }
        // Cutting key at its last comma leaves its first three values; the text after it puts
        // '0985' back as the fourth and adds '0' for semana.
        Insert box(db,
                   "INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, semana, "
                   "casilla, i_valor) VALUES (" +
                       key.left(key.lastIndexOf(',')) + ", '0985', '0', ?, ?)");
        const QByteArray h = QByteArray::number(headers);
        // The boxes must agree with the rows above. With 83 headers per kind, 320 holds 332000,
        // 321 holds 26560, 179 and 171 hold 871.50 each, 509 and 510 hold 83, 517 holds 166 and
        // 519 holds 664.
        const QList<QPair<QByteArray, QByteArray>> boxes = {
            {"005", "0"},
            {"721", "5.7"},
            {"320", QByteArray::number(headers * kPerHeader * 1000)},
            {"547", "0"},
            {"321", QByteArray::number(headers * kPerHeader * 80)},
            {"322", "0"},
            {"540", "0"},
            {"541", "0"},
            {"179", QByteArray::number(retTotal, 'f', 2)},
            {"171", QByteArray::number(perTotal, 'f', 2)},
            {"509", h},
            {"510", h},
            {"517", QByteArray::number(headers * 2)},
            {"518", "0"},
            {"519", QByteArray::number(headers * kPerHeader * 2)},
        };
        for (const auto& [c, v] : boxes) box({c, v});
        run(db, "COMMIT");
        sqlite3_close(db);
    }

    QTemporaryDir dir_;
    QString root_, ini_;
};

// Builds a declaration once per size and keeps it until the program ends, since the benchmark
// function can be entered several times for one size. The environment is set on each call because
// the previous call may have been for another size.
Declaration& declaration(int rows) {
    static std::map<int, std::unique_ptr<Declaration>> made;
    auto& d = made[rows];
    if (!d) d = std::make_unique<Declaration>(rows);
    qputenv("HALVEX_INI", d->ini().toLocal8Bit());
    qputenv("KORVA_RUNTIME_DIR", d->runtime().toLocal8Bit());
    return *d;
}

// Fixed-width fields: 2 characters, the number padded with spaces from 11 to 15, then 4, 6 and 9,
// which makes 36 in all. Without the padding the later fields would shift.
QString commandLine() {
    return QStringLiteral("06") + QString::fromLatin1(kRuc).leftJustified(15) +
           QStringLiteral("0985") + QString::fromLatin1(kPeriodo) + QStringLiteral("012345678");
}

// One statement prepared, run to its end and finalized, as a shell does.
struct Shell {
    sqlite3* db = nullptr;
    // The caller owns the returned statement and must finalize it. The header loops use it
    // directly, because they keep one statement open while running others on the same connection.
    sqlite3_stmt* prepare(const char* sql, std::initializer_list<QByteArray> values) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        int i = 0;
        for (const QByteArray& v : values)
            sqlite3_bind_text(st, ++i, v.constData(), v.size(), SQLITE_TRANSIENT);
        return st;
    }
    // Steps through every row, reading each column as Brisel reads it.
    void query(const char* sql, std::initializer_list<QByteArray> values = {}) {
        sqlite3_stmt* st = prepare(sql, values);
        // The column texts are fetched and dropped: fetching makes SQLite produce the values, so
        // the floor includes that cost.
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_text(st, c);
        sqlite3_finalize(st);
    }
};

// Takes parameters 1 and 2, so a condition added after it starts at ?3 and the value lists begin
// with ruc and per.
const char* const kK2 = "tip_doc_d = 6 AND doc_id_d = ?1 AND periodo = ?2 AND formulario = '0985'";

// Replays the statements in sequence without comparing results. The nested loops dominate as the
// declaration grows, since they run further statements for each header row found.
void rawStatements(Shell& s) {
    const QByteArray ruc(kRuc), per(kPeriodo);
    auto k2 = [](const char* head, const char* tail) {
        return QByteArray(head) + " WHERE " + kK2 + tail;
    };
    for (const char* box : {"005", "320", "547", "510", "179", "171", "509", "721", "517", "518",
                            "519", "540", "541", "321", "322"})
        s.query(k2("SELECT i_valor FROM DET", " AND casilla = ?3"), {ruc, per, box});
    // Six statements, one per column and type. The set-up writes only R rows here, so the D ones
    // find nothing.
    for (const char* campo : {"mto_renta", "mto_ret_fon", "MTO_RET_RTA"})
        for (const char* tipo : {"R", "D"})
            s.query(
                QByteArray("SELECT ") + campo + k2(" FROM F985RDCAB", " AND tip_retencion = ?3"),
                {ruc, per, tipo});
    for (const char* t : {"F985PERCAB", "F985PEVEIN"})
        s.query(k2((QByteArray("SELECT count(*) FROM ") + t), " AND tip_retencion = 'P'"),
                {ruc, per});
    // One count of details per header: a request for 1000 rows gives 83 headers of each kind,
    // hence 166 inner counts.
    for (const auto& [cab, det, tipo] : {std::tuple{"F985RETCAB", "F985RETDET", "R"},
                                         std::tuple{"F985PERCAB", "F985PERDET", "P"}}) {
        sqlite3_stmt* h =
            s.prepare(k2(QByteArray("SELECT num_doc_ret, num_serie_cr, num_cr, ctd_cp FROM ") + cab,
                         " AND tip_retencion = ?3"),
                      {ruc, per, tipo});
        while (sqlite3_step(h) == SQLITE_ROW) {
            // Copied because the pointer SQLite returns is valid only until the statement steps on
            // or is finalized.
            const QByteArray a(reinterpret_cast<const char*>(sqlite3_column_text(h, 0)));
            const QByteArray b(reinterpret_cast<const char*>(sqlite3_column_text(h, 1)));
            const QByteArray c(reinterpret_cast<const char*>(sqlite3_column_text(h, 2)));
            s.query(k2(QByteArray("SELECT count(*) FROM ") + det,
                       " AND tip_retencion = ?3 AND tip_doc_ret = 6 AND num_doc_ret = ?4 AND "
                       "num_serie_cr = ?5 AND num_cr = ?6"),
                    {ruc, per, tipo, a, b, c});
        }
        sqlite3_finalize(h);
        s.query(k2(QByteArray("SELECT mto_imp_cr FROM ") + cab, " AND tip_retencion = ?3"),
                {ruc, per, tipo});
    }
    for (const char* tipo : {"R", "D"}) {
        sqlite3_stmt* h = s.prepare(
            k2("SELECT num_doc_ret, tip_doc_ret, ctd_recib, mto_renta, mto_ret_rta FROM F985RDCAB",
               " AND tip_retencion = ?3"),
            {ruc, per, tipo});
        while (sqlite3_step(h) == SQLITE_ROW) {
            const QByteArray num(reinterpret_cast<const char*>(sqlite3_column_text(h, 0)));
            // The types are written into the text instead of bound, so the document number takes
            // ?3 here, unlike in the header query above.
            const char* tail =
                " AND (tip_retencion = 'R' OR tip_retencion = 'N') AND tip_doc_ret = 6 AND "
                "num_doc_ret = ?3";
            s.query(k2("SELECT count(*) FROM F985RDDET", tail), {ruc, per, num});
            s.query(k2("SELECT mto_rec FROM F985RDDET", tail), {ruc, per, num});
            s.query(k2("SELECT mto_rta FROM F985RDDET", tail), {ruc, per, num});
        }
        sqlite3_finalize(h);
    }
    s.query(k2("SELECT mto_imp_cr FROM F985PEVEIN", " AND tip_retencion = 'P'"), {ruc, per});
    // Looks for a detail row without its header. LIMIT 1 would stop at the first, but in
    // consistent data there is none, so all the declaration's detail rows are tested.
    for (const auto& [det, cab] :
         {std::pair{"F985PERDET", "F985PERCAB"}, std::pair{"F985RETDET", "F985RETCAB"}})
        s.query(QByteArray("SELECT 1 FROM ") + det +
                    " d WHERE d.tip_doc_d = 6 AND d.doc_id_d = ?1 AND d.periodo = ?2 AND "
                    "d.formulario = '0985' AND NOT EXISTS (SELECT 1 FROM " +
                    cab +
                    " h WHERE h.tip_doc_d = 6 AND h.doc_id_d = ?1 AND h.periodo = ?2 AND "
                    "h.formulario = '0985' AND h.tip_retencion = d.tip_retencion AND "
                    "h.tip_doc_ret = d.tip_doc_ret AND h.num_doc_ret = d.num_doc_ret AND "
                    "h.num_serie_cr = d.num_serie_cr AND h.num_cr = d.num_cr) LIMIT 1",
                {ruc, per});
    for (const char* t : {"F985RETCAB", "F985PERCAB", "F985PEVEIN", "F985PERDET", "F985RETDET"})
        s.query(k2(QByteArray("SELECT count(*) FROM ") + t, ""), {ruc, per});
}

// Brisel, against the statements it runs on a database opened afresh each
// time, as Brisel opens it.
void BM_Brisel(benchmark::State& state) {
    // Fetched before the measured functions run, so building the database stays out of both
    // timings.
    Declaration& d = declaration(static_cast<int>(state.range(0)));
    CountBoxes boxes;
    platform::setMessages(&boxes);
    bool passed = true;
    benchfloor::againstFloor(
        state,
        [&] {
            // The run stands first in the condition so that it is still executed after an earlier
            // failure; with passed in front, later iterations would skip the work. One failure or
            // one message box keeps the result false.
            passed =
                checker::runBrisel({commandLine()}) == checker::kPassed && !boxes.shown && passed;
        },
        [&] {
            // Opening and closing belong to the measured work, so no page cache of the connection
            // carries over between iterations.
            Shell shell;
            sqlite3_open_v2(QFile::encodeName(d.dbPath()).constData(), &shell.db,
                            SQLITE_OPEN_READWRITE, nullptr);
            rawStatements(shell);
            sqlite3_close(shell.db);
        });
    // The registered pointer refers to a local object, so it is cleared before that object goes
    // out of scope.
    platform::setMessages(nullptr);
    if (!passed) state.SkipWithError("the declaration did not pass");
    // Counts the requested rows, not the slightly smaller number inserted: 1000 per iteration, not
    // 996.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Brisel)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

// Written out instead of using the library's ready-made main, because a QCoreApplication must
// exist while the benchmarks run Qt code.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
