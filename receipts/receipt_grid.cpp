/*
 * Keeps an in-memory copy of the TMPF985RDDET rows that match a condition and turns them into
 * display text by row and column. Binding stores the condition and its parameters and loads at
 * once; a later requery reuses both, so binding must come first. Cells are read from the copy, so
 * changes to the table show only after a requery.
 */
#include "receipts/receipt_grid.h"

#include "platform/db.h"
#include "platform/recordset.h"
#include "platform/text.h"

namespace receipts {

using platform::Recordset;

void ReceiptGrid::bind(platform::Database& db, const QString& where, const QVariantList& params) {
    where_ = where;
    params_ = params;
    requery(db);
}

// Rows are collected apart and swapped in after the loop. The selection is not kept: the first row
// becomes current, or -1 when nothing matched.
void ReceiptGrid::requery(platform::Database& db) {
    // The condition is joined into the SQL as it stands, so it can't be empty and its placeholders
    // must match the stored parameters.
    Recordset rs = Recordset::openSnapshot(
        db,
        QStringLiteral("SELECT rowid AS rowid, * FROM TMPF985RDDET WHERE ") + where_ +
            QStringLiteral(" ORDER BY rowid"),
        params_);
    std::vector<QVariantMap> rows;
    for (; !rs.eof(); rs.moveNext()) {
        QVariantMap m;
        // Keys are lowercased because cell() looks fields up by lowercase names.
        for (const platform::Field& f : rs.fields()) m.insert(f.name.toLower(), f.value);
        rows.push_back(m);
    }
    rows_ = std::move(rows);
    current_ = rows_.empty() ? -1 : 0;
}

// -1 clears the selection; an index out of range leaves the current row as it was.
void ReceiptGrid::setCurrentRow(int row) {
    if (row >= -1 && row < rowCount()) current_ = row;
}

QString ReceiptGrid::caption(int column) {
    static const char* const captions[kReceiptColumns] = {
        "Serie", "Número", "F_Emisión", "Monto",      "4ta. Cat.", "% 4ta. Cat.", "Monto 4ta.",
        "IES",   "% IES",  "Monto IES", "Formulario", "",          "Tipo"};
    // The column isn't checked here, so callers must pass 0 to kReceiptColumns - 1.
    return QString::fromUtf8(captions[column]);
}

QString ReceiptGrid::amountText(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return QString();
    const double v = value.toDouble();
    if (v >= 0) return platform::vb::Format(v, QStringLiteral("###,###,###,##0.#0"));
    // The sign is dropped because the pattern's parentheses show it: -150 is formatted as 150
    // inside them.
    return platform::vb::Format(-v, QStringLiteral("(##,###,###,##0.#0)"));
}

namespace {

QString stored(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return QString();
    if (v.typeId() == QMetaType::Double) return platform::valueText(v.toDouble());
    if (v.typeId() == QMetaType::QDateTime)
        return platform::vb::FormatDate(v.toDateTime(), QStringLiteral("dd/mm/yyyy"));
    return v.toString();
}

}  // namespace

QString ReceiptGrid::cell(int r, int column) const {
    if (r < 0 || r >= rowCount()) return QString();
    const QVariantMap& m = rows_.at(r);
    switch (column) {
        case 0:
            return stored(m.value(QStringLiteral("num_ser")));
        case 1:
            return stored(m.value(QStringLiteral("num_rec")));
        case 2: {
            const QString d = stored(m.value(QStringLiteral("fec_emi")));
            return d.isEmpty() ? QStringLiteral("     ") : d;
        }
        case 3:
            return amountText(m.value(QStringLiteral("mto_rec")));
        case 4: {
            const QString v = stored(m.value(QStringLiteral("ind_rta")));
            return v == QLatin1String("0")   ? QStringLiteral("No")
                   : v == QLatin1String("1") ? QStringLiteral("Si")
                                             : v;
        }
        // Column 11, which has an empty caption, repeats the rate of column 5.
        case 5:
        case 11:
            return stored(m.value(QStringLiteral("por_rta")));
        case 6:
            return amountText(m.value(QStringLiteral("mto_rta")));
        // "No" is stored as 2 here, but as 0 in ind_rta; other values show unchanged.
        case 7: {
            const QString v = stored(m.value(QStringLiteral("ind_ies")));
            return v == QLatin1String("1")   ? QStringLiteral("SI")
                   : v == QLatin1String("2") ? QStringLiteral("NO")
                                             : v;
        }
        case 8:
            return stored(m.value(QStringLiteral("por_ies")));
        case 9:
            return amountText(m.value(QStringLiteral("mto_ies")));
        case 10:
            return stored(m.value(QStringLiteral("num_for")));
        case 12: {
            const QString v = stored(m.value(QStringLiteral("tip_retencion")));
            if (v == QLatin1String("R")) return QStringLiteral("RECIBOS");
            if (v == QLatin1String("N")) return QStringLiteral("NOTA DE CREDITO");
            if (v == QLatin1String("D")) return QStringLiteral("DIETAS");
            return v;
        }
        default:
            return QString();
    }
}

QString ReceiptGrid::currentCell(int column) const {
    return cell(current_, column);
}

}  // namespace receipts
