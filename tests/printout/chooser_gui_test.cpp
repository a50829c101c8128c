// The print chooser offscreen: the options and annex boxes, the refusal
// without an annex, the listing of saved and sent declarations, and the
// row kept after a preview.
#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "core/globals.h"
#include "core/ui/form_helpers.h"
#include "printout/chooser.h"
#include "printout/ui/frm_tip_prn_r.h"
#include "reports/report_state.h"
#include "tests/core/held_at_statement.h"
#include "tests/printout/fixture.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/statement_fault.h"

using namespace printouttest;
using printout::ui::FrmTipPrnR;

namespace {

// Opens the chooser on a database with one user and two taxpayers of that user. The preview and
// print steps are replaced by recorders, so a click can be followed through to its outcome without
// a dialog or a printer.
class ChooserTest : public PrintoutTest {
protected:
    void SetUp() override {
        PrintoutTest::SetUp();
        // Must equal the Usuario stored in CLAVES and CONT below, which ties the session to its
        // taxpayers.
        gsSysUser = QStringLiteral("ana");
        insert(
            QStringLiteral("INSERT INTO CLAVES (Usuario, Nombre, Tipo) VALUES ('ana', 'Ana', "
                           "'0')"));
        for (const char* r : {"20100070970", "20131312955"})
            insert(QStringLiteral("INSERT INTO CONT (Tip_doc_d, Doc_id_d, Nombre, Usuario) VALUES "
                                  "(6, ?, ?, 'ana')"),
                   {QString::fromLatin1(r), QStringLiteral("EMPRESA ") + QString::fromLatin1(r)});
        // The hooks are reached through static functions and the lambdas hold this, so they have
        // to be assigned again for each test. A preview is kept as "file pages", which lets a test
        // check both with one ending.
        FrmTipPrnR::pageRangeDialog() = [this](const QString& file, int pages, QWidget*) {
            previews << QStringLiteral("%1 %2").arg(file).arg(pages);
        };
        FrmTipPrnR::directPrint() = [this](const QString& file, QWidget*) { printed << file; };
    }
    int spoolRows() { return db_->scalar(QStringLiteral("SELECT count(*) FROM SPOOL")).toInt(); }
    QStringList previews, printed;
    testsupport::ScriptedMessages messages;
};

TEST_F(ChooserTest, OptionsEnableOrClearTheAnnexBoxes) {
    // The window reads this global while it is being built, for its title and its listing, so it
    // has to be set before the constructor runs.
    gbEnviadas = false;
    FrmTipPrnR w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Imprimir "));
    // The three buttons at 600, 2160 and 3720 twips in their frame.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.CmdImprimir(i)->x(), twipsToPixels(600 + 1560 * i));
    EXPECT_TRUE(w.optImp(0)->isChecked());
    EXPECT_FALSE(w.ChkAnexo(3)->isEnabled());
    w.optImp(1)->click();
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(w.ChkAnexo(i)->isEnabled());
    w.ChkAnexo(2)->setChecked(true);
    // Going back to the first option must clear the boxes as well as disable them, or an annex
    // ticked earlier would stay chosen out of reach.
    w.optImp(0)->click();
    EXPECT_FALSE(w.ChkAnexo(2)->isChecked());
    EXPECT_FALSE(w.ChkAnexo(2)->isEnabled());
}

TEST_F(ChooserTest, AnnexOptionWithoutAnAnnexRegistersNothing) {
    declaration(QStringLiteral("201801"), {});
    gbEnviadas = false;
    FrmTipPrnR w;
    w.show();
    w.optImp(1)->click();
    // The refusal has to come before anything is registered: no SPOOL row and no file handed to
    // the printer.
    QTest::mouseClick(w.CmdImprimir(1), Qt::LeftButton);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, QStringLiteral("Debe elegir algún anexo para imprimir"));
    EXPECT_EQ(messages.last().title, QString());
    EXPECT_EQ(messages.last().icon(), platform::vbCritical);
    EXPECT_EQ(spoolRows(), 0);
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(ChooserTest, PreviewOffersTheSheetsAndKeepsTheRow) {
    declaration(QStringLiteral("201801"), {});
    declaration(QStringLiteral("201712"), {});
    gbEnviadas = false;
    FrmTipPrnR w;
    w.show();
    ASSERT_EQ(w.grdContrib()->model()->rowCount(), 2);
    // Choosing a row is what fills the globals of the declaration in hand. The older period was
    // inserted last and is found at row 1, so the order comes from the period and not from the
    // insertion.
    w.grdContrib()->setCurrentIndex(w.grdContrib()->model()->index(1, 0));
    EXPECT_EQ(gsPeriodo, QStringLiteral("201712"));  // newest period first
    QTest::mouseClick(w.CmdImprimir(0), Qt::LeftButton);
    ASSERT_EQ(previews.size(), 1);
    // The declaration alone has four sheets, and that is the number offered to the page range
    // dialog.
    EXPECT_TRUE(previews[0].endsWith(QStringLiteral(".PRN 4")));
    EXPECT_EQ(spoolRows(), 1);
    EXPECT_FALSE(gbPorPaginas);
    EXPECT_EQ(w.grdContrib()->currentIndex().row(), 1);
    // Enter in the grid acts as Preliminar.
    QTest::keyClick(w.grdContrib(), Qt::Key_Return);
    EXPECT_EQ(previews.size(), 2);
    QTest::mouseClick(w.CmdImprimir(1), Qt::LeftButton);
    EXPECT_EQ(printed.size(), 1);
    // A preview registers its printout just as a direct print does: two previews and one print
    // make three rows.
    EXPECT_EQ(spoolRows(), 3);
}

TEST_F(ChooserTest, SentListingShowsStateOneCopiesAndPrintsTheChosenOne) {
    declaration(QStringLiteral("201203"), {{100, QStringLiteral("111")}}, QStringLiteral("1"));
    declaration(QStringLiteral("201203"), {{100, QStringLiteral("222")}}, QStringLiteral("2"));
    declaration(QStringLiteral("201204"), {}, QStringLiteral("1"));
    // State 9 takes this declaration out of the sent listing, so three declarations leave two
    // rows, the two copies of 201203.
    insert(QStringLiteral("UPDATE HCAB SET estado=9 WHERE periodo='201204'"));
    gbEnviadas = true;
    FrmTipPrnR w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Imprimir Formularios enviados"));
    ASSERT_EQ(w.grdContrib()->model()->rowCount(), 2);
    // The visible columns, left to right.
    QStringList shown;
    const QHeaderView* header = w.grdContrib()->horizontalHeader();
    // Walks the positions as seen on screen and turns each into the model's column, because
    // headerData takes the model's numbering and hidden sections still have a position.
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!header->isSectionHidden(c))
            shown << w.grdContrib()->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(shown, QStringList({QStringLiteral("RUC"), QStringLiteral("Razón Social"),
                                  QStringLiteral("Período"), QStringLiteral("Formulario"),
                                  QStringLiteral("N.Orden"), QStringLiteral("Fecha Envio"),
                                  QStringLiteral("Control"), QStringLiteral("Corr")}));
    for (int row = 0; row < 2; ++row) {
        w.grdContrib()->setCurrentIndex(w.grdContrib()->model()->index(row, 0));
        QTest::mouseClick(w.CmdImprimir(1), Qt::LeftButton);
        EXPECT_TRUE(gaCasillaImp[100] == QStringLiteral("111") ||
                    gaCasillaImp[100] == QStringLiteral("222"));
        // The order of the two copies is not assumed. The correlative set by the chosen row says
        // which copy was picked, and box 100 must hold that copy's value: 111 for "1", 222 for any
        // other.
        EXPECT_EQ(gaCasillaImp[100],
                  gsCorrel == QLatin1String("1") ? QStringLiteral("111") : QStringLiteral("222"));
    }
    // The flag is global and outlives the test, so it is put back for whatever runs next.
    gbEnviadas = false;
}

