// Tamrik over a new host installation made in a temporary folder: the
// detail tables, the parameter rows, the report list, the list of tables to
// send, the purge of fee receipts, the messages, and the program itself.
#include "updater/updater.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cerrno>

#include "host/schema.h"
#include "platform/db.h"
#include "platform/ini.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "platform/workgroup.h"
#include "tests/support/failing_file.h"
#include "tests/support/scripted_messages.h"

// Readable QString values in failures.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using platform::Database;
using updater::RunStatus;

namespace {

// SysAccount holds this name and the password joined with nothing between them, so the setting
// itself does not mark where the name ends. Keep that in mind before changing the length of either
// text.
const QString kUser = QStringLiteral("tamrikus");
const QString kPassword = QStringLiteral("s3cret01");

// A host installation: settings file, workgroup, database with the host
// tables, and tmp\envigv.txt.
class HostInstall {
public:
    // The steps depend on each other: root_ and ini_ must be set before setSetting() can write,
    // and tmp must exist before the list goes into it. The checks here are EXPECT because the
    // ASSERT macros return from the function and cannot be used in a constructor. HALVEX_INI is
    // set for the whole process and stays set after the object is gone; a later HostInstall
    // overwrites it.
    HostInstall() {
        EXPECT_TRUE(dir_.isValid());
        root_ = dir_.path() + QLatin1Char('/');
        ini_ = root_ + QStringLiteral("Halvex.INI");
        qputenv("HALVEX_INI", ini_.toLocal8Bit());
        setSetting("SysPath", programForm(root_));
        setSetting("DBName", "HALVEX.MDB");
        // Name and password go in as one text, the same pair that writeWorkgroup() receives below,
        // so the account in the settings and the one in the workgroup agree.
        setSetting("SysAccount", kUser + kPassword);
        EXPECT_TRUE(
            platform::writeWorkgroup(root_ + QStringLiteral("Halvex.MDW"), kUser, kPassword));
        {
            // The block ends the life of this connection before a test or the program opens the
            // same file.
            auto db = Database::create(dbPath());
            host::createHostTables(*db);
        }
        QDir(root_).mkdir(QStringLiteral("tmp"));
        // A line has thirteen fields and a closing bar: four texts, then nine numbers. The closing
        // bar does not start a fourteenth field, as the thirteen columns read back from envio_t
        // show.
        writeEnvigv({QStringLiteral("0985|CAB|HCAB|CAB|1|1|1|2|3|4|5|6|7|"),
                     QStringLiteral("0985|DET|HDET|DET|2|1|1|2|3|4|5|6|7|")});
    }

    // The folder as the host writes it: "\" separators, ending with one.
    static QString programForm(const QString& path) {
        // QString::replace changes the string in place, so it works on a copy of the constant
        // argument. The final "/" of root_ turns into the final "\" the host writes.
        QString p = path;
        return p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }

