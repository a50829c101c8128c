// The boxes that the declaration form shows as a field is left, under a
// real X server with no window manager and under one: each shows once for
// each move of the user's (also a click back into the form from another
// program), however it is answered, and the form has the keyboard again,
// its focus where the move or the box's handler put it.
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include "core/globals.h"
#include "declaration/answers.h"
#include "declaration/ui/frm619.h"
#include "tests/shell/real_window.h"
#include "vouchers/ui/other_dialogs.h"

namespace {

using declaration::Frm619;
using shelltest::hasKeyboard;
using shelltest::shownBox;
using shelltest::Steps;

enum class Answer { Return, Click, Escape };

const char* nameOf(Answer a) {
    return a == Answer::Return ? "Return" : a == Answer::Click ? "a click on Aceptar" : "Escape";
}

// A field of the form taken with a click, typed into from its start and
// left with Tab.
struct Leaving {
    const char* name;
    int tab = 0;      // of the form, where the field is
    int subTab = -1;  // of the IGV tab's own tabs; -1: none
    std::function<QWidget*()> field;
    const char* typed = "";
    const char* told = "";  // what the box says, or how it begins
    // Where the focus is once the box is answered; none: where the Tab
    // took it.
    std::function<QWidget*()> focusAfter;
    // Given through the form's widgets before the field's tab is taken,
    // and once the field shows.
    std::function<void()> before;
    std::function<void()> prepare;
};

// What a leaving came to.
struct Seen {
    int boxes = 0;      // that said what it was to tell
    int others = 0;     // boxes that said something else
    QStringList told;   // every box's text
    bool back = false;  // the form had the keyboard again
    QString focus;      // the form's focus afterwards
    QString expected;   // where it was to be
};

QString nameOfWidget(const QWidget* w) {
    if (!w) return QStringLiteral("none");
    return w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className())
                                     : w->objectName();
}

// Whether the click last given a widget has reached it, press and
// release. A window manager takes a click into a window first (to raise
// it and give it the keyboard) and passes it on in its own time, while the
// keys pressed after it go straight to the window: keys given as soon as
// the field has the focus would reach it before the click where the field
// had the focus already (the first field of a tab brought forward, the
// period once a taxpayer is chosen), and the click would then put the
// cursor amid the typing (a selection typed over would be appended to).
class ClickTaken : public QObject {
public:
    void watch(QWidget* w) {
        if (widget_) widget_->removeEventFilter(this);
        widget_ = w;
        taken_ = false;
        if (w) w->installEventFilter(this);
    }
    bool taken(const QWidget* w) const { return w && w == widget_ && taken_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == widget_ && e->type() == QEvent::MouseButtonRelease) taken_ = true;
        return false;
    }

private:
    QPointer<QWidget> widget_;
    bool taken_ = false;
};

class FormFocus : public shelltest::FormWindowTest {
protected:
    // A field clicked, to be typed into once it took the click.
    void clickField(QWidget* field) {
        click_.watch(field);
        user.click(field);
    }
    // The field took the click given it, and has the focus: keys given now
    // reach it after the click.
    bool tookClick(const QWidget* field) const {
        return click_.taken(field) && QApplication::focusWidget() == field;
    }

    // A box answered as the user answers it.
    void answer(Answer how) {
        QMessageBox* box = shownBox();
        answered_ = boxes.shown.size();
        switch (how) {
            case Answer::Return:
                user.key(Qt::Key_Return);
                break;
            case Answer::Escape:
                user.key(Qt::Key_Escape);
                break;
            case Answer::Click:
                user.click(shelltest::buttonOf(box, QStringLiteral("Aceptar")));
                break;
        }
    }
    // A box that shows again once the first is answered is counted and
    // closed at once (where a window manager gives the keyboard to the
    // window the box came back over, no key would reach it).
    std::function<void()> closeAgain() {
        return [this] {
            QMessageBox* box = shownBox();
            if (!box || answered_ >= boxes.shown.size()) return;
            answered_ = boxes.shown.size();
            box->done(0);
        };
    }

