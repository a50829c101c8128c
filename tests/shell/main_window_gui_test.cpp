#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/globals.h"
#include "core/ui/barradeestadomxr.h"
#include "declaration/ui/frm619.h"
#include "host/demo_declaration.h"
#include "platform/db.h"
#include "platform/program_end.h"
#include "platform/ui/database_wait.h"
#include "shell/about_box.h"
#include "shell/catalogue_windows.h"
#include "shell/guarded_application.h"
#include "shell/help.h"
#include "shell/main_window.h"
#include "shell/program_windows.h"
#include "shell/window_registry.h"
#include "tests/core/held_at_statement.h"
#include "tests/shell/installation_fixture.h"
#include "tests/support/held_database.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/statement_fault.h"
#include "tests/support/updated_install.h"
#include "tests/support/user_input.h"
#include "updater/updater.h"

namespace {

using platform::ProgramEnded;
using shell::Panel;

class MainWindowLoad : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setEndProgramHandler([](int code) { throw ProgramEnded{code}; });
    }
    void TearDown() override { platform::setEndProgramHandler({}); }
    void feeReceipt(const QString& table, const QString& periodo) {
        install.exec(QStringLiteral("INSERT INTO %1 (tip_doc_d, doc_id_d, periodo, formulario, "
                                    "tip_retencion, tip_doc_ret, num_doc_ret) "
                                    "VALUES (6, '20100066603', ?, '0985', 'R', 1, '10203040')")
                         .arg(table),
                     {periodo});
    }
    int rows(const QString& table, const QString& periodo) {
        return install
            .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE periodo = ?").arg(table),
                    {periodo})
            .toInt();
    }
    void versionMark(const QString& funcion) {
        install.exec(QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                                    "VALUES ('856', '0985', ?, '000')"),
                     {funcion});
    }

    shelltest::Installation install;
    testsupport::ScriptedMessages boxes;
};

TEST_F(MainWindowLoad, FinishesTheStartUp) {
    versionMark(QStringLiteral("5.7 05/03/2021"));
    for (const QString& table : {QStringLiteral("F985RDCAB"), QStringLiteral("F985RDDET")})
        for (const QString& periodo :
             {QStringLiteral("200712"), QStringLiteral("200801"), QStringLiteral("202101")})
            feeReceipt(table, periodo);
    gbRecuperar = true;

    MDIFrm frame;
    frame.Form_Load();

    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? boxes.last().prompt.toStdString() : "");
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("0985 MXR Zelmora - v 5.7"));
    EXPECT_FALSE(frame.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(frame.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(gsFormulario, QStringLiteral("0985"));
    EXPECT_EQ(gsFechaVersion, QStringLiteral("05/03/2021"));
    EXPECT_EQ(frame.panelText(Panel::Formulario), QStringLiteral("0985"));
    EXPECT_EQ(frame.panelText(Panel::Periodo), QString());
    EXPECT_EQ(frame.panelText(Panel::Nombre), QString());
    EXPECT_EQ(frame.panelText(Panel::Documento), QString());
    EXPECT_EQ(frame.BarradeEstadoMXR1()->Modo(), 1);
    EXPECT_NE(goRsError, nullptr);
    EXPECT_FALSE(gbRecuperar);
    EXPECT_EQ(shell::helpFile(), install.root + QStringLiteral("0985\\Orvand"));
    for (const QString& table : {QStringLiteral("F985RDCAB"), QStringLiteral("F985RDDET")}) {
        EXPECT_EQ(rows(table, QStringLiteral("200712")), 1) << table.toStdString();
        EXPECT_EQ(rows(table, QStringLiteral("200801")), 0) << table.toStdString();
        EXPECT_EQ(rows(table, QStringLiteral("202101")), 0) << table.toStdString();
    }
    EXPECT_TRUE(install.db->tableExists(QStringLiteral("tmp0985CasillasRecti")));
    EXPECT_EQ(gaCasRecti[0][3].size(), 160);

    // The next start finds the work table and runs no statement for it.
    install.exec(QStringLiteral("INSERT INTO tmp0985CasillasRecti (casilla) VALUES ('100')"));
    MDIFrm again;
    again.Form_Load();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(install.scalar(QStringLiteral("SELECT count(*) FROM tmp0985CasillasRecti")).toInt(),
              1);
}

TEST_F(MainWindowLoad, WithoutVersionMarkTheDefaultsStay) {
    MDIFrm frame;
    frame.Form_Load();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("0985 MXR Zelmora - v 5.0"));
    EXPECT_EQ(gsFechaVersion, QStringLiteral("01/09/2012"));
    frmAcercade about;
    EXPECT_EQ(about.lblVersion()->text(), QStringLiteral("Versión 5.0"));
    EXPECT_EQ(about.lblActualizacion()->text(), QStringLiteral("Actualización al 01/09/2012"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Acerca de Mixarel "));
    EXPECT_TRUE(about.cmdAceptar()->isDefault());
}

TEST_F(MainWindowLoad, MissingMessageTableEndsTheStartInOrder) {
    install.exec(QStringLiteral("DROP TABLE ERROR"));
    MDIFrm frame;
    EXPECT_THROW(frame.Form_Load(), ProgramEnded);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().prompt.startsWith(
        QStringLiteral("No se pudo abrir la tabla de mensajes de la base de datos.")));
    EXPECT_EQ(boxes.last().icon(), platform::vbCritical);
}

// A database that another program still holds once the busy timeout ends
// (a reader's transaction left open) ends the start with one box, as a
// failed opening does, and nothing changed: on a first start, when the
// work table is still to be made, and on a later one.
TEST_F(MainWindowLoad, AHeldDatabaseEndsTheStartWithNothingChanged) {
    for (const QString& table : {QStringLiteral("F985RDCAB"), QStringLiteral("F985RDDET")})
        feeReceipt(table, QStringLiteral("200801"));
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "later start" : "first start");
        if (later)
            install.exec(QStringLiteral("CREATE TABLE tmp0985CasillasRecti (casilla Text(3))"));
        boxes.clear();
        install.exec(QStringLiteral("BEGIN"));
        install.scalar(QStringLiteral("SELECT count(*) FROM ERROR"));
        MDIFrm frame;
        EXPECT_THROW(frame.Form_Load(), ProgramEnded);
        install.exec(QStringLiteral("COMMIT"));
        ASSERT_EQ(boxes.count(), 1) << boxes.last().prompt.toStdString();
        EXPECT_EQ(boxes.last().prompt, QStringLiteral("Registro bloqueado. Intente luego"));
        EXPECT_EQ(boxes.last().title, QStringLiteral("Error de Conección"));
        EXPECT_EQ(boxes.last().style, platform::vbOKOnly);
        for (const QString& table : {QStringLiteral("F985RDCAB"), QStringLiteral("F985RDDET")})
            EXPECT_EQ(rows(table, QStringLiteral("200801")), 1) << table.toStdString();
        EXPECT_EQ(install.db->tableExists(QStringLiteral("tmp0985CasillasRecti")), later);
    }
}

