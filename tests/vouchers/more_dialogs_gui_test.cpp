// The withholding payment voucher, settlement, supply and box 336 dialogs
// offscreen with real key events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

#include "declaration/form_windows.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/paste_routes.h"
#include "tests/support/reactivating_messages.h"
#include "tests/vouchers/vouchers_fixture.h"
#include "vouchers/payment_voucher.h"
#include "vouchers/ui/header_dialog.h"
#include "vouchers/ui/other_dialogs.h"
#include "vouchers/ui/payment_dialog.h"
#include "vouchers/ui/voucher_edit.h"
#include "vouchers/ui/voucher_windows.h"

namespace vouchers::testing {
namespace {

using ui::VoucherEdit;

// Opens the real dialogs over their models and sends them Qt key and mouse events. The helpers
// build each model before its dialog, so the dialog that refers to it is destroyed first, and they
// hand both to the caller's checks while the window is shown.
class MoreDialogsTest : public VouchersTest {
protected:
    template <typename D>
    void show(D& d) {
        d.show();
        // Focus moves between fields only reach widgets of the active window, and these tests
        // depend on the handlers that run when a field is left, so the window is made active
        // explicitly.
        QApplication::setActiveWindow(&d);
    }
    // Runs `check` on each window besides the voucher headers and the box
    // 336 list, shown: a new withholding's payment voucher, then the others.
    void eachOtherWindow(const std::function<void(QDialog&)>& check) {
        gbNuevoDetalle = true;
        gsTipoRetencion = QStringLiteral("R");
        VoucherHeader h(VoucherKind::Retencion, model, *db);
        // The payment voucher is built on this header, so the header is loaded first.
        h.Form_Load();
        gbNuevoComprobante = true;
        PaymentVoucher p(h);
        ui::PaymentDialog pd(p);
        pd.load({});
        show(pd);
        check(pd);
        eachEntryWindow(check, [](ExcessDetail&, ui::ExcessDetailDialog&) {});
    }
    // A settlement, the supplies and a box 336 payment, each shown and
    // given to `check`; the box 336 payment's window also to `excess`.
    void eachEntryWindow(
        const std::function<void(QDialog&)>& check,
        const std::function<void(ExcessDetail&, ui::ExcessDetailDialog&)>& excess) {
        Settlement st(model, *db);
        ui::SettlementDialog sd(st);
        sd.load({});
        show(sd);
        check(sd);
        Supplies su(model, *db);
        ui::SuppliesDialog sud(su);
        show(sud);
        check(sud);
        ExcessDetail e(*db);
        ui::ExcessDetailDialog ed(e);
        ed.load({});
        show(ed);
        check(ed);
        // The model is passed along with its window so that the caller can compare what the field
        // shows with what is stored. It runs after `check`, which may have left text in the
        // fields.
        excess(e, ed);
    }
    // A new perception and a new withholding voucher: the header's window
    // shown, then the window of a new payment voucher of the loaded header.
    void eachVoucherWindow(
        const std::function<void(VoucherHeader&, ui::HeaderDialog&)>& header,
        const std::function<void(PaymentVoucher&, ui::PaymentDialog&)>& payment) {
        gbNuevoDetalle = true;
        for (const VoucherKind kind : {VoucherKind::Percepcion, VoucherKind::Retencion}) {
            // The global letter must agree with the kind before the header is built, since both
            // describe the same voucher.
            gsTipoRetencion =
                kind == VoucherKind::Retencion ? QStringLiteral("R") : QStringLiteral("P");
            VoucherHeader h(kind, model, *db);
            {
                // The inner block destroys the header's window before the payment window is shown,
                // so only one of the two is there to take the focus.
                ui::HeaderDialog d(h);
                d.load({});
                show(d);
                header(h, d);
            }
            // The callback may have typed into the header, so it is loaded again and the payment
            // voucher starts from a clean one.
            h.Form_Load();
            gbNuevoComprobante = true;
            PaymentVoucher p(h);
            ui::PaymentDialog pd(p);
            pd.load({});
            show(pd);
            payment(p, pd);
        }
    }
};

TEST_F(MoreDialogsTest, WithholdingPaymentVoucherKeysAndSalir) {
    gbNuevoDetalle = true;
    gsTipoRetencion = QStringLiteral("R");
    VoucherHeader h(VoucherKind::Retencion, model, *db);
    h.Form_Load();
    gbNuevoComprobante = true;
    PaymentVoucher p(h);
    ui::PaymentDialog d(p);
    d.load({});
    show(d);
    const int credit = p.items.indexOf(p.items.filter("07").value(0));
    // Choosing an entry in code doesn't emit activated(), which Qt sends only for a user's choice.
    // The signal is emitted by hand so that the dialog applies the type.
    emit d.tipo()->activated(credit);
    VoucherEdit* total = d.edit(PaymentVoucher::kImporte);
    total->setFocus();
    // A credit note's total takes eleven digits, so the twelfth key is turned into the decimal
    // point and the 2 is lost. Leaving the field then adds the thousands commas and the cents.
    QTest::keyClicks(total, "123456789012");
    EXPECT_EQ(total->text(), QStringLiteral("12345678901.")) << "11 digits for a credit note";
    VoucherEdit* serie = d.edit(PaymentVoucher::kSerie);
    serie->setFocus();
    EXPECT_EQ(total->text(), QStringLiteral("12,345,678,901.00"));
    // The hyphen is refused and the other keys are kept, which leaves F01.
    QTest::keyClicks(serie, "F0-1");
    EXPECT_EQ(serie->text(), QStringLiteral("F01"));
    // The clipboard is given a known text first, so that it can be seen whether the right click
    // cleared it. Here it stays, while the settlement's series clears it.
    QApplication::clipboard()->setText("x");
    QTest::mouseClick(d.edit(PaymentVoucher::kNumero), Qt::RightButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("x")) << "no mouse guard here";
    // Cancel keeps the window and its change, so the second press of Salir asks again and this
    // time No closes it.
    messages.answer(platform::vbCancel);
    QTest::mouseClick(d.button(1), Qt::LeftButton);
    EXPECT_FALSE(p.closed);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("¿La información ha sido modificada, desea guardar los cambios?"));
    messages.answer(platform::vbNo);
    QTest::mouseClick(d.button(1), Qt::LeftButton);
    EXPECT_TRUE(p.closed);
}

TEST_F(MoreDialogsTest, SettlementSeriesAndTheRucsRightClick) {
    gsPeriodo = QStringLiteral("201712");
    gbNuevoDetalle = true;
    Settlement s(model, *db);
    ui::SettlementDialog d(s);
    d.load({});
    show(d);
    VoucherEdit* serie = d.edit(Settlement::kSerie);
    serie->setFocus();
    // When the field is left the text is filled to four characters and its letter made a capital.
    // Neither E is at the start, so each one gets a notice, two in all.
    QTest::keyClicks(serie, "1eE");
    d.edit(Settlement::kNumero)->setFocus();
    EXPECT_EQ(serie->text(), QStringLiteral("01EE"));
    EXPECT_EQ(messages.count(), 2);
    QApplication::clipboard()->setText("x");
    // The right click on the RUC leaves the clipboard alone, while the same click on the series
    // empties it.
    QTest::mouseClick(d.edit(Settlement::kRuc), Qt::RightButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("x"));
    QTest::mouseClick(serie, Qt::RightButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    d.edit(Settlement::kNumero)->setFocus();  // leaving the series notices again
    // Leaving the series above showed its notices again. They are cleared so that the last message
    // is the one from Salir.
    messages.clear();
    messages.answer(platform::vbNo);
    QTest::mouseClick(d.button(4), Qt::LeftButton);
    EXPECT_EQ(messages.last().title, QStringLiteral("Confirma Salir"));
    EXPECT_TRUE(s.closed);
}

// The settlement's series left by Tab with one character its rule refuses,
// with a box that takes the keyboard from the window and gives it back as
// it closes: the notice shows once, the focus is on the next field, and
// the window getting the keyboard back later shows nothing.
TEST_F(MoreDialogsTest, TheSettlementsSeriesNoticeShowsOnceForItsMove) {
    gsPeriodo = QStringLiteral("201712");
    gbNuevoDetalle = true;
    Settlement s(model, *db);
    ui::SettlementDialog d(s);
    d.load({});
    show(d);
    testsupport::ReactivatingMessages boxes;
    VoucherEdit* serie = d.edit(Settlement::kSerie);
    QTest::mouseClick(serie, Qt::LeftButton);
    QTest::keyClicks(serie, "1E");  // an E only where the series starts
    QTest::keyClick(serie, Qt::Key_Tab);
    EXPECT_EQ(serie->text(), QStringLiteral("001E"));
    // A depth of 1 means that no box was opened while another was still showing, even though the
    // box takes the focus away and gives it back.
    EXPECT_EQ(boxes.deepest(), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt,
              QStringLiteral("Solo puede ingresar en la serie números o que inicie con E"));
    QWidget* next = QApplication::focusWidget();
    EXPECT_NE(next, serie);
    EXPECT_TRUE(next && d.isAncestorOf(next));
    // The window loses the keyboard and gets it back. Were the series still waiting to be checked,
    // its notice would come up a second time here.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&d);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST_F(MoreDialogsTest, AnAccessKeyLeavesTheFieldBeforeTheButtonRuns) {
    gsPeriodo = QStringLiteral("201712");
    gbNuevoDetalle = true;
    Settlement s(model, *db);
    ui::SettlementDialog d(s);
    d.load({});
    show(d);
    s.setFieldText(Settlement::kRuc, kAgent);
    s.setFieldText(Settlement::kNumero, QStringLiteral("15"));
    s.setFieldText(Settlement::kFecha, QStringLiteral("10/12/2017"));
    s.setFieldText(Settlement::kImporte, QStringLiteral("100.00"));
    // The values were set in the model, behind the dialog, so they are copied to the fields before
    // keys are typed there.
    d.sync();
    VoucherEdit* serie = d.edit(Settlement::kSerie);
    serie->setFocus();
    QTest::keyClicks(serie, "7");
    // The focus is still in the series when Alt+A arrives. The stored value 0007 proves that the
    // field was left, and so filled with zeros, before Aceptar saved it.
    QTest::keyClick(serie, Qt::Key_A, Qt::AltModifier);  // &Aceptar
    // Qt animates a button pressed by its access key and clicks it a moment later, so the event
    // loop has to run before the table is read.
    QTest::qWait(300);
    EXPECT_EQ(column("SELECT num_serie_cr FROM TMPF985RETLIQ"), QStringList{"0007"});

    gsTipoRetencion = QStringLiteral("R");
    VoucherHeader h(VoucherKind::Retencion, model, *db);
    h.Form_Load();
    gbNuevoComprobante = true;
    PaymentVoucher p(h);
    ui::PaymentDialog pd(p);
    pd.load({});
    show(pd);
    VoucherEdit* numero = pd.edit(PaymentVoucher::kNumero);
    numero->setFocus();
    QTest::keyClicks(numero, "123");
    messages.answer(platform::vbCancel);
    // The same order holds for a button that doesn't save: the number is filled to eight digits
    // before the question comes, and it stays so after Cancel.
    QTest::keyClick(numero, Qt::Key_S, Qt::AltModifier);  // &Salir, then Cancel
    QTest::qWait(300);
    EXPECT_EQ(numero->text(), QStringLiteral("00000123"));
    EXPECT_FALSE(p.closed);
}

TEST_F(MoreDialogsTest, ASupplyOfFifteenCharactersMovesOn) {
    Supplies s(model, *db);
    ui::SuppliesDialog d(s);
    show(d);
    d.field()->setFocus();
    // Fifteen characters fill the field without leaving it. The next key is not typed anywhere; it
    // only moves the focus on.
    QTest::keyClicks(d.field(), "ABCDEFGHIJKLMNO");
    EXPECT_TRUE(d.field()->hasFocus());
    QTest::keyClicks(d.field(), "Z");  // the sixteenth key only moves on
    EXPECT_EQ(d.field()->text(), QStringLiteral("ABCDEFGHIJKLMNO"));
    EXPECT_FALSE(d.field()->hasFocus());
    // Aceptar stores the supply and empties the field, ready for another one.
    QTest::mouseClick(d.button(0), Qt::LeftButton);
    EXPECT_EQ(column("SELECT num_sum FROM TMPF985SUMINI"), QStringList{"ABCDEFGHIJKLMNO"});
    EXPECT_EQ(d.field()->text(), QString());
}

TEST_F(MoreDialogsTest, Box336ListThroughTheRegistry) {
    gsPeriodo = QStringLiteral("202006");
    exec(
        "INSERT INTO TMPF985PAGCTAEX VALUES (6,?,?,'0985','0985','1','202001','2020-02-10 "
        "00:00:00','3031','800','000000')",
        {gsRuc, gsPeriodo});
    declaration::installVoucherWindows(model, *db);
    QString shownTotal;
    // openFormWindow blocks while the modal list is open, so the checks are queued beforehand and
    // run inside its event loop. The click on button 3 at their end closes the list and lets the
    // call return.
    QTimer::singleShot(0, [&] {
        auto* list = qobject_cast<ui::ExcessListDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(list, nullptr);
        shownTotal = list->total()->text();
        EXPECT_EQ(list->grid()->model()->rowCount(), 1);
        EXPECT_EQ(list->grid()->model()->index(0, 3).data().toString(),
                  QStringLiteral("10/02/2020"));
        // The row is deleted behind the list, which still shows its total of 800. The empty total
        // returned at closing shows that it was worked out again from the table.
        db->exec("DELETE FROM TMPF985PAGCTAEX");  // as if deleted in the window
        QTest::mouseClick(list->button(3), Qt::LeftButton);
    });
    const auto total = declaration::openFormWindow(QStringLiteral("frmLstDetFuenteExt"));
    EXPECT_EQ(shownTotal, QStringLiteral("800"));
    // An empty optional would mean that no total came back, which is different from the empty text
    // expected next.
    ASSERT_TRUE(total.has_value());
    EXPECT_EQ(*total, QString()) << "the total of the rows as they stand";
    // The windows were installed with this fixture's model and database, so they are taken out of
    // the registry before both are destroyed.
    for (const char* w : {"frmPerCab", "frmRetCab", "frmRetTercera", "frmSum", "frmLstDetFuenteExt",
                          "frmDetalleFuenteExt"}) {
        EXPECT_TRUE(declaration::isFormWindowRegistered(QLatin1String(w))) << w;
        declaration::unregisterFormWindow(QLatin1String(w));
    }
}

// The amount column shows the amount as the entry window stores it (a
// plain whole number); only the total is grouped in thousands.
TEST_F(MoreDialogsTest, Box336ListShowsAmountsAsStoredAndTheTotalGrouped) {
    gsPeriodo = QStringLiteral("202006");
    for (const auto& [form, order, amount] :
         {std::tuple{"0985", "1", "35000"}, std::tuple{"0621", "7", "1200"}})
        exec(
            "INSERT INTO TMPF985PAGCTAEX VALUES (6,?,?,'0985',?,?,'202001','2020-02-10 "
            "00:00:00','3031',?,'000000')",
            {gsRuc, gsPeriodo, form, order, amount});
    ExcessList l(*db);
    ui::ExcessListDialog d(l);
    d.load();
    const QAbstractItemModel* m = d.grid()->model();
    ASSERT_EQ(m->rowCount(), 2);
    QStringList amounts;
    for (int r = 0; r < 2; ++r) amounts << m->index(r, 6).data().toString();
    // The order of the rows is not under test here, so the amounts are sorted before they are
    // compared; 1200 and 35000 give the total of 36,200.
    amounts.sort();
    EXPECT_EQ(amounts, (QStringList{"1200", "35000"}));
    EXPECT_EQ(d.total()->text(), QStringLiteral("36,200"));
}

// The row the grid shows as current is the one Modificar and Eliminar act
// on: the first after the loading, an addition and a deletion (either
// answer), the same after a modification. Each case ends with a second
// Eliminar, which takes that row without another click.
TEST_F(MoreDialogsTest, Box336ListActsOnTheRowItsGridShows) {
    gsPeriodo = QStringLiteral("202006");
    struct Case {
        const char* name;
        int clicked;  // the row clicked before the action (-1: none)
        int button;   // 0 Nuevo, 1 Modificar, 2 Eliminar
        int answer;   // to the deletion's question
        QStringList left;
        int current;
    };
    const Case cases[] = {
        {"Eliminar, Si", -1, 2, platform::vbYes, {"2", "3"}, 0},
        {"Eliminar on the third, Si", 2, 2, platform::vbYes, {"1", "2"}, 0},
        {"Eliminar on the second, No", 1, 2, platform::vbNo, {"1", "2", "3"}, 0},
        {"Modificar on the third", 2, 1, 0, {"1", "2", "3"}, 2},
        {"Modificar on the first", -1, 1, 0, {"1", "2", "3"}, 0},
        {"Nuevo on the third", 2, 0, 0, {"1", "2", "3", "4"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one database, and each starts again from the same three rows, with
        // orders 1, 2 and 3.
        db->exec("DELETE FROM TMPF985PAGCTAEX");
        for (const auto& [order, amount] :
             {std::pair{"1", "100"}, std::pair{"2", "50"}, std::pair{"3", "25"}})
            exec(
                "INSERT INTO TMPF985PAGCTAEX VALUES (6,?,?,'0985','0985',?,'202001','2020-02-10 "
                "00:00:00','3031',?,'000000')",
                {gsRuc, gsPeriodo, order, amount});
        ExcessList l(*db);
        ui::ExcessListDialog d(l);
        d.load();
        show(d);
        QTableView* grid = d.grid();
        auto orders = [&] {
            QStringList out;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                out << grid->model()->index(r, 1).data().toString();
            return out;
        };
        ASSERT_EQ(orders(), (QStringList{"1", "2", "3"}));
        EXPECT_EQ(grid->currentIndex().row(), 0) << "the first row after the loading";
        QString detailOf;
        // Takes the place of the entry window. It notes the order number of the row it was given
        // and, when gbNuevoDetalle says that Nuevo was pressed, stores a fourth row, which the
        // list must then show.
        l.onDetail = [&](const QVariantMap& row) {
            detailOf = row.value(QStringLiteral("num_ord")).toString();
            if (gbNuevoDetalle)
                exec(
                    "INSERT INTO TMPF985PAGCTAEX VALUES (6,?,?,'0985','0985','4','202001',"
                    "'2020-02-10 00:00:00','3031','10','000000')",
                    {gsRuc, gsPeriodo});
        };
        // A click goes to the viewport at a position in pixels, so the cell's rectangle is worked
        // out first. Column 1 holds the order number.
        if (c.clicked >= 0)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(c.clicked, 1)).center());
        // Read before the button is pressed, because the action may reload the grid. With no row
        // clicked, -1 becomes 0, the first row.
        const QString chosen = orders().value(std::max(c.clicked, 0));
        messages.clear();
        // An answer of 0 means that the case shows no question, so none is queued that a later box
        // could take by mistake.
        if (c.answer) messages.answer(c.answer);
        QTest::mouseClick(d.button(c.button), Qt::LeftButton);
        if (c.button == 1) EXPECT_EQ(detailOf, chosen) << "Modificar takes the row shown";
        EXPECT_EQ(orders(), c.left);
        // The model's index, the grid's current cell and its highlighted row are kept separately
        // and must agree, or Eliminar would delete another row than the one the user sees.
        EXPECT_EQ(l.current, c.current);
        EXPECT_EQ(grid->currentIndex().row(), c.current);
        EXPECT_EQ(grid->selectionModel()->selectedRows().value(0).row(), c.current);

        // After Modificar on the third row, for example, current is 2 and the next Eliminar must
        // take order 3, without another click.
        const QString next = orders().value(c.current);
        messages.clear();
        messages.answer(platform::vbYes);
        QTest::mouseClick(d.button(2), Qt::LeftButton);
        EXPECT_EQ(prompts(),
                  QStringList{QStringLiteral("¿ Esta seguro de eliminar el registro ? ")});
        EXPECT_FALSE(orders().contains(next)) << next.toStdString();
        EXPECT_EQ(orders().size(), c.left.size() - 1);
        EXPECT_EQ(grid->currentIndex().row(), 0);
    }
}

// No gesture takes the highlight off the grid's current row while the
// list has rows: after a Ctrl+click or Ctrl+Space on it, or a click below
// the rows, the row highlighted is still the current one, and Eliminar
// deletes that row.
TEST_F(MoreDialogsTest, Box336ListKeepsTheRowItActsOnHighlighted) {
    gsPeriodo = QStringLiteral("202006");
    const auto rowAt = [](QTableView* grid, int row) {
        return grid->visualRect(grid->model()->index(row, 1)).center();
    };
    struct Case {
        const char* name;
        int clicked;  // the row clicked first (-1: none)
        std::function<void(QTableView*)> gesture;
        const char* deleted;  // the order number of the row Eliminar takes
    };
    // The first three gestures would normally take the selection off a selected row in Qt; the
    // last two click where there is no row at all.
    const Case cases[] = {
        {"a Ctrl+click on the first row", -1,
         [&](QTableView* g) {
             QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, rowAt(g, 0));
         },
         "1"},
        {"a Ctrl+click on the third row clicked", 2,
         [&](QTableView* g) {
             QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, rowAt(g, 2));
         },
         "3"},
        {"Ctrl+Space on the second row clicked", 1,
         [](QTableView* g) { QTest::keyClick(g, Qt::Key_Space, Qt::ControlModifier); }, "2"},
        {"a click below the rows", 1,
         [](QTableView* g) {
             // A point five pixels above the lower edge of the viewport lies under the three rows,
             // as long as the grid is taller than they are.
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                               QPoint(20, g->viewport()->height() - 5));
         },
         "2"},
        {"a Ctrl+click below the rows", 2,
         [](QTableView* g) {
             QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier,
                               QPoint(20, g->viewport()->height() - 5));
         },
         "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("DELETE FROM TMPF985PAGCTAEX");
        for (const char* order : {"1", "2", "3"})
            exec(
                "INSERT INTO TMPF985PAGCTAEX VALUES (6,?,?,'0985','0985',?,'202001','2020-02-10 "
                "00:00:00','3031','100','000000')",
                {gsRuc, gsPeriodo, order});
        ExcessList l(*db);
        ui::ExcessListDialog d(l);
        d.load();
        show(d);
        QTableView* grid = d.grid();
        auto orders = [&] {
            QStringList out;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                out << grid->model()->index(r, 1).data().toString();
            return out;
        };
        ASSERT_EQ(orders(), (QStringList{"1", "2", "3"}));
        // The keyboard gesture is meant for a grid that has the focus, so all cases start with it
        // there.
        grid->setFocus();
        if (c.clicked >= 0)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowAt(grid, c.clicked));
        c.gesture(grid);
        // The expected row is found from the order number that will be deleted, so order 3 stands
        // for row 2.
        const int row = static_cast<int>(orders().indexOf(QLatin1String(c.deleted)));
        EXPECT_EQ(grid->currentIndex().row(), row);
        const QModelIndexList highlighted = grid->selectionModel()->selectedRows();
        // The size is checked as well as the row, because the current cell can remain after its
        // highlight is gone. With nothing selected, value(0) is an invalid index with row -1.
        EXPECT_EQ(highlighted.size(), 1) << "one row highlighted";
        EXPECT_EQ(highlighted.value(0).row(), row);

        messages.clear();
        messages.answer(platform::vbYes);
        QTest::mouseClick(d.button(2), Qt::LeftButton);
        EXPECT_EQ(prompts(),
                  QStringList{QStringLiteral("¿ Esta seguro de eliminar el registro ? ")});
        QStringList left = {"1", "2", "3"};
        left.removeOne(QLatin1String(c.deleted));
        EXPECT_EQ(orders(), left);
    }
}

