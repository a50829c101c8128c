// The voucher dialogs offscreen with real key events.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "core/administracion.h"
#include "tests/declaration/details/held_action.h"
#include "tests/support/held_database.h"
#include "tests/support/scripted_messages.h"
#include "tests/vouchers/vouchers_fixture.h"
#include "vouchers/payment_voucher.h"
#include "vouchers/ui/header_dialog.h"
#include "vouchers/ui/payment_dialog.h"
#include "vouchers/ui/voucher_edit.h"

namespace vouchers::testing {
namespace {

using ui::HeaderDialog;
using ui::VoucherEdit;

// Fixture for tests that act on the real widgets and then look at either side: the dialog's edits
// for what the user sees, the header's fields and flags for what the handlers recorded.
class DialogsTest : public VouchersTest {
protected:
    DialogsTest() {
        // Member initialisers have run by now, so header and dialog already exist when these
        // globals are set; what depends on the globals has to happen in load or later.
        gbNuevoDetalle = true;
        gsTipoRetencion = QStringLiteral("P");
        dialog.load({});
        dialog.show();
        // Qt delivers focus-in and focus-out only within the active window, and the leave handling
        // under test hangs on those events.
        QApplication::setActiveWindow(&dialog);
    }
    VoucherEdit* edit(const char* name) { return dialog.edit(QLatin1String(name)); }
    // Leaves the focus in the field, so its leave handling has not run yet when this returns. It
    // runs when the focus goes elsewhere, for example through the next type call on another field.
    void type(const char* field, const QString& keys) {
        edit(field)->setFocus();
        QTest::keyClicks(edit(field), keys);
    }

