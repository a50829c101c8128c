// hostsim run as a program: a new installation opens as the programs open
// it and holds the host tables and rows (each field where the programs'
// readers take it) and a help page for every help context; a second init
// changes nothing; the window announces itself. Its init run in this
// process too, where the engine can be made to fail under it: a failed
// init leaves nothing it made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <functional>
#include <memory>
#include <utility>

#include "host/host_rows.h"
#include "host/hostsim/installation.h"
#include "host/schema.h"
#include "platform/db.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "platform/utilitario.h"
#include "platform/window_presence.h"
#include "platform/workgroup.h"
#include "tests/support/engine_memory.h"
#include "tests/support/full_disk.h"

namespace {

QString hostsimPath() {
    return qEnvironmentVariable("KORVA_BIN") + "/hostsim";
}

struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs hostsim with HALVEX_INI set to `ini` (unset when empty).
RunResult runHostsim(const QStringList& args, const QString& ini) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("HALVEX_INI");
    if (!ini.isEmpty()) env.insert("HALVEX_INI", ini);
    p.setProcessEnvironment(env);
    p.start(hostsimPath(), args);
    EXPECT_TRUE(p.waitForFinished(600000)) << "hostsim did not finish";
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Every file and folder under a folder with its size, time and content
// hash, to see that nothing changed.
QMap<QString, QString> snapshot(const QString& root) {
    QMap<QString, QString> out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString sig = QString::number(info.size()) + " " +
                      info.lastModified().toString(Qt::ISODateWithMs) + " " +
                      QString::number(int(info.permissions()));
        if (info.isFile()) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            sig += " " + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        }
        out.insert(path, sig);
    }
    return out;
}

// Runs `hostsim init` in this process, where the engine can be made to fail
// under it; its settings file in the folder.
RunResult initHere(const QString& folder) {
    const QByteArray ini = qgetenv("HALVEX_INI");
    qputenv("HALVEX_INI", QFile::encodeName(folder + "/Halvex.INI"));
    RunResult r;
    {
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        r.exitCode = hostsim::initInstallation(folder, out, err);
    }
    if (ini.isNull())
        qunsetenv("HALVEX_INI");
    else
        qputenv("HALVEX_INI", ini);
    return r;
}

// Every file and folder under a folder, one a line, each file with its
// content's hash.
std::string entriesUnder(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString entry = QDir(root).relativeFilePath(path);
        QFile f(path);
        if (QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly))
            entry += " " + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        out << entry;
    }
    out.sort();
    return out.join('\n').toStdString();
}

QStringList columnNames(platform::Database& db, const QString& table) {
    QStringList names;
    for (const auto& c : db.columns(table)) names << c.name.toLower();
    return names;
}

class Installation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        ASSERT_TRUE(dir_->isValid());
        ASSERT_TRUE(QFileInfo(hostsimPath()).isExecutable()) << "no hostsim in KORVA_BIN";
        install_ = dir_->filePath("host");
        ini_ = install_ + "/Halvex.INI";
        first_ = runHostsim({"init", install_}, ini_);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    std::unique_ptr<platform::Database> openAsTheProgramsDo() {
        const platform::Account account = platform::accountFromSettings(ini_);
        const QString sysPath = platform::readProfileString("Options", "SysPath", ini_).trimmed();
        const QString dbPath = platform::readProfileString("Options", "DBPath", ini_).trimmed() +
                               platform::readProfileString("Options", "DBName", ini_).trimmed();
        return platform::Database::open(dbPath, sysPath + "Halvex.MDW", account.user,
                                        account.password);
    }

    static QTemporaryDir* dir_;
    static QString install_;
    static QString ini_;
    static RunResult first_;
};

QTemporaryDir* Installation::dir_ = nullptr;
QString Installation::install_;
QString Installation::ini_;
RunResult Installation::first_;

