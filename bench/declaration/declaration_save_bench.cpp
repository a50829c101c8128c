// Saving a declaration whose box 336 list holds 10,000 payments and
// reopening it through the program's own loaders, each against its floor:
// the same rows written with one statement prepared once through the
// SQLite C API, in one transaction, on the same connection (wall clock on
// both sides). The goal: every save and reopening at a ratio of 0.5 or
// better (at most twice the floor's time).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "bench/support/floor.h"
#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/details/detail_lists.h"
#include "declaration/load_save/persistence.h"
#include "declaration/lookups.h"
#include "host/host_rows.h"
#include "host/schema.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "shell/casillas_recti.h"
#include "updater/updater.h"

namespace {

using namespace declaration;

constexpr int kPayments = 10000;
const QString kRuc = QStringLiteral("20100066603");

class Quiet : public platform::MessageBoxes {
public:
    int show(const QString&, int style, const QString&) override {
        return platform::msgDefaultResult(style);
    }
};

// A host database with the detail tables, on a temporary file.
struct Installation {
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
    Quiet quiet;

    Installation() {
        platform::setMessages(&quiet);
        db = platform::Database::create(dir.filePath(QStringLiteral("halvex.mdb")));
        goBaseDatos = db.get();
        host::createHostTables(*db);
        host::insertHostRows(*db);
        for (const platform::TableDef& t : updater::detailTables())
            if (!db->tableExists(t.name)) db->createTable(t);
        CargarCasillasRecti();
        gsRuc = kRuc;
        gsPeriodo = QStringLiteral("202004");
        gsFormulario = QStringLiteral("0985");
        gsVersion = QStringLiteral("5.7");
        giModo = 1;
    }
    ~Installation() {
        goBaseDatos = nullptr;
        platform::setMessages(nullptr);
    }

    // The payments as the list's window leaves them in the working table.
    void fillWorkingTable() {
        db->exec(QStringLiteral("DELETE FROM TMPF985PAGCTAEX"));
        platform::Transaction t(*db);
        for (int i = 0; i < kPayments; ++i)
            db->exec(QStringLiteral("INSERT INTO TMPF985PAGCTAEX (tip_doc_d, doc_id_d, periodo, "
                                    "formulario, cod_for, num_ord, per_doc, fec_pres, cod_tri, "
                                    "mto_pago) VALUES (6, ?, '202004', '0985', '0621', ?, "
                                    "'202001', '2020-02-15 00:00:00', '3031', ?)"),
                     {kRuc, QString::number(100000 + i), QString::number(i % 977 + 1)},
                     platform::ExecMode::FailOnError);
        t.commit();
    }
};

// A declaration of 202004 under the General regime with boxes and the
// payments, its store and the loaders of its lists.
struct Declaration {
    Installation inst;
    DbLookups lookups{*inst.db};
    DeclarationModel model{nullptr, &lookups};
    DeclarationStore store{model, *inst.db, lookups};
    std::shared_ptr<details::DetailLists> lists;

    Declaration() {
        installPersistenceHooks(model);
        lists = installDetailListHooks(model, *inst.db);
        model.controls.setText(QStringLiteral("CmbRuc"), kRuc);
        model.controls.setText(QStringLiteral("TxtNumRuc"), kRuc);
        model.controls.setText(QStringLiteral("MkePeriodo"), QStringLiteral("04/2020"));
        model.answers.optRenta.setValue(renta::General, true);
        model.answers.optDl885.setValue(No, true);
        model.answers.OptRectifica.setValue(No, true);
        for (int box : {100, 102, 105, 107, 301, 303, 336})
            model.setText(box, QString::number(box * 1000));
        inst.fillWorkingTable();
    }

    // Grabar.
    void save() {
        gsPeriodo = QStringLiteral("202004");
        if (!store.CmdGrabar_Click()) std::abort();
    }
    // The form's reopening: the working tables emptied, the lists loaded
    // by their own loaders, then the header, the coefficient and the boxes.
    void reopen() {
        store.BorroTemporal();
        model.hooks.CargaTemporales();
        store.Carga_Coefrta();
        store.CargarCab();
        if (!store.CargarCasillas()) std::abort();
    }
    qint64 workingRows() {
        return inst.db->scalar(QStringLiteral("SELECT count(*) FROM TMPF985PAGCTAEX")).toLongLong();
    }

    // What a save writes: the declaration's rows of every table it writes.
    QList<benchfloor::Table> savedRows() {
        const QList<QByteArray> key{kRuc.toUtf8(), QByteArrayLiteral("202004"),
                                    QByteArrayLiteral("0985")};
        QList<benchfloor::Table> out;
        for (const char* table : {"CAB", "DET", "COEF_RTA", "F985PAGCTAEX"})
            out << benchfloor::snapshot(inst.db->handle(), table,
                                        "tip_doc_d=6 AND doc_id_d=? AND periodo=? AND formulario=?",
                                        key);
        return out;
    }
    // What a reopening writes: the rows of the nine working tables.
    QList<benchfloor::Table> workingTables() {
        QList<benchfloor::Table> out;
        for (const char* table :
             {"TMPF985RDCAB", "TMPF985RDDET", "TMPF985RETCAB", "TMPF985RETDET", "TMPF985PERCAB",
              "TMPF985PERDET", "TMPf985sumini", "TMPF985RETLIQ", "TMPF985PAGCTAEX"})
            out << benchfloor::snapshot(inst.db->handle(), table);
        return out;
    }
};

// Grabar of the declaration, against its rows (the header, the boxes,
// the coefficient and the 10,000 payments) deleted and inserted again.
void BM_Save(benchmark::State& st) {
    Declaration d;
    d.save();
    const QList<benchfloor::Table> rows = d.savedRows();
    sqlite3* db = d.inst.db->handle();
    benchfloor::againstFloor(
        st, [&] { d.save(); }, [&] { benchfloor::write(db, rows, true); });
    st.counters["rows"] = benchfloor::rowCount(rows);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseManualTime();

// The reopening through the program's own loaders, against the working
// tables emptied and their rows inserted again.
void BM_Reopen(benchmark::State& st) {
    Declaration d;
    d.save();
    d.reopen();
    if (d.workingRows() != kPayments) st.SkipWithError("payments lost");
    const QList<benchfloor::Table> rows = d.workingTables();
    sqlite3* db = d.inst.db->handle();
    benchfloor::againstFloor(
        st, [&] { d.reopen(); }, [&] { benchfloor::write(db, rows, true); });
    if (d.workingRows() != kPayments) st.SkipWithError("payments lost");
    st.counters["rows"] = benchfloor::rowCount(rows);
}
BENCHMARK(BM_Reopen)->Unit(benchmark::kMillisecond)->UseManualTime();

// Both, one after the other, against both floors.
void BM_SaveAndReopen(benchmark::State& st) {
    Declaration d;
    d.save();
    const QList<benchfloor::Table> saved = d.savedRows();
    d.reopen();
    const QList<benchfloor::Table> working = d.workingTables();
    sqlite3* db = d.inst.db->handle();
    benchfloor::againstFloor(
        st,
        [&] {
            d.save();
            d.reopen();
        },
        [&] {
            benchfloor::write(db, saved, true);
            benchfloor::write(db, working, true);
        });
    if (d.workingRows() != kPayments) st.SkipWithError("payments lost");
}
BENCHMARK(BM_SaveAndReopen)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
