// Loading the working tables of the detail lists and saving them into the
// permanent tables.
#include <sqlite3.h>

#include "core/funciones_generales.h"
#include "core/globals.h"
#include "declaration/load_save/persistence.h"
#include "tests/declaration/details/details_fixture.h"

namespace declaration::testing {
namespace {

using details::DataControl;
using details::LoadedList;

// The loads start in period 200503 with giModo at 2. Each test puts rows straight into the
// permanent tables (F985...) or the sent ones (HF985...), runs CargaTemporales and reads what
// reached the working tables (TMPF985...). A test about a later period sets gsPeriodo itself, and
// does so before it stores its rows, since they carry that period.
class LoadTest : public DetailsTest {
protected:
    LoadTest() : DetailsTest(QStringLiteral("200503")) { giModo = 2; }
};

// Rows are stored in five permanent tables and then counted in the matching working ones. The
// F985PAGCTAEX row is there to be passed over: it belongs to this same declaration, so the 0
// expected below comes from the period 200503 and not from a key that fails to match.
TEST_F(LoadTest, ExistingDeclarationBeforeTheirPeriodsLoadsNeitherBox336NorThirdCategory) {
    certificate("F985RETCAB", "20100000009", "0001", "00000001", "100");
    payment("F985RETDET", "20100000009", "0001", "00000001", "11");
    exec(
        "INSERT INTO F985PERCAB VALUES (6,?,'200503','0985','P',6,'20100000009','0001','1',"
        "'2005-03-01 00:00:00','50','1','000000')",
        {gsRuc});
    supply("F985SUMINI", "12345");
    exec(
        "INSERT INTO F985PAGCTAEX VALUES (6,?,'200503','0985','0621','1','200502',"
        "'2005-03-01 00:00:00','3031','10','000000')",
        {gsRuc});
    model.hooks.CargaTemporales();

    EXPECT_EQ(rows("TMPF985RETCAB"), 1);
    EXPECT_EQ(rows("TMPF985RETDET"), 1);
    // The stored perception has no such marks of its own kind: the load gives a received voucher
    // tipo 1 and tip_com XX, which set it apart from an internal sale (tipo 2) in the working
    // table they share.
    EXPECT_EQ(rows("TMPF985PERCAB", "tipo='1' and tip_com='XX' and tip_retencion='P'"), 1);
    EXPECT_EQ(rows("TMPF985SUMINI"), 1);
    EXPECT_EQ(rows("TMPF985PAGCTAEX"), 0);
    // Besides copying rows, the load settles which statement feeds the list, so the retentions
    // must end up bound to the one for loaded rows.
    EXPECT_EQ(details::boundStatement(model, DataControl::Retenciones),
              details::loadedStatement(DataControl::Retenciones));
    EXPECT_EQ(messages.count(), 0);
}

// Both stored certificates share the declaration's key and differ in the correlative, which is
// also written as their num_cr. The single num_cr that arrives therefore tells which correlative
// was read: 002, the one in gsCorrel.
TEST_F(LoadTest, SentDeclarationLoadsOnlyItsCorrelativeUnderTheDeclarationKey) {
    for (const char* correl : {"001", "002"})
        exec(
            "INSERT INTO HF985RETCAB VALUES (6,?,'200503','0985',?,'R',6,'20100000009','0001',?,"
            "'2005-03-01 00:00:00','10','0','000000')",
            {gsRuc, QString::fromLatin1(correl), QString::fromLatin1(correl)});
    exec("INSERT INTO HF985SUMINI VALUES (6,?,'200503','0985','002','777')", {gsRuc});
    gbHistorico = true;
    gsCorrel = "002";
    model.hooks.CargaTemporales();

    EXPECT_EQ(column("SELECT num_cr FROM TMPF985RETCAB"), QStringList{"002"});
    // The working row carries the key without the correlative: the RUC, then 200503 and 0985
    // joined as 2005030985.
    EXPECT_EQ(column("SELECT doc_id_d || periodo || formulario FROM TMPF985RETCAB"),
              QStringList{gsRuc + "2005030985"});
    EXPECT_EQ(column("SELECT num_sum FROM TMPF985SUMINI"), QStringList{"777"});
}

// The rows go in out of order on purpose. Two agents are used, and the expected order is agent
// first and series second: 20100000009 gives 0001 and 0009, then 20300000005 gives 0002. By series
// alone 0002 would come before 0009.
TEST_F(LoadTest, InternalSaleComesBackAsTipo2ListedBesideTheVouchersInGridOrder) {
    exec(
        "INSERT INTO F985PERCAB VALUES (6,?,'200503','0985','P',6,'20300000005','0002','1',"
        "'2005-03-01 00:00:00','50','7','000000')",
        {gsRuc});
    exec(
        "INSERT INTO F985PEVEIN VALUES (6,?,'200503','0985','P',6,'20100000009','0009',"
        "'000000000000123','12','2005-03-02 00:00:00','20','000000')",
        {gsRuc});
    exec(
        "INSERT INTO F985PERCAB VALUES (6,?,'200503','0985','P',6,'20100000009','0001','2',"
        "'2005-03-01 00:00:00','30','0','000000')",
        {gsRuc});
    model.hooks.CargaTemporales();

    // The sale takes its tip_com from the stored tip_cp (12) and has no voucher count, so ifnull
    // turns its Null into a dash. The received vouchers keep their stored counts, 0 and 7.
    EXPECT_EQ(column("SELECT num_serie_cr || '/' || tipo || '/' || tip_com || '/' || "
                     "ifnull(ctd_cp,'-') FROM (" +
                     details::boundStatement(model, DataControl::Percepciones) + ")"),
              (QStringList{"0001/1/XX/0", "0009/2/12/-", "0002/1/XX/7"}));
}

// The certificate says 5 vouchers though none is stored for it. The load copies that figure as it
// stands; the recount belongs to the save. A payment voucher is likewise copied without looking
// for its certificate.
TEST_F(LoadTest, StoredVoucherCountIsKeptAndOrphanPaymentVouchersLoad) {
    certificate("F985RETCAB", "20100000009", "0001", "00000001", "100", "R", "5");
    payment("F985RETDET", "20300000005", "0007", "00000099", "11");  // no certificate
    model.hooks.CargaTemporales();
    EXPECT_EQ(column("SELECT ctd_cp FROM TMPF985RETCAB"), QStringList{"5"});
    EXPECT_EQ(column("SELECT num_cr FROM TMPF985RETDET"), QStringList{"00000099"});
}

// A list that failed to load has an empty working table, which a save could mistake for a list the
// user emptied. The failure must therefore be remembered per list, so that the save leaves its
// permanent rows alone while the other lists are saved as usual.
TEST_F(LoadTest, FailedLoaderIsReportedTheOthersLoadAndTheSaveKeepsThatList) {
    gsPeriodo = "200601";
    exec(
        "INSERT INTO F985PERCAB VALUES (6,?,'200601','0985','P',6,'20100000009','0001','1',"
        "'2006-01-01 00:00:00','50','1','000000')",
        {gsRuc});
    exec(
        "INSERT INTO F985PERDET VALUES (6,?,'200601','0985','P',6,'20100000009','0001','1',"
        "1,'0001','5','2006-01-01 00:00:00','50','000000')",
        {gsRuc});
    certificate("F985RETCAB", "20100000009", "0001", "00000001", "100");
    // The perceptions' payment vouchers cannot be copied: their working
    // table refuses the row.
    exec("DROP TABLE TMPF985PERDET");
    // The new table has a single column whose check admits only 0, while the stored row carries 6
    // there, so the copy of the payment voucher cannot go in.
    exec("CREATE TABLE TMPF985PERDET (tip_doc_d BYTE CHECK (tip_doc_d = 0))");
    model.hooks.CargaTemporales();

    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().prompt.contains("comprobantes de percepción"));
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
    EXPECT_EQ(rows("TMPF985PERCAB"), 0);  // whole or nothing
    EXPECT_EQ(rows("TMPF985RETCAB"), 1);
    EXPECT_TRUE(lists->loadFailed(LoadedList::Percepciones));