// The start waits for another program that holds the database as any
// statement does: the notice comes (well within three seconds) and,
// stopped, the start ends with the box of a held database and nothing
// changed; held a moment only, the start goes on and finishes.
TEST_F(MainWindowLoad, TheStartWaitsForAnotherProgramUntilTheUserStops) {
    feeReceipt(QStringLiteral("F985RDCAB"), QStringLiteral("200801"));
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "waited for");
        boxes.clear();
        MDIFrm frame;
        auto* wait = dynamic_cast<platform::WindowDatabaseWait*>(platform::databaseWaiter());
        ASSERT_NE(wait, nullptr);
        wait->noticeAfterMs = 100;
        qint64 noticeAt = -1;
        wait->onNoticeShown = [&](QDialog* notice, qint64 elapsedMs) {
            noticeAt = elapsedMs;
            if (stop) notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"))->click();
        };
        testsupport::HeldDatabase other(install.root + QStringLiteral("test.mdb"),
                                        testsupport::HeldDatabase::kWrite, stop ? 900 : 400);
        ASSERT_TRUE(other.held());
        if (stop) {
            EXPECT_THROW(frame.Form_Load(), ProgramEnded);
            EXPECT_LT(other.elapsed(), 850) << "it waited on after the stop";
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().prompt, QStringLiteral(" 3051- Base esta bloqueda"));
            EXPECT_EQ(boxes.last().title, QStringLiteral("Error de Conección"));
            EXPECT_EQ(boxes.last().style, platform::vbOKOnly);
            EXPECT_TRUE(other.finish());
            EXPECT_EQ(rows(QStringLiteral("F985RDCAB"), QStringLiteral("200801")), 1);
        } else {
            frame.Form_Load();
            EXPECT_GE(other.elapsed(), 300);
            EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? boxes.last().prompt.toStdString() : "");
            EXPECT_EQ(rows(QStringLiteral("F985RDCAB"), QStringLiteral("200801")), 0);
        }
        EXPECT_GE(noticeAt, 100);
        EXPECT_LT(noticeAt, 3000);
    }
}

// The box of a start-up statement that fails comes once the database is
// let go: a user reading it keeps no other program out, and what the
// other statements did stays.
TEST_F(MainWindowLoad, AFailingStartUpStatementIsShownWithTheDatabaseLetGo) {
    feeReceipt(QStringLiteral("F985RDCAB"), QStringLiteral("200801"));
    install.exec(QStringLiteral("DROP TABLE F985RDDET"));
    struct Probe : testsupport::ScriptedMessages {
        sqlite3* other = nullptr;
        QList<bool> writable;  // another program could write, box by box
        int show(const QString& prompt, int style, const QString& title) override {
            const bool free =
                sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            writable << free;
            return ScriptedMessages::show(prompt, style, title);
        }
    } probe;
    ASSERT_EQ(sqlite3_open((install.root + QStringLiteral("test.mdb")).toUtf8().constData(),
                           &probe.other),
              SQLITE_OK);
    MDIFrm frame;
    frame.Form_Load();
    sqlite3_close(probe.other);
    ASSERT_EQ(probe.count(), 1);
    EXPECT_TRUE(probe.last().prompt.startsWith(QStringLiteral("Error Número : 3078\n")));
    EXPECT_EQ(probe.writable, QList<bool>{true});
    EXPECT_EQ(rows(QStringLiteral("F985RDCAB"), QStringLiteral("200801")), 0);
    EXPECT_TRUE(install.db->tableExists(QStringLiteral("tmp0985CasillasRecti")));
}

TEST_F(MainWindowLoad, BehavioursOfTheWindow) {
    MDIFrm frame;
    frame.Form_Load();

    // A maximized window goes back to normal.
    frame.showMaximized();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(frame.isMaximized());

    // The mouse over the background writes the form code back and empties
    // the rest.
    for (Panel p : {Panel::Formulario, Panel::Periodo, Panel::Nombre, Panel::Documento})
        frame.setPanel(p, QStringLiteral("x"));
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(frame.Picture1(), &move);
    EXPECT_EQ(frame.panelText(Panel::Formulario), QStringLiteral("0985"));
    EXPECT_EQ(frame.panelText(Panel::Periodo), QString());
    EXPECT_EQ(frame.panelText(Panel::Nombre), QString());
    EXPECT_EQ(frame.panelText(Panel::Documento), QString());

    // F1 over the background opens topic 1003 of the installation's help.
    frame.activateWindow();
    frame.Picture1()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(frame.Picture1()->property(shell::kHelpContextProperty).toInt(), 1003);
    shell::installHelpKey();
    QString shownPage;
    QTimer::singleShot(0, [&] {
        if (auto* help = qobject_cast<shell::HelpWindow*>(QApplication::activeModalWidget())) {
            shownPage = help->browser()->source().toLocalFile();
            help->accept();
        }
    });
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(frame.Picture1(), &f1);
    EXPECT_TRUE(shownPage.endsWith(QStringLiteral("0985/Orvand/1003.html")))
        << shownPage.toStdString();

    // The contents, and a topic the help set lacks.
    shell::HelpWindow help;
    EXPECT_TRUE(help.showTopic(0));
    EXPECT_TRUE(help.browser()->source().toLocalFile().endsWith(QStringLiteral("index.html")));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(help.showTopic(1014));
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(MainWindowLoad, VersionCheckOpensTheSecureAddress) {
    versionMark(QStringLiteral("5.7 05/03/2021"));
    install.addSetting(QStringLiteral("UrlDescarga=https://descargas.example/zelmora"));
    MDIFrm frame;
    frame.Form_Load();
    QList<QUrl> opened;
    shell::setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    frame.mnuVerificarVersion_Click();
    shell::setUrlOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(),
              QStringLiteral("https://descargas.example/zelmora?p=0985&v=5.7&f=05032021#p985"));
    EXPECT_EQ(boxes.count(), 0);
}

// When no browser opens the address, or the address is not a secure one
// (which no browser is given), the check says so and gives the address to
// open by hand.
TEST_F(MainWindowLoad, VersionCheckGivesTheAddressItDoesNotOpen) {
    versionMark(QStringLiteral("5.7 05/03/2021"));
    const struct {
        const char* base;
        int tries;
    } cases[] = {{"https://descargas.example/zelmora", 1}, {"http://descargas.example/zelmora", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        MDIFrm frame;
        frame.Form_Load();
        shelltest::Installation setting;
        setting.addSetting(QStringLiteral("UrlDescarga=") + QLatin1String(c.base));
        gsVersion = QStringLiteral("5.7");
        gsFechaVersion = QStringLiteral("05/03/2021");
        int tries = 0;
        shell::setUrlOpener([&tries](const QUrl&) {
            ++tries;
            return false;
        });
        boxes.clear();
        frame.mnuVerificarVersion_Click();
        shell::setUrlOpener({});
        EXPECT_EQ(tries, c.tries);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().prompt,
                  QStringLiteral("No se pudo abrir el navegador de Internet. Para verificar la "
                                 "versión, ingrese a la siguiente dirección:\n\n") +
                      QLatin1String(c.base) + QStringLiteral("?p=0985&v=5.7&f=05032021#p985"));
        EXPECT_EQ(boxes.last().icon(), platform::vbExclamation);
        EXPECT_EQ(boxes.last().title, frame.windowTitle());
    }
}

// ---- Commands -----------------------------------------------------------------

enum class Bar { Cleared, ClearedAfter, NameOnly, Untouched };

struct Command {
    const char* name;
    std::function<void(MDIFrm&)> run;
    const char* window;
    std::optional<int> modo;
    std::optional<bool> historico, enviadas, recuperar, ordenCambiado;
    const char* opcion;  // nullptr: not written
    Bar bar;
};

struct Seen {
    QString window;
    int modo = 0;
    bool historico = false, enviadas = false, recuperar = false, orden = false;
    QString opcion;
    QString panels[4];
};

class Commands : public MainWindowLoad {
protected:
    static QStringList windowNames() {
        return {"Frm619",       "FrmAbrirForm",  "FrmTipPrnR", "FrmContAbrirEnv", "FrmConsTasas",
                "FrmConsultas", "frmConsulta01", "frmrepret",  "frmrepper",       "frmAcercade"};
    }
    void registerRecorders(MDIFrm& frame) {
        for (const QString& name : windowNames())
            shell::registerWindow(name, [this, name, &frame](QWidget*) {
                Seen s;
                s.window = name;
                s.modo = giModo;
                s.historico = gbHistorico;
                s.enviadas = gbEnviadas;
                s.recuperar = gbRecuperar;
                s.orden = gbOrdenCambiado;
                s.opcion = gsOpcion;
                for (Panel p : {Panel::Formulario, Panel::Periodo, Panel::Nombre, Panel::Documento})
                    s.panels[static_cast<int>(p)] = frame.panelText(p);
                seen.append(s);
            });
        frame.refreshCommands();
    }
    void TearDown() override {
        for (const QString& name : windowNames()) shell::unregisterWindow(name);
        MainWindowLoad::TearDown();
    }
    QList<Seen> seen;
};

