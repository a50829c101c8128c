#include "declaration/load_save/persistence.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/conexion.h"
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "core/modgen01.h"
#include "core/runtime_error.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/details/detail_lists.h"
#include "declaration/form_port.h"
#include "declaration/lookups.h"
#include "declaration/questions/questions.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "platform/text.h"

namespace declaration {

using platform::Database;
using platform::DbError;
using platform::ExecMode;
using platform::Recordset;
namespace vb = platform::vb;

namespace {

const QString kWhole = QStringLiteral("###########0");

// Boxes whose value is stored as typed: rates, flags, codes, texts, dates.
bool storedAsTyped(int box) {
    static const QSet<int> boxes = {5,   12,  40,  41,  56,  173, 315, 361, 362, 363,
                                    364, 380, 721, 790, 837, 838, 839, 843, 864, 871};
    return boxes.contains(box);
}

QString box3(int box) {
    return QStringLiteral("%1").arg(box, 3, 10, QLatin1Char('0'));
}

// The answers of the payment on account the window clears where it does not
// ask their questions: the approved resolution with its number, date and
// coefficient, and the income statement's answer under each of its dates.
const QSet<int> kPaymentAnswers = {361, 362, 363, 364, 837, 838, 839, 843};
// The income statement's answer, stored under the box of its question's date.
const QList<int> kStatementAnswers = {837, 838, 839, 843};

// A field's text that holds nothing but blanks and the separators of its
// mask ("__/__/____", the notification date left empty).
bool heldNothing(const QString& text) {
    for (const QChar c : text)
        if (!c.isSpace() && c != u'_' && c != u'/') return false;
    return true;
}

// A stored value as a box of the amounts shows it: the percentage and the
// area with two decimals, any other in the box's display format.
QString shownAmount(const DeclarationModel& m, int n, const QString& value) {
    return n == 315 || n == 516 ? vb::Format(value, QStringLiteral("##,###,###,##0.00"))
                                : m.formaText(n, value);
}

// The block that names what the concepts a rectification leaves out take
// from Grabar: the amounts, those a click empties for good (`forGood`: no
// later click gives them back), the answers, counts, numbers and dates,
// and the suspension's answers that go to 0 with the income statement's
// answer. `stored`: the rows are those of the declaration as saved (an
// opening); otherwise the form's (a click).
QString leftOutByConcepts(const QStringList& amounts, const QStringList& data,
                          const QStringList& zeros, bool stored,
                          const QStringList& forGood = {}) {
    const QString head =
        QStringLiteral("Los conceptos que rectifica esta declaración no incluyen casillas que ");
    const QString kept = stored ? QStringLiteral(" grabados:\n\n") : QStringLiteral(":\n\n");
    QStringList parts;
    QStringList amountBlocks;
    if (!amounts.isEmpty())
        amountBlocks << amounts.join(u'\n') +
                            QStringLiteral(
                                "\n\nEstas casillas no se graban. Si graba la declaración, sus "
                                "importes se eliminarán.");
    if (!forGood.isEmpty())
        amountBlocks << forGood.join(u'\n') +
                            QStringLiteral(
                                "\n\nEstas casillas quedan vacías. Si graba la declaración, sus "
                                "importes se eliminarán.");
    if (!amountBlocks.isEmpty())
        parts << head + QStringLiteral("tienen importes") + kept +
                     amountBlocks.join(QStringLiteral("\n\n"));
    if (!data.isEmpty())
        parts << head + QStringLiteral("tienen respuestas o datos") + kept + data.join(u'\n') +
                     QStringLiteral(
                         "\n\nEstas casillas no se graban. Si graba la declaración, sus "
                         "respuestas y datos se eliminarán.");
    if (!zeros.isEmpty())
        parts << QStringLiteral(
                     "Sin la respuesta de Estado de Ganancias y Pérdidas, que los conceptos que "
                     "rectifica esta declaración no incluyen, las respuestas de la suspensión de "
                     "los pagos a cuenta se graban en 0:\n\n") +
                     zeros.join(u'\n');
    return parts.join(QStringLiteral("\n\n"));
}

// Whether two texts of box n hold the same amount as the box reads it: a
// credit the box shows in parentheses is the same without the minus that
// another writer leaves out of its row. (A text that is no number reads 0.)
bool sameAmount(int n, const QString& a, const QString& b) {
    double x = vb::CDbl(a).value_or(0), y = vb::CDbl(b).value_or(0);
    if (DeclarationModel::readsAbsolute(n)) {
        x = std::abs(x);
        y = std::abs(y);
    }
    return x == y;
}

// The percentage and the coefficient: a row of 0 is stored as typed, and
// an approved resolution or a suspension gives it, so a row of 0 and no row
// differ. So do they for the excess payments' credit, whose 0 their list
// gives (payments of 0, or below it).
bool zeroRowCounts(int box) {
    return box == 315 || box == 380 || box == 336;
}

QString yes(const OptionGroup& g) {
    return g.is(Si) ? QStringLiteral("1") : QStringLiteral("0");
}

// The chosen index of a yes/no pair as its pseudo-box text; "" (no row)
// when unanswered.
QString chosenText(const OptionGroup& g) {
    return g.answered() ? QString::number(g.chosen()) : QString();
}

// The suspension of the payments up to July is asked only from August 2013
// under the income-statement answer "Si" (not in the special regime, nor in
// MYPE below its limit), and the coefficient question only under the
// suspension's "Si". Elsewhere the window hides them and the answers make
// them meaningless: a new declaration leaves them unanswered, and so does
// any other order of the same answers.
bool suspensionAsked(const Answers& a) {
    const QString month = gsPeriodo.right(2);
    return gsPeriodo >= QStringLiteral("201301") && month >= QStringLiteral("08") &&
           month <= QStringLiteral("12") && a.OptConv.is(Si) && a.optRenta.answered() &&
           !a.optRenta.is(renta::Especial) && !(a.optRenta.is(renta::Mype) && a.OptLimite.is(No));
}

bool coefficientAsked(const Answers& a) {
    return suspensionAsked(a) && a.optSusPag.is(Si);
}

// The suspension's answers as an opening restores them: after every other
// answer, and only where the window asks their questions.
template <class Restore>
void restoreSuspension(const Answers& a, const QMap<int, QString>& rows, Restore restore) {
    if (rows.contains(607) && suspensionAsked(a)) restore(607, rows.value(607));
    if (rows.contains(608) && coefficientAsked(a)) restore(608, rows.value(608));
}

// The number a caption of a voucher grid's count shows ("12  Registros").
QString countOfCaption(const QString& caption) {
    const QString head = caption.left(std::max<qsizetype>(0, caption.size() - 11));
    // Counts above 999 carry a thousands separator: read them whole.
    const auto v = vb::CDbl(head);
    return platform::valueText(v ? *v : vb::Val(head));
}

// A stored value read as a whole number (the answers' index), nullopt for
// a value that is not a number.
std::optional<int> wholeOf(const QString& text) {
    const auto v = vb::CDbl(text);
    if (!v || std::abs(*v) > 32767) return std::nullopt;
    return static_cast<int>(std::nearbyint(*v));
}

// A stored "No" of a suspension answer runs its handler where it stands in
// the rows (box 380 opened for the coefficient, as that "No" leaves it), as
// an unanswered question's replay does; the answer itself waits for
// restoreSuspension.
void runStoredNo(Answers& a, int box, const QString& v) {
    OptionGroup& g = box == 607 ? a.optSusPag : a.optcoef;
    if (wholeOf(v) == No && g.onClick) g.onClick(No);
}

QStringList split3(const QString& list) {
    return list.split(QLatin1Char('-'), Qt::SkipEmptyParts);
}

const QString kPseudoBoxes = QStringLiteral(
    "861-862-847-863-864-865-866-867-871-868-005-869-874-015-870-315-002-007-873-875-721-722-"
    "899-040-041-898-056-872-012-876-877-509-515-510-878-879-516-511-512-867-890-880-517-518-519-"
    "837-838-839-843-361-609-607-608-390-391");
const QString kIevBoxes = QStringLiteral("873-875-381-383-384-385-194");
const QString kSubBoxesFixed =
    QStringLiteral("200-201-202-203-204-205-206-207-210-211-212-213-214-215-216-217");

// The working tables of the detail lists, in the order they are emptied.
const char* const kWorkingTables[] = {"TMPF985RDCAB",  "TMPF985RDDET",  "TMPF985RETCAB",
                                      "TMPF985RETDET", "TMPF985PERCAB", "TMPF985PERDET",
                                      "TMPf985sumini", "TMPF985RETLIQ", "TMPF985PAGCTAEX"};

// A transaction when none is open yet: the save's pieces run inside the
// save's own, and on their own when called alone.
class OwnTransaction {
public:
    explicit OwnTransaction(Database& db) : db_(db), own_(!db.inTransaction()) {
        if (own_) db_.beginTransaction();
    }
    ~OwnTransaction() {
        if (own_ && !done_) try {
                db_.rollback();
            } catch (...) {
            }
    }
    void commit() {
        if (own_) db_.commit();
        done_ = true;
    }

private:
    Database& db_;
    bool own_;
    bool done_ = false;
};

// The key of the declaration in hand as bound values.
QVariantList key() {
    return {gsRuc.trimmed(), gsPeriodo.trimmed(), gsFormulario};
}

const QString kKeyWhere =
    QStringLiteral("tip_doc_d=6 AND doc_id_d=? AND periodo=? AND formulario=?");

}  // namespace

// ---- Box values as stored ------------------------------------------------------

std::optional<QString> storedBoxValue(const QString& casilla, const QString& valor) {
    const QString v = platform::trimBlanks(valor);
    if (v.isEmpty() || v == QStringLiteral("________")) return std::nullopt;
    const int box = casilla.trimmed().toInt();
    if (storedAsTyped(box)) return v;
    if (box == 516) return vb::Format(v, QStringLiteral("###########0.00"));
    return vb::Format(v, kWhole);
}

QString idCasilla(const QString& casilla) {
    switch (casilla.trimmed().toInt()) {
        case 189:
        case 195:
        case 307:
        case 345:
        case 379:
        case 385:
        case 551:
            return QStringLiteral("05");
        default:
            return QStringLiteral("01");
    }
}

// ---- Assistants' arrays ----------------------------------------------------------

void BorroArrayAsis() {
    for (std::size_t i = 200; i < gaCasAsisIgv.size(); ++i) gaCasAsisIgv[i].clear();
}

void BorroArrayAsis301() {
    for (int i = 601; i <= 606; ++i) gaCasAsi301[i].clear();
}

void BorroArrayAsis127() {
    gaCasAsi127[183].clear();
    gaCasAsi127[186].clear();
}

void BorraCasAsi301() {
    BorroArrayAsis301();
}

void BorraCasCoef() {
    for (auto& month : gaCoeficientes)
        for (QString& figure : month) figure.clear();
}

void installPersistenceHooks(DeclarationModel& model) {
    model.hooks.BorraCasAsi301 = [] { BorraCasAsi301(); };
    model.hooks.BorraCasCoef = [] { BorraCasCoef(); };
}

// ---- Rows with their check code ---------------------------------------------------

// Inserts rows of one table with their check code (the table's last
// column) over its leading N columns. Rows are sent in batches of one
// statement each: add() queues a row, flush() writes what is queued.
class RowWriter {
public:
    RowWriter(Database& db, const QString& table)
        : db_(db), columns_(db.columns(table)), n_(checkCodeCount(table)) {
        QStringList names, marks;
        for (const platform::ColumnDef& c : columns_) {
            names << platform::quoteIdentifier(c.name);
            marks << QStringLiteral("?");
            fields_.append({c.name, c.type, c.size, true, {}});
        }
        head_ = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                    .arg(platform::quoteIdentifier(table), names.join(QLatin1Char(',')));
        group_ = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    ~RowWriter() = default;

    // `values` holds every column but the code, in the table's order.
    void add(const QVariantList& values) {
        for (int i = 0; i < columns_.size() - 1; ++i) {
            const platform::ColumnDef& c = columns_.at(i);
            const QVariant v = i < values.size() ? values.at(i) : QVariant();
            QVariant& read = fields_[i].value;
            if (v.typeId() == QMetaType::QString &&
                (c.type == platform::FieldType::Text || c.type == platform::FieldType::Memo)) {
                // A text into a text column is stored and read back as it is.
                pending_ << platform::toStored(v, c);
                read = pending_.last();
            } else if (c.type == platform::FieldType::Date && isStoredDate(v)) {
                // Already in the stored form: no round trip through the
                // date parser.
                pending_ << v;
                read = storedDay_;
            } else {
                pending_ << platform::toStored(v, c);
                read = platform::fromStored(pending_.last(), c.type);
            }
        }
        pending_ << CalculaNumeroControl(fields_, n_);
        if (++rows_ == kBatch) flush();
    }

    void flush() {
        if (rows_ == 0) return;
        QVariantList values;
        values.swap(pending_);
        pending_.reserve(values.size());
        const int rows = std::exchange(rows_, 0);
        db_.exec(rows == kBatch ? batchSql() : sql(rows), values, ExecMode::FailOnError);
    }

    void insert(const QVariantList& values) {
        add(values);
        flush();
    }

private:
    static constexpr int kBatch = 64;

    QString sql(int rows) const {
        QString out = head_;
        out.reserve(head_.size() + rows * (group_.size() + 1));
        for (int r = 0; r < rows; ++r) {
            if (r) out += QLatin1Char(',');
            out += group_;
        }
        return out;
    }
    const QString& batchSql() {
        if (batch_.isEmpty()) batch_ = sql(kBatch);
        return batch_;
    }

    // A date in its stored form; its day is kept for the check code.
    bool isStoredDate(const QVariant& v) {
        if (v.typeId() != QMetaType::QString) return false;
        const QString& t = *static_cast<const QString*>(v.constData());
        if (t.size() != 19 || t.at(4) != u'-' || t.at(7) != u'-' || t.at(10) != u' ') return false;
        const QStringView text(t);
        const QDate day(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
        if (!day.isValid()) return false;
        storedDay_ = day;
        return true;
    }

    Database& db_;
    QList<platform::ColumnDef> columns_;
    int n_;
    QString head_;
    QString group_;
    QString batch_;
    QList<platform::Field> fields_;  // the row as read back, for the check code
    QVariant storedDay_;
    QVariantList pending_;
    int rows_ = 0;
};

// ---- The store ---------------------------------------------------------------------

DeclarationStore::DeclarationStore(DeclarationModel& model, platform::Database& db,
                                   DeclarationLookups& lookups, FormPort* port)
    : model_(model), db_(db), lookups_(lookups), port_(port) {}

DeclarationStore::~DeclarationStore() = default;

void DeclarationStore::hourglass(bool on) {
    if (port_) port_->setHourglass(on);
}

// ---- Load ----------------------------------------------------------------------------

QList<DocTypeItem> DeclarationStore::CargarDesDoc() {
    QList<DocTypeItem> items;
    auto rs = Recordset::openSnapshot(
        db_, QStringLiteral("Select funcion,argumento From param Where numero='044' "
                            "Order by val(argumento)"));
    for (; !rs.eof(); rs.moveNext()) {
        const QString funcion = rs.text(QStringLiteral("funcion"));
        if (funcion.mid(74, 1) != QStringLiteral("1")) continue;
        const double code = vb::Val(rs.text(QStringLiteral("argumento")));
        // Codes outside the table (a letter code reads as 0) are skipped,
        // as the document-type table of core skips them.
        if (code < 1 || code > 50 || code != std::floor(code)) continue;
        const int n = static_cast<int>(code);
        const QString abbreviation = funcion.mid(31, 10);
        gaTipoDoc[n] = abbreviation;
        items.append({n, abbreviation});
    }
    return items;
}

void DeclarationStore::BorroTemporal() {
    // All nine or none: a declaration must never open over the previous
    // one's working rows.
    OwnTransaction t(db_);
    for (const char* table : kWorkingTables)
        db_.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table), {}, ExecMode::FailOnError);
    t.commit();
}

void DeclarationStore::Carga_Coefrta() {
    QVariantList params = key();
    QString sql = QStringLiteral("SELECT mto_det, mto_net FROM %1 WHERE ")
                      .arg(gbHistorico ? QStringLiteral("hcoef_rta") : QStringLiteral("coef_rta")) +
                  kKeyWhere;
    if (gbHistorico) {
        sql += QStringLiteral(" AND correl=?");
        params << gsCorrel;
    }
    auto rs = Recordset::openSnapshot(db_, sql, params);
    model_.coefficientRowRead = !rs.eof();
    if (rs.eof()) {
        gdImpuestoDet = 0;
        gdIngresoNeto = 0;
        return;
    }
    gdImpuestoDet = rs.value(QStringLiteral("mto_det")).toDouble();
    gdIngresoNeto = rs.value(QStringLiteral("mto_net")).toDouble();
    if (gdIngresoNeto > 0) {
        const QString shown =
            vb::Format(gdImpuestoDet / gdIngresoNeto, QStringLiteral("#####0.0000"));
        gdCoefRenta = vb::CDbl(shown).value_or(0);
    } else {
        gdCoefRenta = 0;
    }
}

void DeclarationStore::CargarCab() {
    const QString boxes = gbHistorico ? QStringLiteral("HDET") : QStringLiteral("DET");
    const QString header = gbHistorico ? QStringLiteral("HCAB") : QStringLiteral("CAB");
    QVariantList params{gsRuc, gsPeriodo, gsFormulario};
    QString correl;
    if (gbHistorico) {
        correl = QStringLiteral(" AND CORREL=?");
        params << gsCorrel;
    }

    // 1. The amount to pay.
    {
        auto rs = Recordset::openSnapshot(
            db_,
            QStringLiteral("SELECT I_VALOR FROM %1 WHERE DOC_ID_D=? AND PERIODO=? AND "
                           "FORMULARIO=?%2 AND CASILLA='870'")
                .arg(boxes, correl),
            params);
        model_.FormaDePagoMXR.Monto = rs.eof() ? QString() : rs.text(QStringLiteral("I_VALOR"));
    }

    // 2. The header.
    auto rs = Recordset::openSnapshot(
        db_,
        QStringLiteral("SELECT * FROM %1 WHERE DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=? AND "
                       "FORMULARIO=?%2")
            .arg(header, correl),
        params);
    if (rs.eof()) return;
    if (gbHistorico) {
        const QVariant norden = rs.value(QStringLiteral("norden"));
        model_.controls.setText(QStringLiteral("txtOrden"),
                                norden.isNull() ? QStringLiteral("0") : norden.toString());
    }
    // 3. The payment data.
    PaymentForm& pago = model_.FormaDePagoMXR;
    if (!(platform::trimBlanks(rs.text(QStringLiteral("cheque"))).isEmpty() &&
          platform::trimBlanks(pago.NroCheque).isEmpty()))
        pago.TipoPago = QStringLiteral("C");
    pago.CodBanco = platform::trimBlanks(rs.text(QStringLiteral("bcolibrad")));
    pago.NroCheque = platform::trimBlanks(rs.text(QStringLiteral("nrocheque")));
}

QString DeclarationStore::CasillasNuevas() {
    QString list;
    for (const AssistantRow& row : lookups_.assistantRows())
        for (int box : row.subBoxes) list += QLatin1Char('-') + box3(box);
    return list;
}

bool DeclarationStore::CargarCasillas() {
    storedRows_.clear();
    passedOver_.clear();
    emptiedByAnswers_.clear();
    closedByAnswers_.clear();
    droppedAtRead_.clear();
    storedAnswers_.clear();
    everyRow_.clear();
    storedNow_.clear();
    givenAtOpening_.clear();
    subBoxRows_.clear();
    model_.state.bCargando = true;
    const QString mke = model_.controls.text(QStringLiteral("MkePeriodo"));
    const QString periodo = platform::trimBlanks(mke.right(4)) + platform::trimBlanks(mke.left(2));
    QString sql = QStringLiteral(
                      "SELECT CASILLA, I_VALOR FROM %1 WHERE DOC_ID_D=? AND PERIODO=? "
                      "AND FORMULARIO=?")
                      .arg(gbHistorico ? QStringLiteral("HDET") : QStringLiteral("DET"));
    QVariantList params{gsRuc, periodo, gsFormulario};
    if (gbHistorico) {
        sql += QStringLiteral(" AND Correl=?");
        params << gsCorrel;
    }
    sql += QStringLiteral(" ORDER BY CASILLA");

    // Rows that could not be read are no declaration without boxes: the
    // error goes to the opening, which is given up whole (a form showing
    // none or part of the rows would store that over them at Grabar).
    std::optional<Recordset> rs;
    rs.emplace(Recordset::openSnapshot(db_, sql, params));

    const QStringList pseudo = split3(kPseudoBoxes);
    const QStringList iev = split3(kIevBoxes);
    // The sub-boxes decide where each row goes: a list the engine could not
    // read gives the opening up too; one that reads wrong values falls back
    // to the fixed list.
    QStringList subBoxes;
    try {
        subBoxes = split3(CasillasNuevas());
    } catch (const core::RunTimeError&) {
        subBoxes = split3(kSubBoxesFixed);
    }
    const QSet<QString> pseudoSet(pseudo.begin(), pseudo.end());
    const QSet<QString> ievSet(iev.begin(), iev.end());
    const QSet<QString> subSet(subBoxes.begin(), subBoxes.end());
    const bool ievPeriod =
        gsPeriodo >= QStringLiteral("200011") && gsPeriodo < QStringLiteral("200105");

    // The boxes' rows as stored (storedRows_), to tell at the end of the
    // load which of them the form shows otherwise. Every box text the rows
    // wrote, to put back what an answer replayed after it emptied in a box
    // that takes typing again.
    QMap<int, QString> written;
    // From 2021 the Ley 27360 answer is stored "0" whatever it was: a row
    // that is missing or holds no answer opens as that "No", in the place
    // of its row, as the next opening after a save reads it.
    const bool leyStoredNo = gsPeriodo >= QStringLiteral("202101");
    bool leyRead = false;
    auto readLey = [&](const QString& v) {
        leyRead = true;
        const auto answer = wholeOf(v);
        loadPseudoBox(847, answer == No || answer == Si ? v : QStringLiteral("0"));
    };
    // The suspension's answers (607, 608) wait for the answers that decide
    // whether the window asks them (the income-statement answer, the regime
    // and the limit come later in the rows): a hidden answer's handler would
    // close and empty the payment's boxes, and the next Grabar would store
    // an answer the window never shows.
    QMap<int, QString> suspension;
    for (; !rs->eof(); rs->moveNext()) {
        const QString b = rs->text(QStringLiteral("CASILLA")).trimmed();
        const QString v = rs->text(QStringLiteral("I_VALOR"));
        const int box = b.toInt();
        const auto number = vb::CDbl(v);
        if (kPaymentAnswers.contains(box)) storedAnswers_.insert(box, v);
        everyRow_.insert(box, v);
        try {
            if (leyStoredNo && !leyRead && box >= 847) {
                if (box == 847) {
                    readLey(v);
                    continue;
                }
                readLey(QString());
            }
            if (subSet.contains(b)) {
                if (number && box >= 200 && box < static_cast<int>(gaCasAsisIgv.size()))
                    gaCasAsisIgv[box] = platform::valueText(*number);
                subBoxRows_.insert(box, v);
            } else if (box >= 601 && box <= 606) {
                if (number) gaCasAsi301[box] = platform::valueText(*number);
            } else if (box == 183 || box == 186) {
                if (number) gaCasAsi127[box] = platform::valueText(*number);
            } else if (ievSet.contains(b) && !ievPeriod) {
                // IEV rows count only in the months the IEV was in force.
                if (number) passedOver_.insert(box);
                storedRows_.insert(box, v);
            } else if (box == 607 || box == 608) {
                suspension.insert(box, v);
                runStoredNo(model_.answers, box, v);
            } else if (pseudoSet.contains(b) || box == 513) {
                loadPseudoBox(box, v);
                if (box == 315 || box == 516) storedRows_.insert(box, v);
            } else {
                loadOrdinaryBox(box, v);
                storedRows_.insert(box, v);
            }
        } catch (const core::RunTimeError&) {
            // A row whose value cannot be placed (a location code the
            // tables do not hold, ...) is passed over, as the load goes on
            // past such a step. What the engine fails reaches the opening.
        }
        if (model_.hasBox(box) && !model_.Vacio(box)) written.insert(box, model_.text(box));
        if (gsPeriodo >= QStringLiteral("202003") && box == 169) {
            model_.setText(169, QString());
            if (number && *number != 0) droppedAtRead_.insert(169);
            written.remove(169);
        }
    }
    if (leyStoredNo && !leyRead) {
        try {
            readLey(QString());
        } catch (const core::RunTimeError&) {
        }
    }
    try {
        restoreSuspension(model_.answers, suspension,
                          [this](int box, const QString& v) { loadPseudoBox(box, v); });
    } catch (const DbError& e) {
        // Inside a user's action (the opening) a failure ends it whole.
        platform::endActionIfWaitGivenUp(e);
        if (platform::ActionScope::active()) throw;
    }
    storedNow_ = everyRow_;
    if (!gbHistorico) closeCoefficientBelowMypeLimit();
    keepReplayedOverAmounts(written);
    for (auto it = storedRows_.begin(); it != storedRows_.end(); ++it) {
        const int n = it.key();
        if (passedOver_.contains(n) || !model_.hasBox(n)) continue;
        if (vb::CDbl(*it).value_or(0) != 0 && model_.Vacio(n) && !droppedAtRead_.contains(n) &&
            !model_.listWritesBox(n))
            emptiedByAnswers_.insert(n);
    }
    // The boxes the answers leave closed and empty: a recomputation at the
    // end of the load must not fill them, as none would after the answer.
    for (int n : kBoxNumbers) {
        const Box& b = model_.box(n);
        if (model_.Vacio(n) && b.locked && b.background == Background::ButtonFace)
            closedByAnswers_.insert(n);
    }
    model_.state.bCargando = false;
    return true;
}

// The answers are restored in the order of their pseudo-boxes, so the
// suspension answers (607, 608), whose "No" opens box 380, come after the
// MYPE limit's answer (390). Under the MYPE regime below its limit the
// payment on account takes no coefficient: the box ends closed, as the
// limit's "No" leaves it in a new declaration (and Calcular331MYPE at the
// next change of box 301).
void DeclarationStore::closeCoefficientBelowMypeLimit() {
    const Answers& a = model_.answers;
    if (a.optRenta.is(renta::Mype) && a.OptLimite.is(No)) model_.Descasilla(380);
}

// The answers are restored after the box rows, in the order of their
// pseudo-boxes: an answer's handler may empty a box that a later answer
// opens again (the IEV answer empties 192, the sales-settlement answer
// opens it). The declaration was saved with that box open and showing its
// amount, so the amount goes back in.
void DeclarationStore::keepReplayedOverAmounts(const QMap<int, QString>& written) {
    for (auto it = written.begin(); it != written.end(); ++it) {
        const Box& b = model_.box(it.key());
        if (model_.Vacio(it.key()) && b.enabled && !b.locked && b.visible &&
            model_.saveStores(it.key()))
            model_.setText(it.key(), *it);
    }
}

// The answers restored, the rules of the answers run and the lists'
// totals written: the boxes computed from a box the answers emptied, the
// read dropped or a list's total replaced are computed again, as the answer
// or the typing would compute them. The rules of the period then run on
// the declaration as a second opening would read it (box 100's chain
// among them, from a proportion these computations wrote), so that the
// opening ends where the next one starts.
void DeclarationStore::computeAgainAfterAnswers() {
    auto amount = [](const QString& t) { return vb::CDbl(t).value_or(0); };
    auto stored = [&](int n) { return amount(storedRows_.value(n)); };
    // Box 336 shows its list's total, where the list holds payments; the
    // debt to pay follows it (the end of the load names both).
    model_.showExcessPaymentsTotal();
    // The boxes the opening emptied, and those it gave their list's total
    // (over a stored amount or over no row at all).
    QList<int> rewritten;
    for (int n : {171, 179, 326})
        if (model_.listWritesBox(n) && amount(model_.text(n)) != stored(n)) rewritten << n;
    for (auto it = storedRows_.begin(); it != storedRows_.end(); ++it) {
        const int n = it.key();
        if (passedOver_.contains(n) || !model_.hasBox(n) || amount(*it) == 0) continue;
        if (model_.Vacio(n) && !rewritten.contains(n)) rewritten << n;
    }
    std::sort(rewritten.begin(), rewritten.end());
    QSet<int> emptyBefore;
    for (int n : closedByAnswers_)
        if (model_.Vacio(n)) emptyBefore.insert(n);
    for (int n : rewritten) model_.txtvalor_Change(n);
    // What those computations wrote into a box an answer keeps closed and
    // empty goes again, as the answer's own closing would leave it (its
    // own stored amount among them: a second opening reads none there).
    QList<int> reclosed(emptyBefore.begin(), emptyBefore.end());
    std::sort(reclosed.begin(), reclosed.end());
    for (int pass = 0; pass < 3; ++pass) {
        bool any = false;
        for (int n : reclosed) {
            if (model_.Vacio(n) || !model_.box(n).locked) continue;
            model_.setText(n, QString());
            any = true;
        }
        if (!any) break;
    }
    // The load writes box 302 from the rows of 312 and 331, the last one
    // read; the computations write it from 312 (box 301's chain) or from
    // 331 (a change of 312 or 331). The rules of the period run on it as
    // the declaration stored it.
    showPaymentAsStored();
}

// Box 302 shows the payment on account of box 312 or of box 331, whichever
// of them wrote it last in the window that saved the declaration. Its own
// row holds what it showed (no row: nothing), and so tells which: the box
// whose row holds the same. The opening shows that row, and where it gave
// that box another amount (312 computed again, a box an answer or the
// period empties), box 302 follows it, as it does in the window at each
// change of it. A row that neither box's row holds was not written by the
// window: box 302 shows the payment as the load reads it, from the last of
// 312 and 331 that holds one. The view of a sent declaration shows the row
// as it was sent.
void DeclarationStore::showPaymentAsStored() {
    auto rowOf = [this](int n) -> std::optional<double> {
        const auto it = storedRows_.constFind(n);
        return it == storedRows_.constEnd() ? std::nullopt : vb::CDbl(*it);
    };
    auto plainOf = [](const std::optional<double>& v) {
        return v ? platform::valueText(*v) : QString();
    };
    const std::optional<double> stored = rowOf(302);
    QString plain = plainOf(stored);
    if (!gbHistorico) {
        QList<int> sources, changed;
        for (int n : {312, 331}) {
            if (rowOf(n) != stored) continue;
            sources << n;
            if (model_.box(n).numeric() != stored) changed << n;
        }
        if (!changed.isEmpty()) {
            plain = plainOf(model_.box(changed.last()).numeric());
        } else if (sources.isEmpty() && stored) {
            std::optional<double> loaded;
            for (int n : {312, 331})
                if (const auto& v = model_.box(n).numeric()) loaded = *v;
            if (!loaded) return;
            plain = plainOf(loaded);
        }
    }
    if (model_.formaText(302, plain) == model_.text(302)) return;
    model_.setText(302, plain);
    model_.Forma(302);
}

namespace {
// The payable amounts a concept's debt column writes back as it opens
// again: the slot of FormState::aValorCargado, the box.
constexpr int kPayableSlots[][2] = {{0, 189}, {1, 195}, {2, 307}, {3, 385},
                                    {4, 379}, {5, 551}, {10, 345}};
}  // namespace

// A saved declaration whose rows the opened form shows otherwise: boxes its
// answers or the rules of its period close and empty, boxes no page of the
// window shows, boxes that show their voucher list's total (171, 179, 326
// answered "Si") over another amount, rows the load passes over or the
// save skips, and boxes the opening computes again. A box no page shows
// holds nothing the save keeps: an amount there could be neither seen nor
// removed, and the boxes computed from it follow. The user is told which
// stored amounts change and why before the form shows; the rows stay
// until the declaration is saved.
void DeclarationStore::settleStoredAmounts(
    const QSet<int>& toldElsewhere, const QSet<int>& emptiedByRules, const QSet<int>& notShown,
    const std::function<QSet<int>(const QSet<int>&)>& shownByAnswers) {
    auto amount = [](const QString& t) { return vb::CDbl(t).value_or(0); };
    // Grabar empties box 318 in the year's first three months before it
    // writes the boxes, and its change rules run (the debt's 304 and 324
    // follow): the opening shows what that leaves, and names it.
    if (gsPeriodo.mid(4, 2) < QStringLiteral("04") && !model_.Vacio(318))
        model_.setText(318, QString());
    QSet<int> byRules = emptiedByRules;
    byRules += droppedAtRead_;
    // The stored amounts no page shows and no rule of the period empties:
    // named under the answers where answering the window's questions
    // otherwise would show them, else under the period and the regime.
    QSet<int> unseenStored;
    for (auto it = storedRows_.begin(); it != storedRows_.end(); ++it)
        if (notShown.contains(it.key()) && !byRules.contains(it.key()) &&
            !toldElsewhere.contains(it.key()) && !passedOver_.contains(it.key()) &&
            amount(*it) != 0)
            unseenStored.insert(it.key());
    const QSet<int> answersShow =
        shownByAnswers && !unseenStored.isEmpty() ? shownByAnswers(unseenStored) : QSet<int>{};
    // The boxes no page shows are emptied where the save would keep them
    // or an amount was stored; what emptying one computes into another goes
    // too.
    QList<int> unseen;
    for (int n : notShown)
        if (model_.hasBox(n) && (model_.saveStores(n) || amount(storedRows_.value(n)) != 0))
            unseen << n;
    // Nor does a stored amount the concepts of a rectification leave out
    // stay where a page shows it: Grabar drops it, and the boxes the save
    // keeps must not be computed from it (the next opening reads none).
    // (A payable amount keeps what its concept's closed debt column writes:
    // its column, opened by a tick, shows that, as the opening names it.)
    auto payable = [](int n) {
        return std::any_of(std::begin(kPayableSlots), std::end(kPayableSlots),
                           [n](const auto& s) { return s[1] == n; });
    };
    for (auto it = storedRows_.begin(); it != storedRows_.end(); ++it)
        if (!notShown.contains(it.key()) && model_.hasBox(it.key()) &&
            !passedOver_.contains(it.key()) && amount(*it) != 0 && model_.cutLeavesOut(it.key()) &&
            !payable(it.key()))
            unseen << it.key();
    std::sort(unseen.begin(), unseen.end());
    for (int pass = 0; pass < 3; ++pass) {
        bool any = false;
        for (int n : unseen) {
            if (model_.Vacio(n)) continue;
            model_.setText(n, QString());
            any = true;
        }
        if (!any) break;
    }
    // Nor does a concept's debt column, opened later, write an emptied
    // payable amount back.
    for (const auto& s : kPayableSlots)
        if (unseen.contains(s[1]) || byRules.contains(s[1]))
            model_.state.aValorCargado[s[0]].clear();
    // The rules of the period compute the payment on account again (box
    // 301's chain writes box 302 from 312): box 302 shows it as stored,
    // unless the payment follows its inputs (box 302 shows box 312 then).
    if (!notShown.contains(302) && !model_.derivedPayment().applies) showPaymentAsStored();
    // The coefficient box 301's chain wrote ("0" into an empty box 380)
    // shows as the load shows its row.
    if (model_.box(380).numeric()) model_.Forma(380);

    auto shownAs = [this](int n, const QString& value) { return shownAmount(model_, n, value); };
    // A zero reads "0" whatever the box's format (never "(0)" nor "0.00").
    auto zeroOr = [&amount](const QString& shown) {
        return amount(shown) == 0 && !platform::trimBlanks(shown).isEmpty() ? QStringLiteral("0")
                                                                            : shown;
    };
    // An amount's row of 0 holds nothing Grabar could lose: it is named
    // only where the opening gives the box an amount, apart from the
    // amounts, under the boxes at zero (`zeros`). A box the user types is
    // not computed: emptied, it is named as emptied (`cleared`).
    QStringList byAnswers, leftOut, replaced, byPeriod, unused, recomputed, added, zeros, cleared;
    // What the opening gave a box otherwise than stored, and names: for the
    // clicks after it, it stands as stored.
    auto givenAtOpening = [this](int n) {
        if (const auto row = storedBoxValue(box3(n), model_.text(n)))
            givenAtOpening_.insert(n, *row);
    };
    for (auto it = storedRows_.begin(); it != storedRows_.end(); ++it) {
        const int n = it.key();
        if (toldElsewhere.contains(n) || !vb::CDbl(*it)) continue;
        const bool zero = amount(*it) == 0;
        const QString named = QStringLiteral("Casilla %1: %2")
                                  .arg(n)
                                  .arg(zero ? QStringLiteral("0") : shownAs(n, *it));
        if (passedOver_.contains(n)) {
            if (amount(*it) != 0) unused << named;
            continue;
        }
        if (!model_.hasBox(n)) continue;
        const QString shown = model_.text(n);
        const bool kept = model_.saveStores(n);
        if (notShown.contains(n)) {
            // Emptied above, and named by what keeps it from the pages: a
            // rule of the period, the answers, or the layout of the period
            // and the regime.
            if (amount(*it) == 0) continue;
            if (byRules.contains(n))
                byPeriod << named;
            else if (answersShow.contains(n))
                byAnswers << named;
            else
                unused << named;
            continue;
        }
        // A box the concepts a rectification leaves out keeps nothing the
        // save stores: the answers say so, not the period or the regime.
        QStringList& notKept = model_.cutLeavesOut(n) ? leftOut : unused;
        if (sameAmount(n, shown, *it)) {
            if (!kept && !zero) notKept << named;
            continue;
        }
        const bool empty = model_.Vacio(n);
        if (zero) {
            // A row of 0 the opening gives an amount.
            if (kept) {
                givenAtOpening(n);
                zeros << named +
                             (model_.listWritesBox(n)
                                  ? QStringLiteral("; total de su lista de comprobantes: ")
                                  : QStringLiteral("; calculada de nuevo: ")) +
                             shown;
            }
            continue;
        }
        if (kept) givenAtOpening(n);
        if (model_.listWritesBox(n)) {
            replaced << named + QStringLiteral("; ") +
                            (empty ? QStringLiteral("su lista de comprobantes está vacía")
                                   : QStringLiteral("total de su lista de comprobantes: ") +
                                         zeroOr(shown));
        } else if (empty && byRules.contains(n)) {
            byPeriod << named;
        } else if (empty && emptiedByAnswers_.contains(n)) {
            byAnswers << named;
        } else if (!kept) {
            notKept << named;
        } else if (empty && model_.openForUser(n)) {
            cleared << named;
        } else {
            recomputed << named + (empty
                                       ? QStringLiteral("; calculada de nuevo, queda vacía")
                                       : QStringLiteral("; calculada de nuevo: ") + zeroOr(shown));
        }
    }
    // The assistant's sub-boxes are stored with their box: one whose box
    // holds no amount, or whose box the concepts of a rectification leave
    // out, goes at Grabar (box 224 of the Amazonía's 162 under another
    // regime, as another writer may leave it).
    if (!subBoxRows_.isEmpty()) {
        const QMap<int, QString> grabar = rowsGrabarStores();
        for (auto it = subBoxRows_.begin(); it != subBoxRows_.end(); ++it) {
            const int n = it.key();
            if (toldElsewhere.contains(n) || amount(*it) == 0 || grabar.contains(n)) continue;
            const QString named = QStringLiteral("Casilla %1: %2").arg(n).arg(shownAs(n, *it));
            (model_.cutDeletesRow(n) ? leftOut : unused) << named;
        }
    }
    // The rows of answers, counts, numbers and dates that the concepts a
    // rectification leaves out drop at the save, named whatever they hold
    // (a "No" is stored as 0), apart from the amounts.
    QStringList leftOutAnswers;
    if (model_.answers.OptRectifica.is(Si) && model_.answers.chkConcepto.anyTicked()) {
        QSet<QString> keptByCut;
        model_.forEachBoxKeptByCut([&keptByCut](const QString& box) { keptByCut.insert(box); });
        bool listed = false;
        for (int n : kBoxNumbers)
            if (keptByCut.contains(box3(n))) listed = true;
        for (auto it = everyRow_.begin(); listed && it != everyRow_.end(); ++it) {
            const int n = it.key();
            const QString value = platform::trimBlanks(*it);
            // (The statement's answers have boxes of their own, which hold
            // no amount.)
            const bool amountRow = (model_.hasBox(n) && !kStatementAnswers.contains(n)) ||
                                   n == 315 || n == 516 || passedOver_.contains(n) ||
                                   subBoxRows_.contains(n);
            if (amountRow || toldElsewhere.contains(n) || heldNothing(value) ||
                keptByCut.contains(box3(n)))
                continue;
            leftOutAnswers << QStringLiteral("Casilla %1: %2").arg(box3(n), value);
        }
    }
    // A concept's debt column, opened later, writes back its payable
    // amount as the opening leaves it, not a stored amount the opening
    // emptied or computed again: what the message says stands.
    for (const auto& s : kPayableSlots) {
        const int n = s[1];
        if (!model_.hasBox(n) || !storedRows_.contains(n)) continue;
        const QString stored = storedRows_.value(n);
        if (amount(stored) != amount(model_.text(n)) || (model_.Vacio(n) && !heldNothing(stored)))
            model_.state.aValorCargado[s[0]] = model_.text(n);
    }
    // Boxes with no stored amount that the opening computed one for.
    for (int n : kBoxNumbers) {
        const auto row = storedRows_.constFind(n);
        if (row != storedRows_.constEnd() && vb::CDbl(*row)) continue;
        const bool zeroCounts = zeroRowCounts(n) && !model_.Vacio(n);
        if (toldElsewhere.contains(n) || (amount(model_.text(n)) == 0 && !zeroCounts) ||
            !model_.saveStores(n))
            continue;
        givenAtOpening(n);
        added << QStringLiteral("Casilla %1: %2").arg(n).arg(zeroOr(model_.text(n)));
    }

    // The payment's answers the opening cleared, their questions not asked
    // as the answers stand, or stored otherwise than the save writes them.
    // A field stored empty (the date's bare mask) held nothing; the income
    // statement's answer the save writes under the box of the period's date
    // (stored under another date's) is the answer the window keeps.
    QStringList answersCleared, answersRewritten;
    const QMap<int, QString> answerRowsNow = paymentAnswerRows();
    for (auto it = storedAnswers_.begin(); it != storedAnswers_.end(); ++it) {
        const auto stored = storedBoxValue(box3(it.key()), *it);
        if (!stored || heldNothing(*stored) || answerRowsNow.value(it.key()) == *stored) continue;
        if (model_.cutDeletesRow(it.key())) continue;  // named with the rectification's cut
        if (kStatementAnswers.contains(it.key()) &&
            std::any_of(kStatementAnswers.begin(), kStatementAnswers.end(),
                        [&](int b) { return answerRowsNow.value(b) == *stored; }))
            continue;
        // A row the save writes again with another answer (the statement
        // stored with two answers under two of its dates: the window keeps
        // the last one read) is no question left unanswered.
        if (const auto now = answerRowsNow.constFind(it.key());
            kStatementAnswers.contains(it.key()) && now != answerRowsNow.constEnd()) {
            answersRewritten << QStringLiteral("Casilla %1: %2; se grabará: %3")
                                    .arg(box3(it.key()), *stored, *now);
            continue;
        }
        answersCleared << QStringLiteral("Casilla %1: %2").arg(box3(it.key()), *stored);
    }
    // The suspension's answers the window shows, stored otherwise than
    // Grabar stores them. Those of questions the window hides are no answer
    // the user sees, and go as the window's own order stores them; but where
    // the concepts a rectification rectifies leave out the income
    // statement's answer, Grabar stores them at 0 whatever they were, shown
    // or not (a build before kept them at the first Grabar): that is named
    // with the rows the concepts leave out.
    QStringList cutZeros;
    {
        QMap<int, QString> now;
        for (const StoredAnswer& row : answerRows())
            if (row.box == 607 || row.box == 608) now.insert(row.box, row.value);
        const bool statementCut = model_.cutDeletesRow(839) && model_.cutDeletesRow(843);
        for (int n : {607, 608}) {
            const auto row = everyRow_.constFind(n);
            if (row == everyRow_.constEnd() || toldElsewhere.contains(n)) continue;
            const QString stored = platform::trimBlanks(*row);
            if (statementCut) {
                if (now.contains(n) && now.value(n) != stored && !heldNothing(stored))
                    cutZeros << QStringLiteral("Casilla %1: %2; se grabará: %3")
                                    .arg(box3(n), stored, now.value(n));
                continue;
            }
            const bool shown =
                n == 607 ? suspensionAsked(model_.answers) : coefficientAsked(model_.answers);
            if (!shown) continue;
            // (A value that is no answer restores none: the answer shown
            // replaces it.)
            const auto answer = wholeOf(stored);
            if (!answer || (*answer != No && *answer != Si) || !now.contains(n) ||
                now.value(n) == stored)
                continue;
            answersRewritten << QStringLiteral("Casilla %1: %2; se grabará: %3")
                                    .arg(box3(n), stored, now.value(n));
        }
    }

    const QString emptied = QStringLiteral(
        "\n\nEstas casillas quedan vacías. Si graba la declaración, sus importes se eliminarán.");
    QStringList parts;
    if (!answersCleared.isEmpty())
        parts << QStringLiteral(
                     "Las respuestas de esta declaración cierran preguntas que tienen respuestas "
                     "grabadas:\n\n") +
                     answersCleared.join(u'\n') +
                     QStringLiteral(
                         "\n\nEstas preguntas quedan sin responder. Si graba la declaración, se "
                         "grabará sin esas respuestas.");
    if (!answersRewritten.isEmpty())
        parts << QStringLiteral(
                     "Las respuestas de esta declaración responden de otro modo preguntas que "
                     "tienen respuestas grabadas:\n\n") +
                     answersRewritten.join(u'\n') +
                     QStringLiteral(
                         "\n\nSi graba la declaración, se grabarán las respuestas que muestra.");
    if (!byAnswers.isEmpty() || !leftOut.isEmpty() || !replaced.isEmpty()) {
        QString text = QStringLiteral(
            "Las respuestas de esta declaración cierran casillas que tienen importes grabados:");
        if (!byAnswers.isEmpty()) text += QStringLiteral("\n\n") + byAnswers.join(u'\n') + emptied;
        if (!leftOut.isEmpty())
            text += QStringLiteral("\n\n") + leftOut.join(u'\n') +
                    QStringLiteral(
                        "\n\nEstas casillas no se graban. Si graba la declaración, sus importes "
                        "se eliminarán.");
        if (!replaced.isEmpty())
            text += QStringLiteral("\n\n") + replaced.join(u'\n') +
                    QStringLiteral(
                        "\n\nEstas casillas muestran el total de su lista de "
                        "comprobantes. Si graba la declaración, ese total reemplazará el "
                        "importe grabado.");
        parts << text;
    }
    if (!leftOutAnswers.isEmpty() || !cutZeros.isEmpty())
        parts << leftOutByConcepts({}, leftOutAnswers, cutZeros, true);
    if (!byPeriod.isEmpty())
        parts << QStringLiteral(
                     "Las reglas del período %1 cierran casillas que tienen importes "
                     "grabados:\n\n")
                         .arg(gsPeriodo.right(2) + QLatin1Char('/') + gsPeriodo.left(4)) +
                     byPeriod.join(u'\n') + emptied;
    if (!unused.isEmpty())
        parts << QStringLiteral(
                     "El período o el régimen de esta declaración no usan casillas que tienen "
                     "importes grabados:\n\n") +
                     unused.join(u'\n') +
                     QStringLiteral(
                         "\n\nEstas casillas no se graban. Si graba la declaración, sus importes "
                         "se eliminarán.");
    if (!cleared.isEmpty())
        parts << (parts.isEmpty() ? QStringLiteral("Al abrir esta declaración quedan vacías "
                                                   "casillas que tienen importes grabados:")
                                  : QStringLiteral("Con esos cambios quedan vacías casillas que "
                                                   "tienen importes grabados:")) +
                     QStringLiteral("\n\n") + cleared.join(u'\n') + emptied;
    if (!recomputed.isEmpty())
        parts << (parts.isEmpty() ? QStringLiteral("Al abrir esta declaración se calculan de "
                                                   "nuevo casillas que tienen importes grabados:")
                                  : QStringLiteral("Con esos cambios se calculan de nuevo "
                                                   "casillas que tienen importes grabados:")) +
                     QStringLiteral("\n\n") + recomputed.join(u'\n') +
                     QStringLiteral(
                         "\n\nSi graba la declaración, sus importes calculados de nuevo "
                         "reemplazarán los grabados.");
    if (!added.isEmpty())
        parts << (parts.isEmpty() ? QStringLiteral("Al abrir esta declaración se calculan "
                                                   "casillas que no tienen importes grabados:")
                                  : QStringLiteral("Con esos cambios se calculan casillas que no "
                                                   "tienen importes grabados:")) +
                     QStringLiteral("\n\n") + added.join(u'\n') +
                     QStringLiteral("\n\nSi graba la declaración, se grabarán sus importes.");
    if (!zeros.isEmpty())
        parts << (parts.isEmpty()
                      ? QStringLiteral("Al abrir esta declaración se calculan importes para "
                                       "casillas en cero:")
                      : QStringLiteral("Con esos cambios se calculan importes para casillas en "
                                       "cero:")) +
                     QStringLiteral("\n\n") + zeros.join(u'\n') +
                     QStringLiteral("\n\nSi graba la declaración, se grabarán esos importes.");
    if (parts.isEmpty()) return;
    platform::MsgBox(parts.join(QStringLiteral("\n\n")),
                     platform::vbExclamation | platform::vbOKOnly, model_.caption);
}

void DeclarationStore::loadPseudoBox(int box, const QString& v) {
    const auto number = vb::CDbl(v);
    auto counted = [&](const char* word) {
        return vb::Format(v, QStringLiteral("##,###,###,##0")) + QLatin1String(word);
    };
    switch (box) {
        case 874:
            if (number) {
                const double z = std::nearbyint(*number);
                if (z >= 0 && z <= 255) gyZona = static_cast<int>(z);
            }
            break;
        case 899:
            if (number) model_.state.iTrabajadores = static_cast<int>(std::nearbyint(*number));
            break;
        case 864:
            model_.location.lblUbigeo = v;
            model_.location.DesUbigeo = DescUbigeo(v);
            break;
        case 870:
            model_.FormaDePagoMXR.Monto = vb::Format(v, QStringLiteral("##,###,###,##0"));
            break;
        case 315:
        case 516:
            model_.setText(box, vb::Format(v, QStringLiteral("##,###,###,##0.00")));
            break;
        case 40:
            model_.setTasaVenText(vb::Format(v, QStringLiteral("#0.00")));
            break;
        case 41:
            model_.setTasaComText(vb::Format(v, QStringLiteral("#0.00")));
            break;
        case 721:
            model_.state.sVersionDecla = v;
            break;
        case 872:
            model_.FormaDePagoMXR.TipoPago = v;
            break;
        case 12:
            model_.FormaDePagoMXR.NroCheque = v;
            break;
        case 898: {
            const bool convenio = v == QStringLiteral("1");
            const QString tab = tabName("SSTab2", 0);
            model_.state.bConvenio = convenio;
            // The sales rate read before (box 040) is the one in force, as
            // the purchase rate (041) is already: the boxes are computed at
            // the rates the declaration holds.
            if (convenio) model_.TxtTasaVen_Change();
            model_.state.agreementTabEnabled = convenio;
            model_.controls.setEnabled(tab, convenio);
            model_.controls.setVisible(tab, convenio);
            if (port_) port_->selectTab(TabStrip::SSTab2, convenio ? 0 : 1);
            break;
        }
        case 509:
            model_.controls.setText(controlName("lblregistros", 0), counted("  Registros"));
            break;
        case 510:
            model_.controls.setText(controlName("lblregistros", 2), counted("  Registros"));
            break;
        case 513:  // as the save writes it
        case 515:
            model_.controls.setText(controlName("lblregistros", 1), counted("  Registros"));
            break;
        case 512:
            model_.controls.setText(QStringLiteral("lblNumSum"), counted("  Suministros"));
            break;
        case 15:
        case 5:
        case 2:
        case 7:
        case 722:
        case 56:
        case 517:
        case 518:
        case 519:
            break;
        default:
            ActivaBotonesForm(box3(box), v);
    }
}

void DeclarationStore::loadOrdinaryBox(int box, const QString& v) {
    const auto number = vb::CDbl(v);
    const QString plain = number ? platform::valueText(*number) : QString();
    const bool onForm = model_.hasBox(box);
    if (onForm && number) model_.setText(box, plain);
    switch (box) {
        case 312:
        case 331:
            if (number) {
                model_.setText(302, plain);
                model_.Forma(302);
            }
            break;
        case 181:
            if (number) {
                model_.setText(1810, plain);
                model_.Forma(1810);
            }
            break;
        case 380:
            model_.setText(380, vb::Format(v, QStringLiteral("##,###,###,##0.0000")));
            if (number) {
                const QString year = gsPeriodo.left(4);
                const QString month = gsPeriodo.right(2);
                if (year == QStringLiteral("2015") || year == QStringLiteral("2017") ||
                    (year == QStringLiteral("2018") &&
                     (month == QStringLiteral("01") || month == QStringLiteral("02"))))
                    gdCoefRenta = *number;
            }
            break;
        case 362:
            model_.controls.setText(QStringLiteral("txtNumeroRI"), v);
            break;
        case 363:
            model_.controls.setText(QStringLiteral("mkefecnot"), v);
            break;
        case 364:
            model_.controls.setText(QStringLiteral("txtcoefsus"), v);
            break;
        default:
            break;
    }
    if (onForm) model_.Forma(box);
    keepPayableAmounts();
}

// The payable amounts as they stand, written back when a concept's debt
// boxes open again.
void DeclarationStore::keepPayableAmounts() {
    for (const auto& s : kPayableSlots) model_.state.aValorCargado[s[0]] = model_.text(s[1]);
}

void DeclarationStore::replayAnswers() {
    FormState& st = model_.state;
    const bool cargando = st.bCargando;
    const bool cargado = st.bFormCargado;
    // As the load restores them: no confirmation, no second thought of the
    // regime about the Ley 27360 answer.
    st.bCargando = true;
    st.bFormCargado = false;
    replaying_ = true;
    keepPayableAmounts();
    QMap<int, QString> suspension;
    for (const StoredAnswer& row : answerRows()) {
        if (row.box == 607 || row.box == 608) {
            suspension.insert(row.box, row.value);
            runStoredNo(model_.answers, row.box, row.value);
        } else {
            ActivaBotonesForm(box3(row.box), row.value);
        }
    }
    restoreSuspension(model_.answers, suspension,
                      [this](int box, const QString& v) { ActivaBotonesForm(box3(box), v); });
    closeCoefficientBelowMypeLimit();
    replaying_ = false;
    st.bCargando = cargando;
    st.bFormCargado = cargado;
}

void DeclarationStore::ActivaBotonesForm(const QString& casilla, const QString& valor) {
    const auto b = wholeOf(valor);
    if (!b) return;  // a value that is not a number restores nothing
    const int v = *b;
    Answers& a = model_.answers;
    // Selecting runs the handler once, as a click does; while the form's own
    // answers are replayed an unanswered question stays unanswered and only
    // its handler runs, as often as the restore would run it.
    auto run = [this, v](OptionGroup& g, int times) {
        if (v < g.first() || v >= g.first() + g.count()) return;
        if (replaying_ && !g.answered()) {
            for (int i = 0; i < times; ++i)
                if (g.onClick) g.onClick(v);
            return;
        }
        g.choose(v);
        for (int i = 1; i < times; ++i)
            if (g.onClick) g.onClick(v);
    };
    auto selectAndRun = [&run](OptionGroup& g) { run(g, 2); };
    auto select = [&run](OptionGroup& g) { run(g, 1); };
    switch (casilla.trimmed().toInt()) {
        case 865:
            selectAndRun(a.optArroz);
            break;
        case 866:
            selectAndRun(a.optGra);
            break;
        case 868:
            selectAndRun(a.optAdqArroz);
            break;
        case 867:
            selectAndRun(a.optIvap);
            break;
        case 869:
            selectAndRun(a.Opt_A);
            break;
        case 873:
            selectAndRun(a.optIev);
            ievConceptAfterItsAnswer(model_);
            break;
        case 875:
            selectAndRun(a.optLiq);
            break;
        case 876:
            selectAndRun(a.optClientes);
            break;
        case 877:
            selectAndRun(a.optProveedor);
            break;
        case 361:
            selectAndRun(a.OptResSusRenta);
            break;
        case 861:
            select(a.optRenta);
            break;
        case 862:
        case 847:
            selectAndRun(a.optDl885);
            if (gsPeriodo >= QStringLiteral("202101") && v == Si) {
                // From 2021 the law no longer applies: a stored "Si" opens as
                // "No", and its handling runs for the answer now chosen.
                a.optDl885.setValue(Si, false);
                a.optDl885.choose(No);
                if (a.optDl885.onClick) a.optDl885.onClick(No);
            }
            break;
        // The answer's handling computes the payment on account by the
        // question the row belongs to, as the window did: its flag first.
        case 837:
            gbEstGanMarzo = true;
            select(a.OptConv);
            break;
        case 838:
            gbEstGanJunio = true;
            select(a.OptConv);
            break;
        case 839:
            gbEstGanAbril = true;
            select(a.OptConv);
            break;
        case 843:
            gbEstGanJulio = true;
            select(a.OptConv);
            break;
        case 390:
            select(a.OptLimite);
            break;
        case 391:
            select(a.optIgvJusto);
            break;
        case 879:
            select(a.optSum);
            break;
        case 890:
            select(a.optTercera);
            break;
        case 880:
            select(a.optExonerado);
            break;
        case 609:
            // From 2017 the period answers the partner question "No" and
            // the window takes no other answer: whatever the row holds, it
            // opens as that "No".
            if (gsPeriodo >= QStringLiteral("201701") && v != No) {
                ActivaBotonesForm(casilla, QStringLiteral("0"));
                break;
            }
            select(a.optCopAgra);
            break;
        case 607:
            select(a.optSusPag);
            break;
        case 608:
            select(a.optcoef);
            break;
        case 878:
            select(a.optAct);
            gsActividad = QString::number(v);
            break;
        case 871: {
            const QString marks = platform::trimBlanks(valor);
            if (marks == QStringLiteral("0")) {
                a.OptRectifica.choose(No);
            } else {
                a.OptRectifica.choose(Si);
                for (int k = 0; k < 5; ++k)
                    a.chkConcepto.setTicked(k, marks.mid(k, 1) == QStringLiteral("1"));
                model_.state.bRectificaCargada = true;
            }
            break;
        }
        default:
            break;  // 898, 863 and any other box restore nothing
    }
}

// ---- Box writer ----------------------------------------------------------------------

bool DeclarationStore::GrabarCasilla(const QString& casilla, const QString& valor) {
    const auto stored = storedBoxValue(casilla, valor);
    if (!stored) return false;
    if (collecting_) {
        collecting_->insert(casilla.toInt(), *stored);
        return true;
    }
    if (!det_) det_ = std::make_unique<RowWriter>(db_, QStringLiteral("DET"));
    const QString ruc = platform::trimBlanks(gsRuc);
    const QString periodo = platform::trimBlanks(gsPeriodo);
    const QVariantList rowKey{ruc, periodo, gsFormulario, casilla};
    const QString where = QStringLiteral(
        " FROM DET WHERE doc_id_d=? AND tip_doc_d=6 AND periodo=? AND formulario=? AND casilla=?");
    OwnTransaction t(db_);
    auto found = Recordset::openSnapshot(db_, QStringLiteral("SELECT semana") + where, rowKey);
    QVariant semana;
    if (!found.eof()) {
        // The row is replaced; the host's week column stays as it was.
        semana = found.value(0);
        db_.exec(QStringLiteral("DELETE") + where, rowKey, ExecMode::FailOnError);
    }
    det_->insert({6, ruc, periodo, gsFormulario, semana, casilla, *stored, idCasilla(casilla), 0});
    t.commit();
    if (written_) written_->insert(casilla.toInt(), *stored);
    return true;
}

// ---- Save ------------------------------------------------------------------------------

bool DeclarationStore::CmdGrabar_Click() {
    FormState& st = model_.state;
    if (gbHistorico) {
        const OrderRegistration registered = registerOrder();
        if (registered == OrderRegistration::Refused) return false;
        endOfSave();
        return registered == OrderRegistration::Written;
    }

    // Sales rectified: box 301 should be rectified too. Asked of a
    // declaration that rectifies the IGV as it stands: the sales changed
    // while it did, and no "No" to the rectification or untick of the IGV
    // since (the flag stays set for a tick that takes the IGV up again).
    const Answers& a = model_.answers;
    if (st.bVentasRectificadas && a.OptRectifica.is(Si) && a.chkConcepto.ticked(0)) {
        const int answer = platform::MsgBox(
            QStringLiteral("Usted ha rectificado información sobre ventas por lo ") +
                QStringLiteral("tanto debería rectificar la casilla 301 ¿Desea hacerlo ahora?"),
            platform::vbExclamation | platform::vbYesNo | platform::vbDefaultButton1,
            model_.caption);
        if (answer == platform::vbYes) {
            // Ticked as the user's own tick is: the income tax's column
            // and its payment follow as they do then.
            if (model_.hooks.conceptClicked)
                model_.hooks.conceptClicked(1, true);
            else
                model_.answers.chkConcepto.setTicked(1, true);
            model_.controls.setEnabled(tabName("SSTab1", 2), true);
            if (port_) port_->selectTab(TabStrip::SSTab1, 2);
            st.bVentasRectificadas = false;
            model_.Habcasilla(301);
            const int regimen = model_.answers.optRenta.chosen();
            if (regimen == renta::General || regimen == renta::Convenio ||
                model_.controls.get(QStringLiteral("Frame99")).enabled) {
                if (port_) port_->focusBox(301);
            }
            return false;
        }
    }

    try {
        if (!callHook(model_.hooks.ValIdent, QStringLiteral("1"))) return false;
        if (!callHook(model_.hooks.ValPreguntas, QStringLiteral("1"))) return false;
        if (!model_.ValConvenio(QStringLiteral("1"))) return false;
    } catch (const DbError& e) {
        // A check that cannot read the database stops the save like a
        // failed check, with the error shown; a wait the user stopped gives
        // the whole action up.
        platform::endActionIfWaitGivenUp(e);
        bool flag = true;
        MensajeErrorDAO(flag, e);
        return false;
    }
    // The box still being typed into is stored in the format its leave
    // would give it.
    model_.formatTypedBoxes();
    hourglass(true);

    bool headerFound = false;
    bool valid = false;
    QString outcome;
    QMap<int, QString> written;
    written_ = &written;
    struct Done {
        QMap<int, QString>*& written;
        ~Done() { written = nullptr; }
    } done{written_};
    try {
        // All of it lands or none of it: a failure halfway must not leave
        // the declaration without its box rows or its lists.
        platform::Transaction t(db_);
        headerFound = writeDeclaration(valid);
        // The text that tells the outcome is read while the transaction
        // holds the file: nothing after the commit waits for another
        // program, so a save is never told as given up once it is done.
        if (headerFound) outcome = DescripcionError(valid ? 151 : 152);
        t.commit();
    } catch (const DbError& e) {
        hourglass(false);
        platform::endActionIfWaitGivenUp(e);
        st.bModificado = true;
        bool flag = true;
        MensajeErrorDAO(flag, e);
        return false;
    }

    // What the database holds now: the rows written that the cut of a
    // rectification kept.
    if (const auto kept = model_.boxesKeptByCut())
        for (auto it = written.begin(); it != written.end();)
            it = kept->contains(box3(it.key())) ? std::next(it) : written.erase(it);
    storedNow_ = written;
    givenAtOpening_.clear();
    if (headerFound)
        platform::MsgBox(outcome, platform::vbExclamation | platform::vbOKOnly, model_.caption);
    hourglass(false);
    st.bModificado = false;
    endOfSave();
    return true;
}

void DeclarationStore::cmdValidar_Click() {
    callHook(model_.hooks.ValidaTodo, QStringLiteral("0"));
}

bool DeclarationStore::writeDeclaration(bool& valid) {
    const ControlStates& c = model_.controls;
    const Answers& a = model_.answers;
    const QString ruc = giModo == 1
                            ? platform::trimBlanks(c.text(QStringLiteral("CmbRuc")).left(11))
                            : c.text(QStringLiteral("TxtNumRuc"));
    const QString mke = c.text(QStringLiteral("MkePeriodo"));
    const QString periodo = platform::trimBlanks(mke.right(4)) + platform::trimBlanks(mke.left(2));

    writeHeader(ruc, periodo);

    db_.exec(QStringLiteral("DELETE FROM DET WHERE DOC_ID_D=? AND PERIODO=? AND FORMULARIO=? AND "
                            "TIP_DOC_D=6"),
             {ruc, periodo, gsFormulario}, ExecMode::FailOnError);
    if (gsPeriodo.mid(4, 2) < QStringLiteral("04")) model_.setText(318, QString());

    writeBoxes();
    writeAnswers();
    writeCoefficients();

    const int regimen = a.optRenta.chosen();
    if (regimen == renta::General || regimen == renta::Amazonia || regimen == renta::Frontera ||
        regimen == renta::Convenio) {
        hourglass(true);
        callHook(model_.hooks.Graba_Rta);
        hourglass(false);
    } else {
        BorroOri();
    }

    // Before August 2012 the row goes with system A; it stays with the
    // figures given to the window under system B too, which keeps them to
    // count again under A.
    const bool coefficient =
        gsPeriodo >= QStringLiteral("201208")
            ? (regimen >= 0 && regimen != renta::Especial)
            : a.Opt_A.is(1) || (model_.coefficientFigures && regimen != renta::Especial);
    if (coefficient)
        Graba_Renta();
    else
        db_.exec(QStringLiteral("DELETE FROM coef_rta WHERE ") + kKeyWhere, key(),
                 ExecMode::FailOnError);

    valid = callHook(model_.hooks.ValidaTodo, QStringLiteral("2"));
    auto cab = Recordset::openDynaset(
        db_, QStringLiteral("CAB"),
        QStringLiteral("DOC_ID_D=? AND PERIODO=? AND FORMULARIO=? AND TIP_DOC_D=6"),
        {gsRuc, periodo, gsFormulario});
    if (cab.eof()) return false;
    cab.edit();
    cab.setValue(QStringLiteral("estado"), valid ? 0 : 9);
    cab.setValue(QStringLiteral("cNumero"), CalculaNumeroControl(cab, checkCodeCount("CAB")));
    cab.update();
    if (a.OptRectifica.is(Si)) DepurarCasillasRecti();
    return true;
}

void DeclarationStore::writeHeader(const QString& ruc, const QString& periodo) {
    auto rs = Recordset::openDynaset(db_, QStringLiteral("CAB"),
                                     QStringLiteral("DOC_ID_D=? AND PERIODO=? AND FORMULARIO=?"),
                                     {ruc, periodo, gsFormulario});
    if (rs.eof()) {
        rs.addNew();
        rs.setValue(QStringLiteral("Doc_id_d"), ruc);
        rs.setValue(QStringLiteral("periodo"), periodo);
        rs.setValue(QStringLiteral("Formulario"), gsFormulario);
        rs.setValue(QStringLiteral("tip_doc_d"), 6);
    } else {
        rs.edit();
    }
    rs.setValue(QStringLiteral("fec_pro"),
                vb::FormatDate(platform::today(), QStringLiteral("dd/mm/yyyy")));
    const PaymentForm& pago = model_.FormaDePagoMXR;
    const QString blank = QStringLiteral(" ");
    if (pago.TipoPago == QStringLiteral("C")) {
        rs.setValue(QStringLiteral("bcolibrad"), pago.CodBanco);
        rs.setValue(QStringLiteral("nrocheque"), pago.NroCheque);
        rs.setValue(QStringLiteral("cheque"), vb::Format(pago.Monto, kWhole));
        rs.setValue(QStringLiteral("efectivo"), QString());
    } else {
        rs.setValue(QStringLiteral("bcolibrad"), blank);
        rs.setValue(QStringLiteral("nrocheque"), blank);
        rs.setValue(QStringLiteral("cheque"), blank);
        if (pago.TipoPago == QStringLiteral("E"))
            rs.setValue(QStringLiteral("efectivo"), vb::Format(pago.Monto, kWhole));
        else if (pago.TipoPago == QStringLiteral("X"))
            rs.setValue(QStringLiteral("efectivo"), blank);
    }
    rs.setValue(QStringLiteral("rectifica"),
                model_.answers.OptRectifica.is(No) ? QStringLiteral("0") : QStringLiteral("1"));
    rs.setValue(QStringLiteral("cNumero"), CalculaNumeroControl(rs, checkCodeCount("CAB")));
    rs.update();
}

void DeclarationStore::writeBoxes() {
    static const QSet<int> withoutBox = {313, 314, 316, 323, 325, 346, 348, 349, 350};
    const bool especial = model_.answers.optRenta.is(renta::Especial);
    for (int n : model_.state.aCasillas) {
        if (withoutBox.contains(n) || !model_.hasBox(n)) continue;
        if (especial && DeclarationModel::skippedInEspecial(n)) continue;
        // (The save empties box 318 in these months before it gets here.)
        if (n == 318 && gsPeriodo.mid(4, 2) < QStringLiteral("04")) continue;
        GrabarCasilla(box3(n), platform::trimBlanks(model_.text(n)));
    }
    GrabarCasillasAsi();
    GrabarCasillasAsi301();
    GrabarCasillasAsi127();
}

QList<StoredAnswer> DeclarationStore::answerRows() const {
    const Answers& a = model_.answers;
    const QString& p = gsPeriodo;
    const int regimen = a.optRenta.chosen();
    const bool especial = regimen == renta::Especial;
    const QString zero = QStringLiteral("0");
    const QString one = QStringLiteral("1");
    QList<StoredAnswer> rows;
    // An answer stored as the index of its option writes no row while
    // unanswered.
    auto add = [&rows](int box, const QString& value) {
        if (!value.isEmpty()) rows.append({box, value});
    };

    if (p >= QStringLiteral("201208") && p <= QStringLiteral("201212")) {
        if (gbEstGanMarzo) add(837, chosenText(a.OptConv));
        if (gbEstGanJunio) add(838, chosenText(a.OptConv));
    }
    if (p >= QStringLiteral("201301")) {
        if (gbEstGanAbril) add(839, chosenText(a.OptConv));
        if (gbEstGanJulio) add(843, chosenText(a.OptConv));
        const QString month = p.right(2);
        if (month > QStringLiteral("01") && month < QStringLiteral("08") && !especial)
            add(361, a.OptResSusRenta.is(Si) ? one : zero);
        if (p >= QStringLiteral("201701")) add(390, chosenText(a.OptLimite));
        if (p >= QStringLiteral("201702")) add(391, chosenText(a.optIgvJusto));
        add(609, chosenText(a.optCopAgra));
        // Forced to "0" in the special regime or without the profit-and-loss
        // answer; otherwise a question the window hides stores no answer,
        // whatever an earlier click or opening left on it. An answer the
        // cut of a rectification deletes after the save is none the next
        // opening reads: the suspension's answers are stored as they are
        // without it, so that the next Grabar stores them alike.
        const bool statementKept = a.OptConv.answered() &&
                                   !(gbEstGanAbril && model_.cutDeletesRow(839)) &&
                                   !(gbEstGanJulio && model_.cutDeletesRow(843));
        const bool forced = especial || !statementKept;
        add(607, forced ? zero : suspensionAsked(a) ? chosenText(a.optSusPag) : QString());
        add(608, forced ? zero : coefficientAsked(a) ? chosenText(a.optcoef) : QString());
        // From 2021 the law no longer applies.
        add(847, p >= QStringLiteral("202101") ? zero : yes(a.optDl885));
    } else {
        add(862, yes(a.optDl885));
    }
    if (regimen >= 0) add(861, QString::number(regimen));
    if (p < QStringLiteral("200011")) add(865, yes(a.optArroz));
    add(866, yes(a.optGra));
    add(867, yes(a.optIvap));
    if (p <= QStringLiteral("200012")) add(868, yes(a.optAdqArroz));
    if (p < QStringLiteral("201208")) {
        if (a.Opt_A.is(1))
            add(869, one);
        else if (a.Opt_A.is(2))
            add(869, QStringLiteral("2"));
    }
    if (a.OptRectifica.is(Si)) {
        QString marks = QStringLiteral("00000");
        for (int k = 0; k < 5; ++k)
            if (a.chkConcepto.ticked(k)) marks[k] = QLatin1Char('1');
        add(871, marks);
    } else {
        add(871, zero);
    }
    if (p >= QStringLiteral("200011") && p <= QStringLiteral("200104")) {
        add(873, yes(a.optIev));
        add(875, yes(a.optLiq));
    }
    if (p > QStringLiteral("200205")) add(876, yes(a.optClientes));
    if (p > QStringLiteral("200209")) add(877, yes(a.optProveedor));
    if (especial && p > QStringLiteral("200312")) {
        add(878, chosenText(a.optAct));
        add(879, chosenText(a.optSum));
    }
    if (p >= QStringLiteral("200701")) add(880, yes(a.optExonerado));
    if (p >= QStringLiteral("200602")) add(890, chosenText(a.optTercera));
    std::sort(rows.begin(), rows.end(),
              [](const StoredAnswer& x, const StoredAnswer& y) { return x.box < y.box; });
    return rows;
}

QMap<int, QString> DeclarationStore::paymentAnswerRows() const {
    QMap<int, QString> rows;
    for (const StoredAnswer& row : answerRows())
        if (kPaymentAnswers.contains(row.box)) rows.insert(row.box, row.value);
    for (const auto& [box, field] : resolutionFields())
        if (const auto v = storedBoxValue(box3(box), model_.controls.text(QLatin1String(field))))
            rows.insert(box, *v);
    return rows;
}

// The resolution's fields the save writes, by box: from 2013, in February
// to July under its approved "Si", not in the special regime.
std::vector<std::pair<int, const char*>> DeclarationStore::resolutionFields() const {
    const Answers& a = model_.answers;
    const QString& p = gsPeriodo;
    const QString month = p.right(2);
    if (p < QStringLiteral("201301") || month <= QStringLiteral("01") ||
        month >= QStringLiteral("08") || !a.OptResSusRenta.is(Si) || a.optRenta.is(renta::Especial))
        return {};
    return {{362, "txtNumeroRI"}, {363, "mkefecnot"}, {364, "txtcoefsus"}};
}

void DeclarationStore::writeAnswers() {
    const Answers& a = model_.answers;
    const ControlStates& c = model_.controls;
    const FormHooks& h = model_.hooks;
    const PaymentForm& pago = model_.FormaDePagoMXR;
    const QString& p = gsPeriodo;
    const int regimen = a.optRenta.chosen();
    const bool especial = regimen == renta::Especial;
    auto w = [this](const char* box, const QString& value) {
        GrabarCasilla(QLatin1String(box), value);
    };
    auto count = [&c](int label) {
        return countOfCaption(c.text(controlName("lblregistros", label)));
    };
    const QString zero = QStringLiteral("0");
    const QString one = QStringLiteral("1");

    // The answers, then the lists and counts.
    for (const StoredAnswer& row : answerRows()) GrabarCasilla(box3(row.box), row.value);
    if (pago.TipoPago == QStringLiteral("C")) w("015", pago.CodBanco.right(2));
    if (regimen == renta::Amazonia || regimen == renta::Frontera) {
        w("864", platform::trimBlanks(model_.location.lblUbigeo));
        w("874", QString::number(gyZona));
    } else {
        w("874", zero);
    }
    if (especial && p > QStringLiteral("200312")) {
        if (a.optSum.is(Si))
            w("512", callHook(h.NumSuministros));
        else if (a.optSum.is(No))
            w("512", zero);
    }

    // The lists of withholdings, perceptions and supply numbers (and box
    // 336's before 202003) decide for themselves by period and answer.
    if (!collecting_) callHook(h.GrabarListas);
    if (p > QStringLiteral("200205")) w("509", a.optClientes.is(Si) ? count(0) : zero);
    if (p > QStringLiteral("200209")) w("510", a.optProveedor.is(Si) ? count(2) : zero);
    if (!collecting_) {
        if (p < QStringLiteral("202003"))
            BorroGrilla336();
        else
            GrabarGrilla336();
    }
    if (p > QStringLiteral("200310")) w("511", callHook(h.NumDua));

    auto rows = [&h](const char* table, const char* tipo) {
        return callHook(h.CanTuplas, QLatin1String(table), gsPeriodo, gsRuc, QLatin1String(tipo));
    };
    w("517", QString::number(rows("TMPF985RETCAB", "") + rows("TMPF985PERCAB", "1")));
    w("518", QString::number(rows("TMPF985PERCAB", "2")));
    w("519", QString::number(rows("TMPF985RETDET", "") + rows("TMPF985PERDET", "")));
    if (a.optProveedor.is(No) && a.optClientes.is(No)) {
        w("517", zero);
        w("518", zero);
        w("519", zero);
    } else if (a.optProveedor.is(Si) && a.optClientes.is(No)) {
        w("517", QString::number(rows("TMPF985PERCAB", "1")));
        w("518", QString::number(rows("TMPF985PERCAB", "2")));
        w("519", QString::number(rows("TMPF985PERDET", "")));
    } else if (a.optProveedor.is(No) && a.optClientes.is(Si)) {
        w("517", QString::number(rows("TMPF985RETCAB", "")));
        w("518", zero);
        w("519", QString::number(rows("TMPF985RETDET", "")));
    }

    for (const auto& [box, field] : resolutionFields())
        GrabarCasilla(box3(box), c.text(QLatin1String(field)));
    if (p >= QStringLiteral("200602")) {
        if (!collecting_) callHook(h.GrabarListasFin);  // the third-category withholdings
        if (a.optTercera.is(Si))
            w("513", countOfCaption(c.text(controlName("lblregistros", 1))));
        else if (a.optTercera.is(No))
            w("513", zero);
    }
    if (model_.state.bConvenio) {
        w("040", model_.TxtTasaVen.text);
        w("041", model_.txtTasaCom.text);
        w("898", one);
    } else {
        w("898", zero);
    }
    w("005", a.OptRectifica.is(Si) ? one : zero);
    w("870", pago.Monto);
    w("872", pago.TipoPago);
    w("012", pago.NroCheque);
    w("380", model_.text(380));
    w("315", model_.text(315));
    w("002", gsRuc);
    w("007", gsPeriodo);
    GrabarPivote();
    w("721", gsVersion);
    w("722", platform::valueText(SumaControlParam()));
    w("899", QString::number(model_.state.iTrabajadores));
    if (especial) w("899", zero);
    GrabarVersionCasilla(gsFormulario, gsRuc, gsPeriodo);
}

// The months of the IGV proportion as the assistant holds them: its cells
// when it is loaded, else the grid accepted since the form's load, else
// the stored months (read before the save deletes them, without loading
// the window, whose closing would write box 173).
QList<DeclarationStore::CoefMonth> DeclarationStore::coefficientMonths() {
    QList<CoefMonth> months;
    CoeficienteIgv& window = model_.FrmCoeficiente;
    if (window.isLoaded()) {
        for (int i = 1; i <= 12; ++i) {
            const QString label = window.rowLabel(i);
            months.append(
                {label.right(4) + label.left(2),
                 {window.cell(i, CoeficienteIgv::VenNac), window.cell(i, CoeficienteIgv::Exporta),
                  window.cell(i, CoeficienteIgv::VenNoGra)}});
        }
    } else if (gbCoefCargado) {
        int month = gsPeriodo.mid(4, 2).toInt();
        int year = gsPeriodo.left(4).toInt();
        QString per[13];
        for (int i = 12; i >= 1; --i) {
            per[i] = QStringLiteral("%1%2")
                         .arg(year, 4, 10, QLatin1Char('0'))
                         .arg(month, 2, 10, QLatin1Char('0'));
            if (--month == 0) {
                month = 12;
                --year;
            }
        }
        for (int i = 1; i <= 12; ++i)
            months.append(
                {per[i], {gaCoeficientes[i][1], gaCoeficientes[i][2], gaCoeficientes[i][3]}});
    } else {
        auto text = [](const std::optional<double>& v) {
            return v ? platform::valueText(*v) : QString();
        };
        for (const CoefRow& r : lookups_.coefficientRows(gsRuc, gsFormulario, gsPeriodo, false, {}))
            months.append({r.perDecMto, {text(r.venNac), text(r.exporta), text(r.venNoGra)}});
    }
    return months;
}

void DeclarationStore::writeCoefficients() {
    const Answers& a = model_.answers;
    const bool withMonths = a.optGra.is(Si);
    const QList<CoefMonth> months = withMonths ? coefficientMonths() : QList<CoefMonth>();

    if (giModo != 1)
        db_.exec(QStringLiteral("DELETE FROM coef WHERE DOC_ID_D=? AND PERIODO=? AND FORMULARIO=? "
                                "AND TIP_DOC_D=6"),
                 {gsRuc, gsPeriodo, gsFormulario}, ExecMode::FailOnError);

    if (!withMonths) return;
    RowWriter coef(db_, QStringLiteral("COEF"));
    auto figure = [](const QString& text) -> QVariant {
        return vb::IsNumeric(text) ? QVariant(vb::Format(text, kWhole)) : QVariant();
    };
    for (const CoefMonth& m : months) {
        const bool any = !platform::trimBlanks(m.figures[0]).isEmpty() ||
                         !platform::trimBlanks(m.figures[1]).isEmpty() ||
                         !platform::trimBlanks(m.figures[2]).isEmpty();
        if (!any) continue;
        coef.add({6, gsRuc, gsPeriodo, gsFormulario, m.perDecMto, figure(m.figures[0]),
                  figure(m.figures[1]), figure(m.figures[2])});
    }
    coef.flush();
}

void DeclarationStore::GrabarPivote() {
    const Answers& a = model_.answers;
    const int regimen = a.optRenta.chosen();
    const int ley = a.optDl885.chosen();
    QString code;
    if (regimen == renta::General && ley == Si)
        code = QStringLiteral("1");
    else if (regimen == renta::Amazonia)
        code = QStringLiteral("2");
    else if (regimen == renta::Frontera)
        code = QStringLiteral("3");
    else if (regimen == renta::General && ley == No)
        code = QStringLiteral("4");
    else if (regimen == renta::Especial)
        code = QStringLiteral("5");
    else if (regimen == renta::Convenio && ley == Si)
        code = QStringLiteral("6");
    else if (regimen == renta::Convenio && ley == No)
        code = QStringLiteral("7");
    else if (regimen == renta::Mype)
        code = QStringLiteral("8");
    GrabarCasilla(QStringLiteral("056"), code);
}

void DeclarationStore::GrabarVersionCasilla(const QString& formulario, const QString&,
                                            const QString&) {
    auto rs = Recordset::openSnapshot(
        db_, QStringLiteral("SELECT Funcion FROM param WHERE numero='856' AND argumento=?"),
        {formulario});
    if (rs.eof()) return;
    const QString funcion = rs.text(QStringLiteral("Funcion"));
    const QString box = platform::trimBlanks(funcion.mid(19, 3));
    if (!box.isEmpty()) GrabarCasilla(box, funcion.mid(4, 10));
}

void DeclarationStore::GrabarCasillasAsi() {
    for (const AssistantRow& row : lookups_.assistantRows()) {
        if (!model_.hasBox(row.mainBox) || platform::trimBlanks(model_.text(row.mainBox)).isEmpty())
            continue;
        for (int sub : row.subBoxes)
            if (sub >= 200 && sub < static_cast<int>(gaCasAsisIgv.size()))
                GrabarCasilla(box3(sub), gaCasAsisIgv[sub]);
    }
}

void DeclarationStore::GrabarCasillasAsi301() {
    for (int box = 601; box <= 606; ++box) GrabarCasilla(box3(box), gaCasAsi301[box]);
}

void DeclarationStore::GrabarCasillasAsi127() {
    GrabarCasilla(QStringLiteral("183"), gaCasAsi127[183]);
    GrabarCasilla(QStringLiteral("186"), gaCasAsi127[186]);
}

void DeclarationStore::BorroGrilla336() {
    db_.exec(QStringLiteral("DELETE FROM F985PAGCTAEX WHERE ") + kKeyWhere, key(),
             ExecMode::FailOnError);
}

void DeclarationStore::GrabarGrilla336() {
    if (gbHistorico || gsPeriodo < QStringLiteral("202003")) return;
    // A list that could not be loaded is not in the working table: its
    // saved payments stay as they are.
    if (auto lists = details::detailListsOf(model_);
        lists && lists->loadFailed(details::LoadedList::Pagos336))
        return;
    OwnTransaction t(db_);
    BorroGrilla336();
    // The date comes as its stored text and goes back as it is.
    platform::RowReader rows(
        db_, QStringLiteral("SELECT cod_for, num_ord, per_doc, fec_pres || '' AS fec_pres, "
                            "cod_tri, mto_pago FROM TMPF985PAGCTAEX"));
    std::optional<RowWriter> payments;
    const QString ruc = gsRuc.trimmed();
    const QString periodo = gsPeriodo.trimmed();
    while (rows.next()) {
        if (!payments) payments.emplace(db_, QStringLiteral("F985PAGCTAEX"));
        payments->add({6, ruc, periodo, gsFormulario, rows.value(0), rows.value(1), rows.value(2),
                       rows.value(3), rows.value(4), rows.value(5)});
    }
    if (payments) payments->flush();
    t.commit();
}

void DeclarationStore::BorroOri() {
    OwnTransaction t(db_);
    db_.exec(QStringLiteral("DELETE FROM F985RDCAB WHERE ") + kKeyWhere, key(),
             ExecMode::FailOnError);
    db_.exec(QStringLiteral("DELETE FROM F985RDDET WHERE ") + kKeyWhere, key(),
             ExecMode::FailOnError);
    t.commit();
}

void DeclarationStore::Graba_Renta() {
    auto rs = Recordset::openDynaset(db_, QStringLiteral("coef_rta"), kKeyWhere, key());
    if (rs.eof()) {
        rs.addNew();
        rs.setValue(QStringLiteral("tip_doc_d"), 6);
        rs.setValue(QStringLiteral("Doc_id_d"), gsRuc.trimmed());
        rs.setValue(QStringLiteral("periodo"), gsPeriodo.trimmed());
        rs.setValue(QStringLiteral("Formulario"), gsFormulario);
    } else {
        rs.edit();
    }
    rs.setValue(QStringLiteral("mto_det"), gdImpuestoDet);
    rs.setValue(QStringLiteral("mto_net"), gdIngresoNeto);
    rs.setValue(QStringLiteral("cNumero"), CalculaNumeroControl(rs, checkCodeCount("COEF_RTA")));
    rs.update();
}

QMap<int, QString> DeclarationStore::rowsGrabarWrites() {
    QMap<int, QString> rows;
    collecting_ = &rows;
    struct Done {
        QMap<int, QString>*& collecting;
        ~Done() { collecting = nullptr; }
    } done{collecting_};
    writeBoxes();
    writeAnswers();
    return rows;
}

QMap<int, QString> DeclarationStore::rowsGrabarStores() {
    QMap<int, QString> rows = rowsGrabarWrites();
    if (const auto kept = model_.boxesKeptByCut())
        for (auto it = rows.begin(); it != rows.end();)
            it = kept->contains(box3(it.key())) ? std::next(it) : rows.erase(it);
    return rows;
}

namespace {

// The rows that store the answers of the questions, question by question.
std::vector<std::pair<const OptionGroup*, QSet<int>>> answerRowsByQuestion(const Answers& a) {
    return {
        {&a.OptConv, {837, 838, 839, 843}},
        {&a.OptResSusRenta, {361}},
        {&a.OptLimite, {390}},
        {&a.optIgvJusto, {391}},
        {&a.optCopAgra, {609}},
        {&a.optSusPag, {607}},
        {&a.optcoef, {608}},
        {&a.optDl885, {847, 862}},
        {&a.optRenta, {861}},
        {&a.optArroz, {865}},
        {&a.optGra, {866}},
        {&a.optIvap, {867}},
        {&a.optAdqArroz, {868}},
        {&a.Opt_A, {869}},
        {&a.OptRectifica, {5, 871}},
        {&a.optIev, {873}},
        {&a.optLiq, {875}},
        {&a.optClientes, {876}},
        {&a.optProveedor, {877}},
        {&a.optAct, {878}},
        {&a.optSum, {879}},
        {&a.optExonerado, {880}},
        {&a.optTercera, {890}},
    };
}

}  // namespace

// A click takes away from Grabar, or makes it store otherwise, what the
// user would lose without a word: it is told at the click, in the words of
// the click's kind, not found at Grabar.
QString DeclarationStore::namedByClick(const ClickWeighing& w) {
    using Kind = ClickWeighing::Kind;
    const QMap<int, QString> after = rowsGrabarStores();
    // A percentage typed that the click replaces with another one Grabar
    // stores is named once, in its own words.
    QString percentage;
    if (w.typedPercentage) {
        const auto now = after.constFind(315);
        if (now != after.constEnd() && vb::CDbl(*now) != vb::CDbl(*w.typedPercentage))
            percentage = QStringLiteral(
                             "Con ese cambio la casilla 315 deja de tomar el porcentaje "
                             "ingresado y toma el que corresponde:\n\nCasilla 315: %1; se "
                             "grabará: %2")
                             .arg(platform::trimBlanks(*w.typedPercentage),
                                  platform::trimBlanks(model_.text(315)));
    }
    if (!w.before) return percentage;
    const QMap<int, QString>& before = *w.before;
    const bool statementCut = model_.cutDeletesRow(839) && model_.cutDeletesRow(843);
    // The rows a box's window keeps under the box (its assistant's figures)
    // go and come with the box, which names them with its amount.
    QSet<int> subBoxes = {183, 186, 601, 602, 603, 604, 605, 606};
    for (const AssistantRow& row : lookups_.assistantRows())
        for (int sub : row.subBoxes) subBoxes.insert(sub);
    // Rows the window computes from the lists, the taxpayer's agreement and
    // the amounts: no user gives them.
    static const QSet<int> computedData = {40,  41,  56,  513, 517, 518,
                                           519, 722, 874, 898, 899};
    // The clicked question's own answers; an option's click names no
    // question's answer: the window shows each on its question.
    QSet<int> own, answers;
    for (const auto& [question, rows] : answerRowsByQuestion(model_.answers)) {
        if (question == w.clicked) own += rows;
        answers += rows;
    }
    if (w.kind != Kind::Rectification) own += answers;
    // Rectification: the amounts left out, those the click empties for
    // good, the answers and data left out, the suspension's answers going
    // to 0, and the rows stored otherwise. An option: the rows it takes
    // away or stores otherwise. The partner's answer: the amounts it
    // empties, those it computes again.
    QStringList amounts, forGood, data, zeros, changed, emptied, recomputed, lines;
    bool dataLine = false;
    for (auto it = before.begin(); it != before.end(); ++it) {
        const int n = it.key();
        if (n == 5 || n == 871 || own.contains(n) || subBoxes.contains(n)) continue;
        const auto now = after.constFind(n);
        const bool kept = now != after.constEnd();
        if (kept && *now == *it) continue;
        // (The statement's answers have boxes of their own, which hold no
        // amount; the total to pay holds an amount.)
        const bool amount = (model_.hasBox(n) && !kStatementAnswers.contains(n)) || n == 315 ||
                            n == 516 || n == 870;
        if (amount && kept && sameAmount(n, *now, *it)) continue;
        if (n == 315 && kept && !percentage.isEmpty()) continue;  // (its own words)
        // A row of 0 holds nothing the user could lose.
        if (heldNothing(*it) || vb::CDbl(*it).value_or(-1) == 0) continue;
        // What the file stored, or what the opening gave the box and named:
        // a box back at its stored amount holds what is stored.
        auto holds = [&](const QMap<int, QString>& rows) {
            const auto row = rows.constFind(n);
            if (row == rows.constEnd()) return false;
            return amount ? vb::CDbl(*row) && sameAmount(n, *row, *it)
                          : platform::trimBlanks(*row) == platform::trimBlanks(*it);
        };
        const bool opened = amount && givenAtOpening_.contains(n);
        const bool stored = w.aside.contains(n) && opened
                                ? holds(givenAtOpening_)
                                : holds(storedNow_) || (opened && holds(givenAtOpening_));
        const bool given = amount && w.given.contains(n);
        bool named = false;
        switch (w.kind) {
            case Kind::Rectification:
                named = amount ? stored || given : stored || !computedData.contains(n);
                break;
            case Kind::Option:
                named = amount ? given || (stored && !kept && w.inputs.contains(n))
                               : stored && !kept && !computedData.contains(n);
                break;
            default:
                named = amount ? given || (stored && !kept)
                               : stored && !kept && !computedData.contains(n);
                break;
        }
        if (!named) continue;
        auto shown = [&](const QString& value) {
            if (!amount) return platform::trimBlanks(value);
            if (vb::CDbl(value).value_or(0) == 0) return QStringLiteral("0");
            return n == 870 ? vb::Format(value, QStringLiteral("##,###,###,##0"))
                            : shownAmount(model_, n, value);
        };
        const QString box = amount ? QString::number(n) : box3(n);
        const QString line = QStringLiteral("Casilla %1: %2").arg(box, shown(*it));
        if (!amount) dataLine = true;
        switch (w.kind) {
            case Kind::Rectification:
                if (kept)
                    // The suspension's answers go to 0 with the statement's
                    // answer; any other row the click makes Grabar store
                    // otherwise (a debt column closed computes its payable
                    // amount again) is named too.
                    ((n == 607 || n == 608) && statementCut ? zeros : changed)
                        << line + QStringLiteral("; se grabará: ") + shown(*now);
                else if (!amount)
                    data << line;
                else
                    (w.forGood.contains(n) ? forGood : amounts) << line;
                break;
            case Kind::Option:
                lines << line + (kept                ? QStringLiteral("; se grabará: ") + shown(*now)
                                 : amount && model_.Vacio(n) ? QStringLiteral("; queda vacía")
                                                        : QStringLiteral("; no se grabará"));
                break;
            default:
                // (The partner's words speak of amounts: an answer or a
                // datum goes as any option's click names it.)
                if (!amount)
                    lines << line + QStringLiteral("; no se grabará");
                else if (kept)
                    recomputed << line + QStringLiteral("; calculada de nuevo: ") + shown(*now);
                else
                    emptied << line;
                break;
        }
    }
    auto otherwise = [&] {
        return QStringLiteral(
                   "Con ese cambio se grabarán de otro modo casillas que tienen %1:\n\n")
                   .arg(dataLine ? QStringLiteral("importes o datos")
                                 : QStringLiteral("importes")) +
               lines.join(u'\n');
    };
    QStringList parts;
    if (!percentage.isEmpty()) parts << percentage;
    switch (w.kind) {
        case Kind::Rectification: {
            QString text = leftOutByConcepts(amounts, data, zeros, false, forGood);
            if (!changed.isEmpty())
                text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) +
                        QStringLiteral(
                            "Con ese cambio se grabarán de otro modo casillas que tienen "
                            "importes o datos:\n\n") +
                        changed.join(u'\n');
            // (The typed percentage comes after what the concepts leave out.)
            if (!text.isEmpty()) parts.prepend(text);
            break;
        }
        case Kind::Option:
            if (!lines.isEmpty()) parts << otherwise();
            break;
        default: {
            const QString question =
                QStringLiteral("la pregunta ¿Declaración como socio coop. agraria?");
            const QString cause =
                w.kind == Kind::PartnerSpecial
                    ? QStringLiteral("Al elegir el régimen Especial con la respuesta Si de ") +
                          question
                    : QStringLiteral("Al contestar %1 ")
                              .arg(w.kind == Kind::PartnerNo ? "No" : "Si") +
                          question;
            QStringList said;
            if (!emptied.isEmpty())
                said << cause + QStringLiteral(" se vacían casillas que tenían importes:\n\n") +
                            emptied.join(u'\n') +
                            QStringLiteral(
                                "\n\nSi graba la declaración, sus importes se eliminarán.");
            if (!recomputed.isEmpty())
                said << (said.isEmpty()
                             ? cause + QStringLiteral(
                                           " se calculan de nuevo casillas que tenían importes:")
                             : (w.kind == Kind::PartnerSpecial ? QStringLiteral("Con ese régimen")
                                                               : QStringLiteral("Con esa respuesta")) +
                                   QStringLiteral(
                                       " se calculan de nuevo casillas que tenían importes:")) +
                            QStringLiteral("\n\n") + recomputed.join(u'\n') +
                            QStringLiteral(
                                "\n\nSi graba la declaración, sus importes calculados de nuevo "
                                "reemplazarán los grabados.");
            if (!said.isEmpty()) parts << said.join(QStringLiteral("\n\n"));
            if (!lines.isEmpty()) parts << otherwise();
            break;
        }
    }
    return parts.join(QStringLiteral("\n\n"));
}