TEST_F(ChooserTest, SentListingKeepsOneLineARowWithTheWholeNameInItsTip) {
    const QString name =
        QStringLiteral("COMPAÑIA AGROINDUSTRIAL DE LOS VALLES DEL NORTE SOCIEDAD ANONIMA CERRADA");
    insert(QStringLiteral("UPDATE CONT SET Nombre=? WHERE Doc_id_d=?"), {name, ruc});
    declaration(QStringLiteral("201203"), {}, QStringLiteral("1"));
    gbEnviadas = true;
    FrmTipPrnR w;
    w.show();
    QTableView* grid = w.grdContrib();
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // Finds a visible column by its caption, decoded as UTF-8 for the accented ones, so the checks
    // do not depend on column numbers. Gives -1 when the caption is absent or its column hidden.
    auto column = [grid](const char* caption) {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c) &&
                grid->model()->headerData(c, Qt::Horizontal).toString() ==
                    QString::fromUtf8(caption))
                return c;
        return -1;
    };
    const QModelIndex nombre = grid->model()->index(0, column("Razón Social"));
    // The name must be wider than its column for the tip to matter, and a row lower than two text
    // lines shows that the name was not wrapped.
    EXPECT_LT(grid->columnWidth(nombre.column()), grid->fontMetrics().horizontalAdvance(name));
    EXPECT_EQ(grid->model()->data(nombre, Qt::ToolTipRole).toString(), name);
    EXPECT_LT(grid->rowHeight(0), 2 * grid->fontMetrics().height());
    // The send's date and its correlative come into view sideways.
    for (const char* caption : {"Fecha Envio", "Corr"}) {
        const QModelIndex cell = grid->model()->index(0, column(caption));
        // visualRect answers in viewport coordinates at the current scroll position, so the scroll
        // comes first. The whole cell has to fit, not just its edge.
        grid->scrollTo(cell);
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(cell))) << caption;
    }
    gbEnviadas = false;
}