TEST_F(Commands, EachCommandWritesItsStateAndOpensItsWindow) {
    using F = MDIFrm;
    auto menu = [](void (F::*handler)()) { return [handler](F& f) { (f.*handler)(); }; };
    auto button = [](int index) { return [index](F& f) { f.Toolbar1_ButtonClick(index); }; };
    const std::nullopt_t no = std::nullopt;
    const Command commands[] = {
        {"Nueva", menu(&F::mnuNueva_Click), "Frm619", 1, false, no, no, false, nullptr,
         Bar::Cleared},
        {"toolbar 1", button(1), "Frm619", 1, no, no, no, no, nullptr, Bar::Cleared},
        {"Modificar", menu(&F::mnuModificar_Click), "FrmAbrirForm", no, false, false, no, false,
         "Abrir", Bar::Cleared},
        {"toolbar 2", button(2), "FrmAbrirForm", no, no, false, no, no, "Abrir", Bar::Cleared},
        {"Eliminar", menu(&F::mnuEliminar_Click), "FrmAbrirForm", no, false, false, no, false,
         "Eliminar", Bar::Cleared},
        {"toolbar 3", button(3), "FrmAbrirForm", no, no, false, no, no, "Eliminar",
         Bar::ClearedAfter},
        {"Imprimir", menu(&F::mnuImprimir_Click), "FrmTipPrnR", no, false, false, no, no, nullptr,
         Bar::Cleared},
        {"toolbar 4", button(4), "FrmTipPrnR", no, no, false, no, no, nullptr, Bar::Cleared},
        {"Registrar número de orden", menu(&F::mnuEnvRegistrar_Click), "FrmContAbrirEnv", 2, true,
         no, no, false, nullptr, Bar::Cleared},
        {"toolbar 7", button(7), "FrmContAbrirEnv", 2, true, no, no, false, nullptr, Bar::Cleared},
        {"Enviadas Eliminar", menu(&F::mnuEnvEliminar_Click), "FrmAbrirForm", 3, false, true, no,
         no, "Eliminar", Bar::Cleared},
        {"Recuperar Declaración", menu(&F::mnuEnvRecuperar_Click), "FrmContAbrirEnv", 2, true, no,
         true, no, nullptr, Bar::Untouched},
        {"Enviadas Imprimir", menu(&F::mnuEnvImprimir_Click), "FrmTipPrnR", no, false, true, no, no,
         nullptr, Bar::Cleared},
        {"Tasas Vigentes", menu(&F::mnuTasas_Click), "FrmConsTasas", no, no, no, no, no, nullptr,
         Bar::NameOnly},
        {"Bancos", menu(&F::mnuBancos_Click), "FrmConsultas", no, no, no, no, no, nullptr,
         Bar::Untouched},
        {"Trabajadores", menu(&F::mnuTrabajadores_Click), "frmConsulta01", no, no, no, no, no,
         nullptr, Bar::Untouched},
        {"Retenciones", menu(&F::mnuRetenciones_Click), "frmrepret", no, no, no, no, no, nullptr,
         Bar::Untouched},
        {"Percepciones", menu(&F::mnuPercepciones_Click), "frmrepper", no, no, no, no, no, nullptr,
         Bar::Untouched},
        {"Acerca de", menu(&F::mnuAcerca_Click), "frmAcercade", no, no, no, no, no, nullptr,
         Bar::Untouched},
    };

    MDIFrm frame;
    frame.Form_Load();
    registerRecorders(frame);
    for (const Command& c : commands) {
        // Twice: every flag first true, then false, so that a flag the
        // command does not write is seen to keep its value.
        for (const bool before : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (before ? " (flags set)" : " (flags clear)"));
            giModo = 9;
            gbHistorico = gbEnviadas = gbRecuperar = gbOrdenCambiado = before;
            gsOpcion = QStringLiteral("?");
            for (Panel p : {Panel::Formulario, Panel::Periodo, Panel::Nombre, Panel::Documento})
                frame.setPanel(p, QStringLiteral("x"));
            seen.clear();

            c.run(frame);

            ASSERT_EQ(seen.size(), 1);
            const Seen& s = seen[0];
            EXPECT_EQ(s.window, QString::fromLatin1(c.window));
            EXPECT_EQ(s.modo, c.modo.value_or(9));
            EXPECT_EQ(s.historico, c.historico.value_or(before));
            EXPECT_EQ(s.enviadas, c.enviadas.value_or(before));
            EXPECT_EQ(s.recuperar, c.recuperar.value_or(before));
            EXPECT_EQ(s.orden, c.ordenCambiado.value_or(before));
            EXPECT_EQ(s.opcion, c.opcion ? QString::fromUtf8(c.opcion) : QStringLiteral("?"));
            const QString x = QStringLiteral("x");
            const QStringList cleared = {QStringLiteral("0985"), "", "", ""};
            QStringList atOpen(s.panels, s.panels + 4);
            QStringList after;
            for (Panel p : {Panel::Formulario, Panel::Periodo, Panel::Nombre, Panel::Documento})
                after << frame.panelText(p);
            switch (c.bar) {
                case Bar::Cleared:
                    EXPECT_EQ(atOpen, cleared);
                    break;
                case Bar::ClearedAfter:
                    EXPECT_EQ(atOpen, QStringList({x, x, x, x}));
                    EXPECT_EQ(after, cleared);
                    break;
                case Bar::NameOnly:
                    EXPECT_EQ(atOpen, QStringList({x, x, "", x}));
                    break;
                case Bar::Untouched:
                    EXPECT_EQ(atOpen, QStringList({x, x, x, x}));
                    break;
            }
            // The state stays as written once the window has closed; the
            // recovery flag alone is put back.
            EXPECT_EQ(gbRecuperar, c.recuperar ? false : before);
            EXPECT_EQ(gbHistorico, c.historico.value_or(before));
            EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "default pointer afterwards";
        }
    }
}

TEST_F(Commands, ButtonsWithoutCommandDoNothing) {
    MDIFrm frame;
    frame.Form_Load();
    registerRecorders(frame);
    giModo = 9;
    gbHistorico = gbEnviadas = gbRecuperar = gbOrdenCambiado = true;
    for (int index : {6, 8, 9}) frame.Toolbar1_ButtonClick(index);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(giModo, 9);
    EXPECT_TRUE(gbHistorico && gbEnviadas && gbRecuperar && gbOrdenCambiado);
    EXPECT_FALSE(goBaseDatos == nullptr);
}

TEST_F(Commands, TheTwoWaysOut) {
    {
        MDIFrm frame;
        frame.Form_Load();
        EXPECT_THROW(frame.mnuSalir_Click(), ProgramEnded);
        EXPECT_NE(goBaseDatos, nullptr) << "Salir of the menu unloads the window only";
    }
    {
        MDIFrm frame;
        frame.Form_Load();
        EXPECT_THROW(frame.Toolbar1_ButtonClick(5), ProgramEnded);
        EXPECT_EQ(goBaseDatos, nullptr) << "toolbar Salir closes the connection first";
    }
}