TEST_F(Installation, SettingsNameTheFoldersAndAnAccountOfTheWorkgroup) {
    ASSERT_EQ(first_.exitCode, 0) << first_.err.toStdString();
    const QString sysPath = platform::readProfileString("Options", "SysPath", ini_);
    EXPECT_EQ(sysPath, install_ + "/");
    EXPECT_EQ(platform::readProfileString("Options", "DBPath", ini_), install_ + "/");
    EXPECT_FALSE(platform::readProfileString("Options", "DBName", ini_).isEmpty());
    // Readable by its owner only: it holds the account.
    const QFileDevice::Permissions perms = QFileInfo(ini_).permissions();
    EXPECT_TRUE(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther));

    const platform::Account account = platform::accountFromSettings(ini_);
    EXPECT_EQ(account.user.size(), 8);
    EXPECT_EQ(account.password.size(), 8);
    EXPECT_EQ(platform::checkWorkgroup(sysPath + "Halvex.MDW", account.user, account.password),
              platform::WorkgroupCheck::Ok);
    EXPECT_EQ(platform::checkWorkgroup(sysPath + "Halvex.MDW", account.user, "wrongpwd"),
              platform::WorkgroupCheck::Refused);

    for (const char* folder : {"RPT", "TMP", "0985/Orvand"})
        EXPECT_TRUE(QFileInfo(install_ + "/" + folder).isDir()) << folder;
    for (const char* topic : {"index", "1003", "1013", "1014"})
        EXPECT_TRUE(QFileInfo::exists(install_ + "/0985/Orvand/" + topic + ".html")) << topic;
}

// No other account reads the taxpayers: the folders are the user's alone,
// the database and the workgroup file too.
TEST_F(Installation, InstallationIsPrivateToItsUser) {
    ASSERT_EQ(first_.exitCode, 0) << first_.err.toStdString();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const char* path :
         {"", "/RPT", "/TMP", "/0985", "/0985/Orvand", "/Halvex.MDW", "/Halvex.INI"}) {
        const QFileInfo info(install_ + path);
        if (!info.exists()) continue;  // names the installation does not use
        EXPECT_EQ(info.permissions() & others, QFileDevice::Permissions()) << path;
    }
    const QString db = platform::readProfileString("Options", "DBPath", ini_) +
                       platform::readProfileString("Options", "DBName", ini_);
    EXPECT_EQ(QFileInfo(db).permissions() & others, QFileDevice::Permissions()) << db.toStdString();
}

TEST_F(Installation, DatabaseHoldsEveryHostTableInItsColumnOrder) {
    ASSERT_EQ(first_.exitCode, 0) << first_.err.toStdString();
    auto db = openAsTheProgramsDo();
    for (const platform::TableDef& def : host::hostTables()) {
        ASSERT_TRUE(db->tableExists(def.name)) << def.name.toStdString();
        QStringList defined;
        for (const auto& c : def.columns) defined << c.name.toLower();
        EXPECT_EQ(columnNames(*db, def.name), defined) << def.name.toStdString();
    }
    // The check-code tables: the summed columns first, the code last.
    const QStringList key = {"tip_doc_d", "doc_id_d", "periodo", "formulario"};
    const QList<QPair<QString, QStringList>> layouts = {
        {"CAB", key + QStringList{"semana"}},
        {"DET", key + QStringList{"semana", "casilla"}},
        {"HCAB", key + QStringList{"semana", "correl"}},
        {"COEF", key + QStringList{"per_dec_mto"}},
        {"COEF_RTA", key},
        {"F985RDCAB", key + QStringList{"tip_retencion", "tip_doc_ret", "num_doc_ret"}},
        {"F985RDDET", key + QStringList{"tip_retencion", "tip_doc_ret", "num_doc_ret", "num_ser",
                                        "num_rec", "fec_emi"}},
    };
    for (const auto& [table, leading] : layouts) {
        const QStringList cols = columnNames(*db, table);
        EXPECT_EQ(cols.mid(0, leading.size()), leading) << table.toStdString();
        EXPECT_EQ(cols.last(), "cnumero") << table.toStdString();
    }
    EXPECT_EQ(columnNames(*db, "PARAM"),
              (QStringList{"numero", "argumento", "funcion", "correl_param"}));
}

