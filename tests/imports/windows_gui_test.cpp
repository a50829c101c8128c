// The import windows offscreen: the option pair, the file list's pattern,
// Aceptar on the chosen file, the counts, the form's list and total.
#include <gmock/gmock.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/form_windows.h"
#include "imports/ui/import_window.h"
#include "platform/db.h"
#include "platform/ui/database_wait.h"
#include "tests/core/held_at_statement.h"
#include "tests/imports/import_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/held_database.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/statement_fault.h"
#include "tests/support/user_input.h"

using namespace imports;
using namespace importtest;

namespace {

// The engine's file layer that a test can fill up, under every database
// these tests open.
[[maybe_unused]] const bool kFullDiskShim = (testsupport::FullDisk::install(), true);

class Windows : public ImportTest {
protected:
    declaration::DeclarationModel model_;
    QStringList sums_;
    void SetUp() override {
        ImportTest::SetUp();
        model_.hooks.SumaTotal = [this](const QString& t) { sums_ << t; };
    }
};

TEST_F(Windows, PerceptionOptionsAreClosedBefore200501) {
    setPeriod(QStringLiteral("200412"));
    ImportWindow w(ImportWindowKind::TranPercep, &model_, *db_);
    EXPECT_FALSE(w.optImp[1]->isEnabled());
    EXPECT_TRUE(w.optImp[0]->isChecked());
    EXPECT_EQ(w.importFileName(), QStringLiteral("0985") + kRuc + QStringLiteral("200412P.TXT"));
    EXPECT_EQ(w.property("HelpContextID").toInt(), 1150);
    EXPECT_EQ(w.lblTransferidos->text(), QLatin1String("0          Registros Transferidos"));
    EXPECT_EQ(w.lblRechazados->text(), QLatin1String("0          Registros Rechazados"));
    EXPECT_FALSE(w.File1->isEnabled());

    setPeriod(QStringLiteral("200501"));
    ImportWindow open(ImportWindowKind::TranPercep, &model_, *db_);
    EXPECT_TRUE(open.optImp[1]->isEnabled());
}

TEST_F(Windows, OptionOneImportsThePIFileOnly) {
    writeImport(ImportKind::Percepciones, {QStringLiteral("x")});
    writeImport(ImportKind::PercepcionesPI,
                {kAgent + QStringLiteral("|01|F001|1|10/03/2013|10.00|"),
                 kAgent + QStringLiteral("|01|F001|2|10/03/2013|1a|")});
    ImportWindow w(ImportWindowKind::TranPercep, &model_, *db_);
    QTest::mouseClick(w.optImp[1], Qt::LeftButton);
    EXPECT_TRUE(w.importFileName().endsWith(QLatin1String("PI.TXT")));
    w.setFolder(folder());
    ASSERT_EQ(w.File1->count(), 1);
    EXPECT_TRUE(w.File1->item(0)->text().endsWith(QLatin1String("PI.TXT")));

    boxes_.answer(platform::vbNo);
    QTest::mouseClick(w.cmdTransferir, Qt::LeftButton);
    EXPECT_EQ(w.lastResult().outcome, ImportOutcome::TransferredRejects);
    EXPECT_EQ(w.lblTransferidos->text(), QLatin1String("1 Transferidos"));
    EXPECT_EQ(w.lblRechazados->text(), QLatin1String("1 Rechazados"));
    EXPECT_TRUE(w.cmdTransferir->isEnabled());
    EXPECT_EQ(count("select count(*) from TMPF985PERCAB where tipo = '2'"), 1);
    EXPECT_EQ(model_.controls.text(QStringLiteral("lblregistros(2)")),
              QLatin1String("1  Registros"));
    EXPECT_EQ(sums_, QStringList{QStringLiteral("P")});
    EXPECT_EQ(gyTipoErrores, 1);

    // Option 0 again: the P pattern.
    QTest::mouseClick(w.optImp[0], Qt::LeftButton);
    EXPECT_TRUE(w.importFileName().endsWith(QLatin1String("201312P.TXT")));
}

TEST_F(Windows, SettlementsSetTheirListingKindAndTotalEvenWhenTheRunFails) {
    ImportWindow w(ImportWindowKind::ImpTercera, &model_, *db_);
    EXPECT_EQ(w.property("HelpContextID").toInt(), 1033);
    w.setFolder(folder());  // no file there
    gyTipoErrores = 0;
    QTest::mouseClick(w.cmdTransferir, Qt::LeftButton);
    EXPECT_EQ(gyTipoErrores, 3);
    EXPECT_EQ(w.lastResult().outcome, ImportOutcome::Failed);
    EXPECT_EQ(sums_, QStringList{QStringLiteral("T")});
}

// A run whose wait for another program the user stops is told once, as
// such, and the form's total is not read again: nothing changed.
TEST_F(Windows, AWaitTheUserStopsIsToldOnceAndTheTotalStands) {
    struct StopWaiting : platform::DatabaseWaiter {
        platform::DatabaseWaiter* previous = platform::databaseWaiter();
        StopWaiting() { platform::setDatabaseWaiter(this); }
        ~StopWaiting() override { platform::setDatabaseWaiter(previous); }
        platform::WaitAnswer waitOn(qint64, int) override { return platform::WaitAnswer::GiveUp; }
    } user;
    ImportWindow w(ImportWindowKind::ImpTercera, &model_, *db_);
    w.setFolder(folder());
    {
        testsupport::HeldDatabase other(db_->path(), testsupport::HeldDatabase::kWrite, 1000);
        ASSERT_TRUE(other.held());
        QTest::mouseClick(w.cmdTransferir, Qt::LeftButton);
    }
    EXPECT_EQ(w.lastResult().outcome, ImportOutcome::WaitGivenUp);
    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_EQ(boxes_.last().prompt, platform::waitGivenUpText());
    EXPECT_TRUE(sums_.isEmpty());
    EXPECT_TRUE(w.cmdTransferir->isEnabled());
}

// Aceptar stopped while it waits for another program (at its first
// statement that waits and at the next) or meeting a statement that fails
// (the first, the third): one message, one notice for a stop, nothing of
// the run kept, and the window usable; only a failure that was not a stop
// reads the total again, and says nothing more of it.
TEST_F(Windows, AceptarGivenUpIsToldOnceAndKeepsNothing) {
    writeImport(ImportKind::Percepciones,
                {kAgent + QStringLiteral("|0001|1|15/03/2013|10|01|F001|456|10/03/2013|100.00|")});
    ImportWindow w(ImportWindowKind::TranPercep, &model_, *db_);
    w.setFolder(folder());
    int totalsRead = 0;
    model_.hooks.SumaTotal = [&](const QString&) {
        ++totalsRead;
        db_->scalar(QStringLiteral("SELECT count(*) FROM TMPF985PERCAB"));
    };
    for (const bool stop : {true, false}) {
        for (const int k : stop ? std::vector<int>{1, 2} : std::vector<int>{1, 3}) {
            SCOPED_TRACE((stop ? "stopped at " : "failing at ") + std::to_string(k));
            boxes_.clear();
            totalsRead = 0;
            coretest::StoppingUser user;
            bool met = false;
            if (stop) {
                coretest::HoldAtStatement other(db_->handle(), db_->path(), k);
                QTest::mouseClick(w.cmdTransferir, Qt::LeftButton);
                met = other.held();
            } else {
                testsupport::StatementFault fault(db_->handle(), k);
                QTest::mouseClick(w.cmdTransferir, Qt::LeftButton);
                met = fault.fired();
            }
            ASSERT_TRUE(met);
            EXPECT_EQ(user.notices, stop ? 1 : 0);
            ASSERT_EQ(boxes_.count(), 1);
            if (stop) EXPECT_EQ(boxes_.last().prompt, platform::waitGivenUpText());
            EXPECT_EQ(w.lastResult().outcome,
                      stop ? ImportOutcome::WaitGivenUp : ImportOutcome::Failed);
            EXPECT_EQ(totalsRead, stop ? 0 : 1);
            EXPECT_EQ(count("select count(*) from TMPF985PERCAB"), 0);
            EXPECT_FALSE(db_->inTransaction());
            EXPECT_TRUE(w.cmdTransferir->isEnabled());
        }
    }
}

TEST_F(Windows, FeeReceiptsRefreshTheWorkersCount) {
    setPeriod(QStringLiteral("200501"));
    writeImport(ImportKind::Recibos,
                {kWorker + QStringLiteral("|PEREZ|LOPEZ|JUAN|1|123|15/01/2005|250|1|5|||")});
    ImportWindow w(ImportWindowKind::Transferencia, &model_, *db_);
    w.setFolder(folder());
    QTest::mouseClick(w.cmdTransferir, Qt::LeftButton);
    EXPECT_EQ(model_.controls.get(QStringLiteral("lblNumTrab")).caption,
              QLatin1String("Independientes : 1"));
    EXPECT_TRUE(sums_.isEmpty());
    EXPECT_EQ(w.progress->value(), 100);
}

// Whatever fails under Aceptar is shown and the window stays usable: a full
// disk during the run, and the form's total failing after it.
TEST_F(Windows, AFailingDatabaseUnderAceptarIsShownAndTheWindowStaysUsable) {
    writeImport(ImportKind::Percepciones,
                {kAgent + QStringLiteral("|0001|1|15/03/2013|10|01|F001|456|10/03/2013|100.00|")});
    ImportWindow w(ImportWindowKind::TranPercep, &model_, *db_);
    w.setFolder(folder());
    {
        testsupport::FullDisk full;
        QTest::mouseClick(w.cmdTransferir, Qt::LeftButton);
    }
    EXPECT_EQ(w.lastResult().outcome, ImportOutcome::Failed);
    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_TRUE(boxes_.last().prompt.startsWith(QLatin1String("Error Tecnico: 61 Disco lleno")))
        << boxes_.last().prompt.toStdString();
    EXPECT_TRUE(w.cmdTransferir->isEnabled());
    EXPECT_FALSE(w.running());
    EXPECT_FALSE(db_->inTransaction());
    EXPECT_EQ(count("select count(*) from TMPF985PERCAB"), 0);

    boxes_.clear();
    model_.hooks.SumaTotal = [](const QString&) {
        throw platform::DbError(61, QStringLiteral("Disco lleno (database or disk is full)"));
    };
    QTest::mouseClick(w.cmdTransferir, Qt::LeftButton);
    EXPECT_EQ(w.lastResult().outcome, ImportOutcome::Transferred);
    ASSERT_EQ(boxes_.count(), 2);
    EXPECT_EQ(boxes_.last().prompt,
              QStringLiteral("Error tecnico:  61\nDisco lleno\nIntente nuevamente por favor."));
    EXPECT_EQ(boxes_.last().title, QStringLiteral("Mensaje"));
    EXPECT_EQ(boxes_.last().style, platform::vbInformation | platform::vbOKOnly);
    EXPECT_TRUE(w.cmdTransferir->isEnabled());
    EXPECT_EQ(count("select count(*) from TMPF985PERCAB"), 1);
}

TEST_F(Windows, AreRegisteredInTheFormsWindowRegistry) {
    installImportWindows(model_, *db_);
    for (const char* name : {"frmTransferencia", "frmTranPer", "frmTranPercep", "frmImpTercera"})
        EXPECT_TRUE(declaration::isFormWindowRegistered(QLatin1String(name))) << name;
    for (const char* name : {"frmTransferencia", "frmTranPer", "frmTranPercep", "frmImpTercera"})
        declaration::unregisterFormWindow(QLatin1String(name));
}

// The import windows: Tab leaves every grid, Enter presses every button.
TEST_F(Windows, TheKeyboardLeavesEveryGridAndPressesEveryButton) {
    for (ImportWindowKind kind : {ImportWindowKind::Transferencia, ImportWindowKind::TranPer,
                                  ImportWindowKind::TranPercep, ImportWindowKind::ImpTercera}) {
        ImportWindow w(kind, &model_, *db_);
        EXPECT_THAT(testsupport::keyboardFaults(&w), ::testing::IsEmpty()) << int(kind);
    }
}

// Every caption shows whole in today's fonts: no label narrower than its
// text (nor a wrapping one shorter than its lines), and the progress bar
// clear of the counts.
TEST_F(Windows, CaptionsAreNotCutOff) {
    for (ImportWindowKind kind : {ImportWindowKind::Transferencia, ImportWindowKind::TranPer,
                                  ImportWindowKind::TranPercep, ImportWindowKind::ImpTercera}) {
        ImportWindow w(kind, &model_, *db_);
        w.show();
        const QString name = w.objectName();
        for (const QLabel* l : w.findChildren<QLabel*>()) {
            const QRect inner = l->contentsRect();
            if (l->wordWrap()) {
                EXPECT_GE(l->height(), l->heightForWidth(l->width()))
                    << name.toStdString() << " " << l->text().toStdString();
            } else {
                EXPECT_GE(inner.width(), l->fontMetrics().horizontalAdvance(l->text()))
                    << name.toStdString() << " " << l->text().toStdString();
                EXPECT_GE(inner.height(), l->fontMetrics().height())
                    << name.toStdString() << " " << l->text().toStdString();
            }
            EXPECT_TRUE(l->parentWidget()->rect().contains(l->geometry())) << name.toStdString();
        }
        for (const QLabel* l : {w.lblTransferidos, w.lblRechazados})
            EXPECT_FALSE(l->geometry().intersects(w.progress->geometry())) << name.toStdString();
        EXPECT_TRUE(w.progress->parentWidget()->rect().contains(w.progress->geometry()));
    }
}

}  // namespace