void DeclarationStore::DepurarCasillasRecti() {
    hourglass(true);
    OwnTransaction t(db_);
    db_.exec(QStringLiteral("DELETE FROM tmp0985CasillasRecti"), {}, ExecMode::FailOnError);
    model_.forEachBoxKeptByCut([this](const QString& box) {
        db_.exec(QStringLiteral("INSERT INTO tmp0985CasillasRecti (casilla) VALUES (?)"), {box},
                 ExecMode::FailOnError);
    });
    db_.exec(QStringLiteral("DELETE FROM DET WHERE ") + kKeyWhere +
                 QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM tmp0985CasillasRecti k WHERE "
                                "k.casilla = DET.casilla)"),
             key(), ExecMode::FailOnError);
    t.commit();
    hourglass(false);
}

// ---- Order number ------------------------------------------------------------------

DeclarationStore::OrderRegistration DeclarationStore::registerOrder() {
    const QString orden = model_.controls.text(QStringLiteral("txtOrden"));
    const QString verifica = model_.controls.text(QStringLiteral("txtVerifica"));
    auto refuse = [this](const QString& text) {
        platform::MsgBox(text, platform::vbCritical, model_.caption);
        if (port_) port_->focusControl(Control::TxtVerifica);
        return OrderRegistration::Refused;
    };
    if (orden.size() < 8) return refuse(QStringLiteral("     El número de orden no es válido"));
    QString control = gsControl;
    if (!ValidaVerificador(control, orden, verifica))
        return refuse(QStringLiteral("     El digito Verificador es incorrecto"));
    try {
        OwnTransaction t(db_);
        auto rs = Recordset::openDynaset(
            db_, QStringLiteral("HCAB"),
            QStringLiteral("DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=? AND FORMULARIO=? AND "
                           "Correl=?"),
            {gsRuc, gsPeriodo, gsFormulario, gsCorrel});
        if (rs.eof()) return OrderRegistration::NotFound;
        rs.edit();
        rs.setValue(QStringLiteral("norden"), orden);
        rs.setValue(QStringLiteral("cNumero"), CalculaNumeroControl(rs, checkCodeCount("HCAB")));
        rs.update();
        t.commit();
    } catch (const DbError& e) {
        bool flag = true;
        MensajeErrorDAO(flag, e);
        return OrderRegistration::Refused;
    }
    platform::MsgBox(QStringLiteral("El número de orden fue grabado satisfactoriamente."),
                     platform::vbInformation, model_.caption);
    return OrderRegistration::Written;
}