    // The steps of a leaving: the field's tab, the field clicked, typed
    // into and left with Tab, the box answered with Return, the form back.
    void leave(Steps& steps, const Leaving& row, Seen& seen) {
        const QString name = QString::fromUtf8(row.name);
        auto tabShown = [this, row] {
            return form->tabs1()->currentIndex() == row.tab &&
                   clickable(row.subTab < 0 ? row.field() : form->tabs2()->tabBar());
        };
        steps.add(
            name + ": the form has the keyboard", [this] { return formBack(); },
            [this, row, tabShown] {
                if (row.before) row.before();
                if (!tabShown()) clickTab(row.tab);
            });
        steps.add(name + ": its tab shows", tabShown, [this, row] {
            if (row.subTab >= 0 && form->tabs2()->currentIndex() != row.subTab)
                clickTab(row.subTab, form->tabs2());
        });
        steps.add(
            name + ": the field shows", [this, row] { return clickable(row.field()); },
            [this, row] {
                if (row.prepare) row.prepare();
                clickField(row.field());
            });
        steps.add(
            name + ": the field has the focus", [this, row] { return tookClick(row.field()); },
            [this, row] {
                boxes.shown.clear();
                // What the field holds selected, and typed over.
                user.key(Qt::Key_Home);
                user.chord(Qt::Key_End, Qt::Key_Shift);
                user.type(row.typed);
                user.key(Qt::Key_Tab);
            });
        auto expected = std::make_shared<QPointer<QWidget>>();
        steps.add(
            name + ": the box has the keyboard", [this] { return boxWithKeyboard(); },
            [this, row, expected] {
                *expected = row.focusAfter ? row.focusAfter() : form->focusWidget();
                answer(Answer::Return);
            });
        steps.add(
            name + ": the form has the keyboard again", [this] { return formBack(); },
            [this, row, expected, &seen] {
                seen.boxes = boxes.count(QString::fromUtf8(row.told));
                seen.others = boxes.shown.size() - seen.boxes;
                seen.told = boxes.shown;
                seen.back = true;
                seen.focus = nameOfWidget(QApplication::focusWidget());
                seen.expected = nameOfWidget(*expected);
            },
            closeAgain());
        steps.within(5000);
    }

    // Box 100 = 100000 on the IGV tab, then box 301 taken with a click,
    // in the new declaration the form shows.
    void salesThenBox301(Steps& steps) {
        steps.add(
            "the IGV tab",
            [this] { return form->tabs1()->currentIndex() == 1 && clickable(form->box(100)); },
            [this] { clickField(form->box(100)); });
        steps.add(
            "box 100 has the focus", [this] { return tookClick(form->box(100)); },
            [this] { user.type("100000"); });
        steps.add(
            "box 100 typed", [this] { return form->model().text(100) == QLatin1String("100000"); },
            [this] { clickTab(2); });
        steps.add(
            "the income tax's tab",
            [this] { return form->tabs1()->currentIndex() == 2 && clickable(form->box(301)); },
            [this] { clickField(form->box(301)); });
    }

    // Where the user clicks in the form as it comes back from another
    // program, in a declaration of its own (of the period MMYYYY).
    enum class Back { Field, Grabar, Tab, RightClick };
    struct Way {
        Back back;
        const char* name;
        const char* period;
    };
    struct ClickedBack {
        bool back = false;  // the form had the keyboard again
        int checks = 0;     // boxes that told the check
        QStringList told;   // every box's text
        QString field;      // the field left, as it shows afterwards
        QString stored;     // the field's stored row, "none" where there is none
        // A right click's context menu: open as its box showed, and open
        // once the box was answered.
        bool menuBeforeBox = false;
        bool menuAfterBox = false;
    };