TEST_F(Commands, MenusToolbarAndTheirAvailability) {
    for (const QString& name : windowNames()) shell::unregisterWindow(name);
    MDIFrm frame;
    frame.Form_Load();

    QStringList layout;
    for (QAction* top : frame.menuBar()->actions()) {
        QString line = top->text() + QStringLiteral(":");
        if (QMenu* menu = top->menu())
            for (QAction* item : menu->actions())
                line += QStringLiteral(" [") +
                        (item->isSeparator() ? QStringLiteral("-") : item->text()) +
                        QStringLiteral("]");
        layout << line;
    }
    EXPECT_EQ(
        layout,
        QStringList({QStringLiteral("&Declaraciones: [&Nueva] [&Modificar] [&Eliminar] [-] "
                                    "[&Imprimir] [-] [&Salir]"),
                     QStringLiteral("Declaraciones &Enviadas: [&Registrar número de orden] "
                                    "[&Eliminar] [-] [Recuperar Declaración] [-] [&Imprimir]"),
                     QStringLiteral("&Consultas: [&Tasas Vigentes] [&Bancos] [&Trabajadores "
                                    "Independientes] [&Retenciones de IGV] [&Percepciones de IGV]"),
                     QStringLiteral("&Ayuda: [&Contenido de la Ayuda] [-] [&Acerca de ...]"),
                     QStringLiteral("&Verificar Versión:")}));

    const char* tips[10] = {"Nueva", "Modifcar",        "Eliminar", "Imprimir", "Salir",
                            nullptr, "Numero de orden", nullptr,    nullptr,    ""};
    for (int i = 1; i <= 10; ++i) {
        QAction* b = frame.toolbarButton(i);
        ASSERT_NE(b, nullptr);
        if (tips[i - 1])
            EXPECT_EQ(b->toolTip(), QString::fromLatin1(tips[i - 1])) << i;
        else
            EXPECT_TRUE(b->isSeparator()) << i;
    }

    // Windows that other parts build are not there: their commands wait.
    EXPECT_FALSE(frame.menuItem(QStringLiteral("mnuNueva"))->isEnabled());
    EXPECT_FALSE(frame.toolbarButton(1)->isEnabled());
    EXPECT_FALSE(frame.menuItem(QStringLiteral("mnuEnvRecuperar"))->isEnabled());
    EXPECT_TRUE(frame.menuItem(QStringLiteral("mnuTasas"))->isEnabled());
    EXPECT_TRUE(frame.menuItem(QStringLiteral("mnuBancos"))->isEnabled());
    EXPECT_TRUE(frame.menuItem(QStringLiteral("mnuAcerca"))->isEnabled());
    EXPECT_TRUE(frame.menuItem(QStringLiteral("mnuSalir"))->isEnabled());
    EXPECT_TRUE(frame.toolbarButton(10)->isEnabled());
    // A command still writes its state when its window is missing.
    giModo = 0;
    frame.mnuNueva_Click();
    EXPECT_EQ(giModo, 1);

    shell::registerWindow(QStringLiteral("Frm619"), [](QWidget*) {});
    frame.refreshCommands();
    EXPECT_TRUE(frame.menuItem(QStringLiteral("mnuNueva"))->isEnabled());
    EXPECT_TRUE(frame.toolbarButton(1)->isEnabled());
}

// ---- A menu item given up -------------------------------------------------------

// The windows of the menu on a database with a saved and a sent
// declaration; each item run as the user runs it, its window closed as
// soon as it shows.
class MenuGivenUp : public MainWindowLoad {
protected:
    void SetUp() override {
        MainWindowLoad::SetUp();
        install.exec(QStringLiteral(
            "INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario, semana, fec_pro, "
            "rectifica, estado, cNumero) VALUES (6, '20501234568', '202401', '0985', '0', "
            "'01/02/2024', '0', 0, '111111')"));
        install.exec(QStringLiteral(
            "INSERT INTO HCAB (tip_doc_d, doc_id_d, periodo, formulario, semana, correl, fec_pro, "
            "rectifica, estado, norden, fec_env, control, cNumero) VALUES (6, '20501234568', "
            "'202312', '0985', '0', '001', '15/01/2024', '1', 1, 'ORD-1', '2024-01-16 00:00:00', "
            "'CTL', '999999')"));
        shell::registerCatalogueWindows();
    }
    void TearDown() override {
        for (const char* name : {"FrmAbrirForm", "FrmContAbrirEnv", "Frm619", "FrmTipPrnR",
                                 "frmrepret", "frmrepper", "frmConsulta01"})
            shell::unregisterWindow(QLatin1String(name));
        MainWindowLoad::TearDown();
    }

    // The program's windows, the declaration form's among them, with its
    // working tables and the boxes of the saved declaration (an amount, and
    // the version that saved it) and of the sent one (the version).
    void programWindows() {
        shell::registerProgramWindows();
        for (const platform::TableDef& t : updater::detailTables())
            if (!install.db->tableExists(t.name)) install.db->createTable(t);
        for (const char* row : {"'100', '5000'", "'721', '5.7'"})
            install.exec(QStringLiteral("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, "
                                        "formulario, semana, casilla, i_valor) VALUES (6, "
                                        "'20501234568', '202401', '0985', '0', %1)")
                             .arg(QLatin1String(row)));
        install.exec(QStringLiteral(
            "INSERT INTO HDET (tip_doc_d, doc_id_d, periodo, formulario, semana, correl, casilla, "
            "i_valor) VALUES (6, '20501234568', '202312', '0985', '0', '001', '721', '5.7')"));
    }

    // What a window showed: its caption and its list's rows and heads; of
    // the declaration form, what each of its pages shows too, so that a
    // form shown in part is not taken for the whole one.
    static QString shownOf(QDialog* window) {
        QString text = window->windowTitle();
        if (auto* grid = window->findChild<QTableView*>()) {
            const QAbstractItemModel* m = grid->model();
            text += QStringLiteral(" rows %1 heads").arg(m->rowCount());
            for (int c = 0; c < m->columnCount(); ++c)
                text += QLatin1Char(' ') + m->headerData(c, Qt::Horizontal).toString();
        }
        if (qobject_cast<declaration::Frm619*>(window)) text += pagesOf(window);
        return text;
    }
    // The pages' state: which page is in front and which can be chosen,
    // and each field's, option's, list's and caption's content and state.
    static QString pagesOf(QWidget* form) {
        QString text;
        auto state = [form](QWidget* w) {
            return QLatin1String(w->isEnabled() ? "" : " off") +
                   QLatin1String(w->isVisibleTo(form) ? "" : " hidden");
        };
        for (auto* tabs : form->findChildren<QTabWidget*>()) {
            text += QStringLiteral("\n%1 at %2:").arg(tabs->objectName()).arg(tabs->currentIndex());
            for (int i = 0; i < tabs->count(); ++i)
                text += QLatin1String(tabs->isTabEnabled(i) ? " on" : " off");
        }
        for (auto* field : form->findChildren<QLineEdit*>())
            text +=
                QStringLiteral("\n%1=%2").arg(field->objectName(), field->text()) + state(field);
        for (auto* button : form->findChildren<QAbstractButton*>())
            text += QStringLiteral("\n%1%2").arg(button->objectName(),
                                                 button->isChecked() ? "+" : "-") +
                    state(button);
        for (auto* list : form->findChildren<QTableView*>())
            text += QStringLiteral("\n%1 rows %2")
                        .arg(list->objectName())
                        .arg(list->model() ? list->model()->rowCount() : -1);
        for (auto* label : form->findChildren<QLabel*>())
            text +=
                QStringLiteral("\n%1: %2").arg(label->objectName(), label->text()) + state(label);
        return text;
    }
    // Runs a menu item and closes the window it shows (`onShown` first);
    // what it showed, or "" when it showed none.
    static QString run(MDIFrm& frame, void (MDIFrm::*item)(),
                       const std::function<void()>& onShown = {}) {
        QString shown;
        QTimer::singleShot(0, [&shown, &onShown] {
            if (auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                if (onShown) onShown();
                shown = shownOf(window);
                window->done(QDialog::Rejected);
            }
        });
        // Delivered as the program delivers the click that chose it.
        shell::deliverGuarded([&] {
            (frame.*item)();
            return true;
        });
        QApplication::processEvents();  // the timer, when no window showed
        return shown;
    }

