/*
 * Answers the questions the declaration's other parts put to the parameter and declaration tables,
 * turning rows into plain values. The table queries each open a snapshot of their own and read it
 * within the call, so callers hold no cursor. The lookups keep no results between calls, and only
 * the current rate is passed on to a shared function.
 */
#include "declaration/lookups.h"

#include "core/modgen00.h"
#include "platform/db.h"
#include "platform/recordset.h"

namespace declaration {

std::optional<QString> DbLookups::agreementText(const QString& ruc) {
    // The taxpayer's number is a bound value, never part of the SQL text.
    auto rs = platform::Recordset::openSnapshot(
        db_,
        QStringLiteral("SELECT mid(FUNCION,1,15) as descrip FROM PARAM "
                       "WHERE NUMERO='972' and argumento=?"),
        {ruc});
    // No row gives nullopt, while a row with a blank text gives an empty string, so a caller can
    // tell the two apart.
    if (rs.eof()) return std::nullopt;
    return rs.text(QStringLiteral("descrip")).trimmed();
}

QList<CoefRow> DbLookups::coefficientRows(const QString& ruc, const QString& formulario,
                                          const QString& periodo, bool historico,
                                          const QString& correl) {
    QList<CoefRow> rows;
    // A sent copy is one of possibly several for the same period, so hcoef also needs the correl;
    // for the working table correl is ignored.
    auto rs = historico
                  ? platform::Recordset::openSnapshot(
                        db_,
                        QStringLiteral("Select * From hcoef Where DOC_ID_D=? AND FORMULARIO=? "
                                       "AND TIP_DOC_D=6 and periodo=? and correl=?"),
                        {ruc, formulario, periodo, correl})
                  : platform::Recordset::openSnapshot(
                        db_,
                        QStringLiteral("Select * From coef Where DOC_ID_D=? AND FORMULARIO=? "
                                       "AND TIP_DOC_D=6 and periodo=?"),
                        {ruc, formulario, periodo});
    auto amount = [&rs](const char* column) -> std::optional<double> {
        QVariant v = rs.value(QString::fromLatin1(column));
        if (v.isNull()) return std::nullopt;
        return v.toDouble();
    };
    for (; !rs.eof(); rs.moveNext()) {
        CoefRow row;
        row.perDecMto = rs.text(QStringLiteral("per_dec_mto"));
        row.venNac = amount("mto_ven_nac");
        row.exporta = amount("mto_exporta");
        row.venNoGra = amount("mto_ven_nogra");
        rows.append(row);
    }
    return rows;
}

QList<AssistantRow> DbLookups::assistantRows() {
    QList<AssistantRow> rows;
    auto rs = platform::Recordset::openSnapshot(
        db_, QStringLiteral("Select argumento, mid(funcion,1,130) as func from param "
                            "where numero='881' order by rowid"));
    for (; !rs.eof(); rs.moveNext()) {
        const QString func = rs.text(QStringLiteral("func"));
        AssistantRow row;
        row.mainBox = rs.text(QStringLiteral("argumento")).trimmed().toInt();
        // The text is cut in groups of three digits: base box, tax box, then the sub-boxes.
        // "100101200201" gives base 100, tax 101 and sub-boxes 200 and 201.
        row.baseBox = func.mid(0, 3).toInt();
        row.taxBox = func.mid(3, 3).toInt();
        const QString subs = func.mid(6);
        // A tail shorter than three characters is left out.
        for (int i = 0; i + 3 <= subs.size(); i += 3) {
            bool ok = false;
            const int box = subs.mid(i, 3).toInt(&ok);
            // Blank or non-numeric groups are skipped, as are boxes outside 200 to 499, the range
            // of the gaCasAsisIgv array.
            if (ok && box >= 200 && box <= 499) row.subBoxes << box;
        }
        rows << row;
    }
    return rows;
}

bool DbLookups::declarationExists(const QString& ruc, const QString& periodo,
                                  const QString& formulario) {
    auto rs = platform::Recordset::openSnapshot(
        db_,
        QStringLiteral("SELECT 1 FROM CAB WHERE DOC_ID_D=? AND PERIODO=? AND FORMULARIO=? "
                       "AND TIP_DOC_D=6"),
        {ruc, periodo, formulario});
    // Any matching header row is enough; its contents are not read.
    return !rs.eof();
}

QString DbLookups::tasaVigenteTipo(const QString& codigo, const QString& numero,
                                   const QString& tipo) {
    return TasaVigenteTipo(codigo, numero, tipo);
}

}  // namespace declaration
