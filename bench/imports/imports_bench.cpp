// A perception import of 100,000 lines, about 1 % of them rejected,
// against its floor: the rows it writes inserted with one statement per
// table prepared once through the SQLite C API, in one transaction, on
// the same connection (wall clock on both sides). The goal: a ratio of
// 0.5 or better (at most twice the floor's time).
//
// And an import of 3,000 lines with 30 rejects beside an earlier reject
// pair of 3 GiB files (sparse): learning what stands at the pair's names
// adds at most a second, whatever their size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench/support/floor.h"
#include "core/globals.h"
#include "host/host_rows.h"
#include "host/schema.h"
#include "imports/import_run.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "updater/updater.h"

namespace {

constexpr int kLines = 100000;
const QString kRuc = QStringLiteral("20100000009");
const QString kAgent = QStringLiteral("20500000008");

class Silent : public platform::MessageBoxes {
public:
    int show(const QString&, int style, const QString&) override {
        return platform::msgDefaultResult(style);
    }
};

// The declaration, its database and a P file of `lines` lines, made once.
struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
    Silent silent;
    int lines;

    explicit Setup(int lines) : lines(lines) {
        db = platform::Database::create(dir.filePath(QStringLiteral("host.db")));
        host::createHostTables(*db);
        host::insertHostRows(*db);
        for (const platform::TableDef& t : updater::detailTables())
            if (t.name.startsWith(QLatin1String("TMP"))) db->createTable(t);
        db->exec(QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion) VALUES ('233', "
                                "'01', 'FACTURA                                       10100 0 1 "
                                "FACT 011111')"),
                 {}, platform::ExecMode::FailOnError);
        QDir(dir.path()).mkpath(QStringLiteral("in"));
        platform::setNow(QDateTime(QDate(2019, 6, 15), QTime(10, 0)));
        platform::setMessages(&silent);
        QFile f(dir.path() + QStringLiteral("/in/0985") + kRuc + QStringLiteral("201312P.TXT"));
        f.open(QIODevice::WriteOnly);
        for (int i = 1; i <= lines; ++i) f.write(platform::toCp1252(line(i)) + "\r\n");
    }

    // The declaration in hand is this one's.
    void use() {
        gsRuc = kRuc;
        gsPeriodo = QStringLiteral("201312");
        gsFormulario = QStringLiteral("0985");
        gsDirRpt = dir.path() + QStringLiteral("/RPT");
        gsSysUser = QStringLiteral("ana");
        goBaseDatos = db.get();
    }

    // A name of the reject pair (".Log", ".Err").
    QString pairFile(const char* extension) const {
        return dir.path() + QStringLiteral("/RPT0985") + kRuc + QStringLiteral("201312") +
               QLatin1String(extension);
    }

    // One perception voucher with one payment voucher; every hundredth
    // line has a payment series that the date refuses.
    static QString line(int i) {
        return kAgent + QStringLiteral("|0001|%1|15/03/2013|10.00|01|%2|456|10/03/2013|100.00|")
                            .arg(i)
                            .arg(i % 100 ? QStringLiteral("F001") : QStringLiteral("AB12"));
    }

    void empty() {
        db->exec(QStringLiteral("DELETE FROM TMPF985PERCAB"));
        db->exec(QStringLiteral("DELETE FROM TMPF985PERDET"));
    }
};

Setup& setup() {
    static Setup s(kLines);
    s.use();
    return s;
}

bool importOnce(Setup& s) {
    imports::ImportRequest rq;
    rq.kind = imports::ImportKind::Percepciones;
    rq.folder = s.dir.path() + QStringLiteral("/in");
    rq.db = s.db.get();
    return imports::runImport(rq).rejected == s.lines / 100;
}

// The import of the file, against the rows it writes inserted in one
// transaction. Both start from empty tables (emptied outside the timing).
void BM_PerceptionImport(benchmark::State& state) {
    Setup& s = setup();
    s.empty();
    if (!importOnce(s)) state.SkipWithError("unexpected rejects");
    sqlite3* db = s.db->handle();
    QList<benchfloor::Table> rows;
    for (const char* table : {"TMPF985PERCAB", "TMPF985PERDET"})
        rows.append(benchfloor::snapshot(db, table));
    bool ok = true;
    benchfloor::againstFloor(
        state, [&] { ok = importOnce(s) && ok; }, [&] { benchfloor::write(db, rows, false); },
        [&] { s.empty(); });
    if (!ok) state.SkipWithError("unexpected rejects");
    state.counters["lines/s"] =
        benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rows"] = benchfloor::rowCount(rows);
}

BENCHMARK(BM_PerceptionImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The import of 3,000 lines beside an earlier pair of which none, the
// .Log, or both files hold 3 GiB (sparse, made again outside the timing:
// the import replaces them).
void BM_PerceptionImportBesideALargePair(benchmark::State& state) {
    static Setup s(3000);
    s.use();
    const int large = static_cast<int>(state.range(0));
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        s.empty();
        for (int i = 0; i < 2; ++i) {
            QFile f(s.pairFile(i == 0 ? ".Log" : ".Err"));
            ok = f.open(QIODevice::WriteOnly) && f.write("earlier\r\n") > 0 &&
                 (i >= large || ::ftruncate(f.handle(), qint64(3) << 30) == 0) && ok;
        }
        state.ResumeTiming();
        ok = importOnce(s) && ok;
    }
    if (!ok) state.SkipWithError("unexpected rejects, or no earlier pair");
}

BENCHMARK(BM_PerceptionImportBesideALargePair)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
