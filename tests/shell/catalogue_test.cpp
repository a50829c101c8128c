// Deleting a declaration and recovering a sent one, without windows.
#include "shell/catalogue.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/shell/catalogue_fixture.h"
#include "tests/support/statement_fault.h"

namespace {

using namespace platform;
using shelltest::kRucAdminA;
using shelltest::kRucAdminB;

// Year then month, the form in which rows store a period and which periodFromList gives. The
// seeding calls, the keys and the counts share it, so the tests look at the same rows that they
// wrote.
const QString kPeriodo = QStringLiteral("202401");

// The form number is fixed to 0985. Without a correl the key names the saved declaration; the
// deletion of a sent one passes the correl that tells one send of a period from another.
shell::DeclarationKey keyOf(const QString& ruc, const QString& correl = QString()) {
    return {ruc, kPeriodo, QStringLiteral("0985"), correl};
}

// ---- Lists ---------------------------------------------------------------------

TEST(CatalogueQueries, PeriodsShowAsMonthSlashYearAndReadBackAsYearMonth) {
    EXPECT_EQ(shell::periodDisplay(QStringLiteral("012024")), QStringLiteral("01/2024"));
    EXPECT_EQ(shell::periodDisplay(QStringLiteral("122023")), QStringLiteral("12/2023"));
    // The list's text has the month first: 01 and 2024 change places to give 202401. A null string
    // gives an empty one instead of being cut into parts.
    EXPECT_EQ(shell::periodFromList(QStringLiteral("012024")), QStringLiteral("202401"));
    EXPECT_EQ(shell::periodFromList(QString()), QString());
}

TEST(CatalogueQueries, OnlyAUserOfKindZeroSkipsTheUserFilter) {
    // Both choosers, of saved and of sent declarations, must filter alike: kind 0 binds the form
    // alone, kind 1 also binds the user, in the order of the placeholders.
    for (bool enviadas : {false, true}) {
        const ::SqlQuery all = shell::chooserQuery(enviadas, "0985", "0", "ADMIN");
        const ::SqlQuery own = shell::chooserQuery(enviadas, "0985", "1", "CONTADOR");
        EXPECT_FALSE(all.sql.contains("USUARIO"));
        EXPECT_EQ(all.params, QVariantList({"0985"}));
        EXPECT_TRUE(own.sql.contains("B.USUARIO=?"));
        EXPECT_EQ(own.params, QVariantList({"0985", "CONTADOR"}));
    }
    // The user's name travels as a bound value, so its apostrophe is neither doubled nor able to
    // end a literal in the SQL.
    EXPECT_EQ(shell::sentListQuery("0985", "1", "O'NEIL").params, QVariantList({"0985", "O'NEIL"}));
}

// ---- Deletion ------------------------------------------------------------------

class Deletion : public shelltest::CatalogueTest {};

TEST_F(Deletion, ASavedDeclarationGoesWithItsDetailsAndLeavesEveryHistoryCopy) {
    saved(kRucAdminA, kPeriodo);
    // The second taxpayer has the same period and form, so a DELETE that forgot the taxpayer's
    // number would show in the counts below.
    saved(kRucAdminB, kPeriodo);
    sent(kRucAdminA, kPeriodo, "001");
    // Answers are used up in the order of the boxes: OK for the warning, then Yes for the
    // confirmation.
    boxes.answer(vbOK);
    boxes.answer(vbYes);
    EXPECT_EQ(
        shell::EliminaDeclaracion(*install.db, keyOf(kRucAdminA), false, "Eliminar Formularios"),
        shell::DeletionResult::Deleted);
    for (const QString& t : {"CAB", "DET", "F985SUMINI", "F985PAGCTAEX", "F985RETCAB"}) {
        EXPECT_EQ(count(t, kRucAdminA, kPeriodo), 0) << t.toStdString();
        // A saved declaration has two rows in DET and one in each other table listed here, hence 2
        // or 1 for the taxpayer left alone.
        EXPECT_EQ(count(t, kRucAdminB, kPeriodo), t == "DET" ? 2 : 1) << t.toStdString();
    }
    EXPECT_EQ(count("HCAB", kRucAdminA, kPeriodo), 1);
    EXPECT_EQ(count("HDET", kRucAdminA, kPeriodo), 1);
    EXPECT_EQ(count("HF985SUMINI", kRucAdminA, kPeriodo), 1);

    // ASSERT, since the lines below index both boxes and a missing one would be read past the end
    // of the list.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[0].prompt, "Se eliminarán todos los registros de la declaración ");
    EXPECT_EQ(boxes.shown()[0].title, "Eliminar Formulario");
    EXPECT_EQ(boxes.shown()[0].style, vbOKCancel | vbExclamation | vbDefaultButton2);
    EXPECT_EQ(boxes.shown()[1].prompt, "¿Confirma que va a eliminar la declaración?");
    // Only this second title is the caller's argument; the first box keeps its own, in the
    // singular.
    EXPECT_EQ(boxes.shown()[1].title, "Eliminar Formularios");
    EXPECT_EQ(boxes.shown()[1].style, vbYesNo | vbQuestion | vbDefaultButton2);
}

TEST_F(Deletion, ASentDeclarationGoesOnlyForItsCorrel) {
    saved(kRucAdminA, kPeriodo);
    sent(kRucAdminA, kPeriodo, "001");
    sent(kRucAdminA, kPeriodo, "002");
    // The send itself brings no row for this table, so one is put in by hand; without it the count
    // of 0 below would hold even if the table were skipped.
    install.exec(
        "INSERT INTO HF985PAGCTAEX (tip_doc_d, doc_id_d, periodo, formulario, correl, "
        "cod_for, num_ord) VALUES (6, ?, ?, '0985', '001', '0621', '1')",
        {kRucAdminA, kPeriodo});
    boxes.answer(vbOK);
    boxes.answer(vbYes);
    EXPECT_EQ(shell::EliminaDeclaracion(*install.db, keyOf(kRucAdminA, "001"), true, "x"),
              shell::DeletionResult::Deleted);
    for (const QString& t : {"HCAB", "HDET", "HF985SUMINI", "HF985PAGCTAEX"})
        EXPECT_EQ(count(t, kRucAdminA, kPeriodo, "001"), 0) << t.toStdString();
    EXPECT_EQ(count("HCAB", kRucAdminA, kPeriodo, "002"), 1);
    EXPECT_EQ(count("HDET", kRucAdminA, kPeriodo, "002"), 1);
    // The saved declaration of the same taxpayer and period is outside a sent one's deletion: its
    // header and both detail rows stay.
    EXPECT_EQ(count("CAB", kRucAdminA, kPeriodo), 1);
    EXPECT_EQ(count("DET", kRucAdminA, kPeriodo), 2);
}

TEST_F(Deletion, EnterAtEitherQuestionDeletesNothing) {
    saved(kRucAdminA, kPeriodo);
    const QStringList before = snapshot();
    // Enter answers with the default button: Cancel, then No.
    EXPECT_EQ(shell::EliminaDeclaracion(*install.db, keyOf(kRucAdminA), false, "x"),
              shell::DeletionResult::Declined);
    // Cancel ends the call before the confirmation is asked, so there is one box; with OK given
    // below, the second question gets the default No and there are two.
    EXPECT_EQ(boxes.count(), 1);
    boxes.clear();
    boxes.answer(vbOK);
    EXPECT_EQ(shell::EliminaDeclaracion(*install.db, keyOf(kRucAdminA), false, "x"),
              shell::DeletionResult::Declined);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Deletion, AFailureMidWayLeavesEveryRowAndShowsTheError) {
    saved(kRucAdminA, kPeriodo);
    // The seventh table refuses.
    install.exec(
        "CREATE TRIGGER refuse BEFORE DELETE ON F985RETCAB "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Taken once the rows and the trigger are in place. The tables emptied before the refusal must
    // be filled again by the rollback for the later snapshot to match it.
    const QStringList before = snapshot();
    boxes.answer(vbOK);
    boxes.answer(vbYes);
    EXPECT_EQ(shell::EliminaDeclaracion(*install.db, keyOf(kRucAdminA), false, "x"),
              shell::DeletionResult::Failed);
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.last().title, "Mensaje");
    EXPECT_EQ(boxes.last().icon(), vbInformation);
    EXPECT_FALSE(install.db->inTransaction());
}

// A deletion whose COMMIT and ROLLBACK both fail is given up with one box,
// nothing deleted, and the rollback it owes is made before the box shows:
// another program can write while the user reads it. Where that rollback
// fails too, the program's next statement makes it.
TEST_F(Deletion, AFailedCommitAndRollbackLeaveTheFileFreeWhileTheBoxShows) {
    // Seeded once for both passes: a failed deletion leaves every row, so the second pass starts
    // from the same data.
    saved(kRucAdminA, kPeriodo);
    const QStringList before = snapshot();
    // How many statements fail, counted from the COMMIT: 2 stops the COMMIT and its ROLLBACK, so
    // the owed rollback succeeds before the box; 3 stops that one too, and the file is still held
    // while the box shows.
    for (const int failing : {2, 3}) {
        SCOPED_TRACE(failing);
        boxes.clear();
        boxes.answer(vbOK);
        boxes.answer(vbYes);
        bool freeAtTheBox = false;
        boxes.onShow = [&](const testsupport::ShownBox& b) {
            if (b.title == QLatin1String("Mensaje"))
                freeAtTheBox = testsupport::othersCanWrite(install.db->path());
        };
        // Declared outside the callback that fills it, so that the fault lasts until the call has
        // returned and can be asked whether it fired.
        std::unique_ptr<testsupport::StatementFault> fault;
        EXPECT_EQ(shell::EliminaDeclaracion(*install.db, keyOf(kRucAdminA), false, "x",
                                            [&] {
                                                fault =
                                                    std::make_unique<testsupport::StatementFault>(
                                                        install.db->handle(), "COMMIT", failing);
                                            }),
                  shell::DeletionResult::Failed);
        ASSERT_TRUE(fault && fault->fired());
        // Lifted before the checks below, whose own statements must get through. With 3 failures
        // the rollback is still owed here, and the snapshot comes before the last check that
        // others can write.
        fault.reset();
        // The handler holds a reference to freeAtTheBox, which ends with this pass of the loop.
        boxes.onShow = nullptr;
        ASSERT_EQ(boxes.count(), 3);
        EXPECT_EQ(boxes.last().prompt, QStringLiteral("Error tecnico:  3000\n") +
                                           genericErrorText(3000) +
                                           QStringLiteral("\nIntente nuevamente por favor."));
        EXPECT_EQ(freeAtTheBox, failing == 2);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(testsupport::othersCanWrite(install.db->path()));
    }
}

// ---- Recovery ------------------------------------------------------------------

class Recovery : public shelltest::CatalogueTest {
protected:
    bool recover(const QString& correl, QString* cause = nullptr) {
        // The number is given with a space in front, while the copied rows are looked up without
        // it: the space must not reach the tables.
        return shell::RecuperarDeclaracion(*install.db, "0985", QStringLiteral(" ") + kRucAdminA,
                                           kPeriodo, correl, cause);
    }
    // Each row's code is the one its own table's count gives.
    void expectOwnCodes(const QString& table) {
        Recordset rs = Recordset::openDynaset(*install.db, table, "doc_id_d=?", {kRucAdminA});
        // Without this an empty table would pass, as the loop would compare nothing. A failed
        // ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_FALSE(rs.isEmpty()) << table.toStdString();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            EXPECT_EQ(rs.text("cNumero"), CalculaNumeroControl(rs, checkCodeCount(table)))
                << table.toStdString();
    }
};

TEST_F(Recovery, WithoutAnActiveDeclarationTheChosenSendBecomesItAsked) {
    sent(kRucAdminA, kPeriodo, "001");
    sent(kRucAdminA, kPeriodo, "002");
    QString cause;
    EXPECT_TRUE(recover("002", &cause));
    EXPECT_EQ(boxes.count(), 0) << "no question without an active declaration";
    EXPECT_TRUE(cause.isEmpty());

    Recordset cab = Recordset::openDynaset(*install.db, "CAB", "doc_id_d=?", {kRucAdminA});
    ASSERT_EQ(cab.recordCount(), 1);
    EXPECT_EQ(cab.value("estado").toInt(), 9);
    EXPECT_EQ(cab.text("fec_pro"), "15/02/2024");
    EXPECT_EQ(cab.text("rectifica"), "1");
    EXPECT_NE(cab.text("cNumero"), "999999");
    Recordset det = Recordset::openDynaset(*install.db, "DET", "doc_id_d=?", {kRucAdminA});
    // The history holds two sends; a copy that ignored the correl would give two rows.
    ASSERT_EQ(det.recordCount(), 1);
    EXPECT_EQ(det.text("i_valor"), "7002") << "only the chosen send is copied";
    EXPECT_EQ(det.value("estado").toInt(), 1) << "estado is kept outside the header";
    Recordset sum = Recordset::openDynaset(*install.db, "F985SUMINI", "doc_id_d=?", {kRucAdminA});
    ASSERT_EQ(sum.recordCount(), 1);
    EXPECT_EQ(sum.text("num_sum"), "S-002");
    for (const QString& t : {"CAB", "DET", "F985SUMINI"}) expectOwnCodes(t);
    EXPECT_EQ(count("HCAB", kRucAdminA, kPeriodo), 2) << "the history is only read";
}

TEST_F(Recovery, AnActiveDeclarationIsReplacedOnlyWhenTheUserSaysYes) {
    saved(kRucAdminA, kPeriodo);
    sent(kRucAdminA, kPeriodo, "001");
    const QStringList before = snapshot();
    boxes.answer(vbNo);
    // Filled beforehand to show that a refusal by the user clears the cause: an empty one tells a
    // "no" from a failure.
    QString cause = "stale";
    EXPECT_FALSE(recover("001", &cause));
    EXPECT_TRUE(cause.isEmpty());
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt,
              "Periodo destino ya tiene una declaración activa. ¿Desea sobreescribirla?");
    EXPECT_EQ(boxes.last().title, "Recuperar");
    // Enter means Yes here, unlike in the deletion's questions, where the second button is the
    // default.
    EXPECT_EQ(boxes.last().style, vbYesNo | vbQuestion | vbDefaultButton1);