    model.answers.optClientes.setValue(Si, true);
    // No is the answer that normally deletes the permanent perceptions, so it is the harder case:
    // the rows must outlive even that. The retentions, answered Si, are written back from their
    // working table.
    model.answers.optProveedor.setValue(No, true);
    model.hooks.GrabarListas();
    EXPECT_EQ(rows("F985PERCAB"), 1);
    EXPECT_EQ(rows("F985PERDET"), 1);
    EXPECT_EQ(rows("F985RETCAB"), 1);
}

// The engine's allocator, passed through but where the allocation numbered
// `failAt` (from 1, counted while armed) fails, as when memory runs out. The
// engine takes its allocator once, as it starts, so it is put in place as
// this code loads, before any connection (the test checks that it was).
struct EngineMemory {
    // The engine's own methods, kept so that each allocation not chosen to fail is still served by
    // them.
    static inline sqlite3_mem_methods engine{};
    static inline bool armed = false;
    static inline int failAt = 0;
    static inline int count = 0;
    // The order of the two conditions matters: while disarmed nothing is counted. The count goes
    // on past failAt, so one allocation fails per armed run and the later ones succeed.
    static bool fails() { return armed && ++count == failAt; }
    // The engine's methods are fetched first and copied, so freeing, sizing and the rest stay the
    // engine's and only xMalloc and xRealloc are replaced. The engine refuses sqlite3_config once
    // it has started, which gives false here. It keeps its own copy of the structure, so the local
    // one may go out of scope.
    static bool install() {
        if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &engine) != SQLITE_OK) return false;
        sqlite3_mem_methods failing = engine;
        failing.xMalloc = [](int n) -> void* { return fails() ? nullptr : engine.xMalloc(n); };
        failing.xRealloc = [](void* p, int n) -> void* {
            return fails() ? nullptr : engine.xRealloc(p, n);
        };
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &failing) == SQLITE_OK;
    }
};
// Initialising this constant is what runs the installation, ahead of main; the value is kept for
// the test to assert.
const bool gEngineMemoryInstalled = EngineMemory::install();

