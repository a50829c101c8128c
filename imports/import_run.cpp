#include "imports/import_run.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <optional>
#include <utility>
#include <vector>

#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "imports/error_listing.h"
#include "imports/field_checks.h"
#include "imports/reject_pair.h"
#include "imports/statements.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reports/dispatcher.h"
#include "reports/report_state.h"

namespace imports {

using platform::DbError;
using platform::MsgBox;

namespace {

// A row writer on one table: one prepared INSERT of named columns, each
// value brought to its column's stored form (3163 for a text too long).
// The columns whose value is the same for every row of a run are bound
// once; the statement keeps its values from row to row.
class RowWriter {
public:
    RowWriter(platform::Database& db, const QString& table,
              const QList<QPair<QString, QVariant>>& fixed, const QStringList& names)
        : db_(db) {
        const QList<platform::ColumnDef> all = db.columns(table);
        QStringList columns = names;
        for (const auto& f : fixed) columns << f.first;
        for (const QString& n : columns) {
            auto it = std::find_if(all.begin(), all.end(), [&](const platform::ColumnDef& c) {
                return c.name.compare(n, Qt::CaseInsensitive) == 0;
            });
            if (it == all.end())
                throw DbError(platform::dberr::ItemNotFound,
                              platform::genericErrorText(platform::dberr::ItemNotFound) +
                                  QStringLiteral(" (") + n + QLatin1Char(')'));
            columns_ << *it;
        }
        QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                      columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (");
        for (int i = 0; i < columns.size(); ++i)
            sql += i ? QStringLiteral(",?") : QStringLiteral("?");
        sql::prepare(db, stmt_, sql + QLatin1Char(')'));
        texts_.resize(columns_.size());
        dates_.resize(names.size());
        for (int i = 0; i < fixed.size(); ++i) {
            const int at = names.size() + i;
            bind(at, fixed.at(i).second);
        }
    }

    // One value for each of the names, in their order. Throws DbError
    // (3022 for a key already held).
    void insert(std::initializer_list<QVariant> values) {
        db_.startStatement();
        sqlite3_reset(stmt_.st);
        int i = 0;
        for (const QVariant& v : values) {
            // A day that the row before had in this column is bound already.
            if (v.typeId() == QMetaType::QDate) {
                const QDate day = *static_cast<const QDate*>(v.constData());
                if (day == dates_[i] && day.isValid()) {
                    ++i;
                    continue;
                }
            }
            dates_[i] = QDate();
            bind(i, v);
            if (v.typeId() == QMetaType::QDate) dates_[i] = *static_cast<const QDate*>(v.constData());
            ++i;
        }
        const int rc = sqlite3_step(stmt_.st);
        if (rc != SQLITE_DONE) {
            const DbError e = db_.lastError(rc);
            sqlite3_reset(stmt_.st);
            throw e;
        }
    }

private:
    // A value that is not bound would store a Null in its place: the row
    // fails instead.
    void bind(int at, const QVariant& v) {
        const int rc = platform::bindStored(stmt_.st, at + 1, v, columns_.at(at), texts_[at]);
        if (rc == SQLITE_OK) return;
        const DbError e = db_.lastError(rc);
        sqlite3_reset(stmt_.st);
        throw e;
    }

    platform::Database& db_;
    QList<platform::ColumnDef> columns_;
    sql::Stmt stmt_;
    std::vector<QByteArray> texts_;
    std::vector<QDate> dates_;
};

// ---- The run ---------------------------------------------------------------------------

bool allDigits(const QString& t, int n) {
    if (t.size() != n) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The vouchers of the working table seen so far by agent, series and
// number (EstaEnCab), each with its date and amount as EstaEnCabN joins
// them. A large file brings one for nearly every line, so they stand one
// after another in a single text with a table of hashes over it: a table of
// strings of their own, or one that kept the line's fields alive, made
// every line of a large import slower.
class VoucherTable {
public:
    // The joined date and amount of the voucher; nullopt when not seen.
    std::optional<QStringView> find(const QString& agent, const QString& series,
                                    const QString& number) {
        probe(agent, series, number);
        for (qsizetype e = index_.value(hash_, -1); e >= 0; e = entries_[e].next) {
            const Entry& entry = entries_[e];
            if (entry.value - entry.key == key_.size() &&
                QStringView(chars_).mid(entry.key, key_.size()) == key_)
                return QStringView(chars_).mid(entry.value, entry.valueLength);
        }
        return std::nullopt;
    }
    bool contains(const QString& agent, const QString& series, const QString& number) {
        return find(agent, series, number).has_value();
    }

    // Notes the voucher last looked for, not seen, with its date and amount.
    void add(QStringView date = {}, QStringView amount = {}) {
        Entry entry{chars_.size(), chars_.size() + key_.size(),
                    static_cast<int>(date.size() + amount.size()), index_.value(hash_, -1)};
        chars_ += key_;
        chars_ += date;
        chars_ += amount;
        index_.insert(hash_, static_cast<qsizetype>(entries_.size()));
        entries_.push_back(entry);
    }

private:
    struct Entry {
        qsizetype key;    // where the key starts in chars_
        qsizetype value;  // where the date and amount start, right after the key
        int valueLength;
        qsizetype next;  // the entry seen before with the same hash, or -1
    };

    // The key of a voucher in key_, each part after its length so that no
    // two vouchers share one, and its hash.
    void probe(const QString& agent, const QString& series, const QString& number) {
        key_.resize(0);  // keeps its room
        for (const QString* part : {&agent, &series, &number}) {
            key_ += QChar(static_cast<char16_t>(part->size()));
            key_ += *part;
        }
        hash_ = qHash(QStringView(key_));
    }

    QString chars_;
    std::vector<Entry> entries_;
    QHash<size_t, qsizetype> index_;  // hash -> the last entry with it
    QString key_;
    size_t hash_ = 0;
};

// A date and an amount equal to what EstaEnCabN joined.
bool sameJoined(QStringView joined, QStringView date, QStringView amount) {
    return joined.size() == date.size() + amount.size() && joined.startsWith(date) &&
           joined.endsWith(amount);
}

// A payment-voucher type of two digits, as its number column stores it.
QVariant typeNumber(const QString& t) {
    auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (t.size() == 2 && digit(t.at(0)) && digit(t.at(1)))
        return (t.at(0).unicode() - u'0') * 10 + (t.at(1).unicode() - u'0');
    return t;
}

QString storedDate(const QVariant& v) {
    const QString t = v.toString();
    const QDateTime dt = QDateTime::fromString(t, QLatin1String(platform::kStoredDateFormat));
    return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy")) : t;
}

QString amount2(const QString& t) {
    // A plain amount of up to 13 whole digits and 2 decimals is laid out as
    // the mask lays it out, without the number in between.
    if (plainDecimal(t)) {
        const qsizetype point = t.indexOf(QLatin1Char('.'));
        const qsizetype wholeEnd = point < 0 ? t.size() : point;
        const qsizetype decimals = point < 0 ? 0 : t.size() - point - 1;
        qsizetype first = 0;
        while (first < wholeEnd && t.at(first) == QLatin1Char('0')) ++first;
        if (wholeEnd - first <= 13 && decimals <= 2) {
            QString out = first == wholeEnd ? QStringLiteral("0") : t.mid(first, wholeEnd - first);
            out += QLatin1Char('.');
            if (decimals) out += QStringView(t).mid(point + 1);
            while (out.size() - out.indexOf(QLatin1Char('.')) < 3) out += QLatin1Char('0');
            return out;
        }
    }
    return platform::vb::Format(platform::vb::Val(t), QStringLiteral("###########0.#0"));
}

class Run {
public:
    Run(const ImportRequest& rq)
        : rq_(rq), v_(variant(rq.kind)), db_(*rq.db), st_(rq.state ? *rq.state : ownState_) {}

    ImportResult go();

private:
    void run();
    void loadLookups();
    void writeRows(const LineCheck& lc, const QByteArray& raw, const QString& key);
    void insertCatching(RowWriter& w, std::initializer_list<QVariant> values, const QByteArray& raw,
                        const QString& key, bool& duplicate);
    bool reject(const QByteArray& raw, const QString& key, const QString& code);
    void rollBack();
    void failure(int number, const QString& description);
    void givenUp();
    void rejectFailure(const PairFailure& f);
    QString asideText(bool log, bool err) const;
    void afterCommitFailure(const QString& what, int number, const QString& description,
                            bool waitGivenUp = false);
    bool settlePair();
    bool finish();
    void reached(EndStep step);
    void makeWriters();
    void progress(bool force);
    void closing();
    void say(const QString& text, int style, const QString& title);
    void release();

    const ImportRequest& rq_;
    const Variant& v_;
    platform::Database& db_;
    ImportResult r_;
    CheckContext ctx_;
    CheckState ownState_;
    CheckState& st_;
    QHash<QString, QString> errorTexts_;
    QSet<QString> workers_;  // Not_Seek
    VoucherTable vouchers_;  // EstaEnCab / EstaEnCabN
    std::unique_ptr<RowWriter> header_, detail_;
    // The reject pair, and its lock from before the pair is settled until
    // the run's pair is in place.
    std::unique_ptr<RunPair> pair_;
    // What is to be said once the lock is let go: no box waits on the user
    // while the run holds it.
    struct Said {
        QString text;
        int style;
        QString title;
    };
    QList<Said> held_;
    LineReader reader_;
    QElapsedTimer timer_;
    bool inLinePass_ = false;
    bool aborted_ = false;
    // After the commit a failure undoes nothing: what failed is said, with
    // the rows transferred.
    bool committed_ = false;
    QString afterCommitStep_;
    bool pairAside_ = false;
};

void Run::say(const QString& text, int style, const QString& title) {
    if (pair_ && pair_->held())
        held_.push_back({text, style, title});
    else
        MsgBox(text, style, title);
}

// The pair's lock is let go (a pair written aside for rows that were not
// committed goes first), then what was held back is said, in its order.
void Run::release() {
    if (pair_) pair_->release();
    const QList<Said> said = std::exchange(held_, {});
    for (const Said& s : said) MsgBox(s.text, s.style, s.title);
}

// Nothing of the run stays. A ROLLBACK that fails too is owed: it is made
// before the message shows, or else before the connection's next statement.
void Run::rollBack() {
    if (db_.inTransaction()) try {
            db_.rollback();
        } catch (const DbError&) {
        }
}

void Run::failure(int number, const QString& description) {
    rollBack();
    const TransferError e = Errores_Transferencia(number, description);
    say(e.text, e.style, e.title);
    r_.outcome = ImportOutcome::Failed;
    if (inLinePass_) {
        // Nothing of the run stays, and the labels say so.
        r_.labelsSet = true;
        r_.lblTransferidos = QStringLiteral("0 Importados");
        r_.lblRechazados = QStringLiteral("0 Rechazados");
    }
}

// Nothing of the run stays: the rows roll back, and the pair written aside
// goes when the lock is let go, so the earlier pair stands as it was.
void Run::givenUp() {
    rollBack();
    say(platform::waitGivenUpText(), platform::vbInformation, QStringLiteral("Mensaje"));
    r_.outcome = ImportOutcome::WaitGivenUp;
    if (inLinePass_) {
        r_.labelsSet = true;
        r_.lblTransferidos = QStringLiteral("0 Importados");
        r_.lblRechazados = QStringLiteral("0 Rechazados");
    }
}

void Run::afterCommitFailure(const QString& what, int number, const QString& description,
                             bool waitGivenUp) {
    // The rows are kept: only the step after them was given up.
    if (waitGivenUp) {
        say(QStringLiteral("Los registros fueron transferidos, pero ") + what +
                QStringLiteral("\nOtro programa estaba usando la base de datos y se dejó de "
                               "esperar."),
            platform::vbExclamation, rq_.caption);
        return;
    }
    say(QStringLiteral("Los registros fueron transferidos, pero ") + what +
            QStringLiteral("\nError Tecnico: ") + QString::number(number) + QLatin1Char(' ') +
            description,
        platform::vbExclamation, rq_.caption);
}

void Run::reached(EndStep step) {
    if (rq_.reached) rq_.reached(step);
}

// Before anything else: a pair that a committed run left aside is put in
// place (its rows are in the database); anything else aside is taken away.
bool Run::settlePair() {
    PairFailure f;
    QStringList lost;
    const bool settled = pair_->settle(f, lost);
    if (!settled) rejectFailure(f);
    for (const QString& text : lost) say(text, platform::vbExclamation, rq_.caption);
    return settled;
}

// The end of the line pass, at the end of the file or on Salir: the rows
// and the note of the pair aside are committed together, then the pair is
// put in place and the lock let go. False when the run ended there, its
// message given.
bool Run::finish() {
    PairFailure f;
    if (pair_->started() && !pair_->setAside(f)) {
        rejectFailure(f);
        return false;
    }
    reached(EndStep::PairAside);
    db_.commit();
    inLinePass_ = false;
    committed_ = true;
    reached(EndStep::Committed);
    if (!pair_->started()) {
        release();
        return true;
    }
    QStringList lost;
    const bool placed = pair_->place(f, lost);
    // Where the run's own files stay, told with what kept them there.
    const bool logAside = !placed && pair_->logAside();
    const bool errAside = !placed && pair_->errAside();
    release();
    if (!placed) {
        // It stays aside, and the next run puts it in place; the listing
        // would read the earlier .Err.
        pairAside_ = true;
        if (!f.blocked.isEmpty())
            say(QStringLiteral("Los registros fueron transferidos, pero ") +
                    f.blocked.left(1).toLower() + f.blocked.mid(1) + asideText(logAside, errAside),
                platform::vbExclamation, rq_.caption);
        else
            afterCommitFailure(QStringLiteral("no se pudo reemplazar el Archivo Log ") +
                                   r_.paths.logFile + QLatin1Char('.'),
                               f.number, f.text + asideText(logAside, errAside));
    }
    for (const QString& text : lost) say(text, platform::vbExclamation, rq_.caption);
    return true;
}

// Where the files this run wrote stay aside, for the message after its
// commit: they are put in place by the next import of the declaration.
QString Run::asideText(bool log, bool err) const {
    const QString logAside = r_.paths.logFile + QStringLiteral(".new");
    const QString errAside = r_.paths.errFile + QStringLiteral(".new");
    if (log && err)
        return QStringLiteral(
                   "\nEl Archivo Log y el archivo de errores de esta importación quedaron en ") +
               logAside + QStringLiteral(" y ") + errAside +
               QStringLiteral(
                   ", y la próxima importación de esta declaración los pondrá en su "
                   "lugar.");
    if (log || err)
        return (log ? QStringLiteral("\nEl Archivo Log de esta importación quedó en ") + logAside
                    : QStringLiteral("\nEl archivo de errores de esta importación quedó en ") +
                          errAside) +
               QStringLiteral(
                   ", y la próxima importación de esta declaración lo pondrá en su lugar.");
    return QString();
}

void Run::rejectFailure(const PairFailure& f) {
    rollBack();
    say(f.blocked.isEmpty() ? graboLogFailureText(f.number, f.text, r_.paths.logFile) : f.blocked,
        platform::vbCritical, QStringLiteral("Error"));
    r_.outcome = ImportOutcome::RejectWriteFailed;
    r_.labelsSet = true;
    r_.lblTransferidos = QStringLiteral("0 Importados");
    r_.lblRechazados = QStringLiteral("0 Rechazados");
    aborted_ = true;
}

bool Run::reject(const QByteArray& raw, const QString& key, const QString& code) {
    ++r_.rejected;
    const bool found = errorTexts_.contains(code);
    PairFailure f;
    if (!pair_->write(raw, errLine(v_, key, code, found, errorTexts_.value(code)), f)) {
        rejectFailure(f);
        return false;
    }
    return true;
}

void Run::loadLookups() {
    // Payment-voucher types admitted by the variant.
    int flag = 0;
    if (v_.kind == ImportKind::Percepciones) flag = 65;
    if (v_.kind == ImportKind::PercepcionesPI) flag = 66;
    if (v_.kind == ImportKind::Retenciones) flag = 63;
    if (flag) {
        for (const QVariantList& row :
             sql::rows(db_, QStringLiteral("SELECT Argumento, Funcion FROM PARAM WHERE Numero = ?"),
                       {QStringLiteral("233")}))
            if (row.at(1).toString().mid(flag - 1, 1) == QLatin1String("1"))
                ctx_.types.insert(row.at(0).toString());
    }
    for (const QVariantList& row :
         sql::rows(db_, QStringLiteral("SELECT CodError, DescError FROM ERROR"), {}))
        if (!errorTexts_.contains(row.at(0).toString()))
            errorTexts_.insert(row.at(0).toString(), row.at(1).toString());

    const QVariantList declaration{6, gsRuc, gsPeriodo, gsFormulario};
    const QString where = QStringLiteral(
        " WHERE tip_doc_d = ? AND doc_id_d = ? AND periodo = ? AND formulario = ? AND "
        "tip_retencion = ? AND tip_doc_ret = 6 ORDER BY rowid");
    if (v_.kind == ImportKind::Percepciones || v_.kind == ImportKind::PercepcionesPI) {
        for (const QVariantList& row :
             sql::rows(db_,
                       QStringLiteral("SELECT num_doc_ret, num_serie_cr, num_cr, fec_emision_cr, "
                                      "mto_imp_cr FROM TMPF985PERCAB") +
                           where,
                       declaration + QVariantList{QStringLiteral("P")})) {
            const QString agent = row.at(0).toString(), series = row.at(1).toString(),
                          number = row.at(2).toString();
            if (!vouchers_.contains(agent, series, number))
                vouchers_.add(storedDate(row.at(3)), row.at(4).toString());
        }
    } else if (v_.kind == ImportKind::Retenciones) {
        for (const QVariantList& row : sql::rows(
                 db_,
                 QStringLiteral("SELECT num_doc_ret, num_serie_cr, num_cr FROM TMPF985RETCAB") +
                     where,
                 declaration + QVariantList{QStringLiteral("R")}))
            if (!vouchers_.contains(row.at(0).toString(), row.at(1).toString(),
                                    row.at(2).toString()))
                vouchers_.add();
    } else if (v_.kind == ImportKind::Recibos) {
        for (const QVariantList& row : sql::rows(
                 db_,
                 QStringLiteral("SELECT num_doc_ret FROM TMPF985RDCAB WHERE tip_retencion = ?"),
                 {QStringLiteral("R")}))
            workers_.insert(row.at(0).toString());
        QList<QPair<QString, QString>> rates;
        for (const QVariantList& row :
             sql::rows(db_,
                       QStringLiteral("SELECT Funcion, Argumento FROM PARAM WHERE Numero = ? AND "
                                      "substr(Argumento, 1, 7) = ? ORDER BY rowid"),
                       {QStringLiteral("998"), QStringLiteral("0304020")}))
            rates << qMakePair(row.at(0).toString(), row.at(1).toString());
        if (rates.isEmpty())
            throw DbError(platform::dberr::NoCurrentRecord,
                          platform::genericErrorText(platform::dberr::NoCurrentRecord));
        ctx_.tasaRenta = buscoTasa(rates, gsPeriodo);
        const auto doc = sql::rows(
            db_, QStringLiteral("SELECT Funcion FROM PARAM WHERE Numero = ? AND Argumento = ?"),
            {QStringLiteral("044"), QStringLiteral("6")});
        ctx_.rucRule.found = !doc.isEmpty();
        if (!doc.isEmpty()) {
            const QString f = doc.first().at(0).toString();
            ctx_.rucRule.length = static_cast<int>(platform::vb::Val(f.mid(45, 2)));
            ctx_.rucRule.exact = platform::vb::Val(f.mid(129, 1)) != 0;
            ctx_.rucRule.digitsOnly = platform::vb::Val(f.mid(127, 1)) == 0;
        }
    }
}

// The writers of the variant's tables: the columns that each line fills,
// in the order writeRows gives them, and those of the same value on every
// row of the run.
void Run::makeWriters() {
    using Fixed = QList<QPair<QString, QVariant>>;
    const auto declaration = [](const QString& kind) {
        return Fixed{{"tip_doc_d", 6},        {"doc_id_d", gsRuc},
                     {"periodo", gsPeriodo},  {"formulario", gsFormulario},
                     {"tip_retencion", kind}, {"tip_doc_ret", 6}};
    };
    const QStringList voucher{"num_doc_ret", "num_serie_cr", "num_cr", "fec_emision_cr",
                              "mto_imp_cr"};
    const QStringList payment{"num_doc_ret",  "num_serie_cr", "num_cr",         "tip_cp",
                              "num_serie_cp", "num_cp",       "fec_emision_cp", "mto_imp_cp"};
    const Fixed receipt{{"Tip_Retencion", QStringLiteral("R")},
                        {"tip_doc_ret", QStringLiteral("6")}};
    const QString& head = v_.tables.at(0);
    switch (v_.kind) {
        case ImportKind::Percepciones:
            header_ = std::make_unique<RowWriter>(
                db_, head,
                declaration("P") +
                    Fixed{{"tipo", QStringLiteral("1")}, {"tip_com", QStringLiteral("XX")}},
                voucher);
            detail_ = std::make_unique<RowWriter>(db_, v_.tables.at(1), declaration("P"), payment);
            return;
        case ImportKind::PercepcionesPI:
            header_ = std::make_unique<RowWriter>(
                db_, head, declaration("P") + Fixed{{"tipo", QStringLiteral("2")}},
                QStringList{"num_doc_ret", "tip_com", "num_serie_cr", "num_cr", "fec_emision_cr",
                            "mto_imp_cr"});
            return;
        case ImportKind::Retenciones:
            header_ = std::make_unique<RowWriter>(db_, head, declaration("R"), voucher);
            detail_ = std::make_unique<RowWriter>(db_, v_.tables.at(1), declaration("R"), payment);
            return;
        case ImportKind::Liquidaciones:
            header_ = std::make_unique<RowWriter>(
                db_, head, declaration("R") + Fixed{{"tip_cp", QStringLiteral("04")}}, voucher);
            return;
        case ImportKind::Recibos:
            header_ = std::make_unique<RowWriter>(
                db_, head, receipt,
                QStringList{"num_doc_ret", "Des_Pat", "Des_Mat", "Des_No1", "Des_No2"});
            detail_ = std::make_unique<RowWriter>(
                db_, v_.tables.at(1), receipt,
                QStringList{"num_doc_ret", "num_ser", "num_rec", "fec_emi", "mto_rec", "ind_rta",
                            "por_rta", "mto_rta", "ind_ies", "por_ies", "mto_ies", "num_for"});
            return;
    }
}

void Run::insertCatching(RowWriter& w, std::initializer_list<QVariant> values,
                         const QByteArray& raw, const QString& key, bool& duplicate) {
    try {
        w.insert(values);
    } catch (const DbError& e) {
        if (!Errores_Transferencia(e.number(), e.description()).duplicate) throw;
        // The line moves from the transferred to the rejected count.
        duplicate = true;
        --r_.transferred;
        reject(raw, key, QStringLiteral("0228"));
    }
}

void Run::writeRows(const LineCheck& lc, const QByteArray& raw, const QString& key) {
    const QStringList& f = lc.fields;
    ++r_.transferred;
    bool duplicate = false;
    switch (v_.kind) {
        case ImportKind::Percepciones: {
            const QString amount = amount2(f[4]);
            const std::optional<QStringView> seen = vouchers_.find(f[0], f[1], f[2]);
            if (!seen) {
                insertCatching(*header_, {f[0], f[1], f[2], fieldDate(f[3]), amount}, raw, key,
                               duplicate);
                if (aborted_) return;
                if (!duplicate) vouchers_.add(f[3], amount);
            } else if (!sameJoined(*seen, f[3], amount)) {
                --r_.transferred;
                reject(raw, key, QStringLiteral("0958"));
                return;
            }
            if (duplicate) return;
            insertCatching(*detail_,
                           {f[0], f[1], f[2], typeNumber(f[5]), f[6], f[7], fieldDate(f[8]), f[9]},
                           raw, key, duplicate);
            return;
        }
        case ImportKind::PercepcionesPI: {
            // Passed over, and counted as transferred.
            if (vouchers_.contains(f[0], f[2], f[3])) return;
            const QString amount = amount2(f[5]);
            insertCatching(*header_, {f[0], f[1], f[2], f[3], fieldDate(f[4]), amount}, raw, key,
                           duplicate);
            if (!duplicate && !aborted_) vouchers_.add(f[4], amount);
            return;
        }
        case ImportKind::Retenciones: {
            if (!vouchers_.contains(f[0], f[1], f[2])) {
                insertCatching(*header_, {f[0], f[1], f[2], fieldDate(f[3]), amount2(f[4])}, raw,
                               key, duplicate);
                if (aborted_ || duplicate) return;
                vouchers_.add();
            }
            insertCatching(*detail_,
                           {f[0], f[1], f[2], typeNumber(f[5]), f[6], f[7], fieldDate(f[8]), f[9]},
                           raw, key, duplicate);
            return;
        }
        case ImportKind::Liquidaciones:
            insertCatching(*header_, {f[0], f[1], f[2], fieldDate(f[3]), amount2(f[4])}, raw, key,
                           duplicate);
            return;
        case ImportKind::Recibos: {
            if (!workers_.contains(f[3])) {
                insertCatching(
                    *header_,
                    {f[3], f[4].isEmpty() ? QStringLiteral(" ") : f[4], f[5], f[6], QString()}, raw,
                    key, duplicate);
                if (aborted_) return;
                if (!duplicate) workers_.insert(f[3]);
            }
            const bool renta = st_.gsIndRenta == QLatin1String("1");
            const bool ies = st_.gsIndIes == QLatin1String("1");
            const bool from200412 = gsPeriodo >= QLatin1String("200412");
            const double monto = platform::vb::Val(f[11]);
            QVariant porRta = QStringLiteral("0"), mtoRta = QStringLiteral("0.00");
            if (renta) {
                // An empty rate cannot be multiplied: the run ends (type mismatch).
                if (!isNumber(f[13])) throw DbError(13, platform::genericErrorText(13));
                porRta = f[13];
                mtoRta = monto * platform::vb::Val(f[13]) / 100;
            }
            QVariant porIes = from200412 ? QVariant() : QVariant(QStringLiteral("0"));
            QVariant mtoIes = from200412 ? QVariant() : QVariant(QStringLiteral("0.00"));
            if (ies) {
                porIes = gdTasaIes;
                mtoIes = monto * gdTasaIes / 100;
            }
            bool detailDuplicate = false;
            insertCatching(*detail_,
                           {f[3], f[8], f[9], fieldDate(f[10]), f[11], f[12], porRta, mtoRta, f[14],
                            porIes, mtoIes, f[15]},
                           raw, key, detailDuplicate);
            return;
        }
    }
}

void Run::progress(bool force) {
    if (!rq_.progress) return;
    if (!force && timer_.isValid() && timer_.elapsed() < rq_.progressInterval) return;
    timer_.restart();
    rq_.progress({reader_.position(), reader_.size(), r_.transferred, r_.rejected});
}

void Run::closing() {
    gdNumErrores = r_.rejected;
    afterCommitStep_ = QStringLiteral("no se pudo actualizar la lista de la declaración.");
    if (rq_.closingWork) rq_.closingWork();
    if (pairAside_) return;
    if (r_.rejected == 0) {
        // The path as this system writes it, not with the Windows separator it was built with.
        MsgBox(QStringLiteral("Archivo : ") + platform::nativePath(r_.paths.importFile) +
                   QStringLiteral(" transferido"),
               platform::vbInformation, QStringLiteral("Mensaje"));
        r_.outcome = ImportOutcome::Transferred;
        return;
    }
    r_.outcome = ImportOutcome::TransferredRejects;
    if (const int e = pair_->listedErrError()) {
        // The rows and the pair are kept; only the listing cannot be made.
        MsgBox(v_.questionFirstLine + QStringLiteral("\nVerifique Archivo Log: ") +
                   r_.paths.logFile +
                   QStringLiteral(
                       "\nLos registros fueron transferidos, pero no se puede generar el reporte "
                       "de errores: no se pudo leer el archivo de errores ") +
                   r_.paths.errFile + readFailureCause(e) + QStringLiteral(" (error del sistema ") +
                   QString::number(e) + QStringLiteral(")."),
               platform::vbExclamation, rq_.caption);
        return;
    }
    const int answer =
        MsgBox(v_.questionFirstLine + QStringLiteral("\nVerifique Archivo Log: ") +
                   r_.paths.logFile + QStringLiteral("\n¿Desea Visualizar Reporte de errores?"),
               platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton2,
               QStringLiteral("Confirmar"));
    // Either answer writes and registers the listing; Yes shows it too,
    // when it was written whole (a listing cut short is withdrawn).
    giReporte = 3;
    gsDestino = QStringLiteral("ARCHIVO");
    gyTipoErrores = v_.tipoErrores;
    afterCommitStep_ = QStringLiteral("no se pudo generar el reporte de errores.");
    const QString name =
        RegistraSpool(db_, gsSysUser, v_.reportCode, 6, platform::trimBlanks(gsRuc));
    // gsDirRpt, a separator and the name, as the other listing windows
    // write it.
    gsArchivoRep = QDir(gsDirRpt).filePath(name);
    if (!reports::isReportRegistered(3)) registerImportReports();
    // Made of this run's own rejects, whatever another import has put at
    // the .Err's name since the lock was let go.
    const ListedErrFile own(r_.paths.baseName, pair_->ownErr());
    const bool whole = reports::writeRegisteredReport(db_, r_.paths.baseName);
    if (whole && answer == platform::vbYes && rq_.showReport) rq_.showReport(name);
}

ImportResult Run::go() {
    run();
    release();
    return r_;
}

void Run::run() {
    r_.paths = importPaths(v_, rq_.folder, gsDirRpt, gsFormulario, gsRuc, gsPeriodo);
    // The RUC and the period make file names: only digits may do so.
    if (!allDigits(gsRuc, 11) || !allDigits(gsPeriodo, 6)) {
        MsgBox(!allDigits(gsRuc, 11)
                   ? QStringLiteral("El RUC \"") + gsRuc +
                         QStringLiteral("\" no es válido para nombrar el archivo de importación")
                   : QStringLiteral("El período \"") + gsPeriodo +
                         QStringLiteral("\" no es válido para nombrar el archivo de importación"),
               platform::vbCritical, rq_.caption);
        r_.outcome = ImportOutcome::BadDeclaration;
        return;
    }
    ctx_.ruc = gsRuc;
    ctx_.periodo = gsPeriodo;
    ctx_.today = platform::today();
    ctx_.topeRecibo = gsTopeRecibo;
    // One import at a time acts on the pair, from its settling until its
    // own pair is in place.
    pair_ = std::make_unique<RunPair>(db_, r_.paths, rq_);
    if (!pair_->lock()) {
        MsgBox(pair_->busyText(), platform::vbCritical, rq_.caption);
        r_.outcome = ImportOutcome::PairInUse;
        return;
    }
    try {
        if (!settlePair()) return;
        if (v_.kind == ImportKind::Recibos) {
            const QString ies = TasaVigente(QStringLiteral("050802"), QStringLiteral("804"));
            gdTasaIes = ies.isEmpty() ? 5 : platform::round15(platform::vb::Val(ies) * 100);
            const QString cuarta = TasaVigente(QStringLiteral("030402"), QStringLiteral("803"));
            gdTasaCuarta = cuarta.isEmpty() || gsPeriodo < QLatin1String("199901")
                               ? 10
                               : platform::round15(platform::vb::Val(cuarta) * 100);
        }
        gdNumErrores = 0;
        if (rq_.folder.isEmpty()) throw DbError(5, platform::genericErrorText(5));
        loadLookups();

        // The shape pass: the field count decides first, then the closing "|".
        const QString path = platform::nativePath(r_.paths.importFile);
        if (!reader_.open(path)) {
            const bool missing = !QFileInfo::exists(path);
            throw DbError(missing ? 53 : 70, platform::genericErrorText(missing ? 53 : 70));
        }
        QByteArray raw;
        const ShapeCheck shape = shapePass(v_, reader_);
        reader_.close();
        const bool counts = shape.counts, ends = shape.ends;
        if (!counts) {
            say(QStringLiteral("El archivo de importación no tiene el número de campos correctos"),
                platform::vbCritical, rq_.caption);
            r_.outcome = ImportOutcome::FieldCountRefused;
            r_.labelsSet = true;
            r_.lblTransferidos = kLabelTransferidosInicial;
            r_.lblRechazados = kLabelRechazadosInicial;
            return;
        }
        if (!ends) {
            say(QStringLiteral("Cada línea del archivo debe terminar con el separador |"),
                platform::vbCritical, v_.separatorTitle);
            r_.outcome = ImportOutcome::SeparatorRefused;
            return;
        }

        // What stands at the pair's names is learned before the line pass
        // takes the database; anything there that the pair could not
        // replace, or that cannot be read, stops the run at its first
        // reject, and no row of it stays.
        pair_->survey();

        // The line pass, one transaction.
        if (!reader_.open(path)) throw DbError(70, platform::genericErrorText(70));
        db_.beginTransaction();
        inLinePass_ = true;
        makeWriters();
        timer_.start();
        QString key;
        // The labels give the counts after the last line done.
        bool lineDone = false;
        auto countLabels = [&] {
            if (!lineDone) return;
            r_.labelsSet = true;
            r_.lblTransferidos = QString::number(r_.transferred) + QStringLiteral(" Transferidos");
            r_.lblRechazados = QString::number(r_.rejected) + QStringLiteral(" Rechazados");
        };
        while (true) {
            if (rq_.cancelled && rq_.cancelled()) {
                countLabels();
                // Salir: the lines done stay, with their rejects.
                if (finish()) r_.outcome = ImportOutcome::Cancelled;
                return;
            }
            if (!reader_.next(raw)) break;
            const QString line = platform::fromCp1252(raw);
            if (line.contains(QLatin1Char('|'))) {
                if (v_.kind == ImportKind::Recibos) {
                    key =
                        line.left(line.indexOf(QLatin1Char('|'))) + QLatin1Char(' ') + CadDev(line);
                } else {
                    key = CadDevPer(v_, line);
                }
            }
            const LineCheck lc = checkLine(v_, ctx_, st_, line);
            if (!lc.accepted) {
                if (!reject(raw, key, lc.code)) return;
            } else {
                writeRows(lc, raw, key);
                if (aborted_) return;
            }
            lineDone = true;
            progress(false);
        }
        countLabels();
        reader_.close();
        progress(true);
        if (!finish()) return;
        r_.outcome =
            r_.rejected == 0 ? ImportOutcome::Transferred : ImportOutcome::TransferredRejects;
        closing();
    } catch (const platform::DbWaitGivenUp& e) {
        // The user stopped waiting for another program: no busy record to
        // report, the run is given up as a whole.
        reader_.close();
        r_.failureTold = true;
        if (committed_)
            afterCommitFailure(afterCommitStep_, e.number(), e.description(), true);
        else
            givenUp();
    } catch (const DbError& e) {
        reader_.close();
        r_.failureTold = true;
        if (committed_)
            afterCommitFailure(afterCommitStep_, e.number(), e.description());
        else
            failure(e.number(), e.description());
    }
    return;
}

}  // namespace

ImportResult runImport(const ImportRequest& request) {
    Run run(request);
    return run.go();
}

}  // namespace imports