    // For each way back, a new declaration of its period, General: what
    // `prepare` gives it (once the form has the keyboard), then box `n` of
    // the income tax's tab taken with a click and typed over with `typed`,
    // not left; another program takes the keyboard; the user clicks back
    // into the form (on the income tax's `field`, on Grabar, on the IGV tab,
    // or on `field` with the right button). Each box that shows is answered
    // with Return, a context menu put away with Escape; the form is closed
    // with Salir before the next way.
    template <size_t N>
    void clickBackFromAnotherProgram(Steps& steps, const Way (&ways)[N], int n, const char* typed,
                                     const QString& check, std::function<QWidget*()> field,
                                     std::function<void(Steps&)> prepare, ClickedBack (&seen)[N]) {
        for (size_t i = 0; i < N; ++i) {
            const Way& way = ways[i];
            const QString row = QString::fromLatin1(way.name);
            const QString period = QString::fromLatin1(way.period);
            openNewDeclaration(steps, period);
            if (prepare) prepare(steps);
            steps.add(
                row + ": the form has the keyboard", [this] { return formBack(); },
                [this] {
                    if (form->tabs1()->currentIndex() != 2) clickTab(2);
                });
            steps.add(
                row + QStringLiteral(": box %1 shows").arg(n),
                [this, n] { return form->tabs1()->currentIndex() == 2 && clickable(form->box(n)); },
                [this, n] { clickField(form->box(n)); });
            steps.add(
                row + QStringLiteral(": box %1 has the focus").arg(n),
                [this, n] { return tookClick(form->box(n)); },
                [this, typed] {
                    user.key(Qt::Key_Home);
                    user.chord(Qt::Key_End, Qt::Key_Shift);
                    user.type(typed);
                });
            steps.add(
                row + QStringLiteral(": box %1 typed").arg(n),
                [this, n, typed] { return form->model().text(n) == QLatin1String(typed); },
                [this] {
                    boxes.shown.clear();
                    answered_ = 0;
                    other.takeKeyboard();
                });
            steps.add(
                row + ": the other program has the keyboard",
                [this] { return other.hasKeyboard() && !QApplication::activeWindow(); },
                [this, back = way.back, field] {
                    switch (back) {
                        case Back::Field:
                            user.click(field());
                            break;
                        case Back::Grabar:
                            user.click(form->cmdGrabar());
                            break;
                        case Back::Tab:
                            clickTab(1);
                            break;
                        case Back::RightClick:
                            user.click(field(), Qt::RightButton);
                            break;
                    }
                });
            steps.add(
                row + ": a box has the keyboard", [this] { return boxWithKeyboard(); },
                [this, &seen, i] {
                    seen[i].menuBeforeBox = openMenu() != nullptr;
                    answer(Answer::Return);
                });
            // Where none shows, the form goes on.
            steps.within(3000, [] {});
            if (way.back == Back::RightClick) {
                steps.add(
                    row + ": its context menu is open",
                    [this] { return !shownBox() && openMenu() && openMenu()->isVisible(); },
                    [this, &seen, i] {
                        seen[i].menuAfterBox = true;
                        user.key(Qt::Key_Escape);
                    });
                steps.within(5000);
            }
            steps.add(
                row + ": the form has the keyboard again",
                [this] { return !openMenu() && formBack(); },
                [this, n, check, period, &seen, i] {
                    ClickedBack& s = seen[i];
                    s.back = true;
                    s.checks = boxes.count(check);
                    s.told = boxes.shown;
                    s.field = form->box(n)->text();
                    // This declaration's row: the period as stored (YYYYMM).
                    const QVariant stored = install.scalar(
                        QStringLiteral("SELECT i_valor FROM DET WHERE casilla = ? AND periodo = ?"),
                        {QString::number(n), period.right(4) + period.left(2)});
                    s.stored = stored.isValid() ? stored.toString() : QStringLiteral("none");
                    user.chord(Qt::Key_S);
                },
                closeAgain());
            steps.within(5000);
            steps.add(
                row + ": the main window has the keyboard again",
                [this] { return !shown<Frm619>() && !shownBox() && hasKeyboard(frame.get()); }, {},
                answerEachBox());
            steps.within(10000);
        }
    }

