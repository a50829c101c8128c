// The catalogue's windows offscreen: the chooser, the sent list and the
// recovery window, with a recording stand-in for the declaration form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "core/conexion.h"
#include "core/ui/window_action.h"
#include "platform/ui/database_wait.h"
#include "shell/catalogue.h"
#include "shell/catalogue_windows.h"
#include "shell/help.h"
#include "shell/main_window.h"
#include "shell/window_registry.h"
#include "tests/core/held_at_statement.h"
#include "tests/shell/catalogue_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/held_database.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/statement_fault.h"
#include "tests/support/user_input.h"

namespace {

// The engine's file layer that a test can fill up, under every database
// these tests open.
[[maybe_unused]] const bool kFullDiskShim = (testsupport::FullDisk::install(), true);

using namespace platform;
using core::StatusPanel;
using shelltest::kRucAdminA;
using shelltest::kRucAdminB;
using shelltest::kRucContador;

class CatalogueGui : public shelltest::CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        gbEnviadas = false;
        gbRecuperar = false;
        gbHistorico = false;
        giModo = 0;
        gsOpcion = QStringLiteral("Abrir");
        // The declaration form: records what it was opened with, runs the
        // test's action, and in open mode 2 calls back as its unload does.
        shell::registerWindow(QStringLiteral("Frm619"), [this](QWidget* parent) {
            formOpenings << gsRuc + QLatin1Char('/') + gsPeriodo + QLatin1Char('/') + gsCorrel;
            openerEnabledDuringForm = parent->isEnabled();
            {
                QDialog form(parent);  // as the real form is made
                formUsable = form.isEnabled();
            }
            modeDuringForm = giModo;
            historicoDuringForm = gbHistorico;
            if (whileFormOpen) whileFormOpen();
            if (giModo == 2) shell::declarationFormClosed();
        });
    }
    void TearDown() override {
        shell::unregisterWindow(QStringLiteral("Frm619"));
        CatalogueTest::TearDown();
    }

    void taxpayer(const QString& ruc, const QString& user) {
        install.exec(
            "INSERT INTO CONT (Tip_doc_d, Doc_id_d, Nombre, Usuario) "
            "VALUES (6, ?, 'NUEVO CONTRIBUYENTE S.A.', ?)",
            {ruc, user});
    }
    static QStringList column(const shell::CatalogueModel* model, int column) {
        QStringList values;
        for (int r = 0; r < model->rowCount(); ++r)
            values << model->data(model->index(r, column)).toString();
        return values;
    }
    static void doubleClickRow(QTableView* grid, int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        // As a user does it: a click, then the second press of the double click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    QStringList formOpenings;
    bool openerEnabledDuringForm = true;
    bool formUsable = false;
    int modeDuringForm = -1;
    bool historicoDuringForm = false;
    std::function<void()> whileFormOpen;
};

// ---- The chooser -----------------------------------------------------------------

TEST_F(CatalogueGui, ChooserListsEveryTaxpayerOnlyForAUserOfKindZero) {
    saved(kRucAdminA, "202401");
    saved(kRucContador, "202401");
    sent(kRucAdminB, "202401", "001");
    sent(kRucContador, "202401", "001");
    struct Case {
        const char* user;
        QStringList saved, sent;
    };
    const Case cases[] = {
        {"ADMIN", {kRucAdminA, kRucContador}, {kRucAdminB, kRucContador}},
        {"CONTADOR", {kRucContador}, {kRucContador}},
        {"NOBODY", {}, {}},  // no CLAVES row: only the user's own taxpayers
    };
    for (const Case& c : cases) {
        gsSysUser = QString::fromLatin1(c.user);
        for (bool enviadas : {false, true}) {
            gbEnviadas = enviadas;
            FrmAbrirForm chooser(QStringLiteral("Abrir"));
            EXPECT_EQ(column(chooser.Dta1(), shell::kChRuc), enviadas ? c.sent : c.saved)
                << c.user << " enviadas " << enviadas;
            EXPECT_EQ(chooser.GrdContrib()->isEnabled(), !(enviadas ? c.sent : c.saved).isEmpty());
        }
    }
}

TEST_F(CatalogueGui, SavedListIsByDocumentThenLatestPeriodAndActivationWritesTheStatusBar) {
    saved(kRucAdminB, "202311", 9);
    saved(kRucAdminA, "202312", 1);
    saved(kRucAdminA, "202401", 0);
    FrmAbrirForm chooser(QStringLiteral("Abrir"));
    EXPECT_EQ(chooser.windowTitle(), "Modificar Formulario");
    EXPECT_EQ(chooser.Label1()->text(), "Seleccione la Declaración  que desea modificar :");
    EXPECT_EQ(chooser.cmdOpciones(0)->text(), "&Modificar");
    EXPECT_EQ(chooser.fradecreg()->title(), "Declaraciones Registradas");
    EXPECT_EQ(chooser.property(shell::kHelpContextProperty).toInt(), 1014);
    EXPECT_EQ(column(chooser.Dta1(), shell::kChRuc),
              QStringList({kRucAdminA, kRucAdminA, kRucAdminB}));
    EXPECT_EQ(column(chooser.Dta1(), shell::kChPeriodo),
              QStringList({"01/2024", "12/2023", "11/2023"}));
    for (int c = 0; c < shell::kChColumnCount; ++c)
        EXPECT_EQ(chooser.GrdContrib()->isColumnHidden(c), c > shell::kChEstado) << c;
    // Three states, three pictures.
    const auto icon = [&](int row) {
        return chooser.Dta1()
            ->data(chooser.Dta1()->index(row, shell::kChEstado), Qt::DecorationRole)
            .value<QIcon>()
            .cacheKey();
    };
    EXPECT_NE(icon(0), icon(1));
    EXPECT_NE(icon(1), icon(2));
    EXPECT_NE(icon(0), icon(2));

    chooser.show();
    EXPECT_EQ(panels.panel(StatusPanel::Documento), kRucAdminA);
    EXPECT_EQ(panels.panel(StatusPanel::Periodo), "01/2024");
    EXPECT_EQ(panels.panel(StatusPanel::Formulario), "0985");
    EXPECT_EQ(panels.panel(StatusPanel::Nombre), "COMERCIAL LOS ANDES S.A.C.");
    chooser.GrdContrib()->selectRow(2);
    EXPECT_EQ(gsRuc, kRucAdminB);
    EXPECT_EQ(gsPeriodo, "202311");
    EXPECT_EQ(panels.panel(StatusPanel::Periodo), "11/2023");
}