// Memory running out at any allocation of the opening's load leaves no
// list empty without a word: the load fails whole, or the list is named as
// not loaded, or it holds its rows. A key the engine could not copy (the
// RUC) once ran its query with a Null: the list opened empty, and its save
// would have deleted the stored rows.
TEST_F(LoadTest, MemoryRunningOutNeverOpensAListEmptyWithoutAWord) {
    ASSERT_TRUE(gEngineMemoryInstalled);
    gsPeriodo = "200601";
    certificate("F985RETCAB", "20100000009", "0001", "00000001", "100");
    // Each round fails one allocation further on, over the same stored rows. With a load of 500
    // allocations, rounds 1 to 500 each lose one; in round 501 the count stops at 500, below `at`,
    // and the loop ends.
    for (int at = 1;; ++at) {
        SCOPED_TRACE(at);
        bool failed = false;
        EngineMemory::failAt = at;
        // The count starts from zero before arming, so that `at` is measured from the beginning of
        // this load.
        EngineMemory::count = 0;
        EngineMemory::armed = true;
        try {
            model.hooks.CargaTemporales();
        } catch (const platform::DbError&) {
            failed = true;
        }
        // Disarmed before the checks, whose own queries allocate memory too and must not be the
        // ones to fail.
        EngineMemory::armed = false;
        // The exact one-row list also shows that repeated loads replace the working rows and do
        // not pile them up.
        if (!failed && !lists->loadFailed(LoadedList::Retenciones))
            EXPECT_EQ(column("SELECT num_cr FROM TMPF985RETCAB"), QStringList{"00000001"});
        if (EngineMemory::count < at) break;  // a load with no allocation failed
    }
}

// The excess payments are saved by a call of their own, GrabarGrilla336, so the protection of a
// list that failed to load is checked there as well. The period 202003 is one in which this list
// is loaded.
TEST_F(LoadTest, FailedLoadOfTheExcessPaymentsKeepsTheirSavedRows) {
    gsPeriodo = "202003";
    exec("INSERT INTO F985PAGCTAEX (tip_doc_d, doc_id_d, periodo, formulario, cod_for, num_ord, "
         "per_doc, cod_tri, mto_pago) VALUES (6, ?, '202003', '0985', '0621', '123', '202001', "
         "'3031', '800')",
         {gsRuc});
    exec("DROP TABLE TMPF985PAGCTAEX");
    // The columns the stored row fills are present, so it is the check that turns the row away:
    // its tip_doc_d is 6 and only 0 is admitted.
    exec("CREATE TABLE TMPF985PAGCTAEX (tip_doc_d BYTE CHECK (tip_doc_d = 0), doc_id_d TEXT, "
         "periodo TEXT, formulario TEXT, cod_for TEXT, num_ord TEXT, per_doc TEXT, fec_pres "
         "TEXT, cod_tri TEXT, mto_pago TEXT, cnumero TEXT)");
    model.hooks.CargaTemporales();
    ASSERT_TRUE(lists->loadFailed(LoadedList::Pagos336));
    NoLookups lookups;
    DeclarationStore store(model, *db, lookups, nullptr);
    store.GrabarGrilla336();
    EXPECT_EQ(rows("F985PAGCTAEX"), 1);
}