    // Whether box n is in view: a click on its middle reaches it (the
    // debt's columns scroll within their frame).
    bool inView(int n) const {
        QWidget* box = form->box(n);
        return QApplication::widgetAt(box->mapToGlobal(box->rect().center())) == box;
    }
    // The debt's columns and rows scrolled until box n shows.
    void scrollTo(int n) {
        QScrollBar* columns = form->hScroll1();
        QScrollBar* rows = form->vsVertical();
        for (int h = columns->minimum(); h <= columns->maximum() && !inView(n); ++h)
            for (int v = rows->minimum(); v <= rows->maximum() && !inView(n); ++v) {
                columns->setValue(h);
                rows->setValue(v);
                QApplication::processEvents();
            }
    }

    qsizetype answered_ = 0;
    testsupport::OtherProgram other;
    ClickTaken click_;
};

// A new 05/2024 declaration, General: IGV's box 100 = 100000, then the
// income tax's box 301 = 1000 and Tab. "El monto de la casilla 301 es
// menor a las operaciones declaradas de IGV" shows once, whether answered
// by Return, a click on Aceptar or Escape; the form goes on, with the
// keyboard, its focus on Grabar, and 301 reads "1,000". Box 301 taken
// again and left shows it once again.
TEST_F(FormFocus, TheBoxOfBox301ShowsOnceForEachLeaving) {
    const QString text =
        QStringLiteral("El monto de la casilla 301 es menor a las operaciones declaradas de IGV");
    Steps steps(boxes);
    openNewDeclaration(steps, QStringLiteral("052024"), [this] { clickTab(1); });
    salesThenBox301(steps);
    steps.add(
        "box 301 has the focus", [this] { return tookClick(form->box(301)); },
        [this] {
            user.type("1000");
            user.key(Qt::Key_Tab);
        });
    struct Answered {
        int boxes = 0;
        bool onGrabar = false;
        QString box301;
    };
    const Answer answers[] = {Answer::Return, Answer::Click, Answer::Escape};
    Answered seen[3];
    for (int i = 0; i < 3; ++i) {
        const QString row = QString::fromLatin1(nameOf(answers[i]));
        steps.add(
            row + ": the box has the keyboard", [this] { return boxWithKeyboard(); },
            [this, how = answers[i]] { answer(how); });
        steps.add(
            row + ": the form has the keyboard again", [this] { return formBack(); },
            [this, &seen, i, text, last = i == 2] {
                seen[i] = {boxes.count(text), QApplication::focusWidget() == form->cmdGrabar(),
                           form->box(301)->text()};
                boxes.shown.clear();
                answered_ = 0;
                if (last) return;
                // 301 taken again and left.
                clickField(form->box(301));
            },
            closeAgain());
        steps.within(5000);
        if (i < 2)
            steps.add(
                row + ": box 301 has the focus again", [this] { return tookClick(form->box(301)); },
                [this] { user.key(Qt::Key_Tab); });
    }
    EXPECT_EQ(steps.run(), "");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(nameOf(answers[i]));
        EXPECT_EQ(seen[i].boxes, 1);
        EXPECT_TRUE(seen[i].onGrabar);
        EXPECT_EQ(seen[i].box301.toStdString(), "1,000");
    }
}