// Tab leaves the list of declarations, Enter presses every button.
TEST_F(ChooserTest, TheKeyboardLeavesTheGridAndPressesEveryButton) {
    declaration(QStringLiteral("201203"), {}, QStringLiteral("1"));
    declaration(QStringLiteral("201204"), {}, QStringLiteral("1"));
    declaration(QStringLiteral("201801"), {});
    for (bool enviadas : {false, true}) {
        gbEnviadas = enviadas;
        FrmTipPrnR w;
        // With an empty grid, leaving it by Tab would prove little, so both modes need at least
        // one row.
        EXPECT_GT(w.grdContrib()->model()->rowCount(), 0);
        EXPECT_THAT(testsupport::keyboardFaults(&w), ::testing::IsEmpty()) << enviadas;
    }
    gbEnviadas = false;
}

TEST_F(ChooserTest, DatabaseErrorWhileLoadingEndsTheClickWithNothingRegistered) {
    declaration(QStringLiteral("201801"), {});
    gbEnviadas = false;
    FrmTipPrnR w;
    w.show();
    // Dropped after the window has loaded, so the listing succeeds and the error comes only when a
    // click reads the declaration.
    insert(QStringLiteral("DROP TABLE DET"));
    for (int button : {0, 1}) {
        // The handler is called directly, not through a mouse event, so that an exception leaving
        // it would reach this check instead of passing through Qt's event handling.
        EXPECT_NO_THROW(w.CmdImprimir_Click(button));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.last().prompt.startsWith(QStringLiteral("Error tecnico:  3078\n")))
            << messages.last().prompt.toStdString();
        EXPECT_EQ(messages.last().title, QStringLiteral("Mensaje"));
        messages.clear();
    }
    EXPECT_EQ(spoolRows(), 0);
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_TRUE(printed.isEmpty());
    // A wait cursor left behind by the failed click would show up here as a non-null override.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ChooserTest, ListingErrorShowsTheEngineNumber) {
    insert(QStringLiteral("DROP TABLE CONT"));
    gbEnviadas = false;
    FrmTipPrnR w;
    // The box is already there before any show(), since the constructor does the loading.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().prompt.startsWith(QStringLiteral("Error tecnico:  3078\n")))
        << messages.last().prompt.toStdString();
    EXPECT_FALSE(w.loaded()) << "a listing not read is not shown";
}