// ---- Saving -------------------------------------------------------------------------

class SaveTest : public DetailsTest {
protected:
    // The answers rule one group of lists each: clientes the retentions, proveedor the perceptions
    // with the internal sales, tercera the third category settlements. The supplies have no answer
    // here.
    void answer(int clientes, int proveedor, int tercera) {
        model.answers.optClientes.setValue(clientes, true);
        model.answers.optProveedor.setValue(proveedor, true);
        model.answers.optTercera.setValue(tercera, true);
    }
    // The lists' save takes both hooks, in this order.
    void save() {
        model.hooks.GrabarListas();
        model.hooks.GrabarListasFin();
    }
};

// All answers are No and the working tables are empty, so a list that the save handles loses its
// stale row (0 left) and one it passes over keeps it (1 left).
TEST_F(SaveTest, EachListIsTouchedOnlyFromItsPeriod) {
    struct Case {
        const char* periodo;
        const char* table;
        bool touched;
    };
    // The cases go in pairs, the month before a limit and the month of the limit. The last pair
    // runs the other way: from 202003 this save no longer touches F985PAGCTAEX.
    const Case cases[] = {
        {"200205", "F985RETCAB", false},  {"200206", "F985RETCAB", true},
        {"200209", "F985PERCAB", false},  {"200210", "F985PERCAB", true},
        {"200312", "F985SUMINI", false},  {"200401", "F985SUMINI", true},
        {"200601", "F985RETLIQ", false},  {"200602", "F985RETLIQ", true},
        {"202002", "F985PAGCTAEX", true}, {"202003", "F985PAGCTAEX", false},
    };
    answer(No, No, No);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.periodo) + " " + c.table);
        gsPeriodo = QString::fromLatin1(c.periodo);
        // A case that is not touched leaves its row behind, and that row would spoil the count of
        // the next case on the same table.
        exec(QString("DELETE FROM ") + c.table);
        // A stale permanent row of the declaration (the working tables are empty).
        QVariantList p = key();
        const QString t = QString::fromLatin1(c.table);
        if (t == "F985RETCAB" || t == "F985PERCAB")
            exec("INSERT INTO " + t + " VALUES (?,?,?,?,'" + (t == "F985RETCAB" ? "R" : "P") +
                     "',6,'1','1','1',NULL,'1','1','000000')",
                 p);
        else if (t == "F985SUMINI")
            supply(t, "1");
        else if (t == "F985RETLIQ")
            settlement(t, "1", "1", "1");
        else
            exec("INSERT INTO F985PAGCTAEX VALUES (?,?,?,?,'0621','1','1',NULL,'1','1','000000')",
                 p);
        save();
        EXPECT_EQ(rows(t), c.touched ? 0 : 1);
    }
}

// The working rows survive a No, so a user who changes the answer back to Si gets the same list
// stored again without typing it in.
TEST_F(SaveTest, NoDeletesThePermanentRowsOnlyAndSiWritesThemBack) {
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000001", "100");
    payment("TMPF985RETDET", "20100000009", "0001", "00000001", "11");
    answer(Si, No, No);
    save();
    EXPECT_EQ(rows("F985RETCAB"), 1);
    answer(No, No, No);
    save();
    EXPECT_EQ(rows("F985RETCAB"), 0);
    EXPECT_EQ(rows("F985RETDET"), 0);
    EXPECT_EQ(rows("TMPF985RETCAB"), 1);
    EXPECT_EQ(rows("TMPF985RETDET"), 1);
    answer(Si, No, No);
    save();
    EXPECT_EQ(rows("F985RETCAB"), 1);
    EXPECT_EQ(rows("F985RETDET"), 1);
}

// Both certificates claim 9 vouchers. The save counts the payment vouchers of each, so the first
// is stored with 3 and the second, which has none, with 0 and not Null.
TEST_F(SaveTest, VoucherCountIsRecountedFromThePaymentVouchers) {
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000001", "100", "R", "9");
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000002", "100", "R", "9");
    for (const char* n : {"1", "2", "3"})
        payment("TMPF985RETDET", "20100000009", "0001", "00000001", QString::fromLatin1(n));
    answer(Si, No, No);
    save();
    EXPECT_EQ(column("SELECT num_cr || ':' || ctd_cp FROM F985RETCAB ORDER BY num_cr"),
              (QStringList{"00000001:3", "00000002:0"}));
}