// Aceptar is the window's default button: Return on the drive list or on
// the file list presses it, and so does its letter (Alt+A). Return given
// while the import waits for another program (here in the list's count
// after the import's commit, where nothing more runs the program's events
// before Aceptar is enabled again), before the notice or under it, would
// press Aceptar again: it is the same press, and the file is imported once.
TEST_F(Windows, ReturnThatWouldPressAceptarAgainDuringItsWaitImportsOnce) {
    writeImport(ImportKind::Percepciones,
                {kAgent + QStringLiteral("|0001|1|15/03/2013|10|01|F001|456|10/03/2013|100.00|")});
    for (const bool byLetter : {false, true})
        for (const bool driveList : {true, false})
            for (const bool underTheNotice : {false, true}) {
                SCOPED_TRACE(std::string(byLetter ? "Alt+A" : "Return") +
                             (driveList ? " on the drive list" : " on the file list") +
                             (underTheNotice ? ", under the notice" : ", before the notice"));
                sums_.clear();
                boxes_.clear();
                db_->exec(QStringLiteral("DELETE FROM TMPF985PERCAB"));
                ImportWindow w(ImportWindowKind::TranPercep, &model_, *db_);
                w.setFolder(folder());
                w.show();
                w.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
                if (driveList)
                    w.Drive1->setFocus();
                else
                    w.File1->setFocus();
                testsupport::WaitClock clock;
                platform::WindowDatabaseWait wait;
                wait.clock = std::ref(clock);
                wait.noticeAfterMs = underTheNotice ? 200 : 5000;
                auto other = std::make_unique<coretest::HoldAtStatement>(
                    db_->handle(), db_->path(), QByteArray("SELECT count(*) FROM ("));
                auto returnAgain = [&] {
                    ASSERT_TRUE(other->held());
                    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
                    other.reset();
                };
                std::unique_ptr<testsupport::After> user;
                wait.onNoticeShown = [&](QDialog*, qint64) {
                    user = std::make_unique<testsupport::After>(50, [&] {
                        clock.advance(1000);
                        returnAgain();
                    });
                };
                // Before the notice: as soon as the other program has the file
                // (the import waits for it from then on).
                testsupport::After early(10, {});
                early.f = [&] {
                    if (other && other->held())
                        returnAgain();
                    else if (other)
                        early.id = early.startTimer(10);
                };
                if (underTheNotice) early.f = {};
                testsupport::runInLoop(
                    [&] {
                        if (byLetter)
                            testsupport::chord(w.windowHandle(), Qt::Key_A);
                        else
                            QTest::keyClick(w.windowHandle(), Qt::Key_Return);
                    },
                    [&] { return !sums_.isEmpty(); });
                QTest::qWait(300);
                EXPECT_EQ(sums_, QStringList{QStringLiteral("P")});
                EXPECT_EQ(boxes_.count(), 1);
            }
}