    struct Item {
        const char* name;
        void (MDIFrm::*run)();
        int statements;  // of its load at least
    };
    static std::vector<Item> items() {
        return {{"Modificar", &MDIFrm::mnuModificar_Click, 2},
                {"Enviadas Eliminar", &MDIFrm::mnuEnvEliminar_Click, 2},
                // Recuperar opens the same list with the same load.
                {"Registrar número de orden", &MDIFrm::mnuEnvRegistrar_Click, 2},
                {"Tasas Vigentes", &MDIFrm::mnuTasas_Click, 2},
                {"Bancos", &MDIFrm::mnuBancos_Click, 1}};
    }
};

// Stopped at the first statement that waits for another program, or at
// the next: the given-up message once, one notice, no window shown, and
// the period the rates window writes as it was. Once the other program
// has let go, the same item shows its window whole.
TEST_F(MenuGivenUp, AStoppedWaitGivesTheItemUpWithOneMessage) {
    MDIFrm frame;
    frame.Form_Load();
    for (const Item& item : items()) {
        const QString whole = run(frame, item.run);
        ASSERT_FALSE(whole.isEmpty()) << item.name;
        for (int from = 1; from <= item.statements; ++from) {
            SCOPED_TRACE(std::string(item.name) + " at statement " + std::to_string(from));
            gsPeriodo = QStringLiteral("202405");
            boxes.clear();
            coretest::StoppingUser user;
            QString shown;
            {
                coretest::HoldAtStatement other(goBaseDatos->handle(), goBaseDatos->path(), from);
                shown = run(frame, item.run);
                ASSERT_TRUE(other.held());
            }
            EXPECT_EQ(user.notices, 1);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().prompt, platform::waitGivenUpText());
            EXPECT_EQ(boxes.last().title, QStringLiteral("Mensaje"));
            EXPECT_EQ(shown, QString()) << "a window shown in part";
            EXPECT_EQ(gsPeriodo, QStringLiteral("202405"));
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        }
        boxes.clear();
        EXPECT_EQ(run(frame, item.run), whole) << item.name;
        EXPECT_EQ(boxes.count(), 0) << item.name;
    }
}

// Each window of the main menu, opened as the user opens it with the
// program's own windows (and the declaration form that the chooser's
// Modificar and the sent list's Registrar open, Modificar's also for the
// demo's saved declaration, whose opening reads on to what its Grabar
// would store: the workers' and the lists' counts, the parameters' control
// sum and the version's box), under a fault from each statement of its
// opening in turn (the 1st, the 2nd, ... up to the last one the opening
// runs, counted as it opens the window whole), at that statement alone, at
// it and the next, and at every one from it on: the window shows whole and
// nothing is told, or one box tells the fault and no window shows, the
// period in hand as it was (the declaration form's load empties it as it
// starts), the default pointer, and the list that opened the form usable
// and as it was. One test for each window.
const char* const kMenuOpenings[] = {"Nueva",
                                     "Modificar",
                                     "ModificarsForm",
                                     "ModificarsFormOfTheDemo",
                                     "RegistrarsForm",
                                     "RecuperarsForm",
                                     "Eliminar",
                                     "Imprimir",
                                     "RegistrarNumeroDeOrden",
                                     "EnviadasEliminar",
                                     "RecuperarDeclaracion",
                                     "EnviadasImprimir",
                                     "TasasVigentes",
                                     "Bancos",
                                     "TrabajadoresIndependientes",
                                     "RetencionesDeIgv",
                                     "PercepcionesDeIgv"};

class EveryMenuOpening : public MenuGivenUp, public ::testing::WithParamInterface<int> {};