// The list opens with the focus in its grid; Tab from the last row and
// Shift+Tab from the first reach the buttons, with rows and without.
TEST_F(MoreDialogsTest, Box336ListIsLeftByTabForItsButtons) {
    gsPeriodo = QStringLiteral("202006");
    for (const char* order : {"1", "2"})
        exec(
            "INSERT INTO TMPF985PAGCTAEX VALUES (6,?,?,'0985','0985',?,'202001','2020-02-10 "
            "00:00:00','3031','800','000000')",
            {gsRuc, gsPeriodo, order});
    ExcessList l(*db);
    ui::ExcessListDialog d(l);
    d.load();
    show(d);
    QTableView* grid = d.grid();
    ASSERT_TRUE(grid->hasFocus());
    // The current cell is set explicitly, so that the result doesn't depend on where the loading
    // left it.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_TRUE(grid->hasFocus()) << "Tab moves from cell to cell first";
    // Row 1, column 6 is the amount of the second of two rows, the last cell, from which Tab has
    // nowhere to go inside the grid.
    grid->setCurrentIndex(grid->model()->index(1, 6));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_TRUE(d.button(0)->hasFocus()) << "Nuevo after the last cell";
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // Qt reports Shift+Tab as the key Backtab, so both the key and the modifier are sent.
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(d.button(3)->hasFocus()) << "Salir before the first cell";

    db->exec("DELETE FROM TMPF985PAGCTAEX");
    ExcessList empty(*db);
    ui::ExcessListDialog e(empty);
    e.load();
    show(e);
    e.grid()->setFocus();
    QTest::keyClick(e.grid(), Qt::Key_Tab);
    EXPECT_TRUE(e.button(0)->hasFocus()) << "an empty list is left at once";
}