    // A failed ASSERT in this helper, as in the other void helpers below, leaves only the helper.
    // The calling test is marked as failed but goes on.
    void setSetting(const QString& key, const QString& value) {
        ASSERT_TRUE(platform::writeProfileString(QStringLiteral("Options"), key, value, ini_));
    }
    void writeEnvigv(const QStringList& lines) {
        ASSERT_TRUE(platform::writeTextLines(root_ + QStringLiteral("tmp/envigv.txt"), lines));
    }
    // Writes the bytes untouched, so a case can choose its line ends, its encoding and a last line
    // without an end. Truncate drops the list the constructor wrote, and the QFile flushes and
    // closes when it leaves scope.
    void writeEnvigvBytes(const QByteArray& bytes) {
        QFile f(root_ + QStringLiteral("tmp/envigv.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QString dbPath() const { return root_ + QStringLiteral("HALVEX.MDB"); }
    const QString& ini() const { return ini_; }
    const QString& root() const { return root_; }

    // Uses the fixed path and account and not the settings file, so a test that has spoilt SysPath
    // or DBName can still look into the database afterwards.
    std::unique_ptr<Database> open() const {
        return Database::open(dbPath(), root_ + QStringLiteral("Halvex.MDW"), kUser, kPassword);
    }

    // Runs the updater inside the test process, which lets ScriptedMessages see its boxes. The
    // settings path is passed on directly.
    RunStatus run() const { return updater::runTamrik(ini_); }

private:
    // Removes the whole folder when the object goes. Tests declare their Database after the
    // HostInstall, so the connection closes first and the files are no longer open when they are
    // deleted.
    QTemporaryDir dir_;
    QString root_, ini_;
};

// Every row of a query, columns joined by "|", Null as "<null>".
QStringList rows(Database& db, const QString& sql, const QVariantList& params = {}) {
    QSqlQuery q(db.qt());
    EXPECT_TRUE(q.prepare(sql)) << sql.toStdString();
    // Values are bound by position, in the order of the question marks in the statement.
    for (const QVariant& p : params) q.addBindValue(p);
    // EXPECT and not ASSERT, because the function returns a value. After a failed statement the
    // caller gets an empty list as well as the recorded failure.
    EXPECT_TRUE(q.exec()) << sql.toStdString();
    QStringList out;
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i) {
            // Null gets its own mark because toString() would turn it into the same empty text as
            // an empty string. A row of 'a' and Null reads "a|<null>".
            cols << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        }
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

// A table name cannot be bound as a parameter, so it is quoted and put into the statement text.
int count(Database& db, const QString& table) {
    return db.scalar(QStringLiteral("select count(*) from ") + platform::quoteIdentifier(table))
        .toInt();
}

// Names just the types the expected layouts use. Any other type becomes "other", which equals none
// of the expected texts and so fails the comparison. The size is shown for Text alone.
QString typeText(const platform::ColumnDef& c) {
    switch (c.type) {
        case platform::FieldType::Byte:
            return QStringLiteral("Byte");
        case platform::FieldType::Date:
            return QStringLiteral("Date");
        case platform::FieldType::Text:
            return QStringLiteral("Text(%1)").arg(c.size);
        default:
            return QStringLiteral("other");
    }
}

// Builds the same form as the layout constants below, for example "tip_doc_d Byte, doc_id_d
// Text(15)". Order, spelling, type and size of the columns therefore all count in the comparison.
QString columnsText(Database& db, const QString& table) {
    QStringList out;
    for (const auto& c : db.columns(table)) out << c.name + QLatin1Char(' ') + typeText(c);
    return out.join(QStringLiteral(", "));
}

// The key as "NAME(col,col,...)" (columns lower case, in key order), or ""
// when the table has none.
QString keyText(Database& db, const QString& table) {
    // Keyed by the position of the column within the key, so that values() returns key order
    // whatever the order of the columns in the table.
    QMap<int, QString> cols;
    for (const QString& r :
         rows(db, QStringLiteral("select name, pk from pragma_table_info(?)"), {table})) {
        const QStringList f = r.split(QLatin1Char('|'));
        // SQLite gives 0 in pk for a column outside the key and 1, 2, 3 and so on for the key
        // columns. A row "periodo|3" is stored as the third key column.
        if (f[1].toInt() > 0) cols.insert(f[1].toInt(), f[0].toLower());
    }
    if (cols.isEmpty()) return QString();
    const QString sql =
        db.scalar(QStringLiteral("select sql from sqlite_master where type='table' and name=?"),
                  {table})
            .toString();
    // Accepts a bare name or one in double quotes, backquotes or square brackets, and captures the
    // name without them. It is static so that the pattern is built once.
    static const QRegularExpression re(
        QStringLiteral(R"(CONSTRAINT\s+["`\[]?(\w+)["`\]]?\s+PRIMARY\s+KEY)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    // A key without a constraint name shows as "?(...)", which is different from the empty text of
    // a table with no key at all.
    return (m.hasMatch() ? m.captured(1) : QStringLiteral("?")) + QLatin1Char('(') +
           QStringList(cols.values()).join(QLatin1Char(',')) + QLatin1Char(')');
}

// ---- The schema of the detail tables, column by column ---------------------

const QString K = "tip_doc_d Byte, doc_id_d Text(15), periodo Text(6), formulario Text(4)";
// These constants are built at start-up in the order they stand in, so each must come after the
// ones it uses, and kDetailTables after them all.
const QString KH = K + ", correl Text(3)";
// This and the next column lists open with ", " so that they can be put straight behind K or KH.
const QString CAB =
    ", tip_retencion Text(1), tip_doc_ret Byte, num_doc_ret Text(15), num_serie_cr Text(4), "
    "num_cr Text(8), fec_emision_cr Date, mto_imp_cr Text(15), ctd_cp Text(5)";
const QString DET =
    ", tip_retencion Text(1), tip_doc_ret Byte, num_doc_ret Text(15), num_serie_cr Text(4), "
    "num_cr Text(8), tip_cp Byte, num_serie_cp Text(4), num_cp Text(15), fec_emision_cp Date, "
    "mto_imp_cp Text(15)";
// Differs from the two lists above in small ways that matter: num_cr is Text(15) and not Text(8),
// and tip_cp is Text(2) and not Byte. It already ends with cnumero, as the next list does, so CODE
// must not be added to either.
const QString LIQ =
    ", tip_retencion Text(1), tip_doc_ret Byte, num_doc_ret Text(15), num_serie_cr Text(4), "
    "num_cr Text(15), tip_cp Text(2), fec_emision_cr Date, mto_imp_cr Text(15), cnumero Text(6)";
const QString PAG =
    ", cod_for Text(4), num_ord Text(15), per_doc Text(6), fec_pres Date, cod_tri Text(4), "
    "mto_pago Text(15), cnumero Text(6)";
// Kept apart because not every table has the column: TMPF985RETCAB and HF985SUMINI, for instance,
// are expected without it.
const QString CODE = ", cnumero Text(6)";

// The key fragments are lower case and have no blanks after the commas, as keyText() writes them.
const QString KK = "tip_doc_d,doc_id_d,periodo,formulario";
const QString KKH = KK + ",correl";
const QString CABK = ",tip_retencion,tip_doc_ret,num_doc_ret,num_serie_cr,num_cr";
// A whole key with both brackets, where CABK is a middle piece and LIQK brings only the closing
// bracket. It leaves out formulario and tip_retencion, though the tables have both columns.
const QString DETK =
    "(tip_doc_d,doc_id_d,periodo,tip_doc_ret,num_doc_ret,num_serie_cr,num_cr,tip_cp,num_serie_cp,"
    "num_cp)";
const QString LIQK = ",tip_retencion,tip_doc_ret,num_doc_ret,num_serie_cr,num_cr,tip_cp)";
// Here correl takes the place of formulario instead of following it as in KKH, so this key cannot
// be built from KKH.
const QString LIQHK = "(tip_doc_d,doc_id_d,periodo,correl" + LIQK;

struct TableCase {
    QString name, columns, key;
};

// The constraint name does not always follow the table name: TMPF985RETCAB and HF985RETCAB both
// carry PK_F985RETCAB, while TMPF985SUMINI has a name of its own. An empty key means the table
// must have none. SecondRunChangesOnlyTheWorkingTableOfPerceptions picks entry 16, TMPF985PERCAB,
// by its index, so adding or removing an entry before it means changing that index too.
const QList<TableCase> kDetailTables = {
    {"F985RETCAB", K + CAB + CODE, "PK_F985RETCAB(" + KK + CABK + ")"},
    {"TMPF985RETCAB", K + CAB, "PK_F985RETCAB(" + KK + CABK + ")"},
    {"HF985RETCAB", KH + CAB + CODE, "PK_F985RETCAB(" + KKH + CABK + ")"},
    {"F985RETDET", K + DET + CODE, "PK_F985RETDET" + DETK},
    {"TMPF985RETDET", K + DET, "PK_F985RETDET" + DETK},
    {"HF985RETDET", KH + DET + CODE, ""},
    {"F985PERCAB", K + CAB + CODE, "PK_F985PERCAB(" + KK + CABK + ")"},
    {"HF985PERCAB", KH + CAB + CODE, "PK_F985PERCAB(" + KKH + CABK + ")"},
    {"F985PERDET", K + DET + CODE, "PK_F985PERDET" + DETK},
    {"TMPF985PERDET", K + DET, "PK_F985PERDET" + DETK},
    {"HF985PERDET", KH + DET + CODE, ""},
    {"F985SUMINI", K + ", num_sum Text(15)" + CODE, "PK_F985SUMINI(" + KK + ",num_sum)"},
    {"TMPF985SUMINI", K + ", num_sum Text(15)", "PK_TMPF985SUMINI(" + KK + ",num_sum)"},
    {"HF985SUMINI", KH + ", num_sum Text(15)", "PK_HF985SUMINI(" + KKH + ",num_sum)"},
    {"F985PEVEIN", K + LIQ, "PK_F985PEVEIN(" + KK + LIQK},
    {"HF985PEVEIN", KH + LIQ, "PK_F985PEVEIN" + LIQHK},
    {"TMPF985PERCAB",
     K + ", tip_retencion Text(1), tip_doc_ret Byte, num_doc_ret Text(15), num_serie_cr Text(4), "
         "num_cr Text(15), tip_com Text(2), fec_emision_cr Date, mto_imp_cr Text(15), "
         "ctd_cp Text(5), tipo Text(1)",
     "PK_F985PERCAB(" + KK + CABK + ",tip_com)"},
    {"F985RETLIQ", K + LIQ, "PK_F985RETLIQ(" + KK + LIQK},
    {"TMPF985RETLIQ", K + LIQ, "PK_F985RETLIQ(" + KK + LIQK},
    {"HF985RETLIQ", KH + LIQ, "PK_F985RETLIQ" + LIQHK},
    {"F985PAGCTAEX", K + PAG, "PK_F985PAGCTAEX(" + KK + ",cod_for,num_ord)"},
    {"TMPF985PAGCTAEX", K + PAG, "PK_TMPF985PAGCTAEX(" + KK + ",cod_for,num_ord)"},
    {"HF985PAGCTAEX", KH + PAG, "PK_HF985PAGCTAEX(" + KKH + ",cod_for,num_ord)"},
};

// ---- Rows of PARAM, typed from the list of this version --------------------

struct ParamCase {
    QString numero, argumento, funcion, correl;
};

// A selection from the 76 rows; the rest are covered by the count alone. The blanks inside the
// texts are part of the value, since fields are found by their position. Numero repeats, so a row
// is known by Numero and Argumento together.
const QList<ParamCase> kParamSamples = {
    {"977", "20070101", "1500.00", "002"},
    {"804", "050802020040101", "0 0.017IESCTT IES-RETENC. A INDEP.", "003"},
    {"998", "010101020110301", "0 0.18 IGV - OPERACIONES INTERNAS - CTA. PROPIA", "000"},
    {"404", "20070101", "00003450.00", "014"},
    {"816", "199203011", "LIM1 0.18       LIM2 0.18054          10", "001"},
    {"881", "102", "102103200201202203204205206207", "0"},
    {"881", "116", "116117430431432433434435436437", "0"},
    {"882", "N", "Nota de crédito", ""},
    {"233", "55", "DUA (DECLARACION UNICA DE ADUANAS)            00000 0 0 DUAS 00010", ""},
    {"233", "99", "OTROS                                         10100 0 0 OTRO 01111 0", ""},
    {"004", "54", "BANCO FALABELLA PERU                 FALABELLA   15 1 2 3 110", ""},
    {"001", "170204",
     "HUEPETUHE                                                  0100000000 0000000000", ""},
    {"001", "230402",
     "HEROES ALBARRACIN              0113 03 03 05 ...... 0111   1000000000 1000000000", ""},
    {"981", "0985", "998 977 801 802 803 804 805 816 808", "003"},
    {"856", "0985", "5.7 05/03/2021     790", "000"},
    {"880", "0985", "1 20070601 20991231 20070301", "000"},
    {"845", "0985 509 TO", "F985RETCAB          CUENTA    TIP_RETENCION       TIP_RETENCION='R'",
     "000"},
    {"845", "0985 899 TO", "F985RDCAB           CUENTA    MTO_RENTA", "000"},
    {"996", "102", "F985RETCAB     R 1000   9", ""},
    {"996", "418", "HF985PAGCTAEX  R 1000   7", "000"},
};

// Gives Funcion and Correl_param as one text, such as "1500.00 / 002" for 977 and 20070101. An
// empty Correl_param leaves the text ending in " / ". Only the first match is looked at, so a
// duplicated row shows in the count of PARAM and not here.
QString paramRow(Database& db, const QString& numero, const QString& argumento) {
    const QStringList r = rows(
        db,
        QStringLiteral("select Funcion, Correl_param from PARAM where Numero=? and Argumento=?"),
        {numero, argumento});
    return r.isEmpty() ? QStringLiteral("<missing>")
                       : QString(r.first()).replace(u'|', QStringLiteral(" / "));
}

void insertParam(Database& db, const QString& n, const QString& a, const QString& f,
                 const QString& c) {
    ASSERT_TRUE(
        db.exec(QStringLiteral("insert into PARAM (Numero, Argumento, Funcion, Correl_param) "
                               "values (?,?,?,?)"),
                {n, a, f, c}, platform::ExecMode::FailOnError)
            .ok);
}

// A snapshot of every table but the re-created working table.
QMap<QString, QStringList> snapshot(Database& db) {
    QMap<QString, QStringList> out;
    for (const QString& t : db.tableNames()) {
        // The program makes this table anew at each run, so its content is expected to change and
        // is checked separately.
        if (t.compare(QStringLiteral("TMPF985PERCAB"), Qt::CaseInsensitive) == 0) continue;
        // Ordering by rowid makes the comparison repeatable, and also shows a row that was deleted
        // and added again behind the others, not just a changed value.
        out.insert(t, rows(db, QStringLiteral("select * from ") + platform::quoteIdentifier(t) +
                                   QStringLiteral(" order by rowid")));
        // Columns and key are added after the rows, so a change of layout shows even in an empty
        // table.
        out[t] << columnsText(db, t) << keyText(db, t);
    }
    return out;
}

// ---- Tests -------------------------------------------------------------------

TEST(Tamrik, NewInstallationGetsTablesRowsAndLists) {
    HostInstall host;
    testsupport::ScriptedMessages boxes;
    // ASSERT, because the checks that follow mean nothing if the run did not finish.
    ASSERT_EQ(host.run(), RunStatus::Ok);
    EXPECT_EQ(boxes.count(), 0);

    auto db = host.open();
    for (const TableCase& t : kDetailTables) {
        SCOPED_TRACE(t.name.toStdString());
        ASSERT_TRUE(db->tableExists(t.name));
        EXPECT_EQ(columnsText(*db, t.name), t.columns);
        EXPECT_EQ(keyText(*db, t.name), t.key);
    }
    // The fee-receipt tables are the host's; no other table is added.
    QStringList made;
    // Gathers whatever the host does not count as its own. With the loop above proving that the 23
    // expected tables exist, a size of 23 here proves that no further one was made.
    for (const QString& t : db->tableNames())
        if (!host::hostTable(t)) made << t;
    EXPECT_EQ(made.size(), 23) << made.join(' ').toStdString();

    // Parameter rows: all 76 of this version, with their exact texts.
    EXPECT_EQ(count(*db, "PARAM"), 76);
    // Compares both values of a row at once; a row that is not there yields "<missing>" and fails
    // with its own numbers.
    for (const ParamCase& p : kParamSamples) {
        EXPECT_EQ(paramRow(*db, p.numero, p.argumento), p.funcion + " / " + p.correl)
            << p.numero.toStdString() << "/" << p.argumento.toStdString();
    }
    // Fields sit at their positions: the voucher flags from 47, the table
    // names of the check codes up to 15 with "R" at 16.
    for (const QString& r : rows(*db, "select Funcion from PARAM where Numero='233'"))
        EXPECT_TRUE(QRegularExpression("^.{46}\\d{5} \\d \\d [A-Z]{4} [01]").match(r).hasMatch())
            << r.toStdString();
    // The text has 25 places: the table name padded to 15, "R 1000", three blanks and a last
    // digit. In "F985RETCAB     R 1000   9" the name takes 10 places and 5 blanks fill it up. The
    // name must be that of a table present after the run.
    for (const QString& r : rows(*db, "select Funcion from PARAM where Numero='996'")) {
        EXPECT_EQ(r.size(), 25);
        EXPECT_EQ(r.mid(15, 6), "R 1000");
        EXPECT_TRUE(db->tableExists(r.left(15).trimmed())) << r.toStdString();
    }
    // An empty Correl_param is the empty text, not Null.
    EXPECT_EQ(rows(*db, "select count(*) from PARAM where Correl_param is null"), QStringList{"0"});

    // Sorted by the first column, so the check does not depend on the order in which the program
    // adds the reports.
    EXPECT_EQ(
        rows(*db, "select * from reportes order by 1"),
        QStringList(
            {"IGV011|Resumen de declaración generada - 985|1", "IGV014|Reporte de Retenciones|1",
             "IGV015|Reporte de Importación - Retenciones|1", "IGV016|Reporte de Percepciones|1",
             "IGV017|Reporte de Importación - Percepciones|1",
             "IGV018|Reporte de Importación - Retenciones|1"}));
    EXPECT_EQ(rows(*db, "select * from envio_t order by tabla_o"),
              QStringList(
                  {"0985|CAB|HCAB|CAB|1|1|1|2|3|4|5|6|7", "0985|DET|HDET|DET|2|1|1|2|3|4|5|6|7"}));
}

// Prepares three kinds of rows ahead of the run: retired ones that must go, a known one with other
// values that must be set back, and one the program does not know that must stay.
TEST(Tamrik, ParameterRowsAreUpsertedAndRetiredRowsDeleted) {
    HostInstall host;
    {
        auto db = host.open();
        // Rows this version no longer has.
        insertParam(*db, "805", "031101320080801", "0 0.015RENTA - REGIMEN ESPECIAL", "008");
        insertParam(*db, "845", "0985 321 TO", "F985RDCAB           CUENTA    X", "000");
        insertParam(*db, "845", "0985 322 TO", "F985RDCAB           CUENTA    Y", "000");
        insertParam(*db, "001", "160111", "OLD", "");
        // A row changed by hand, and a later rate the host added.
        insertParam(*db, "233", "01", "CHANGED", "9");
        // Its Numero and Argumento are not in the program's list, so a run that emptied PARAM and
        // filled it again would lose it.
        insertParam(*db, "801", "010103020990101", "0 0.07 IGV - PRODUCTORES DE ARROZ", "002");
    }
    testsupport::ScriptedMessages boxes;
    ASSERT_EQ(host.run(), RunStatus::Ok);
    EXPECT_EQ(boxes.count(), 0);

    auto db = host.open();
    // The 76 rows of the list plus the added 801 row. The changed 233 row is updated in place and
    // adds nothing to the count, and the four retired rows are gone.
    EXPECT_EQ(count(*db, "PARAM"), 77);
    for (auto [n, a] : QList<QPair<QString, QString>>{{"805", "031101320080801"},
                                                      {"845", "0985 321 TO"},
                                                      {"845", "0985 322 TO"},
                                                      {"001", "160111"}})
        EXPECT_EQ(paramRow(*db, n, a), "<missing>") << n.toStdString() << "/" << a.toStdString();
    // Both columns are restored: CHANGED gives way to the listed text, and the 9 in Correl_param
    // to the empty text.
    EXPECT_EQ(paramRow(*db, "233", "01"),
              "FACTURA                                       10100 0 1 FACT 011111 / ");
    EXPECT_EQ(paramRow(*db, "801", "010103020990101"), "0 0.07 IGV - PRODUCTORES DE ARROZ / 002");
}

TEST(Tamrik, SecondRunChangesOnlyTheWorkingTableOfPerceptions) {
    HostInstall host;
    testsupport::ScriptedMessages boxes;
    ASSERT_EQ(host.run(), RunStatus::Ok);
    QMap<QString, QStringList> before;
    {
        auto db = host.open();
        // One row goes into the table that is made anew and, below, one into another TMP table.
        // The first must vanish and the second stay, which shows that being a TMP table is not
        // enough to be emptied.
        ASSERT_TRUE(
            db->exec("insert into TMPF985PERCAB (tip_doc_d, doc_id_d, periodo, formulario, "
                     "tip_retencion, tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, tip_com, "
                     "tipo) values (6,'20100066603','202001','0985','P',6,'20100000001',"
                     "'0001','1','XX','1')")
                .ok);
        ASSERT_TRUE(
            db->exec("insert into TMPF985RETCAB (tip_doc_d, doc_id_d, periodo, formulario, "
                     "tip_retencion, tip_doc_ret, num_doc_ret, num_serie_cr, num_cr) values "
                     "(6,'20100066603','202001','0985','R',6,'20100000001','0001','1')")
                .ok);
        // Taken after the two inserts, so the row in TMPF985RETCAB is part of what the second run
        // must leave alone.
        before = snapshot(*db);
    }
    ASSERT_EQ(host.run(), RunStatus::Ok);
    EXPECT_EQ(boxes.count(), 0);

    auto db = host.open();
    // Compares whole maps, so a table added or dropped by the second run shows too, besides
    // changed rows, columns and keys.
    EXPECT_EQ(snapshot(*db), before);
    EXPECT_EQ(count(*db, "reportes"), 6);
    EXPECT_EQ(count(*db, "TMPF985PERCAB"), 0);
    EXPECT_EQ(count(*db, "TMPF985RETCAB"), 1);
    // Entry 16 is TMPF985PERCAB. The snapshot leaves this table out, so its key is checked here.
    EXPECT_EQ(keyText(*db, "TMPF985PERCAB"), kDetailTables[16].key);
}

TEST(Tamrik, ExistingTableKeepsItsOldLayoutWhateverTheCaseOfItsName) {
    HostInstall host;
    {
        auto db = host.open();
        // SQLite takes f985retcab and F985RETCAB as the same table, so a plain create of the
        // latter would fail. The run must notice the existing table and end with Ok and no box,
        // leaving the two columns as they are.
        ASSERT_TRUE(db->exec("create table f985retcab (tip_doc_d BYTE, viejo TEXT(5))").ok);
    }
    testsupport::ScriptedMessages boxes;
    ASSERT_EQ(host.run(), RunStatus::Ok);
    EXPECT_EQ(boxes.count(), 0);
    auto db = host.open();
    EXPECT_EQ(columnsText(*db, "F985RETCAB"), "tip_doc_d Byte, viejo Text(5)");
}

TEST(Tamrik, PurgeRemovesFeeReceiptsFrom200801Only) {
    HostInstall host;
    {
        auto db = host.open();
        // One period before the limit, the limit itself and one well after it. Since 200801 must
        // go and 200712 must stay, the limit is included in the purge.
        for (const char* periodo : {"200712", "200801", "202003"}) {
            for (const char* t : {"F985RDCAB", "F985RDDET"}) {
                // The table name is put in through arg() because only values can be bound; the
                // period is bound.
                ASSERT_TRUE(db->exec(QStringLiteral("insert into %1 (tip_doc_d, doc_id_d, periodo, "
                                                    "formulario, tip_retencion, tip_doc_ret, "
                                                    "num_doc_ret) values (6,'20100066603',?,'0985',"
                                                    "'R',1,'08765432')")
                                         .arg(t),
                                     {periodo}, platform::ExecMode::FailOnError)
                                .ok);
            }
        }
        // The ASSERT returns from the lambda alone, so the loops below go on after a failed
        // insert.
        auto det = [&](const char* periodo, const char* formulario, const char* casilla) {
            ASSERT_TRUE(
                db->exec("insert into DET (tip_doc_d, doc_id_d, periodo, formulario, casilla, "
                         "i_valor) values (6,'20100066603',?,?,?,'100')",
                         {periodo, formulario, casilla}, platform::ExecMode::FailOnError)
                    .ok);
        };
        // The first five boxes are to be purged; 100 and 301 are there to show that the others
        // stay. Each is written for an earlier period, for the purged combination and for another
        // form, so a condition missing from the delete would show.
        for (const char* c : {"320", "321", "322", "547", "899", "100", "301"}) {
            det("200712", "0985", c);
            det("200801", "0985", c);
            det("200801", "0621", c);
        }
    }
    testsupport::ScriptedMessages boxes;
    ASSERT_EQ(host.run(), RunStatus::Ok);
    EXPECT_EQ(boxes.count(), 0);

    auto db = host.open();
    EXPECT_EQ(rows(*db, "select periodo from F985RDCAB"), QStringList{"200712"});
    EXPECT_EQ(rows(*db, "select periodo from F985RDDET"), QStringList{"200712"});
    // The three columns are joined in SQL into one text. Of the seven boxes written for 200801 and
    // 0985, two remain.
    EXPECT_EQ(rows(*db,
                   "select periodo || ' ' || formulario || ' ' || casilla from DET "
                   "where periodo='200801' and formulario='0985' order by casilla"),
              QStringList({"200801 0985 100", "200801 0985 301"}));
    // All seven boxes of the earlier period are still there, and below all seven of form 0621,
    // though that form's rows are of 200801.
    EXPECT_EQ(rows(*db, "select count(*) from DET where periodo='200712'"), QStringList{"7"});
    EXPECT_EQ(rows(*db, "select count(*) from DET where formulario='0621'"), QStringList{"7"});
}

TEST(Tamrik, MissingInstallFolderTouchesNothing) {
    // The null QString stands for a settings file without the key, the text of blanks for a key
    // with nothing useful in it. Both must end the same way.
    for (const QString& sysPath : {QString(), QStringLiteral("    ")}) {
        HostInstall host;
        if (sysPath.isNull()) {
            // Remove the key: write a settings file without it.
            QFile::remove(host.ini());
            host.setSetting("DBName", "HALVEX.MDB");
            host.setSetting("SysAccount", kUser + kPassword);
        } else {
            host.setSetting("SysPath", sysPath);
        }
        testsupport::ScriptedMessages boxes;
        EXPECT_EQ(host.run(), RunStatus::NotInstalled);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().prompt, "Debe instalar primero el MXR ");
        EXPECT_EQ(boxes.last().title, "Mensaje");
        EXPECT_EQ(boxes.last().style, platform::vbOKOnly | platform::vbInformation);
        // Works in spite of the missing SysPath because open() does not read the settings.
        auto db = host.open();
        EXPECT_FALSE(db->tableExists("F985RETCAB"));
        EXPECT_EQ(count(*db, "PARAM"), 0);
        EXPECT_NE(updater::exitCode(RunStatus::NotInstalled), 0);
    }
}

TEST(Tamrik, LockedDatabaseShowsTheConnectionMessage) {
    HostInstall host;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(host.dbPath()).constData(), &other), SQLITE_OK);
    // The exclusive transaction keeps other connections from reading the file, and it stays open
    // for the whole run. It is rolled back before host.open() looks at the tables, which would
    // otherwise meet the same lock.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    testsupport::ScriptedMessages boxes;
    EXPECT_EQ(host.run(), RunStatus::OpenFailed);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, " 3051- Base de datos esta bloqueda");
    EXPECT_EQ(boxes.last().title, "Error de Conección");
    EXPECT_EQ(boxes.last().style, platform::vbOKOnly);
    auto db = host.open();
    EXPECT_FALSE(db->tableExists("F985RETCAB"));
    EXPECT_EQ(count(*db, "reportes"), 0);
}

