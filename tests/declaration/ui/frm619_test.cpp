// The declaration form's window over a host installation made in code:
// what it shows of the model and what the user's actions do to it.
#include "declaration/ui/frm619.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "core/globals.h"
#include "core/status_panels.h"
#include "declaration/boxes/box_array.h"
#include "declaration/form_windows.h"
#include "host/host_rows.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "tests/core/core_fixture.h"
#include "tests/declaration/ui/ui_fixture.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/paste_routes.h"
#include "tests/support/scripted_messages.h"
#include "updater/updater.h"

namespace declaration {
namespace {

class Frm619Test : public testing::WindowTest {
public:
    static QLabel* label(Frm619& f, const char* name) {
        return qobject_cast<QLabel*>(f.control(QLatin1String(name)));
    }
};

TEST_F(Frm619Test, NewDeclarationShowsTheTaxpayerListAndEmptyTables) {
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "0985 MXR Zelmora - v 5.7");
    QComboBox* ruc = form->cmbRuc();
    EXPECT_TRUE(ruc->isVisibleTo(form.get()));
    EXPECT_EQ(ruc->count(), host::demoTaxpayers().size());
    EXPECT_EQ(ruc->currentIndex(), -1);
    EXPECT_FALSE(form->control("TxtNumRuc")->isVisibleTo(form.get()));
    EXPECT_EQ(label(*form, "lblNumTrab")->text(), "Total de trabajadores : 0");
    EXPECT_EQ(form->tabs1()->count(), 8);
    EXPECT_EQ(form->tabs1()->tabText(7), "Determinac. de la Deuda");
    EXPECT_FALSE(form->tabs1()->isTabEnabled(4));
    EXPECT_FALSE(form->tabs2()->isTabVisible(0));
    EXPECT_EQ(form->tabs2()->tabText(2), "Compras");
    EXPECT_EQ(panels.panel(core::StatusPanel::Formulario), "0985");
    for (const char* place : {"retenciones", "percepciones", "tercera", "suministros"}) {
        QWidget* w = form->listPlace(QLatin1String(place));
        ASSERT_NE(w, nullptr) << place;
        EXPECT_NE(w->layout(), nullptr) << place;
    }
    for (int n : kBoxNumbers) EXPECT_NE(form->box(n), nullptr) << n;
    // Unanswered questions show neither option.
    for (QRadioButton* r : form->options(form->model().answers.optRenta))
        EXPECT_FALSE(r->isChecked());
}

TEST_F(Frm619Test, TaxpayerPeriodAndAmountsReachTheModel) {
    auto form = open();
    QComboBox* ruc = form->cmbRuc();
    const int index = ruc->findText(QStringLiteral("20501234568"), Qt::MatchStartsWith);
    ASSERT_GE(index, 0);
    ruc->setCurrentIndex(index);
    emit ruc->activated(index);
    EXPECT_EQ(gsRuc, "20501234568");
    EXPECT_EQ(qobject_cast<QLineEdit*>(form->control("TxtRazon"))->text(),
              "COMERCIAL LOS ANDES S.A.C.");
    EXPECT_EQ(panels.panel(core::StatusPanel::Nombre), "COMERCIAL LOS ANDES S.A.C.");

    // Arrow keys do not change the taxpayer.
    QTest::keyClick(ruc, Qt::Key_Down);
    EXPECT_EQ(ruc->currentIndex(), index);

    QLineEdit* periodo = form->mkePeriodo();
    periodo->setFocus();
    periodo->setCursorPosition(0);
    QTest::keyClicks(periodo, QStringLiteral("032020"));
    EXPECT_EQ(gsPeriodo, "202003");
    EXPECT_EQ(panels.panel(core::StatusPanel::Periodo), "03/2020");
    EXPECT_EQ(label(*form, "lblNum(96)")->text(), "336");
    EXPECT_FALSE(form->box(169)->isEnabled());
    EXPECT_EQ(messages.count(), 0);

    // An amount typed in a box runs its cascade; the widgets follow.
    QLineEdit* b100 = form->box(100);
    b100->setFocus();
    QTest::keyClicks(b100, QStringLiteral("1000"));
    EXPECT_EQ(form->model().text(100), "1000");
    EXPECT_FALSE(form->model().Vacio(101));
    EXPECT_EQ(form->box(101)->text(), form->model().text(101));
    EXPECT_TRUE(form->model().state.bModificado);

    // A letter is refused by the box's key rule.
    QTest::keyClicks(b100, QStringLiteral("x"));
    EXPECT_EQ(form->model().text(100), "1000");

    // A question answered by a click; the pair stays non-exclusive.
    auto renta = form->options(form->model().answers.optRenta);
    ASSERT_EQ(renta.size(), 6);
    renta[renta::General]->click();
    EXPECT_TRUE(form->model().answers.optRenta.is(renta::General));
    renta[renta::Mype]->click();
    EXPECT_TRUE(form->model().answers.optRenta.is(renta::Mype));
    EXPECT_FALSE(renta[renta::General]->isChecked());
}

// A box takes from a paste or a drop only what its keys would let through:
// digits only. Shift+Insert empties the clipboard first, so nothing arrives
// by it.
TEST_F(Frm619Test, PastedTextIntoABoxPassesItsKeyRule) {
    auto form = newDeclaration(QStringLiteral("052024"));
    const struct {
        int box, tab, subTab;
        const char* text;
        const char* stored;  // what the box holds after the paste
    } cases[] = {
        {100, 1, 1, "-5x", ""},       {100, 1, 1, "1500", "1500"}, {100, 1, 1, "15 00", ""},
        {100, 1, 1, "(500)", ""},     {100, 1, 1, "1.5", ""},      {301, 2, -1, "-1", ""},
        {301, 2, -1, "2500", "2500"},
    };
    for (const auto& c : cases) {
        enter(*form, c.tab, c.subTab);
        QLineEdit* box = form->box(c.box);
        ASSERT_TRUE(box->isVisible() && box->isEnabled() && !box->isReadOnly()) << c.box;
        for (testsupport::Paste route : testsupport::pasteRoutes()) {
            form->model().setText(c.box, QString());
            box->setFocus();
            if (!testsupport::paste(box, route, QString::fromUtf8(c.text))) continue;
            const bool guarded = route == testsupport::Paste::ShiftInsert;
            EXPECT_EQ(form->model().text(c.box), guarded ? QString() : QString::fromUtf8(c.stored))
                << c.box << " " << c.text << " by " << testsupport::routeName(route);
            EXPECT_EQ(box->text(), form->model().text(c.box)) << c.box;
        }
    }
}

TEST_F(Frm619Test, SuspensionFieldsTypedReachTheModel) {
    auto form = open();
    auto* numero = qobject_cast<QLineEdit*>(form->control(QStringLiteral("txtNumeroRI")));
    auto* coef = qobject_cast<QLineEdit*>(form->control(QStringLiteral("txtcoefsus")));
    auto* fecha = qobject_cast<QLineEdit*>(form->control(QStringLiteral("mkefecnot")));
    ASSERT_TRUE(numero && coef && fecha);
    for (QLineEdit* e : {numero, coef, fecha}) {
        e->setEnabled(true);
        e->setReadOnly(false);
    }
    QTest::keyClicks(numero, QStringLiteral("0230012345"));
    QTest::keyClicks(coef, QStringLiteral("0.0150"));
    fecha->setFocus();
    fecha->setCursorPosition(0);
    QTest::keyClicks(fecha, QStringLiteral("21032013"));
    const ControlStates& c = form->model().controls;
    EXPECT_EQ(c.text(QStringLiteral("txtNumeroRI")), numero->text());
    EXPECT_FALSE(c.text(QStringLiteral("txtNumeroRI")).isEmpty());
    EXPECT_EQ(c.text(QStringLiteral("txtcoefsus")), coef->text());
    EXPECT_FALSE(c.text(QStringLiteral("txtcoefsus")).isEmpty());
    EXPECT_EQ(c.text(QStringLiteral("mkefecnot")), QStringLiteral("21/03/2013"));
}

TEST_F(Frm619Test, TabsRunTheirHandlerAndCodeSelectsTheWidgetTab) {
    auto form = open();
    form->model().hooks.ValIdent = [&](const QString&) {
        form->selectTab(TabStrip::SSTab1, 0);
        return false;
    };
    form->tabs1()->setCurrentIndex(2);
    EXPECT_EQ(form->tabs1()->currentIndex(), 0);
    EXPECT_EQ(form->logic().tab1(), 0);

    // The checks of tab 0 pass: the tab changes.
    form->model().hooks.ValIdent = nullptr;
    form->model().hooks.ValPreguntas = nullptr;
    form->tabs1()->setCurrentIndex(7);
    EXPECT_EQ(form->logic().tab1(), 7);
    EXPECT_EQ(form->vsVertical()->value(), 1);
    form->hScroll1()->setValue(2);
    EXPECT_EQ(label(*form, "eti(0)")->text(), "Renta");
}

// F1 reads the help context from the focused control up its parents.
TEST_F(Frm619Test, EnteredTabCarriesTheHelpContextThatF1Reads) {
    auto form = open();
    EXPECT_EQ(form->tabs1()->property("HelpContextID").toInt(), 1018);
    form->model().hooks.ValIdent = nullptr;
    form->model().hooks.ValPreguntas = nullptr;
    form->tabs1()->setCurrentIndex(7);
    EXPECT_EQ(form->tabs1()->property("HelpContextID").toInt(), 1016);
    form->tabs1()->setCurrentIndex(1);
    EXPECT_EQ(form->tabs1()->property("HelpContextID").toInt(), 1022);
}

// The income-tax frames are placed in twips; a font wider than the design's
// must not cut the last lines of their questions and notes.
TEST_F(Frm619Test, IncomeTaxFramesAreTallEnoughForTheirWrappedText) {
    auto form = open();
    for (const char* name :
         {"frmResolucion", "Frame99", "frmEstGanPer", "fraLimites", "fracoef", "frasuspen"}) {
        QWidget* frame = form->control(QLatin1String(name));
        ASSERT_NE(frame, nullptr) << name;
        ASSERT_NE(frame->layout(), nullptr) << name;
        EXPECT_GE(frame->height(), frame->layout()->totalHeightForWidth(frame->width())) << name;
    }
}

// Leaving the identification tab with no taxpayer chosen says so and puts
// the focus on the taxpayer list.
TEST_F(Frm619Test, AMissingTaxpayerTakesTheFocusToItsList) {
    auto form = open();
    form->activateWindow();
    QApplication::processEvents();
    form->options(form->model().answers.OptRectifica)[No]->setFocus();
    form->tabs1()->setCurrentIndex(1);
    ASSERT_GE(messages.count(), 1);
    EXPECT_EQ(messages.shown().first().prompt, "¡Debe seleccionar un Contribuyente!");
    EXPECT_EQ(QApplication::focusWidget(), form->cmbRuc());
}

TEST_F(Frm619Test, OrderNumberFieldsOfASentDeclaration) {
    giModo = 2;
    gbHistorico = true;
    gsPeriodo = QStringLiteral("200503");
    gsRuc = QStringLiteral("20501234568");
    gsRazonSocial = QStringLiteral("COMERCIAL LOS ANDES S.A.C.");
    auto form = open();
    EXPECT_EQ(form->cmdGrabar()->text(), "&Registrar Nro. Orden");
    EXPECT_TRUE(form->control("frmOrden")->isVisibleTo(form.get()));
    EXPECT_FALSE(form->control("cmdValidar")->isVisibleTo(form.get()));
    EXPECT_FALSE(form->box(100)->isEnabled());
    EXPECT_EQ(form->mkePeriodo()->displayText(), "03/2005");

    QLineEdit* orden = form->txtOrden();
    orden->setFocus();
    QTest::keyClicks(orden, QStringLiteral("12a3"));
    EXPECT_EQ(orden->text(), "123");
    QApplication::clipboard()->setText(QStringLiteral("999"));
    QTest::keyClick(orden, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "");
    EXPECT_EQ(orden->text(), "123");
}

TEST_F(Frm619Test, ClosingTheWindowAsksAsSalirDoes) {
    auto form = open();
    form->model().state.bModificado = true;
    messages.answer(platform::vbCancel);
    form->close();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt,
              "¿El formulario ha sido modificado, desea guardar los cambios?");
    messages.answer(platform::vbNo);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(panels.panel(core::StatusPanel::Formulario), "");
}

