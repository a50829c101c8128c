// A save that fails anywhere leaves the declaration's rows exactly as they
// were, tells the user once and keeps the form open and modified.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "tests/declaration/load_save/store_fixture.h"
#include "tests/support/engine_memory.h"
#include "tests/support/full_disk.h"
#include "tests/support/statement_fault.h"
#include "tests/support/temp_install.h"

namespace declaration::testing {
namespace {

// The engine's file layer that a test can fill up, under every database
// these tests open.
[[maybe_unused]] const bool kFullDiskShim = (testsupport::FullDisk::install(), true);

const char* const kTables[] = {"CAB", "DET", "COEF", "COEF_RTA", "F985PAGCTAEX"};

class SaveFailure : public StoreTest {
protected:
    SaveFailure() : StoreTest(QStringLiteral("202004")) {}

    // A declaration saved with boxes, months of the proportion, the income
    // coefficient and three box 336 payments; then the form changed.
    void savedThenChanged(int payments = 3) {
        declare();
        for (int i = 1; i <= 3; ++i) payment(i);
        ASSERT_TRUE(save()) << (messages.count() ? messages.last().prompt.toStdString() : "");
        open(QStringLiteral("202004"), true);
        declare();
        model->setText(100, QStringLiteral("99,999"));
        model->state.bVentasRectificadas = false;  // not asked about box 301 here
        model->FrmCoeficiente.setCell(2, CoeficienteIgv::VenNac, QStringLiteral("777"));
        gdImpuestoDet = 5;
        for (int i = 4; i <= payments; ++i) payment(i);
        messages.clear();
    }
    void declare() {
        general();
        model->answers.optGra.setValue(Si, true);
        model->answers.OptRectifica.setValue(Si, true);
        model->answers.chkConcepto.setTicked(0, true);
        model->setText(100, QStringLiteral("10,000"));
        model->setText(301, QStringLiteral("50,000"));
        model->state.bVentasRectificadas = false;
        model->FrmCoeficiente.setCell(1, CoeficienteIgv::VenNac, QStringLiteral("1,000"));
        gdImpuestoDet = 123;
        gdIngresoNeto = 10000;
    }
    void payment(int n) {
        db->exec(QStringLiteral("INSERT INTO TMPF985PAGCTAEX (tip_doc_d, doc_id_d, periodo, "
                                "formulario, cod_for, num_ord, per_doc, fec_pres, cod_tri, "
                                "mto_pago) VALUES (6, ?, '202004', '0985', '0621', ?, '202001', "
                                "'2020-02-15 00:00:00', '3031', ?)"),
                 {kRuc, QString::number(n), QString::number(n * 10)},
                 platform::ExecMode::FailOnError);
    }
    QMap<QString, QStringList> snapshot() {
        QMap<QString, QStringList> s;
        for (const char* t : kTables) s[QLatin1String(t)] = dump(*db, QLatin1String(t));
        return s;
    }
};

TEST_F(SaveFailure, RollsBackWhereverItFails) {
    const struct {
        const char* where;
        const char* trigger;
    } cases[] = {
        {"box row",
         "CREATE TRIGGER fail BEFORE INSERT ON DET WHEN NEW.casilla='301' "
         "BEGIN SELECT RAISE(ABORT, 'injected'); END"},
        {"COEF", "CREATE TRIGGER fail BEFORE INSERT ON COEF BEGIN SELECT RAISE(ABORT, 'x'); END"},
        {"cut",
         "CREATE TRIGGER fail BEFORE INSERT ON tmp0985CasillasRecti WHEN NEW.casilla='391' "
         "BEGIN SELECT RAISE(ABORT, 'x'); END"},
        {"fee receipts", nullptr},
    };
    savedThenChanged();
    const auto before = snapshot();
    ASSERT_EQ(before.value(QStringLiteral("F985PAGCTAEX")).size(), 3);
    ASSERT_FALSE(before.value(QStringLiteral("COEF")).isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        if (c.trigger)
            db->exec(QLatin1String(c.trigger), {}, platform::ExecMode::FailOnError);
        else  // a list procedure of another part fails
            model->hooks.Graba_Rta = [] { throw platform::DbError(3022, QStringLiteral("dup")); };
        model->state.bModificado = false;
        messages.clear();
        EXPECT_FALSE(save());
        EXPECT_EQ(snapshot(), before);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().title, QStringLiteral("Mensaje"));
        EXPECT_TRUE(model->state.bModificado);
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(port.calls.last(), QStringLiteral("hourglass off"));
        if (c.trigger)
            db->exec(QStringLiteral("DROP TRIGGER fail"));
        else
            model->hooks.Graba_Rta = nullptr;
    }
    EXPECT_TRUE(save());  // and the next save goes through
}

// Each statement of the save fails in turn (the 1st, the 2nd, ... until
// the save goes through): nothing leaves the save, and a save that fails
// leaves every row as it was, tells the user once under "Mensaje" and
// keeps the form open and modified.
TEST_F(SaveFailure, AFaultAtAnyStatementLeavesTheRowsAsTheyWere) {
    savedThenChanged();
    const auto before = snapshot();
    const QString box100 = model->box(100).text;
    int failed = 0;
    for (int k = 1;; ++k) {
        SCOPED_TRACE(k);
        model->state.bModificado = true;
        messages.clear();
        bool saved = false;
        bool fired = false;
        QString statement;
        {
            testsupport::StatementFault fault(db->handle(), k);
            EXPECT_NO_THROW(saved = save());
            fired = fault.fired();
            statement = fault.failed();
            SCOPED_TRACE(statement.toStdString());
            EXPECT_FALSE(db->inTransaction());
            if (fired && !saved) {
                ++failed;
                EXPECT_EQ(snapshot(), before);
                ASSERT_EQ(messages.count(), 1);
                EXPECT_EQ(messages.last().title, QStringLiteral("Mensaje"));
                EXPECT_TRUE(model->state.bModificado);
                EXPECT_EQ(model->box(100).text, box100);
            }
        }
        if (!fired) {
            EXPECT_TRUE(saved);
            EXPECT_NE(snapshot(), before);
            EXPECT_FALSE(model->state.bModificado);
            std::printf("save: %d of %d statements failed it whole\n", failed, k - 1);
            break;
        }
        // Every statement, the read of the text that tells the outcome
        // too, comes before the commit: none leaves a save done in part or
        // done but told as failed.
        EXPECT_FALSE(saved) << statement.toStdString();
    }
    EXPECT_GT(failed, 0);
}

// A save of a new declaration whose COMMIT and ROLLBACK both fail: one
// box, nothing stored, and the rollback it owes is made before the box
// shows, so another program can write while the user reads it; where that
// rollback fails too, the connection's next statement makes it first.
TEST_F(SaveFailure, AFailedCommitAndRollbackLeaveTheFileFreeWhileTheBoxShows) {
    const auto before = snapshot();
    for (const int failing : {2, 3}) {
        SCOPED_TRACE(failing);
        declare();
        messages.clear();
        bool freeAtTheBox = false;
        messages.onShow = [&](const testsupport::ShownBox&) {
            freeAtTheBox = testsupport::othersCanWrite(db->path());
        };
        {
            testsupport::StatementFault fault(db->handle(), QStringLiteral("COMMIT"), failing);
            EXPECT_FALSE(save());
            EXPECT_TRUE(fault.fired());
        }
        messages.onShow = nullptr;
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.last().prompt.startsWith(QStringLiteral("Error tecnico:  3000\n")))
            << messages.last().prompt.toStdString();
        EXPECT_EQ(freeAtTheBox, failing == 2);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(testsupport::othersCanWrite(db->path()));
        EXPECT_TRUE(model->state.bModificado);
    }
}

