/*
 * Copies a declaration's detail lists between their permanent tables and the TMP working tables,
 * saves the workers' fee receipts, and works out the counts and totals shown. A loader brings one
 * list in as a unit; a save deletes the declaration's permanent rows and writes the working ones
 * back with a check code. RawQuery reads and RowWriter writes, joined by copyRows. The globals
 * gsRuc, gsPeriodo and gsFormulario name the declaration and must be set first. Grids are
 * requeried through rebindDataControl, and installDetailListHooks ties the lists to a model.
 */
#include "declaration/details/detail_lists.h"

#include <sqlite3.h>

#include <QHash>
#include <QSet>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "core/administracion.h"
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/details/action_writes.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "platform/utilitario.h"

namespace declaration::details {

using platform::Database;
using platform::DbError;
using platform::ExecMode;
using platform::Field;
using platform::MsgBox;
using platform::Recordset;

// Both statements give the same columns in a different order, so a reader that goes by position
// must know which one is bound. Each part of Nombre passes through ifnull because joining a Null
// with || would make the whole name Null.
const char* const kDtaNewEliminar =
    "SELECT num_doc_ret, Des_Pat, Des_Mat, Des_No1, Des_No2, tip_retencion, tip_doc_ret,"
    " ind_domicilio as domicilio, ifnull(Des_Pat,'') || ' ' || ifnull(Des_Mat,'') || ' ' ||"
    " ifnull(Des_No1,'') || ' ' || ifnull(Des_No2,'') as Nombre FROM TMPF985RDCAB";
const char* const kDtaNewDetalle =
    "SELECT num_doc_ret, tip_retencion, tip_doc_ret, Des_Pat, Des_Mat, Des_No1, Des_No2,"
    " ind_domicilio as domicilio, ifnull(Des_Pat,'') || ' ' || ifnull(Des_Mat,'') || ' ' ||"
    " ifnull(Des_No1,'') || ' ' || ifnull(Des_No2,'') as Nombre FROM TMPF985RDCAB";

namespace {

// ---- Declaration key ---------------------------------------------------------

const QString kFilter = QStringLiteral("tip_doc_d=6 and doc_id_d=? and periodo=? and formulario=?");

// The values for kFilter's three marks, in its order, read from the globals at each call. Further
// conditions are added as `key() << value`, so their marks must stand after kFilter in the
// statement.
QVariantList key() {
    return {gsRuc, gsPeriodo, gsFormulario};
}

// The source rows of a loader: the permanent table, or the history copy of
// the sent declaration's correlative.
QString sourceSql(const QString& table, QVariantList& params) {
    params = key();
    QString sql = QStringLiteral("SELECT * FROM ") +
                  (gbHistorico ? QStringLiteral("H") : QString()) + table +
                  QStringLiteral(" WHERE ") + kFilter;
    // History rows are also told apart by correlative: F985RETCAB is read as HF985RETCAB, and a
    // fourth value, gsCorrel, is bound after the key.
    if (gbHistorico) {
        sql += QStringLiteral(" and correl=?");
        params << gsCorrel;
    }
    return sql;
}

// ---- Rows read as the engine holds them ---------------------------------------

// Binds a value in the form the engine stores (a text, a whole number, a
// double, Null). Answers the engine's code (no memory for a text's copy
// fails it).
int bind(sqlite3_stmt* st, int index, const QVariant& v) {
    if (v.isNull()) return sqlite3_bind_null(st, index);
    if (v.typeId() == QMetaType::Double) return sqlite3_bind_double(st, index, v.toDouble());
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
        v.typeId() == QMetaType::Bool)
        return sqlite3_bind_int64(st, index, v.toLongLong());
    if (v.typeId() == QMetaType::QString)
        return platform::bindText(st, index, *static_cast<const QString*>(v.constData()));
    return platform::bindText(st, index, v.toString());
}

// A value past the statement's parameters is left out.
int bind(sqlite3_stmt* st, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i)
        if (const int rc = bind(st, i + 1, params.at(i)); rc != SQLITE_OK && rc != SQLITE_RANGE)
            return rc;
    return SQLITE_OK;
}

// The rows of a query read one by one, each value as the engine stores it
// (dates as their stored text): the saves and loaders copy rows without
// turning every date into a local time and back.
class RawQuery {
public:
    // Ready to step once built: the statement is prepared, its values bound and its columns
    // indexed in lower case. When the binding fails the constructor finalizes the statement
    // itself, because a destructor does not run for an object whose constructor threw. Of two
    // columns with the same name the later one is found.
    RawQuery(Database& db, const QString& sql, const QVariantList& params = {}) : db_(db) {
        st_ = db.prepare(sql);
        // A value that is not bound would read with a Null in its place.
        if (const int rc = bind(st_, params); rc != SQLITE_OK) {
            const DbError e = db.lastError(rc);
            sqlite3_finalize(st_);
            throw e;
        }
        for (int i = 0; i < sqlite3_column_count(st_); ++i)
            index_.insert(QString::fromUtf8(sqlite3_column_name(st_, i)).toLower(), i);
    }
    ~RawQuery() { sqlite3_finalize(st_); }
    RawQuery(const RawQuery&) = delete;
    RawQuery& operator=(const RawQuery&) = delete;

    // True while there is a row. A code other than a row or the end is thrown, so a read cut short
    // cannot pass for a complete list.
    bool next() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) throw db_.lastError(rc);
        return false;
    }
    int columnCount() const { return sqlite3_column_count(st_); }
    sqlite3_stmt* statement() const { return st_; }
    QVariant value(int i) const {
        switch (sqlite3_column_type(st_, i)) {
            case SQLITE_INTEGER:
                return qlonglong(sqlite3_column_int64(st_, i));
            case SQLITE_FLOAT:
                return sqlite3_column_double(st_, i);
            case SQLITE_NULL:
                return QVariant();
            default:
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, i)),
                                         sqlite3_column_bytes(st_, i));
        }
    }
    // For columns the caller cannot do without: an unknown name fails with ItemNotFound, one of
    // the errors for which load() opens a list without its rows. Where a column may be missing,
    // find() answers -1 instead.
    int indexOf(const QString& name) const {
        const int i = index_.value(name.toLower(), -1);
        if (i < 0)
            throw DbError(platform::dberr::ItemNotFound,
                          platform::genericErrorText(platform::dberr::ItemNotFound));
        return i;
    }
    // The place of a column named in lower case; -1 for none.
    int find(const QString& lowerName) const { return index_.value(lowerName, -1); }
    QVariant value(const QString& name) const { return value(indexOf(name)); }
    // The value as text: "" for Null, numbers in their plain form.
    QString text(const QString& name) const { return asText(value(name)); }
    static QString asText(const QVariant& v) {
        if (v.isNull()) return QString();
        if (v.typeId() == QMetaType::Double) return platform::valueText(v.toDouble());
        return v.toString();
    }

private:
    Database& db_;
    sqlite3_stmt* st_ = nullptr;
    QHash<QString, int> index_;
};

// ---- Rows written with their check code ------------------------------------

