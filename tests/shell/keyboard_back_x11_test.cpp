// Which window has the keyboard once a window of the main window's menu is
// closed, or given up while another program holds the database, under a
// real X server with no window manager and under one: the window it was
// opened over, the main window, whatever opened it.
#include <QMenuBar>

#include "platform/db.h"
#include "tests/shell/real_window.h"
#include "tests/support/held_database.h"
#include "tests/support/user_input.h"

namespace {

using shelltest::hasKeyboard;
using shelltest::shownBox;
using shelltest::Steps;

class KeyboardBack : public shelltest::RealWindowTest {
protected:
    // The window in front of the main window, with the keyboard.
    QWidget* windowInFront() const {
        QWidget* w = QApplication::activeWindow();
        return w && w != frame.get() && !shownBox() && hasKeyboard(w) ? w : nullptr;
    }
    // The main window with the keyboard, no window in front of it.
    bool mainWindowBack() const {
        return !QApplication::activeModalWidget() && !openMenu() && hasKeyboard(frame.get());
    }
};

// Each window of the menu opened with the keyboard (Alt and the menu's
// letter, then the item's) and closed with its own letter (Alt+S, or
// Cerrar's and Aceptar's): the window it was opened over has the keyboard
// again, down to the main window; Recuperar Declaración opened from the
// sent declarations' list, and closed, gives it back to the list.
TEST_F(KeyboardBack, AWindowOfTheMenuClosedGivesTheKeyboardToTheWindowUnderIt) {
    install.exec(QStringLiteral(
        "INSERT INTO HCAB (tip_doc_d, doc_id_d, periodo, formulario, semana, correl, fec_pro, "
        "rectifica, estado, norden, fec_env, control, cNumero) VALUES (6, '20501234568', "
        "'202312', '0985', '0', '001', '15/01/2024', '1', 1, 'ORD-1', '2024-01-16 00:00:00', "
        "'CTL', '999999')"));
    enum class Then { Menu, Window, Back };
    struct Move {
        std::vector<Qt::Key> keys;
        bool alt;  // the keys given with Alt, as chords
        Then then;
    };
    struct Row {
        const char* name;
        std::vector<Move> moves;
    };
    auto menu = [](Qt::Key letter) { return Move{{letter}, true, Then::Menu}; };
    auto item = [](std::vector<Qt::Key> keys) {
        return Move{std::move(keys), false, Then::Window};
    };
    auto close = [](Qt::Key letter) { return Move{{letter}, true, Then::Back}; };
    const Row rows[] = {
        {"Declaraciones > Modificar", {menu(Qt::Key_D), item({Qt::Key_M}), close(Qt::Key_S)}},
        {"Declaraciones > Imprimir", {menu(Qt::Key_D), item({Qt::Key_I}), close(Qt::Key_S)}},
        {"Enviadas > Recuperar Declaración, and the sent declaration's window",
         {menu(Qt::Key_E), item({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}),
          item({Qt::Key_Return}), close(Qt::Key_S), close(Qt::Key_S)}},
        // Its letter is also Trabajadores': the first item, marked as the
        // menu opens.
        {"Consultas > Tasas Vigentes", {menu(Qt::Key_C), item({Qt::Key_Return}), close(Qt::Key_S)}},
        {"Consultas > Bancos", {menu(Qt::Key_C), item({Qt::Key_B}), close(Qt::Key_S)}},
        {"Consultas > Retenciones de IGV", {menu(Qt::Key_C), item({Qt::Key_R}), close(Qt::Key_S)}},
        {"Consultas > Percepciones de IGV", {menu(Qt::Key_C), item({Qt::Key_P}), close(Qt::Key_S)}},
        {"Ayuda > Contenido de la Ayuda", {menu(Qt::Key_A), item({Qt::Key_C}), close(Qt::Key_C)}},
        {"Ayuda > Acerca de", {menu(Qt::Key_A), item({Qt::Key_A}), close(Qt::Key_A)}},
    };
    // Per row: the windows closed after which the window under them did
    // not have the keyboard again.
    std::vector<QStringList> notBack(std::size(rows));
    // The windows open in front of the main window, the last on top, and
    // the window that the last closing is to give the keyboard back to.
    QList<QPointer<QWidget>> open;
    QPointer<QWidget> under;
    QString closed;
    Steps steps(boxes);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const QString name = QString::fromUtf8(row.name);
        steps.add(name + ": the main window has the keyboard", [this] { return mainWindowBack(); });
        for (const Move& move : row.moves) {
            steps.add(
                name + ": a move given", [] { return true; },
                [this, move, &open, &under, &closed] {
                    if (move.then == Then::Back && !open.isEmpty()) {
                        closed = open.last() ? open.last()->windowTitle() : QString();
                        open.removeLast();
                        under = open.isEmpty() ? frame.get() : open.last().data();
                    }
                    for (Qt::Key k : move.keys)
                        if (move.alt)
                            user.chord(k);
                        else
                            user.key(k);
                });
            switch (move.then) {
                case Then::Menu:
                    steps.add(name + ": the menu is open",
                              [] { return openMenu() && openMenu()->isVisible(); });
                    break;
                case Then::Window:
                    steps.add(
                        name + ": a window opened with the keyboard",
                        [this, &open] {
                            QWidget* w = windowInFront();
                            return w && !open.contains(w);
                        },
                        [this, &open] { open << windowInFront(); });
                    break;
                case Then::Back:
                    steps.add(name + ": the window under it has the keyboard again", [&under] {
                        return under && !openMenu() && !shownBox() && hasKeyboard(under) &&
                               QApplication::activeModalWidget() ==
                                   (under->isModal() ? under.data() : nullptr);
                    });
                    // Where it has not, it is made active for the next move.
                    steps.within(3000, [&notBack, &under, &closed, i] {
                        notBack[i] << closed;
                        if (under) under->activateWindow();
                    });
                    steps.add(name + ": the window under it is active",
                              [&under] { return hasKeyboard(under); });
                    break;
            }
        }
    }
    EXPECT_EQ(steps.run(), "");
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(notBack[i].join(QLatin1String(", ")).toStdString(), "")
            << "closed, and no window had the keyboard";
    }
}

