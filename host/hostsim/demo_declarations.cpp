#include "host/hostsim/demo_declarations.h"

#include <QDateTime>
#include <QVariantMap>

#include "core/funciones_generales.h"
#include "host/demo_declaration.h"
#include "platform/db.h"
#include "platform/recordset.h"

namespace hostsim {

namespace {

// A demo taxpayer of the administrator.
const char* const kRuc = "20501234568";
const char* const kSavedPeriod = "202403";
const char* const kSentPeriod = "202402";

// Adds one row with its check code, as the programs write them.
void addRow(platform::Database& db, const QString& table, const QVariantMap& values) {
    if (!db.tableExists(table)) return;
    platform::Recordset rs = platform::Recordset::openTable(db, table);
    rs.addNew();
    rs.setValue(QStringLiteral("tip_doc_d"), 6);
    rs.setValue(QStringLiteral("doc_id_d"), QString::fromLatin1(kRuc));
    rs.setValue(QStringLiteral("formulario"), QStringLiteral("0985"));
    for (auto it = values.cbegin(); it != values.cend(); ++it) rs.setValue(it.key(), it.value());
    const int n = checkCodeCount(table);
    const int last = rs.fieldCount() - 1;
    if (n >= 0 &&
        rs.fields().at(last).name.compare(QLatin1String("cnumero"), Qt::CaseInsensitive) == 0)
        rs.setValue(last, CalculaNumeroControl(rs, n));
    rs.update();
}

// The PARAM 856 row of the form: the version the programs of this
// installation save with, and the box of its date.
QString versionRow(platform::Database& db) {
    return db
        .scalar(QStringLiteral("SELECT Funcion FROM PARAM WHERE numero='856' AND argumento='0985'"))
        .toString();
}

// The version the programs of this installation save with (as the
// declaration program reads it at start; "5.0" when the update has not
// written it). A declaration without it reads as saved by a version before
// 3.7, and opening it would empty its sales boxes as rated at an old IGV.
QString savedVersion(platform::Database& db) {
    const QString funcion = versionRow(db);
    return funcion.isEmpty() ? QStringLiteral("5.0") : funcion.left(3);
}

// The tables the host's send step copies into their history copies (those
// of its send list): the declaration's own rows, as Grabar left them, go to
// "H" + table under the send's correl, and leave the saved declarations.
const char* const kSentTables[] = {"CAB",        "DET",        "COEF",       "COEF_RTA",
                                   "F985RETCAB", "F985RETDET", "F985PERCAB", "F985PERDET",
                                   "F985PEVEIN", "F985SUMINI", "F985RETLIQ", "F985PAGCTAEX",
                                   "F985RDCAB",  "F985RDDET"};

struct Send {
    const char* correl;
    QDate date;
    const char* control;
};

// Moves the saved declaration of `periodo` into the history copies as the
// send step leaves it: the header sent (estado 1, its send date and control
// number, processed on the day it was sent), every row under the correl.
void send(platform::Database& db, const QString& periodo, const Send& s) {
    const QString where = QStringLiteral(
        " WHERE doc_id_d=? AND tip_doc_d=6 AND periodo=? AND "
        "formulario='0985'");
    const QVariantList key{QString::fromLatin1(kRuc), periodo};
    for (const char* name : kSentTables) {
        const QString table = QString::fromLatin1(name);
        const QString history = QStringLiteral("H") + table;
        if (!db.tableExists(table) || !db.tableExists(history)) continue;
        platform::Recordset rows = platform::Recordset::openSnapshot(
            db, QStringLiteral("SELECT * FROM ") + table + where, key);
        for (; !rows.eof(); rows.moveNext()) {
            QVariantMap values;
            for (int i = 0; i < rows.fieldCount(); ++i) {
                const QString column = rows.fields().at(i).name.toLower();
                if (column == QLatin1String("cnumero") || column == QLatin1String("tip_doc_d") ||
                    column == QLatin1String("doc_id_d") || column == QLatin1String("formulario"))
                    continue;
                values.insert(column, rows.value(i));
            }
            values.insert(QStringLiteral("correl"), QString::fromLatin1(s.correl));
            if (table == QLatin1String("CAB") || table == QLatin1String("DET")) {
                values.insert(QStringLiteral("semana"), QStringLiteral("0"));
                values.insert(QStringLiteral("estado"), 1);
            }
            if (table == QLatin1String("CAB")) {
                values.insert(QStringLiteral("fec_pro"),
                              s.date.toString(QStringLiteral("dd/MM/yyyy")));
                values.insert(QStringLiteral("fec_env"), QDateTime(s.date, QTime(0, 0)));
                values.insert(QStringLiteral("control"), QString::fromLatin1(s.control));
            }
            addRow(db, history, values);
        }
        db.exec(QStringLiteral("DELETE FROM ") + table + where, key,
                platform::ExecMode::FailOnError);
    }
}

}  // namespace

void insertDemoDeclarations(platform::Database& db) {
    const QString saved = QString::fromLatin1(kSavedPeriod);
    const QString sent = QString::fromLatin1(kSentPeriod);
    const QString version = savedVersion(db);

    // Saved: March typed into the declaration form and saved by its own
    // Grabar (in a transaction of its own), so that its rows are those the
    // window stores for those inputs.
    const QStringList said = host::saveDemoDeclaration(db, version);
    if (db.scalar(QStringLiteral("SELECT count(*) FROM CAB WHERE periodo = ?"), {saved}).toInt() !=
        1)
        throw platform::DbError(0, QStringLiteral("the declaration form did not save the demo "
                                                  "declaration: ") +
                                       said.join(QLatin1Char(' ')));

    platform::Transaction transaction(db);
    addRow(db, QStringLiteral("F985SUMINI"), {{"periodo", saved}, {"num_sum", "100200300"}});

    transaction.commit();

    // Sent: February, an original and a rectifying send, each typed into the
    // declaration form and saved by its Grabar, then sent.
    const Send sends[] = {{"001", QDate(2024, 3, 12), "0000123456"},
                          {"002", QDate(2024, 3, 20), "0000123499"}};
    for (const Send& s : sends) {
        const bool rectification = QLatin1String(s.correl) != QLatin1String("001");
        const QStringList told =
            host::saveDemoDeclaration(db, version, host::demoFebruary(rectification));
        if (db.scalar(QStringLiteral("SELECT count(*) FROM CAB WHERE periodo = ?"), {sent})
                .toInt() != 1)
            throw platform::DbError(0, QStringLiteral("the declaration form did not save the "
                                                      "demo's sent declaration: ") +
                                           told.join(QLatin1Char(' ')));
        platform::Transaction sending(db);
        addRow(db, QStringLiteral("F985SUMINI"),
               {{"periodo", sent}, {"num_sum", QStringLiteral("100200") + s.correl}});
        send(db, sent, s);
        sending.commit();
    }
}

}  // namespace hostsim