TEST(Tamrik, OtherOpeningErrorShowsDescriptionAndNumber) {
    HostInstall host;
    // DBName is taken untrimmed, so a trailing blank names another file.
    host.setSetting("DBName", "HALVEX.MDB ");
    testsupport::ScriptedMessages boxes;
    // The name with the blank belongs to no file, so opening must fail and not make a new empty
    // database.
    EXPECT_EQ(host.run(), RunStatus::OpenFailed);
    ASSERT_EQ(boxes.count(), 1);
    // Only the end of the prompt is fixed: a line break, a blank and the number. The description
    // before it is left open.
    EXPECT_TRUE(boxes.last().prompt.endsWith("\n 3024")) << boxes.last().prompt.toStdString();
    EXPECT_EQ(boxes.last().title, "Error de Conección");
    EXPECT_EQ(boxes.last().style, platform::vbOKOnly);
}

// A disk that fails as the file is first read is told as such, in the
// connection box of any other failed opening, not as a locked database.
TEST(Tamrik, ADiskFailingAtTheOpeningIsToldByItsNumber) {
    HostInstall host;
    testsupport::ScriptedMessages boxes;
    {
        // The simulated read failure applies to the database file while this object lives. The
        // block ends it before host.open() reads the same file at the end of the test.
        testsupport::FailingFile disk(host.dbPath(), testsupport::FailingFile::Read, EIO);
        EXPECT_EQ(host.run(), RunStatus::OpenFailed);
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt,
              "Error de disco o de red. (disk I/O error Error opening database)\n 3043");
    EXPECT_EQ(boxes.last().title, "Error de Conección");
    EXPECT_EQ(count(*host.open(), "reportes"), 0);
}