// A new General declaration, box 100 = 100000, and 1000 typed over box
// 301, which is not left; another program takes the keyboard, and the user
// clicks back into the form: on box 308, on Grabar, on the IGV tab, or on
// box 308 with the right button, each in a declaration of its own period.
// The click leaves box 301: "El monto de la casilla 301 es menor a las
// operaciones declaradas de IGV" shows once and takes the click, so
// Grabar saves nothing, and 301 reads "1,000"; the right click's context
// menu opens once the box is answered.
TEST_F(FormFocus, AClickBackFromAnotherProgramLeavesBox301Once) {
    const QString text =
        QStringLiteral("El monto de la casilla 301 es menor a las operaciones declaradas de IGV");
    const Way ways[] = {{Back::Field, "a click back on box 308", "052024"},
                        {Back::Grabar, "a click back on Grabar", "062024"},
                        {Back::Tab, "a click back on the IGV tab", "072024"},
                        {Back::RightClick, "a right click back on box 308", "082024"}};
    ClickedBack seen[std::size(ways)];
    Steps steps(boxes);
    clickBackFromAnotherProgram(
        steps, ways, 301, "1000", text, [this]() -> QWidget* { return form->box(308); },
        [this](Steps& s) {
            s.add(
                "the IGV tab clicked", [] { return true; }, [this] { clickTab(1); });
            salesThenBox301(s);
        },
        seen);
    EXPECT_EQ(steps.run(), "");
    for (size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(ways[i].name);
        EXPECT_TRUE(seen[i].back);
        EXPECT_EQ(seen[i].checks, 1) << seen[i].told.join(QLatin1String(" | ")).toStdString();
        EXPECT_EQ(seen[i].told.size(), 1) << seen[i].told.join(QLatin1String(" | ")).toStdString();
        EXPECT_EQ(seen[i].field.toStdString(), "1,000");
        EXPECT_EQ(seen[i].stored.toStdString(), "none");
        EXPECT_FALSE(seen[i].menuBeforeBox);
        EXPECT_EQ(seen[i].menuAfterBox, ways[i].back == Back::RightClick);
    }
}

// A new General declaration of 2003, and 150 typed over box 315, which is
// not left; another program takes the keyboard, and the user clicks back
// into the form: on box 301, on Grabar, on the IGV tab, or on box 301 with
// the right button, each in a declaration of its own period. The click
// leaves box 315: "El porcentaje debe ser mayor a 0 y menor o igual a 100"
// shows once, box 315 is emptied, and no row of it is stored; the right
// click's context menu opens once the box is answered.
TEST_F(FormFocus, AClickBackFromAnotherProgramLeavesBox315Once) {
    const QString text = QStringLiteral("El porcentaje debe ser mayor a 0 y menor o igual a 100");
    const Way ways[] = {{Back::Field, "a click back on box 301", "122003"},
                        {Back::Grabar, "a click back on Grabar", "112003"},
                        {Back::Tab, "a click back on the IGV tab", "102003"},
                        {Back::RightClick, "a right click back on box 301", "092003"}};
    ClickedBack seen[std::size(ways)];
    Steps steps(boxes);
    clickBackFromAnotherProgram(
        steps, ways, 315, "150", text, [this]() -> QWidget* { return form->box(301); }, {}, seen);
    EXPECT_EQ(steps.run(), "");
    for (size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(ways[i].name);
        EXPECT_TRUE(seen[i].back);
        EXPECT_EQ(seen[i].checks, 1) << seen[i].told.join(QLatin1String(" | ")).toStdString();
        EXPECT_EQ(seen[i].told.size(), 1) << seen[i].told.join(QLatin1String(" | ")).toStdString();
        EXPECT_EQ(seen[i].field.toStdString(), "");
        EXPECT_EQ(seen[i].stored.toStdString(), "none");
        EXPECT_FALSE(seen[i].menuBeforeBox);
        EXPECT_EQ(seen[i].menuAfterBox, ways[i].back == Back::RightClick);
    }
}

