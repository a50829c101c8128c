// The checker's reads: one box, sums and counts of the detail tables, and
// the test for payment vouchers without their header. Every value is a
// bound parameter: the key comes from the command line and the voucher
// numbers from imported rows.
#include <QRegularExpression>
#include <cmath>

#include "checker/brisel.h"
#include "checker/internal.h"
#include "platform/db.h"
#include "platform/recordset.h"
#include "platform/text.h"

namespace checker {

using platform::Database;
using platform::DbError;
using platform::Recordset;

// Called by conditionK2, so a read built on that condition throws here before its statement runs.
// conditionK1 does not come this way: it takes the type through Val.
QVariant keyDocumentType(const QString& tip_doc_d) {
    // The original wrote the document type into the condition unquoted, so
    // the engine read it as a number; anything else made the statement
    // invalid. Keep that: a type that is not a number is a failed read.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString text = trimBlanks(tip_doc_d);
    // The whole text must match: "6", "06", "6." and ".5" pass, while an empty text, "6A" and
    // "1e3" throw.
    if (!number.match(text).hasMatch())
        throw DbError(platform::dberr::SyntaxError,
                      platform::genericErrorText(platform::dberr::SyntaxError) +
                          QStringLiteral(" (tipo de documento \"") + tip_doc_d +
                          QStringLiteral("\")"));
    const double value = text.toDouble();
    // A whole value is bound as an integer: "06" gives 6.0 and goes out as 6, while "6.5" stays a
    // double. Below 1e15 a double holds whole numbers exactly and the cast cannot overflow.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QVariant(static_cast<qlonglong>(value));
    return QVariant(value);
}

std::optional<double> amountValue(const QVariant& value) {
    // Null is kept apart from 0 so that sumOf can tell rows without an amount from rows that add
    // nothing.
    if (value.isNull()) return std::nullopt;
    switch (value.typeId()) {
        case QMetaType::QString: {
            const QString text = value.toString();
            // trimmed() drops tabs and line ends as well as blanks, so a text of white space alone
            // counts as 0 instead of failing as no number.
            if (text.trimmed().isEmpty()) return 0.0;
            if (auto number = platform::vb::CDbl(text)) return *number;
            throw DbError(13, platform::genericErrorText(13) + QStringLiteral(" (\"") + text +
                                  QStringLiteral("\")"));
        }
        // Values the engine hands over as something other than text, numbers above all, are
        // converted directly; one that cannot become a double fails with the same error 13 as a
        // bad text.
        default: {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok) throw DbError(13, platform::genericErrorText(13));
            return number;
        }
    }
}