TEST_F(Frm619Test, EachShowingStartsFromAFreshModel) {
    {
        auto first = open();
        first->options(first->model().answers.optRenta)[renta::Especial]->click();
        first->model().TxtTasaVen.text = QStringLiteral("17.00");
    }
    auto second = open();
    EXPECT_FALSE(second->model().answers.optRenta.answered());
    EXPECT_TRUE(second->model().TxtTasaVen.text.isEmpty());
}

TEST_F(Frm619Test, WorkersGridShowsTheWorkingIssuers) {
    // The load empties the working tables; a worker added afterwards, as
    // the worker dialog adds one, shows when the grid runs its query again.
    auto form = open();
    insert(
        QStringLiteral("INSERT INTO TMPF985RDCAB (num_doc_ret, Tip_Retencion, tip_doc_ret, "
                       "Des_Pat, Des_Mat, Des_No1, Des_No2) VALUES "
                       "('40000001', 'R', 1, 'PEREZ', NULL, 'ANA', NULL)"));
    form->logic().workersChanged();
    QAbstractItemModel* m = form->grdDatos()->model();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->data(m->index(0, 8)).toString(), "PEREZ  ANA ");
}

TEST_F(Frm619Test, ANewWorkerShowsInItsColumnsAndInTheWorkerCount) {
    auto form = open();
    // The worker window stands in: it writes one issuer as the real one does.
    registerFormWindow(QStringLiteral("Frm61501"), [this](const WindowFields&) {
        insert(QStringLiteral(
            "INSERT INTO TMPF985RDCAB (num_doc_ret, Tip_Retencion, tip_doc_ret, Des_Pat, "
            "Des_Mat, Des_No1, Des_No2, ind_domicilio) VALUES "
            "('10408123459', 'R', 6, 'QUISPE', 'MAMANI', 'JUAN', NULL, '1')"));
        return QString();
    });
    qobject_cast<QPushButton*>(form->control("CmdNuevaRazon"))->click();
    EXPECT_EQ(label(*form, "lblNumTrab")->text(), "Total de trabajadores : 1");
    QAbstractItemModel* m = form->grdDatos()->model();
    ASSERT_EQ(m->rowCount(), 1);
    const QStringList expected{"10408123459", "R", "QUISPE", "MAMANI",
                               "JUAN",        "",  "1",      "QUISPE MAMANI JUAN "};
    QStringList shown;
    for (int c : {0, 1, 3, 4, 5, 6, 7, 8}) shown << m->data(m->index(0, c)).toString();
    EXPECT_EQ(shown, expected);
}