    // Declared before dialog, which is built on a reference to it; members are destroyed in
    // reverse order, so the dialog goes first.
    VoucherHeader header{VoucherKind::Percepcion, model, *db};
    HeaderDialog dialog{header};
};

// Twelve digits are the most the whole part takes. The thirteenth key, 3, is entered as a point,
// giving 123456789012. and the point typed next is dropped because there is one already, so only
// the 5 is added.
TEST_F(DialogsTest, AmountKeysTurnTheThirteenthCharacterIntoThePoint) {
    type("txtImpRet", "1234567890123");
    EXPECT_EQ(edit("txtImpRet")->text(), QStringLiteral("123456789012."));
    QTest::keyClicks(edit("txtImpRet"), ".5");
    EXPECT_EQ(edit("txtImpRet")->text(), QStringLiteral("123456789012.5"));
    edit("txtrucdes")->setFocus();  // leaving shows the amount formatted
    EXPECT_EQ(edit("txtImpRet")->text(), QStringLiteral("123,456,789,012.50"));
    edit("txtImpRet")->setFocus();
    EXPECT_EQ(edit("txtImpRet")->text(), QStringLiteral("123456789012.50"));
    // Coming back strips the thousands commas and selects the whole text, so the next key replaces
    // the amount instead of adding to it.
    EXPECT_EQ(edit("txtImpRet")->selectedText(), QStringLiteral("123456789012.50"));
    EXPECT_TRUE(header.bCabeceraModificada);
}

// The cut keeps the right-hand end: series 0001 becomes 001 (three characters) and number 00012345
// becomes 012345 (six). Both fields are filled before the RUC, because the cut happens when the
// RUC is left.
TEST_F(DialogsTest, LeavingTheRucWithTheAdministrationsRucCutsSeriesAndNumber) {
    type("txtSerDes", "0001");
    type("txtNumDes", "00012345");
    type("txtrucdes", core::kRucAdministracion);
    edit("txtImpRet")->setFocus();
    EXPECT_EQ(edit("txtSerDes")->text(), QStringLiteral("001"));
    EXPECT_EQ(edit("txtNumDes")->text(), QStringLiteral("012345"));
    EXPECT_TRUE(dialog.option(0)->isChecked());
    // With this RUC the choice is fixed: the first option is checked and the second cannot be
    // picked.
    EXPECT_FALSE(dialog.option(1)->isEnabled());
    type("txtSerDes", "9");
    EXPECT_EQ(edit("txtSerDes")->text(), QStringLiteral("001")) << "three characters at most";
}

TEST_F(DialogsTest, TheSaleVoucherTypeChangesTheLengths) {
    QTest::mouseClick(dialog.option(1), Qt::LeftButton);
    ASSERT_TRUE(dialog.venta()->isEnabled());
    EXPECT_FALSE(dialog.button(0)->isEnabled());
    // Finds the position of the first entry whose text contains 99; the list order is not assumed.
    // With no match, value(0) would be a null string rather than an entry.
    const int dua = header.ventaItems.indexOf(header.ventaItems.filter("99").value(0));
    dialog.venta()->setCurrentIndex(dua);
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so
    // the test sends it by hand to run the handler.
    emit dialog.venta()->activated(dua);
    type("txtNumDes", "1234567890123456");
    // Sixteen digits typed, fifteen kept: the limit that goes with this voucher type.
    EXPECT_EQ(edit("txtNumDes")->text(), QStringLiteral("123456789012345"));
    const int ticket = header.ventaItems.indexOf(header.ventaItems.filter("12").value(0));
    emit dialog.venta()->activated(ticket);
    EXPECT_EQ(edit("txtNumDes")->text(), QString()) << "a type change empties the number";
    type("txtSerDes", "1234");
    EXPECT_EQ(edit("txtSerDes")->text(), QStringLiteral("123"));
    // Going back to the first option undoes the sale state: the button works again and the combo
    // has no entry chosen, which Qt reports as index -1.
    QTest::mouseClick(dialog.option(0), Qt::LeftButton);
    EXPECT_TRUE(dialog.button(0)->isEnabled());
    EXPECT_EQ(dialog.venta()->currentIndex(), -1);
}

TEST_F(DialogsTest, SeriesAndRucKeysAndTheClipboardGuard) {
    // Characters a field does not accept are dropped one at a time and typing goes on: 20a1 loses
    // only its letter, while the series keeps the F and loses the hyphen and the point.
    type("txtrucdes", "20a1");
    EXPECT_EQ(edit("txtrucdes")->text(), QStringLiteral("201"));
    type("txtSerDes", "F0-.1");
    EXPECT_EQ(edit("txtSerDes")->text(), QStringLiteral("F01"));
    QApplication::clipboard()->setText(QStringLiteral("999"));
    // A right click would offer Paste in the context menu; the guard empties the clipboard, so
    // there is nothing left to paste.
    QTest::mouseClick(edit("txtNumDes"), Qt::RightButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    // Filled again because the right click has just emptied it; otherwise the field would stay
    // empty below even with no guard on the keys.
    QApplication::clipboard()->setText(QStringLiteral("999"));
    QTest::keyClick(edit("txtNumDes"), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit("txtNumDes")->text(), QString());
}

// The text 5.00 can only come from the leave handling, since the key typed was a bare 5. The
// checks behind the button therefore see the formatted amount.
TEST_F(DialogsTest, AnAccessKeyRunsTheFieldsLeaveHandlingFirst) {
    type("txtImpRet", "5");
    QTest::keyClick(edit("txtImpRet"), Qt::Key_A, Qt::AltModifier);
    QTest::qWait(300);  // the button's click follows its animation
    EXPECT_EQ(edit("txtImpRet")->text(), QStringLiteral("5.00"));
    EXPECT_TRUE(messages.count() > 0) << "Aceptar ran its checks";
}

TEST_F(DialogsTest, AnAccessKeyFillsTheNumberBeforeTheButtonRuns) {
    type("txtNumDes", "123");
    QTest::keyClick(edit("txtNumDes"), Qt::Key_E, Qt::AltModifier);  // &Eliminar
    QTest::qWait(300);
    // Leaving fills the number with zeros on the left to eight characters, 123 to 00000123, and
    // this happens although the button's action ends in a message.
    EXPECT_EQ(edit("txtNumDes")->text(), QStringLiteral("00000123"));
    EXPECT_EQ(messages.last().prompt, QStringLiteral("No existen registros para eliminar"));
}

TEST_F(DialogsTest, TheDateIsReadWithItsPlaceholders) {
    EXPECT_EQ(header.text("MskFecEmiDes"), QStringLiteral("__/__/____"));
    // The mask supplies the slashes: the four digits fill day and month, and the year keeps its
    // underscores. Code reading this field must expect a partly filled date.
    type("MskFecEmiDes", "1003");
    EXPECT_EQ(header.text("MskFecEmiDes"), QStringLiteral("10/03/____"));
    EXPECT_TRUE(header.bModificado);
}

// The perception's question takes two lines; the list below keeps its
// whole frame.
TEST_F(DialogsTest, TheVoucherListStaysInsideItsFrame) {
    auto* grid = dialog.findChild<QTableView*>(QStringLiteral("gridRet"));
    ASSERT_NE(grid, nullptr);
    // geometry() is given in the parent's coordinates, so the grid is measured against the frame's
    // contents rectangle, not against the dialog.
    EXPECT_TRUE(grid->parentWidget()->contentsRect().contains(grid->geometry()));
    EXPECT_TRUE(dialog.rect().contains(grid->parentWidget()->geometry()));
}

// A new voucher has no payment voucher yet: its grid shows the column
// heads all the same, each of them whole.
TEST_F(DialogsTest, TheEmptyVoucherListShowsItsHeads) {
    auto* grid = dialog.findChild<QTableView*>(QStringLiteral("gridRet"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    const QHeaderView* heads = grid->horizontalHeader();
    QStringList shown;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        // Hidden columns stay in the model, so they are skipped here and the list below names just
        // the heads the user sees, in model order.
        if (heads->isSectionHidden(c)) continue;
        shown << grid->model()->headerData(c, Qt::Horizontal).toString();
        // A head squeezed to a few pixels would still count as shown; five average characters is
        // the least width accepted.
        EXPECT_GT(heads->sectionSize(c), grid->fontMetrics().averageCharWidth() * 5) << c;
    }
    EXPECT_EQ(shown, (QStringList{"Tipo de documento", "Serie", "Número", "Fecha de emisión",
                                  "Valor total del  comprobante pago"}));
    EXPECT_TRUE(heads->isVisible());
    EXPECT_GT(heads->height(), 0);
}

// A list of more payment vouchers than a grid fetches at a time is read
// whole: once shown, the dialog keeps no reading open on the database, and
// another program can write at once.
TEST_F(DialogsTest, AListOfManyVouchersKeepsNoReadingOpen) {
    exec(
        QStringLiteral("CREATE TABLE MANY (tip_cp TEXT, num_serie_cp TEXT, num_cp TEXT, "
                       "fec_emision_cp TEXT, mto_imp_cp REAL)"));
    for (int i = 0; i < 600; ++i)
        exec(QStringLiteral("INSERT INTO MANY VALUES ('01', 'F001', ?, '2013-03-01', 1)"),
             {QString::number(i)});
    header.gridSql = QStringLiteral("SELECT * FROM MANY");
    header.gridParams.clear();
    header.refreshGrid();
    auto* grid = dialog.findChild<QTableView*>(QStringLiteral("gridRet"));
    ASSERT_NE(grid, nullptr);
    // The full count is there without any scrolling, so no rows are left to be fetched later
    // through an open statement.
    EXPECT_EQ(grid->model()->rowCount(), 600);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db->path()).constData(), &other), SQLITE_OK);
    // With a rollback journal, an exclusive transaction cannot start while another connection
    // holds a read lock. This connection has no busy timeout, so a statement left open by the grid
    // would fail it at once instead of making it wait.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
        << "the grid keeps its reading open";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

// A list that cannot be read because the user stopped waiting for another
// program is no failure to report and go on from: the action ends there
// (the window tells it once), and the grid keeps what it showed.
TEST_F(DialogsTest, AListWhoseWaitIsGivenUpEndsTheAction) {
    // Stands in for the installed waiter as long as it lives. The member initialiser saves the
    // current waiter before the constructor body replaces it, and the destructor puts it back even
    // if the test returns early.
    struct GiveUp : platform::DatabaseWaiter {
        platform::DatabaseWaiter* previous = platform::databaseWaiter();
        GiveUp() { platform::setDatabaseWaiter(this); }
        ~GiveUp() override { platform::setDatabaseWaiter(previous); }
        platform::WaitAnswer waitOn(qint64, int) override { return platform::WaitAnswer::GiveUp; }
    } giveUp;
    header.gridSql = QStringLiteral("SELECT * FROM TMPF985PERDET");
    header.gridParams.clear();
    testsupport::ScriptedMessages boxes;
    testsupport::HeldDatabase other(db->path(), testsupport::HeldDatabase::kWrite, 400);
    // Without a lock really held, the refresh would meet no wait and the checks below would mean
    // nothing.
    ASSERT_TRUE(other.held());
    EXPECT_THROW(header.refreshGrid(), platform::DbWaitGivenUp);
    // The exception is the only signal from refreshGrid; a box shown here would tell the user
    // twice.
    EXPECT_EQ(boxes.count(), 0);
}

// Aceptar in the window while another program holds the database, the
// wait stopped at the first statement that waits and at the next: told
// once with the given-up text, no second notice, nothing written and the
// window open as typed. Once the other program has let go, the same click
// saves.
TEST_F(DialogsTest, AceptarStoppedWhileAnotherProgramHoldsTheDatabase) {
    paymentRow("P", kAgent, "0001", "00000007", 1, "0001", "00000001", "05/03/2013", "100.00");
    header.setFieldText("txtrucdes", kAgent);
    header.setFieldText("txtSerDes", "0001");
    header.setFieldText("txtNumDes", "00000007");
    header.setFieldText("MskFecEmiDes", "10/03/2013");
    header.setFieldText("txtImpRet", "12.50");
    // The values were set on the header, not typed, so the dialog is brought up to date before its
    // button is clicked.
    dialog.sync();
    for (int from : {1, 2}) {
        SCOPED_TRACE("held from statement " + std::to_string(from));
        testsupport::StoppedWaits waits;
        messages.clear();
        {
            // Lives only for the click: the inner block ends the hold before rows() queries the
            // same database below.
            testsupport::HeldFromStatement other(*db, from);
            QTest::mouseClick(dialog.button(3), Qt::LeftButton);
            // Shows that the click got as far as the chosen statement; if it had stopped earlier,
            // the empty table would prove nothing.
            EXPECT_TRUE(other.held());
        }
        EXPECT_EQ(waits.notices, 1);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt, platform::waitGivenUpText());
        EXPECT_EQ(rows("TMPF985PERCAB"), 0);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(edit("txtImpRet")->text(), QStringLiteral("12.50"));
        waits.settle();
    }
    messages.clear();
    QTest::mouseClick(dialog.button(3), Qt::LeftButton);
    EXPECT_EQ(prompts(), QStringList{"La información fue grabada satisfactoriamente. "});
    EXPECT_EQ(rows("TMPF985PERCAB"), 1);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DialogsTest, ThePaymentVoucherDialogTypesAndSaves) {
    header.setFieldText("txtrucdes", kAgent);
    header.setFieldText("txtSerDes", "0001");
    header.setFieldText("txtNumDes", "00000007");
    header.setFieldText("MskFecEmiDes", "10/03/2013");
    gbNuevoComprobante = true;
    PaymentVoucher voucher(header);
    ui::PaymentDialog pd(voucher);
    pd.load({});
    pd.show();
    QApplication::setActiveWindow(&pd);
    const int invoice = voucher.items.indexOf(voucher.items.filter("01").value(0));
    emit pd.tipo()->activated(invoice);
    EXPECT_EQ(voucher.text("lbltip").trimmed(), QStringLiteral("FACTURA"));
    auto* serie = pd.edit(PaymentVoucher::kSerie);
    serie->setFocus();
    QTest::keyClicks(serie, "12");
    auto* numero = pd.edit(PaymentVoucher::kNumero);
    // Each move to the next field leaves the previous one, and that is what fills it: series 12
    // becomes 0012, then number 123 becomes 00000123.
    numero->setFocus();
    EXPECT_EQ(serie->text(), QStringLiteral("0012"));
    QTest::keyClicks(numero, "123");
    auto* fecha = pd.edit(PaymentVoucher::kFecha);
    fecha->setFocus();
    EXPECT_EQ(numero->text(), QStringLiteral("00000123"));
    QTest::keyClicks(fecha, "05032013");
    auto* importe = pd.edit(PaymentVoucher::kImporte);
    importe->setFocus();
    QTest::keyClicks(importe, "1000.5");
    pd.button(0)->setFocus();
    EXPECT_EQ(importe->text(), QStringLiteral("1,000.50"));
    QTest::mouseClick(pd.button(0), Qt::LeftButton);
    // What is stored differs from what is shown: the type is 1 although the list entry was found
    // by 01, and the amount 1,000.50 is written without its comma.
    EXPECT_EQ(rowTexts("SELECT tip_cp, num_serie_cp, num_cp, fec_emision_cp, mto_imp_cp FROM "
                       "TMPF985PERDET"),
              QStringList{"1|0012|00000123|05/03/2013|1000.50"});
    EXPECT_EQ(serie->text(), QString()) << "cleared for the next one";
    EXPECT_FALSE(pd.tipo()->currentIndex() >= 0);
    dialog.sync();
    // Once the header has a payment voucher its RUC can no longer be edited; the dialog shows this
    // after sync.
    EXPECT_FALSE(edit("txtrucdes")->isEnabled());
    EXPECT_EQ(header.gridRows.size(), 1u);
}

}  // namespace
}  // namespace vouchers::testing