// One row of a table, set column by column as it will be stored (the value
// goes through the column's type, so texts too wide fail with 3163), then
// inserted with bound values.
class RowWriter {
public:
    // Lays out one slot for each column of the table, in its order: slot i of columns_, fields_,
    // stored_ and plain_ and parameter i + 1 of the INSERT are the same column. The statement
    // names every column, so one left unset is stored as Null and a default of the table does not
    // come into play.
    RowWriter(Database& db, const QString& table) : db_(db) {
        const QList<platform::ColumnDef> cols = db.columns(table);
        QStringList names, marks;
        for (const auto& c : cols) {
            Field f;
            f.name = c.name;
            f.type = c.type;
            f.size = c.size;
            fields_ << f;
            index_.insert(c.name.toLower(), static_cast<int>(columns_.size()));
            columns_.push_back(c);
            names << platform::quoteIdentifier(c.name);
            marks << QStringLiteral("?");
        }
        stored_.resize(cols.size());
        plain_.assign(cols.size(), false);
        sql_ = QStringLiteral("INSERT INTO ") + platform::quoteIdentifier(table) +
               QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    // Must run before each row: a column the new row does not set would otherwise repeat the last
    // row's value. The bytes in texts_ may stay, since bindRow takes them as they are only under a
    // plain_ mark.
    void clear() {
        for (int i = 0; i < fields_.size(); ++i) {
            if (readBack_) fields_[i].value.clear();
            stored_[i].clear();
        }
        plain_.assign(stored_.size(), false);
    }
    // Rows written without a check code need no values read back.
    void withoutCode() { readBack_ = false; }
    // A column's position (DbError 3265 for an unknown name).
    int indexOf(const QString& name) const {
        const int i = index_.value(name.toLower(), -1);
        if (i < 0)
            throw DbError(platform::dberr::ItemNotFound,
                          platform::genericErrorText(platform::dberr::ItemNotFound));
        return i;
    }
    void set(const QString& name, const QVariant& value) { setAt(indexOf(name), value); }
    // Column `column` of a source row put as the engine holds it, when it
    // is a plain ASCII text that setAt would store unchanged (a text within
    // the column's width, a date in its stored form) and no check code
    // reads it back; false for any other value, which goes through setAt.
    bool setPlainText(int i, sqlite3_stmt* src, int column) {
        if (readBack_ || sqlite3_column_type(src, column) != SQLITE_TEXT) return false;
        const platform::ColumnDef& c = columns_[i];
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(src, column));
        const int n = sqlite3_column_bytes(src, column);
        // In pure ASCII a byte is a character, which is what lets the width test below compare the
        // byte count with the column's size. One byte of 0x80 or more sends the value to setAt.
        for (int k = 0; k < n; ++k)
            if (static_cast<unsigned char>(text[k]) >= 0x80) return false;
        switch (c.type) {
            case platform::FieldType::Text:
                // A size of 0 is taken as 255. With a size of 11 a text of 11 bytes is accepted
                // here; one of 12 goes to setAt, where the width is judged.
                if (n > (c.size > 0 ? c.size : 255)) return false;
                break;
            case platform::FieldType::Memo:
                break;
            case platform::FieldType::Date: {
                if (n != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ') return false;
                int part[8];
                // The eight digits are packed without the dashes: places 0 to 3 stay, 5 and 6
                // become 4 and 5, 8 and 9 become 6 and 7. "2020-03-15 00:00:00" gives
                // 2,0,2,0,0,3,1,5, read as year 2020, month 3, day 15.
                for (int k : {0, 1, 2, 3, 5, 6, 8, 9}) {
                    if (text[k] < '0' || text[k] > '9') return false;
                    part[k < 4 ? k : k < 7 ? k - 1 : k - 2] = text[k] - '0';
                }
                const QDate day(part[0] * 1000 + part[1] * 100 + part[2] * 10 + part[3],
                                part[4] * 10 + part[5], part[6] * 10 + part[7]);
                if (!day.isValid()) return false;
                break;
            }
            default:
                return false;
        }
        // The bytes are copied because the source's pointer ends with its next step, while the
        // insert binds this buffer without a copy of its own (SQLITE_STATIC).
        texts_.resize(stored_.size());
        texts_[i].resize(n);
        std::memcpy(texts_[i].data(), text, n);
        stored_[i].clear();
        plain_[i] = true;
        return true;
    }
    void setAt(int i, const QVariant& value) {
        // The last write wins: a value set here replaces one that setPlainText put in the same
        // column, as copyRows' `extra` may do after the named columns.
        plain_[i] = false;
        const platform::FieldType type = columns_[i].type;
        if (type == platform::FieldType::Date && storedDate(value, i)) return;
        stored_[i] = platform::toStored(value, columns_[i]);
        if (!readBack_) return;
        // A text in a text column reads back as it is stored.
        const bool text =
            (type == platform::FieldType::Text || type == platform::FieldType::Memo) &&
            value.typeId() == QMetaType::QString;
        // The check code must see what a later read of the row would give, so the value goes to
        // its stored form and back; the text case skips the way back.
        fields_[i].value = text ? stored_[i] : platform::fromStored(stored_[i], type);
    }
    // The declaration key from the state (brought to its stored form once
    // while the state holds the same key).
    void setKey() {
        if (key_[0] < 0) {
            key_[0] = indexOf(QStringLiteral("tip_doc_d"));
            key_[1] = indexOf(QStringLiteral("doc_id_d"));
            key_[2] = indexOf(QStringLiteral("periodo"));
            key_[3] = indexOf(QStringLiteral("formulario"));
        }
        const QString state[3] = {gsRuc, gsPeriodo, gsFormulario};
        // Compared with the globals themselves, so a key changed between two rows is made anew. On
        // a change the 6 that kFilter asks for and the three values pass through setAt, and both
        // their stored and their read form are kept for the next rows.
        if (!keyMade_ || state[0] != keyState_[0] || state[1] != keyState_[1] ||
            state[2] != keyState_[2]) {
            setAt(key_[0], 6);
            for (int k = 0; k < 3; ++k) setAt(key_[k + 1], state[k]);
            for (int k = 0; k < 4; ++k) {
                keyStored_[k] = stored_[key_[k]];
                keyRead_[k] = fields_[key_[k]].value;
            }
            for (int k = 0; k < 3; ++k) keyState_[k] = state[k];
            keyMade_ = true;
            return;
        }
        // The four ready values are put back without conversion. plain_ is not touched here, so
        // the row must have been cleared first, or an old mark would make bindRow take texts_
        // instead.
        for (int k = 0; k < 4; ++k) {
            stored_[key_[k]] = keyStored_[k];
            fields_[key_[k]].value = keyRead_[k];
        }
    }
    void setCode(int n) {
        if (code_ < 0) code_ = indexOf(QStringLiteral("cnumero"));
        // Works on fields_ as it stands, so it comes after the other values of the row. After
        // withoutCode() those fields are not filled and no code can be worked out from them.
        setAt(code_, CalculaNumeroControl(fields_, n));
    }
    ~RowWriter() {
        if (insert_) sqlite3_finalize(insert_);
    }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Stores the row; the statement is prepared once for all the rows.
    void insert() {
        // Kept from action to action: what comes before every statement
        // of the connection (an owed rollback) comes before each row.
        if (!insert_)
            insert_ = db_.prepare(sql_);
        else
            db_.startStatement();
        // Every parameter is bound again, so the last row's values need no
        // clearing.
        sqlite3_reset(insert_);
        // A value that is not bound would store a Null in its place.
        int rc = bindRow();
        if (rc == SQLITE_OK) rc = sqlite3_step(insert_);
        // An insert answers SQLITE_DONE when it succeeds, so any other code, that of a failed
        // binding included, is an error. It is read before the reset, which leaves the statement
        // usable for another row.
        if (rc != SQLITE_DONE) {
            DbError e = db_.lastError(rc);
            sqlite3_reset(insert_);
            throw e;
        }
    }

private:
    // Binds the stored values as bind() does; texts go through buffers of
    // the writer's own that live until the next row. Answers the engine's
    // code of the first value it could not bind.
    int bindRow() {
        // One buffer for each column is there before anything is bound: the texts bound below
        // point into these buffers, which must keep their bytes until the step has run.
        texts_.resize(stored_.size());
        for (int i = 0; i < stored_.size(); ++i) {
            const QVariant& v = stored_.at(i);
            int rc;
            if (plain_[i])
                rc = sqlite3_bind_text(insert_, i + 1, texts_[i].constData(),
                                       int(texts_[i].size()), SQLITE_STATIC);
            else if (v.typeId() != QMetaType::QString || v.isNull())
                rc = bind(insert_, i + 1, v);
            else
                rc = platform::bindText(insert_, i + 1,
                                        *static_cast<const QString*>(v.constData()), texts_[i]);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }

    // A date already in its stored form ("yyyy-MM-dd HH:mm:ss") is kept as
    // it is; the check code reads its day.
    bool storedDate(const QVariant& value, int i) {
        if (value.typeId() != QMetaType::QString) return false;
        const QString t = value.toString();
        if (t.size() != 19 || t.at(4) != QLatin1Char('-') || t.at(7) != QLatin1Char('-') ||
            t.at(10) != QLatin1Char(' '))
            return false;
        const QStringView v(t);
        // Letters convert to 0, which is no year, month or day, so a text with the right dashes
        // but no digits makes no valid date and takes the general path.
        const QDate d(v.left(4).toInt(), v.mid(5, 2).toInt(), v.mid(8, 2).toInt());
        if (!d.isValid()) return false;
        stored_[i] = t;
        if (readBack_) fields_[i].value = d;
        return true;
    }

    Database& db_;
    // Null until the first insert(), which prepares it; owned here and finalized by the
    // destructor.
    sqlite3_stmt* insert_ = nullptr;
    int key_[4] = {-1, -1, -1, -1};
    // True while a check code will be worked out: fields_ then mirrors stored_ in its read form.
    bool readBack_ = true;
    bool keyMade_ = false;
    // The key last brought to its stored form: the globals it was made from, then its four columns
    // as they are bound and as the check code reads them.
    QString keyState_[3];
    QVariant keyStored_[4], keyRead_[4];
    std::vector<QByteArray> texts_;
    std::vector<bool> plain_;  // columns put by setPlainText
    int code_ = -1;
    std::vector<platform::ColumnDef> columns_;
    // The row in two forms: fields_ as a reader would see it, for the check code, and stored_ as
    // it is bound.
    QList<Field> fields_;
    QVariantList stored_;
    QHash<QString, int> index_;
    QString sql_;
};

// Copies the rows of a query into a table: the declaration key from the
// state, the named columns (target, source), then `extra`, then the check
// code over the table's leading columns (checkCodeCount) when `withCode`.
void copyRows(Database& db, const QString& sql, const QVariantList& params, const QString& target,
              const QList<QPair<QString, QString>>& columns,
              const std::function<void(RowWriter&, const RawQuery&)>& extra, bool withCode) {
    RawQuery src(db, sql, params);
    // Made at the first row: a query without rows neither looks up the target's columns nor fails
    // over one that is missing there.
    std::optional<RowWriter> writer;
    std::vector<std::pair<int, int>> at;  // target and source positions
    while (src.next()) {
        if (!writer) {
            writer.emplace(db, target);
            if (!withCode) writer->withoutCode();
            for (const auto& c : columns)
                at.emplace_back(writer->indexOf(c.first), src.indexOf(c.second));
        }
        RowWriter& row = *writer;
        // The order matters: the old row is cleared before the key is put, `extra` may override a
        // copied column, and the check code is worked out last, over the finished values.
        row.clear();
        row.setKey();
        for (const auto& [t, f] : at)
            if (!row.setPlainText(t, src.statement(), f)) row.setAt(t, src.value(f));
        if (extra) extra(row, src);
        if (withCode) row.setCode(checkCodeCount(target));
        row.insert();
    }
}

QList<QPair<QString, QString>> same(const QStringList& names) {
    QList<QPair<QString, QString>> out;
    for (const QString& n : names) out.append({n, n});
    return out;
}

// tip_retencion must stay first: the loaders that set it as a constant drop it with removeFirst().
// The same holds for kPaymentColumns.
const QStringList kVoucherColumns = {"tip_retencion", "tip_doc_ret", "num_doc_ret",
                                     "num_serie_cr",  "num_cr",      "fec_emision_cr",
                                     "mto_imp_cr"};
const QStringList kPaymentColumns = {
    "tip_retencion", "tip_doc_ret",  "num_doc_ret", "num_serie_cr",   "num_cr",
    "tip_cp",        "num_serie_cp", "num_cp",      "fec_emision_cp", "mto_imp_cp"};

// A transaction of its own, or a savepoint inside the caller's (the save's,
// or the action's).
using ListTransaction = WorkTransaction;

// Inside a user's action the first call throws, so the box appears only where no action's guard
// will tell the error. Code that a caller places after this one therefore runs outside actions
// alone.
void executorError(const DbError& e) {
    passToActionGuard(e);
    MsgBox(QStringLiteral("Error Número : ") + QString::number(e.number()) + QLatin1Char('\n') +
               e.description(),
           platform::vbCritical | platform::vbOKOnly,
           QStringLiteral("Error al Ejecutar Sentencia SQL"));
}

const char* listName(LoadedList list) {
    switch (list) {
        case LoadedList::Retenciones:
            return "comprobantes de retención recibidos";
        case LoadedList::Percepciones:
            return "comprobantes de percepción recibidos";
        case LoadedList::Pagos336:
            return "pagos a cuenta en exceso (casilla 336)";
        case LoadedList::VentasInternas:
            return "percepciones por ventas internas";
        case LoadedList::Tercera:
            return "retenciones de tercera categoría";
        case LoadedList::Suministros:
            return "números de suministro";
    }
    return "";
}

// ---- Registries ----------------------------------------------------------------

struct Listener {
    const DeclarationModel* model;
    ListListener fn;
};
// Keyed by the id given at connection. Ids only grow, so walking the map calls the listeners in
// the order they connected.
std::map<int, Listener>& listeners() {
    static std::map<int, Listener> m;
    return m;
}
int gNextListener = 1;

// Weak, so that the registry does not keep the lists alive: the model's hooks do, and an entry
// whose lists are gone answers null from detailListsOf.
std::map<const DeclarationModel*, std::weak_ptr<DetailLists>>& installed() {
    static std::map<const DeclarationModel*, std::weak_ptr<DetailLists>> m;
    return m;
}

double valueOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) return platform::vb::Val(v.toString());
    return v.toDouble();
}

