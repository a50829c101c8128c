/*
 * Tests the program that writes the summary of one submission, mostly by calling Module1::Main in
 * this process and at the end by starting the real executable. The fixture builds a temporary
 * installation with its own database, settings file and RPT and TMP folders, and pins the clock so
 * that the output is repeatable. Tests plant rows in CONT, CAB, DET and PARAM, then pass one
 * fixed-width command line. A good run leaves a numbered spool file with its SPOOL row, a copy
 * named after the submission in RPT and a plain text version in TMP. The tests read these files,
 * the module's fields and the message boxes.
 */
#include "send_summary/selvic.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <ostream>
#include <string>

#include "core/globals.h"
#include "host/schema.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "tests/support/padded_settings.h"
#include "tests/support/planted.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_install.h"

using send_summary::Module1;

// Texts read as texts in the failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The command line has fixed columns: two for the document type, fifteen for the padded number,
// and the rest names the submission. Here that rest is 0985201203112345678, which opens with form
// 0985 and period 201203 and is also the base name of both copies.
const QString kRuc = QStringLiteral("20000000001");
const QString kLine =
    QStringLiteral("06") + kRuc.leftJustified(15) + QStringLiteral("0985201203112345678");

// A file that cannot be opened reads as empty bytes, so an absent file and an empty one look the
// same to the caller.
QByteArray raw(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Fixture whose module_ keeps the Module1 of the latest run alive, so that a test can look at its
// fields after Main has returned.
class Selvic : public ::testing::Test {
protected:
    void SetUp() override {
        install_ = std::make_unique<testsupport::TempInstall>();
        db_ = install_->open();
        host::createHostTables(*db_);
        // The date is printed in the summary, as 09/04/2012, so the golden files match only while
        // the clock is pinned.
        platform::setNow(QDateTime(QDate(2012, 4, 9), QTime(15, 4, 5)));
        name(QStringLiteral("EMPRESA DEMOSTRATIVA DEL NORTE S.A.C."));
        // Argumento 02 is the bank code that header() stores in bcolibrad. The run is expected to
        // take just the bank name from Funcion, without the padding and the BCP behind it.
        sql("INSERT INTO PARAM (Numero, Argumento, Funcion) VALUES ('004', '02', "
            "'BANCO DE CREDITO DEL PERU            BCP')");
    }
    void TearDown() override {
        // The connection is closed before the installation that holds its database file goes away.
        db_.reset();
        install_.reset();
        platform::setNow(QDateTime());
    }
    void sql(const QString& s, const QVariantList& p = {}) {
        db_->exec(s, p, platform::ExecMode::FailOnError);
    }
    // Replaces the name row, so CONT holds one row at a time. The summary cannot be made without
    // it.
    void name(const QString& n) {
        sql("DELETE FROM CONT");
        sql("INSERT INTO CONT (Tip_doc_d, Doc_id_d, Nombre) VALUES (6, ?, ?)", {kRuc, n});
    }
    // Replaces the payment row. A null cheque makes the payment a cash one.
    void header(const QVariant& cheque, const QVariant& banco) {
        sql("DELETE FROM CAB");
        sql("INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario, nrocheque, bcolibrad) "
            "VALUES (6, ?, '201203', '0985', ?, ?)",
            {kRuc, cheque, banco});
    }
    // Adds a row without clearing earlier ones, so repeated calls with one casilla pile up; a test
    // that loops over cases empties DET itself. The period is fixed at 201203 to match kLine.
    void box(const QString& casilla, const QString& value, int tipDoc = 6) {
        sql("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, semana, casilla, i_valor) "
            "VALUES (?, ?, '201203', '0985', '1', ?, ?)",
            {tipDoc, kRuc, casilla, value});
    }
    // Plain concatenation: sysPath() already ends in its separator.
    QString dir(const QString& sub) const { return install_->sysPath() + sub; }
    // A run in this process; the summaries as written (before the copies).
    int run(const QString& line = kLine) {
        // A new module for each run, so no field carries over from the one before.
        module_ = std::make_unique<Module1>();
        return module_->Main({line});
    }
    // Reads the copy in RPT and keeps the fourth field of each pPos record, so the margin spaces
    // inside the text remain. Fits only runs made with kLine, as the file name is fixed.
    QStringList spoolTexts() const {
        QStringList out;
        const QString text =
            platform::fromCp1252(raw(dir("RPT/") + QStringLiteral("0985201203112345678.PRN")));
        for (const QString& l : text.split(QStringLiteral("\r\n")))
            out << (l.startsWith(QLatin1String("pPos|")) ? l.section(QLatin1Char('|'), 3, 3) : l);
        return out;
    }
    QStringList plainLines() const {
        return platform::fromCp1252(raw(dir("TMP/") + QStringLiteral("0985201203112345678.txt")))
            .split(QStringLiteral("\r\n"));
    }
    void expectGolden(const QByteArray& actual, const QString& name) {
        const QString path = qEnvironmentVariable("KORVA_SOURCE") +
                             QStringLiteral("/tests/send_summary/golden/") + name;
        // With KORVA_UPDATE_GOLDEN set, the output is stored as the new expected file and nothing
        // is compared. Otherwise the comparison is by bytes, so encoding and line ends count too.
        if (qEnvironmentVariableIsSet("KORVA_UPDATE_GOLDEN")) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(actual);
            return;
        }
        EXPECT_EQ(actual, raw(path)) << name.toStdString();
    }

    std::unique_ptr<testsupport::TempInstall> install_;
    std::unique_ptr<platform::Database> db_;
    std::unique_ptr<Module1> module_;
};