// A window the form opens, box 102's assistant opened by a key typed into
// the box, put away with Escape or with its frame's closing: the form has
// the keyboard again, whether or not a window manager gives it back.
TEST_F(FormFocus, AWindowTheFormOpensGivesItTheKeyboardBack) {
    const char* ways[] = {"Escape", "its closing"};
    bool back[2] = {false, false};
    Steps steps(boxes);
    openNewDeclaration(steps, QStringLiteral("052024"), [this] { clickTab(1); });
    for (int i = 0; i < 2; ++i) {
        const QString row = QString::fromLatin1(ways[i]);
        steps.add(
            row + ": box 102 shows",
            [this] {
                return formBack() && form->tabs1()->currentIndex() == 1 &&
                       clickable(form->box(102));
            },
            [this] { clickField(form->box(102)); });
        steps.add(
            row + ": box 102 has the focus", [this] { return tookClick(form->box(102)); },
            [this] { user.type("1"); });
        steps.add(
            row + ": the assistant has the keyboard",
            [this] {
                QWidget* w = QApplication::activeModalWidget();
                return w && w != form && hasKeyboard(w);
            },
            [this, i] {
                if (i == 0)
                    user.key(Qt::Key_Escape);
                else
                    QApplication::activeModalWidget()->close();
            });
        steps.add(
            row + ": the form has the keyboard again",
            [this] { return QApplication::activeModalWidget() == form && formBack(); },
            [&back, i] { back[i] = true; });
        steps.within(5000);
    }
    EXPECT_EQ(steps.run(), "");
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(back[i]) << ways[i];
}

// Each field of the form whose leaving tells something, in a new 12/2003
// declaration, General, with non-taxed sales, of a taxpayer with an
// agreement's rates: the box shows once, and once it is answered (Return)
// the form has the keyboard, its focus where the Tab took it, or where the
// box's own handler puts it.
TEST_F(FormFocus, EveryBoxOfAFieldLeftShowsOnce) {
    install.exec(QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                                "VALUES ('972', ?, '15.00   15.00', '000')"),
                 {kRuc});
    auto box = [this](int n) { return [this, n]() -> QWidget* { return form->box(n); }; };
    auto control = [this](const char* name) {
        return [this, name]() -> QWidget* { return form->control(QLatin1String(name)); };
    };
    auto period = [this]() -> QWidget* { return form->mkePeriodo(); };
    const Leaving rows[] = {
        {.name = "the period without a taxpayer",
         .tab = 0,
         .field = period,
         .typed = "122003",
         .told = "¡Debe Seleccionar un Contribuyente!",
         .focusAfter = [this]() -> QWidget* { return form->cmbRuc(); }},
        {.name = "a period to come",
         .tab = 0,
         .field = period,
         .typed = "012027",
         .told = "¡El Periodo tributario no es válido!",
         .before = [this] { chooseTaxpayer(); }},
        {.name = "box 110 before the coefficient",
         .tab = 1,
         .subTab = 2,
         .field = box(110),
         .told = "Asegurese de calcular primero el coeficiente casilla 173",
         .focusAfter = box(173),
         .before =
             [this] {
                 identify(QStringLiteral("122003"), declaration::renta::General);
                 form->options(form->model().answers.optGra)[declaration::Si]->click();
             }},
        {.name = "box 125 beyond box 124's bounds",
         .tab = 1,
         .subTab = 1,
         .field = box(125),
         .typed = "999999",
         .told = "La casilla 125 no puede ser mayor a la (casilla 124) *",
         .prepare =
             [this] {
                 // Box 124 typed and left: its bounds are set.
                 form->box(124)->setFocus(Qt::MouseFocusReason);
                 QTest::keyClicks(form->box(124), QStringLiteral("1000"));
             }},
        {.name = "box 315 above 100",
         .tab = 2,
         .field = box(315),
         .typed = "150",
         .told = "El porcentaje debe ser mayor a 0 y menor o igual a 100"},
        // Last: a rate above the one in force holds the IGV tab.
        {.name = "the agreement's sales rate above the rate in force",
         .tab = 1,
         .subTab = 0,
         .field = control("TxtTasaVen"),
         .typed = "25",
         .told = "La tasa debe ser menor o igual a "},
    };
    Seen seen[std::size(rows)];
    Steps steps(boxes);
    openNueva(steps);
    for (size_t i = 0; i < std::size(rows); ++i) leave(steps, rows[i], seen[i]);
    EXPECT_EQ(steps.run(), "");
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_TRUE(seen[i].back);
        EXPECT_EQ(seen[i].boxes, 1);
        EXPECT_EQ(seen[i].others, 0) << seen[i].told.join(QLatin1String(" | ")).toStdString();
        EXPECT_EQ(seen[i].focus.toStdString(), seen[i].expected.toStdString());
    }
}