bool DeclarationStore::RegistrarNroOrden() {
    return registerOrder() == OrderRegistration::Written;
}

bool DeclarationStore::SalirVistaEnviada() {
    if (!gbOrdenCambiado) return true;
    const int answer = platform::MsgBox(
        QStringLiteral(" El número de orden ha cambiado. ¿Desea guardar los cambios?"),
        platform::vbQuestion | platform::vbYesNo | platform::vbDefaultButton1, model_.caption);
    if (answer != platform::vbYes) return true;
    const QString orden = model_.controls.text(QStringLiteral("txtOrden"));
    if (orden.size() < 8) {
        platform::MsgBox(QStringLiteral("El número de orden es incorrecto"), platform::vbCritical,
                         model_.caption);
        return false;
    }
    QString control = gsControl;
    if (!ValidaVerificador(control, orden, model_.controls.text(QStringLiteral("txtVerifica")))) {
        platform::MsgBox(QStringLiteral("Digito verificador incorrecto"), platform::vbCritical,
                         model_.caption);
        return false;
    }
    registerOrder();
    return true;
}

// ---- End of the save ---------------------------------------------------------------

void DeclarationStore::endOfSave() {
    FormState& st = model_.state;
    FormHooks& h = model_.hooks;
    ControlStates& c = model_.controls;
    if (st.bSalirAlGrabar) {
        BorraCasCoef();
        gsPeriodo.clear();
        callHook(h.unloadForm);
        return;
    }
    giModo = 2;  // the declaration exists from now on
    callHook(h.CargaIdent);
    st.bModificado = false;
    const QString scroll = QStringLiteral("vsVertical");
    if (gsPeriodo >= QStringLiteral("200206") && c.contains(scroll) && c.get(scroll).visible) {
        c.setText(scroll, QStringLiteral("1"));
        callHook(h.Subeframe, 1);
    }
    if (c.text(QStringLiteral("SSTab1")) == QStringLiteral("7")) {
        if (gsPeriodo >= QStringLiteral("200503")) {
            callHook(h.Determinacion2006);
            c.setText(QStringLiteral("vsVertical.Max"), QStringLiteral("4"));
        }
        if (gsPeriodo >= QStringLiteral("200707"))
            c.setText(QStringLiteral("vsVertical.Max"), QStringLiteral("4"));
    }
}

}  // namespace declaration