TEST(Tamrik, InstallFolderSpellings) {
    // Blanks around are dropped; a doubled final backslash loses one.
    for (const char* tail : {"", "\\", "  "}) {
        HostInstall host;
        const QString folder = HostInstall::programForm(host.root());
        // The folder already ends in one backslash, so the second case ends in two. The two blanks
        // in front are there in all three cases.
        host.setSetting("SysPath", "  " + folder + QString::fromLatin1(tail));
        testsupport::ScriptedMessages boxes;
        EXPECT_EQ(host.run(), RunStatus::Ok) << tail;
        EXPECT_EQ(boxes.count(), 0) << tail;
        // Two rows in envio_t show that tmp\envigv.txt was found, and so that the folder was put
        // together rightly and not merely accepted.
        EXPECT_EQ(count(*host.open(), "envio_t"), 2) << tail;
    }
}

TEST(Tamrik, FailingStatementIsReportedAndTheRunGoesOn) {
    HostInstall host;
    {
        auto db = host.open();
        // Takes away a table the purge deletes from, so that one statement fails, and leaves a row
        // in DET for another delete of the purge to remove.
        ASSERT_TRUE(db->exec("drop table F985RDDET").ok);
        ASSERT_TRUE(db->exec("insert into DET (tip_doc_d, doc_id_d, periodo, formulario, casilla, "
                             "i_valor) values (6,'20100066603','200801','0985','320','1')")
                        .ok);
    }
    testsupport::ScriptedMessages boxes;
    const RunStatus status = host.run();
    EXPECT_EQ(status, RunStatus::Incomplete);
    EXPECT_NE(updater::exitCode(status), 0);
    // Exactly one box: the failure is told once and brings no others after it.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.startsWith("Error Número : "))
        << boxes.last().prompt.toStdString();
    EXPECT_EQ(boxes.last().title, "Error al Ejecutar Sentencia SQL");
    EXPECT_EQ(boxes.last().icon(), platform::vbCritical);
    // The DET row is gone, so the failed statement did not keep the other delete from being done.
    EXPECT_EQ(count(*host.open(), "DET"), 0);
}