TEST_F(MoreDialogsTest, Box336DetailAsksOnlyAfterTypingAnOrderOrAmount) {
    gsPeriodo = QStringLiteral("202006");
    gbNuevoDetalle = true;
    ExcessDetail e(*db);
    ui::ExcessDetailDialog d(e);
    d.load({});
    show(d);
    VoucherEdit* periodo = d.edit(ExcessDetail::kPeriodo);
    periodo->setFocus();
    QTest::keyClicks(periodo, "03");
    // The two digits fill the month of the mask and the year stays blank. Typing in the period
    // doesn't count as a change, while the order number below does.
    EXPECT_EQ(e.text(ExcessDetail::kPeriodo), QStringLiteral("03/____"));
    EXPECT_FALSE(e.bModificado);
    VoucherEdit* orden = d.edit(ExcessDetail::kOrden);
    orden->setFocus();
    QTest::keyClicks(orden, "12a");
    EXPECT_EQ(orden->text(), QStringLiteral("12"));
    EXPECT_TRUE(e.bModificado);
    // Cancel keeps the window open. The question appears only because the order was typed.
    messages.answer(platform::vbCancel);
    QTest::mouseClick(d.button(1), Qt::LeftButton);
    EXPECT_FALSE(e.closed);
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("¿El formulario ha sido modificado, desea guardar los cambios?"));
}