namespace {

// Condition K1: the document type by its numeric reading, the document
// number trimmed, and the kind.
QString conditionK1(const QString& tip_doc_d, const QString& doc_id_d, const QString& periodo,
                    const QString& formulario, const QString& tipo, QVariantList& params) {
    // Five values for the five marks, in the same order; a change to one needs the same change in
    // the other. Nothing follows this condition, unlike conditionK2, so the returned text can end
    // the statement.
    params << platform::vb::Val(tip_doc_d) << trimBlanks(doc_id_d) << periodo << formulario << tipo;
    return QStringLiteral(
        "tip_doc_d = ? AND doc_id_d = ? AND periodo = ? AND formulario = ? AND tip_retencion = ?");
}

// Condition K2, followed by a further condition. The rows hold the
// document number trimmed while the command line pads it: compare it
// trimmed here too, or a consistent declaration reads as empty.
QString conditionK2(const QString& tip_doc_d, const QString& doc_id_d, const QString& periodo,
                    const QString& formulario, QVariantList& params,
                    const QString& alias = QString()) {
    // Adds four values and returns text ending in "AND ", so the caller must append one more
    // condition and add its values after these. The alias carries its own dot: "d." gives
    // "d.tip_doc_d", the empty default gives the bare column.
    params << keyDocumentType(tip_doc_d) << trimBlanks(doc_id_d) << periodo << formulario;
    return QStringLiteral(
               "%1tip_doc_d = ? AND %1doc_id_d = ? AND %1periodo = ? AND "
               "%1formulario = ? AND ")
        .arg(alias);
}

// The kind condition of the fee-receipt details: receipts come with their
// credit notes.
QString receiptKind(const QString& tipo, QVariantList& params) {
    // "R" writes its two kinds into the text and binds nothing; another kind binds one value. The
    // caller therefore has to add this text and its later values in the same order, and cannot
    // assume a fixed number of parameters.
    if (tipo == QLatin1String("R"))
        return QStringLiteral("(tip_retencion = 'R' OR tip_retencion = 'N') AND ");
    params << tipo;
    return QStringLiteral("tip_retencion = ? AND ");
}

double countOf(Database& db, const QString& sql, const QVariantList& params) {
    const QVariant value = db.scalar(sql, params);
    return value.isNull() ? 0.0 : value.toDouble();
}

// The sum of a column of amounts kept as text, added as numbers with "."
// as the decimal point; Null rows are left out, as a sum leaves them.
std::optional<double> sumOf(Database& db, const QString& sql, const QVariantList& params) {
    // The rows are added here and not by the engine, so that each text goes through amountValue
    // and a bad one raises an error. Rows of 10.5, Null and blank give 10.5; no rows, or Null
    // alone, give nullopt.
    Recordset rs = Recordset::openSnapshot(db, sql, params);
    std::optional<double> total;
    for (; !rs.eof(); rs.moveNext()) {
        if (auto v = amountValue(rs.value(0))) total = total.value_or(0.0) + *v;
    }
    return total;
}

// Turns a connection that was not opened into a DbError. Callers build their condition first, so
// with conditionK2 a bad document type is reported before a closed database. The reference lasts
// only as long as the object the pointer owns.
Database& requireDb(const std::unique_ptr<Database>& db) {
    if (!db) throw DbError(platform::dberr::Reserved, QStringLiteral("Base de datos no abierta"));
    return *db;
}

}  // namespace

// Reads the first matching row only. A box without a row gives a null text, whereas a row whose
// value is Null raises error 94, so a caller can tell the two apart.
QString Main000::LeeCasilla(const QString& casilla, const QString& tip_doc_d,
                            const QString& doc_id_d, const QString& periodo,
                            const QString& formulario) {
    QVariantList params;
    const QString sql = QStringLiteral("SELECT i_valor FROM DET WHERE ") +
                        conditionK2(tip_doc_d, doc_id_d, periodo, formulario, params) +
                        QStringLiteral("casilla = ?");
    // Must come after the statement is built: conditionK2 has by then put in its four values, and
    // casilla belongs to the fifth mark.
    params << casilla;
    Recordset rs = Recordset::openSnapshot(requireDb(goBaseDatos), sql, params);
    if (rs.eof()) return QString();
    const QVariant value = rs.value(0);
    if (value.isNull()) throw DbError(94, platform::genericErrorText(94));
    return value.toString();
}

// Table and column names cannot be bound as parameters, so they are quoted as identifiers. The
// statement stays in gsSql after the call, with its marks and not the values; no matching amount
// gives 0.
double Main000::SumaCampo(const QString& tip_doc_d, const QString& doc_id_d, const QString& periodo,
                          const QString& formulario, const QString& tipo, const QString& tabla,
                          const QString& campo) {
    QVariantList params;
    gsSql = QStringLiteral("SELECT ") + platform::quoteIdentifier(campo) +
            QStringLiteral(" FROM ") + platform::quoteIdentifier(tabla) +
            QStringLiteral(" WHERE ") +
            conditionK1(tip_doc_d, doc_id_d, periodo, formulario, tipo, params);
    return sumOf(requireDb(goBaseDatos), gsSql, params).value_or(0.0);
}

