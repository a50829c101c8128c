// The list panels offscreen, each in a plain widget as its place.
#include <gmock/gmock.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include "core/conexion.h"
#include "core/globals.h"
#include "declaration/details/ui/list_panels.h"
#include "declaration/form_windows.h"
#include "tests/declaration/details/details_fixture.h"
#include "tests/declaration/details/held_action.h"
#include "tests/support/keyboard_walk.h"

namespace declaration::testing {
namespace {

using details::DataControl;

// Stands in for the declaration's form: one plain widget per list, found by name. A test prepares
// rows, texts and form windows, calls install and then works on the real controls. The form owns
// the widgets and `places` merely points at them, so a place moved elsewhere has to come back
// before its new parent is destroyed.
class PanelsTest : public DetailsTest {
protected:
    PanelsTest() {
        for (const char* n : {"retenciones", "percepciones", "tercera", "suministros"}) {
            auto* w = new QWidget(&form);
            w->setObjectName(QString::fromLatin1(n));
            places[QString::fromLatin1(n)] = w;
        }
    }
    // Called by each test and not by the constructor, so that a test can choose what exists before
    // the panels are built. A name with no place gives a null pointer.
    void install() {
        details::installListPanels([this](const QString& n) { return places.value(n); }, model,
                                   *db);
    }
    // Searches the whole form by type and object name. A function that returns a value cannot use
    // ASSERT, so a missing control is recorded as a failure and null is returned; a caller that
    // must stop there asserts it.
    template <typename T>
    T* child(const QString& name) {
        T* w = form.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QWidget form;
    QMap<QString, QWidget*> places;
};

TEST_F(PanelsTest, PanelsShowTheirListsAndEnableOnlyButtonsWhoseWindowsExist) {
    certificate("TMPF985RETCAB", "20100000009", "0002", "00000001", "1234.5");
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000002", "10");
    model.controls.setText("lblregistros(0)", "2  Registros");
    model.controls.setText("lblretencion(0)", "1,244.50");
    install();
    // The places start without a layout, so the one found here, with its single panel, comes from
    // the installation.
    for (const QString& n : places.keys())
        EXPECT_EQ(places[n]->layout()->count(), 1) << n.toStdString();

    auto* grid = child<QTableView>("dbgpercepcion(0)");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // Ordered by series; the visible columns start with the agent.
    EXPECT_EQ(grid->model()->index(0, 7).data().toString(), "0001");
    // The header is asked for the column drawn first, and answers with model column 6. Merely
    // hiding columns 0 to 5 would still give 0; the column has been moved. Cells are still
    // addressed by model column, as with the series in 7 above.
    EXPECT_EQ(grid->horizontalHeader()->logicalIndex(0), 6);
    EXPECT_EQ(child<QLabel>("lblregistros(0)")->text(), "2  Registros");
    EXPECT_EQ(child<QLabel>("lblretencion(0)")->text(), "1,244.50");
    EXPECT_EQ(child<QLabel>("lblNumSum")->text(), "0 Suministros");
    // No window is registered in this test, so the button that would open one is disabled, while
    // the one that deletes a row needs none and stays enabled.
    EXPECT_FALSE(child<QPushButton>("cmdRetencion(0)")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("cmdRetencion(2)")->isEnabled());
    EXPECT_EQ(child<QPushButton>("cmdPercepcion(4)")->text(), "&Importar");
}

TEST_F(PanelsTest, EliminarDeletesTheSelectedRowAndTheGridFollows) {
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000001", "10");
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000002", "20");
    // The hook takes the place of the recount after a deletion: the new label text below shows
    // that the panel called it.
    model.hooks.CanCab = [&] { model.controls.setText("lblregistros(0)", "1  Registros"); };
    install();
    auto* grid = child<QTableView>("dbgpercepcion(0)");
    // The second row is certificate 00000002, as the grid follows the series and number. The
    // current cell is what tells the button which row to delete.
    grid->setCurrentIndex(grid->model()->index(1, 6));
    // The answer is queued first because the click runs the whole deletion, its question included,
    // before it returns.
    messages.answer(platform::vbYes);
    QTest::mouseClick(child<QPushButton>("cmdRetencion(2)"), Qt::LeftButton);
    EXPECT_EQ(column("SELECT num_cr FROM TMPF985RETCAB"), QStringList{"00000001"});
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(child<QLabel>("lblregistros(0)")->text(), "1  Registros");
    EXPECT_TRUE(model.state.bModificado);
}

TEST_F(PanelsTest, AListChangeRequeriesItsGridAndCaptionsComeFromTheModel) {
    // Registered before the installation, so the button finds its window. The registry outlives
    // the test, hence the removal at the end, without which other tests would find the button
    // enabled.
    registerFormWindow("frmRetCab", [](const WindowFields&) { return QString(); });
    install();
    auto* grid = child<QTableView>("dbgpercepcion(0)");
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_TRUE(child<QPushButton>("cmdRetencion(0)")->isEnabled());
    // The read-only view, set after the lists were bound, shows with the form.
    model.controls.setCaption("cmdRetencion(1)", "&Detalle");
    model.controls.setEnabled("cmdRetencion(2)", false);
    // Showing the form is the moment at which captions and enabled states written after the
    // installation must have reached the buttons.
    form.show();
    EXPECT_EQ(child<QPushButton>("cmdRetencion(1)")->text(), "&Detalle");
    EXPECT_FALSE(child<QPushButton>("cmdRetencion(2)")->isEnabled());
    certificate("TMPF985RETCAB", "20100000009", "0001", "00000001", "10");
    // The row was written straight into the table, so the grid cannot know of it until this hook
    // runs its query again.
    model.hooks.refrescargrid();
    EXPECT_EQ(grid->model()->rowCount(), 1);
    unregisterFormWindow("frmRetCab");
}

// A window over the form (the supplies' Aceptar) writes the count after
// the grid was requeried: the label follows the write itself.
TEST_F(PanelsTest, CountsAndTotalsFollowEachWriteOfTheModel) {
    install();
    // The form is never shown here and no grid is requeried, so the write to the model is the one
    // thing that can change the label.
    model.controls.setText("lblNumSum", "1 Suministros");
    EXPECT_EQ(child<QLabel>("lblNumSum")->text(), "1 Suministros");
    model.controls.setText("lblregistros(1)", "3  Registros");
    model.controls.setText("lblretencion(1)", "30.00");
    EXPECT_EQ(child<QLabel>("lblregistros(1)")->text(), "3  Registros");
    EXPECT_EQ(child<QLabel>("lblretencion(1)")->text(), "30.00");
}

TEST_F(PanelsTest, WorkerButtonsActOnTheFormsGrid) {
    worker("20100000009", "R");
    worker("20300000005", "D");
    receipt("20300000005", "D", "00000001", 100, 10);
    QTableView GrdDatos;
    QSqlQueryModel DtaNew;
    GrdDatos.setModel(&DtaNew);
    QStringList focused;
    // Building the object already fills the grid's model, as the count on the next line shows. The
    // last argument receives the name of each control that is to get the focus, recorded here in
    // place of moving it.
    details::WorkerButtons workers(model, *db, &GrdDatos, &DtaNew,
                                   [&](const QString& c) { focused << c; });
    ASSERT_EQ(DtaNew.rowCount(), 2);
    GrdDatos.setCurrentIndex(DtaNew.index(1, 0));
    messages.answer(platform::vbYes);
    // The second worker has a receipt, so the deletion must clear what hangs from the worker too:
    // the row, the count caption and t(547) all follow.
    workers.CmdEliminaRazon_Click();
    EXPECT_EQ(DtaNew.rowCount(), 1);
    EXPECT_EQ(model.controls.get("lblNumTrab").caption, "Total de trabajadores : 1");
    EXPECT_EQ(t(547), "");

    // With no current row, modifying changes nothing: the user is told to select one and the focus
    // goes to the button for a new worker.
    GrdDatos.setCurrentIndex(QModelIndex());
    workers.CmdModificaRazon_Click();
    EXPECT_EQ(messages.last().prompt, "Tiene que seleccionar registro a modificar");
    EXPECT_EQ(focused.last(), "CmdNuevaRazon");
}

// The workers grid reads its rows whole before it shows them: after the
// worker dialog, a reading that fails, or whose wait for another program
// the user stops (at the first statement that waits and at the next), is
// told once, with no second notice, and leaves the grid's rows and the
// worker count (row 899) as they stood; read, both show the new worker.
TEST_F(PanelsTest, AWorkersListThatCannotBeReadKeepsItsRowsAndTheCount) {
    worker("20100000009", "R");
    worker("20300000005", "D");
    QTableView GrdDatos;
    QSqlQueryModel DtaNew;
    GrdDatos.setModel(&DtaNew);
    details::WorkerButtons workers(model, *db, &GrdDatos, &DtaNew);
    ASSERT_EQ(DtaNew.rowCount(), 2);
    model.state.iTrabajadores = 2;
    // The worker dialog is replaced by one that returns at once, so each click goes straight on to
    // reading the list again.
    registerFormWindow("Frm61501", [](const WindowFields&) { return QString(); });
    worker("20500000001", "R");  // what the dialog saved
    // The third worker is already stored, so 2 in both places means the old state was kept; a
    // partly applied reading would show in one of them.
    auto unchanged = [&] {
        EXPECT_EQ(DtaNew.rowCount(), 2);
        EXPECT_EQ(model.state.iTrabajadores, 2);
    };
    // With 1 the database is taken before the click; with 2 it is taken as the second statement
    // starts, after the first has run freely.
    for (int from : {1, 2}) {
        SCOPED_TRACE("held from statement " + std::to_string(from));
        testsupport::StoppedWaits waits;
        messages.clear();
        {
            testsupport::HeldFromStatement other(*db, from);
            EXPECT_FALSE(runGuardedAction([&] { workers.CmdNuevaRazon_Click(); }));
            // Asked inside the block, while the other program still has the database. It proves
            // that the statement was reached and the wait was real, which for 2 depends on the
            // action running that many statements.
            EXPECT_TRUE(other.held());
        }
        EXPECT_EQ(waits.notices, 1);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt, platform::waitGivenUpText());
        unchanged();
        // The stopped wait lasts until the program is back at its events; without this the next
        // round would not wait or show its notice.
        waits.settle();
    }
    testsupport::faultEachStatement(
        *db,
        [&] {
            // Cleared for each run, so the single message counted below belongs to the statement
            // that failed in that run.
            messages.clear();
            return runGuardedAction([&] { workers.CmdNuevaRazon_Click(); });
        },
        [&](int k, bool done, const QString& failed) {
            SCOPED_TRACE("statement " + std::to_string(k) + ": " + failed.toStdString());
            // k is 0 for the closing run without a fault. As each failed run left the grid at 2,
            // the 3 expected below is reached by that run alone.
            if (k > 0) {
                EXPECT_FALSE(done);
                EXPECT_EQ(messages.count(), 1);
                unchanged();
                return;
            }
            EXPECT_TRUE(done);
            EXPECT_EQ(DtaNew.rowCount(), 3);
            EXPECT_EQ(model.state.iTrabajadores, 3);
        });
    unregisterFormWindow("Frm61501");
}

// Tab leaves each list's grid, with rows and without, and Enter presses
// the lists' buttons.
TEST_F(PanelsTest, TheKeyboardLeavesEveryListAndPressesEveryButton) {
    // The windows are registered so that the buttons that open them are enabled and can be reached
    // and pressed with the keyboard.
    for (const char* w : {"frmRetCab", "frmPerCab", "frmRetTercera", "frmSum"})
        registerFormWindow(QLatin1String(w), [](const WindowFields&) { return QString(); });
    for (bool rows : {false, true}) {
        SCOPED_TRACE(rows);
        if (rows) {
            certificate("TMPF985RETCAB", "20100000009", "0001", "00000001", "10");
            certificate("TMPF985RETCAB", "20100000009", "0001", "00000002", "20");
            perception("20100000009", "0001", "00000001", "10");
            settlement("TMPF985RETLIQ", "20100000009", "00000001", "10");
            supply("TMPF985SUMINI", "12345");
        }
        // Each pass builds the panels anew in a window of its own: first over empty lists, then
        // with rows in each of them.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        for (auto it = places.begin(); it != places.end(); ++it) {
            it.value()->setParent(&window);
            layout->addWidget(it.value());
        }
        install();
        EXPECT_THAT(testsupport::keyboardFaults(&window), ::testing::IsEmpty());
        // The places go back to the form before the window is destroyed, since it would delete its
        // children and leave `places` pointing at nothing. Their panels are then deleted, so that
        // the next pass installs into empty places.
        for (auto it = places.begin(); it != places.end(); ++it) it.value()->setParent(&form);
        for (QWidget* place : places)
            for (QWidget* panel : place->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                delete panel;
    }
    for (const char* w : {"frmRetCab", "frmPerCab", "frmRetTercera", "frmSum"})
        unregisterFormWindow(QLatin1String(w));
}

// The total of each voucher list lies within its panel, its whole frame
// drawn: the right and bottom edges as the left and top ones.
TEST_F(PanelsTest, TheTotalsShowTheirWholeFrame) {
    // A long amount, to show that the label has room for it.
    model.controls.setText("lblretencion(0)", "123,456,789,012.00");
    install();
    form.resize(900, 500);
    // The form has no layout, so the places are given their size by hand, before it is shown.
    for (QWidget* place : places) place->resize(880, 300);
    form.show();
    for (const char* name : {"lblretencion(0)", "lblpercepcion(1)", "lblretencion(1)"}) {
        SCOPED_TRACE(name);
        auto* total = child<QLabel>(name);
        ASSERT_NE(total, nullptr);
        ASSERT_TRUE(total->isVisible());
        const QWidget* panel = total->parentWidget();
        // The label's geometry is measured in its parent's coordinates, the same ones as the
        // panel's rect, so a label reaching past the panel's edge fails here.
        EXPECT_TRUE(panel->rect().contains(total->geometry()));
        EXPECT_LE(total->fontMetrics().horizontalAdvance(total->text()),
                  total->contentsRect().width());
        const QImage shot = total->grab().toImage();
        const int w = shot.width(), h = shot.height();
        // The middle of each edge is compared with the middle of the opposite one: in an image of
        // 100 by 20, pixel (99, 10) with (0, 10), then (50, 19) with (50, 0). The image's own size
        // is used, as it may differ from the widget's on a scaled screen.
        EXPECT_EQ(shot.pixelColor(w - 1, h / 2), shot.pixelColor(0, h / 2)) << "right edge";
        EXPECT_EQ(shot.pixelColor(w / 2, h - 1), shot.pixelColor(w / 2, 0)) << "bottom edge";
    }
}

}  // namespace
}  // namespace declaration::testing