// An amount pasted where its keys would turn a digit into the point is
// refused whole, so "1234567890123" never becomes 123,456,789,012.00; the
// point pasted in its place is taken. A credit note's total turns the
// twelfth digit.
TEST_F(MoreDialogsTest, APastedAmountTheKeysWouldChangeIsRefused) {
    struct Paste {
        const char* pasted;
        const char* left;  // the field and its model once the amount is left
    };
    // Empties the field, pastes, and moves to `next`, because the amount gets its commas and cents
    // only when it is left. It then compares the field's text with the stored one.
    const auto expect = [](VoucherEdit* amount, QWidget* next,
                           const std::function<QString()>& stored,
                           std::initializer_list<Paste> cases) {
        SCOPED_TRACE(amount->window()->windowTitle().toStdString());
        for (const Paste& c : cases) {
            testsupport::emptyField(amount);
            QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
            QTest::keyClick(amount, Qt::Key_V, Qt::ControlModifier);
            next->setFocus();
            EXPECT_EQ(amount->text(), QString::fromLatin1(c.left)) << c.pasted;
            EXPECT_EQ(stored(), QString::fromLatin1(c.left)) << c.pasted;
        }
    };
    // These fields take twelve digits before the point. Thirteen digits pasted are refused whole
    // and leave the field empty, while twelve followed by .5 become 123,456,789,012.50.
    const std::initializer_list<Paste> twelve = {{"1234567890123", ""},
                                                 {"123456789012.5", "123,456,789,012.50"}};
    eachVoucherWindow(
        [&](VoucherHeader& h, ui::HeaderDialog& d) {
            expect(
                d.edit(VoucherHeader::kImporte), d.edit(VoucherHeader::kRuc),
                [&h] { return h.text(VoucherHeader::kImporte); }, twelve);
        },
        [&](PaymentVoucher& p, ui::PaymentDialog& pd) {
            const auto stored = [&p] { return p.text(PaymentVoucher::kImporte); };
            // Both types use the same window and field. The credit note's limit is one digit
            // lower, so twelve digits, good for type 01, are refused for 07.
            for (const char* type : {"01", "07"}) {
                emit pd.tipo()->activated(p.items.indexOf(p.items.filter(type).value(0)));
                expect(pd.edit(PaymentVoucher::kImporte), pd.edit(PaymentVoucher::kSerie), stored,
                       QLatin1String(type) == QLatin1String("01")
                           ? twelve
                           : std::initializer_list<Paste>{{"123456789012", ""},
                                                          {"12345678901.5", "12,345,678,901.50"}});
            }
        });
    Settlement st(model, *db);
    ui::SettlementDialog sd(st);
    sd.load({});
    show(sd);
    expect(
        sd.edit(Settlement::kImporte), sd.edit(Settlement::kRuc),
        [&st] { return st.text(Settlement::kImporte); }, twelve);
}

