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

// The answers of the sent copies: General regime, not rectifying (or
// rectifying the IGV), every question "No".
QList<QPair<QString, QString>> answerRows(const QString& version, bool rectifiesIgv) {
    return {{"005", rectifiesIgv ? "1" : "0"},
            {"721", version},
            {"861", "0"},
            {"866", "0"},
            {"867", "0"},
            {"871", rectifiesIgv ? "10000" : "0"},
            {"876", "0"},
            {"877", "0"},
            {"880", "0"},
            {"890", "0"}};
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

    // Sent: February, an original and a rectifying send.
    struct Send {
        const char* correl;
        const char* rectifica;
        QDate date;
        const char* control;
        const char* ventas;
    };
    const Send sends[] = {{"001", "0", QDate(2024, 3, 12), "0000123456", "12000"},
                          {"002", "1", QDate(2024, 3, 20), "0000123499", "12500"}};
    for (const Send& s : sends) {
        const QString correl = QString::fromLatin1(s.correl);
        addRow(db, QStringLiteral("HCAB"),
               {{"periodo", sent},
                {"semana", "0"},
                {"correl", correl},
                {"fec_pro", s.date.toString(QStringLiteral("dd/MM/yyyy"))},
                {"rectifica", QString::fromLatin1(s.rectifica)},
                {"estado", 1},
                {"fec_env", QDateTime(s.date, QTime(0, 0))},
                {"control", QString::fromLatin1(s.control)}});
        const double ventas = QString::fromLatin1(s.ventas).toDouble();
        const QList<QPair<QString, QString>> boxes =
            QList<QPair<QString, QString>>{{"100", QString::fromLatin1(s.ventas)},
                                           {"101", QString::number(ventas * 0.18, 'f', 0)},
                                           {"107", "6000"},
                                           {"108", "1080"},
                                           {"400", "6000"},
                                           {"401", "1080"}} +
            answerRows(version, QString::fromLatin1(s.rectifica) == QLatin1String("1"));
        for (const auto& [casilla, valor] : boxes)
            addRow(db, QStringLiteral("HDET"),
                   {{"periodo", sent},
                    {"semana", "0"},
                    {"correl", correl},
                    {"casilla", casilla},
                    {"i_valor", valor},
                    {"estado", 1}});
        addRow(db, QStringLiteral("HF985SUMINI"),
               {{"periodo", sent}, {"correl", correl}, {"num_sum", "100200" + correl}});
    }
    transaction.commit();
}

}  // namespace hostsim