TEST_F(Selvic, WritesTheGoldenSummariesAndTheirCopies) {
    struct Case {
        QVariant cheque;
        QString golden;
    };
    for (const Case& c : {Case{"00012345", "cheque"}, Case{QVariant(), "efectivo"}}) {
        sql("DELETE FROM DET");
        // Spool numbers follow the rows in SPOOL. Emptying it makes each case write 00000001.PRN
        // again and leaves a single row for the checks after the loop.
        sql("DELETE FROM SPOOL");
        header(c.cheque, "02");
        box("188", "1234");
        box("189", "567");
        box("005", "1");
        box("871", "11010");
        box("861", "5");
        box("375", "");
        box("379", "100");
        box("870", "1801");
        ASSERT_EQ(run(), send_summary::kDone);
        const QByteArray spool = raw(dir("RPT/00000001.PRN"));
        const QByteArray copy = raw(dir("RPT/0985201203112345678.PRN"));
        EXPECT_EQ(copy, spool);
        expectGolden(spool, c.golden + QStringLiteral(".PRN"));
        expectGolden(raw(dir("TMP/0985201203112345678.txt")), c.golden + QStringLiteral(".txt"));
        // The temporary plain text is gone: only the copy stays in TMP.
        EXPECT_EQ(QDir(dir("TMP")).entryList(QDir::Files), QStringList{"0985201203112345678.txt"});
        const QStringList s = spoolTexts();
        EXPECT_EQ(s[2], QString());  // the first record: empty, at y 175
        EXPECT_TRUE(platform::fromCp1252(spool).contains("pPos|10|175||False|8|0|\r\n"));
        EXPECT_TRUE(platform::fromCp1252(spool).contains("pPos|10|1050|          09/04/2012"));
    }
    const auto sp = platform::Recordset::openSnapshot(*db_, "SELECT * FROM SPOOL");
    EXPECT_EQ(sp.text("CodRep"), QStringLiteral("IGV011"));
    EXPECT_EQ(sp.text("Secuencia"), QStringLiteral("000001"));
    EXPECT_EQ(sp.text("Archivo"), QStringLiteral("00000001.PRN"));
    EXPECT_EQ(sp.text("Usuario"), QStringLiteral("ADMIN"));
}