// Every field of the voucher windows, by every route a text comes in one
// piece: what arrives is what the keys would have typed, or nothing.
TEST_F(MoreDialogsTest, PastedTextPassesEveryVoucherFieldsKeys) {
    gsPeriodo = QStringLiteral("202006");
    const auto check = [](QDialog& d) {
        SCOPED_TRACE(d.windowTitle().toStdString());
        // Without this check the two lists below would also be empty for a window in which no
        // field was found, and the test would pass with nothing tried.
        EXPECT_FALSE(testsupport::filteredFields(&d).isEmpty());
        EXPECT_THAT(testsupport::pastesUnlikeTyping(&d), ::testing::IsEmpty());
        EXPECT_THAT(testsupport::otherDigitsTaken(&d), ::testing::IsEmpty());
    };
    eachVoucherWindow([&](VoucherHeader&, ui::HeaderDialog& d) { check(d); },
                      [&](PaymentVoucher&, ui::PaymentDialog& pd) { check(pd); });
    // Box 336's period and date take a paste only when it fills the mask
    // whole as the keys would: "ab/2024" is no period "__/2024".
    eachEntryWindow(check, [](ExcessDetail& e, ui::ExcessDetailDialog& ed) {
        const struct {
            const QString& field;
            const char* pasted;
            const char* stored;
        } masked[] = {
            {ExcessDetail::kPeriodo, "ab/2024", "__/____"},
            {ExcessDetail::kPeriodo, "12a", "__/____"},
            {ExcessDetail::kPeriodo, "03/2020", "03/2020"},
            {ExcessDetail::kFecha, "ab/2024", "__/__/____"},
            {ExcessDetail::kFecha, "15/04/2020", "15/04/2020"},
        };
        for (const auto& c : masked) {
            VoucherEdit* field = ed.edit(c.field);
            testsupport::emptyField(field);
            // The cursor goes to the start of the mask, so that a pasted period or date fills it
            // from its first position.
            field->home(false);
            QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            // Both the model and the field are read: a refused paste has to leave the blank mask
            // in each, not a part such as the 12 of 12a.
            EXPECT_EQ(e.text(c.field), QString::fromLatin1(c.stored)) << c.pasted;
            EXPECT_EQ(field->displayText(), QString::fromLatin1(c.stored)) << c.pasted;
        }
    });
}