// A sum of the working amounts, where an empty amount fails as adding
// Null did.
double addAmount(double total, const QVariant& v) {
    if (!v.isValid() || v.isNull()) throw DbError(94, QStringLiteral("Uso no válido de Null"));
    return total + valueOf(v);
}

const QString kBoxTotal = QStringLiteral("(#,###,###,##0)");
const QString kLabelTotal = QStringLiteral("###,###,##0.#0");
const QString kFeeBox = QStringLiteral("###,###,###,##0;(###,###,###,##0)");

}  // namespace

// ---- Data controls -----------------------------------------------------------------

QString dataControlName(DataControl control) {
    // These names are keys of model.controls; the text of such a control is where its statement is
    // kept.
    switch (control) {
        case DataControl::Retenciones:
            return QStringLiteral("dtadet1(0)");
        case DataControl::Tercera:
            return QStringLiteral("dtadet1(1)");
        case DataControl::Percepciones:
            return QStringLiteral("dtadet1(2)");
        case DataControl::Suministros:
            return QStringLiteral("dtasum");
        case DataControl::Trabajadores:
            return QStringLiteral("DtaNew");
    }
    return QString();
}

// 6, 7 and 8 in the order are places in SELECT *, so the sorting depends on the column order of
// the working tables; rowid then settles rows with equal values. The perceptions carry no
// condition on tipo, so their grid shows both kinds.
QString loadedStatement(DataControl control) {
    switch (control) {
        case DataControl::Retenciones:
            return QStringLiteral(
                "SELECT * FROM tmpF985RETCAB WHERE tip_retencion='R' order by 6,7,8,rowid");
        case DataControl::Tercera:
            return QStringLiteral(
                "SELECT * FROM tmpF985RETLIQ WHERE tip_retencion='R' order by 6,7,8,rowid");
        case DataControl::Percepciones:
            return QStringLiteral(
                "SELECT * FROM tmpF985PERCAB WHERE tip_retencion='P' order by 6,7,8,rowid");
        case DataControl::Suministros:
            return QStringLiteral("SELECT * FROM TMPf985sumini ");
        case DataControl::Trabajadores:
            return QString::fromLatin1(kDtaNewEliminar);
    }
    return QString();
}

void rebindDataControl(DeclarationModel& model, DataControl control, const QString& statement) {
    // The statement is the data control's record source; writing it raises
    // no change handler, the listeners requery instead (at the end of the
    // action in course, once what it wrote stands).
    QString& bound = model.controls.at(dataControlName(control)).text;
    // Kept for the undo below: when the action is given up the control gets this statement back.
    const QString previous = bound;
    bound = statement;
    const QString name = dataControlName(control);
    DeclarationModel* m = &model;
    // holdRefresh keeps the first refresh of a control and drops the later ones, so its undo goes
    // back to before the action. The requery asks for the bound statement when it runs, not now:
    // after two rebinds in one action, to A and then to B, the grid is read once, with B, and an
    // undo restores what stood before A.
    if (ActionWrites::holdRefresh(
            m, static_cast<int>(control),
            [m, control] { notifyListChanged(*m, control, boundStatement(*m, control)); },
            [m, name, previous] { m->controls.at(name).text = previous; }))
        return;
    notifyListChanged(model, control, statement);
}

void notifyListChanged(DeclarationModel& model, DataControl control, const QString& statement) {
    // Copy first: a listener may connect or disconnect.
    std::vector<ListListener> fns;
    // As the round works on copies, a listener that an earlier one disconnects meanwhile is still
    // called this once.
    for (const auto& [id, l] : listeners())
        if (l.model == &model) fns.push_back(l.fn);
    for (const auto& fn : fns) fn(control, statement);
}

// A control that was never bound, or bound to an empty text, reads as its loaded statement, so a
// view may ask before anything was loaded.
QString boundStatement(const DeclarationModel& model, DataControl control) {
    const QString s = model.controls.get(dataControlName(control)).text;
    return s.isEmpty() ? loadedStatement(control) : s;
}

int connectListChanged(const DeclarationModel& model, ListListener listener) {
    const int id = gNextListener++;
    listeners()[id] = {&model, std::move(listener)};
    return id;
}

void disconnectListChanged(int id) {
    listeners().erase(id);
}

// The reverse of countCaption, whose ending it cuts by length, so the two must change together. 11
// is the length of "  Registros" with its two spaces: "12  Registros" has 13 characters, so the
// first 2 are kept and give 12. A caption of 11 characters or fewer, or one that holds no number,
// gives 0.
double readCountCaption(const QString& caption) {
    const QString number =
        platform::trimBlanks(caption.left(std::max(0, int(caption.size()) - 11)));
    if (number.isEmpty()) return 0;
    return platform::vb::CDbl(number).value_or(0);
}

QString countCaption(double count) {
    return platform::vb::Format(count, QStringLiteral("###,###,##0")) +
           QStringLiteral("  Registros");
}

// ---- DetailLists -------------------------------------------------------------------------

DetailLists::DetailLists(DeclarationModel& model, Database& db) : model_(model), db_(db) {}

// Runs when the last owner lets go, at which moment its own registry entry is already expired. If
// the model has been given new lists meanwhile, the entry is theirs, still alive, and stays.
DetailLists::~DetailLists() {
    auto& m = installed();
    auto it = m.find(&model_);
    if (it != m.end() && it->second.expired()) m.erase(it);
}

void DetailLists::showDbError(const DbError& e) {
    executorError(e);
}

int DetailLists::count(const QString& sql, const QVariantList& params) {
    const QVariant v = db_.scalar(sql, params);
    return v.isNull() ? 0 : static_cast<int>(v.toLongLong());
}

// ---- Loading ------------------------------------------------------------------------------

namespace {
// True for errors that lie in one list's rows or in the shape of a table: duplicates, texts too
// wide, required values, a table or column that is not there. Any other number is the whole
// opening's affair, and load() throws it on.
bool refusedRows(const DbError& e) {
    using namespace platform::dberr;
    switch (e.number()) {
        case DuplicateKey:
        case FieldTooSmall:
        case RequiredField:
        case PrimaryKeyExists:
        case InputTableNotFound:
        case TooFewParameters:
        case ItemNotFound:
            return true;
        default:
            return false;
    }
}
}  // namespace

// Runs `copy` as one unit: the header and payment rows of a list arrive together or not at all.
// When an error leaves the try block the transaction object is destroyed before the handler
// starts, so the rows copied so far are undone by the time the box is shown.
void DetailLists::load(LoadedList list, const std::function<void()>& copy) {
    try {
        ListTransaction t(db_);
        copy();
        t.commit();
    } catch (const DbError& e) {
        // Only a list whose rows the working table refuses, or whose table
        // or column this database lacks, opens without them and is saved
        // unchanged.
        // A statement the engine failed leaves the declaration unread: the
        // opening is given up whole.
        if (!refusedRows(e)) throw;
        // This mark is what keeps the stored rows: the list's save and delete methods return at
        // once while it is set, since an empty working table would otherwise wipe them.
        failed_[static_cast<int>(list)] = true;
        MsgBox(QStringLiteral("No se pudo cargar la lista de ") +
                   QString::fromUtf8(listName(list)) +
                   QStringLiteral(". Se grabará sin cambiarla.\nError Número : ") +
                   QString::number(e.number()) + QLatin1Char('\n') + e.description(),
               platform::vbCritical | platform::vbOKOnly,
               QStringLiteral("Error al Ejecutar Sentencia SQL"));
    }
}

// The marks of an earlier opening are cleared before the first loader can set new ones. The
// loaders only insert, so rows already in the working tables would stay beside the new ones. The
// third category list is not loaded here but through its own hook.
void DetailLists::CargaTemporales() {
    clearLoadFailures();
    CargaTemporal();
    CargaTemporalPER();
    // Periods are texts of year and month, six digits, so comparing them as text follows the
    // calendar: "202002" is left out, "202003" is the first to load.
    if (gsPeriodo >= QLatin1String("202003")) CargaTemporal336();
    CargaTemporalPEVEIN();
    CargaTemSum();
}

void DetailLists::CargaTemporal() {
    load(LoadedList::Retenciones, [this] {
        QVariantList p;
        QString sql = sourceSql(QStringLiteral("F985RETCAB"), p);
        // ctd_cp comes over as it was stored; GrabarGrilla does not copy it back but counts the
        // payments anew.
        copyRows(db_, sql, p, QStringLiteral("TMPF985RETCAB"),
                 same(QStringList(kVoucherColumns) << "ctd_cp"), {}, false);
        sql = sourceSql(QStringLiteral("F985RETDET"), p);
        copyRows(db_, sql, p, QStringLiteral("TMPF985RETDET"), same(kPaymentColumns), {}, false);
    });
    // Reached after a refused list too, so the grid is read again from whatever the working table
    // holds.
    rebindDataControl(model_, DataControl::Retenciones, loadedStatement(DataControl::Retenciones));
}

