// Saving a declaration whose box 336 list holds 10,000 payments and
// reading it back, against the raw rate of inserting the same rows with
// bound values. The goal: the save keeps at least half the raw rate.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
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

// The same rows straight into the permanent table: one bound INSERT each,
// in one transaction (the code computed beforehand, outside the timing).
void BM_RawBoundInsert(benchmark::State& st) {
    Installation inst;
    QList<QVariantList> rows;
    for (int i = 0; i < kPayments; ++i)
        rows.append({6, kRuc, QStringLiteral("202004"), QStringLiteral("0985"),
                     QStringLiteral("0621"), QString::number(100000 + i), QStringLiteral("202001"),
                     QStringLiteral("2020-02-15 00:00:00"), QStringLiteral("3031"),
                     QString::number(i % 977 + 1), QStringLiteral("123456")});
    for (auto _ : st) {
        st.PauseTiming();
        inst.db->exec(QStringLiteral("DELETE FROM F985PAGCTAEX"));
        st.ResumeTiming();
        platform::Transaction t(*inst.db);
        for (const QVariantList& r : rows)
            inst.db->exec(QStringLiteral("INSERT INTO F985PAGCTAEX VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                          r, platform::ExecMode::FailOnError);
        t.commit();
    }
    st.SetItemsProcessed(st.iterations() * kPayments);
}
BENCHMARK(BM_RawBoundInsert)->Unit(benchmark::kMillisecond);

// Grabar of a General-regime declaration of 202004 with boxes and the
// payments, then the reopening: the working tables emptied, the payments
// read back into their working table and the box rows loaded.
void BM_SaveAndReopen(benchmark::State& st) {
    Installation inst;
    DbLookups lookups(*inst.db);
    DeclarationModel model(nullptr, &lookups);
    installPersistenceHooks(model);
    DeclarationStore store(model, *inst.db, lookups);
    model.controls.setText(QStringLiteral("CmbRuc"), kRuc);
    model.controls.setText(QStringLiteral("TxtNumRuc"), kRuc);
    model.controls.setText(QStringLiteral("MkePeriodo"), QStringLiteral("04/2020"));
    model.answers.optRenta.setValue(renta::General, true);
    model.answers.optDl885.setValue(No, true);
    model.answers.OptRectifica.setValue(No, true);
    for (int box : {100, 102, 105, 107, 301, 303, 336})
        model.setText(box, QString::number(box * 1000));
    inst.fillWorkingTable();
    qint64 readBack = 0;
    for (auto _ : st) {
        gsPeriodo = QStringLiteral("202004");
        if (!store.CmdGrabar_Click()) st.SkipWithError("the save failed");
        // Reopen.
        store.BorroTemporal();
        inst.db->exec(QStringLiteral("INSERT INTO TMPF985PAGCTAEX SELECT * FROM F985PAGCTAEX "
                                     "WHERE tip_doc_d=6 AND doc_id_d=? AND periodo=? AND "
                                     "formulario=?"),
                      {kRuc, gsPeriodo, gsFormulario}, platform::ExecMode::FailOnError);
        store.CargarCasillas();
        readBack =
            inst.db->scalar(QStringLiteral("SELECT count(*) FROM TMPF985PAGCTAEX")).toLongLong();
    }
    if (readBack != kPayments) st.SkipWithError("payments lost");
    st.SetItemsProcessed(st.iterations() * kPayments);
    st.counters["rows_read_back"] = static_cast<double>(readBack);
}
BENCHMARK(BM_SaveAndReopen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
