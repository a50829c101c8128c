// The host schema made in a fresh database: every table, its column order,
// the check-code layout (the summed columns first, cNumero last), and the
// keys that refuse a row already held.
#include "host/schema.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>

#include "platform/db.h"

namespace {

// Names come back in the order the database reports them and with its spelling, so a caller that
// doesn't care about case has to lower them itself.
QStringList tableColumns(platform::Database& db, const QString& table) {
    QStringList names;
    for (const auto& c : db.columns(table)) names << c.name;
    return names;
}

// The comparison is positional, so `leading` has to follow the table's own order. Columns between
// these and the last one are not checked.
struct CheckCodeLayout {
    const char* table;
    QStringList leading;  // the columns the code sums, in order
};

// Shared start of each layout below; a row appends its own columns, so F985RDDET expects 4 + 6 =
// 10 leading columns and COEF_RTA just these four.
const QStringList kKey = {"tip_doc_d", "doc_id_d", "periodo", "formulario"};

const QList<CheckCodeLayout> kLayouts = {
    {"CAB", kKey + QStringList{"semana"}},
    {"DET", kKey + QStringList{"semana", "casilla"}},
    {"HCAB", kKey + QStringList{"semana", "correl"}},
    {"COEF", kKey + QStringList{"per_dec_mto"}},
    {"COEF_RTA", kKey},
    {"F985RDCAB", kKey + QStringList{"tip_retencion", "tip_doc_ret", "num_doc_ret"}},
    {"F985RDDET", kKey + QStringList{"tip_retencion", "tip_doc_ret", "num_doc_ret", "num_ser",
                                     "num_rec", "fec_emi"}},
};

class HostSchema : public ::testing::Test {
protected:
    // Runs before each test, giving it a new database file with freshly made tables, so rows never
    // carry over. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = platform::Database::create(dir.filePath("host.mdb"));
        host::createHostTables(*db);
    }
    // Declared before db on purpose: members are destroyed in reverse order, so the database
    // object goes before the directory holding its file is removed.
    QTemporaryDir dir;
    std::unique_ptr<platform::Database> db;
};

TEST_F(HostSchema, EveryHostTableIsCreatedWithItsColumnsInOrder) {
    // Each listed table must exist, but a table missing from this list goes unnoticed; a new one
    // has to be added here to be covered.
    const QStringList expected = {
        "PARAM",        "CONT",         "CLAVES",     "IDENT",     "ERROR",     "SPOOL",
        "reportes",     "envio_t",      "CAB",        "DET",       "COEF",      "COEF_RTA",
        "HCAB",         "HDET",         "HCOEF",      "HCOEF_RTA", "F985RDCAB", "F985RDDET",
        "TMPF985RDCAB", "TMPF985RDDET", "HF985RDCAB", "HF985RDDET"};
    for (const QString& name : expected) {
        ASSERT_TRUE(db->tableExists(name)) << name.toStdString();
        // The definition is looked up by the lowered name, "param" for PARAM, so hostTable has to
        // find it in that spelling too.
        const platform::TableDef* def = host::hostTable(name.toLower());
        ASSERT_NE(def, nullptr) << name.toStdString();
        QStringList defined;
        for (const auto& c : def->columns) defined << c.name;
        // Compares the database with the schema's own definition, case included. A column renamed
        // in the definition would still pass here; the tests below pin names literally.
        EXPECT_EQ(tableColumns(*db, name), defined) << name.toStdString();
    }
    EXPECT_EQ(host::hostTable("NOSUCH"), nullptr);
}

TEST_F(HostSchema, ColumnsThatOthersReadByPosition) {
    EXPECT_EQ(tableColumns(*db, "PARAM"),
              (QStringList{"Numero", "Argumento", "Funcion", "Correl_param"}));
    const QStringList cont = tableColumns(*db, "CONT");
    // Positions count from 0, so these are the second and fourth columns. They are lowered because
    // only the position matters here, not the spelling.
    EXPECT_EQ(cont.at(1).toLower(), "doc_id_d");
    EXPECT_EQ(cont.at(3).toLower(), "nombre");
    EXPECT_EQ(tableColumns(*db, "envio_t"),
              (QStringList{"formulario", "tabla_o", "tabla_d", "tabla_ext", "indice", "obliga",
                           "c_tip_doc_d", "c_doc_id_d", "c_Formulario", "c_periodo", "c_estado",
                           "c_envio", "c_semana"}));
    EXPECT_EQ(tableColumns(*db, "reportes").size(), 3);
    const QStringList tmpDet = tableColumns(*db, "TMPF985RDDET");
    EXPECT_EQ(tmpDet.mid(0, 5),
              (QStringList{"tip_retencion", "tip_doc_ret", "num_doc_ret", "num_ser", "num_rec"}));
}

