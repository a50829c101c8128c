// A declaration model on a database with the host tables and the detail
// tables, the detail lists installed, and a small vocabulary to write rows
// and read them back.
#pragma once

#include <QTemporaryDir>
#include <memory>

#include "declaration/details/detail_lists.h"
#include "declaration/details/list_buttons.h"
#include "host/schema.h"
#include "platform/recordset.h"
#include "tests/declaration/model_fixture.h"
#include "updater/updater.h"

namespace declaration::testing {

// Gives each test its own database file, points the program's global state at it and installs the
// list hooks on the model, so tests drive the same hooks and lists as the form. The writers insert
// rows straight into the tables, and those that need a declaration key take it from key(), so a
// test that wants another period sets gsPeriodo before writing. A test then calls a hook or list
// method and reads the result back with rows, column or rowTexts. The destructor undoes the global
// wiring. FakeGrid stands in for a screen grid by holding a copy of a statement's rows.
class DetailsTest : public ModelTest {
protected:
    explicit DetailsTest(const QString& periodo = QStringLiteral("200601")) : ModelTest(periodo) {
        db = platform::Database::create(dir.filePath(QStringLiteral("halvex.db")));
        {
            platform::Transaction t(*db);  // one write to the disk for the whole schema
            host::createHostTables(*db);
            for (const platform::TableDef& d : updater::detailTables()) db->createTable(d);
            t.commit();
        }
        // The global only borrows the pointer. db keeps ownership, so the destructor has to clear
        // the global.
        goBaseDatos = db.get();
        gsRuc = QStringLiteral("20000000001");
        gsCorrel.clear();
        // Receipts of zero or more lie above a limit of -1. A test that needs a higher limit sets
        // its own, as the ValGrillaAnt one does with 5000.
        gsTopeRecibo = QStringLiteral("-1");
        lists = details::installDetailListHooks(model, *db);
    }
    // The model belongs to the base class and outlives db, so hooks installed over *db must be
    // dropped here, while db still exists. The globals outlive the test too, so they are put back
    // for the next one.
    ~DetailsTest() override {
        model.hooks = FormHooks{};
        lists.reset();
        goBaseDatos = nullptr;
        gbHistorico = false;
    }

    // Runs a statement that must succeed.
    void exec(const QString& sql, const QVariantList& params = {}) {
        db->exec(sql, params, platform::ExecMode::FailOnError);
    }
    // The table name and the condition are pasted into the statement, while values for its
    // placeholders go in params. Without a condition the whole table is counted.
    int rows(const QString& table, const QString& where = QString(),
             const QVariantList& params = {}) {
        return db
            ->scalar(QStringLiteral("SELECT count(*) FROM ") + table +
                         (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                     params)
            .toInt();
    }
    // One column of every row of a query, as text.
    QStringList column(const QString& sql, const QVariantList& params = {}) {
        // Only the first column is read, so a query that needs several values per row joins them
        // in SQL or uses rowTexts.
        QStringList out;
        platform::Recordset rs = platform::Recordset::openSnapshot(*db, sql, params);
        for (; !rs.eof(); rs.moveNext()) out << rs.text(rs.fields().at(0).name);
        return out;
    }

    // Every row of a query, its columns as texts joined by "|".
    QStringList rowTexts(const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        platform::Recordset rs = platform::Recordset::openSnapshot(*db, sql, params);
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (const platform::Field& f : rs.fields()) cells << rs.text(f.name);
            out << cells.join('|');
        }
        return out;
    }

    // ---- Rows of the declaration in hand (key from the state) ----
    QVariantList key(const QString& periodo = QString()) const {
        // These fill the first four columns of the keyed tables, in the order tip_doc_d, doc_id_d,
        // periodo, formulario. A period passed in replaces gsPeriodo for that key only.
        return {6, gsRuc, periodo.isEmpty() ? gsPeriodo : periodo, gsFormulario};
    }
    // A withholding certificate (working table unless `table` says).
    void certificate(const QString& table, const QString& agent, const QString& serie,
                     const QString& numero, const QString& amount, const QString& kind = "R",
                     const QString& ctd = "1") {
        // The insert names no columns, so the number of values must match the table. A name
        // starting with TMP gets twelve; any other gets a thirteenth, '000000', at the end.
        const bool code = !table.startsWith(QLatin1String("TMP"));
        exec(QStringLiteral("INSERT INTO ") + table +
                 (code ? QStringLiteral(
                             " VALUES (?,?,?,?,?,6,?,?,?,'2006-01-10 00:00:00',?,?,'000000')")
                       : QStringLiteral(" VALUES (?,?,?,?,?,6,?,?,?,'2006-01-10 00:00:00',?,?)")),
             key() << kind << agent << serie << numero << amount << ctd);
    }
    // Follows the same TMP rule as certificate. The date and the amount of 100 are fixed, so
    // payments differ only by their certificate, kind and num_cp.
    void payment(const QString& table, const QString& agent, const QString& serie,
                 const QString& numero, const QString& num_cp, const QString& kind = "R") {
        const bool code = !table.startsWith(QLatin1String("TMP"));
        exec(QStringLiteral("INSERT INTO ") + table +
                 QStringLiteral(
                     " VALUES (?,?,?,?,?,6,?,?,?,1,'0001',?,'2006-01-05 00:00:00','100'") +
                 (code ? QStringLiteral(",'000000')") : QStringLiteral(")")),
             key() << kind << agent << serie << numero << num_cp);
    }
    // A working perception: tipo "1" (tip_com "XX") or "2".
    void perception(const QString& agent, const QString& serie, const QString& numero,
                    const QString& amount, const QString& tipo = "1",
                    const QString& tipCom = "XX") {
        // tipo and tipCom are independent arguments: a caller that asks for tipo "2" must also
        // pass its tipCom, or the row keeps "XX".
        exec(QStringLiteral("INSERT INTO TMPF985PERCAB VALUES "
                            "(?,?,?,?,'P',6,?,?,?,?,'2006-01-10 00:00:00',?,'1',?)"),
             key() << agent << serie << numero << tipCom << amount << tipo);
    }
    // Unlike certificate, this adds no extra column for names without TMP, so the table must have
    // exactly these thirteen columns. The last is stored as null.
    void settlement(const QString& table, const QString& agent, const QString& numero,
                    const QString& amount) {
        exec(QStringLiteral("INSERT INTO ") + table +
                 QStringLiteral(
                     " VALUES (?,?,?,?,'R',6,?,'0001',?,'04','2006-02-10 00:00:00',?,NULL)"),
             key() << agent << numero << amount);
    }
    void supply(const QString& table, const QString& number) {
        // Tables whose name starts with H also go without the extra last column, just like the TMP
        // ones.
        const bool code = !table.startsWith(QLatin1String("TMP")) && !table.startsWith('H');
        exec(QStringLiteral("INSERT INTO ") + table +
                 (code ? QStringLiteral(" VALUES (?,?,?,?,?,'000000')")
                       : QStringLiteral(" VALUES (?,?,?,?,?)")),
             key() << number);
    }

