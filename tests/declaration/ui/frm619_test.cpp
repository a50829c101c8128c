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
#include <QTimer>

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

    // A sent declaration of the demo taxpayer, opened from its history copy.
    std::unique_ptr<Frm619> openSent() {
        giModo = 2;
        gbHistorico = true;
        gsPeriodo = QStringLiteral("200503");
        gsRuc = QStringLiteral("20501234568");
        gsRazonSocial = QStringLiteral("COMERCIAL LOS ANDES S.A.C.");
        return open();
    }

    struct Pasted {
        const char* field;
        const char* pasted;
        const char* stored;  // what the field shows and the model holds
    };
    // Each text pasted into its emptied field by Ctrl+V and by the middle
    // button.
    template <size_t N>
    static void expectPastes(Frm619& form, const Pasted (&cases)[N]) {
        for (const Pasted& c : cases) {
            auto* field = qobject_cast<QLineEdit*>(form.control(QLatin1String(c.field)));
            ASSERT_TRUE(field && field->isEnabled() && field->isVisible()) << c.field;
            for (const testsupport::Paste route :
                 {testsupport::Paste::CtrlV, testsupport::Paste::MiddleButton}) {
                testsupport::emptyField(field);
                if (!testsupport::paste(field, route, QString::fromLatin1(c.pasted))) continue;
                EXPECT_EQ(form.model().controls.text(QLatin1String(c.field)),
                          QString::fromLatin1(c.stored))
                    << c.field << " " << c.pasted << " by " << testsupport::routeName(route);
                EXPECT_EQ(field->text(), QString::fromLatin1(c.stored)) << c.field;
            }
        }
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
    struct Case {
        int box, tab, subTab;
        const char* text;
        const char* stored;  // what the box holds after the paste
    };
    const auto check = [](Frm619& form, const Case& c) {
        enter(form, c.tab, c.subTab);
        QLineEdit* box = form.box(c.box);
        ASSERT_TRUE(box->isVisible() && box->isEnabled() && !box->isReadOnly()) << c.box;
        for (testsupport::Paste route : testsupport::pasteRoutes()) {
            form.model().setText(c.box, QString());
            // The box takes the focus as on a screen: its entry width is set.
            QApplication::setActiveWindow(&form);
            box->setFocus();
            ASSERT_TRUE(box->hasFocus()) << c.box;
            if (!testsupport::paste(box, route, QString::fromUtf8(c.text))) continue;
            const bool guarded = route == testsupport::Paste::ShiftInsert;
            EXPECT_EQ(form.model().text(c.box), guarded ? QString() : QString::fromUtf8(c.stored))
                << c.box << " " << c.text << " by " << testsupport::routeName(route);
            EXPECT_EQ(box->text(), form.model().text(c.box)) << c.box;
        }
    };
    {
        auto form = newDeclaration(QStringLiteral("052024"));
        for (const Case& c : {Case{100, 1, 1, "-5x", ""}, Case{100, 1, 1, "1500", "1500"},
                              Case{100, 1, 1, "15 00", ""}, Case{100, 1, 1, "(500)", ""},
                              Case{100, 1, 1, "1.5", ""}, Case{301, 2, -1, "-1", ""},
                              Case{301, 2, -1, "2500", "2500"},
                              // Wider than the box's entry width: refused, not cut to a
                              // number ten times smaller.
                              Case{105, 1, 1, "1234567890123", ""},
                              Case{105, 1, 1, "123456789012", "123456789012"}})
            check(*form, c);
    }
    // The special regime's area, 9 wide.
    auto form = newDeclaration(QStringLiteral("062005"), renta::Especial);
    for (const Case& c :
         {Case{516, 2, -1, "123456789012345", ""}, Case{516, 2, -1, "123456.50", "123456.50"}})
        check(*form, c);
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

// With an approved suspension, the resolution's number takes digits and its
// coefficient digits and points, pasted as typed: a paste their keys would
// not type whole stores nothing.
TEST_F(Frm619Test, SuspensionFieldsTakeAPasteOnlyByTheirKeys) {
    auto form = newDeclaration(QStringLiteral("052024"));
    enter(*form, 2);
    answer(*form, form->model().answers.OptResSusRenta, Si);
    const Pasted cases[] = {
        {"txtNumeroRI", "12a", ""},
        {"txtNumeroRI", "-5x", ""},
        {"txtNumeroRI", "1,234.56", ""},
        {"txtNumeroRI", "12.5", ""},
        {"txtNumeroRI", "0230012345", "0230012345"},
        {"txtcoefsus", "12a", ""},
        {"txtcoefsus", "-5x", ""},
        {"txtcoefsus", "1,234.56", ""},
        {"txtcoefsus", "12.5", "12.5"},
    };
    expectPastes(*form, cases);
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
    auto form = openSent();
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

    // Pasted, the number and its check characters take digits only, whole
    // or not at all: letters would pass as check characters of value 0.
    const Pasted pastes[] = {
        {"txtOrden", "ABCDEFGH", ""},
        {"txtOrden", "-5", ""},
        {"txtOrden", "12345678", "12345678"},
        {"txtVerifica", "-5", ""},
        {"txtVerifica", "1a", ""},
        {"txtVerifica", "123", ""},
        {"txtVerifica", "12", "12"},
    };
    expectPastes(*form, pastes);
}

// Every field of the form that takes typing, on every tab of a new
// declaration and in a sent one, by every route a text comes in one piece:
// what arrives is what the keys give, or nothing.
TEST_F(Frm619Test, PastedTextPassesEveryFormFieldsKeys) {
    // The assistants and lists that a box's keys open close at once.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            w->done(QDialog::Rejected);
    });
    closer.start(0);
    const auto walk = [](Frm619& form, const QString& where) {
        SCOPED_TRACE(where.toStdString());
        QApplication::setActiveWindow(&form);
        EXPECT_THAT(testsupport::pastesUnlikeTyping(&form), ::testing::IsEmpty());
    };
    {
        // The period's probes would change the declaration's period: a form
        // of its own.
        auto form = open();
        walk(*form, QStringLiteral("the identification"));
    }
    // Every tab of a declaration of today, with an approved suspension, and
    // of one of the special regime before 2008, with the fee receipts' tab.
    for (const auto& [period, regime] :
         {std::pair{"052024", renta::General}, std::pair{"062005", renta::Especial}}) {
        auto form = newDeclaration(QString::fromLatin1(period), regime);
        if (regime == renta::General) {
            enter(*form, 2);
            answer(*form, form->model().answers.OptResSusRenta, Si);
        }
        for (int tab = 1; tab < form->tabs1()->count(); ++tab) {
            if (!form->tabs1()->isTabEnabled(tab)) continue;
            enter(*form, tab);
            const bool inner = form->tabs1()->currentWidget()->isAncestorOf(form->tabs2());
            for (int sub = 0; sub < (inner ? form->tabs2()->count() : 1); ++sub) {
                if (inner && !form->tabs2()->isTabVisible(sub)) continue;
                if (inner) enter(*form, tab, sub);
                walk(*form, QStringLiteral("%1, tab %2.%3").arg(period).arg(tab).arg(sub));
            }
        }
    }
    {
        // A taxpayer with an agreement: its rates.
        insert(
            QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                           "VALUES ('972', '20501234568', ' 10.00   10.00', 1)"));
        auto form = newDeclaration(QStringLiteral("052024"));
        enter(*form, 1, 0);
        walk(*form, QStringLiteral("the agreement's rates"));
    }
    walk(*openSent(), QStringLiteral("a sent declaration"));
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

}  // namespace
}  // namespace declaration