void DetailLists::CargaTemporalPER() {
    load(LoadedList::Percepciones, [this] {
        QVariantList p;
        QString sql = sourceSql(QStringLiteral("F985PERCAB"), p);
        QStringList cols = kVoucherColumns;
        cols.removeFirst();  // tip_retencion is set
        copyRows(
            db_, sql, p, QStringLiteral("TMPF985PERCAB"), same(cols << "ctd_cp"),
            [](RowWriter& row, const RawQuery&) {
                // tipo tells apart the two sources that share TMPF985PERCAB, '1' for F985PERCAB
                // and '2' for F985PEVEIN, and GrabarGrillaPER sends each row back by it. The 'XX'
                // of tip_com is not copied back.
                row.set(QStringLiteral("tip_retencion"), QStringLiteral("P"));
                row.set(QStringLiteral("tip_com"), QStringLiteral("XX"));
                row.set(QStringLiteral("tipo"), QStringLiteral("1"));
            },
            false);
        sql = sourceSql(QStringLiteral("F985PERDET"), p);
        QStringList pay = kPaymentColumns;
        pay.removeFirst();
        copyRows(
            db_, sql, p, QStringLiteral("TMPF985PERDET"), same(pay),
            [](RowWriter& row, const RawQuery&) {
                row.set(QStringLiteral("tip_retencion"), QStringLiteral("P"));
            },
            false);
    });
    rebindDataControl(model_, DataControl::Percepciones,
                      loadedStatement(DataControl::Percepciones));
}

void DetailLists::CargaTemporal336() {
    load(LoadedList::Pagos336, [this] {
        QVariantList p;
        const QString sql = sourceSql(QStringLiteral("F985PAGCTAEX"), p);
        copyRows(db_, sql, p, QStringLiteral("TMPF985PAGCTAEX"),
                 same({"cod_for", "num_ord", "per_doc", "fec_pres", "cod_tri", "mto_pago"}), {},
                 false);
    });
}

// Adds to TMPF985PERCAB, which CargaTemporalPER fills too, so either one refused makes the save
// keep all three perception tables. The grid is bound again to the same statement, which now finds
// both kinds of row.
void DetailLists::CargaTemporalPEVEIN() {
    load(LoadedList::VentasInternas, [this] {
        QVariantList p;
        const QString sql = sourceSql(QStringLiteral("F985PEVEIN"), p);
        QStringList cols = kVoucherColumns;
        cols.removeFirst();
        auto map = same(cols);
        // The one column whose name differs: tip_cp of F985PEVEIN is kept as tip_com here, and the
        // save maps it back.
        map.append({QStringLiteral("tip_com"), QStringLiteral("tip_cp")});
        copyRows(
            db_, sql, p, QStringLiteral("TMPF985PERCAB"), map,
            [](RowWriter& row, const RawQuery&) {
                row.set(QStringLiteral("tip_retencion"), QStringLiteral("P"));
                row.set(QStringLiteral("tipo"), QStringLiteral("2"));
            },
            false);
    });
    rebindDataControl(model_, DataControl::Percepciones,
                      loadedStatement(DataControl::Percepciones));
}

void DetailLists::CargaTemporalTercera() {
    load(LoadedList::Tercera, [this] {
        QVariantList p;
        const QString sql = sourceSql(QStringLiteral("F985RETLIQ"), p);
        // One table holds this list: tip_cp, which the other lists keep with the payments, is a
        // column of the voucher row here.
        QStringList cols = kVoucherColumns;
        cols.removeFirst();
        copyRows(
            db_, sql, p, QStringLiteral("TMPF985RETLIQ"), same(cols << "tip_cp"),
            [](RowWriter& row, const RawQuery&) {
                row.set(QStringLiteral("tip_retencion"), QStringLiteral("R"));
            },
            false);
    });
    rebindDataControl(model_, DataControl::Tercera, loadedStatement(DataControl::Tercera));
}

void DetailLists::CargaTemSum() {
    load(LoadedList::Suministros, [this] {
        QVariantList p;
        const QString sql = sourceSql(QStringLiteral("F985SUMINI"), p);
        copyRows(db_, sql, p, QStringLiteral("TMPF985SUMINI"), same({"num_sum"}), {}, false);
    });
    rebindDataControl(model_, DataControl::Suministros, loadedStatement(DataControl::Suministros));
}

// ---- Saving ----------------------------------------------------------------------------------

namespace {

// Deletes rows of the declaration in the globals and of no other. `more` narrows this further but
// must carry no marks of its own, because only the key's values are bound.
void deleteDeclarationRows(Database& db, const QString& table, const QString& more = QString()) {
    db.exec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + kFilter + more,
            key(), ExecMode::FailOnError);
}

}  // namespace

// The period bounds are strict: > "200205" begins with 200206, > "200209" with 200210, > "200312"
// with 200401. Where a question is answered other than Si the stored rows are deleted, so rows
// still in the working table are not saved. A declaration opened from history is not written.
void DetailLists::GrabarListas() {
    if (gbHistorico) return;
    const Answers& a = model_.answers;
    if (gsPeriodo > QLatin1String("200205")) {
        if (a.optClientes.is(Si))
            GrabarGrilla();
        else
            BorroGrilla();
    }
    if (gsPeriodo > QLatin1String("200209")) {
        if (a.optProveedor.is(Si))
            GrabarGrillaPER();
        else
            BorroGrillaPER();
    }
    // From 202003 the save of the boxes writes box 336's rows itself.
    if (gsPeriodo < QLatin1String("202003")) BorroGrilla336();
    // No question governs the supply numbers: what the working table holds replaces the stored
    // rows, down to none.
    if (gsPeriodo > QLatin1String("200312")) GrabarGrillaSum();
}

void DetailLists::GrabarListasFin() {
    if (gbHistorico) return;
    if (gsPeriodo >= QLatin1String("200602")) {
        if (model_.answers.optTercera.is(Si))
            GrabarGrillaTercera();
        else
            BorroGrillaTercera();
    }
}

namespace {

// The parts are joined with a bar so that different splits cannot meet: series "1" and number "23"
// give 1|23, "12" and "3" give 12|3. Upper case makes header and payment match whatever their
// letter case.
QString voucherKey(const QString& ruc, const QString& serie, const QString& numero) {
    return ruc.toUpper() + QLatin1Char('|') + serie.toUpper() + QLatin1Char('|') + numero.toUpper();
}

// The payment-voucher count of every header at once: the count CalDet
// gives for one header, read in one pass for the whole list.
QHash<QString, int> voucherCounts(Database& db, const QString& table, const QString& kind) {
    // A voucher without payments has no group and so no entry here, which setVoucherCount reads as
    // 0. The marks are filled in the order key, then kind.
    QHash<QString, int> counts;
    RawQuery rs(db,
                QStringLiteral("SELECT num_doc_ret, num_serie_cr, num_cr, count(*) FROM ") + table +
                    QStringLiteral(" WHERE ") + kFilter +
                    QStringLiteral(" and tip_retencion=? and tip_doc_ret=6"
                                   " GROUP BY num_doc_ret, num_serie_cr, num_cr"),
                key() << kind);
    while (rs.next())
        counts[voucherKey(RawQuery::asText(rs.value(0)), RawQuery::asText(rs.value(1)),
                          RawQuery::asText(rs.value(2)))] =
            static_cast<int>(rs.value(3).toLongLong());
    return counts;
}

void setVoucherCount(RowWriter& row, const RawQuery& src, const QHash<QString, int>& counts) {
    row.set(QStringLiteral("ctd_cp"),
            QString::number(counts.value(voucherKey(src.text(QStringLiteral("num_doc_ret")),
                                                    src.text(QStringLiteral("num_serie_cr")),
                                                    src.text(QStringLiteral("num_cr"))))));
}

}  // namespace

// Headers go by kind 'R', payments go without that condition; a list that could not be loaded
// keeps its stored rows.
void DetailLists::BorroGrilla() {
    if (gbHistorico || loadFailed(LoadedList::Retenciones)) return;
    deleteDeclarationRows(db_, QStringLiteral("F985RETCAB"),
                          QStringLiteral(" and tip_retencion='R'"));
    deleteDeclarationRows(db_, QStringLiteral("F985RETDET"));
}

// Replaces the stored rows by deleting and inserting. No transaction is begun here: the caller's
// must surround the save, so that an insert that fails brings the deleted rows back.
void DetailLists::GrabarGrilla() {
    if (gbHistorico || loadFailed(LoadedList::Retenciones)) return;
    deleteDeclarationRows(db_, QStringLiteral("F985RETCAB"),
                          QStringLiteral(" and tip_retencion='R'"));
    // The counts are read once, when the lambda is made, before the first header is written; each
    // header then takes its number from them and not from the working ctd_cp.
    copyRows(
        db_, QStringLiteral("SELECT * FROM TMPF985RETCAB WHERE tip_retencion='R'"), {},
        QStringLiteral("F985RETCAB"), same(kVoucherColumns),
        [counts = voucherCounts(db_, QStringLiteral("TMPF985RETDET"), QStringLiteral("R"))](
            RowWriter& row, const RawQuery& src) { setVoucherCount(row, src, counts); },
        true);
    deleteDeclarationRows(db_, QStringLiteral("F985RETDET"));
    copyRows(db_, QStringLiteral("SELECT * FROM TMPF985RETDET"), {}, QStringLiteral("F985RETDET"),
             same(kPaymentColumns), {}, true);
}

namespace {

// The three perception tables are saved together: a list loaded in part
// keeps them all.
bool perceptionsKept(const DetailLists& l) {
    return gbHistorico || l.loadFailed(LoadedList::Percepciones) ||
           l.loadFailed(LoadedList::VentasInternas);
}

}  // namespace

void DetailLists::BorroGrillaPER() {
    if (perceptionsKept(*this)) return;
    deleteDeclarationRows(db_, QStringLiteral("F985PERCAB"));
    deleteDeclarationRows(db_, QStringLiteral("F985PEVEIN"));
    deleteDeclarationRows(db_, QStringLiteral("F985PERDET"));
}