TEST_F(Installation, HostRowsAreThereAndConsistent) {
    ASSERT_EQ(first_.exitCode, 0) << first_.err.toStdString();
    auto db = openAsTheProgramsDo();

    // The RUC document type: length 11 at 46-47, exact length, the worker
    // flags at 74 and 75.
    const QString ruc =
        db->scalar("SELECT Funcion FROM PARAM WHERE Numero='044' AND Argumento='6'").toString();
    EXPECT_EQ(ruc.mid(45, 2), "11");
    EXPECT_EQ(ruc.mid(129, 1), "1");
    EXPECT_EQ(ruc.mid(73, 2), "11");
    EXPECT_EQ(ruc.mid(31, 10).trimmed(), "RUC");

    // Every district has its department and its province.
    const QVariant orphans = db->scalar(
        "SELECT count(*) FROM PARAM d WHERE d.Numero='001' AND ("
        " NOT EXISTS (SELECT 1 FROM PARAM p WHERE p.Numero='030' AND "
        "p.Argumento=substr(d.Argumento,1,2))"
        " OR NOT EXISTS (SELECT 1 FROM PARAM p WHERE p.Numero='031' AND "
        "p.Argumento=substr(d.Argumento,1,4)))");
    EXPECT_EQ(orphans.toInt(), 0);
    EXPECT_GT(db->scalar("SELECT count(*) FROM PARAM WHERE Numero='001'").toInt(), 10);
    // ...and the picker finds a district under every department and province.
    const QVariant empty = db->scalar(
        "SELECT count(*) FROM PARAM p WHERE p.Numero IN ('030','031') AND NOT EXISTS "
        "(SELECT 1 FROM PARAM d WHERE d.Numero='001' AND "
        "substr(d.Argumento,1,length(p.Argumento))=p.Argumento)");
    EXPECT_EQ(empty.toInt(), 0);

    // Tax units by year and the IGV rows as laid out for the in-force rule.
    const QList<QPair<QString, QString>> units = {{"2017", "00004050.00"},
                                                  {"2020", "00004300.00"},
                                                  {"2024", "00005150.00"},
                                                  {"2026", "00005500.00"}};
    for (const auto& [year, amount] : units)
        EXPECT_EQ(db->scalar("SELECT Funcion FROM PARAM WHERE Numero='404' AND Argumento=?",
                             {year + "0101"})
                      .toString(),
                  amount)
            << year.toStdString();
    EXPECT_EQ(db->scalar("SELECT mid(Funcion,2,6) FROM PARAM WHERE Numero='998' AND "
                         "mid(Argumento,1,6)='010101' AND mid(Argumento,8,6)<='200307' "
                         "ORDER BY mid(Argumento,8,6) DESC")
                  .toString()
                  .trimmed(),
              "0.18");
    EXPECT_EQ(db->scalar("SELECT mid(Funcion,1,5) FROM PARAM WHERE Numero='974' AND "
                         "Argumento='985001'")
                  .toString(),
              "1.000");

    // Users: one sees everything, one only his own; SysUser is one of them.
    const QString sysUser = platform::readProfileString("Options", "SysUser", ini_);
    EXPECT_EQ(db->scalar("SELECT Tipo FROM CLAVES WHERE Usuario=?", {sysUser}).toString(), "0");
    EXPECT_GE(db->scalar("SELECT count(*) FROM CLAVES WHERE Tipo<>'0'").toInt(), 1);

    // Messages the declaration save and the worker window show.
    for (const char* code : {"0010", "0151", "0152", "0228"})
        EXPECT_FALSE(
            db->scalar("SELECT DescError FROM ERROR WHERE CodError=?", {code}).toString().isEmpty())
            << code;
}

// The host's own rows read with the programs' own queries: each field at
// the position the reader takes it from.
TEST(HostRows, FieldsStandWhereTheReadersTakeThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = platform::Database::create(dir.filePath("host.mdb"));
    host::createHostTables(*db);
    host::insertHostRows(*db);
    auto text = [&](const QString& sql, const QVariantList& values = {}) {
        return db->scalar(sql, values).toString();
    };

    // Bank name (1-36) by trimmed code; "00" is the no-bank row.
    EXPECT_EQ(text("SELECT trim(mid(FUNCION,1,36)) FROM PARAM WHERE NUMERO='004' AND "
                   "TRIM(ARGUMENTO)=?",
                   {"02"}),
              "BANCO DE CREDITO DEL PERU");

    // Location: department 1-26, province 1-26, district 1-31, and the zone
    // field 60-80 whose first "1" gives the zone (10 or later: frontier).
    struct Place {
        const char* code;
        const char* description;
        int firstOne;
    };
    const Place places[] = {{"230402", "TACNA-TARATA-HEROES ALBARRACIN", 1},
                            {"160101", "LORETO-MAYNAS-IQUITOS", 2},
                            {"240101", "TUMBES-TUMBES-TUMBES", 12},
                            {"150122", "LIMA-LIMA-MIRAFLORES", 0}};
    for (const Place& p : places) {
        const QString code = p.code;
        const QString description =
            text("SELECT trim(mid(Funcion,1,26)) FROM PARAM WHERE Numero='030' AND Argumento=?",
                 {code.left(2)}) +
            "-" +
            text("SELECT trim(mid(Funcion,1,26)) FROM PARAM WHERE Numero='031' AND Argumento=?",
                 {code.left(4)}) +
            "-" +
            text("SELECT trim(mid(Funcion,1,31)) FROM PARAM WHERE Numero='001' AND Argumento=?",
                 {code});
        EXPECT_EQ(description, p.description);
        const QString zone =
            text("SELECT mid(Funcion,60,21) FROM PARAM WHERE Numero='001' AND Argumento=?", {code});
        EXPECT_EQ(zone.size(), 21) << p.code;
        EXPECT_EQ(zone.indexOf('1') + 1, p.firstOne) << p.code;
    }

    // Fourth-category rates of the fee-receipt windows: code 030402, sub-kind
    // 0, 1-10 not blank, the rate at 3-6.
    QStringList rates;
    QSqlQuery q(db->qt());
    ASSERT_TRUE(
        q.exec("SELECT Funcion, Argumento FROM PARAM WHERE Numero='998' AND "
               "substr(Argumento,1,7)='0304020' ORDER BY Argumento"));
    while (q.next()) {
        EXPECT_FALSE(q.value(0).toString().left(10).trimmed().isEmpty());
        rates << q.value(0).toString().mid(2, 4) + "/" + q.value(1).toString().mid(7, 6);
    }
    EXPECT_EQ(rates, (QStringList{"0.05/199201", "0.10/199901"}));

    // Stability agreement of the demo taxpayer: sales rate 1-7, purchase
    // rate 9-15, in percent.
    const QString agreement = text(
        "SELECT mid(FUNCION,1,15) FROM PARAM WHERE NUMERO='972' AND argumento=?", {"20470112230"});
    EXPECT_EQ(agreement.left(7).trimmed(), "18.00");
    EXPECT_EQ(agreement.mid(8, 7).trimmed(), "18.00");

    // Document types of the worker window (flag 75), by list position 56-57.
    QStringList types;
    ASSERT_TRUE(
        q.exec("SELECT Argumento FROM PARAM WHERE Numero='044' AND "
               "mid(Funcion,75,1)='1' ORDER BY mid(Funcion,56,2)"));
    while (q.next()) types << q.value(0).toString();
    EXPECT_EQ(types, (QStringList{"6", "1", "4", "7"}));
}