    boxes.answer(vbYes);
    EXPECT_TRUE(recover("001"));
    // The saved declaration had two detail rows and the send has one, so 1 means replaced; rows
    // merely added would make 3.
    EXPECT_EQ(count("DET", kRucAdminA, kPeriodo), 1);
    EXPECT_EQ(count("F985PAGCTAEX", kRucAdminA, kPeriodo), 0)
        << "a listed table without history rows ends empty";
    EXPECT_EQ(count("F985RETCAB", kRucAdminA, kPeriodo), 1) << "an unlisted table is not touched";
}

TEST_F(Recovery, BadTableNamesFailTheWholeRecoveryAndAreReported) {
    for (const QString& name :
         {QStringLiteral("NOSUCH"), QStringLiteral("CAB\"; DROP TABLE DET; --"),
          QStringLiteral("CAB';")}) {
        SCOPED_TRACE(name.toStdString());
        // The list of tables to recover is rebuilt with the bad name after CAB and DET, so the
        // unchanged snapshot also covers two good tables listed before it.
        install.exec("DELETE FROM envio_t");
        for (const QString& t : {QStringLiteral("CAB"), QStringLiteral("DET"), name}) envio(t);
        saved(kRucAdminA, kPeriodo);
        sent(kRucAdminA, kPeriodo, "001");
        const QStringList before = snapshot();
        boxes.answer(vbYes);
        QString cause;
        EXPECT_FALSE(recover("001", &cause));
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(cause.startsWith("Tabla " + name + ", error 3078: ")) << cause.toStdString();
        // The second name closes a quoted identifier and carries a DROP of this table, which would
        // be gone had the name been run as SQL.
        EXPECT_TRUE(install.db->tableExists("DET"));
        // The next pass seeds the same declaration again, so the rows of this one are removed from
        // the active and the history tables first.
        install.exec("DELETE FROM CAB");
        install.exec("DELETE FROM DET");
        install.exec("DELETE FROM HCAB");
        install.exec("DELETE FROM HDET");
        install.exec("DELETE FROM F985SUMINI");
        install.exec("DELETE FROM HF985SUMINI");
        install.exec("DELETE FROM F985PAGCTAEX");
        install.exec("DELETE FROM F985RETCAB");
    }
}

TEST_F(Recovery, AFailureInTheThirdTableLeavesEveryTableAsItWas) {
    saved(kRucAdminA, kPeriodo);
    sent(kRucAdminA, kPeriodo, "001");
    // Created after the seeding, because saved() itself inserts into F985SUMINI and would be
    // refused.
    install.exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON F985SUMINI "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QStringList before = snapshot();
    boxes.answer(vbYes);
    QString cause;
    EXPECT_FALSE(recover("001", &cause));
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(cause.startsWith("Tabla F985SUMINI, error ")) << cause.toStdString();
    EXPECT_FALSE(install.db->inTransaction());
}

}  // namespace