TEST_P(EveryMenuOpening, FailingAtAnyStatementIsNotShown) {
    programWindows();
    MDIFrm frame;
    frame.Form_Load();
    // An opening: `arm` as the user's step that opens the window begins,
    // `shown` as the window shows; what it showed, or "".
    using Open = std::function<QString(const std::function<void()>& arm,
                                       const std::function<void()>& shown)>;
    auto item = [&frame](void (MDIFrm::*command)()) -> Open {
        return [&frame, command](const std::function<void()>& arm,
                                 const std::function<void()>& shown) {
            arm();
            return run(frame, command, shown);
        };
    };
    // The declaration form that a list's button opens.
    auto listsForm = [&frame](void (MDIFrm::*command)(), const char* button) -> Open {
        return [&frame, command, button](const std::function<void()>& arm,
                                         const std::function<void()>& shown) {
            QString form;
            run(frame, command, [&] {
                auto* list = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(list, nullptr);
                auto state = [&] {
                    QString shown = shownOf(list);
                    for (Panel p :
                         {Panel::Formulario, Panel::Periodo, Panel::Nombre, Panel::Documento})
                        shown += QLatin1Char('|') + frame.panelText(p);
                    return shown;
                };
                const QString listed = state();
                QTimer::singleShot(0, [&] {
                    if (auto* f =
                            qobject_cast<declaration::Frm619*>(QApplication::activeModalWidget())) {
                        shown();
                        form = shownOf(f);
                        f->done(QDialog::Rejected);
                    }
                });
                arm();
                // Delivered as the program delivers the click; the list is
                // usable again once the form has gone (or not opened), and
                // it and the status bar show what they showed.
                shell::deliverGuarded([&] {
                    list->findChild<QPushButton*>(QLatin1String(button))->click();
                    return true;
                });
                EXPECT_TRUE(list->isEnabled());
                EXPECT_TRUE(list->isVisible());
                EXPECT_EQ(state(), listed);
            });
            return form;
        };
    };
    const struct {
        const char* name;
        Open open;
        bool form;
        bool demo = false;  // over the demo's saved declaration
    } openings[] = {{"Nueva", item(&MDIFrm::mnuNueva_Click), true},
                    {"Modificar", item(&MDIFrm::mnuModificar_Click), false},
                    {"the form Modificar opens",
                     listsForm(&MDIFrm::mnuModificar_Click, "cmdOpciones(0)"), true},
                    {"the form Modificar opens for the demo's declaration",
                     listsForm(&MDIFrm::mnuModificar_Click, "cmdOpciones(0)"), true, true},
                    {"the form Registrar opens",
                     listsForm(&MDIFrm::mnuEnvRegistrar_Click, "CmdOpciones(0)"), true},
                    {"the form Recuperar's Visualizar opens",
                     listsForm(&MDIFrm::mnuEnvRecuperar_Click, "CmdOpciones(2)"), true},
                    {"Eliminar", item(&MDIFrm::mnuEliminar_Click), false},
                    {"Imprimir", item(&MDIFrm::mnuImprimir_Click), false},
                    {"Registrar número de orden", item(&MDIFrm::mnuEnvRegistrar_Click), false},
                    {"Enviadas Eliminar", item(&MDIFrm::mnuEnvEliminar_Click), false},
                    {"Recuperar Declaración", item(&MDIFrm::mnuEnvRecuperar_Click), false},
                    {"Enviadas Imprimir", item(&MDIFrm::mnuEnvImprimir_Click), false},
                    {"Tasas Vigentes", item(&MDIFrm::mnuTasas_Click), false},
                    {"Bancos", item(&MDIFrm::mnuBancos_Click), false},
                    {"Trabajadores Independientes", item(&MDIFrm::mnuTrabajadores_Click), false},
                    {"Retenciones de IGV", item(&MDIFrm::mnuRetenciones_Click), false},
                    {"Percepciones de IGV", item(&MDIFrm::mnuPercepciones_Click), false}};
    static_assert(std::size(openings) == std::size(kMenuOpenings));
    {
        const auto& o = openings[GetParam()];
        SCOPED_TRACE(o.name);
        if (o.demo) {
            // The demo's saved declaration in the place of the fixture's,
            // over the parameter rows of the update, saved by this version.
            testsupport::fillUpdatedInstallation(*install.db);
            install.exec(QStringLiteral("DELETE FROM CAB"));
            install.exec(QStringLiteral("DELETE FROM DET"));
            ASSERT_EQ(host::saveDemoDeclaration(*install.db, gsVersion),
                      QStringList{QStringLiteral("La declaración se grabó satisfactoriamente y no "
                                                 "presenta inconsistencias.")});
        }
        boxes.clear();
        // The opening's statements, counted as it shows the window whole.
        int statements = 0;
        std::optional<testsupport::StatementFault> counter;
        const QString whole = o.open([&] { counter.emplace(goBaseDatos->handle(), 0); },
                                     [&] {
                                         statements = counter->count();
                                         counter.reset();
                                     });
        counter.reset();
        ASSERT_FALSE(whole.isEmpty());
        ASSERT_GT(statements, 0);
        ASSERT_EQ(boxes.count(), 0) << boxes.last().prompt.toStdString();
        for (const int failing : {1, 2, testsupport::StatementFault::kEveryStatement}) {
            SCOPED_TRACE(failing < 0 ? std::string("every statement from the one at")
                                     : std::to_string(failing) + " statements from the one at");
            int notShown = 0, shownWhole = 0;
            for (int k = 1; k <= statements + 1; ++k) {
                SCOPED_TRACE(k);
                gsPeriodo = QStringLiteral("202405");
                boxes.clear();
                // The opening's statements, counted until the window shows.
                std::optional<testsupport::StatementFault> fault;
                bool fired = false;
                QString failed;
                auto disarm = [&] {
                    if (!fault) return;
                    fired = fault->fired();
                    failed = fault->failed();
                    fault.reset();
                };
                const QString shown =
                    o.open([&] { fault.emplace(goBaseDatos->handle(), k, failing); }, disarm);
                disarm();
                // Each statement of the opening comes, and none after them.
                ASSERT_EQ(fired, k <= statements) << "the opening runs " << statements;
                if (!fired) break;
                SCOPED_TRACE(failed.toStdString());
                if (shown.isEmpty()) {
                    ++notShown;
                    ASSERT_EQ(boxes.count(), 1);
                    EXPECT_TRUE(boxes.last().prompt.contains(platform::genericErrorText(3000)))
                        << boxes.last().prompt.toStdString();
                    if (!o.form) EXPECT_EQ(gsPeriodo, QStringLiteral("202405"));
                } else {
                    ++shownWhole;
                    EXPECT_EQ(shown, whole);
                    EXPECT_EQ(boxes.count(), 0) << boxes.last().prompt.toStdString();
                }
                EXPECT_EQ(QApplication::overrideCursor(), nullptr);
                // A fault at a COMMIT and at the ROLLBACK after it: the
                // program's next statement rolls the transaction back first.
                goBaseDatos->scalar(QStringLiteral("SELECT 1"));
                EXPECT_FALSE(goBaseDatos->inTransaction());
            }
            EXPECT_GT(notShown, 0);
            std::printf("%s, %d statements, %d failing: %d not shown, %d shown whole\n", o.name,
                        statements, failing, notShown, shownWhole);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MenuGivenUp, EveryMenuOpening,
                         ::testing::Range(0, static_cast<int>(std::size(kMenuOpenings))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kMenuOpenings[info.param]);
                         });

// The workers' table that the declaration form lists made unreadable for
// the scope: the engine refuses every read of its columns.
class UnreadableWorkers {
public:
    explicit UnreadableWorkers(sqlite3* db) : db_(db) {
        sqlite3_set_authorizer(db_, &UnreadableWorkers::authorize, nullptr);
    }
    ~UnreadableWorkers() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
    UnreadableWorkers(const UnreadableWorkers&) = delete;
    UnreadableWorkers& operator=(const UnreadableWorkers&) = delete;

private:
    static int authorize(void*, int action, const char* table, const char*, const char*,
                         const char*) {
        return action == SQLITE_READ && table && qstricmp(table, "TMPF985RDCAB") == 0 ? SQLITE_DENY
                                                                                      : SQLITE_OK;
    }
    sqlite3* db_;
};

// A user at the program's windows: steps taken in order from timers of the
// test's own, each once its condition holds; a step that opens a window
// waits in it while the next ones are taken. What is still open after 15 s
// (a window that takes no more input) is closed so that the run ends.
class UserSteps : public QObject {
public:
    void add(std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back({std::move(ready), std::move(act)});
    }
    // Takes the steps in the program's own loop; false when they did not
    // all come to their end by themselves.
    bool run() {
        QElapsedTimer clock;
        clock.start();
        testsupport::runInLoop([this] { startTimer(10); },
                               [&] {
                                   if (returned_ == steps_.size()) return true;
                                   if (clock.elapsed() < 15000) return false;
                                   closeEverything();
                                   return true;
                               });
        return !stuck_;
    }

protected:
    void timerEvent(QTimerEvent* e) override {
        if (stuck_ || next_ == steps_.size()) {
            killTimer(e->timerId());
            return;
        }
        if (!steps_[next_].ready()) return;
        // The next step's timer runs on while this one waits in a window.
        killTimer(e->timerId());
        const size_t step = next_++;
        if (next_ < steps_.size()) startTimer(10);
        steps_[step].act();
        ++returned_;
    }

private:
    void closeEverything() {
        stuck_ = true;
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                dialog->done(QDialog::Rejected);
    }

    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::vector<Step> steps_;
    size_t next_ = 0, returned_ = 0;
    bool stuck_ = false;
};

// Nueva, and the form that Modificar's list opens, chosen with the keyboard
// in the main window's menu and the mouse in the list, in the program's own
// loop, whose load a lasting fault gives up: at a statement and the next
// (the statements counted from the user's choice), or wherever the
// workers' table is read. One box tells it and no form shows; then the
// pointer is the arrow, Modificar's list is usable (its Salir and Escape
// close it) and the main window's menu opens with Alt+D.
TEST_F(MenuGivenUp, AFormGivenUpUnderALastingFaultLeavesItsOpenerUsable) {
    programWindows();
    enum Leave { BySalir, ByEscape };
    const struct {
        const char* name;
        Qt::Key item;  // of the Declaraciones menu
        int from;      // the first of two statements that fail; 0: the workers' table unreadable
        Leave leave;   // of Modificar's list
    } cases[] = {
        {"Nueva", Qt::Key_N, 8, BySalir},       {"Nueva", Qt::Key_N, 20, BySalir},
        {"Nueva", Qt::Key_N, 37, BySalir},      {"Nueva", Qt::Key_N, 0, BySalir},
        {"Modificar", Qt::Key_M, 1, ByEscape},  {"Modificar", Qt::Key_M, 8, BySalir},
        {"Modificar", Qt::Key_M, 47, ByEscape}, {"Modificar", Qt::Key_M, 68, BySalir},
        {"Modificar", Qt::Key_M, 75, ByEscape}, {"Modificar", Qt::Key_M, 0, BySalir},
        {"Modificar", Qt::Key_M, 0, ByEscape},
    };
    MDIFrm frame;
    frame.Form_Load();
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) +
                     (c.from ? " failing at statements " + std::to_string(c.from) + " and " +
                                   std::to_string(c.from + 1)
                             : " with the workers' table unreadable") +
                     (c.item == Qt::Key_M
                          ? (c.leave == BySalir ? ", left by Salir" : ", left by Escape")
                          : ""));
        boxes.clear();
        // Each case from the arrow.
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        std::optional<testsupport::StatementFault> fault;
        std::optional<UnreadableWorkers> unreadable;
        auto arm = [&] {
            if (c.from)
                fault.emplace(goBaseDatos->handle(), c.from, 2);
            else
                unreadable.emplace(goBaseDatos->handle());
        };
        bool fired = false;
        auto disarm = [&] {
            if (fault) fired = fault->fired();
            fault.reset();
            unreadable.reset();
        };
        // Input as the window system hands it over, delivered as the
        // program delivers it.
        auto deliver = [](const std::function<void()>& input) {
            shell::deliverGuarded([&] {
                input();
                return true;
            });
        };
        auto modal = [] { return QApplication::activeModalWidget(); };
        auto menu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
        // A window the user types or clicks into once the window system has
        // given it the keyboard. Input given sooner could close it first,
        // and the window system would then give a window already gone the
        // keyboard, which no shortcut of the main window would reach.
        auto withKeyboard = [](QWidget* window) {
            return window && QGuiApplication::focusWindow() == window->windowHandle();
        };
        const bool modificar = c.item == Qt::Key_M;
        FrmAbrirForm* list = nullptr;
        bool formShown = false;
        QCursor* pointer = nullptr;
        bool listEnabled = false, salirEnabled = false, menuOpened = false;
        UserSteps user;
        // A form that shows is noted and closed.
        testsupport::After watcher(10, {});
        watcher.f = [&] {
            if (auto* f = qobject_cast<declaration::Frm619*>(modal())) {
                formShown = true;
                f->done(QDialog::Rejected);
            }
            watcher.id = watcher.startTimer(10);
        };
        user.add(
            [] { return true; },
            [&] {
                deliver([&] { QTest::keyClick(frame.windowHandle(), Qt::Key_D, Qt::AltModifier); });
            });
        // The steps that open a window are over (the window given up, or
        // shown and closed): what follows is the user's next input.
        bool chosen = false, clicked = false;
        user.add([&] { return withKeyboard(menu()); },
                 [&] {
                     if (!modificar) arm();
                     deliver([&] { QTest::keyClick(menu()->windowHandle(), c.item); });
                     if (!modificar) disarm();
                     chosen = true;
                 });
        if (modificar) {
            user.add([&] { return withKeyboard(qobject_cast<FrmAbrirForm*>(modal())); },
                     [&] {
                         list = qobject_cast<FrmAbrirForm*>(modal());
                         arm();
                         deliver([&] { testsupport::clickAt(list->cmdOpciones(0), 1000); });
                         disarm();
                         clicked = true;
                     });
            user.add([&] { return clicked; },
                     [&] {
                         pointer = QApplication::overrideCursor();
                         listEnabled = list->isEnabled();
                         salirEnabled = list->cmdOpciones(1)->isEnabled();
                         deliver([&] {
                             if (c.leave == BySalir)
                                 testsupport::clickAt(list->cmdOpciones(1), 3000);
                             else
                                 QTest::keyClick(list->windowHandle(), Qt::Key_Escape);
                         });
                     });
        } else {
            user.add([&] { return chosen; }, [&] { pointer = QApplication::overrideCursor(); });
        }
        // Alt+D once the main window is the active one again: a list
        // closed gives it back once the list's own loop is over.
        user.add(
            [&] {
                return modal() == nullptr && menu() == nullptr &&
                       QApplication::activeWindow() == &frame;
            },
            [&] {
                deliver([&] { QTest::keyClick(frame.windowHandle(), Qt::Key_D, Qt::AltModifier); });
            });
        user.add([&] { return withKeyboard(menu()); },
                 [&] {
                     menuOpened = menu()->title() == QStringLiteral("&Declaraciones");
                     deliver([&] { QTest::keyClick(menu()->windowHandle(), Qt::Key_Escape); });
                 });
        EXPECT_TRUE(user.run()) << "a window took no more input";
        disarm();
        if (c.from) EXPECT_TRUE(fired);
        EXPECT_FALSE(formShown);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Mensaje"));
        EXPECT_TRUE(boxes.last().prompt.startsWith(QStringLiteral("Error tecnico:")))
            << boxes.last().prompt.toStdString();
        EXPECT_EQ(pointer, nullptr) << "the wait cursor stayed";
        if (modificar) {
            EXPECT_TRUE(listEnabled);
            EXPECT_TRUE(salirEnabled);
        }
        EXPECT_TRUE(menuOpened);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(modal(), nullptr);
    }
}