struct EnvioCase {
    const char* name;
    QByteArray file;
    QStringList expected;  // envio_t after the run, ordered by tabla_o
    // Also the number of boxes expected; any value but 0 makes the expected status Incomplete.
    int badLines;
};

TEST(Tamrik, ListOfTablesToSendIsReadByItsRules) {
    // Already in the table before each run. It stays in every expected result except where the
    // file has a line for 0985 and CAB, which updates it.
    const QString before = "0985|CAB|OLD|OLD|9|9|9|9|9|9|9|9|9";
    // In the last case the first line has 12 fields, the second has 300 as its fifth and the third
    // has x as its eighth, so each brings a box; the fourth passes with 1.5 as its eighth. In the
    // case before it, the last line counts as bad though no line end follows, so the end of the
    // file closes a line too. The blank line brings no box: it ends the list, and COEF is not
    // loaded.
    const QList<EnvioCase> cases = {
        {"first line empty", "\r\n0985|CAB|HCAB|CAB|1|1|1|2|3|4|5|6|7|\r\n", {before}, 0},
        {"blank line ends the list",
         "0985|DET|HDET|DET|2|1|1|2|3|4|5|6|7|\r\n   "
         "\r\n0985|COEF|HCOEF|COEF|3|1|1|2|3|4|5|6|7|\r\n",
         {before, "0985|DET|HDET|DET|2|1|1|2|3|4|5|6|7"},
         0},
        {"fields after the 13th ignored",
         "0985|DET|HDET|DET|2|1|1|2|3|4|5|6|7|8|extra\r\n",
         {before, "0985|DET|HDET|DET|2|1|1|2|3|4|5|6|7"},
         0},
        {"blanks around fields; existing row updated",
         "  0985 |  CAB  | HCAB | CAB | 1 | 0 |1| 2 |3|4|5|6|7|\r\n",
         {"0985|CAB|HCAB|CAB|1|0|1|2|3|4|5|6|7"},
         0},
        {"Windows-1252 and quotes stored whole",
         "0985|DET|H'DET|A\xd1O|2|1|1|2|3|4|5|6|7|\r\nlast line without end|",
         {before, "0985|DET|H'DET|AÑO|2|1|1|2|3|4|5|6|7"},
         1},
        {"bad lines reported, the others loaded",
         "0985|A|A|A|1|1|1|1|1|1|1|1|\r\n0985|B|B|B|300|1|1|1|1|1|1|1|1|\r\n"
         "0985|C|C|C|1|1|1|x|1|1|1|1|1|\r\n0985|D|D|D|1|1|1|1.5|1|1|1|1|1|\r\n",
         {before, "0985|D|D|D|1|1|1|1.5|1|1|1|1|1"},
         3},
    };
    for (const EnvioCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new installation for each case, so that no rows are carried over from the one before.
        HostInstall host;
        {
            auto db = host.open();
            ASSERT_TRUE(
                db->exec("insert into envio_t values ('0985','CAB','OLD','OLD',9,9,9,9,9,9,9,9,9)")
                    .ok);
        }
        host.writeEnvigvBytes(c.file);
        testsupport::ScriptedMessages boxes;
        EXPECT_EQ(host.run(), c.badLines ? RunStatus::Incomplete : RunStatus::Ok);
        EXPECT_EQ(boxes.count(), c.badLines);
        // This title sets the boxes about bad lines apart from those of failed statements, which
        // FailingStatementIsReportedAndTheRunGoesOn expects under another title.
        for (const auto& b : boxes.shown()) EXPECT_EQ(b.title, "Mensaje");
        auto db = host.open();
        EXPECT_EQ(rows(*db, "select * from envio_t order by tabla_o"), c.expected);
        // Reading the same file again changes nothing.
        const QStringList once = rows(*db, "select * from envio_t order by tabla_o");
        // Closes the connection so that the second run has the file to itself.
        db.reset();
        // The status is not looked at, because bad lines are reported again on each run; only the
        // table must stay as it was.
        host.run();
        EXPECT_EQ(rows(*host.open(), "select * from envio_t order by tabla_o"), once);
    }
}