TEST_F(CatalogueGui, SentChooserListsOnlyStateOneByDocument) {
    gbEnviadas = true;
    sent(kRucAdminB, "202401", "001");
    sent(kRucAdminA, "202401", "001", 0);
    sent(kRucAdminA, "202312", "002");
    FrmAbrirForm chooser(QStringLiteral("Abrir"));
    EXPECT_EQ(chooser.fradecreg()->title(), "Declaraciones Enviadas");
    EXPECT_EQ(chooser.property(shell::kHelpContextProperty).toInt(), 1013);
    EXPECT_EQ(column(chooser.Dta1(), shell::kChRuc), QStringList({kRucAdminA, kRucAdminB}));
    EXPECT_EQ(column(chooser.Dta1(), shell::kChCorrel), QStringList({"002", "001"}));
    EXPECT_EQ(column(chooser.Dta1(), shell::kChFecEnv), QStringList({"16/02/2024", "16/02/2024"}));
    for (int c = 0; c < shell::kChColumnCount; ++c)
        EXPECT_EQ(chooser.GrdContrib()->isColumnHidden(c),
                  c == shell::kChEstado || c == shell::kChOrden)
            << c;
}

// Every shown column holds its caption as the header draws it (bold while
// the selected row touches it), in the saved and sent choosers and in the
// sent list.
TEST_F(CatalogueGui, ColumnsHoldTheirCaptionsAsDrawn) {
    sent(kRucAdminA, "202401", "001");
    saved(kRucAdminA, "202312");
    auto check = [](QWidget* window, QTableView* grid) {
        window->show();
        const QHeaderView* header = grid->horizontalHeader();
        QFont bold = header->font();
        bold.setBold(true);
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->isColumnHidden(c)) continue;
            const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_LE(QFontMetrics(bold).horizontalAdvance(caption) + 2 * margin,
                      header->sectionSize(c))
                << window->objectName().toStdString() << " " << caption.toStdString();
        }
    };
    for (bool enviadas : {false, true}) {
        gbEnviadas = enviadas;
        FrmAbrirForm chooser(QStringLiteral("Abrir"));
        check(&chooser, chooser.GrdContrib());
    }
    giModo = 2;
    FrmContAbrirEnv list;
    check(&list, list.grdContrib());
}

// The sent list shows each taxpayer's name whole, however little room the
// other columns leave it.
TEST_F(CatalogueGui, TheSentListShowsEveryNameWhole) {
    for (const QString& ruc : {kRucAdminA, kRucAdminB, kRucContador}) sent(ruc, "202401", "001");
    giModo = 2;
    FrmContAbrirEnv list;
    list.show();
    QTableView* grid = list.grdContrib();
    ASSERT_EQ(grid->model()->rowCount(), 3);
    const QFontMetrics fm(grid->font());
    for (int r = 0; r < 3; ++r) {
        const QString name = grid->model()->index(r, shell::kEnvNombre).data().toString();
        EXPECT_LE(fm.horizontalAdvance(name) + 6, grid->columnWidth(shell::kEnvNombre))
            << name.toStdString();
    }
}

// The lists of declarations: Tab leaves their grids, Enter presses their
// buttons.
TEST_F(CatalogueGui, TheKeyboardLeavesEveryGridAndPressesEveryButton) {
    sent(kRucAdminA, "202401", "001");
    sent(kRucAdminB, "202401", "001");
    saved(kRucAdminA, "202312");
    saved(kRucAdminB, "202312");
    const auto check = [](QWidget& w) {
        EXPECT_THAT(testsupport::keyboardFaults(&w), ::testing::IsEmpty())
            << w.windowTitle().toStdString();
    };
    for (bool enviadas : {false, true}) {
        gbEnviadas = enviadas;
        FrmAbrirForm chooser(QStringLiteral("Abrir"));
        check(chooser);
    }
    giModo = 2;
    for (bool recuperar : {false, true}) {
        gbRecuperar = recuperar;
        FrmContAbrirEnv list;
        check(list);
    }
    FrmRecuperar recovery({kRucAdminA, "X", "", "", "001"});
    check(recovery);
}

TEST_F(CatalogueGui, AfterTheFormClosesTheSamePositionIsCurrentAgain) {
    saved(kRucAdminA, "202401");
    saved(kRucAdminB, "202401");
    saved(kRucContador, "202401");
    FrmAbrirForm chooser(QStringLiteral("Abrir"));
    chooser.show();
    chooser.GrdContrib()->selectRow(1);
    // Meanwhile a declaration that sorts first is saved.
    whileFormOpen = [&] {
        taxpayer("20100000001", "ADMIN");
        saved("20100000001", "202401");
    };
    QTest::mouseClick(chooser.cmdOpciones(0), Qt::LeftButton);
    ASSERT_EQ(formOpenings, QStringList({kRucAdminB + "/202401/"}));
    EXPECT_EQ(modeDuringForm, 2);
    EXPECT_FALSE(openerEnabledDuringForm);
    EXPECT_TRUE(formUsable) << "the form over a disabled chooser takes input";
    EXPECT_TRUE(chooser.isEnabled());
    EXPECT_EQ(chooser.Dta1()->rowCount(), 4);
    EXPECT_EQ(chooser.currentRow(), 1);
    EXPECT_EQ(gsRuc, kRucAdminA) << "another declaration now stands at the position";
    EXPECT_EQ(panels.panel(StatusPanel::Documento), kRucAdminA);

    // A double click is button 0.
    whileFormOpen = nullptr;
    doubleClickRow(chooser.GrdContrib(), 2);
    EXPECT_EQ(formOpenings.size(), 2);
    EXPECT_EQ(formOpenings.last(), kRucAdminB + "/202401/");
}