TEST_F(Selvic, RowsAreWrittenOnlyWithAnAmount) {
    struct Case {
        QString periodo;
        QList<std::pair<QString, QString>> boxes;
        QString spoolRow;  // empty: the row must not be there
        QString label;
    };
    const QString m = QString(10, ' ');
    // Several cases come in pairs around a limit. The IGV Agrario row is there for 200010 and gone
    // for 200011, and Vtas.Arr.Pilado starts with 200404. Box 861 picks the name printed for box
    // 324: 1 gives Reg Especial, 5 gives Rta.Reg.RMT and 2 gives Renta 3ra. An amount of 0 still
    // prints its row, while a missing box or a text such as S/.5 prints none.
    const QList<Case> cases{
        {"201203", {{"189", "500"}}, m + "IGV CTA Propia             500", "IGV CTA Propia"},
        {"201203",
         {{"379", "100"}},
         m + "Ret 4ta Categ.                            100",
         "Ret 4ta"},
        {"201203", {{"546", "0"}}, m + "IES-Ret Indepe.              0", "IES-Ret"},
        {"201203", {}, "", "IGV CTA Propia"},
        {"200010",
         {{"865", "1"}, {"196", "7"}},
         m + "IGV Agrario                  7",
         "IGV Agrario"},
        {"200011", {{"865", "1"}, {"196", "7"}}, "", "IGV Agrario"},
        {"200011",
         {{"873", "1"}, {"384", "8"}},
         m + "Imp. Especial                8",
         "Imp. Especial"},
        {"200403", {{"867", "1"}, {"344", "9"}}, "", "Vtas.Arr.Pilado"},
        {"200404", {{"867", "1"}, {"344", "9"}}, m + "Vtas.Arr.Pilado              9", "Vtas.Arr"},
        {"201203",
         {{"861", "1"}, {"324", "3"}},
         m + "Reg Especial                 3",
         "Reg Especial"},
        {"201203",
         {{"861", "5"}, {"324", "3"}},
         m + "Rta.Reg.RMT                  3",
         "Rta.Reg.RMT"},
        {"201203", {{"861", "2"}, {"324", "3"}}, m + "Renta 3ra                    3", "Renta 3ra"},
        {"201203", {{"189", "-1250"}}, m + "IGV CTA Propia          -1,250", "IGV CTA"},
        {"201203", {{"189", "100000000000"}}, m + "IGV CTA Propia  100,000,000,000", "IGV CTA"},
        {"201203", {{"189", "1,250"}}, m + "IGV CTA Propia           1,250", "IGV CTA"},
        {"201203", {{"189", "S/.5"}}, "", "IGV CTA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString() + " " + c.periodo.toStdString());
        sql("DELETE FROM DET");
        sql("DELETE FROM CAB");
        // The period must agree in CAB, DET and the command line, so this test writes its own rows
        // instead of using header() and box(), which are fixed at 201203.
        sql("INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario) VALUES (6, ?, ?, '0985')",
            {kRuc, c.periodo});
        for (const auto& [casilla, value] : c.boxes)
            sql("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, semana, casilla, "
                "i_valor) VALUES (6, ?, ?, '0985', '1', ?, ?)",
                {kRuc, c.periodo, casilla, value});
        const QString line =
            QStringLiteral("06") + kRuc.leftJustified(15) + "0985" + c.periodo + "112345678";
        ASSERT_EQ(run(line), send_summary::kDone);
        QStringList rows;
        // SPOOL is not emptied here and its number grows with each case, so the rows are looked up
        // in the copy, whose name depends only on the command line.
        for (const QString& l :
             platform::fromCp1252(raw(dir("RPT/0985") + c.periodo + "112345678.PRN")).split("\r\n"))
            if (l.contains(c.label)) rows << l.section('|', 3, 3);
        if (c.spoolRow.isEmpty())
            EXPECT_TRUE(rows.isEmpty()) << rows.join("/").toStdString();
        else
            EXPECT_EQ(rows, QStringList{c.spoolRow});
    }
}

TEST_F(Selvic, TheRectificationLineFollowsBox871) {
    struct Case {
        QString b871;
        QString spool;
    };
    const QString label = QStringLiteral("          RECTIFICATORIA   : ");
    // Zero, empty and blank all count as no rectification. Five digits act as flags: 11111 names
    // five taxes joined by dashes, 00000 names none, and both lines end in the 1 that box 005
    // holds.
    const QList<Case> cases{{"0", label + "NO "},
                            {"", label + "NO "},
                            {"   ", label + "NO "},
                            {"00000", label + " 1"},
                            {"11111", label + "IGV-IEV-IVAP-RENTA-RET. 4TA 1"}};
    for (const Case& c : cases) {
        sql("DELETE FROM DET");
        box("005", "1");
        box("871", c.b871);
        ASSERT_EQ(run(), send_summary::kDone);
        EXPECT_TRUE(spoolTexts().contains(c.spool)) << c.b871.toStdString();
        // The plain text has the same line without the ten-space margin and with two spaces fewer
        // before the colon, so the expected text is derived from the spool one.
        EXPECT_TRUE(plainLines().contains(
            c.spool.mid(10).replace("RECTIFICATORIA   :", "RECTIFICATORIA :")))
            << c.b871.toStdString();
    }
}

TEST_F(Selvic, ThePlainTextCutsNamesAndTakesItsOwnWidths) {
    header("00012345", "02");
    box("188", "1234");
    box("189", "1000000000");
    ASSERT_EQ(run(), send_summary::kDone);
    const QStringList p = plainLines();
    // The plain text keeps 20 characters of each name: EMPRESA DEMOSTRATIVA is exactly 20 long,
    // and so is BANCO DE CREDITO DEL. The spool file prints both names in full.
    EXPECT_TRUE(p.contains("RAZON SOCIAL   : EMPRESA DEMOSTRATIVA"));
    EXPECT_TRUE(p.contains("BANCO          : BANCO DE CREDITO DEL"));
    EXPECT_TRUE(p.contains("IGV CTA Prop.        1,234 1,000,000,000"));
    const QStringList s = spoolTexts();
    EXPECT_TRUE(s.contains("          RAZON SOCIAL     : EMPRESA DEMOSTRATIVA DEL NORTE S.A.C."));
    EXPECT_TRUE(s.contains("          BANCO            : BANCO DE CREDITO DEL PERU"));
}

TEST_F(Selvic, BoxesLandInTheirSlots) {
    box("721", "x");
    box("722", "x");
    box("790", "x");
    box("850", "A");
    box("861", "B");
    box("999", "C");
    box("188", "1", 6);
    box("188", "2", 1);  // a later row of the same box wins, whatever its document type
    ASSERT_EQ(run(), send_summary::kDone);
    // Boxes 721, 722 and 790 hold a value in DET but must leave their slots empty. Box 850 is kept
    // in gaCasilla, while 861 and 999 go to gaCasilla861, indexed by the box number itself.
    EXPECT_TRUE(module_->gaCasilla[721].isEmpty());
    EXPECT_TRUE(module_->gaCasilla[722].isEmpty());
    EXPECT_TRUE(module_->gaCasilla[790].isEmpty());
    EXPECT_EQ(module_->gaCasilla[850], "A");
    EXPECT_EQ(module_->gaCasilla861[861], "B");
    EXPECT_EQ(module_->gaCasilla861[999], "C");
    EXPECT_EQ(module_->gaCasilla[188], "2");
}

TEST_F(Selvic, PaymentFromTheHeader) {
    struct Case {
        QVariant cheque, banco;
        bool efectivo;
        QString bank;
    };
    // A null or blank cheque means cash, and then the bank name stays empty although code 02
    // exists in PARAM. With a cheque, an unknown code such as 77 also gives an empty name, but the
    // payment is not turned into cash.
    const QList<Case> cases{{QVariant(), "02", true, ""},
                            {"   ", "02", true, ""},
                            {"123", "02", false, "BANCO DE CREDITO DEL PERU"},
                            {"123", "77", false, ""}};
    for (const Case& c : cases) {
        header(c.cheque, c.banco);
        ASSERT_EQ(run(), send_summary::kDone);
        EXPECT_EQ(module_->gbEfectivo, c.efectivo);
        EXPECT_EQ(module_->gsNombreBanco, c.bank);
    }
}

TEST_F(Selvic, CommandLinesOfAnyLength) {
    struct Case {
        QString line;
        QString envio;
        int status;
    };
    // The first 27 characters are 2 + 15 + 10, so the shorter line still carries form and period
    // and gives a submission named 0985201203. An empty line finds no data and ends in the error
    // box.
    const QList<Case> cases{{kLine, "0985201203112345678", send_summary::kDone},
                            {kLine.left(27), "0985201203", send_summary::kDone},
                            {QString(), "", send_summary::kFailed}};
    for (const Case& c : cases) {
        // Created before the run so that a box raised by it is caught and can be read here.
        testsupport::ScriptedMessages boxes;
        EXPECT_EQ(run(c.line), c.status);
        EXPECT_EQ(module_->gsNombreEnvio, c.envio);
        if (c.status == send_summary::kFailed) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().prompt,
                      QStringLiteral("No existe data para Generar Reporte de Envio!!!\r\n\n"));
            EXPECT_EQ(boxes.last().title, QStringLiteral("Error"));
        }
    }
    EXPECT_TRUE(QFile::exists(dir("RPT/0985201203.PRN")));
}

