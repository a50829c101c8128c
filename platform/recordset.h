// Record sets as the programs use them: a table, a dynaset over one table
// or a snapshot of a query, read row by row, and (for tables and dynasets)
// rows added or edited with their columns in the table's own order.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <vector>

#include "platform/db.h"
#include "platform/schema.h"

namespace platform {

struct Field {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    bool typeKnown = true;  // false for query columns without a declared type
    QVariant value;         // as fromStored gives it; null for Null
};

class Recordset {
public:
    // Every row of a table, in its stored order; updatable. DbError 3011
    // for a missing table.
    static Recordset openTable(Database& db, const QString& table);
    // The rows of one table that match a condition (SQL text of our own
    // with "?" for the bound values), in the given order; updatable.
    static Recordset openDynaset(Database& db, const QString& table,
                                 const QString& where = QString(), const QVariantList& params = {},
                                 const QString& orderBy = QString());
    // A read-only copy of what a query gives.
    static Recordset openSnapshot(Database& db, const QString& sql,
                                  const QVariantList& params = {});

    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    ~Recordset();

    bool eof() const;
    bool bof() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const;
    int absolutePosition() const { return pos_; }
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    // Columns of the current row (or of the row being added or edited), in
    // the table's order.
    const QList<Field>& fields() const;
    int fieldCount() const { return static_cast<int>(columns_.size()); }
    int indexOf(const QString& name) const;  // -1 when absent (case ignored)
    // DbError 3265 for an unknown column, 3021 when there is no current row.
    QVariant value(const QString& name) const;
    QVariant value(int index) const;
    // The value as text: "" for Null, numbers as valueText, dates as
    // dd/mm/yyyy.
    QString text(const QString& name) const;

    // Positions on the first row whose column equals the value (texts
    // without regard to case).
    // Returns false (and noMatch()) when none does; the position is then
    // unchanged.
    bool findFirst(const QString& column, const QVariant& value);
    bool findFirst(const std::function<bool(const Recordset&)>& predicate);
    bool noMatch() const { return noMatch_; }

    // Editing (tables and dynasets only; DbError 3027 otherwise).
    void addNew();
    void edit();  // DbError 3021 with no current row
    // Sets a column of the row being added or edited (DbError 3020 when
    // neither, 3163 for a text too long, 3265 for an unknown column).
    void setValue(const QString& name, const QVariant& value);
    void setValue(int index, const QVariant& value);
    // Stores the row (DbError 3022 for a duplicate key, 3167 when the row
    // is gone, 3186 when it is locked). After an AddNew the new row is
    // added at the end and the position is kept.
    void update();
    void cancelUpdate();
    bool isEditing() const { return mode_ != Mode::None; }
    // Deletes the current row.
    void deleteCurrent();

    const QString& table() const { return table_; }
    bool updatable() const { return !table_.isEmpty(); }

private:
    enum class Mode { None, Adding, Editing };
    Recordset() = default;
    void load(Database& db, const QString& sql, const QVariantList& params, bool withRowid);
    void requireCurrent() const;

    Database* db_ = nullptr;
    QString table_;
    QList<ColumnDef> columns_;
    std::vector<QList<Field>> rows_;
    std::vector<qlonglong> rowids_;
    int pos_ = 0;
    bool noMatch_ = false;
    Mode mode_ = Mode::None;
    QList<Field> buffer_;
    mutable QList<Field> empty_;
};

// The rows of a query read one at a time, each value as a snapshot gives
// it, without keeping the rows: for copying many rows. The statement is
// a kept one; a second reader of the same text must not overlap.
class RowReader {
public:
    // Throws DbError when the text does not prepare.
    RowReader(Database& db, const QString& sql, const QVariantList& params = {});
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // The next row; false after the last. Throws DbError.
    bool next();
    int columnCount() const { return static_cast<int>(columns_.size()); }
    QVariant value(int index) const;

private:
    Database& db_;
    CachedStatementUse use_;  // resets the statement at the end
    QList<ColumnDef> columns_;
};

}  // namespace platform