// The form, opened from the chooser over it, has the keyboard and is
// closed: the chooser has the keyboard again, also where the window system
// gives it to none.
TEST_F(CatalogueGui, TheChooserHasTheKeyboardAgainOnceTheFormIsClosed) {
    saved(kRucAdminA, "202401");
    FrmAbrirForm chooser(QStringLiteral("Modificar"));
    chooser.show();
    chooser.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
    bool formActive = false;
    whileFormOpen = [&] {
        QDialog form(&chooser);
        form.show();
        form.activateWindow();
        formActive = QTest::qWaitForWindowActive(&form);
    };
    QTest::mouseClick(chooser.cmdOpciones(0), Qt::LeftButton);
    ASSERT_EQ(formOpenings.size(), 1);
    EXPECT_TRUE(formActive);
    EXPECT_EQ(QApplication::activeWindow(), &chooser);
}

// The recovery of a sent declaration, opened over the sent list and closed
// with Salir's letter (Alt+S) as a keyboard gives it: the list, enabled
// again, has the keyboard, also where the window system gives it to none.
TEST_F(CatalogueGui, TheSentListHasTheKeyboardAgainOnceTheRecoveryIsClosed) {
    giModo = 2;
    gbRecuperar = true;
    gbHistorico = true;
    sent(kRucAdminA, "202401", "001", 1, "ORD-1");
    FrmContAbrirEnv list;
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    // Salir's letter once the recovery has the keyboard (or, failing that,
    // the window closed after a while).
    int tries = 0;
    testsupport::After salir(10, {});
    salir.f = [&] {
        auto* recovery = list.findChild<FrmRecuperar*>();
        if (recovery && recovery->isActiveWindow()) {
            testsupport::chord(recovery->windowHandle(), Qt::Key_S);
        } else if (recovery && ++tries > 500) {
            ADD_FAILURE() << "the recovery never had the keyboard";
            recovery->CmdCancelar()->click();
        } else {
            salir.id = salir.startTimer(10);
        }
    };
    QTest::mouseClick(list.CmdOpciones(0), Qt::LeftButton);
    EXPECT_EQ(list.findChild<FrmRecuperar*>(), nullptr);
    EXPECT_TRUE(list.isEnabled());
    EXPECT_EQ(QApplication::activeWindow(), &list);
}

TEST_F(CatalogueGui, EnterInTheDeletionChooserDeletesAfterBothQuestions) {
    gsOpcion = QStringLiteral("Eliminar");
    saved(kRucAdminA, "202401");
    saved(kRucAdminB, "202401");
    FrmAbrirForm chooser(QStringLiteral("Eliminar"));
    EXPECT_EQ(chooser.windowTitle(), "Eliminar Formularios");
    EXPECT_EQ(chooser.Label1()->text(), "Seleccione la Declaración que desea eliminar :");
    EXPECT_EQ(chooser.cmdOpciones(0)->text(), "&Eliminar");
    chooser.show();
    chooser.GrdContrib()->selectRow(1);
    boxes.answer(vbOK);
    boxes.answer(vbYes);
    QTest::keyClick(chooser.GrdContrib(), Qt::Key_Return);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[1].title, "Eliminar Formularios");
    EXPECT_EQ(column(chooser.Dta1(), shell::kChRuc), QStringList({kRucAdminA}));
    EXPECT_EQ(count("CAB", kRucAdminB, "202401"), 0);
    EXPECT_TRUE(formOpenings.isEmpty());

    // Declined by double click: the list stays.
    doubleClickRow(chooser.GrdContrib(), 0);
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_EQ(chooser.Dta1()->rowCount(), 1);
}

// A deletion on a full disk is taken back whole and tells why; the
// chooser stays usable.
TEST_F(CatalogueGui, ADeletionOnAFullDiskSaysDiscoLlenoAndDeletesNothing) {
    gsOpcion = QStringLiteral("Eliminar");
    saved(kRucAdminA, "202401");
    FrmAbrirForm chooser(QStringLiteral("Eliminar"));
    chooser.show();
    chooser.GrdContrib()->selectRow(0);
    boxes.answer(vbOK);
    boxes.answer(vbYes);
    {
        testsupport::FullDisk full;
        QTest::keyClick(chooser.GrdContrib(), Qt::Key_Return);
    }
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.last().prompt,
              QStringLiteral("Error tecnico:  61\nDisco lleno\nIntente nuevamente por favor."));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Mensaje"));
    EXPECT_EQ(count("CAB", kRucAdminA, "202401"), 1);
    EXPECT_FALSE(goBaseDatos->inTransaction());
    EXPECT_EQ(column(chooser.Dta1(), shell::kChRuc), QStringList({kRucAdminA}));

    boxes.answer(vbOK);
    boxes.answer(vbYes);
    QTest::keyClick(chooser.GrdContrib(), Qt::Key_Return);
    EXPECT_EQ(count("CAB", kRucAdminA, "202401"), 0);
}

TEST_F(CatalogueGui, EmptyChooserButtonZeroDoesNothingAndSalirCloses) {
    for (const char* opcion : {"Abrir", "Eliminar"}) {
        gsOpcion = QString::fromLatin1(opcion);
        FrmAbrirForm chooser(gsOpcion);
        chooser.show();
        EXPECT_FALSE(chooser.GrdContrib()->isEnabled());
        QTest::mouseClick(chooser.cmdOpciones(0), Qt::LeftButton);
        EXPECT_TRUE(formOpenings.isEmpty());
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_TRUE(chooser.isVisible());
        panels.setPanel(StatusPanel::Documento, "x");
        QTest::mouseClick(chooser.cmdOpciones(1), Qt::LeftButton);
        EXPECT_FALSE(chooser.isVisible());
        EXPECT_EQ(panels.panel(StatusPanel::Documento), "") << "the unload empties the panels";
    }
}