// The main window closed by the user while a menu item waits for another
// program: the closing waits with the rest and reaches the main window,
// whose handler ends the program, once the item's window has shown and
// closed; the wait stopped, it goes with the item: the program goes on,
// with the one given-up message.
TEST_F(MenuGivenUp, TheMainWindowClosedDuringAWaitEndsTheProgramAfterTheItemOrNotAtAll) {
    struct Frame : MDIFrm {
        int closings = 0;
        int closedInWait = 0;
        std::optional<int> endedWith;
        void closeEvent(QCloseEvent* e) override {
            ++closings;
            closedInWait += platform::insideDatabaseWait();
            try {
                MDIFrm::closeEvent(e);
            } catch (const ProgramEnded& end) {
                endedWith = end.code;
            }
        }
    };
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "waited for");
        Frame frame;
        frame.Form_Load();
        frame.show();
        const QString whole = run(frame, &MDIFrm::mnuTasas_Click);
        ASSERT_FALSE(whole.isEmpty());
        boxes.clear();
        platform::WindowDatabaseWait wait;
        wait.noticeAfterMs = 5000;
        wait.onNoticeShown = [&](QDialog* notice, qint64) {
            notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"))->click();
        };
        testsupport::HeldDatabase other(goBaseDatos->path(), testsupport::HeldDatabase::kWrite,
                                        30000);
        ASSERT_TRUE(other.held());
        testsupport::After user(100, [&] {
            frame.windowHandle()->close();
            if (stop)
                wait.noticeAfterMs = 0;
            else
                other.release();
        });
        // The item's window closed as soon as it shows (a timer of the test's
        // own: a call queued before the wait would run inside it).
        QString shown;
        testsupport::After closer(10, {});
        closer.f = [&] {
            if (auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = shownOf(window);
                window->done(QDialog::Rejected);
                return;
            }
            closer.id = closer.startTimer(10);
        };
        bool done = false;
        testsupport::runInLoop(
            [&] {
                frame.mnuTasas_Click();
                done = true;
            },
            [&] { return done; });
        other.release();
        EXPECT_EQ(shown, stop ? QString() : whole);
        EXPECT_EQ(boxes.count(), stop ? 1 : 0);
        EXPECT_EQ(frame.closings, stop ? 0 : 1);
        EXPECT_EQ(frame.closedInWait, 0);
        EXPECT_EQ(frame.endedWith, stop ? std::nullopt : std::optional<int>(0));
    }
}

// Consultas > Bancos, its list waiting for another program until the
// notice has shown, then shown and closed by its Salir: the keyboard goes
// back to the main window, the window the user was in.
TEST_F(MenuGivenUp, AfterALookupThatWaitedIsClosedTheMainWindowHasTheKeyboard) {
    MDIFrm frame;
    frame.Form_Load();
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    boxes.clear();
    platform::WindowDatabaseWait wait;
    wait.noticeAfterMs = 100;
    testsupport::HeldDatabase other(goBaseDatos->path(), testsupport::HeldDatabase::kWrite, 30000);
    ASSERT_TRUE(other.held());
    std::unique_ptr<testsupport::After> user;
    wait.onNoticeShown = [&](QDialog*, qint64) {
        user = std::make_unique<testsupport::After>(50, [&] { other.release(); });
    };
    QString shown;
    testsupport::After salir(10, {});
    salir.f = [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || !window->isActiveWindow()) {
            salir.id = salir.startTimer(10);
            return;
        }
        shown = window->windowTitle();
        window->findChild<QPushButton*>()->click();
    };
    bool done = false;
    testsupport::runInLoop(
        [&] {
            frame.mnuBancos_Click();
            done = true;
        },
        [&] { return done; });
    other.release();
    EXPECT_EQ(shown, QStringLiteral("Consulta de Bancos"));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(QApplication::activeWindow(), &frame);
}