// Adds the rows of both tables: 3 in one and 2 in the other give the text for 5. gsSql is left
// with the statement of the second table.
QString Main000::CuentaComprobantes(const QString& tip_doc_d, const QString& doc_id_d,
                                    const QString& periodo, const QString& formulario,
                                    const QString& tipo) {
    double total = 0;
    for (const char* tabla : {"F985PERCAB", "F985PEVEIN"}) {
        // A fresh list for each table: conditionK1 appends, so a shared one would hold ten values
        // for five marks on the second turn.
        QVariantList params;
        gsSql = QStringLiteral("SELECT count(*) FROM ") + QLatin1String(tabla) +
                QStringLiteral(" WHERE ") +
                conditionK1(tip_doc_d, doc_id_d, periodo, formulario, tipo, params);
        total += countOf(requireDb(goBaseDatos), gsSql, params);
    }
    return platform::valueText(total);
}

// Counts the detail rows of one voucher: "P" reads F985PERDET, and any other kind F985RETDET. Only
// the declarant's number is trimmed; num_doc_ret, the series and the voucher number are compared
// as given.
double Main000::CuentaDetalle(const QString& tip_doc_d, const QString& doc_id_d,
                              const QString& periodo, const QString& formulario,
                              const QString& tipo, const QString& num_doc_ret,
                              const QString& num_serie_cr, const QString& num_cr) {
    QVariantList params;
    const QString sql =
        QStringLiteral("SELECT count(*) FROM ") +
        (tipo == QLatin1String("P") ? QStringLiteral("F985PERDET") : QStringLiteral("F985RETDET")) +
        QStringLiteral(" WHERE ") + conditionK2(tip_doc_d, doc_id_d, periodo, formulario, params) +
        QStringLiteral(
            "tip_retencion = ? AND tip_doc_ret = 6 AND num_doc_ret = ? AND num_serie_cr = ? AND "
            "num_cr = ?");
    params << tipo << num_doc_ret << num_serie_cr << num_cr;
    return countOf(requireDb(goBaseDatos), sql, params);
}

// Adds mto_imp_cr over the header tables of the kind; for "P" these are the two that
// CuentaComprobantes counts. A text that is no number in either table ends the call with an error,
// so no partial total is returned.
double Main000::SumaImporteCabecera(const QString& tip_doc_d, const QString& doc_id_d,
                                    const QString& periodo, const QString& formulario,
                                    const QString& tipo) {
    QStringList tablas;
    if (tipo == QLatin1String("P"))
        tablas << QStringLiteral("F985PERCAB") << QStringLiteral("F985PEVEIN");
    else
        tablas << QStringLiteral("F985RETCAB");
    double total = 0;
    for (const QString& tabla : tablas) {
        QVariantList params;
        const QString sql = QStringLiteral("SELECT mto_imp_cr FROM ") + tabla +
                            QStringLiteral(" WHERE ") +
                            conditionK2(tip_doc_d, doc_id_d, periodo, formulario, params) +
                            QStringLiteral("tip_retencion = ?");
        params << tipo;
        // sumOf gives nullopt for a table without amounts, which leaves the total as it was.
        if (auto sum = sumOf(requireDb(goBaseDatos), sql, params)) total += *sum;
    }
    return total;
}

// Takes the same rows as SumaDetalleRecibos; keep both conditions alike, or the count and the sum
// will speak of different receipts.
double Main000::CuentaDetalleRecibos(const QString& tip_doc_d, const QString& doc_id_d,
                                     const QString& periodo, const QString& formulario,
                                     const QString& tipo, const QString& num_doc_ret,
                                     int tip_doc_ret) {
    QVariantList params;
    QString sql = QStringLiteral("SELECT count(*) FROM F985RDDET WHERE ") +
                  conditionK2(tip_doc_d, doc_id_d, periodo, formulario, params);
    // receiptKind may add its value here, ahead of the two bound next. The marks come to six for
    // "R" and seven for another kind.
    sql += receiptKind(tipo, params) + QStringLiteral("tip_doc_ret = ? AND num_doc_ret = ?");
    params << tip_doc_ret << num_doc_ret;
    return countOf(requireDb(goBaseDatos), sql, params);
}

