// What the programs rely on in a host installation beyond the column lists:
// the working fee-receipt tables refuse a worker or a receipt they already
// hold (the fee-receipt import counts such a line as rejected with 0228),
// and the help set has a page for every help context a window sets.
#include <gtest/gtest.h>

#include <QDate>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "host/host_rows.h"
#include "host/schema.h"
#include "platform/db.h"

namespace {

using platform::ExecMode;

class WorkingFeeReceiptTables : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = platform::Database::create(dir.filePath("host.mdb"));
        host::createHostTables(*db);
    }

    // Inserts as the fee-receipt import does: a refused row is an error;
    // gives its number, 0 when the row went in.
    int insertReceipt(const QString& kind, int docType, const QString& doc, const QString& series,
                      const QString& number, const QDate& issued) {
        return errorOf(
            "INSERT INTO TMPF985RDDET (tip_retencion, tip_doc_ret, num_doc_ret, num_ser, "
            "num_rec, fec_emi, mto_rec, ind_rta, por_rta, mto_rta) VALUES (?,?,?,?,?,?,?,?,?,?)",
            {kind, docType, doc, series, number, issued, 1500.0, "1", 10.0, 150.0});
    }
    int insertWorker(const QString& kind, int docType, const QString& doc) {
        return errorOf(
            "INSERT INTO TMPF985RDCAB (num_doc_ret, Tip_Retencion, tip_doc_ret, Des_Pat, "
            "Des_Mat, Des_No1, Des_No2) VALUES (?,?,?,?,?,?,?)",
            {doc, kind, docType, "QUISPE", "MAMANI", "JUAN", ""});
    }
    int errorOf(const QString& sql, const QVariantList& values) {
        try {
            const platform::ExecResult r = db->exec(sql, values, ExecMode::FailOnError);
            return r.ok ? 0 : r.errorNumber;
        } catch (const platform::DbError& e) {
            return e.number();
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
};

TEST_F(WorkingFeeReceiptTables, AReceiptAlreadyHeldIsRefusedAsADuplicate) {
    const QDate issued(2007, 11, 15);
    ASSERT_EQ(insertReceipt("R", 6, "10408123459", "0001", "00000123", issued), 0);
    EXPECT_EQ(insertReceipt("R", 6, "10408123459", "0001", "00000123", issued), 3022);

    // Not duplicates: a credit note with the receipt's series, number and
    // date; another date; the same board-fee number of a worker known by
    // another document type.
    EXPECT_EQ(insertReceipt("N", 6, "10408123459", "0001", "00000123", issued), 0);
    EXPECT_EQ(insertReceipt("R", 6, "10408123459", "0001", "00000123", issued.addDays(1)), 0);
    const QDate firstDay(2007, 11, 1);
    EXPECT_EQ(insertReceipt("D", 1, "40812345", "XXX", "00000001", firstDay), 0);
    EXPECT_EQ(insertReceipt("D", 4, "40812345", "XXX", "00000001", firstDay), 0);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM TMPF985RDDET").toInt(), 5);
}

TEST_F(WorkingFeeReceiptTables, AWorkerIsHeldOnceByKindDocumentTypeAndNumber) {
    ASSERT_EQ(insertWorker("R", 6, "10408123459"), 0);
    EXPECT_EQ(insertWorker("r", 6, "10408123459"), 3022);
    // The same person as a board-fee recipient, and the same number under
    // another document type, are other workers.
    EXPECT_EQ(insertWorker("D", 6, "10408123459"), 0);
    EXPECT_EQ(insertWorker("D", 1, "40812345"), 0);
    EXPECT_EQ(insertWorker("D", 4, "40812345"), 0);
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

}  // namespace