TEST_F(Installation, DemoHasASavedDeclarationAndOneSentTwice) {
    ASSERT_EQ(first_.exitCode, 0) << first_.err.toStdString();
    auto db = openAsTheProgramsDo();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM CAB WHERE estado=0").toInt(), 1);
    EXPECT_GE(db->scalar("SELECT count(*) FROM DET").toInt(), 2);
    EXPECT_EQ(db->scalar("SELECT group_concat(correl) FROM (SELECT correl FROM HCAB "
                         "WHERE estado=1 AND fec_env IS NOT NULL ORDER BY correl)")
                  .toString(),
              "001,002");
    // Both sends have box rows; with the update, history detail rows too.
    EXPECT_EQ(db->scalar("SELECT count(DISTINCT correl) FROM HDET").toInt(), 2);
    if (db->tableExists("HF985SUMINI"))
        EXPECT_EQ(db->scalar("SELECT count(DISTINCT correl) FROM HF985SUMINI").toInt(), 2);
    // The sent declaration is not among the saved ones.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM CAB c JOIN HCAB h ON c.periodo=h.periodo").toInt(),
              0);
}

// A declaration opens as saved by the version in PARAM 856 and with its
// regime answered: without them the form empties the sales boxes (IGV rate
// of an old version) and a sent copy cannot leave its first tab.
TEST_F(Installation, DemoDeclarationsCarryTheVersionAndTheRegime) {
    ASSERT_EQ(first_.exitCode, 0) << first_.err.toStdString();
    auto db = openAsTheProgramsDo();
    const QString version =
        db->scalar("SELECT Funcion FROM PARAM WHERE numero='856' AND argumento='0985'")
            .toString()
            .left(3);
    ASSERT_FALSE(version.isEmpty());
    struct Source {
        const char* table;
        const char* correl;
    };
    for (const Source& s : {Source{"DET", nullptr}, Source{"HDET", "001"}, Source{"HDET", "002"}}) {
        SCOPED_TRACE(std::string(s.table) + " " + (s.correl ? s.correl : ""));
        const QString where = QString(" FROM %1 WHERE casilla=?").arg(s.table) +
                              (s.correl ? QString(" AND correl='%1'").arg(s.correl) : QString());
        EXPECT_EQ(db->scalar("SELECT i_valor" + where, {"721"}).toString(), version);
        EXPECT_EQ(db->scalar("SELECT i_valor" + where, {"861"}).toString(), "0");
        // Box 107 has its detail by rate, which the validation asks for.
        EXPECT_EQ(db->scalar("SELECT i_valor" + where, {"400"}).toString(),
                  db->scalar("SELECT i_valor" + where, {"107"}).toString());
    }
    // The rectifying send names the concept it rectifies.
    EXPECT_EQ(
        db->scalar("SELECT i_valor FROM HDET WHERE casilla='871' AND correl='002'").toString(),
        "10000");
}