// The declarations' lists (Modificar, Eliminar, the sent ones' Eliminar),
// shown over the main window and closed with Alt+S as a keyboard gives it:
// the keyboard goes back to the main window, also where the window system
// gives it to none (a list that waited for another program as it loaded,
// its notice having stood over the main window).
TEST_F(MenuGivenUp, AClosedListGivesTheKeyboardBackToTheMainWindow) {
    MDIFrm frame;
    frame.Form_Load();
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    const struct {
        const char* name;
        void (MDIFrm::*run)();
    } lists[] = {{"Modificar", &MDIFrm::mnuModificar_Click},
                 {"Eliminar", &MDIFrm::mnuEliminar_Click},
                 {"Enviadas Eliminar", &MDIFrm::mnuEnvEliminar_Click}};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        boxes.clear();
        platform::WindowDatabaseWait wait;
        wait.noticeAfterMs = 100;
        testsupport::HeldDatabase other(goBaseDatos->path(), testsupport::HeldDatabase::kWrite,
                                        30000);
        ASSERT_TRUE(other.held());
        std::unique_ptr<testsupport::After> user;
        wait.onNoticeShown = [&](QDialog*, qint64) {
            user = std::make_unique<testsupport::After>(50, [&] { other.release(); });
        };
        QString shown;
        testsupport::After salir(10, {});
        salir.f = [&] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!window || !window->isActiveWindow()) {
                salir.id = salir.startTimer(10);
                return;
            }
            shown = window->windowTitle();
            testsupport::chord(window->windowHandle(), Qt::Key_S);
        };
        bool done = false;
        testsupport::runInLoop(
            [&] {
                (frame.*list.run)();
                done = true;
            },
            [&] { return done; });
        other.release();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(QApplication::activeWindow(), &frame);
    }
}

// Each window of the main menu, shown over the main window and closed, and
// Consultas > Bancos chosen with the mouse, its list waiting for another
// program until the user stops at the notice (Escape) and the given-up box
// is answered: the keyboard goes back to the main window, also where the
// window system gives it to none, and Alt+C there opens Consultas.
TEST_F(MenuGivenUp, EveryWindowClosedOrGivenUpGivesTheKeyboardBackToTheMainWindow) {
    programWindows();
    MDIFrm frame;
    frame.Form_Load();
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // Alt+C given the window that has the keyboard: the menu it opens.
    const auto altC = [] {
        QApplication::processEvents();
        QWindow* focus = QGuiApplication::focusWindow();
        if (!focus) return QString();
        testsupport::chord(focus, Qt::Key_C);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return QString();
        const QString title = menu->title();
        menu->close();
        return title;
    };
    const struct {
        const char* name;
        void (MDIFrm::*run)();
    } items[] = {{"Imprimir", &MDIFrm::mnuImprimir_Click},
                 {"Enviadas Imprimir", &MDIFrm::mnuEnvImprimir_Click},
                 {"Retenciones", &MDIFrm::mnuRetenciones_Click},
                 {"Percepciones", &MDIFrm::mnuPercepciones_Click},
                 {"Trabajadores", &MDIFrm::mnuTrabajadores_Click},
                 {"Contenido", &MDIFrm::mnuContenido_Click},
                 {"Tasas Vigentes", &MDIFrm::mnuTasas_Click},
                 {"Bancos", &MDIFrm::mnuBancos_Click},
                 {"Acerca de", &MDIFrm::mnuAcerca_Click}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.name);
        EXPECT_FALSE(run(frame, item.run).isEmpty()) << "no window shown";
        EXPECT_EQ(QApplication::activeWindow(), &frame);
        EXPECT_EQ(altC(), QStringLiteral("&Consultas"));
    }

    SCOPED_TRACE("Bancos given up");
    boxes.clear();
    // The notice gone, the window it stood over, not the menu, has the
    // keyboard as the given-up box shows.
    QWidget* activeAtTheBox = nullptr;
    boxes.onShow = [&](const testsupport::ShownBox&) {
        activeAtTheBox = QApplication::activeWindow();
    };
    platform::WindowDatabaseWait wait;
    wait.noticeAfterMs = 100;
    testsupport::HeldDatabase other(goBaseDatos->path(), testsupport::HeldDatabase::kWrite, 30000);
    ASSERT_TRUE(other.held());
    std::unique_ptr<testsupport::After> user;
    wait.onNoticeShown = [&](QDialog* notice, qint64) {
        user = std::make_unique<testsupport::After>(
            50, [&, notice] { QTest::keyClick(notice->windowHandle(), Qt::Key_Escape); });
    };
    QMenuBar* bar = frame.menuBar();
    QMenu* consultas = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == QStringLiteral("&Consultas")) consultas = a->menu();
    ASSERT_NE(consultas, nullptr);
    bool done = false;
    testsupport::runInLoop(
        [&] {
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              bar->actionGeometry(consultas->menuAction()).center());
            if (!QTest::qWaitForWindowExposed(consultas)) ADD_FAILURE() << "no menu";
            QTest::mouseClick(
                consultas, Qt::LeftButton, {},
                consultas->actionGeometry(frame.menuItem(QStringLiteral("mnuBancos"))).center());
            done = true;
        },
        [&] { return done; });
    other.release();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, platform::waitGivenUpText());
    EXPECT_EQ(activeAtTheBox, &frame);
    EXPECT_EQ(QApplication::activeWindow(), &frame);
    EXPECT_EQ(altC(), QStringLiteral("&Consultas"));
    boxes.onShow = {};
}

// Nueva's form, shown over the main window and closed: the keyboard goes
// back to the main window, also where the window system gives it to none.
TEST_F(MenuGivenUp, AClosedFormGivesTheKeyboardBackToTheMainWindow) {
    programWindows();
    MDIFrm frame;
    frame.Form_Load();
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    EXPECT_FALSE(run(frame, &MDIFrm::mnuNueva_Click).isEmpty());
    EXPECT_EQ(QApplication::activeWindow(), &frame);
}

// A database error that an event's handler lets reach the event dispatch
// is told with the reporter's box and the program goes on; any other
// exception is not the guard's.
TEST(GuardedDelivery, ADatabaseErrorIsToldAndTheRunGoesOn) {
    struct Failing : QObject {
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) throw platform::DbError(3000, QStringLiteral("x"));
            return QObject::event(e);
        }
    } target;
    testsupport::ScriptedMessages boxes;
    QEvent event(QEvent::User);
    EXPECT_FALSE(shell::deliverGuarded([&] { return QApplication::sendEvent(&target, &event); }));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("Error tecnico:  3000\n") +
                                       platform::genericErrorText(3000) +
                                       QStringLiteral("\nIntente nuevamente por favor."));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Mensaje"));
    EXPECT_EQ(boxes.last().icon(), platform::vbInformation);
    EXPECT_THROW(shell::deliverGuarded([]() -> bool { throw std::runtime_error("other"); }),
                 std::runtime_error);
    // An action whose wait for another program the user stopped, that
    // nothing of it caught, ends at its event, told as such.
    EXPECT_FALSE(shell::deliverGuarded([]() -> bool { throw platform::DbWaitGivenUp(); }));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().prompt, platform::waitGivenUpText());
    EXPECT_EQ(boxes.last().title, QStringLiteral("Mensaje"));
    EXPECT_EQ(boxes.last().icon(), platform::vbInformation);
}

}  // namespace