TEST_F(Selvic, DBPathWithAndWithoutItsSeparator) {
    const QString root = install_->sysPath();
    struct Case {
        QString dbPath, systemDb, workgroup;
    };
    // Names are joined to DBPath as it stands, except that SystemDB gets a backslash in both
    // cases. With the separator cut off, the database name runs into the folder name, no such file
    // exists, and the connection fails.
    const QList<Case> cases{
        {root, root + "\\Halvex.MDW", root + "Halvex.MDW"},
        {root.chopped(1), root.chopped(1) + "\\Halvex.MDW", root.chopped(1) + "\\Halvex.MDW"}};
    for (const Case& c : cases) {
        platform::writeProfileString("Options", "DBPath", c.dbPath, install_->iniPath());
        Module1 m;
        // The configuration has to be read first: it sets the paths that ConectaBaseDatos works
        // with.
        m.LeeConfiguracion();
        EXPECT_EQ(m.gsArchivoBase, c.dbPath + "halvex.db");
        EXPECT_EQ(m.gsDirRpt, c.dbPath + "RPT");
        EXPECT_EQ(m.gsDirTmp, c.dbPath + "TMP");
        testsupport::ScriptedMessages boxes;
        const bool opened = m.ConectaBaseDatos();
        EXPECT_EQ(platform::readProfileString("Options", "SystemDB", install_->iniPath()),
                  c.systemDb);
        EXPECT_EQ(m.gsWorkgroup, c.workgroup);
        // Without the separator the names stand beside the folder.
        EXPECT_EQ(opened, c.dbPath == root);
    }
}

