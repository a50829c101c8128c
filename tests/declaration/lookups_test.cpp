// The database reads of the box engine on a fixture database.
#include "declaration/lookups.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/db.h"
#include "tests/support/scripted_messages.h"

namespace declaration {
namespace {

using namespace platform;

// Each test gets its own temporary directory and a new database file in it, so rows inserted by
// one test are not seen by another.
class DbLookupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = Database::create(dir.filePath(QStringLiteral("base.mdb")));
        db->createTable(
            {QStringLiteral("PARAM"),
             {colText(QStringLiteral("Numero"), 3), colText(QStringLiteral("Argumento"), 50),
              colText(QStringLiteral("Funcion"), 255), colLong(QStringLiteral("Correl_param"))},
             {},
             {},
             {}});
        const QList<ColumnDef> coef = {
            colLong(QStringLiteral("tip_doc_d")),      colText(QStringLiteral("doc_id_d"), 15),
            colText(QStringLiteral("periodo"), 6),     colText(QStringLiteral("formulario"), 4),
            colText(QStringLiteral("per_dec_mto"), 6), colDouble(QStringLiteral("mto_ven_nac")),
            colDouble(QStringLiteral("mto_exporta")),  colDouble(QStringLiteral("mto_ven_nogra"))};
        db->createTable({QStringLiteral("COEF"), coef, {}, {}, {}});
        // HCOEF repeats the columns of COEF in the same order and adds correl at the end. The
        // INSERT statements below name no columns, so another order here would put their values in
        // the wrong fields.
        auto hcoef = coef;
        hcoef.append(colText(QStringLiteral("correl"), 3));
        db->createTable({QStringLiteral("HCOEF"), hcoef, {}, {}, {}});
    }

    testsupport::ScriptedMessages messages;
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it: the database object is gone when the
    // directory with its file is removed.
    std::unique_ptr<Database> db;
};

TEST_F(DbLookupsTest, AgreementRowOfTheTaxpayer) {
    // The stored text starts with a space and runs on after the second rate. The expected result
    // loses both ends but keeps the three spaces between 17.00 and 16.00.
    db->exec(
        QStringLiteral("INSERT INTO PARAM VALUES ('972', '20100066603', "
                       "' 17.00   16.00  and the rest', 1)"));
    DbLookups lookups(*db);
    EXPECT_EQ(lookups.agreementText(QStringLiteral("20100066603")),
              QStringLiteral("17.00   16.00"));
    EXPECT_EQ(lookups.agreementText(QStringLiteral("20999999999")), std::nullopt);
    // The number is a bound value: quotes in it change nothing.
    EXPECT_EQ(lookups.agreementText(QStringLiteral("x' OR '1'='1")), std::nullopt);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(DbLookupsTest, StoredMonthsOfTheProportion) {
    // The last three values are mto_ven_nac, mto_exporta and mto_ven_nogra; the NULL must come
    // back as nullopt, not as zero.
    db->exec(
        QStringLiteral("INSERT INTO COEF VALUES (6, '20100066603', '201712', '0985', '201702', "
                       "800, NULL, 200)"));
    db->exec(
        QStringLiteral("INSERT INTO HCOEF VALUES (6, '20100066603', '201712', '0985', '201703', "
                       "1, 2, 3, '002')"));
    DbLookups lookups(*db);
    // Both tables hold a row for this taxpayer, form and period, so the month tells which one was
    // read: 201702 is in COEF, 201703 in HCOEF.
    auto rows = lookups.coefficientRows(QStringLiteral("20100066603"), QStringLiteral("0985"),
                                        QStringLiteral("201712"), false, QString());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].perDecMto, QStringLiteral("201702"));
    EXPECT_EQ(rows[0].venNac, 800.0);
    EXPECT_EQ(rows[0].exporta, std::nullopt);
    EXPECT_EQ(rows[0].venNoGra, 200.0);
    rows = lookups.coefficientRows(QStringLiteral("20100066603"), QStringLiteral("0985"),
                                   QStringLiteral("201712"), true, QStringLiteral("002"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].perDecMto, QStringLiteral("201703"));
    // The other keys match the HCOEF row, but its correl is 002, so 001 finds nothing.
    EXPECT_TRUE(lookups
                    .coefficientRows(QStringLiteral("20100066603"), QStringLiteral("0985"),
                                     QStringLiteral("201712"), true, QStringLiteral("001"))
                    .isEmpty());
}

}  // namespace
}  // namespace declaration