TEST_F(SaveTest, RowsCarryTheirCheckCode) {
    gsPeriodo = "200601";
    supply("TMPF985SUMINI", "12345");
    save();
    EXPECT_EQ(column("SELECT cnumero FROM F985SUMINI"), QStringList{"938000"});
    // A certificate's code is the one of its stored row, ctd_cp included.
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000001", "100");
    answer(Si, No, No);
    save();
    // The expected code is worked out from the permanent row read back, so it covers the values as
    // stored and not those of the working row.
    platform::Recordset rs = platform::Recordset::openTable(*db, "F985RETCAB");
    EXPECT_EQ(rs.text("cnumero"), CalculaNumeroControl(rs, 9));
}

// The tipo 2 row sits in the same working table as the received perceptions, and its tipo sends it
// to F985PEVEIN. Its tip_com 12 is stored there as tip_cp. A No empties that table as well.
TEST_F(SaveTest, InternalSaleGoesIntoItsOwnTableOnlyOnSi) {
    perception("20100000009", "0001", "000000000000123", "20", "2", "12");
    answer(No, Si, No);
    save();
    EXPECT_EQ(column("SELECT tip_cp FROM F985PEVEIN"), QStringList{"12"});
    EXPECT_EQ(rows("F985PERCAB"), 0);
    answer(No, No, No);
    save();
    EXPECT_EQ(rows("F985PEVEIN"), 0);
}

// Both rows are marked X. The certificate is left out by its mark, while the payment voucher is
// stored though its certificate is not; the load accepts such orphans too.
TEST_F(SaveTest, OnlyRCertificatesAreSavedWhileEveryPaymentVoucherIs) {
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000001", "100", "X");
    payment("TMPF985RETDET", "20100000009", "0001", "00000001", "11", "X");
    answer(Si, No, No);
    save();
    EXPECT_EQ(rows("F985RETCAB"), 0);
    EXPECT_EQ(rows("F985RETDET"), 1);
}

// With No for each list, an ordinary save would delete the stored certificate. It stays because
// gbHistorico is set, and Graba_Rta must respect that as well.
TEST_F(SaveTest, SentDeclarationWritesNothing) {
    certificate("F985RETCAB", "20100000009", "0001", "00000001", "100");
    gbHistorico = true;
    answer(No, No, No);
    save();
    model.hooks.Graba_Rta();
    EXPECT_EQ(rows("F985RETCAB"), 1);
}

// The working table takes the nine-character number, so the width is first felt when the row is
// copied to the permanent table. The error is caught by hand because its number, and not just its
// type, is checked.
TEST_F(SaveTest, ReceivedPerceptionWiderThanItsPermanentColumnFailsTheSave) {
    perception("20100000009", "0001", "123456789", "20");
    answer(No, Si, No);
    try {
        save();
        FAIL() << "no error";
    } catch (const platform::DbError& e) {
        EXPECT_EQ(e.number(), platform::dberr::FieldTooSmall);
    }
}

// 200602 is the first period in which the third category is saved, and Si sends its row to a table
// that has been dropped. By then the earlier lists may have been rewritten, so only undoing the
// whole save brings back certificate 00000001 and supply 1.
TEST_F(SaveTest, FailureInTheThirdListLeavesEveryPermanentTableAsItWas) {
    gsPeriodo = "200602";
    certificate("F985RETCAB", "20100000009", "0001", "00000001", "100");
    supply("F985SUMINI", "1");
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000002", "100");
    supply("TMPF985SUMINI", "2");
    settlement("TMPF985RETLIQ", "20100000009", "1", "10");
    exec("DROP TABLE F985RETLIQ");
    answer(Si, No, Si);
    {
        // The old rows were stored before this transaction opens and it is never committed, so
        // leaving the block undoes the save's work and not theirs.
        platform::Transaction t(*db);  // the declaration save's
        EXPECT_THROW(save(), platform::DbError);
    }
    EXPECT_EQ(column("SELECT num_cr FROM F985RETCAB"), QStringList{"00000001"});
    EXPECT_EQ(column("SELECT num_sum FROM F985SUMINI"), QStringList{"1"});
}

}  // namespace
}  // namespace declaration::testing