TEST_F(CatalogueGui, EscapeLeavesTheChooserAsSalirDoes) {
    saved(kRucAdminA, "202401");
    for (const char* opcion : {"Abrir", "Eliminar"}) {
        gsOpcion = QString::fromLatin1(opcion);
        FrmAbrirForm chooser(gsOpcion);
        chooser.show();
        ASSERT_TRUE(chooser.GrdContrib()->isEnabled());
        QTest::keyClick(chooser.GrdContrib(), Qt::Key_Escape);
        EXPECT_FALSE(chooser.isVisible()) << opcion;
        EXPECT_EQ(chooser.result(), QDialog::Rejected);
        EXPECT_EQ(panels.panel(StatusPanel::Documento), "") << "the unload empties the panels";
        EXPECT_TRUE(formOpenings.isEmpty());
        EXPECT_EQ(boxes.count(), 0) << "nothing is opened or deleted";
        EXPECT_EQ(count("CAB", kRucAdminA, "202401"), 1);
    }
}

// A list that cannot be read is not shown in part: the error is told once
// and the chooser is not shown.
TEST_F(CatalogueGui, ChooserIsNotShownWhenItsQueryCannotRun) {
    install.exec("DROP TABLE CAB");
    panels.setPanel(StatusPanel::Formulario, "0985");
    {
        FrmAbrirForm chooser(QStringLiteral("Abrir"));
        EXPECT_FALSE(chooser.loaded());
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Mensaje");
    EXPECT_TRUE(boxes.last().prompt.startsWith(QStringLiteral("Error tecnico:  3078\n")))
        << boxes.last().prompt.toStdString();
    EXPECT_EQ(panels.panel(StatusPanel::Formulario), "0985") << "not loaded, nor unloaded";
}

// ---- The sent list ------------------------------------------------------------------

TEST_F(CatalogueGui, EmptySentListOnlyClosesWithSalir) {
    giModo = 2;
    gsRuc = "stale";
    for (bool recuperar : {false, true}) {
        gbRecuperar = recuperar;
        FrmContAbrirEnv list;
        list.show();
        EXPECT_FALSE(list.grdContrib()->isEnabled());
        EXPECT_EQ(list.CmdOpciones(2)->isVisible(), recuperar);
        EXPECT_EQ(list.CmdOpciones(0)->text(), recuperar ? "Recuperar" : "&Registrar");
        QTest::mouseClick(list.CmdOpciones(0), Qt::LeftButton);
        if (recuperar) QTest::mouseClick(list.CmdOpciones(2), Qt::LeftButton);
        QTest::mouseDClick(list.grdContrib()->viewport(), Qt::LeftButton);
        EXPECT_TRUE(formOpenings.isEmpty());
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(gsRuc, "");
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        gbHistorico = true;
        QTest::mouseClick(list.CmdOpciones(1), Qt::LeftButton);
        EXPECT_FALSE(list.isVisible());
        EXPECT_FALSE(gbHistorico);
    }
}

TEST_F(CatalogueGui, RegisteringShowsTheNewOrderNumberOnTheSameRow) {
    giModo = 2;
    sent(kRucAdminA, "202401", "001", 0);
    sent(kRucAdminA, "202401", "002", 1, "ORD-OLD");
    sent(kRucAdminA, "202312", "001", 1);
    FrmContAbrirEnv list;
    list.show();
    EXPECT_EQ(list.windowTitle(), "Registrar número de orden");
    // Every state, two sends of a period as two rows, by document and period.
    EXPECT_EQ(column(list.DtaNew(), shell::kEnvPeriodo),
              QStringList({"12/2023", "01/2024", "01/2024"}));
    for (int c = 0; c < shell::kEnvColumnCount; ++c)
        EXPECT_FALSE(list.grdContrib()->isColumnHidden(c));
    EXPECT_EQ(panels.panel(StatusPanel::Periodo), "122023") << "the raw period in the status bar";

    list.grdContrib()->selectRow(2);
    const QString correl = list.DtaNew()->text(2, shell::kEnvCorrel);
    whileFormOpen = [&] {
        install.exec("UPDATE HCAB SET norden='ORD-NEW' WHERE correl=? AND periodo=?",
                     {gsCorrel, gsPeriodo});
    };
    QTest::mouseClick(list.CmdOpciones(0), Qt::LeftButton);
    ASSERT_EQ(formOpenings, QStringList({kRucAdminA + "/202401/" + correl}));
    EXPECT_TRUE(historicoDuringForm);
    EXPECT_EQ(gsControl, "CTL" + correl);
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(list.DtaNew()->text(2, shell::kEnvNOrden), "ORD-NEW");
    EXPECT_FALSE(gbOrdenCambiado);
}

TEST_F(CatalogueGui, SentListActivationShowsAnErrorAndStaysOpen) {
    giModo = 2;
    sent(kRucAdminA, "202401", "001");
    FrmContAbrirEnv list;
    list.show();
    install.exec("DROP TABLE CLAVES");  // the user's kind can no longer be read
    list.Form_Activate();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Error");
    EXPECT_EQ(boxes.last().style, vbOKOnly) << "no icon";
    EXPECT_TRUE(boxes.last().prompt.endsWith(
        QStringLiteral("\n %1").arg(platform::dberr::InputTableNotFound)))
        << boxes.last().prompt.toStdString();
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.DtaNew()->rowCount(), 1);
}