TEST_F(Frm619Test, TheSupplyFramesHoldWhatTheyShow) {
    // The special regime's frames sit at fixed places; each must give its
    // question, box or list at least the room its layout asks for.
    auto form = open();
    for (const char* name : {"fraSum1", "fraSum2", "fraSum3"}) {
        QWidget* frame = form->control(QLatin1String(name));
        ASSERT_NE(frame, nullptr) << name;
        const QSize need = frame->minimumSizeHint();
        EXPECT_GE(frame->height(), need.height()) << name;
        EXPECT_GE(frame->width(), need.width()) << name;
        EXPECT_LE(frame->geometry().right(), frame->parentWidget()->width()) << name;
    }
    EXPECT_EQ(form->findChildren<QLabel*>(QStringLiteral("lblNumSum")).size(), 1)
        << "one count under the supplies list";
}

// Tab leaves the workers' grid, and Enter presses every button of every
// tab that opens.
TEST_F(Frm619Test, TheKeyboardLeavesTheWorkersGridAndPressesEveryButton) {
    auto form = newDeclaration(QStringLiteral("122007"));
    for (const char* doc : {"10408123459", "10000000014"})
        insert(QStringLiteral("INSERT INTO TMPF985RDCAB (num_doc_ret, Tip_Retencion, "
                              "tip_doc_ret, Des_Pat, Des_Mat, Des_No1, Des_No2) VALUES "
                              "(?, 'R', 6, 'QUISPE', 'MAMANI', 'JUAN', NULL)"),
               {QString::fromLatin1(doc)});
    form->logic().workersChanged();
    enter(*form, 3);
    ASSERT_EQ(form->tabs1()->currentIndex(), 3);
    ASSERT_EQ(form->grdDatos()->model()->rowCount(), 2);
    QApplication::setActiveWindow(form.get());
    EXPECT_THAT(testsupport::gridsKeepingTheFocus(form.get()), ::testing::IsEmpty());
    for (int tab = 0; tab < form->tabs1()->count(); ++tab) {
        if (!form->tabs1()->isTabEnabled(tab)) continue;
        enter(*form, tab);
        SCOPED_TRACE(form->tabs1()->tabText(tab).toStdString());
        EXPECT_THAT(testsupport::buttonsDeafToEnter(form.get()), ::testing::IsEmpty());
    }
}

}  // namespace
}  // namespace declaration