    // ---- Fee receipts ----
    void worker(const QString& doc, const QString& kind, int tipDoc = 6,
                const QString& first = "JUAN", const QVariant& domicilio = QVariant()) {
        // The worker and receipt rows carry no declaration key, so a test may change gsPeriodo
        // after writing them and still work on the same rows.
        exec(QStringLiteral("INSERT INTO TMPF985RDCAB VALUES (?,?,?,'PEREZ','DIAZ',?,NULL,0,?)"),
             {doc, kind, tipDoc, first, domicilio});
    }
    void receipt(const QString& doc, const QString& kind, const QString& numero, double amount,
                 double rta, const QVariant& ies = 0.0, int tipDoc = 6,
                 const QString& date = "2006-01-05", const QString& numFor = QString(),
                 const QString& indIes = "0", const QVariant& porIes = QVariant()) {
        // ies comes early among the arguments but is bound after indIes and porIes, in column
        // order. Board fees (kind "D") get series "XXX", other kinds "0001". A numFor left out is
        // stored as null, while " " is stored as a blank text.
        exec(QStringLiteral("INSERT INTO TMPF985RDDET VALUES (?,?,?,?,?,?,?,'1',10,?,?,?,?,?)"),
             {kind, tipDoc, doc,
              kind == QLatin1String("D") ? QStringLiteral("XXX") : QStringLiteral("0001"), numero,
              date + QStringLiteral(" 00:00:00"), amount, rta, indIes, porIes, ies,
              numFor.isNull() ? QVariant() : QVariant(numFor)});
    }

    // Members are destroyed in reverse order: the lists, then the database, and last the directory
    // that holds its file. Keep this order.
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
    std::shared_ptr<details::DetailLists> lists;
};

// A grid over a statement of the database, as the panels' grids are.
class FakeGrid : public details::ListGrid {
public:
    // Reads at once, so requeries is already 1 after construction. No row is selected until
    // setCurrentRow is called.
    FakeGrid(platform::Database& db, QString sql) : db_(db), sql_(std::move(sql)) { requery(); }
    int rowCount() const override { return static_cast<int>(rows_.size()); }
    int currentRow() const override { return current_; }
    void setCurrentRow(int row) override { current_ = row; }
    // at() throws for a row outside the list, including the -1 that currentRow gives when nothing
    // is selected.
    QVariantMap rowFields(int row) const override { return rows_.at(row); }
    // Read whole before the grid takes the rows, as the panels' grids do.
    void requery() override {
        // Counted before the read, so a requery that throws is counted too, and the grid then
        // still holds its former rows.
        ++requeries;
        std::vector<QVariantMap> read;
        platform::Recordset rs = platform::Recordset::openSnapshot(db_, sql_);
        for (; !rs.eof(); rs.moveNext()) {
            // Field names become lower case, so Nombre_1 in a statement is looked up as nombre_1.
            QVariantMap m;
            for (const platform::Field& f : rs.fields())
                m.insert(f.name.toLower(), rs.text(f.name));
            read.push_back(m);
        }
        rows_ = std::move(read);
        // Keeps the selection inside the new list: row 2 of three rows becomes row 1 when two
        // remain, and -1 when none do. A selection still in range keeps its index, even if another
        // record now stands there.
        if (current_ >= rowCount()) current_ = rowCount() - 1;
    }
    void focus(const QString& control) override { focused << control; }

    // Control names in the order focus was asked for, for tests to compare.
    QStringList focused;
    int requeries = 0;

private:
    // A reference only: the database must outlive the grid, since each requery reads through it.
    platform::Database& db_;
    QString sql_;
    std::vector<QVariantMap> rows_;
    int current_ = -1;
};

}  // namespace declaration::testing