// The load, in both modes, each of its statements failing in turn (the
// 1st, the 2nd, ... until it runs through): one box, and the window not
// shown; the window that shows holds the whole listing, and showing it
// reads nothing more (the load has just read it).
TEST_F(ChooserTest, ALoadFailingAtAnyStatementShowsNoWindow) {
    declaration(QStringLiteral("201801"), {});
    declaration(QStringLiteral("201203"), {}, QStringLiteral("1"));
    for (const bool enviadas : {false, true}) {
        SCOPED_TRACE(enviadas ? "sent" : "saved");
        gbEnviadas = enviadas;
        int notShown = 0;
        // The loop has no upper limit: it ends at the first k beyond the number of statements
        // executed, when the fault does not fire.
        for (int k = 1;; ++k) {
            SCOPED_TRACE(k);
            messages.clear();
            // Armed before the window is built so that the load's statements are counted from the
            // first. It stays armed through show(): if the load runs k - 1 statements, one more
            // read while showing would be the k-th, would fire the fault and fail the check that
            // the window is not loaded.
            testsupport::StatementFault fault(db_->handle(), k);
            FrmTipPrnR w;
            if (w.loaded()) w.show();
            if (!fault.fired()) {
                ASSERT_TRUE(w.loaded());
                // Each mode must list its own declaration only: 201801 among the saved, 201203
                // among the sent.
                EXPECT_EQ(w.grdContrib()->model()->rowCount(), 1);
                EXPECT_EQ(messages.count(), 0);
                break;
            }
            ++notShown;
            EXPECT_FALSE(w.loaded()) << fault.failed().toStdString();
            ASSERT_EQ(messages.count(), 1);
            EXPECT_TRUE(messages.last().prompt.startsWith(QStringLiteral("Error tecnico:  3000\n")))
                << messages.last().prompt.toStdString();
        }
        // At least two statements must have failed in each mode, otherwise the loop would have
        // tried almost nothing.
        EXPECT_GT(notShown, 1);
    }
    gbEnviadas = false;
}

