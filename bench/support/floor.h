// What the benchmarks measure the program against: the same rows written
// with one statement prepared once through the SQLite C API, in one
// transaction, on the same connection; and a wall clock for both sides,
// so that waits for the disk count.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QList>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace benchfloor {

inline void run(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "");
        std::abort();
    }
}

// A value as the engine holds it, ready to bind.
struct Cell {
    int type = SQLITE_NULL;
    sqlite3_int64 whole = 0;
    double real = 0;
    QByteArray text;
};

// Rows of one table, read before the timing and written back in it.
struct Table {
    QByteArray name;
    QByteArray where;  // the rows' filter ("" for all), bound from `params`
    QList<QByteArray> params;
    std::vector<std::vector<Cell>> rows;
};

inline sqlite3_stmt* prepare(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.constData(), sqlite3_errmsg(db));
        std::abort();
    }
    return st;
}

inline void bindTexts(sqlite3_stmt* st, const QList<QByteArray>& params) {
    for (int i = 0; i < params.size(); ++i)
        sqlite3_bind_text(st, i + 1, params[i].constData(), int(params[i].size()), SQLITE_STATIC);
}

// The rows of `table` that `where` selects (every row when it is empty).
inline Table snapshot(sqlite3* db, const QByteArray& table, const QByteArray& where = {},
                      const QList<QByteArray>& params = {}) {
    Table t{table, where, params, {}};
    sqlite3_stmt* st = prepare(
        db, "SELECT * FROM " + table + (where.isEmpty() ? QByteArray() : " WHERE " + where));
    bindTexts(st, params);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<Cell> row(sqlite3_column_count(st));
        for (int c = 0; c < int(row.size()); ++c) {
            Cell& cell = row[c];
            cell.type = sqlite3_column_type(st, c);
            if (cell.type == SQLITE_INTEGER)
                cell.whole = sqlite3_column_int64(st, c);
            else if (cell.type == SQLITE_FLOAT)
                cell.real = sqlite3_column_double(st, c);
            else if (cell.type != SQLITE_NULL)
                cell.text = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)),
                                       sqlite3_column_bytes(st, c));
        }
        t.rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return t;
}

inline int rowCount(const QList<Table>& tables) {
    int n = 0;
    for (const Table& t : tables) n += int(t.rows.size());
    return n;
}

// Deletes the rows the table's filter selects.
inline void remove(sqlite3* db, const Table& t) {
    sqlite3_stmt* st = prepare(
        db, "DELETE FROM " + t.name + (t.where.isEmpty() ? QByteArray() : " WHERE " + t.where));
    bindTexts(st, t.params);
    if (sqlite3_step(st) != SQLITE_DONE) std::abort();
    sqlite3_finalize(st);
}

// Inserts the rows with one statement prepared once.
inline void insert(sqlite3* db, const Table& t) {
    if (t.rows.empty()) return;
    QByteArray sql = "INSERT INTO " + t.name + " VALUES (";
    for (std::size_t i = 0; i < t.rows.front().size(); ++i) sql += i ? ",?" : "?";
    sqlite3_stmt* st = prepare(db, sql + ')');
    for (const std::vector<Cell>& row : t.rows) {
        for (int c = 0; c < int(row.size()); ++c) {
            const Cell& cell = row[c];
            if (cell.type == SQLITE_INTEGER)
                sqlite3_bind_int64(st, c + 1, cell.whole);
            else if (cell.type == SQLITE_FLOAT)
                sqlite3_bind_double(st, c + 1, cell.real);
            else if (cell.type == SQLITE_NULL)
                sqlite3_bind_null(st, c + 1);
            else
                sqlite3_bind_text(st, c + 1, cell.text.constData(), int(cell.text.size()),
                                  SQLITE_STATIC);
        }
        if (sqlite3_step(st) != SQLITE_DONE) {
            std::fprintf(stderr, "%s: %s\n", t.name.constData(), sqlite3_errmsg(db));
            std::abort();
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// The floor of a save: in one transaction, each table's rows deleted when
// `deleting`, then inserted.
inline void write(sqlite3* db, const QList<Table>& tables, bool deleting) {
    run(db, "BEGIN IMMEDIATE");
    if (deleting)
        for (const Table& t : tables) remove(db, t);
    for (const Table& t : tables) insert(db, t);
    run(db, "COMMIT");
}

inline double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the program's work and its floor once per iteration, each on the
// wall clock. The benchmark's time is the program's (register it with
// UseManualTime); the counters give the floor's time and the ratio of the
// floor to the program (1 is the floor itself, 0.5 twice its time).
// `untimed` runs before each side, outside the timing.
inline void againstFloor(benchmark::State& state, const std::function<void()>& ours,
                         const std::function<void()>& floor,
                         const std::function<void()>& untimed = {}) {
    double oursTotal = 0, floorTotal = 0;
    for (auto _ : state) {
        if (untimed) untimed();
        const double o = seconds(ours);
        if (untimed) untimed();
        const double f = seconds(floor);
        oursTotal += o;
        floorTotal += f;
        state.SetIterationTime(o);
    }
    state.counters["floor_ms"] =
        benchmark::Counter(floorTotal * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = oursTotal > 0 ? floorTotal / oursTotal : 0;
}

}  // namespace benchfloor