// A settings file at or near the bound (padded with comments) that the
// SystemDB line would take past it is not written, and the run reads it as
// it is: the account is found and the summary written, with no box.
TEST_F(Selvic, SettingsAtTheBoundAreReadAsTheyAre) {
    const QString ini = install_->iniPath();
    const qint64 line =
        QByteArray("SystemDB=" + install_->sysPath().toUtf8() + "\\Halvex.MDW\r\n").size();
    // Makes sure the SystemDB line is long enough to pass the limit even from the smaller of the
    // two sizes; otherwise that case would not test the refusal to write.
    ASSERT_GT(line, platform::kSettingsFileLimit - 1048540);
    const QByteArray settings = raw(ini);
    for (const qint64 size : {platform::kSettingsFileLimit, qint64(1048540)}) {
        SCOPED_TRACE(size);
        // Each size starts from the original settings, not from the file already padded by the
        // previous case.
        ASSERT_TRUE(platform::saveWholeFile(ini, settings));
        ASSERT_TRUE(testsupport::padWithComments(ini, size));
        const QByteArray padded = raw(ini);
        testsupport::ScriptedMessages boxes;
        EXPECT_EQ(run(), send_summary::kDone);
        EXPECT_EQ(boxes.count(), 0) << boxes.last().prompt.toStdString();
        EXPECT_EQ(raw(ini), padded);
    }
}

