/*
 * Exercises the rates, bank and location lookup windows, the about box and the combo width
 * helpers. A fixture lends its database connection to the global goBaseDatos, and a test then puts
 * its rows, clock or global state in place before it makes a window, because the windows load as
 * they are constructed. Results are read back from the window's own widgets and from the globals
 * it writes, while message boxes are recorded for counting. The location tests extend that fixture
 * with stand-alone labels and a clean location state, since those globals outlive a single test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <functional>
#include <memory>

#include "core/globals.h"
#include "core/ui/combo_width.h"
#include "core/ui/lookup_bancos.h"
#include "core/ui/lookup_tasas.h"
#include "core/ui/lookup_ubigeo.h"
#include "core/ui/ubigeomxr.h"
#include "platform/clock.h"
#include "shell/about_box.h"
#include "tests/core/held_at_statement.h"
#include "tests/shell/installation_fixture.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/statement_fault.h"

namespace {

class Lookups : public ::testing::Test {
protected:
    // The global borrows the pointer; the fixture's installation stays the owner. A derived
    // fixture that overrides this must call it before it makes a window.
    void SetUp() override { goBaseDatos = install.db.get(); }
    // Runs before the fixture's members are destroyed, so the global never points at a closed
    // database. The null time replaces whatever date the test had set, which would otherwise carry
    // over into the next test.
    void TearDown() override {
        goBaseDatos = nullptr;
        platform::setNow(QDateTime());
    }
    // Adds one rate row whose key is the code, a "0", the starting month and day "01". Code 050802
    // from 200401 gives the Argumento 050802020040101, and the value 0.015 is stored as "0 0.015".
    void rate(const QString& numero, const QString& codigo, const QString& from,
              const QString& value) {
        install.exec(QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                                    "VALUES (?, ?, ?, '000')"),
                     {numero, codigo + QStringLiteral("0") + from + QStringLiteral("01"),
                      QStringLiteral("0 ") + value});
    }
    shelltest::Installation install;
    testsupport::ScriptedMessages boxes;
};

TEST(RatesWindow, PercentText) {
    // The rate times 100 with up to 15 significant digits, no trailing zeros.
    const struct {
        const char* rate;
        // Blanks around a number are ignored, and a blank rate gives empty text, not "0%".
        const char* shown;
    } cases[] = {{"0.18", "18%"},     {"0.015", "1.5%"}, {" 0.1 ", "10%"},
                 {"0.0025", "0.25%"}, {"", ""},          {"   ", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(FrmConsTasas::percentText(QString::fromLatin1(c.rate)),
                  QString::fromUtf8(c.shown))
            << c.rate;
}

// Rates that began in an earlier month still count: those of 200401 and 199801 are both shown for
// June 2004. The 18% of label 5 is not inserted here; it comes with the installation.
TEST_F(Lookups, RatesOfTheCurrentMonthBefore200412) {
    rate(QStringLiteral("804"), QStringLiteral("050802"), QStringLiteral("200401"),
         QStringLiteral("0.015"));
    rate(QStringLiteral("808"), QStringLiteral("010106"), QStringLiteral("199801"),
         QStringLiteral("0.04"));
    // The clock has to be set before the window is made, because the constructor takes the current
    // month from it.
    platform::setNow(QDateTime(QDate(2004, 6, 15), QTime(10, 0)));
    // A stale period, so that finding 200406 afterwards proves the constructor wrote it.
    gsPeriodo = QStringLiteral("199901");
    FrmConsTasas window;
    EXPECT_EQ(gsPeriodo, QStringLiteral("200406"));
    EXPECT_EQ(window.lblTasas(5)->text(), QStringLiteral("18%"));
    EXPECT_EQ(window.lblTasas(7)->text(), QStringLiteral("1.5%"));
    EXPECT_EQ(window.lblTasas(15)->text(), QStringLiteral("4%"));
    EXPECT_EQ(window.lblTasas(6)->text(), QString()) << "no IEV rate in force";
    EXPECT_EQ(window.lblTasas(4)->text(), QStringLiteral("Tributo"));
    EXPECT_EQ(window.lblTasas(2)->text(), QStringLiteral("   IES - Retenciones a Independientes"));
    EXPECT_LT(window.lblTasas(2)->y(), window.lblTasas(3)->y()) << "nothing moves";
}

// Uses the same rate row as the June 2004 test, so the date alone makes the difference: the rate
// is no longer shown and the rows below close the gap.
TEST_F(Lookups, FromDecember2004TheIesRowIsHidden) {
    rate(QStringLiteral("804"), QStringLiteral("050802"), QStringLiteral("200401"),
         QStringLiteral("0.015"));
    platform::setNow(QDateTime(QDate(2021, 3, 5), QTime(10, 0)));
    FrmConsTasas window;
    EXPECT_EQ(gsPeriodo, QStringLiteral("202103"));
    EXPECT_EQ(window.lblTasas(7)->text(), QString());
    // The third row takes over the exact rectangle of the second, caption and value alike (labels
    // 3 and 8 over 2 and 7).
    EXPECT_EQ(window.lblTasas(3)->geometry(), window.lblTasas(2)->geometry());
    EXPECT_EQ(window.lblTasas(8)->geometry(), window.lblTasas(7)->geometry());
    // Every row from the fourth moves up one place; the last place stays empty.
    EXPECT_EQ(window.lblTasas(10)->y(), qRound(1560 / 15.0));
    // 2280 / 15 is 152 pixels. Label 10, checked just before at 1560 / 15 = 104, now stands where
    // label 3 stands when nothing moves.
    EXPECT_EQ(window.lblTasas(14)->y(), qRound(2280 / 15.0));
}

// The date is that of the previous test but there is no IES rate row. The rows move up only when
// such a rate is found, so the late date by itself must leave label 3 at 104.
TEST_F(Lookups, WithoutIesRateNothingMoves) {
    platform::setNow(QDateTime(QDate(2021, 3, 5), QTime(10, 0)));
    FrmConsTasas window;
    EXPECT_EQ(window.lblTasas(7)->text(), QString());
    EXPECT_EQ(window.lblTasas(3)->y(), qRound(1560 / 15.0));
}

TEST_F(Lookups, BankListLeavesOutBankNone) {
    FrmConsultas window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Consulta de Bancos"));
    QSqlQueryModel* model = window.Dta1();
    // Stops the test on a wrong count, since the checks below read row 0 and would otherwise
    // report misleading failures.
    ASSERT_EQ(model->rowCount(), 5);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString code = model->data(model->index(row, 0)).toString();
        EXPECT_EQ(code.size(), 2);
        EXPECT_NE(code, QStringLiteral("00"));
    }
    // Trimmed so that padding in the stored description does not matter.
    EXPECT_EQ(model->data(model->index(0, 1)).toString().trimmed(),
              QStringLiteral("BANCO DE CREDITO DEL PERU"));
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Descripción"));
    EXPECT_TRUE(window.grdBancos()->isEnabled());
}

TEST_F(Lookups, BankListWithoutBanksStillCloses) {
    // The bank rows are those with Numero 004. They must go before the window is made, as its list
    // is loaded by then.
    install.exec(QStringLiteral("DELETE FROM PARAM WHERE Numero = '004'"));
    FrmConsultas window;
    window.show();
    // An empty list disables the grid, but the exit button must still work or the user could not
    // leave.
    EXPECT_FALSE(window.grdBancos()->isEnabled());
    window.CmdSalir()->click();
    EXPECT_FALSE(window.isVisible());
}

// The lookups and the about box are fixed dialogs: no control box, no
// minimize or maximize button, and a border that cannot be resized.
TEST_F(Lookups, FixedDialogsHaveNoControlBoxAndAFixedSize) {
    const struct {
        const char* name;
        // A factory, not a ready dialog: the constructors read the database, so each one runs in
        // its turn, after SetUp has set the connection.
        std::function<QDialog*()> make;
    } dialogs[] = {
        {"FrmConsTasas", [] { return new FrmConsTasas(); }},
        {"FrmConsultas", [] { return new FrmConsultas(); }},
        {"FrmUBIGEO", [] { return new FrmUBIGEO(UbigeoFormSide{}); }},
        {"frmAcercade", [] { return new frmAcercade(); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        std::unique_ptr<QDialog> dialog(d.make());
        dialog->show();
        // Lets the pending show and layout events run, so that the flags and sizes read below are
        // those of a dialog really on screen.
        QApplication::processEvents();
        const Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        // Modality is checked after show(), not exec(), so it has to come from the dialog itself;
        // show() also returns at once and lets the loop go on.
        EXPECT_TRUE(dialog->isModal());
        // Equal minimum and maximum sizes are how Qt expresses a window that cannot be resized.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "the border is fixed";
        dialog->hide();
    }
}

// The lookups and the about box: the bank list is left with Tab, and
// Enter presses every button.
TEST_F(Lookups, TheKeyboardLeavesEveryGridAndPressesEveryButton) {
    const std::function<QDialog*()> makers[] = {
        [] { return new FrmConsTasas(); }, [] { return new FrmConsultas(); },
        [] { return new FrmUBIGEO(UbigeoFormSide{}); }, [] { return new frmAcercade(); }};
    for (const auto& make : makers) {
        std::unique_ptr<QDialog> dialog(make());
        // The walk returns a list of faults, so a failure prints what went wrong next to the title
        // of the dialog concerned.
        EXPECT_THAT(testsupport::keyboardFaults(dialog.get()), ::testing::IsEmpty())
            << dialog->windowTitle().toStdString();
    }
}

// The flags are two blocks of ten. A 1 in places one to nine of the first block gives that place
// as the zone: 0000000010 is zone 9. The tenth place, or any of the tested places in the second
// block, gives zone 1 with the frontier set. The first block wins when both are marked, so
// 0010000000 1000000000 is zone 3 without frontier.
TEST(LocationZone, ZoneOfTheFlags) {
    const struct {
        const char* flags;
        int zona;
        bool frontera;
    } cases[] = {
        {"0000000000 0000000000", 0, false}, {"1000000000 0000000000", 1, false},
        {"0100000000 0000000000", 2, false}, {"0000000010 0000000000", 9, false},
        {"0000000001 0000000000", 1, true},  {"0000000000 1000000000", 1, true},
        {"0000000000 0001000000", 1, true},  {"0010000000 1000000000", 3, false},
    };
    for (const auto& c : cases) {
        // Both outputs start with a value the case does not expect, so a result that zoneOf leaves
        // unwritten fails the test.
        int zona = -1;
        bool frontera = !c.frontera;
        FrmUBIGEO::zoneOf(QString::fromLatin1(c.flags), zona, frontera);
        EXPECT_EQ(zona, c.zona) << c.flags;
        EXPECT_EQ(frontera, c.frontera) << c.flags;
    }
}

// Stands in for the form that opens the location window. The form side holds plain pointers to the
// labels below, which is sound because a test's windows are locals and go before the fixture does.
class LocationWindow : public Lookups {
protected:
    void SetUp() override {
        Lookups::SetUp();
        // Labels start enabled in Qt; they are disabled here so that an accepted location can be
        // seen to enable them.
        for (QLabel* l : {&label4, &label38, &label39, &label40}) l->setEnabled(false);
        form.lblZona = &zona;
        form.Label4 = &label4;
        form.Label38 = &label38;
        form.Label39 = &label39;
        form.Label40 = &label40;
        // The inherited TearDown does not touch these globals, so what an earlier test accepted is
        // cleared here.
        gsUbigeo.clear();
        gsDesUbigeo.clear();
        gyZona = 0;
        gbFrontera = false;
    }
    QLabel zona, label4, label38, label39, label40;
    UbigeoFormSide form;
};

TEST_F(LocationWindow, AcceptedDistrictsSetTheLocationState) {
    const struct {
        const char* code;
        const char* description;
        int zona;
        bool frontera;
    } cases[] = {
        {"230101", "TACNA-TACNA-TACNA", 1, true},  // frontier block only
        {"160101", "LORETO-MAYNAS-IQUITOS", 2, false},
        {"150101", "LIMA-LIMA-LIMA", 0, false},  // no flag at all
    };
    // State carries over from case to case on purpose: Iquitos must clear the frontier flag that
    // Tacna set, and Lima must write zone 0 over Iquitos's 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        FrmUBIGEO window(form);
        window.UbigeoMXR1()->setCodigoubigeo(QString::fromLatin1(c.code));
        window.CmdAceptar()->click();
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_EQ(gsUbigeo, QString::fromLatin1(c.code));
        EXPECT_EQ(gsDesUbigeo, QString::fromLatin1(c.description));
        EXPECT_EQ(gyZona, c.zona);
        EXPECT_EQ(gbFrontera, c.frontera);
        // The zone is written with a leading blank, so zone 2 reads " 2".
        EXPECT_EQ(zona.text(), QStringLiteral(" %1").arg(c.zona));
        EXPECT_TRUE(label4.isEnabled() && label38.isEnabled() && label39.isEnabled() &&
                    label40.isEnabled());
    }
    // An accepted district is taken silently.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(LocationWindow, OpensOnTheCurrentLocationWithTheRegimeSettings) {
    gsUbigeo = QStringLiteral("150101");
    form.amazonia = true;
    FrmUBIGEO amazon(form);
    EXPECT_EQ(amazon.UbigeoMXR1()->codigoubigeo(), QStringLiteral("150101"));
    // The description is filled in by opening the window on a known code, without Aceptar being
    // pressed.
    EXPECT_EQ(gsDesUbigeo, QStringLiteral("LIMA-LIMA-LIMA"));
    EXPECT_EQ(amazon.UbigeoMXR1()->regionamazonia, QStringLiteral("1100000000"));
    EXPECT_EQ(amazon.UbigeoMXR1()->selamazonia, QStringLiteral("A"));
    // The second window is made after the change and must follow it: the frontier settings are
    // filled and the amazon region is all zeros.
    form.amazonia = false;
    FrmUBIGEO other(form);
    EXPECT_EQ(other.UbigeoMXR1()->zonafrontera, QStringLiteral("1000000000"));
    EXPECT_EQ(other.UbigeoMXR1()->selfrontera, QStringLiteral("A"));
    EXPECT_EQ(other.UbigeoMXR1()->regionamazonia, QStringLiteral("0000000000"));
}

TEST_F(LocationWindow, NoDistrictChosenIsRefusedAndCancelKeepsTheState) {
    FrmUBIGEO window(form);
    EXPECT_EQ(window.UbigeoMXR1()->codigoubigeo(), QString());
    window.CmdAceptar()->click();
    // Needs to stop here when no box came, because last() is read next.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt,
              QStringLiteral("No ha determinado correctamente la ubicación geográfica"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Error"));
    EXPECT_EQ(boxes.last().icon(), platform::vbCritical);
    // A refusal leaves the window open for another try, so Aceptar must not have ended it as
    // accepted.
    EXPECT_NE(window.result(), QDialog::Accepted);
    window.CmdCancelar()->click();
    EXPECT_EQ(gsUbigeo, QString());
    EXPECT_EQ(zona.text(), QString());
    EXPECT_FALSE(label4.isEnabled()) << "the form's labels stay as they were";
}

// The location window's choices and Aceptar, stopped while they wait for
// another program or meeting a statement that fails: told once, the
// given-up text for a stop, and the window and the location state as they
// were. A load that cannot read the lists is its opener's to tell: the
// window says nothing of it and is not made.
TEST_F(LocationWindow, AChoiceOrAceptarThatCannotReadIsToldOnceAndChangesNothing) {
    // Opening on a complete location fills the three lists. Province 1605 can be found only
    // because department 16 is already chosen.
    gsUbigeo = QStringLiteral("160101");
    const struct {
        const char* name;
        std::function<void(FrmUBIGEO&)> act;
    } actions[] = {
        {"a department chosen",
         [](FrmUBIGEO& w) {
             QComboBox* c = w.UbigeoMXR1()->departamentoCombo();
             c->setCurrentIndex(c->findData(QStringLiteral("15")));
         }},
        {"a province chosen",
         [](FrmUBIGEO& w) {
             QComboBox* c = w.UbigeoMXR1()->provinciaCombo();
             c->setCurrentIndex(c->findData(QStringLiteral("1605")));
         }},
        {"Aceptar", [](FrmUBIGEO& w) { w.CmdAceptar()->click(); }},
    };
    // A snapshot of what an action could alter. The item count goes with the index because a list
    // refilled halfway may keep its index and still differ.
    auto state = [&](FrmUBIGEO& w) {
        QStringList s;
        for (QComboBox* c : {w.UbigeoMXR1()->departamentoCombo(), w.UbigeoMXR1()->provinciaCombo(),
                             w.UbigeoMXR1()->distritoCombo()})
            s << QStringLiteral("%1/%2").arg(c->currentIndex()).arg(c->count());
        s << gsUbigeo << gsDesUbigeo << QString::number(gyZona) << zona.text()
          << QString::number(label4.isEnabled()) << QString::number(w.result());
        return s;
    };
    for (const auto& a : actions) {
        for (const bool stop : {true, false}) {
            SCOPED_TRACE(std::string(a.name) + (stop ? " stopped" : " failing"));
            FrmUBIGEO window(form);
            // Taken after the window is made, since opening it writes the description, and before
            // the disturbance starts.
            const QStringList before = state(window);
            boxes.clear();
            coretest::StoppingUser user;
            bool met = false;
            if (stop) {
                // Made after the window, so statement 1 is the first that the action runs and not
                // one of the window's own load.
                coretest::HoldAtStatement other(install.db->handle(), install.db->path(), 1);
                a.act(window);
                // Has to be read while the hold still exists; it ends with this block.
                met = other.held();
            } else {
                testsupport::StatementFault fault(install.db->handle(), 1);
                a.act(window);
                met = fault.fired();
            }
            // Without this check an action that ran no statement would pass as one that changed
            // nothing.
            ASSERT_TRUE(met);
            // A statement that simply fails waits for nobody, so no waiting notice appears.
            EXPECT_EQ(user.notices, stop ? 1 : 0);
            ASSERT_EQ(boxes.count(), 1);
            if (stop) EXPECT_EQ(boxes.last().prompt, platform::waitGivenUpText());
            EXPECT_EQ(state(window), before);
        }
    }
    for (const bool stop : {true, false}) {
        boxes.clear();
        coretest::StoppingUser user;
        if (stop) {
            coretest::HoldAtStatement other(install.db->handle(), install.db->path(), 1);
            // The exception leaves the constructor, so no window exists afterwards. A stopped wait
            // and a failed statement arrive as different types, which lets the opener tell them
            // apart.
            EXPECT_THROW(FrmUBIGEO window(form), platform::DbWaitGivenUp);
        } else {
            testsupport::StatementFault fault(install.db->handle(), 1);
            EXPECT_THROW(FrmUBIGEO window(form), platform::DbError);
        }
        EXPECT_EQ(boxes.count(), 0);
    }
}

TEST(ComboWidth, DropDownByAverageCharacterWidth) {
    QWidget form;
    QComboBox combo(&form);
    // Expected widths are multiples of this measured letter width, so they hold for whatever font
    // is in use. A width of zero would make the comparisons below meaningless.
    const int letter = AnchoLetra(&form);
    ASSERT_GT(letter, 0);

    AjustaAnchoCombo(&form, &combo);
    EXPECT_EQ(droppedWidth(&combo), letter * -2) << "no items: below zero";
    combo.addItems({QStringLiteral("ab"), QStringLiteral("20100066603 EMPRESA DEMO S.A.C."),
                    QStringLiteral("x")});
    AjustaAnchoCombo(&form, &combo);
    // The longest item sets the width wherever it stands in the list: the middle one has 31
    // characters, less 2, which gives 29 letters.
    EXPECT_EQ(droppedWidth(&combo), letter * (31 - 2));
    // A given count replaces the longest item but loses the same 2: 40 gives 38.
    FijaAnchoCombo(&form, &combo, 40);
    EXPECT_EQ(droppedWidth(&combo), letter * 38);
    EXPECT_GE(combo.view()->minimumWidth(), letter * 38);
    QComboBox two(&form);
    two.addItem(QStringLiteral("ab"));
    AjustaAnchoCombo(&form, &two);
    // Two characters less 2 leave exactly zero, the boundary between the negative width of an
    // empty list and a usable one.
    EXPECT_EQ(droppedWidth(&two), 0);
}

}  // namespace