// Splits one working table into two permanent ones by tipo. The period is tested again although
// GrabarListas tests it too, which covers a direct call. The caller's transaction is what holds
// the three tables together.
void DetailLists::GrabarGrillaPER() {
    if (perceptionsKept(*this) || gsPeriodo <= QLatin1String("200209")) return;
    deleteDeclarationRows(db_, QStringLiteral("F985PERCAB"));
    copyRows(
        db_, QStringLiteral("SELECT * FROM TMPF985PERCAB WHERE tip_retencion='P' and tipo='1'"), {},
        QStringLiteral("F985PERCAB"), same(kVoucherColumns),
        [counts = voucherCounts(db_, QStringLiteral("TMPF985PERDET"), QStringLiteral("P"))](
            RowWriter& row, const RawQuery& src) { setVoucherCount(row, src, counts); },
        true);
    deleteDeclarationRows(db_, QStringLiteral("F985PERDET"));
    copyRows(db_, QStringLiteral("SELECT * FROM TMPF985PERDET WHERE tip_retencion='P'"), {},
             QStringLiteral("F985PERDET"), same(kPaymentColumns), {}, true);
    deleteDeclarationRows(db_, QStringLiteral("F985PEVEIN"));
    auto map = same(kVoucherColumns);
    map.append({QStringLiteral("tip_cp"), QStringLiteral("tip_com")});
    copyRows(db_,
             QStringLiteral("SELECT * FROM TMPF985PERCAB WHERE tip_retencion='P' and tipo='2'"), {},
             QStringLiteral("F985PEVEIN"), map, {}, true);
}

void DetailLists::BorroGrillaTercera() {
    if (gbHistorico || loadFailed(LoadedList::Tercera)) return;
    deleteDeclarationRows(db_, QStringLiteral("F985RETLIQ"),
                          QStringLiteral(" and tip_retencion='R'"));
}

// The same replacement as GrabarGrilla, without payments or a count; tip_cp goes back as the
// working table has it.
void DetailLists::GrabarGrillaTercera() {
    if (gbHistorico || loadFailed(LoadedList::Tercera)) return;
    deleteDeclarationRows(db_, QStringLiteral("F985RETLIQ"),
                          QStringLiteral(" and tip_retencion='R'"));
    copyRows(db_, QStringLiteral("SELECT * FROM TMPF985RETLIQ WHERE tip_retencion='R'"), {},
             QStringLiteral("F985RETLIQ"), same(QStringList(kVoucherColumns) << "tip_cp"), {},
             true);
}

void DetailLists::GrabarGrillaSum() {
    if (gbHistorico || loadFailed(LoadedList::Suministros)) return;
    deleteDeclarationRows(db_, QStringLiteral("F985SUMINI"));
    copyRows(db_, QStringLiteral("SELECT * FROM TMPF985SUMINI"), {}, QStringLiteral("F985SUMINI"),
             same({"num_sum"}), {}, true);
}

void DetailLists::BorroGrilla336() {
    if (gbHistorico || loadFailed(LoadedList::Pagos336)) return;
    deleteDeclarationRows(db_, QStringLiteral("F985PAGCTAEX"));
}

// Counts the payments of one voucher of kind 'R' in the working table. After the key the values go
// in the order of the marks: ruc, series, number. CalDetPER does the same for kind 'P'.
int DetailLists::CalDet(const QString& ruc, const QString& serie, const QString& numero) {
    return count(QStringLiteral("SELECT count(*) as TotReg FROM TMPF985RETDET WHERE ") + kFilter +
                     QStringLiteral(" and tip_retencion='R' and tip_doc_ret=6 and num_doc_ret=?"
                                    " and num_serie_cr=? and num_cr=?"),
                 key() << ruc << serie << numero);
}

int DetailLists::CalDetPER(const QString& ruc, const QString& serie, const QString& numero) {
    return count(QStringLiteral("SELECT count(*) as TotReg FROM TMPF985PERDET WHERE ") + kFilter +
                     QStringLiteral(" and tip_retencion='P' and tip_doc_ret=6 and num_doc_ret=?"
                                    " and num_serie_cr=? and num_cr=?"),
                 key() << ruc << serie << numero);
}

// ---- Fee receipts --------------------------------------------------------------------------

namespace {

// The columns of a working receipt that its save reads, by their names in
// lower case.
enum ReceiptColumn {
    // The order is used: Graba_detalle copies NumSer to TipRetencion as one range, so a column
    // placed between them is copied unchanged, while those after the range are handled one by one.
    // kReceiptColumns, last, is the number of columns, and kReceiptNames must follow the same
    // order.
    NumSer,
    NumRec,
    MtoRec,
    PorRta,
    MtoRta,
    PorIes,
    MtoIes,
    IndRta,
    TipDocRet,
    TipRetencion,
    FecEmi,
    IndIes,
    NumFor,
    NumDocRet,
    kReceiptColumns
};
const QString kReceiptNames[kReceiptColumns] = {
    QStringLiteral("num_ser"),       QStringLiteral("num_rec"),    QStringLiteral("mto_rec"),
    QStringLiteral("por_rta"),       QStringLiteral("mto_rta"),    QStringLiteral("por_ies"),
    QStringLiteral("mto_ies"),       QStringLiteral("ind_rta"),    QStringLiteral("tip_doc_ret"),
    QStringLiteral("tip_retencion"), QStringLiteral("fec_emi"),    QStringLiteral("ind_ies"),
    QStringLiteral("num_for"),       QStringLiteral("num_doc_ret")};

// A working receipt: those columns' values (Null for a column the table
// lacks).
using ReceiptRow = std::array<QVariant, kReceiptColumns>;
// The working receipts of one worker and kind, in table order.
using ReceiptRows = QList<ReceiptRow>;

// Reads the receipts of a query, row after row.
class ReceiptReader {
public:
    // Positions are found once per query; a column the table lacks gets -1 and reads as Null
    // instead of failing. The query must outlive the reader, which keeps a reference to it.
    explicit ReceiptReader(const RawQuery& q) : q_(q) {
        for (int c = 0; c < kReceiptColumns; ++c) at_[c] = q.find(kReceiptNames[c]);
    }
    ReceiptRow row() const {
        ReceiptRow r;
        for (int c = 0; c < kReceiptColumns; ++c)
            if (at_[c] >= 0) r[c] = q_.value(at_[c]);
        return r;
    }

private:
    const RawQuery& q_;
    int at_[kReceiptColumns];
};
// Groups receipts by worker, document type and kind. The type is compared as a number, so a text
// "6" and the number 6 meet: worker 20100 with type 6 gives 20100|6|R, or 20100|6|D for the
// receipts of kind D.
QString workerKey(const QString& ruc, double tipDoc, bool boardFees) {
    return ruc.toUpper() + QLatin1Char('|') + platform::valueText(tipDoc) +
           (boardFees ? QStringLiteral("|D") : QStringLiteral("|R"));
}

// Set while Graba_Rta runs: the receipts read once, by worker and kind.
QHash<QString, ReceiptRows>* gReceipts = nullptr;
// Also set by Graba_Rta, so that one prepared insert serves the receipts of all the workers; null
// when Graba_detalle is called alone.
RowWriter* gReceiptWriter = nullptr;

}  // namespace

// Rewrites the fee tables: headers from TMPF985RDCAB, one worker after another, and each worker's
// receipts through Graba_detalle. The stored rows are deleted before the two early returns, so a
// declaration without workers, or a rectification in which item 2 is not ticked, ends with both
// tables empty. As in the other saves, the caller's transaction must surround it.
void DetailLists::Graba_Rta() {
    if (gbHistorico) return;
    const int headers = count(QStringLiteral("Select count(*) As nReg from TMPF985RDCAB "), {});
    deleteDeclarationRows(db_, QStringLiteral("F985RDCAB"));
    deleteDeclarationRows(db_, QStringLiteral("F985RDDET"));
    if (headers == 0) return;
    if (model_.answers.OptRectifica.is(Si) && !model_.answers.chkConcepto.ticked(2)) return;

    // The receipts are read into memory in one pass and grouped, in place of one query for each
    // worker. The inner braces close the reading statement before the writing starts.
    QHash<QString, ReceiptRows> receipts;
    {
        RawQuery det(db_, QStringLiteral("SELECT * FROM TMPF985RDDET ORDER BY rowid"));
        const ReceiptReader reader(det);
        while (det.next()) {
            const QVariant kind = det.value(QStringLiteral("tip_retencion"));
            if (kind.isNull()) continue;  // neither "<>'D'" nor "='D'" holds for Null
            // Splits the receipts as the conditions ='D' and <>'D' of Graba_detalle's own query
            // do, here in any letter case: a kind other than D falls in the group of R.
            const bool d = kind.toString().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
            receipts[workerKey(det.text(QStringLiteral("num_doc_ret")),
                               valueOf(det.value(QStringLiteral("tip_doc_ret"))), d)]
                .append(reader.row());
        }
    }
    RowWriter receiptWriter(db_, QStringLiteral("F985RDDET"));
    gReceipts = &receipts;
    gReceiptWriter = &receiptWriter;
    // Runs on every way out, an exception included, because the two globals point to locals of
    // this method. Being declared after those locals it is destroyed first, so the pointers are
    // cleared while their targets still live.
    struct Reset {
        ~Reset() {
            gReceipts = nullptr;
            gReceiptWriter = nullptr;
        }
    } reset;

    RawQuery cab(db_, QStringLiteral("SELECT * FROM TMPF985RDCAB ORDER BY rowid"));
    RowWriter row(db_, QStringLiteral("F985RDCAB"));
    const platform::Utilitario* util = platform::goUtilitario();
    while (cab.next()) {
        const QString ruc = cab.text(QStringLiteral("num_doc_ret"));
        const QString kind = cab.text(QStringLiteral("Tip_Retencion"));
        const QString tipDoc = cab.text(QStringLiteral("tip_doc_ret"));
        row.clear();
        row.setKey();
        row.set(QStringLiteral("num_doc_ret"), ruc);
        row.set(QStringLiteral("tip_retencion"), kind);
        row.set(QStringLiteral("tip_doc_ret"), cab.value(QStringLiteral("tip_doc_ret")));
        row.set(QStringLiteral("Apellido_p"), cab.value(QStringLiteral("Des_Pat")));
        row.set(QStringLiteral("Apellido_m"), cab.value(QStringLiteral("Des_Mat")));
        const QString first = cab.text(QStringLiteral("Des_No1"));
        // A blank first name is stored as a single space, not as an empty text or Null.
        row.set(QStringLiteral("Nombre_1"), platform::trimBlanks(first).isEmpty()
                                                ? QVariant(QStringLiteral(" "))
                                                : QVariant(first));
        row.set(QStringLiteral("nombre_2"), cab.value(QStringLiteral("Des_No2")));
        row.set(QStringLiteral("mto_otros"), 0);
        row.set(QStringLiteral("ruc_estado"), util->ValidaRuc(ruc) ? 1 : 0);
        row.set(QStringLiteral("ind_domicilio"), kind == QLatin1String("D")
                                                     ? cab.value(QStringLiteral("ind_domicilio"))
                                                     : QVariant(0));
        // Must come before the totals: it writes the worker's receipts and leaves their sums in
        // recibos or dietas, which the header takes next. The header is thus inserted after its
        // receipts.
        Graba_detalle(ruc, kind, tipDoc);
        const Totals& t = kind == QLatin1String("R") ? recibos : dietas;
        row.set(QStringLiteral("ctd_recib"), t.ctd);
        row.set(QStringLiteral("mto_renta"), t.renta);
        row.set(QStringLiteral("mto_ret_rta"), t.retRta);
        row.set(QStringLiteral("mto_ret_fon"), t.retFon);
        row.setCode(checkCodeCount(QStringLiteral("F985RDCAB")));
        row.insert();
    }
}