TEST_F(CatalogueGui, RecoveryWindowDisablesTheListWhichIsRequeriedAfter) {
    giModo = 2;
    gbRecuperar = true;
    gbHistorico = true;
    sent(kRucAdminA, "202401", "001", 1, "ORD-1");
    FrmContAbrirEnv list;
    list.show();
    bool listEnabledDuringRecovery = true;
    QStringList shownBoxes;
    QTimer::singleShot(0, [&] {
        auto* recovery = list.findChild<FrmRecuperar*>();
        ASSERT_NE(recovery, nullptr);
        listEnabledDuringRecovery = list.isEnabled();
        EXPECT_EQ(recovery->windowTitle(), "Recuperar Declaración");
        EXPECT_EQ(recovery->TxtRuc()->text(), kRucAdminA);
        EXPECT_EQ(recovery->TxtRazon()->text(), "COMERCIAL LOS ANDES S.A.C.");
        EXPECT_EQ(recovery->TxtNOrden()->text(), "ORD-1");
        EXPECT_EQ(recovery->TxtFechaE()->text(), "16/02/2024");
        EXPECT_FALSE(recovery->TxtRuc()->isEnabled());
        EXPECT_TRUE(recovery->TxtRuc()->isReadOnly());
        boxes.answer(vbOK);  // done
        boxes.answer(vbNo);  // overwrite?
        boxes.answer(vbOK);  // not recovered
        QTest::mouseClick(recovery->CmdGrabar(), Qt::LeftButton);
        QTest::mouseClick(recovery->CmdGrabar(), Qt::LeftButton);
        for (const testsupport::ShownBox& b : boxes.shown())
            shownBoxes << b.title + ": " + b.prompt;
        EXPECT_TRUE(recovery->isVisible()) << "the window stays open";
        sent(kRucAdminA, "202401", "002");
        QTest::mouseClick(recovery->CmdCancelar(), Qt::LeftButton);
    });
    QTest::mouseClick(list.CmdOpciones(0), Qt::LeftButton);
    EXPECT_FALSE(listEnabledDuringRecovery);
    EXPECT_EQ(
        shownBoxes,
        QStringList(
            {"Recuperar Declaración: Se termino de recuperar la información satisfactoriamente.",
             "Recuperar: Periodo destino ya tiene una declaración activa. ¿Desea sobreescribirla?",
             "Recuperar Declaración: No se recupero la información."}));
    EXPECT_EQ(boxes.shown()[0].style, vbOKOnly | vbExclamation);
    EXPECT_TRUE(list.isEnabled());
    EXPECT_EQ(list.DtaNew()->rowCount(), 2) << "re-queried";
    EXPECT_EQ(count("CAB", kRucAdminA, "202401"), 1);
    EXPECT_TRUE(formOpenings.isEmpty());

    // Visualizar opens the chosen send read-only.
    list.grdContrib()->selectRow(1);
    QTest::mouseClick(list.CmdOpciones(2), Qt::LeftButton);
    EXPECT_EQ(formOpenings, QStringList({kRucAdminA + "/202401/002"}));
    EXPECT_EQ(list.currentRow(), 1);
}

TEST_F(CatalogueGui, AFailedRecoveryShowsItsCause) {
    envio(QStringLiteral("NOSUCH"));
    sent(kRucAdminA, "202401", "001");
    gsPeriodo = "202401";
    FrmRecuperar recovery({kRucAdminA, "X", "", "", "001"});
    QTest::mouseClick(recovery.CmdGrabar(), Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.startsWith(
        "No se recupero la información.\nTabla NOSUCH, error 3078: "))
        << boxes.last().prompt.toStdString();
    EXPECT_EQ(count("CAB", kRucAdminA, "202401"), 0);
}

// ---- An action given up ---------------------------------------------------------------