TEST(Tamrik, MissingListFileIsReportedAndThePurgeStillRuns) {
    HostInstall host;
    // Takes away the list the constructor wrote, with the tmp folder left in place.
    QFile::remove(host.root() + "tmp/envigv.txt");
    {
        auto db = host.open();
        ASSERT_TRUE(db->exec("insert into F985RDCAB (tip_doc_d, doc_id_d, periodo, formulario, "
                             "tip_retencion, tip_doc_ret, num_doc_ret) values "
                             "(6,'20100066603','200901','0985','R',1,'08765432')")
                        .ok);
    }
    testsupport::ScriptedMessages boxes;
    EXPECT_EQ(host.run(), RunStatus::Incomplete);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.contains("envigv.txt")) << boxes.last().prompt.toStdString();
    auto db = host.open();
    // The period 200901 is past the limit, so the row must be gone even though the list could not
    // be read. The full count of PARAM shows that the parameter step was done as well.
    EXPECT_EQ(count(*db, "F985RDCAB"), 0);
    EXPECT_EQ(count(*db, "PARAM"), 76);
}

TEST(Tamrik, ListMessagesFollowTheLinesOfTheFile) {
    HostInstall host;
    {
        // Every lookup of the list fails, so each good line leaves a box.
        auto db = host.open();
        ASSERT_TRUE(db->exec("drop table envio_t").ok);
    }
    // The second line has x as its fifth field and is bad in itself; the first and third are good
    // and fail only when their statements run.
    host.writeEnvigv({QStringLiteral("0985|CAB|HCAB|CAB|1|1|1|2|3|4|5|6|7|"),
                      QStringLiteral("0985|DET|HDET|DET|x|1|1|2|3|4|5|6|7|"),
                      QStringLiteral("0985|COEF|HCOEF|COEF|1|1|1|2|3|4|5|6|7|")});
    testsupport::ScriptedMessages boxes;
    EXPECT_EQ(host.run(), RunStatus::Incomplete);
    QStringList shown;
    // Shortens each box to what matters here: "statement" for a failed statement, otherwise the
    // first three words, which hold the line number counted from 1.
    for (const auto& b : boxes.shown())
        shown << (b.prompt.startsWith("Error Número : ") ? QStringLiteral("statement")
                                                         : b.prompt.section(' ', 0, 2));
    // The bad line stands between the two failed statements, so each line is checked and stored
    // before the next one. Checking the whole file first would put "La línea 2" at the front.
    EXPECT_EQ(shown, QStringList({"statement", "La línea 2", "statement"}));
}

