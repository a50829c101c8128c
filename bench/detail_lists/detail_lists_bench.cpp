// Saving and reopening 10,000 working rows of the detail lists (vouchers,
// payment vouchers, settlements, supply numbers, workers and receipts)
// through the list saves and loaders, against the raw bound inserts of
// the same rows. Each save runs in one transaction, as the declaration
// save runs it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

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

void BM_SaveLists(benchmark::State& st) {
    Fixture& f = fixture();
    for (auto _ : st) f.save();
    st.counters["rows/s"] =
        benchmark::Counter(double(f.workingRows) * st.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SaveLists)->Unit(benchmark::kMillisecond);

void BM_SaveAndReopenLists(benchmark::State& st) {
    Fixture& f = fixture();
    for (auto _ : st) {
        f.save();
        f.reopen();
    }
    st.counters["rows/s"] =
        benchmark::Counter(double(f.workingRows) * st.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SaveAndReopenLists)->Unit(benchmark::kMillisecond);

// The saved rows, column by column, for the raw inserts.
struct SavedRows {
    QList<QPair<QString, QList<QVariantList>>> tables;
    int count = 0;
};
SavedRows savedRows(Fixture& f) {
    f.save();
    SavedRows out;
    for (const QString& t : kPermanent) {
        QList<QVariantList> rows;
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = ("SELECT * FROM " + t).toUtf8();
        sqlite3_prepare_v2(f.db->handle(), sql.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVariantList r;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        r << qlonglong(sqlite3_column_int64(st, c));
                        break;
                    case SQLITE_FLOAT:
                        r << sqlite3_column_double(st, c);
                        break;
                    case SQLITE_NULL:
                        r << QVariant();
                        break;
                    default:
                        r << QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
                }
            }
            rows << r;
        }
        sqlite3_finalize(st);
        out.count += int(rows.size());
        out.tables.append({t, rows});
    }
    return out;
}

QString insertSql(const QString& table, int columns) {
    QStringList marks;
    for (int i = 0; i < columns; ++i) marks << "?";
    return "INSERT INTO " + table + " VALUES (" + marks.join(',') + ")";
}

// The same rows, written by the platform's bound executor in one
// transaction after the same deletions.
void BM_RawBoundInserts(benchmark::State& st) {
    Fixture& f = fixture();
    static const SavedRows rows = savedRows(f);
    for (auto _ : st) {
        platform::Transaction t(*f.db);
        for (const auto& [table, list] : rows.tables) {
            f.db->exec("DELETE FROM " + table, {}, ExecMode::FailOnError);
            if (list.isEmpty()) continue;
            const QString sql = insertSql(table, int(list.first().size()));
            for (const QVariantList& r : list) f.db->exec(sql, r, ExecMode::FailOnError);
        }
        t.commit();
    }
    st.counters["rows/s"] =
        benchmark::Counter(double(rows.count) * st.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawBoundInserts)->Unit(benchmark::kMillisecond);

// The same rows through one prepared statement per table: the fastest
// raw insert the engine offers.
void BM_RawPreparedInserts(benchmark::State& st) {
    Fixture& f = fixture();
    static const SavedRows rows = savedRows(f);
    for (auto _ : st) {
        platform::Transaction t(*f.db);
        for (const auto& [table, list] : rows.tables) {
            f.db->exec("DELETE FROM " + table, {}, ExecMode::FailOnError);
            if (list.isEmpty()) continue;
            const QByteArray sql = insertSql(table, int(list.first().size())).toUtf8();
            sqlite3_stmt* ins = nullptr;
            sqlite3_prepare_v2(f.db->handle(), sql.constData(), -1, &ins, nullptr);
            for (const QVariantList& r : list) {
                sqlite3_reset(ins);
                for (int i = 0; i < r.size(); ++i) {
                    const QVariant& v = r.at(i);
                    if (v.isNull()) {
                        sqlite3_bind_null(ins, i + 1);
                    } else if (v.typeId() == QMetaType::Double) {
                        sqlite3_bind_double(ins, i + 1, v.toDouble());
                    } else if (v.typeId() == QMetaType::LongLong) {
                        sqlite3_bind_int64(ins, i + 1, v.toLongLong());
                    } else {
                        const QByteArray b = v.toString().toUtf8();
                        sqlite3_bind_text(ins, i + 1, b.constData(), int(b.size()),
                                          SQLITE_TRANSIENT);
                    }
                }
                if (sqlite3_step(ins) != SQLITE_DONE) st.SkipWithError("insert failed");
            }
            sqlite3_finalize(ins);
        }
        t.commit();
    }
    st.counters["rows/s"] =
        benchmark::Counter(double(rows.count) * st.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawPreparedInserts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