// On a full disk the save is taken back whole and the user is told why.
TEST_F(SaveFailure, AFullDiskSaysDiscoLlenoAndKeepsTheEarlierDeclaration) {
    const auto expectFullDiskSave = [this](const std::function<void()>& fill,
                                           const std::function<void()>& free) {
        savedThenChanged();
        const auto before = snapshot();
        fill();
        EXPECT_FALSE(save());
        free();
        EXPECT_EQ(snapshot(), before);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt,
                  QStringLiteral("Error tecnico:  61\nDisco lleno\nIntente nuevamente por favor."));
        EXPECT_EQ(messages.last().title, QStringLiteral("Mensaje"));
        EXPECT_TRUE(model->state.bModificado);
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), "ok");
        EXPECT_TRUE(save());  // with room again
    };
    {
        SCOPED_TRACE("injected");
        std::unique_ptr<testsupport::FullDisk> full;
        expectFullDiskSave([&] { full = std::make_unique<testsupport::FullDisk>(); },
                           [&] { full.reset(); });
    }
    testsupport::SmallTmpfs fs(8192);
    if (!fs.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    SCOPED_TRACE("tmpfs");
    useDatabase(platform::Database::create(fs.filePath(QStringLiteral("halvex.mdb"))));
    expectFullDiskSave([&] { fs.fill(); }, [&] { fs.free(); });
}