// The saved declaration is the one the declaration form's Grabar stores for
// the demo's inputs: the IGV to pay takes the credit of the purchases, and
// the version and its date are those of PARAM 856.
TEST_F(Installation, TheSavedDemoDeclarationIsWhatTheFormStores) {
    ASSERT_EQ(first_.exitCode, 0) << first_.err.toStdString();
    auto db = openAsTheProgramsDo();
    const QString version =
        db->scalar("SELECT Funcion FROM PARAM WHERE numero='856' AND argumento='0985'").toString();
    ASSERT_FALSE(version.isEmpty());
    QMap<QString, QString> rows;
    QSqlQuery q(db->qt());
    ASSERT_TRUE(q.exec("SELECT casilla, i_valor FROM DET WHERE periodo='202403'"));
    while (q.next()) rows.insert(q.value(0).toString(), q.value(1).toString());
    const QMap<QString, QString> figures = {
        {"100", "15000"},         {"101", "2700"},
        {"107", "8000"},          {"108", "1440"},
        {"178", "1440"},          {"140", "1260"},
        {"184", "1260"},          {"188", "1260"},
        {"315", "1.50"},          {"005", "0"},
        {"721", version.left(3)}, {version.mid(19, 3).trimmed(), version.mid(4, 10)}};
    for (auto it = figures.cbegin(); it != figures.cend(); ++it)
        EXPECT_EQ(rows.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM CAB WHERE periodo='202403'").toInt(), 1);
}

// The declaration of February sent twice is what the declaration form's
// Grabar stores for its inputs: a complete February (sales 12,000 and
// purchases 6,000 with their IGV, net income 12,000, the taxes paid in
// cash), then its rectification of the IGV (sales 12,500), which keeps only
// the IGV's boxes and pays the IGV the original left unpaid: 2,250 - 1,080
// = 1,170 of tax, less the 1,080 paid before (box 185, a deduction, shown
// "(1,080)" and stored -1080), 90 (188 = 184 - |185| with the other boxes
// of its formula empty); each copy holds the total its printout shows (box
// 870).
TEST_F(Installation, TheSentDemoDeclarationIsWhatTheFormStores) {
    ASSERT_EQ(first_.exitCode, 0) << first_.err.toStdString();
    auto db = openAsTheProgramsDo();
    auto rowsOf = [&db](const char* correl) {
        QMap<QString, QString> rows;
        QSqlQuery q(db->qt());
        q.prepare("SELECT casilla, i_valor FROM HDET WHERE periodo='202402' AND correl=?");
        q.addBindValue(QString::fromLatin1(correl));
        EXPECT_TRUE(q.exec());
        while (q.next()) rows.insert(q.value(0).toString(), q.value(1).toString());
        return rows;
    };
    const QMap<QString, QString> original = {
        {"100", "12000"}, {"101", "2160"},  {"107", "6000"}, {"108", "1080"},
        {"178", "1080"},  {"140", "1080"},  {"184", "1080"}, {"188", "1080"},
        {"189", "1080"},  {"301", "12000"}, {"312", "180"},  {"307", "180"},
        {"870", "1260"},  {"872", "E"},     {"005", "0"},    {"871", "0"}};
    const QMap<QString, QString> rectification = {
        {"100", "12500"}, {"101", "2250"}, {"107", "6000"},  {"108", "1080"}, {"178", "1080"},
        {"140", "1170"},  {"184", "1170"}, {"185", "-1080"}, {"188", "90"},   {"189", "90"},
        {"870", "90"},    {"872", "E"},    {"005", "1"},     {"871", "10000"}};
    for (const auto& [correl, figures] :
         {std::pair{"001", original}, std::pair{"002", rectification}}) {
        SCOPED_TRACE(correl);
        const auto rows = rowsOf(correl);
        for (auto it = figures.cbegin(); it != figures.cend(); ++it)
            EXPECT_EQ(rows.value(it.key()), it.value()) << it.key().toStdString();
    }
    // The rectification of the IGV keeps no row of the income tax.
    for (const char* box : {"301", "307", "312", "315"})
        EXPECT_FALSE(rowsOf("002").contains(QLatin1String(box))) << box;
    EXPECT_EQ(db->scalar("SELECT count(*) FROM DET WHERE periodo='202402'").toInt(), 0);
}

TEST_F(Installation, DemoTaxpayersHaveValidRucs) {
    ASSERT_EQ(first_.exitCode, 0) << first_.err.toStdString();
    auto db = openAsTheProgramsDo();
    platform::Utilitario check;
    int rows = 0;
    QSqlQuery q(db->qt());
    ASSERT_TRUE(q.exec("SELECT Doc_id_d, Usuario FROM CONT WHERE Tip_doc_d=6"));
    QSet<QString> owners;
    while (q.next()) {
        ++rows;
        EXPECT_TRUE(check.ValidaRuc(q.value(0).toString())) << q.value(0).toString().toStdString();
        owners << q.value(1).toString();
    }
    EXPECT_EQ(rows, host::demoTaxpayers().size());
    EXPECT_GE(owners.size(), 2);  // both users own taxpayers
    // A wrong check digit is refused, so the test above means something.
    EXPECT_FALSE(check.ValidaRuc("20501234567"));
}

TEST_F(Installation, SendListIsCp1252CrlfWith13ClosedFields) {
    ASSERT_EQ(first_.exitCode, 0) << first_.err.toStdString();
    QFile f(install_ + "/TMP/envigv.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList tables;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty()) continue;
        EXPECT_TRUE(line.endsWith("|\r"));
        const QList<QByteArray> fields = line.chopped(1).split('|');
        ASSERT_EQ(fields.size(), 14);  // 13 closed fields and the empty rest
        EXPECT_EQ(fields[0], "0985");
        tables << QString::fromLatin1(fields[1]);
    }
    for (const char* t : {"CAB", "DET", "COEF", "COEF_RTA", "CONTROL", "F985RDCAB", "F985RDDET",
                          "F985RETCAB", "F985PAGCTAEX"})
        EXPECT_TRUE(tables.contains(t)) << t;
}

TEST_F(Installation, SecondInitRefusesAndChangesNothing) {
    ASSERT_EQ(first_.exitCode, 0) << first_.err.toStdString();
    const auto before = snapshot(install_);
    QThread::msleep(20);  // a rewrite would show in the times
    const RunResult again = runHostsim({"init", install_}, ini_);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("already exists")) << again.err.toStdString();
    EXPECT_EQ(snapshot(install_), before);
}