TEST_F(Selvic, ASecondRunReplacesTheCopiesAndKeepsItsSpoolFile) {
    ASSERT_EQ(run(), send_summary::kDone);
    // The added amount makes the second summary differ from the first, so the checks can tell
    // which run each file came from.
    box("188", "99");
    ASSERT_EQ(run(), send_summary::kDone);
    EXPECT_TRUE(QFile::exists(dir("RPT/00000001.PRN")));
    EXPECT_EQ(raw(dir("RPT/0985201203112345678.PRN")), raw(dir("RPT/00000002.PRN")));
    EXPECT_NE(raw(dir("RPT/00000001.PRN")), raw(dir("RPT/00000002.PRN")));
}

TEST_F(Selvic, TheTemporaryTextNeverReplacesAFile) {
    QFile taken(dir("TMP/12345678"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("another run's file\r\n");
    taken.close();
    // A link to nowhere at the next name drawn is passed over the same way.
    ASSERT_TRUE(QFile::link(dir("created.txt"), dir("TMP/12345679")));
    module_ = std::make_unique<Module1>();
    // The name is 10000000 plus the whole part of the draw times 90000000. The first draw gives
    // 2345678.5 and so 12345678, the second gives 12345679, and 0.0 gives 10000000. The added half
    // keeps floating-point rounding from landing on a neighbouring number.
    QList<double> draws{(2345678 + 0.5) / 90000000.0, (2345679 + 0.5) / 90000000.0, 0.0};
    module_->random = [&] { return draws.takeFirst(); };
    ASSERT_EQ(module_->Main({kLine}), send_summary::kDone);
    EXPECT_TRUE(draws.isEmpty());  // drawn again
    EXPECT_EQ(raw(dir("TMP/12345678")), QByteArray("another run's file\r\n"));
    EXPECT_FALSE(QFile::exists(dir("created.txt")));
    EXPECT_TRUE(QFileInfo(dir("TMP/12345679")).isSymLink());
    EXPECT_FALSE(QFile::exists(dir("TMP/10000000")));  // its own file, deleted after the copy
}

// A link or a FIFO planted at a name the run writes (the next spool name,
// either copy) is refused at once: the technical box, exit 2, the spool row
// taken back when its file is refused, and nothing outside touched.
TEST_F(Selvic, LinksAndFifosAtItsNamesAreRefusedWithoutWaiting) {
    using testsupport::Planted;
    for (const char* name :
         {"RPT/00000001.PRN", "RPT/0985201203112345678.PRN", "TMP/0985201203112345678.txt"}) {
        for (const Planted::Kind kind : {Planted::Link, Planted::Fifo}) {
            SCOPED_TRACE(std::string(name) + " " + Planted::kindName(kind));
            // Emptying SPOOL and deleting the first spool file brings the next number back to
            // 00000001, the name planted in the first pair of cases.
            sql("DELETE FROM SPOOL");
            QFile::remove(dir("RPT/00000001.PRN"));
            QFile::remove(dir(name));
            Planted planted(kind, dir(name), dir("victim.txt"));
            ASSERT_TRUE(planted.planted());
            testsupport::ScriptedMessages boxes;
            const int status = run();
            planted.writerDone();
            EXPECT_FALSE(planted.writerWaited());
            EXPECT_EQ(status, send_summary::kFailed);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.last().prompt.startsWith("Error tecnico:  75\n"))
                << boxes.last().prompt.toStdString();
            EXPECT_TRUE(planted.victimUntouched());
            const QFileInfo info(dir(name));
            // What was planted must still be there. QFileInfo follows links, so a link to a
            // regular file also reports isFile(), and the link has to be excluded before
            // concluding that a regular file took the place.
            EXPECT_EQ(info.isSymLink(), kind == Planted::Link);
            EXPECT_FALSE(info.isFile() && !info.isSymLink());
            if (QLatin1String(name) == QLatin1String("RPT/00000001.PRN"))
                EXPECT_EQ(
                    platform::Recordset::openSnapshot(*db_, "SELECT * FROM SPOOL").recordCount(),
                    0);
        }
    }
}

TEST_F(Selvic, ANameHoldingABarKeepsItsRecord) {
    name(QStringLiteral("A|B\r\nC"));
    ASSERT_EQ(run(), send_summary::kDone);
    const QString text = platform::fromCp1252(raw(dir("RPT/00000001.PRN")));
    // A pPos record has exactly seven bars. A bar in the name would shift the later fields and a
    // line break would cut the record in two, so each of these characters becomes one space: the
    // bar gives A B, and CR with LF gives the two spaces before C.
    for (const QString& l : text.split("\r\n"))
        if (l.startsWith("pPos|")) EXPECT_EQ(l.count('|'), 7) << l.toStdString();
    EXPECT_TRUE(text.contains("RAZON SOCIAL     : A B  C|"));
}

TEST_F(Selvic, AFileThatCannotBeWrittenTakesItsSpoolRowBack) {
    testsupport::ScriptedMessages boxes;
    // Without the folder the spool file cannot be created. The run must then leave no row pointing
    // to a file that does not exist.
    QDir(dir("RPT")).removeRecursively();
    EXPECT_EQ(run(), send_summary::kFailed);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.startsWith("Error tecnico:  76\n"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Mensaje"));
    EXPECT_EQ(platform::Recordset::openSnapshot(*db_, "SELECT * FROM SPOOL").recordCount(), 0);
}

// ---- Through the program, with no display ----

class SelvicProgram : public Selvic {
protected:
    struct Result {
        int status;
        QString err;
    };
    // Starts the real executable on the fixture's installation, which it finds through HALVEX_INI.
    // The display variables are removed, so message boxes have to show up as text on standard
    // error, and that is what the tests read.
    Result program(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.insert("HALVEX_INI", install_->iniPath());
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("KORVA_BIN") + "/selvic", args);
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }
    int spoolRows() {
        return platform::Recordset::openSnapshot(*db_, "SELECT * FROM SPOOL").recordCount();
    }
};

TEST_F(SelvicProgram, EndsWithItsStatus) {
    EXPECT_EQ(program({kLine}).status, 0);
    EXPECT_EQ(spoolRows(), 1);

    // No name row: the box, exit 2, nothing written.
    sql("DELETE FROM CONT");
    Result r = program({kLine});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("No existe data para Generar Reporte de Envio!!!"));
    EXPECT_EQ(spoolRows(), 1);

    // A refused command line reads and writes nothing.
    r = program({QStringLiteral("06") + kRuc.leftJustified(15) + "0985/../../x"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("caracteres no permitidos"));
    r = program({"06", "x"});
    EXPECT_EQ(r.status, 2);

    // A missing RPT folder: the technical box, and no spool row left.
    name("EMPRESA");
    QDir(dir("RPT")).removeRecursively();
    r = program({kLine});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("Error tecnico:")) << r.err.toStdString();
    EXPECT_EQ(spoolRows(), 1);

    // A missing database: its box, exit 2, no copies.
    db_.reset();
    QFile::remove(install_->dbFile());
    QDir().mkpath(dir("RPT"));
    r = program({kLine});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains("Mensaje")) << r.err.toStdString();
    EXPECT_TRUE(QDir(dir("RPT")).entryList(QDir::Files).isEmpty());
}
