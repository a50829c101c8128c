// Saving and reopening 10,000 working rows of the detail lists (vouchers,
// payment vouchers, settlements, supply numbers, workers and receipts)
// through the list saves and loaders, each against its floor: the same
// rows written with one statement prepared once through the SQLite C API,
// in one transaction, on the same connection (wall clock on both sides).
// Each save runs in one transaction, as the declaration save runs it. The
// goal: a ratio of 0.5 or better (at most twice the floor's time).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <functional>

#include "bench/support/floor.h"
#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/details/detail_lists.h"
#include "host/schema.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "updater/updater.h"

namespace {

using declaration::DeclarationModel;
using platform::Database;
using platform::ExecMode;

class AnswerDefault : public platform::MessageBoxes {
public:
    int show(const QString&, int style, const QString&) override {
        return platform::msgDefaultResult(style);
    }
};

const QStringList kPermanent = {"F985RETCAB", "F985RETDET", "F985PERCAB",
                                "F985PERDET", "F985PEVEIN", "F985RETLIQ",
                                "F985SUMINI", "F985RDCAB",  "F985RDDET"};
const QStringList kWorking = {"TMPF985RETCAB", "TMPF985RETDET", "TMPF985PERCAB",
                              "TMPF985PERDET", "TMPF985RETLIQ", "TMPF985SUMINI"};

// A database with the detail tables and 10,000 working rows.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    AnswerDefault boxes;
    DeclarationModel model;
    std::shared_ptr<declaration::details::DetailLists> lists;
    int workingRows = 0;

    Fixture() {
        platform::setMessages(&boxes);
        db = Database::create(dir.filePath("bench.db"));
        platform::Transaction t(*db);
        host::createHostTables(*db);
        for (const auto& d : updater::detailTables()) db->createTable(d);
        goBaseDatos = db.get();
        gsRuc = "20000000001";
        gsPeriodo = "200611";
        gsFormulario = "0985";
        gbHistorico = false;
        fill();
        t.commit();
        model.answers.optClientes.setValue(declaration::Si, true);
        model.answers.optProveedor.setValue(declaration::Si, true);
        model.answers.optTercera.setValue(declaration::Si, true);
        lists = declaration::installDetailListHooks(model, *db);
    }
    ~Fixture() {
        goBaseDatos = nullptr;
        platform::setMessages(nullptr);
    }

    void row(const QString& sql, const QVariantList& p) {
        db->exec(sql, p, ExecMode::FailOnError);
        ++workingRows;
    }
    void fill() {
        const QVariantList k{6, gsRuc, gsPeriodo, gsFormulario};
        auto num = [](int i) { return QString("%1").arg(i, 8, 10, QChar('0')); };
        for (int i = 0; i < 1500; ++i) {  // certificates, two payment vouchers each
            row("INSERT INTO TMPF985RETCAB VALUES (?,?,?,?,'R',6,'20100000009','0001',?,"
                "'2006-11-10 00:00:00','125.50','2')",
                QVariantList(k) << num(i));
            for (int j = 0; j < 2; ++j)
                row("INSERT INTO TMPF985RETDET VALUES (?,?,?,?,'R',6,'20100000009','0001',?,1,"
                    "'0001',?,'2006-11-05 00:00:00','1000.00')",
                    QVariantList(k) << num(i) << num(j));
        }
        for (int i = 0; i < 1000; ++i) {  // perception vouchers, one payment voucher each
            row("INSERT INTO TMPF985PERCAB VALUES (?,?,?,?,'P',6,'20300000005','0002',?,'XX',"
                "'2006-11-10 00:00:00','20.00','1','1')",
                QVariantList(k) << num(i));
            row("INSERT INTO TMPF985PERDET VALUES (?,?,?,?,'P',6,'20300000005','0002',?,1,"
                "'0001','1','2006-11-05 00:00:00','1000.00')",
                QVariantList(k) << num(i));
        }
        for (int i = 0; i < 500; ++i) {
            row("INSERT INTO TMPF985PERCAB VALUES (?,?,?,?,'P',6,'20300000005','0003',?,'12',"
                "'2006-11-10 00:00:00','20.00',NULL,'2')",
                QVariantList(k) << num(i));
            row("INSERT INTO TMPF985RETLIQ VALUES (?,?,?,?,'R',6,'20300000005','0001',?,'04',"
                "'2006-11-10 00:00:00','15.00',NULL)",
                QVariantList(k) << num(i));
            row("INSERT INTO TMPF985SUMINI VALUES (?,?,?,?,?)", QVariantList(k) << num(i));
            const QString worker = QString("10%1").arg(i, 9, 10, QChar('0'));
            row("INSERT INTO TMPF985RDCAB VALUES (?,'R',6,'PEREZ','DIAZ','JUAN',NULL,1,NULL)",
                {worker});
            for (int j = 0; j < 3; ++j)
                row("INSERT INTO TMPF985RDDET VALUES ('R',6,?,'0001',?,'2006-11-05 00:00:00',"
                    "1000,'1',10,100,'0',NULL,0,NULL)",
                    {worker, num(j)});
        }
    }