TEST(HostsimInit, WithoutHalvexIniWritesItIntoTheFolderAndSaysSo) {
    QTemporaryDir dir;
    const QString install = dir.filePath("h2");
    const RunResult run = runHostsim({"init", install}, QString());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(install + "/Halvex.INI"));
    EXPECT_TRUE(run.out.contains("export HALVEX_INI=" + install + "/Halvex.INI"))
        << run.out.toStdString();
    // Whether the updater was there or not, the run says what it did.
    EXPECT_TRUE(run.out.contains("tamrik") || run.err.contains("tamrik"));
}

TEST(HostsimInit, ExistingSettingsFileElsewhereIsRefusedBeforeAnythingIsMade) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Halvex.INI");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Options]\r\n");
    }
    const RunResult run = runHostsim({"init", dir.filePath("h3")}, ini);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("h3")));
}

TEST(HostsimInit, AFailedInitLeavesNothingBehind) {
    QTemporaryDir dir;
    // The folder cannot be made: a file stands where its parent should be.
    {
        QFile f(dir.filePath("blocker"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString ini = dir.filePath("Halvex.INI");
    const RunResult run = runHostsim({"init", dir.filePath("blocker/host")}, ini);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Nothing was installed")) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ini));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"blocker"});
}

// An init that the engine fails takes away what it made, and only that:
// the folders it made and the files it wrote, the engine's journal beside
// the database included, while what stood in the folder before the run
// stays as it was (a folder of the installation's that was there, empty or
// not, and the list of tables to send and a help page in it, which only a
// run that succeeds replaces). The engine fails it as it opens the new
// database at its place at the end (a function it cannot register), or as
// it first syncs its journal.
TEST(HostsimInit, AFailedInitTakesAwayWhatItMadeAndOnlyThat) {
    ASSERT_TRUE(testsupport::engineMemoryInstalled())
        << "the engine started before the test code loaded";
    using Fault = std::function<std::shared_ptr<void>(const QString& database)>;
    const struct {
        const char* name;
        Fault fault;
        const char* told;
    } faults[] = {
        {"a function that cannot be registered as the database opens again",
         [](const QString& database) {
             return std::make_shared<testsupport::MemoryRunsOut>(database, 1);
         },
         "hostsim: database error 7: Memoria insuficiente (out of memory)\n"},
        {"a database that cannot be synced to the disk once its journal is",
         [](const QString&) {
             return std::make_shared<testsupport::FailingSync>(
                 testsupport::FailingSync::DatabaseOnly);
         },
         "hostsim: database error 3043: Error de disco o de red. (disk I/O error)"},
    };
    for (const auto& f : faults) {
        for (const bool folderThere : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (folderThere ? ", in a folder there before" : ""));
            QTemporaryDir dir;
            const QString install = dir.filePath("host");
            if (folderThere) {
                ASSERT_TRUE(QDir().mkpath(install + "/TMP"));
                ASSERT_TRUE(QDir().mkpath(install + "/RPT"));
                ASSERT_TRUE(QDir().mkpath(install + "/0985/Orvand"));
                for (const char* file :
                     {"/RPT/own.txt", "/TMP/envigv.txt", "/0985/Orvand/1003.html"}) {
                    QFile own(install + file);
                    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
                    own.write("the user's");
                }
            }
            const std::string before = entriesUnder(dir.path());
            RunResult run;
            {
                const std::shared_ptr<void> fault =
                    f.fault(install + "/" + QString::fromLatin1(hostsim::kDatabaseName));
                run = initHere(install);
            }
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(f.told)) &&
                        run.err.endsWith("\nNothing was installed.\n"))
                << run.err.toStdString();
            EXPECT_EQ(entriesUnder(dir.path()), before);
        }
    }
}