// Writes one worker's receipts and sums them. Under Graba_Rta the rows come from its map and go
// through its writer; called alone, the method queries the worker's rows itself and makes a writer
// of its own.
void DetailLists::Graba_detalle(const QString& sRuc1, const QString& sIndArt331,
                                const QString& sTipDoc1) {
    // Both are zeroed at each call, so afterwards they hold this worker's sums and nothing from
    // the one before.
    recibos = Totals{};
    dietas = Totals{};
    const bool boardFees = sIndArt331 != QLatin1String("R");
    ReceiptRows rows;
    if (gReceipts) {
        rows = gReceipts->value(workerKey(sRuc1, platform::vb::Val(sTipDoc1), boardFees));
    } else {
        RawQuery det(
            db_,
            QStringLiteral("SELECT * FROM TMPF985RDDET WHERE num_doc_ret=? and tip_doc_ret=?") +
                (boardFees ? QStringLiteral(" and tip_retencion='D'")
                           : QStringLiteral(" and tip_retencion<>'D'")) +
                QStringLiteral(" ORDER BY rowid"),
            {sRuc1, platform::vb::Val(sTipDoc1)});
        const ReceiptReader reader(det);
        while (det.next()) rows.append(reader.row());
    }
    // mto_ies is summed up to period 200411. From 200412 on ind_ies is written as '0' and retFon
    // stays 0, though por_ies and mto_ies are still copied as they stand.
    const bool ies = gsPeriodo < QLatin1String("200412");
    Totals& t = sIndArt331 == QLatin1String("D") ? dietas : recibos;
    std::optional<RowWriter> own;
    if (!gReceiptWriter) own.emplace(db_, QStringLiteral("F985RDDET"));
    RowWriter& out = gReceiptWriter ? *gReceiptWriter : *own;
    // The places of the receipt's columns in the writer, found at the first
    // receipt.
    int at[kReceiptColumns];
    bool placed = false;
    const int codeCount = checkCodeCount(QStringLiteral("F985RDDET"));
    for (const ReceiptRow& r : rows) {
        gbErrorBase = true;
        out.clear();
        out.setKey();
        if (!placed) {
            at[NumDocRet] = out.indexOf(kReceiptNames[NumDocRet]);
            for (int c = NumSer; c <= TipRetencion; ++c) at[c] = out.indexOf(kReceiptNames[c]);
            at[FecEmi] = out.indexOf(kReceiptNames[FecEmi]);
            at[IndIes] = out.indexOf(kReceiptNames[IndIes]);
            placed = true;
        }
        out.setAt(at[NumDocRet], sRuc1);
        for (int c = NumSer; c <= TipRetencion; ++c) out.setAt(at[c], r[c]);
        // The working date, as the date it is (stored form).
        out.setAt(at[FecEmi], r[FecEmi]);
        out.setAt(at[IndIes], ies ? r[IndIes] : QVariant(QStringLiteral("0")));
        const QVariant& numFor = r[NumFor];
        // Set only when it holds something; a blank number stays Null from clear().
        if (!platform::trimBlanks(numFor.toString()).isEmpty())
            out.set(kReceiptNames[NumFor], numFor);
        out.setCode(codeCount);
        out.insert();
        // The sums come after the insert, so a Null amount raises error 94 with the row already
        // written, and the caller's transaction has to undo it. mto_ies is held to this only where
        // it is summed.
        t.renta = addAmount(t.renta, r[MtoRec]);
        t.retRta = addAmount(t.retRta, r[MtoRta]);
        if (ies) t.retFon = addAmount(t.retFon, r[MtoIes]);
        t.ctd += 1;
    }
}

int DetailLists::workerCount() {
    return count(QStringLiteral("SELECT count(*) FROM TMPF985RDCAB"), {});
}

