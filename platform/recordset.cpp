/*
 * Keeps the rows of a query in memory and writes changes back one row at a time by rowid. The open
 * functions hand their SQL to load, which fills rows_ and, for tables and dynasets, the parallel
 * rowids_. addNew or edit fills buffer_, setValue changes only that buffer, and update sends it to
 * the database first and to rows_ after; cancelUpdate drops it. RowReader shares the column and
 * value conversion but steps its statement on demand and keeps no rows.
 */
#include "platform/recordset.h"

#include <sqlite3.h>

#include "platform/sqlite_internal.h"
#include "platform/text.h"

namespace platform {

namespace {

// A value read from a column without a declared type keeps SQLite's kind.
FieldType kindOf(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::LongLong:
            return FieldType::Long;
        case QMetaType::Double:
            return FieldType::Double;
        default:
            return FieldType::Text;
    }
}

}  // namespace

Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

namespace {

// The columns of a statement from `first` on, with the types their
// declarations give (size -1 marks a column without a declared type).
QList<ColumnDef> describeColumns(sqlite3_stmt* st, int first) {
    QList<ColumnDef> out;
    const int n = sqlite3_column_count(st);
    for (int i = first; i < n; ++i) {
        ColumnDef c;
        c.name = QString::fromUtf8(sqlite3_column_name(st, i));
        const char* decl = sqlite3_column_decltype(st, i);
        bool known = false;
        int size = 0;
        // A declaration that fieldTypeFromDeclared does not know is marked -1 too, just like an
        // expression column, so its values stay as the engine gave them.
        c.type =
            decl ? fieldTypeFromDeclared(QString::fromUtf8(decl), &size, &known) : FieldType::Text;
        c.size = known ? size : -1;
        out << c;
    }
    return out;
}

// A column's value as a record set holds it: by the declared type, or as
// the engine gave it for a column without one.
QVariant readValue(sqlite3_stmt* st, int i, const ColumnDef& c) {
    QVariant raw = columnValue(st, i);
    return c.size < 0 ? raw : fromStored(raw, c.type);
}

}  // namespace

void Recordset::load(Database& db, const QString& sql, const QVariantList& params, bool withRowid) {
    // Only the address is kept, so the Database must outlive a record set that is still to be
    // updated or deleted from.
    db_ = &db;
    // The same query runs again and again (a check per header row): the
    // connection keeps it prepared.
    sqlite3_stmt* st = db.cachedStatement(sql);
    CachedStatementUse use(st);
    // A value that is not bound would read with a Null in its place.
    if (const int rc = bindParams(st, params); rc != SQLITE_OK) throw db.lastError(rc);
    int rc;
    const int n = sqlite3_column_count(st);
    // With a rowid, statement column 0 is the key and column i belongs to columns_[i - 1]. This
    // relies on db.columns listing the columns in the order "SELECT *" gives them.
    const int first = withRowid ? 1 : 0;
    // Tables and dynasets arrive with their columns already set. A snapshot takes them from the
    // statement, before the first step, so an empty result still has its columns.
    if (columns_.isEmpty()) columns_ = describeColumns(st, first);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QList<Field> row;
        row.reserve(n - first);
        for (int i = first; i < n; ++i) {
            const ColumnDef& c = columns_.at(i - first);
            Field f;
            f.name = c.name;
            f.value = readValue(st, i, c);
            // Without a declared type the kind comes from each value, so the same column can be
            // Long in one row and Text in the next.
            if (c.size < 0) {
                f.typeKnown = false;
                f.type = f.value.isNull() ? FieldType::Text : kindOf(f.value);
            } else {
                f.type = c.type;
                f.size = c.size;
            }
            row << f;
        }
        rows_.push_back(row);
        // Grows in step with rows_: update and deleteCurrent use one index for both. A snapshot
        // leaves it empty.
        if (withRowid) rowids_.push_back(sqlite3_column_int64(st, 0));
    }
    // The loop also ends on an error; only SQLITE_DONE means that the last row was read.
    if (rc != SQLITE_DONE) throw db.lastError(rc);
    pos_ = 0;
}