// The load and Preliminar, stopped while they wait for another program (at
// their first statement that waits and at the next), and Preliminar
// meeting a statement that fails (the first, the third): one message, the
// given-up text for a stop, one notice; the listing not shown; nothing
// registered or previewed, and the declaration in hand as it was.
TEST_F(ChooserTest, AStoppedWaitOrAFaultGivesTheLoadAndPreliminarUpWithOneMessage) {
    declaration(QStringLiteral("201801"), {});
    declaration(QStringLiteral("201712"), {});
    gbEnviadas = false;
    int wholeRows = 0;
    {
        FrmTipPrnR w;
        w.show();
        wholeRows = w.grdContrib()->model()->rowCount();
    }
    ASSERT_EQ(wholeRows, 2);
    // Arms the other program or the failing statement for what follows.
    struct Trouble {
        std::unique_ptr<coretest::HoldAtStatement> other;
        std::unique_ptr<testsupport::StatementFault> fault;
        // Exactly one of the two pointers is set by arm(). After a reset both are null, so met()
        // has to be asked before it.
        bool met() const { return other ? other->held() : fault->fired(); }
    };
    auto arm = [this](bool stop, int k) {
        Trouble t;
        if (stop)
            t.other = std::make_unique<coretest::HoldAtStatement>(db_->handle(), db_->path(), k);
        else
            t.fault = std::make_unique<testsupport::StatementFault>(db_->handle(), k);
        return t;
    };
    for (const bool stop : {true, false}) {
        for (const int k : stop ? std::vector<int>{1, 2} : std::vector<int>{1, 3}) {
            SCOPED_TRACE((stop ? "stopped at " : "failing at ") + std::to_string(k));
            // Only the stop is tried on the load here; the load with failing statements is covered
            // by the test above.
            if (stop) {
                SCOPED_TRACE("the load");
                messages.clear();
                coretest::StoppingUser user;
                Trouble t = arm(stop, k);
                FrmTipPrnR w;
                if (w.loaded()) w.show();
                ASSERT_TRUE(t.met());
                EXPECT_EQ(user.notices, 1);
                ASSERT_EQ(messages.count(), 1);
                EXPECT_EQ(messages.last().prompt, platform::waitGivenUpText());
                EXPECT_FALSE(w.loaded());
            }
            {
                SCOPED_TRACE("Preliminar");
                FrmTipPrnR w;
                w.show();
                w.grdContrib()->setCurrentIndex(w.grdContrib()->model()->index(1, 0));
                // Marker values, set after the row is chosen because choosing fills the globals.
                // If the click is given up they must still be there, which shows that the
                // declaration in hand was not replaced halfway.
                gsCorrel = QStringLiteral("C");
                giModo = 7;
                messages.clear();
                coretest::StoppingUser user;
                // Armed after the window has loaded, so k counts the statements of the click and
                // not those of the listing.
                Trouble t = arm(stop, k);
                QTest::mouseClick(w.CmdImprimir(0), Qt::LeftButton);
                ASSERT_TRUE(t.met());
                // Lets go of the database or disarms the fault before spoolRows() runs, since that
                // query uses the same connection and would otherwise meet the trouble itself.
                t = {};
                EXPECT_EQ(user.notices, stop ? 1 : 0);
                ASSERT_EQ(messages.count(), 1);
                if (stop) EXPECT_EQ(messages.last().prompt, platform::waitGivenUpText());
                EXPECT_EQ(spoolRows(), 0);
                EXPECT_TRUE(previews.isEmpty());
                EXPECT_EQ(gsCorrel, QStringLiteral("C"));
                EXPECT_EQ(giModo, 7);
                EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            }
        }
    }
    // Stopped where the printout is registered: nothing of it stays, and
    // nothing of it waits once it has the database.
    FrmTipPrnR w;
    w.show();
    messages.clear();
    coretest::StoppingUser user;
    {
        // Waits for a statement by its text, BEGIN, instead of by its number, which puts the stop
        // at the start of the registration however many reads come before it. The inner scope
        // frees the database before the checks that query it.
        coretest::HoldAtStatement other(db_->handle(), db_->path(), QByteArray("BEGIN"));
        QTest::mouseClick(w.CmdImprimir(0), Qt::LeftButton);
        ASSERT_TRUE(other.held());
    }
    EXPECT_EQ(user.notices, 1);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, platform::waitGivenUpText());
    EXPECT_EQ(spoolRows(), 0);
    EXPECT_TRUE(previews.isEmpty());
    // The report folder is searched too, because a printout given up at this point must leave
    // neither a SPOOL row nor a report file.
    EXPECT_TRUE(QDir(gsDirRpt).entryList({QStringLiteral("*.PRN")}, QDir::Files).isEmpty());
}

TEST_F(ChooserTest, UserOfAnotherKindSeesOnlyTheirTaxpayers) {
    insert(QStringLiteral("UPDATE CLAVES SET Tipo='1'"));
    insert(QStringLiteral("UPDATE CONT SET Usuario='otro' WHERE Doc_id_d='20131312955'"));
    // The query itself is examined, without opening a window: a user of kind 1 gets the extra
    // condition on the owner, and the user name travels as the last bound parameter instead of
    // being written into the SQL.
    const auto q = printout::chooserQuery(false);
    EXPECT_TRUE(q.sql.contains(QStringLiteral("B.USUARIO=?")));
    EXPECT_EQ(q.params.last(), QStringLiteral("ana"));
}

}  // namespace