// Every grid of the voucher windows is left with Tab, and Enter presses
// every button, with rows in the grids and without.
TEST_F(MoreDialogsTest, TheKeyboardLeavesEveryGridAndPressesEveryButton) {
    gsPeriodo = QStringLiteral("202006");
    exec(
        "INSERT INTO TMPF985PAGCTAEX VALUES (6,?,?,'0985','0985','1','202001','2020-02-10 "
        "00:00:00','3031','800','000000')",
        {gsRuc, gsPeriodo});
    const auto check = [](QDialog& d) {
        EXPECT_THAT(testsupport::keyboardFaults(&d), ::testing::IsEmpty())
            << d.windowTitle().toStdString();
    };
    for (const VoucherKind kind : {VoucherKind::Percepcion, VoucherKind::Retencion}) {
        const QString letter = kind == VoucherKind::Percepcion ? "P" : "R";
        gsTipoRetencion = letter;
        gbNuevoDetalle = true;
        // The pass without rows comes first, since the second one stores payment rows that stay in
        // the table.
        for (bool rows : {false, true}) {
            if (rows) {
                paymentRow(letter, kAgent, "0001", "00000001", 1, "F001", "00000001", "10/06/2020",
                           "100");
                paymentRow(letter, kAgent, "0001", "00000001", 1, "F001", "00000002", "11/06/2020",
                           "200");
            }
            VoucherHeader h(kind, model, *db);
            ui::HeaderDialog d(h);
            d.load({});
            // The header is a new one with no key typed, so its grid would stay empty; the rows
            // stored under this key are loaded into it directly.
            if (rows) h.CargoDetalle(kAgent, "0001", "00000001");
            check(d);
        }
    }
    ExcessList l(*db);
    ui::ExcessListDialog ld(l);
    ld.load();
    check(ld);
    // The payment, settlement, supply and box 336 entry windows get the same check, so the access
    // by keyboard is tried beyond the windows with grids.
    eachOtherWindow(check);
}

}  // namespace
}  // namespace vouchers::testing