// Works out the six fee boxes from the working receipts: 320, 321 and 540 take mto_rec, mto_rta
// and mto_ies of the receipts not of kind D; 547, 322 and 541 take the same three of those that
// are. Without workers all six are emptied.
void DetailLists::Suma_Montos() {
    // Read first, shown once the action in course stands: boxes written
    // for rows that are then given up would show what no table holds.
    std::vector<std::pair<int, QString>> texts;
    try {
        if (workerCount() == 0) {
            for (int n : {320, 321, 540, 322, 541, 547}) texts.emplace_back(n, QString());
        } else {
            const bool ies = gsPeriodo < QLatin1String("200412");
            struct Sums {
                bool any = false;
                double rec = 0, rta = 0, ies = 0;
            };
            auto sums = [this](const QString& where) {
                Sums s;
                // Counted apart because a sum over no rows comes as one row of Nulls, which
                // valueOf turns into 0: `any` tells a box that must be empty from a true total of
                // 0.
                s.any = count(QStringLiteral("Select count(*) As nReg from TMPF985RDDET ") + where,
                              {}) > 0;
                Recordset rs = Recordset::openSnapshot(
                    db_,
                    QStringLiteral("Select Sum(mto_rec) As nMto_Rec, Sum(Mto_Rta) as "
                                   "nMto_Rta,  Sum( Mto_IES ) As nMto_IES from TMPF985RDDET ") +
                        where);
                if (!rs.isEmpty()) {
                    s.rec = valueOf(rs.value(0));
                    s.rta = valueOf(rs.value(1));
                    s.ies = valueOf(rs.value(2));
                }
                return s;
            };
            const Sums r = sums(QStringLiteral(" where  tip_retencion<>'D' "));
            const Sums d = sums(QStringLiteral(" where  tip_retencion='D' "));
            auto fmt = [](double v) { return platform::vb::Format(v, kFeeBox); };
            if (r.any) {
                texts.emplace_back(320, fmt(r.rec));
                texts.emplace_back(321, fmt(r.rta));
                texts.emplace_back(540, ies ? fmt(r.ies) : QString());
            } else {
                for (int n : {320, 321, 540}) texts.emplace_back(n, QString());
            }
            if (d.any) {
                texts.emplace_back(322, fmt(d.rta));
                texts.emplace_back(541, ies ? fmt(d.ies) : QString());
                texts.emplace_back(547, fmt(d.rec));
            } else {
                for (int n : {322, 541, 547}) texts.emplace_back(n, QString());
            }
        }
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    // The texts and the model's address are captured by value, since the step may run after this
    // method has returned. The model must still live then.
    onActionDone([model = &model_, texts] {
        for (const auto& [n, text] : texts) model->setText(n, text);
    });
}

// The question comes before the transaction, as no box may wait for the user while one is open.
// True means that the deletion went through; when no worker matches, nothing is deleted and the
// answer is still true.
bool DetailLists::Eliminar(const QString& sRuc, const QString& sInciso, const QString& tipDoc) {
    if (MsgBox(
            QStringLiteral("¿Esta seguro de Eliminar?. Esta información no podrá ser recuperada"),
            platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton1,
            QStringLiteral("Eliminar Registro")) != platform::vbYes)
        return false;
    bool result = false;
    try {
        ListTransaction t(db_);
        QString sql = QStringLiteral(
            "SELECT rowid, tip_doc_ret FROM TMPF985RDCAB WHERE num_doc_ret=? and Tip_Retencion=?");
        QVariantList p{sRuc, sInciso};
        // Without a document type the first worker with this number and kind, by rowid, is taken;
        // the type used to delete the receipts is then read from the row found.
        if (!tipDoc.isEmpty()) {
            sql += QStringLiteral(" and tip_doc_ret=?");
            p << platform::vb::Val(tipDoc);
        }
        Recordset rs =
            Recordset::openSnapshot(db_, sql + QStringLiteral(" ORDER BY rowid LIMIT 1"), p);
        if (!rs.isEmpty()) {
            const QVariant type = rs.value(1);
            db_.exec(QStringLiteral("DELETE FROM TMPF985RDCAB WHERE rowid=?"), {rs.value(0)},
                     ExecMode::FailOnError);
            // Receipts are told apart by series here, not by tip_retencion: 'R' takes those whose
            // series is not 'XXX', any other kind those where it is. ifnull makes a receipt
            // without a series count with 'R'.
            const QString series = sInciso == QLatin1String("R")
                                       ? QStringLiteral(" and ifnull(num_ser,'')<>'XXX'")
                                       : QStringLiteral(" and ifnull(num_ser,'')='XXX'");
            db_.exec(
                QStringLiteral("DELETE FROM TMPF985RDDET WHERE num_doc_ret=? and tip_doc_ret=?") +
                    series,
                {sRuc, type}, ExecMode::FailOnError);
        }
        t.commit();
        result = true;
    } catch (const DbError& e) {
        passToActionGuard(e);
        MsgBox(QStringLiteral("Error : ") + QString::number(e.number()) +
                   QStringLiteral(" Descripción : ") + e.description() + QLatin1Char(' '),
               platform::vbInformation | platform::vbOKOnly, QStringLiteral("Error"));
    }
    // Done after a failure as well, so the grid shows what the table holds; the boxes are worked
    // out again only after a deletion that went through.
    rebindDataControl(model_, DataControl::Trabajadores, QString::fromLatin1(kDtaNewEliminar));
    if (result) Suma_Montos();
    return result;
}

namespace {

// Places 2 and 4, counted from 0, of SELECT * on TMPF985RDDET make the text, so it depends on that
// table's column order. Empty when no row offends.
QString offendingRow(Recordset& rs) {
    if (rs.isEmpty()) return QString();
    rs.moveFirst();
    return rs.text(rs.fields().at(2).name) + QStringLiteral(" Recibo: ") +
           rs.text(rs.fields().at(4).name);
}

}  // namespace

// An empty answer means that nothing was found. The check covers 200101 to 200612; outside it
// nothing is read. The month is characters 5 and 6 of the period, so "200106" gives 6 and takes
// the first branch, which alone uses the limit gsTopeRecibo.
QString DetailLists::ValGrillaAnt() {
    if (gsPeriodo < QLatin1String("200101") || gsPeriodo >= QLatin1String("200701"))
        return QString();
    const int month = gsPeriodo.mid(4, 2).toInt();
    QString sql = QStringLiteral("Select * from TMPF985RDDET where");
    QVariantList p;
    if (month <= 6) {
        sql += QStringLiteral(
            " (trim(num_for)<>'' or (mto_rec>? and (ind_rta='0' or ind_ies='0')) and "
            "tip_retencion='R')");
        p << platform::vb::Val(gsTopeRecibo);
    } else {
        sql += QStringLiteral(" (trim(num_for)<>'' and tip_retencion='R')");
    }
    Recordset rs = Recordset::openSnapshot(db_, sql + QStringLiteral(" ORDER BY rowid"), p);
    return offendingRow(rs);
}

// True when the query finds no row. For 202003 a receipt of kind R dated April 2020 is found (same
// year, 4 > 3), one of March 2020 is not. The period is bound three times, once for each mark.
bool DetailLists::ValGrillaRec() {
    Recordset rs = Recordset::openSnapshot(
        db_,
        QStringLiteral("Select * from TMPF985RDDET where Year(Fec_Emi)>val(mid(?,1,4)) or "
                       " (Year(Fec_Emi)=val(mid(?,1,4)) and val(month(fec_emi))>val(mid(?,5,2)))"
                       " and tip_retencion='R'"),
        {gsPeriodo, gsPeriodo, gsPeriodo});
    return rs.isEmpty();
}

// Two checks, chosen by period. Before 200412 a receipt offends when its por_ies is neither Null,
// 0 nor the rate in force; from then on when it has an ind_ies that is not blank together with a
// por_ies. The answer names the first such receipt by rowid.
QString DetailLists::ValTasaAnt() {
    QString result;
    try {
        Recordset rs = [&] {
            if (gsPeriodo < QLatin1String("200412")) {
                const QString rate = platform::trimBlanks(
                    TasaVigente(QStringLiteral("050802"), QStringLiteral("804")));
                // Without a rate there is nothing to compare with: this query gives one column and
                // no row, and the test on the column count below then skips offendingRow, which
                // reads place 4.
                if (rate.isEmpty())
                    return Recordset::openSnapshot(db_, QStringLiteral("SELECT 1 WHERE 0"));
                // The rate is brought to the scale of por_ies by the factor 100. Rounding removes
                // what the multiplication adds: 0.07 * 100 gives 7.000000000000001 in a double,
                // which would differ from a stored 7.
                const double value = platform::vb::RoundHalfAway(platform::vb::Val(rate) * 100, 4);
                return Recordset::openSnapshot(
                    db_,
                    QStringLiteral("Select * from TMPF985RDDET where not por_ies is null and"
                                   " val(por_ies)<>? and val(por_ies)<>0 ORDER BY rowid"),
                    {value});
            }
            return Recordset::openSnapshot(
                db_, QStringLiteral("Select * from TMPF985RDDET where  trim(ind_ies)<>'' and not "
                                    "por_ies is null ORDER BY rowid"));
        }();
        if (rs.fieldCount() > 4) result = offendingRow(rs);
    } catch (const DbError& e) {
        // A check that cannot run must not read as passed silently.
        showDbError(e);
    }
    return result;
}

// ---- Counts and totals ---------------------------------------------------------------------

bool DetailLists::MontoCero(const QString& sTipo) {
    try {
        const QString table = sTipo == QLatin1String("P") ? QStringLiteral("TMPF985PERCAB")
                                                          : QStringLiteral("TMPF985RETCAB");
        return count(QStringLiteral("Select COUNT(*) as TotCero from ") + table +
                         QStringLiteral(" WHERE val(MTO_IMP_CR)=0"),
                     {}) > 0;
    } catch (const DbError& e) {
        passToActionGuard(e);
        // Outside an action, a check that cannot be read answers as if an amount of zero were
        // there.
        return true;
    }
}

// Counts for the taxpayer and period the caller names; the form alone comes from the globals. The
// table name has to be joined to the statement as text, since a name cannot be bound, so one that
// is not on the list is refused as a table not found.
int DetailLists::CanTuplas(const QString& sTabla, const QString& periodo, const QString& NumRuc,
                           const QString& sTipo) {
    static const QSet<QString> tables = {
        "TMPF985RETCAB", "TMPF985RETDET",   "TMPF985PERCAB", "TMPF985PERDET", "TMPF985RETLIQ",
        "TMPF985SUMINI", "TMPF985PAGCTAEX", "F985RETCAB",    "F985RETDET",    "F985PERCAB",
        "F985PERDET",    "F985PEVEIN",      "F985RETLIQ",    "F985SUMINI",    "F985PAGCTAEX"};
    const QString table = sTabla.trimmed().toUpper();
    if (!tables.contains(table))
        throw DbError(platform::dberr::InputTableNotFound,
                      platform::genericErrorText(platform::dberr::InputTableNotFound));
    QString sql = QStringLiteral("SELECT count(*) as TotReg FROM ") + table +
                  QStringLiteral(" WHERE ") + kFilter;
    QVariantList p{NumRuc, periodo, gsFormulario};
    // A blank kind leaves the condition out; one that is given needs a table with a tipo column.
    if (!platform::trimBlanks(sTipo).isEmpty()) {
        sql += QStringLiteral(" and tipo=?");
        p << sTipo;
    }
    return count(sql, p);
}

QString excessPaymentsTotal(platform::Database& db) {
    const QVariant total = db.scalar(
        QStringLiteral("SELECT sum(val(mto_pago)) as total FROM TMPF985PAGCTAEX WHERE ") + kFilter,
        key());
    // A sum over no rows is Null and gives an empty text, kept apart from a total of 0.
    if (total.isNull()) return {};
    return platform::vb::Format(total.toDouble(), QStringLiteral("##,###,###,###,##0"));
}

QString DetailLists::excessPaymentsTotal() {
    // A list that was refused has no total to show: the working table lacks its rows.
    if (loadFailed(LoadedList::Pagos336)) return {};
    return details::excessPaymentsTotal(db_);
}

// This count and the two after it go by the declaration key and document type 6, while labelCount
// takes every row of the kind in the working table.
int DetailLists::CanComprobantes() {
    return count(QStringLiteral("SELECT count(*) as TotReg FROM TMPF985RETCAB WHERE ") + kFilter +
                     QStringLiteral(" and tip_retencion='R' and tip_doc_ret=6"),
                 key());
}

int DetailLists::CanComprobantesPER() {
    return count(QStringLiteral("SELECT count(*) as TotReg FROM TMPF985PERCAB WHERE ") + kFilter +
                     QStringLiteral(" and tip_retencion='P' and tip_doc_ret=6"),
                 key());
}

int DetailLists::CanComprobantesTercera() {
    return count(QStringLiteral("SELECT count(*) as TotReg FROM TMPF985RETLIQ WHERE ") + kFilter +
                     QStringLiteral(" and tip_retencion='R' and tip_doc_ret=6"),
                 key());
}

QString DetailLists::NumDua() {
    return QString::number(
        count(QStringLiteral("SELECT count(*) as TotReg FROM TMPF985PERCAB WHERE ") + kFilter +
                  QStringLiteral(" and tip_retencion='P' and tip_doc_ret=6 and num_doc_ret=?"),
              key() << core::kRucAdministracion));
}

QString DetailLists::NumSuministros() {
    return QString::number(count(
        QStringLiteral("SELECT count(*) as TotReg FROM TMPF985SUMINI WHERE ") + kFilter, key()));
}

// The figures are read at once and shown once the action in course stands.
void DetailLists::labelTotal(const QString& label, const QString& table, const QString& kind) {
    // The product with 1 makes a number of an amount stored as text before it is summed. No key is
    // used: the rows of the kind are taken from the whole working table.
    const QVariant v = db_.scalar(QStringLiteral("SELECT sum(mto_imp_cr*1) as SumTod FROM ") +
                                      table + QStringLiteral(" where tip_retencion= ?"),
                                  {kind});
    const QString text = v.isNull() ? QString() : platform::vb::Format(v.toDouble(), kLabelTotal);
    onActionDone([m = &model_, label, text] { m->controls.setText(label, text); });
}

void DetailLists::labelCount(const QString& label, const QString& table, const QString& kind) {
    const QString text = countCaption(count(QStringLiteral("SELECT count(*) as TotReg FROM ") +
                                                table + QStringLiteral(" where tip_retencion= ?"),
                                            {kind}));
    onActionDone([m = &model_, label, text] { m->controls.setText(label, text); });
}

// Differs from labelTotal in what an error does: here it is told, or thrown on inside an action,
// and the box keeps its text, while the labels let it go straight up to the caller.
void DetailLists::boxTotal(int box, const QString& table, const QString& kind) {
    QString text;
    try {
        const QVariant v = db_.scalar(QStringLiteral("SELECT sum(mto_imp_cr*1) as SumTod FROM ") +
                                          table + QStringLiteral(" where tip_retencion= ?"),
                                      {kind});
        text = v.isNull() ? QString() : platform::vb::Format(v.toDouble(), kBoxTotal);
    } catch (const DbError& e) {
        showDbError(e);
        return;
    }
    onActionDone([m = &model_, box, text] { m->setText(box, text); });
}

// Run by the opening: totals that could not be read give the opening up,
// never a list shown without them.
void DetailLists::SumaInicio() {
    // The label indexes do not run in step: the perceptions use lblpercepcion(1) but
    // lblregistros(2), the third category lblretencion(1) and lblregistros(1).
    labelTotal(QStringLiteral("lblretencion(0)"), QStringLiteral("tmpf985retcab"), "R");
    labelCount(QStringLiteral("lblregistros(0)"), QStringLiteral("tmpf985retcab"), "R");
    labelTotal(QStringLiteral("lblpercepcion(1)"), QStringLiteral("tmpf985percab"), "P");
    labelCount(QStringLiteral("lblregistros(2)"), QStringLiteral("tmpf985percab"), "P");
    labelTotal(QStringLiteral("lblretencion(1)"), QStringLiteral("tmpf985retLIQ"), "R");
    labelCount(QStringLiteral("lblregistros(1)"), QStringLiteral("tmpf985retLIQ"), "R");
}

void DetailLists::Recalcula179171(int tipo) {
    if (tipo == 0)
        boxTotal(179, QStringLiteral("tmpf985retcab"), QStringLiteral("R"));
    else
        boxTotal(171, QStringLiteral("tmpf985percab"), QStringLiteral("P"));
}

void DetailLists::Recalcula325() {
    // The box written is 326, from the third category list.
    boxTotal(326, QStringLiteral("tmpf985retLIQ"), QStringLiteral("R"));
}

namespace {

// The declaration's supply numbers emptied. Where there is none, nothing
// is run: a delete takes the right to write even when it finds no row, and
// would wait for the other programs' readers (the regime's answers given
// again at each period correction empty what is already empty).
void emptySupplies(Database& db) {
    try {
        // A Null answer means there is no row. An error here is not told unless the user gave up
        // waiting, because the delete below meets the same table.
        if (db.scalar(QStringLiteral("SELECT 1 FROM TMPf985sumini WHERE ") + kFilter, key())
                .isNull())
            return;
    } catch (const DbError& e) {
        // Not readable: the delete says why.
        platform::endActionIfWaitGivenUp(e);
    }
    db.exec(QStringLiteral("Delete From TMPf985sumini where ") + kFilter, key(), ExecMode::Report);
}

}  // namespace

void DetailLists::BorraSuministros() {
    emptySupplies(db_);
    rebindDataControl(model_, DataControl::Suministros,
                      QStringLiteral("SELECT * FROM TMPf985sumini"));
}

// Takes back the answers optAct and optSum together with the supply numbers and box 516. Unlike
// BorraSuministros it does not rebind the supplies' data control.
void DetailLists::BorroRer() {
    model_.answers.optAct.clear();
    model_.answers.optSum.clear();
    emptySupplies(db_);
    model_.setText(516, QString());
}

// ---- Single deletions ----------------------------------------------------------------------

namespace {

// Runs the statements as one unit, in their order. On an error they are all undone and the answer
// is false, unless an action is in course: then the error is thrown on to its guard.
bool deleteInOne(Database& db, const QList<QPair<QString, QVariantList>>& statements) {
    try {
        ListTransaction t(db);
        for (const auto& s : statements) db.exec(s.first, s.second, ExecMode::FailOnError);
        t.commit();
        return true;
    } catch (const DbError& e) {
        executorError(e);
        return false;
    }
}

// Three marks, for ruc, series and number. The values of a statement must follow its marks: the
// key, then any value whose mark stands before this text, then these three.
const QString kVoucherKey =
    QStringLiteral(" and tip_doc_ret=6 and num_doc_ret=? and num_serie_cr=? and num_cr=?");

}  // namespace

// Header and payments go together, so no payment is left without its voucher. TipRet applies to
// the header alone; the payments are of kind 'R'.
bool DetailLists::eliminar_RetPer(const QString& sRuc, const QString& TipRet, const QString& serie,
                                  const QString& numero) {
    return deleteInOne(db_, {{QStringLiteral("DELETE FROM TMPF985RETCAB WHERE ") + kFilter +
                                  QStringLiteral(" and tip_retencion=?") + kVoucherKey,
                              key() << TipRet << sRuc << serie << numero},
                             {QStringLiteral("DELETE FROM TMPF985RETDET WHERE ") + kFilter +
                                  QStringLiteral(" and tip_retencion='R'") + kVoucherKey,
                              key() << sRuc << serie << numero}});
}

bool DetailLists::eliminar_Percepcion(const QString& sRuc, const QString&, const QString& serie,
                                      const QString& numero, const QString& Tipo,
                                      const QString& tipcom) {
    // A voucher of tipo '1' takes its payments in TMPF985PERDET with it. One of another tipo is
    // told by tip_com as well, whose mark stands last, which is why its value is appended last.
    const bool received = Tipo == QLatin1String("1");
    QList<QPair<QString, QVariantList>> statements;
    QVariantList p = key() << sRuc << serie << numero;
    if (!received) p << tipcom;
    statements.append({QStringLiteral("DELETE FROM TMPF985PERCAB WHERE ") + kFilter +
                           QStringLiteral(" and tip_retencion='P'") + kVoucherKey +
                           (received ? QStringLiteral(" and tipo='1'")
                                     : QStringLiteral(" and tipo='2' and tip_com=?")),
                       p});
    if (received)
        statements.append({QStringLiteral("DELETE FROM TMPF985PERDET WHERE ") + kFilter +
                               QStringLiteral(" and tip_retencion='P'") + kVoucherKey,
                           key() << sRuc << serie << numero});
    return deleteInOne(db_, statements);
}

bool DetailLists::eliminar_RetTercera(const QString& sRuc, const QString& TipRet,
                                      const QString& serie, const QString& numero) {
    return deleteInOne(db_, {{QStringLiteral("DELETE FROM TMPF985RETLIQ WHERE ") + kFilter +
                                  QStringLiteral(" and tip_retencion=?") + kVoucherKey,
                              key() << TipRet << sRuc << serie << numero}});
}

bool DetailLists::eliminar_sum(const QString& NumSum) {
    return deleteInOne(db_, {{QStringLiteral("DELETE FROM TMPf985sumini WHERE ") + kFilter +
                                  QStringLiteral(" and num_sum=?"),
                              key() << NumSum}});
}

// ---- Hooks ------------------------------------------------------------------------------------

std::shared_ptr<DetailLists> detailListsOf(const DeclarationModel& model) {
    // Null when no lists were installed for the model or when they are gone; find() keeps the
    // question from adding an entry.
    auto it = installed().find(&model);
    return it == installed().end() ? nullptr : it->second.lock();
}

// The hooks keep a shared pointer, so the lists live as long as those hooks or a pointer the
// caller keeps. They work on the model and the database given here, which must both outlive their
// use.
std::shared_ptr<DetailLists> installDetailListHooks(DeclarationModel& model, Database& db) {
    auto lists = std::make_shared<DetailLists>(model, db);
    // Registered before the hooks are replaced: on a second installation the old lists may lose
    // their last owner below, and their destructor then finds an entry that is alive and leaves
    // it.
    installed()[&model] = lists;
    FormHooks& h = model.hooks;
    std::shared_ptr<DetailLists> l = lists;
    h.CargaTemporales = [l] { l->CargaTemporales(); };
    h.CargaTemporalTercera = [l] { l->CargaTemporalTercera(); };
    h.SumaInicio = [l] { l->SumaInicio(); };
    h.GrabarListas = [l] { l->GrabarListas(); };
    h.GrabarListasFin = [l] { l->GrabarListasFin(); };
    h.Graba_Rta = [l] { l->Graba_Rta(); };
    h.NumDua = [l] { return l->NumDua(); };
    h.NumSuministros = [l] { return l->NumSuministros(); };
    h.CanTuplas = [l](const QString& t, const QString& p, const QString& r, const QString& k) {
        return l->CanTuplas(t, p, r, k);
    };
    h.BorroRer = [l] { l->BorroRer(); };
    h.BorraSuministros = [l] { l->BorraSuministros(); };
    h.Recalcula179171 = [l](int tipo) { l->Recalcula179171(tipo); };
    h.Recalcula325 = [l] { l->Recalcula325(); };
    h.CanComprobantes = [l] { return l->CanComprobantes(); };
    h.CanComprobantesPER = [l] { return l->CanComprobantesPER(); };
    h.CanComprobantesTercera = [l] { return l->CanComprobantesTercera(); };
    h.workerCount = [l] { return l->workerCount(); };
    h.excessPaymentsTotal = [l] { return l->excessPaymentsTotal(); };
    h.MontoCero = [l](const QString& tipo) { return l->MontoCero(tipo); };
    h.ValGrillaRec = [l] { return l->ValGrillaRec(); };
    h.ValGrillaAnt = [l] { return l->ValGrillaAnt(); };
    h.ValTasaAnt = [l] { return l->ValTasaAnt(); };
    // The voucher windows rebind the grids through these; until they fill
    // them, the lists' own statements are requeried.
    DeclarationModel* m = &model;
    // Filled only where empty, so a hook that a window has already set survives an installation.
    // These three capture the model and not the lists, since rebinding needs nothing else.
    if (!h.refrescargrid)
        h.refrescargrid = [m] {
            rebindDataControl(*m, DataControl::Retenciones,
                              loadedStatement(DataControl::Retenciones));
        };
    if (!h.RefrescarGridPER)
        h.RefrescarGridPER = [m] {
            rebindDataControl(*m, DataControl::Percepciones,
                              loadedStatement(DataControl::Percepciones));
        };
    if (!h.refrescargridTercera)
        h.refrescargridTercera = [m] {
            rebindDataControl(*m, DataControl::Tercera, loadedStatement(DataControl::Tercera));
        };
    return lists;
}

}  // namespace declaration::details