TEST_F(HostSchema, CheckCodeTablesLeadWithTheSummedColumnsAndEndWithTheCode) {
    for (const auto& layout : kLayouts) {
        const QStringList cols = tableColumns(*db, layout.table);
        QStringList lead;
        // mid() gives a shorter list when a table has too few columns, so that case fails the
        // comparison instead of reading out of range. Both sides are lowered, while cNumero below
        // must match exactly.
        for (const QString& c : cols.mid(0, layout.leading.size())) lead << c.toLower();
        QStringList want;
        for (const QString& c : layout.leading) want << c.toLower();
        EXPECT_EQ(lead, want) << layout.table;
        EXPECT_EQ(cols.last(), "cNumero") << layout.table;
    }
}

TEST_F(HostSchema, KeysRefuseDuplicatesAndTextsCompareWithoutCase) {
    // No column list, so the values go in by position: Numero, Argumento, Funcion, Correl_param.
    const QString ins = "insert into PARAM values (?,?,?,?)";
    auto r =
        db->exec(ins, {"998", "010101020110301", "0 0.18 IGV", "001"}, platform::ExecMode::Skip);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.rowsAffected, 1);
    // Differs from the first row in Funcion alone (0.19 for 0.18), so it is refused on the other
    // columns. Under Skip the refusal shows as 0 rows affected, and the stored text must stay
    // 0.18.
    r = db->exec(ins, {"998", "010101020110301", "0 0.19 IGV", "001"}, platform::ExecMode::Skip);
    EXPECT_EQ(r.rowsAffected, 0);
    EXPECT_EQ(db->scalar("select Funcion from PARAM where numero='998'").toString(), "0 0.18 IGV");

    db->exec("insert into CLAVES values (?,?,?)", {"ADMIN", "Administrador", "0"},
             platform::ExecMode::FailOnError);
    EXPECT_EQ(db->scalar("select Tipo from CLAVES where Usuario='admin'").toString(), "0");
}

// The working fee-receipt tables refuse a worker or a receipt they
// already hold: the fee-receipt import counts such a line as rejected
// with 0228.
class WorkingFeeReceiptTables : public HostSchema {
protected:
    // Inserts as the fee-receipt import does: a refused row is an error;
    // gives its number, 0 when the row went in.
    int insertReceipt(const QString& kind, int docType, const QString& doc, const QString& series,
                      const QString& number, const QDate& issued) {
        // The caller varies just the first six values; the amounts are fixed (10 percent of 1500
        // is 150), so acceptance or refusal turns on those six.
        return errorOf(
            "INSERT INTO TMPF985RDDET (tip_retencion, tip_doc_ret, num_doc_ret, num_ser, "
            "num_rec, fec_emi, mto_rec, ind_rta, por_rta, mto_rta) VALUES (?,?,?,?,?,?,?,?,?,?)",
            {kind, docType, doc, series, number, issued, 1500.0, "1", 10.0, 150.0});
    }
    // The column list starts with num_doc_ret, so doc is bound first although it is the last
    // parameter.
    int insertWorker(const QString& kind, int docType, const QString& doc) {
        return errorOf(
            "INSERT INTO TMPF985RDCAB (num_doc_ret, Tip_Retencion, tip_doc_ret, Des_Pat, "
            "Des_Mat, Des_No1, Des_No2) VALUES (?,?,?,?,?,?,?)",
            {doc, kind, docType, "QUISPE", "MAMANI", "JUAN", ""});
    }
    // A refusal may come back as a failed result or as a thrown DbError; both are reduced to the
    // error number so tests can compare one int.
    int errorOf(const QString& sql, const QVariantList& values) {
        try {
            const platform::ExecResult r = db->exec(sql, values, platform::ExecMode::FailOnError);
            return r.ok ? 0 : r.errorNumber;
        } catch (const platform::DbError& e) {
            return e.number();
        }
    }
};

TEST_F(WorkingFeeReceiptTables, AReceiptAlreadyHeldIsRefusedAsADuplicate) {
    const QDate issued(2007, 11, 15);
    // ASSERT, because the refusal checked next means nothing unless this first row went in.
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
    // The first receipt plus the four accepted variants make 5; the refused one must have left no
    // row.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM TMPF985RDDET").toInt(), 5);
}

TEST_F(WorkingFeeReceiptTables, AWorkerIsHeldOnceByKindDocumentTypeAndNumber) {
    ASSERT_EQ(insertWorker("R", 6, "10408123459"), 0);
    // Lower-case "r" collides with the stored "R": the key ignores case in the kind.
    EXPECT_EQ(insertWorker("r", 6, "10408123459"), 3022);
    // The same person as a board-fee recipient, and the same number under
    // another document type, are other workers.
    EXPECT_EQ(insertWorker("D", 6, "10408123459"), 0);
    EXPECT_EQ(insertWorker("D", 1, "40812345"), 0);
    EXPECT_EQ(insertWorker("D", 4, "40812345"), 0);
}

TEST_F(HostSchema, CreatingAgainLeavesExistingTablesAndRows) {
    db->exec("insert into ERROR values (?,?)", {"0010", "Texto"}, platform::ExecMode::FailOnError);
    // SetUp has already made the tables, so this is a second call on the same database; it must
    // neither fail nor empty them.
    host::createHostTables(*db);
    EXPECT_EQ(db->scalar("select DescError from ERROR where CodError='0010'").toString(), "Texto");
}

}  // namespace