// Each action of the catalogue's windows, stopped while it waits for
// another program (at its first statement that waits and at the next) or
// meeting a statement that fails (its first and its third): one message
// beside the questions it asks, one notice at most, the given-up text for
// a stop, and the rows and the list as they were.
TEST_F(CatalogueGui, AStoppedWaitOrAFaultGivesEachActionUpWithOneMessage) {
    saved(kRucAdminA, "202401");
    saved(kRucAdminB, "202402");
    sent(kRucAdminA, "202401", "001");
    giModo = 2;
    struct Action {
        const char* name;
        // Opens the window (not part of the action), then runs the action;
        // gives the list the window shows.
        std::function<QStringList(const std::function<void()>& act)> run;
        std::vector<int> answers;  // to its questions, that let it go on
        bool waitsAfterItsFirst;
    };
    auto listed = [](const shell::CatalogueModel* m) {
        QStringList rows;
        for (int r = 0; r < m->rowCount(); ++r) rows << m->text(r, 0) + m->text(r, 2);
        return rows;
    };
    const Action actions[] = {
        {"the chooser's Eliminar",
         [&](const std::function<void()>& act) {
             gsOpcion = QStringLiteral("Eliminar");
             FrmAbrirForm chooser(gsOpcion);
             chooser.show();
             chooser.GrdContrib()->selectRow(1);
             act();
             QTest::mouseClick(chooser.cmdOpciones(0), Qt::LeftButton);
             return listed(chooser.Dta1());
         },
         {vbOK, vbYes},
         false},
        {"the chooser's list read again once the form closes",
         [&](const std::function<void()>& act) {
             gsOpcion = QStringLiteral("Abrir");
             FrmAbrirForm chooser(gsOpcion);
             chooser.show();
             act();
             QTest::mouseClick(chooser.cmdOpciones(0), Qt::LeftButton);
             return listed(chooser.Dta1());
         },
         {},
         true},
        {"the chooser's Modificar, the form's opening given up",
         [&](const std::function<void()>& act) {
             gsOpcion = QStringLiteral("Abrir");
             FrmAbrirForm chooser(gsOpcion);
             chooser.show();
             // The form reads the declaration under its own guard.
             whileFormOpen = [] {
                 runGuardedAction(
                     [] { goBaseDatos->scalar(QStringLiteral("SELECT count(*) FROM CAB")); });
             };
             act();
             QTest::mouseClick(chooser.cmdOpciones(0), Qt::LeftButton);
             whileFormOpen = nullptr;
             return listed(chooser.Dta1());
         },
         {},
         true},
        {"the sent list read again",
         [&](const std::function<void()>& act) {
             FrmContAbrirEnv list;
             list.show();
             act();
             list.Form_Activate();
             return listed(list.DtaNew());
         },
         {},
         true},
        {"the recovery's Recuperar",
         [&](const std::function<void()>& act) {
             gsPeriodo = QStringLiteral("202401");
             FrmRecuperar recovery({kRucAdminA, "X", "", "", "001"});
             act();
             QTest::mouseClick(recovery.CmdGrabar(), Qt::LeftButton);
             return QStringList();
         },
         {vbYes},
         true},
    };
    // The one message of an action, beside the questions it asks.
    auto messages = [&] {
        QList<testsupport::ShownBox> told;
        for (const testsupport::ShownBox& b : boxes.shown())
            if (b.buttons() == vbOKOnly) told << b;
        return told;
    };
    for (const Action& a : actions) {
        const QStringList rows = snapshot();
        boxes.clear();
        boxes.answer(vbNo);  // declined: the window as it shows
        boxes.answer(vbNo);
        const QStringList whole = a.run([] {});
        // The faults first: the stops end with the deletion done.
        for (const bool stop : {false, true}) {
            for (const int k : stop ? std::vector<int>{1, 2} : std::vector<int>{1, 3}) {
                SCOPED_TRACE(std::string(a.name) + (stop ? " stopped at " : " failing at ") +
                             std::to_string(k));
                boxes.clear();
                for (int answer : a.answers) boxes.answer(answer);
                coretest::StoppingUser user;
                std::unique_ptr<coretest::HoldAtStatement> other;
                std::unique_ptr<testsupport::StatementFault> fault;
                const QStringList shown = a.run([&] {
                    if (stop)
                        other = std::make_unique<coretest::HoldAtStatement>(install.db->handle(),
                                                                            install.db->path(), k);
                    else
                        fault =
                            std::make_unique<testsupport::StatementFault>(install.db->handle(), k);
                });
                const bool met = stop ? other->held() : fault->fired();
                other.reset();
                fault.reset();
                if (!stop && !met) {
                    // An action of fewer statements.
                    EXPECT_TRUE(messages().isEmpty());
                    continue;
                }
                if (stop && k > 1 && !a.waitsAfterItsFirst) {
                    // Nothing of the action waits once its work is done.
                    EXPECT_FALSE(met);
                    EXPECT_TRUE(messages().isEmpty());
                    EXPECT_EQ(user.notices, 0);
                    continue;
                }
                ASSERT_TRUE(met);
                EXPECT_EQ(user.notices, stop ? 1 : 0);
                const auto told = messages();
                ASSERT_EQ(told.size(), 1);
                if (stop) EXPECT_EQ(told[0].prompt, platform::waitGivenUpText());
                EXPECT_EQ(shown, whole);
                EXPECT_EQ(snapshot(), rows);
                EXPECT_FALSE(goBaseDatos->inTransaction());
                EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            }
        }
    }
}

// A list whose reading breaks off after some of its rows is a fault as one
// at its start is: never a list in part. Modificar's list read again once
// the form it opened has closed (its unload empties the status bar) tells
// it once, and stays as it was shown, its row in the status bar; so does
// the sent list read again.
TEST_F(CatalogueGui, AListWhoseReadingBreaksOffIsToldOnceAndStaysAsShown) {
    for (const QString& ruc : {kRucAdminA, kRucAdminB, kRucContador}) {
        saved(ruc, "202401");
        sent(ruc, "202401", "001");
    }
    giModo = 2;
    const QString reading = QStringLiteral("SELECT A.DOC_ID_D");
    const ::SqlQuery q = shell::chooserQuery(false, gsFormulario, TipoUsuario(), gsSysUser);
    for (const int rows : {0, 1, 2}) {
        SCOPED_TRACE(std::to_string(rows) + " rows read");
        {
            testsupport::StatementFault fault(install.db->handle(), reading);
            fault.failAfterRows(rows);
            shell::CatalogueModel model(shell::kChPeriodo, shell::kChFecEnv, shell::kChEstado);
            EXPECT_THROW(readInto(&model, *install.db, q.sql, q.params), DbError);
        }
        boxes.clear();
        FrmAbrirForm chooser(gsOpcion);
        chooser.show();
        const QStringList shown = column(chooser.Dta1(), shell::kChRuc);
        ASSERT_EQ(shown.size(), 3);
        std::optional<testsupport::StatementFault> fault;
        whileFormOpen = [&] {
            core::statusPanels().setPanel(StatusPanel::Documento, QString());
            fault.emplace(install.db->handle(), reading);
            fault->failAfterRows(rows);
        };
        QTest::mouseClick(chooser.cmdOpciones(0), Qt::LeftButton);
        whileFormOpen = nullptr;
        fault.reset();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Mensaje"));
        EXPECT_EQ(column(chooser.Dta1(), shell::kChRuc), shown);
        EXPECT_EQ(core::statusPanels().panel(StatusPanel::Documento), shown[0]);
        EXPECT_TRUE(chooser.isEnabled());

        boxes.clear();
        FrmContAbrirEnv list;
        list.show();
        const QStringList listed = column(list.DtaNew(), shell::kEnvRuc);
        ASSERT_EQ(listed.size(), 3);
        {
            testsupport::StatementFault fault(install.db->handle(), reading);
            fault.failAfterRows(rows);
            list.Form_Activate();
        }
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(column(list.DtaNew(), shell::kEnvRuc), listed);
    }
}