// Box 336's list of payments, opened by a digit typed into the box, with
// one payment of the declaration: a payment's window opened with Nuevo and
// left with Salir, then one opened with Modificar and left with Aceptar,
// every time by the keys. Once the payment's window has gone the list has
// the keyboard again, whether or not a window manager gives it back, and
// its Salir's key closes it.
TEST_F(FormFocus, Box336sListHasTheKeyboardAgainOnceAPaymentsWindowHasGone) {
    using vouchers::ui::ExcessDetailDialog;
    using vouchers::ui::ExcessListDialog;
    const struct {
        const char* name;
        Qt::Key opens;   // the list's button
        Qt::Key leaves;  // the payment window's button
    } ways[] = {{"Nuevo, then Salir", Qt::Key_N, Qt::Key_S},
                {"Modificar, then Aceptar", Qt::Key_M, Qt::Key_A}};
    bool back[std::size(ways)] = {};
    bool closed = false;
    Steps steps(boxes);
    openNewDeclaration(steps, QStringLiteral("052024"), [this] {
        install.exec(QStringLiteral("INSERT INTO TMPF985PAGCTAEX VALUES (6, ?, ?, ?, '0985', "
                                    "'7', '202403', '2024-03-12 00:00:00', '3031', '300', "
                                    "'000000')"),
                     {gsRuc, gsPeriodo, gsFormulario});
        clickTab(7);
    });
    steps.add(
        "the debt's tab", [this] { return form->tabs1()->currentIndex() == 7; },
        [this] { scrollTo(336); });
    steps.add(
        "box 336 shows", [this] { return formBack() && clickable(form->box(336)) && inView(336); },
        [this] { clickField(form->box(336)); });
    steps.add(
        "box 336 has the focus", [this] { return tookClick(form->box(336)); },
        [this] { user.type("1"); });
    for (size_t i = 0; i < std::size(ways); ++i) {
        const QString row = QString::fromLatin1(ways[i].name);
        steps.add(
            row + ": the list has the keyboard",
            [this] { return !shownBox() && hasKeyboard(shown<ExcessListDialog>()); },
            [this, key = ways[i].opens] { user.chord(key); });
        steps.add(
            row + ": the payment's window has the keyboard",
            [this] { return !shownBox() && hasKeyboard(shown<ExcessDetailDialog>()); },
            [this, key = ways[i].leaves] { user.chord(key); });
        steps.add(
            row + ": the list has the keyboard again",
            [this] {
                return !shown<ExcessDetailDialog>() && !shownBox() &&
                       hasKeyboard(shown<ExcessListDialog>());
            },
            [&back, i] { back[i] = true; });
        // Where it has not, the server gives it the list, as a click would,
        // and the next way is tried.
        steps.within(5000, [this] { user.giveInputFocus(shown<ExcessListDialog>()); });
    }
    steps.add(
        "the list takes its Salir",
        [this] { return !shownBox() && hasKeyboard(shown<ExcessListDialog>()); },
        [this] { user.chord(Qt::Key_S); });
    steps.add(
        "the list's notice has the keyboard",
        [this] { return !shown<ExcessListDialog>() && boxWithKeyboard(); },
        [this, &closed] {
            closed = true;
            user.key(Qt::Key_Return);
        });
    steps.add("the form has the keyboard again",
              [this] { return QApplication::activeModalWidget() == form && formBack(); });
    EXPECT_EQ(steps.run(), "");
    for (size_t i = 0; i < std::size(ways); ++i) EXPECT_TRUE(back[i]) << ways[i].name;
    EXPECT_TRUE(closed);
}

}  // namespace