TEST(Tamrik, ProgramIgnoresQtOptionsOnItsCommandLine) {
    // Names the folder of the built programs. Without it the test fails instead of being skipped.
    const QString bin = qEnvironmentVariable("KORVA_BIN");
    ASSERT_FALSE(bin.isEmpty());
    HostInstall host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HALVEX_INI", host.ini());
    // A working platform is given here, while the arguments name one that does not exist. If Qt
    // read those arguments they would override this value, and the program could not start.
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess p;
    p.setProcessEnvironment(env);
    p.start(bin + "/tamrik", {"-platform", "nonexistent", "-stylesheet", "missing.qss"});
    // False after a minute without an end, and also when the program could not be started.
    ASSERT_TRUE(p.waitForFinished(60000));
    // Tells a crash from an ordinary end; the exit code has a meaning only after a normal exit.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(count(*host.open(), "PARAM"), 76);
}

TEST(Tamrik, ProgramRunsWithoutDisplayAndReportsItsStatus) {
    const QString bin = qEnvironmentVariable("KORVA_BIN");
    ASSERT_FALSE(bin.isEmpty());
    HostInstall host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HALVEX_INI", host.ini());
    // With the display variables and the chosen platform all removed, the program has to manage by
    // itself on a machine without a screen.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");

    QProcess p;
    p.setProcessEnvironment(env);
    p.start(bin + "/tamrik", {"ignored", "arguments"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(count(*host.open(), "PARAM"), 76);

    // The same QProcess is started again and keeps its environment, so the new value in the
    // settings file is the only change that matters.
    host.setSetting("SysPath", "");
    p.start(bin + "/tamrik", {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    // With no display to show a box on, the text of the message must reach the standard error
    // stream.
    EXPECT_TRUE(
        QString::fromLocal8Bit(p.readAllStandardError()).contains("Debe instalar primero el MXR"));
}

}  // namespace