    void save() {
        platform::Transaction t(*db);
        model.hooks.GrabarListas();
        model.hooks.GrabarListasFin();
        model.hooks.Graba_Rta();
        t.commit();
    }
    void reopen() {
        platform::Transaction t(*db);
        for (const QString& w : kWorking) db->exec("DELETE FROM " + w, {}, ExecMode::FailOnError);
        t.commit();
        model.hooks.CargaTemporales();
        model.hooks.CargaTemporalTercera();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The rows of the tables; the permanent tables' by the declaration's key,
// which the saves delete by.
QList<benchfloor::Table> tables(Fixture& f, const QStringList& names) {
    const QList<QByteArray> key{gsRuc.toUtf8(), gsPeriodo.toUtf8(), gsFormulario.toUtf8()};
    QList<benchfloor::Table> out;
    for (const QString& t : names)
        out << (t.startsWith(QLatin1String("TMP"))
                    ? benchfloor::snapshot(f.db->handle(), t.toUtf8())
                    : benchfloor::snapshot(f.db->handle(), t.toUtf8(),
                                           "tip_doc_d=6 AND doc_id_d=? AND periodo=? AND "
                                           "formulario=?",
                                           key));
    return out;
}

// One work on the lists against its floor: the rows of `names` deleted
// and inserted again.
void againstRows(benchmark::State& st, const std::function<void()>& work,
                 const QStringList& names) {
    Fixture& f = fixture();
    f.save();
    f.reopen();
    const QList<benchfloor::Table> rows = tables(f, names);
    benchfloor::againstFloor(st, work, [&] { benchfloor::write(f.db->handle(), rows, true); });
    st.counters["rows"] = benchfloor::rowCount(rows);
}

// The list saves, against the saved rows of the nine tables.
void BM_SaveLists(benchmark::State& st) {
    againstRows(
        st, [] { fixture().save(); }, kPermanent);
}
BENCHMARK(BM_SaveLists)->Unit(benchmark::kMillisecond)->UseManualTime();

// The loaders, against the working rows they make.
void BM_ReopenLists(benchmark::State& st) {
    againstRows(
        st, [] { fixture().reopen(); }, kWorking);
}
BENCHMARK(BM_ReopenLists)->Unit(benchmark::kMillisecond)->UseManualTime();

// Both, one after the other, against both floors.
void BM_SaveAndReopenLists(benchmark::State& st) {
    Fixture& f = fixture();
    f.save();
    const QList<benchfloor::Table> saved = tables(f, kPermanent);
    f.reopen();
    const QList<benchfloor::Table> working = tables(f, kWorking);
    benchfloor::againstFloor(
        st,
        [&] {
            f.save();
            f.reopen();
        },
        [&] {
            benchfloor::write(f.db->handle(), saved, true);
            benchfloor::write(f.db->handle(), working, true);
        });
}
BENCHMARK(BM_SaveAndReopenLists)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