// A file that another run makes at a path of init's in the moment
// between init's look and its making of the file (the settings file, the
// workgroup file, the database, the list of tables to send, a help page)
// refuses init, which leaves that file as it is, never opening or writing
// it, and takes away what it made itself: all but the folders that hold
// the other run's file.
TEST(HostsimInit, AFileAnotherRunMakesMeanwhileRefusesInitAndStays) {
    for (const char* name :
         {"Halvex.INI", "Halvex.MDW", "Mixarel.mdb", "TMP/envigv.txt", "0985/Orvand/1014.html"}) {
        for (const bool folderThere : {false, true}) {
            SCOPED_TRACE(std::string(name) + (folderThere ? ", in a folder there before" : ""));
            QTemporaryDir dir;
            const QString install = dir.filePath("host");
            if (folderThere) {
                ASSERT_TRUE(QDir().mkpath(install + "/0985/Orvand"));
            }
            const QString path = install + "/" + name;
            // What stands after the run: what stood before, the other run's
            // file and the folders that hold it.
            QStringList after =
                QString::fromStdString(entriesUnder(dir.path())).split('\n', Qt::SkipEmptyParts);
            for (QString folder = QFileInfo(path).absolutePath(); folder != dir.path();
                 folder = QFileInfo(folder).absolutePath()) {
                const QString entry = QDir(dir.path()).relativeFilePath(folder);
                if (!after.contains(entry)) after << entry;
            }
            // Another run's file: an empty database, as the engine's create
            // first makes it, is one.
            const QByteArray theirs = QByteArray(name).endsWith(".mdb") ? "" : "another run's";
            int planted = 0;
            hostsim::setBeforeMakingFile([&](const QString& about) {
                if (about != path) return;
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::NewOnly));
                f.write(theirs);
                ++planted;
            });
            after << QDir(dir.path()).relativeFilePath(path) + " " +
                         QCryptographicHash::hash(theirs, QCryptographicHash::Sha1).toHex();
            after.sort();
            const RunResult run = initHere(install);
            hostsim::setBeforeMakingFile(nullptr);
            EXPECT_EQ(planted, 1);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, "hostsim: " + path +
                                   " appeared while init ran: it was left as it is\n"
                                   "Nothing was installed.\n");
            EXPECT_EQ(entriesUnder(dir.path()), after.join('\n').toStdString());
        }
    }
}

// In a folder that was there, a symbolic link at a file or a folder that
// init writes (a help page, the list of tables to send, the folder of
// either), leading to a file or a folder outside or to nothing, refuses
// init: nothing is written through it, and what init made is taken away.
TEST(HostsimInit, ALinkWhereInitWritesRefusesItAndNothingIsWrittenThroughIt) {
    const struct {
        const char* at;
        bool folder;  // the link leads to a folder
        bool targetThere;
    } links[] = {
        {"0985/Orvand/1013.html", false, true},
        {"0985/Orvand/1013.html", false, false},
        {"0985/Orvand/index.html", false, true},
        {"TMP/envigv.txt", false, true},
        {"TMP/envigv.txt", false, false},
        {"TMP", true, true},
        {"0985/Orvand", true, true},
        {"0985", true, true},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(std::string(l.at) + (l.targetThere ? "" : ", to nothing"));
        QTemporaryDir dir;
        const QString install = dir.filePath("host");
        const QString target = dir.filePath(l.folder ? "outside" : "outside.html");
        ASSERT_TRUE(QDir().mkpath(install + "/RPT"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(install + "/" + l.at).absolutePath()));
        if (l.targetThere && l.folder) {
            ASSERT_TRUE(QDir().mkpath(target));
        }
        if (l.targetThere && !l.folder) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the user's");
        }
        const QString at = install + "/" + l.at;
        ASSERT_TRUE(QFile::link(target, at));
        const std::string before = entriesUnder(dir.path());
        const RunResult run = initHere(install);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "hostsim: " + at +
                               " is a symbolic link: init writes nothing through a link\n"
                               "Nothing was installed.\n");
        EXPECT_EQ(entriesUnder(dir.path()), before);
        EXPECT_EQ(QFileInfo(at).symLinkTarget(), target);
        EXPECT_EQ(QFileInfo::exists(target), l.targetThere);
    }
}