// A receipt whose campo is Null is counted by CuentaDetalleRecibos but adds nothing here. With no
// amounts at all the result is 0.
double Main000::SumaDetalleRecibos(const QString& tip_doc_d, const QString& doc_id_d,
                                   const QString& periodo, const QString& formulario,
                                   const QString& tipo, const QString& num_doc_ret, int tip_doc_ret,
                                   const QString& campo) {
    QVariantList params;
    QString sql = QStringLiteral("SELECT ") + platform::quoteIdentifier(campo) +
                  QStringLiteral(" FROM F985RDDET WHERE ") +
                  conditionK2(tip_doc_d, doc_id_d, periodo, formulario, params);
    sql += receiptKind(tipo, params) + QStringLiteral("tip_doc_ret = ? AND num_doc_ret = ?");
    params << tip_doc_ret << num_doc_ret;
    return sumOf(requireDb(goBaseDatos), sql, params).value_or(0.0);
}

// Gives 0 or 1, not a number of vouchers. For "P" the header is looked for in F985PERCAB alone. A
// detail row with Null in a compared column matches no header, since SQL equality with Null is
// never true, and so gives 1.
double Main000::CuentaDetalleSinCabecera(const QString& tip_doc_d, const QString& doc_id_d,
                                         const QString& periodo, const QString& formulario,
                                         const QString& tipo) {
    const bool percepcion = tipo == QLatin1String("P");
    const QString detalle =
        percepcion ? QStringLiteral("F985PERDET") : QStringLiteral("F985RETDET");
    const QString cabecera =
        percepcion ? QStringLiteral("F985PERCAB") : QStringLiteral("F985RETCAB");
    // One statement in place of a header query per voucher: the answer is
    // the same (1 as soon as one voucher lacks its header) and it stays
    // quick on long lists.
    QVariantList params;
    QString sql = QStringLiteral("SELECT 1 FROM ") + detalle + QStringLiteral(" d WHERE ");
    sql += conditionK2(tip_doc_d, doc_id_d, periodo, formulario, params, QStringLiteral("d."));
    sql += QStringLiteral("d.tip_retencion = ? AND NOT EXISTS (SELECT 1 FROM ") + cabecera +
           QStringLiteral(
               " h WHERE h.tip_doc_d = ? AND h.doc_id_d = ? AND h.periodo = ? AND "
               "h.formulario = ? AND h.tip_retencion = ? AND h.tip_doc_ret = d.tip_doc_ret AND "
               "h.num_doc_ret = d.num_doc_ret AND h.num_serie_cr = d.num_serie_cr AND "
               "h.num_cr = d.num_cr) LIMIT 1");
    // Copied while params holds just the four key values, because the inner query needs the same
    // key again. Appending a list adds its elements one by one, so the order becomes key, tipo,
    // key, tipo: ten values for ten marks.
    const QVariantList key = params;
    params.append(tipo);
    params.append(key);
    params.append(tipo);
    // The query selects the constant 1, so a null scalar can only mean that no row was found.
    return requireDb(goBaseDatos).scalar(sql, params).isNull() ? 0.0 : 1.0;
}

// Counts the rows of a whole period without regard to their kind. The document type 6 and the form
// 0985 are fixed in the text, so the table must have those columns, and only the number and the
// period are bound.
double Main000::CuentaRegistros(const QString& tabla, const QString& periodo,
                                const QString& doc_id_d) {
    const QString sql = QStringLiteral("SELECT count(*) FROM ") + platform::quoteIdentifier(tabla) +
                        QStringLiteral(
                            " WHERE tip_doc_d = 6 AND doc_id_d = ? AND periodo = ? AND "
                            "formulario = '0985'");
    return countOf(requireDb(goBaseDatos), sql, {trimBlanks(doc_id_d), periodo});
}

}  // namespace checker