RowReader::RowReader(Database& db, const QString& sql, const QVariantList& params)
    : db_(db), use_(db.cachedStatement(sql)) {
    if (const int rc = bindParams(use_.get(), params); rc != SQLITE_OK) throw db.lastError(rc);
    columns_ = describeColumns(use_.get(), 0);
}

// value() reads the row the statement stands on, so it may be called only after this has returned
// true.
bool RowReader::next() {
    const int rc = sqlite3_step(use_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) throw db_.lastError(rc);
    return false;
}

QVariant RowReader::value(int index) const {
    if (index < 0 || index >= columns_.size())
        throw DbError(dberr::ItemNotFound, genericErrorText(dberr::ItemNotFound));
    return readValue(use_.get(), index, columns_.at(index));
}

Recordset Recordset::openTable(Database& db, const QString& table) {
    Recordset rs;
    rs.columns_ = db.columns(table);  // 3011 for a missing table
    rs.table_ = table;
    rs.load(db,
            QStringLiteral("SELECT rowid, * FROM ") + quoteIdentifier(table) +
                QStringLiteral(" ORDER BY rowid"),
            {}, true);
    return rs;
}

Recordset Recordset::openDynaset(Database& db, const QString& table, const QString& where,
                                 const QVariantList& params, const QString& orderBy) {
    Recordset rs;
    if (!db.tableExists(table)) {
        throw DbError(dberr::InputTableNotFound,
                      genericErrorText(dberr::InputTableNotFound) + QStringLiteral(" ") + table);
    }
    rs.columns_ = db.columns(table);
    rs.table_ = table;
    QString sql = QStringLiteral("SELECT rowid, * FROM ") + quoteIdentifier(table);
    // A condition or order made of blanks counts as none; the order then falls back to rowid, as
    // in openTable.
    if (!where.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") +
           (orderBy.trimmed().isEmpty() ? QStringLiteral("rowid") : orderBy);
    rs.load(db, sql, params, true);
    return rs;
}

Recordset Recordset::openSnapshot(Database& db, const QString& sql, const QVariantList& params) {
    Recordset rs;
    // table_ stays empty, which makes updatable() false, so addNew, edit and deleteCurrent refuse
    // to work.
    rs.load(db, sql, params, false);
    return rs;
}

// pos_ may stand one step outside the rows, at -1 or at the row count; a further step the same way
// throws. With no rows, eof and bof are both true.
bool Recordset::eof() const {
    return rows_.empty() || pos_ >= static_cast<int>(rows_.size());
}
bool Recordset::bof() const {
    return rows_.empty() || pos_ < 0;
}
int Recordset::recordCount() const {
    return static_cast<int>(rows_.size());
}
void Recordset::moveFirst() {
    pos_ = 0;
}
void Recordset::moveLast() {
    pos_ = rows_.empty() ? 0 : static_cast<int>(rows_.size()) - 1;
}
void Recordset::moveNext() {
    if (eof()) throw DbError(dberr::NoCurrentRecord, genericErrorText(dberr::NoCurrentRecord));
    ++pos_;
}
void Recordset::movePrevious() {
    if (bof()) throw DbError(dberr::NoCurrentRecord, genericErrorText(dberr::NoCurrentRecord));
    --pos_;
}

void Recordset::requireCurrent() const {
    if (eof() || bof())
        throw DbError(dberr::NoCurrentRecord, genericErrorText(dberr::NoCurrentRecord));
}

const QList<Field>& Recordset::fields() const {
    // The buffer comes first, so value() and text() show changes not yet stored. The returned
    // reference must not be held across update, which clears the buffer and may move rows_.
    if (mode_ != Mode::None) return buffer_;
    if (eof() || bof()) {
        // Off either end a row of Nulls stands in, so the columns can still be listed. It is built
        // at the first need and then kept.
        if (empty_.size() != columns_.size()) {
            empty_.clear();
            for (const ColumnDef& c : columns_)
                empty_ << Field{c.name, c.type, c.size, c.size >= 0, QVariant()};
        }
        return empty_;
    }
    return rows_.at(pos_);
}

int Recordset::indexOf(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_.at(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QVariant Recordset::value(int index) const {
    if (index < 0 || index >= columns_.size())
        throw DbError(dberr::ItemNotFound, genericErrorText(dberr::ItemNotFound));
    // A row being added or edited is read from buffer_, so after addNew even an empty table has
    // values to give.
    if (mode_ == Mode::None) requireCurrent();
    return fields().at(index).value;
}

QVariant Recordset::value(const QString& name) const {
    const int i = indexOf(name);
    if (i < 0)
        throw DbError(dberr::ItemNotFound, genericErrorText(dberr::ItemNotFound) +
                                               QStringLiteral(" (") + name + QLatin1Char(')'));
    return value(i);
}

QString Recordset::text(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull() || !v.isValid()) return QString();
    switch (v.typeId()) {
        case QMetaType::Double:
            return valueText(v.toDouble());
        case QMetaType::QDateTime:
            return vb::FormatDate(v.toDateTime(), QStringLiteral("dd/mm/yyyy"));
        // Booleans give these Spanish words whatever the locale, and a date above loses its time
        // of day.
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
        default:
            return v.toString();
    }
}

bool Recordset::findFirst(const QString& column, const QVariant& wanted) {
    const int i = indexOf(column);
    if (i < 0)
        throw DbError(dberr::ItemNotFound, genericErrorText(dberr::ItemNotFound) +
                                               QStringLiteral(" (") + column + QLatin1Char(')'));
    return findFirst([&](const Recordset& rs) {
        // Reads rows_ directly: value() would return buffer_ while a row is being added or edited,
        // the same for each row searched.
        const QVariant v = rs.rows_.at(rs.pos_).at(i).value;
        // Null matches only Null, and an invalid wanted value counts as Null.
        if (v.isNull() || !wanted.isValid() || wanted.isNull())
            return v.isNull() && (wanted.isNull() || !wanted.isValid());
        // One text side is enough to compare both as texts: a Long 5 matches "5" but not "05".
        if (v.typeId() == QMetaType::QString || wanted.typeId() == QMetaType::QString) {
            return v.toString().compare(wanted.toString(), Qt::CaseInsensitive) == 0;
        }
        return v == wanted || v.toDouble() == wanted.toDouble();
    });
}

bool Recordset::findFirst(const std::function<bool(const Recordset&)>& predicate) {
    // The search moves pos_ itself so that the predicate sees each row as the current one. It
    // starts at the first row, not after the current one, and a match leaves pos_ there.
    const int saved = pos_;
    for (pos_ = 0; pos_ < static_cast<int>(rows_.size()); ++pos_) {
        if (predicate(*this)) {
            noMatch_ = false;
            return true;
        }
    }
    pos_ = saved;
    noMatch_ = true;
    return false;
}

void Recordset::addNew() {
    if (!updatable()) throw DbError(dberr::ReadOnly, genericErrorText(dberr::ReadOnly));
    buffer_.clear();
    for (const ColumnDef& c : columns_) buffer_ << Field{c.name, c.type, c.size, true, QVariant()};
    mode_ = Mode::Adding;
}

void Recordset::edit() {
    if (!updatable()) throw DbError(dberr::ReadOnly, genericErrorText(dberr::ReadOnly));
    requireCurrent();
    // A copy, so cancelUpdate has nothing to undo in rows_. The position must stay put until
    // update, which writes to the row at pos_.
    buffer_ = rows_.at(pos_);
    mode_ = Mode::Editing;
}

void Recordset::setValue(int index, const QVariant& v) {
    if (mode_ == Mode::None)
        throw DbError(dberr::UpdateWithoutEdit, genericErrorText(dberr::UpdateWithoutEdit));
    if (index < 0 || index >= columns_.size())
        throw DbError(dberr::ItemNotFound, genericErrorText(dberr::ItemNotFound));
    const ColumnDef& c = columns_.at(index);
    // Converting to the stored form and back gives the buffer the value as a later read would, and
    // a value that does not fit is refused here instead of at update.
    buffer_[index].value = fromStored(toStored(v, c), c.type);
}

void Recordset::setValue(const QString& name, const QVariant& v) {
    const int i = indexOf(name);
    if (i < 0)
        throw DbError(dberr::ItemNotFound, genericErrorText(dberr::ItemNotFound) +
                                               QStringLiteral(" (") + name + QLatin1Char(')'));
    setValue(i, v);
}

void Recordset::update() {
    if (mode_ == Mode::None)
        throw DbError(dberr::UpdateWithoutEdit, genericErrorText(dberr::UpdateWithoutEdit));
    QVariantList params;
    QStringList names;
    // All columns are written, changed or not. An INSERT therefore leaves no column to a default
    // of the table, and an UPDATE puts back the whole row as loaded, plus the edits.
    for (int i = 0; i < columns_.size(); ++i) {
        names << quoteIdentifier(columns_.at(i).name);
        params << toStored(buffer_.at(i).value, columns_.at(i));
    }
    ExecResult r;
    // The database comes first: if exec throws, rows_, buffer_ and mode_ are as before, so the
    // caller can correct a value and call update again, or cancel.
    try {
        if (mode_ == Mode::Adding) {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
            r = db_->exec(QStringLiteral("INSERT INTO ") + quoteIdentifier(table_) +
                              QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                              QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                              QLatin1Char(')'),
                          params, ExecMode::FailOnError);
            rows_.push_back(buffer_);
            // This is the connection's latest insert, so it must be read before another INSERT
            // runs there.
            rowids_.push_back(sqlite3_last_insert_rowid(db_->handle()));
        } else {
            QStringList sets;
            for (const QString& n : names) sets << n + QStringLiteral(" = ?");
            // Bound last, because the mark in the WHERE follows one mark for each column.
            params << rowids_.at(pos_);
            r = db_->exec(QStringLiteral("UPDATE ") + quoteIdentifier(table_) +
                              QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                              QStringLiteral(" WHERE rowid = ?"),
                          params, ExecMode::FailOnError);
            // An UPDATE that matches no row is no error to SQLite; a count of zero is the only
            // sign that the rowid is gone.
            if (r.rowsAffected == 0)
                throw DbError(dberr::RecordDeleted, genericErrorText(dberr::RecordDeleted));
            rows_[pos_] = buffer_;
        }
    } catch (const DbError& e) {
        // A lock met while saving is reported under the number for saving; other errors pass on
        // unchanged.
        if (e.number() == dberr::CouldNotUpdateLocked)
            throw DbError(dberr::CouldNotSaveLocked, genericErrorText(dberr::CouldNotSaveLocked));
        throw;
    }
    mode_ = Mode::None;
    buffer_.clear();
}

void Recordset::cancelUpdate() {
    mode_ = Mode::None;
    buffer_.clear();
}

void Recordset::deleteCurrent() {
    if (!updatable()) throw DbError(dberr::ReadOnly, genericErrorText(dberr::ReadOnly));
    requireCurrent();
    ExecResult r = db_->exec(QStringLiteral("DELETE FROM ") + quoteIdentifier(table_) +
                                 QStringLiteral(" WHERE rowid = ?"),
                             {rowids_.at(pos_)}, ExecMode::FailOnError);
    if (r.rowsAffected == 0)
        throw DbError(dberr::RecordDeleted, genericErrorText(dberr::RecordDeleted));
    // Both lists lose the same index and so stay in step. pos_ now names the following row, or
    // eof: deleting index 2 of 3 leaves pos_ at 2 with two rows. A loop that deletes must not call
    // moveNext as well, or it skips a row.
    rows_.erase(rows_.begin() + pos_);
    rowids_.erase(rowids_.begin() + pos_);
}

}  // namespace platform