// A disk that fails under the save, or memory too short (in the engine's
// file layer, or in the engine itself from the save on, still short as the
// box shows): the save is taken back whole, the file is free for other
// programs while the box shows, and the box names the cause by the number
// whose text says it.
TEST_F(SaveFailure, AFailingDiskOrShortMemoryIsToldByItsNumberAndKeepsTheEarlierDeclaration) {
    ASSERT_TRUE(testsupport::engineMemoryInstalled())
        << "the engine started before the test code loaded";
    using Fault = std::function<std::shared_ptr<void>()>;
    const auto fileLayer = [](int answer, int systemErrno) -> Fault {
        return [=] { return std::make_shared<testsupport::FullDisk>(answer, systemErrno); };
    };
    const struct {
        const char* name;
        Fault fault;
        const char* box;
    } faults[] = {
        {"a write error", fileLayer(SQLITE_IOERR_WRITE, EIO),
         "Error tecnico:  3043\nError de disco o de red.\nIntente nuevamente por favor."},
        {"the file layer short of memory", fileLayer(SQLITE_IOERR_NOMEM, 0),
         "Error tecnico:  7\nMemoria insuficiente\nIntente nuevamente por favor."},
        {"memory that stays short",
         [] {
             return std::make_shared<testsupport::MemoryRunsOut>(
                 testsupport::MemoryRunsOut::kLasting);
         },
         "Error tecnico:  7\nMemoria insuficiente\nIntente nuevamente por favor."},
    };
    savedThenChanged();
    const auto before = snapshot();
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        messages.clear();
        std::shared_ptr<void> fault = f.fault();
        bool freeAtTheBox = false;
        // The fault lasts until the user reads the box; meanwhile another
        // program tries to write.
        messages.onShow = [&](const testsupport::ShownBox&) {
            fault.reset();
            freeAtTheBox = testsupport::othersCanWrite(db->path());
        };
        EXPECT_FALSE(save());
        messages.onShow = nullptr;
        fault.reset();
        EXPECT_TRUE(freeAtTheBox);
        EXPECT_EQ(snapshot(), before);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt.toStdString(), f.box);
        EXPECT_EQ(messages.last().title, QStringLiteral("Mensaje"));
        EXPECT_TRUE(model->state.bModificado);
        EXPECT_FALSE(db->inTransaction());
    }
    EXPECT_TRUE(save());  // the disk sound again
}

TEST_F(SaveFailure, SalirWithAFailingSaveKeepsTheFormOpen) {
    savedThenChanged();
    db->exec(QStringLiteral("DROP TABLE tmp0985CasillasRecti"));
    bool unloaded = false;
    model->hooks.unloadForm = [&unloaded] { unloaded = true; };
    model->state.bSalirAlGrabar = true;
    EXPECT_FALSE(save());
    EXPECT_FALSE(unloaded);
    EXPECT_EQ(gsPeriodo, QStringLiteral("202004"));
}

TEST_F(SaveFailure, KilledInTheMiddleOfALargeSaveLeavesTheEarlierDeclarationWhole) {
    testsupport::TempInstall install;
    useDatabase(install.open());
    savedThenChanged(0);
    // A large list in the working table.
    db->exec(QStringLiteral("BEGIN"));
    for (int i = 4; i <= 10000; ++i) payment(i);
    db->exec(QStringLiteral("COMMIT"));
    const auto before = snapshot();

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child saves on its own connection and dies halfway, after the
        // box rows and the payments were written.
        auto own = install.open();
        goBaseDatos = own.get();
        DbLookups ownLookups(*own);
        DeclarationStore ownStore(*model, *own, ownLookups);
        model->hooks.Graba_Rta = [] { raise(SIGKILL); };
        ownStore.CmdGrabar_Click();
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(rows(QStringLiteral("F985PAGCTAEX")), 3);
}

}  // namespace
}  // namespace declaration::testing