// The chooser closed by the user while Modificar's opening of the form
// waits for another program: the closing waits with the rest and reaches
// the chooser once the form has opened (and closed again), as if given
// then; the wait stopped, it goes with the opening: the chooser stays,
// with the one given-up message, and no form comes afterwards.
TEST_F(CatalogueGui, TheChooserClosedWhileTheFormsOpeningWaitsClosesAfterItOrStays) {
    saved(kRucAdminA, "202401");
    giModo = 2;
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "waited for");
        formOpenings.clear();
        boxes.clear();
        FrmAbrirForm chooser(QStringLiteral("Abrir"));
        chooser.show();
        chooser.activateWindow();
        bool chooserShownAtOpening = false;
        bool read = false;
        whileFormOpen = [&] {
            chooserShownAtOpening = chooser.isVisible();
            runGuardedAction([&] {
                goBaseDatos->scalar(QStringLiteral("SELECT count(*) FROM CAB"));
                read = true;
            });
        };
        platform::WindowDatabaseWait wait;
        wait.noticeAfterMs = 5000;
        int notices = 0;
        wait.onNoticeShown = [&](QDialog* notice, qint64) {
            ++notices;
            notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"))->click();
        };
        testsupport::HeldDatabase other(install.db->path(), testsupport::HeldDatabase::kWrite,
                                        30000);
        ASSERT_TRUE(other.held());
        testsupport::After user(100, [&] {
            chooser.windowHandle()->close();
            if (stop)
                wait.noticeAfterMs = 0;
            else
                other.release();
        });
        testsupport::runInLoop([&] { testsupport::clickAt(chooser.cmdOpciones(0), 1000); },
                               [&] { return read || !boxes.shown().isEmpty(); });
        other.release();
        whileFormOpen = nullptr;
        EXPECT_EQ(formOpenings.size(), 1);
        EXPECT_TRUE(chooserShownAtOpening);
        EXPECT_EQ(read, !stop);
        EXPECT_EQ(notices, stop ? 1 : 0);
        ASSERT_EQ(boxes.count(), stop ? 1 : 0);
        if (stop) EXPECT_EQ(boxes.last().prompt, platform::waitGivenUpText());
        EXPECT_EQ(chooser.isVisible(), stop);
    }
}