// Consultas > Bancos chosen with the mouse while another program holds
// the database; Escape at the notice gives it up, and the given-up box
// answered with Return leaves the main window with the keyboard: Alt+C
// opens Consultas.
TEST_F(KeyboardBack, AfterTheGivenUpBoxOfAWindowOpenedWithTheMouseAltCOpensConsultas) {
    testsupport::WaitClock clock;
    wait->clock = std::ref(clock);
    wait->noticeAfterMs = 1000;
    std::unique_ptr<testsupport::HeldDatabase> other;
    QMenuBar* bar = frame->menuBar();
    QAction* consultas = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == QStringLiteral("&Consultas")) consultas = a;
    ASSERT_NE(consultas, nullptr);
    QAction* bancos = frame->menuItem(QStringLiteral("mnuBancos"));
    bool back = false;
    QString opened;
    Steps steps(boxes);
    steps.add(
        "the menu bar shows", [this, bar] { return mainWindowBack() && clickable(bar); },
        [this, bar, consultas] {
            user.click(bar->mapToGlobal(bar->actionGeometry(consultas).center()));
        });
    steps.add(
        "Consultas is open",
        [this] { return openMenu() && openMenu()->isVisible() && clickable(openMenu()); },
        [this, &other, bancos] {
            other = std::make_unique<testsupport::HeldDatabase>(
                install.root + QStringLiteral("test.mdb"), testsupport::HeldDatabase::kWrite,
                60000);
            QMenu* menu = openMenu();
            user.click(menu->mapToGlobal(menu->actionGeometry(bancos).center()));
        });
    steps.add(
        "the list's reading waits", [] { return platform::insideDatabaseWait(); },
        [&clock] { clock.advance(1000); });
    steps.add(
        "the notice has the keyboard", [this] { return hasKeyboard(wait->notice()); },
        [this] { user.key(Qt::Key_Escape); });
    steps.add(
        "the given-up box has the keyboard", [] { return shownBox() && hasKeyboard(shownBox()); },
        [this, &other] {
            other->release();
            user.key(Qt::Key_Return);
        });
    steps.add(
        "the main window has the keyboard again", [this] { return mainWindowBack(); },
        [this, &back] {
            back = true;
            user.chord(Qt::Key_C);
        });
    steps.within(5000);
    steps.add(
        "a menu is open", [] { return openMenu() && openMenu()->isVisible(); },
        [this, &opened] {
            opened = openMenu()->title();
            user.key(Qt::Key_Escape);
        });
    EXPECT_EQ(steps.run(), "");
    if (other) other->release();
    EXPECT_EQ(boxes.shown.join(QLatin1String(" | ")).toStdString(),
              platform::waitGivenUpText().toStdString());
    EXPECT_TRUE(back);
    EXPECT_EQ(opened.toStdString(), "&Consultas");
}

}  // namespace