// A run that succeeds in a folder that was there replaces the list of
// tables to send and the help pages that stood in it (each keeping its
// permissions, and another name of the old file keeping the old text) and
// leaves no file or folder of its own beside them.
TEST(HostsimInit, ASuccessfulInitReplacesTheFilesThatStoodThere) {
    QTemporaryDir dir;
    const QString install = dir.filePath("host");
    ASSERT_TRUE(QDir().mkpath(install + "/TMP"));
    ASSERT_TRUE(QDir().mkpath(install + "/0985/Orvand"));
    const QStringList old = {"TMP/envigv.txt", "0985/Orvand/1003.html", "0985/Orvand/index.html"};
    for (const QString& name : old) {
        QFile f(install + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadGroup));
    }
    // Another name of an old page (a hard link): it keeps the old text.
    ASSERT_EQ(::link(QFile::encodeName(install + "/0985/Orvand/1003.html").constData(),
                     QFile::encodeName(dir.filePath("other-name")).constData()),
              0);

    const RunResult run = initHere(install);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const QString& name : old) {
        SCOPED_TRACE(name.toStdString());
        QFile f(install + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_NE(bytes, "old");
        EXPECT_TRUE(name.endsWith(".txt") ? bytes.startsWith("0985|CAB|")
                                          : bytes.startsWith("<!DOCTYPE html>"));
        EXPECT_EQ(f.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    }
    QFile other(dir.filePath("other-name"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "old");
    // Nothing of the run's own: no file written aside, no folder of its own.
    QDirIterator it(install, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        EXPECT_FALSE(QFileInfo(path).fileName().contains("hostsim")) << path.toStdString();
    }
}

TEST(HostsimInit, WrongArgumentsShowTheUsage) {
    EXPECT_EQ(runHostsim({"init"}, QString()).exitCode, 2);
    EXPECT_EQ(runHostsim({"frobnicate"}, QString()).exitCode, 2);
}

TEST(HelpSet, HasAPageForEveryHelpContextTheWindowsSet) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString install = dir.filePath("host");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HALVEX_INI", install + "/Halvex.INI");
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("KORVA_BIN") + "/hostsim", {"init", install});
    ASSERT_TRUE(p.waitForFinished(600000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    // The main window, the choosers, the tabs of the declaration form, the
    // worker and receipt dialogs, the assistants and the import windows.
    const int contexts[] = {1003, 1013, 1014, 1016, 1018, 1020, 1022, 1023, 1024,
                            1026, 1027, 1028, 1029, 1033, 1036, 1050, 1150};
    for (int context : contexts)
        EXPECT_TRUE(
            QFileInfo::exists(install + "/0985/Orvand/" + QString::number(context) + ".html"))
            << context;
}

TEST(HostsimWindow, AnnouncesTheFamilyTitleUntilClosed) {
    QTemporaryDir runtime;
    qputenv("KORVA_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KORVA_RUNTIME_DIR", runtime.path());
    p.setProcessEnvironment(env);
    p.start(hostsimPath(), {"window"});
    ASSERT_TRUE(p.waitForStarted());
    bool found = false;
    for (int i = 0; i < 200 && !found; ++i) {
        for (const platform::WindowPresence& w : platform::listWindowPresences())
            if (w.title == "Mixarel" && w.visible && w.pid == p.processId()) found = true;
        if (!found) QThread::msleep(50);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(p.state(), QProcess::Running);  // stays open until closed
    p.kill();
    p.waitForFinished();
    for (const platform::WindowPresence& w : platform::listWindowPresences())
        EXPECT_NE(w.pid, p.processId());
    qunsetenv("KORVA_RUNTIME_DIR");
}

}  // namespace
