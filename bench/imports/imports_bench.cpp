// A perception import of 100,000 lines, about 1 % of them rejected,
// against bound inserts of the same rows in one transaction. The goal:
// the import writes at least half as many lines a second as the inserts.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

// The declaration, its database and the P file, made once.
struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
    Silent silent;

    Setup() {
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
        gsRuc = kRuc;
        gsPeriodo = QStringLiteral("201312");
        gsFormulario = QStringLiteral("0985");
        gsDirRpt = dir.path() + QStringLiteral("/RPT");
        gsSysUser = QStringLiteral("ana");
        goBaseDatos = db.get();
        QFile f(dir.path() + QStringLiteral("/in/0985") + kRuc + QStringLiteral("201312P.TXT"));
        f.open(QIODevice::WriteOnly);
        for (int i = 1; i <= kLines; ++i) f.write(platform::toCp1252(line(i)) + "\r\n");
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
    static Setup s;
    return s;
}

void BM_PerceptionImport(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.empty();
        state.ResumeTiming();
        imports::ImportRequest rq;
        rq.kind = imports::ImportKind::Percepciones;
        rq.folder = s.dir.path() + QStringLiteral("/in");
        rq.db = s.db.get();
        const imports::ImportResult r = imports::runImport(rq);
        if (r.rejected != kLines / 100) state.SkipWithError("unexpected rejects");
    }
    state.counters["lines/s"] =
        benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BoundInserts(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.empty();
        state.ResumeTiming();
        platform::Transaction tx(*s.db);
        for (int i = 1; i <= kLines; ++i) {
            if (i % 100 == 0) continue;
            const QString number = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
            s.db->exec(QStringLiteral("INSERT INTO TMPF985PERCAB (tip_doc_d, doc_id_d, periodo, "
                                      "formulario, tip_retencion, tip_doc_ret, num_doc_ret, "
                                      "num_serie_cr, num_cr, fec_emision_cr, mto_imp_cr, tipo, "
                                      "tip_com) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                       {6, kRuc, "201312", "0985", "P", 6, kAgent, "0001", number,
                        "2013-03-15 00:00:00", "10.00", "1", "XX"},
                       platform::ExecMode::FailOnError);
            s.db->exec(QStringLiteral("INSERT INTO TMPF985PERDET (tip_doc_d, doc_id_d, periodo, "
                                      "formulario, tip_retencion, tip_doc_ret, num_doc_ret, "
                                      "num_serie_cr, num_cr, tip_cp, num_serie_cp, num_cp, "
                                      "fec_emision_cp, mto_imp_cp) VALUES "
                                      "(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                       {6, kRuc, "201312", "0985", "P", 6, kAgent, "0001", number, 1, "F001",
                        "00000456", "2013-03-10 00:00:00", "100.00"},
                       platform::ExecMode::FailOnError);
        }
        tx.commit();
    }
    state.counters["lines/s"] =
        benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_PerceptionImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BoundInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