// The Modificar and Eliminar lists given Return (as the window system gives
// it, the list's row chosen) while their action waits for another program:
// Return at the notice once it has been up a second presses its button -
// the wait stops, the given-up box once and nothing after it: no form,
// nothing deleted, no Eliminar of the next declaration; what gives the
// action again is no new action: Return given the list again before the
// notice (the form opens once, one deletion asks its two questions once),
// and the list's own button's letter, Alt+E on Eliminar's list, given the
// notice or the list (at 1.2 s) - the deletion is done once, and Eliminar
// does not run again by itself. Down and Return given the list while the
// form it opens waits go to that form, as if it had opened at once; no
// form opens again after it.
TEST_F(CatalogueGui, ReturnAtTheNoticeStopsAListsWaitAndWhatGivesItAgainIsNoNewAction) {
    saved(kRucAdminA, "202401");
    saved(kRucAdminB, "202402");
    enum Given {
        ReturnAtTheNotice,
        ReturnAgain,
        AltEAtTheNotice,
        AltEToTheList,
        DownAndReturn,
        // Alt+E as a keyboard gives it: Alt's own press, E, their releases.
        AltEKeysBeforeTheNotice,
        AltEKeysAtTheNotice,
        AltEKeysToTheList,
    };
    const struct {
        const char* name;
        const char* opcion;
        Given given;
        int openings;  // of the form
        bool read;     // the form read its declaration
        int questions;
        bool deleted;  // the declaration chosen, the second of the list
    } cases[] = {
        {"Modificar, Return at the notice", "Abrir", ReturnAtTheNotice, 1, false, 0, false},
        {"Modificar, Return twice", "Abrir", ReturnAgain, 1, true, 0, false},
        {"Modificar, Down and Return before the notice", "Abrir", DownAndReturn, 1, true, 0, false},
        {"Eliminar, Return at the notice", "Eliminar", ReturnAtTheNotice, 0, false, -1, false},
        {"Eliminar, Return twice", "Eliminar", ReturnAgain, 0, false, 2, true},
        {"Eliminar, Alt+E at the notice", "Eliminar", AltEAtTheNotice, 0, false, 2, true},
        {"Eliminar, Alt+E given the list under the notice", "Eliminar", AltEToTheList, 0, false, 2,
         true},
        {"Eliminar, Alt, E keyed before the notice", "Eliminar", AltEKeysBeforeTheNotice, 0, false,
         2, true},
        {"Eliminar, Alt, E keyed at the notice", "Eliminar", AltEKeysAtTheNotice, 0, false, 2,
         true},
        {"Eliminar, Alt, E keyed to the list under the notice", "Eliminar", AltEKeysToTheList, 0,
         false, 2, true},
    };
    auto givenUp = [&] {
        int n = 0;
        for (const testsupport::ShownBox& b : boxes.shown())
            n += b.prompt == platform::waitGivenUpText();
        return n;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool atTheNotice = c.given == ReturnAtTheNotice;
        const bool underTheNotice = atTheNotice || c.given == AltEAtTheNotice ||
                                    c.given == AltEToTheList || c.given == AltEKeysAtTheNotice ||
                                    c.given == AltEKeysToTheList;
        // Deleted by a case before.
        if (count("CAB", kRucAdminB, "202402") == 0) saved(kRucAdminB, "202402");
        gsOpcion = QString::fromLatin1(c.opcion);
        giModo = 2;
        formOpenings.clear();
        boxes.clear();
        boxes.answer(vbOK);  // Eliminar's two questions
        boxes.answer(vbYes);
        const QStringList rows = snapshot();
        FrmAbrirForm chooser(gsOpcion);
        chooser.show();
        chooser.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
        chooser.GrdContrib()->selectRow(1);
        bool read = false;
        // The form, as the program's: read (it waits), then shown over the
        // list, modal, until its Salir; the keys it is given.
        QStringList formKeys;
        whileFormOpen = [&] {
            runGuardedAction([&] {
                goBaseDatos->scalar(QStringLiteral("SELECT count(*) FROM CAB"));
                read = true;
            });
            if (!read || c.given != DownAndReturn) return;
            struct Form : QDialog {
                QStringList* keys;
                using QDialog::QDialog;
                void keyPressEvent(QKeyEvent* e) override {
                    *keys << QKeySequence(e->key()).toString();
                }
            } form(&chooser);
            form.keys = &formKeys;
            form.setModal(true);
            testsupport::After salir(300, [&] { form.accept(); });
            form.exec();
        };
        testsupport::WaitClock clock;
        platform::WindowDatabaseWait wait;
        wait.clock = std::ref(clock);
        wait.noticeAfterMs = underTheNotice ? 200 : 5000;
        testsupport::HeldDatabase other(install.db->path(), testsupport::HeldDatabase::kWrite,
                                        30000);
        ASSERT_TRUE(other.held());
        int notices = 0;
        std::unique_ptr<testsupport::After> user, late;
        wait.onNoticeShown = [&](QDialog* notice, qint64) {
            if (++notices > 1) {
                // The action given again, waiting in turn: stopped.
                notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"))->click();
                return;
            }
            user = std::make_unique<testsupport::After>(50, [&, notice] {
                if (atTheNotice) {
                    // Past the notice's first second.
                    clock.advance(1000);
                    QTest::keyClick(notice->windowHandle(), Qt::Key_Return);
                    // Should the notice not take it, the other program lets go.
                    late = std::make_unique<testsupport::After>(300, [&] { other.release(); });
                    return;
                }
                if (c.given == AltEAtTheNotice)
                    testsupport::altKey(notice->windowHandle(), Qt::Key_E);
                if (c.given == AltEToTheList)
                    testsupport::altKey(chooser.windowHandle(), Qt::Key_E);
                if (c.given == AltEKeysAtTheNotice)
                    testsupport::chord(notice->windowHandle(), Qt::Key_E);
                if (c.given == AltEKeysToTheList) {
                    // Past the notice's first second.
                    clock.advance(1000);
                    testsupport::chord(chooser.windowHandle(), Qt::Key_E);
                }
                other.release();
            });
        };
        std::vector<std::unique_ptr<testsupport::After>> again;
        if (c.given == ReturnAgain)
            again.push_back(std::make_unique<testsupport::After>(100, [&] {
                QTest::keyClick(chooser.windowHandle(), Qt::Key_Return);
                other.release();
            }));
        if (c.given == AltEKeysBeforeTheNotice)
            again.push_back(std::make_unique<testsupport::After>(100, [&] {
                testsupport::chord(chooser.windowHandle(), Qt::Key_E);
                other.release();
            }));
        if (c.given == DownAndReturn) {
            again.push_back(std::make_unique<testsupport::After>(
                100, [&] { QTest::keyClick(chooser.windowHandle(), Qt::Key_Down); }));
            again.push_back(std::make_unique<testsupport::After>(150, [&] {
                QTest::keyClick(chooser.windowHandle(), Qt::Key_Return);
                other.release();
            }));
        }
        testsupport::runInLoop(
            [&] { QTest::keyClick(chooser.windowHandle(), Qt::Key_Return); },
            [&] { return read || givenUp() > 0 || chooser.Dta1()->rowCount() == 1; });
        other.release();
        // What a held key may still give (a button's letter clicks it a
        // moment later, a form shows until its Salir).
        QTest::qWait(400);
        whileFormOpen = nullptr;
        EXPECT_EQ(formOpenings.size(), c.openings);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(notices, underTheNotice ? 1 : 0);
        EXPECT_EQ(givenUp(), atTheNotice ? 1 : 0);
        if (atTheNotice)
            EXPECT_EQ(boxes.count() ? boxes.last().prompt : QString(), platform::waitGivenUpText());
        if (c.questions >= 0) EXPECT_EQ(boxes.count() - givenUp(), c.questions);
        EXPECT_EQ(count("CAB", kRucAdminB, "202402"), c.deleted ? 0 : 1);
        EXPECT_EQ(count("CAB", kRucAdminA, "202401"), 1) << "the next declaration deleted";
        if (!c.deleted) EXPECT_EQ(snapshot(), rows);
        EXPECT_EQ(chooser.Dta1()->rowCount(), c.deleted ? 1 : 2);
        EXPECT_TRUE(chooser.isEnabled());
        if (c.given == DownAndReturn) EXPECT_EQ(formKeys, (QStringList{"Down", "Return"}));
    }
}

// ---- Commands ------------------------------------------------------------------------

TEST_F(CatalogueGui, RegisteringTheWindowsEnablesTheirCommands) {
    shell::unregisterWindow(QStringLiteral("FrmAbrirForm"));
    shell::unregisterWindow(QStringLiteral("FrmContAbrirEnv"));
    MDIFrm frame;
    const QStringList items = {"mnuModificar", "mnuEliminar", "mnuEnvEliminar", "mnuEnvRegistrar",
                               "mnuEnvRecuperar"};
    for (const QString& item : items) EXPECT_FALSE(frame.menuItem(item)->isEnabled());
    shell::registerCatalogueWindows();
    frame.refreshCommands();
    for (const QString& item : items)
        EXPECT_TRUE(frame.menuItem(item)->isEnabled()) << item.toStdString();
    for (int button : {2, 3, 7}) EXPECT_TRUE(frame.toolbarButton(button)->isEnabled());
    shell::unregisterWindow(QStringLiteral("FrmAbrirForm"));
    shell::unregisterWindow(QStringLiteral("FrmContAbrirEnv"));
}

}  // namespace
