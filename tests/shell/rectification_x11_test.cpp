// A rectification's answer and concepts clicked in the declaration form as
// a mouse clicks them, under a real X server with no window manager and
// under one: a saved declaration opened with Modificar, the concepts ticked
// and unticked, the boxes each click shows, what the income-tax tab shows
// and what Grabar stores.
#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "declaration/answers.h"
#include "declaration/control_states.h"
#include "declaration/ui/frm619.h"
#include "platform/recordset.h"
#include "tests/shell/real_window.h"

// (A namespace of its own: the folder's tests are compiled in batches.)
namespace rectification_clicks {
namespace {

using declaration::Frm619;
using shelltest::hasKeyboard;
using shelltest::shownBox;
using shelltest::Steps;

using Rows = std::map<QString, QString>;

std::string listOf(const Rows& rows) {
    std::string out;
    for (const auto& [box, value] : rows) out += (box + u'=' + value + u' ').toStdString();
    return out;
}

const QString kPeriodo = QStringLiteral("201605");
const QString kSaved = QStringLiteral("La declaración se grabó");
const QString kReminder = QStringLiteral(
    "Recuerde que solo debe consignar información en todas las casillas asociadas a los "
    "tributos que esta rectificando, inclusive en las de determinación de la deuda");
const QString kLeftOut = QStringLiteral(
    "Los conceptos que rectifica esta declaración no incluyen casillas que tienen importes:");

// The keys whose release reached a widget, in order.
class KeysReleased : public QObject {
public:
    QList<int> keys;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(e)->isAutoRepeat())
            keys << static_cast<QKeyEvent*>(e)->key();
        return QObject::eventFilter(watched, e);
    }
};

class Rectification : public shelltest::FormWindowTest {
protected:
    // A check box or an option clicked on its indicator, where a mouse
    // changes it (the widget may be wider than its caption).
    void clickButton(QAbstractButton* b) {
        QStyleOptionButton option;
        option.initFrom(b);
        const bool check = qobject_cast<QCheckBox*>(b) != nullptr;
        const QRect r = b->style()->subElementRect(
            check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, b);
        user.click(b->mapToGlobal(r.center()));
    }
    QCheckBox* conceptBox(int k) const {
        return qobject_cast<QCheckBox*>(form->control(declaration::controlName("chkConcepto", k)));
    }
    QRadioButton* rectifies(int answer) const {
        return form->options(form->model().answers.OptRectifica)[answer];
    }
    bool answered(int answer) const { return form->model().answers.OptRectifica.is(answer); }
    // Whether box n is in view: a click on its middle reaches it (the
    // debt's columns scroll within their frame).
    bool inView(int n) const {
        QWidget* box = form->box(n);
        return QApplication::widgetAt(box->mapToGlobal(box->rect().center())) == box;
    }

    // Box n, on the tab `tab` in front, clicked and typed into from its
    // start (it shows nothing yet): its text is what was typed.
    void typeIntoBox(Steps& steps, int tab, int n, const char* text) {
        const QString box = QStringLiteral("box %1").arg(n);
        steps.add(
            box + QStringLiteral(" shows"),
            [this, tab, n] {
                return form->tabs1()->currentIndex() == tab && clickable(form->box(n));
            },
            [this, n] { user.click(form->box(n)); });
        steps.add(
            box + QStringLiteral(" has the focus"),
            [this, n] { return QApplication::focusWidget() == form->box(n); },
            [this, text] { user.type(text); });
        steps.add(box + QStringLiteral(" typed"),
                  [this, n, text] { return form->model().text(n) == QLatin1String(text); });
    }
    // The declaration's box rows as stored.
    Rows stored(const QString& periodo = kPeriodo) {
        Rows rows;
        auto rs = platform::Recordset::openSnapshot(
            *install.db, QStringLiteral("SELECT casilla, i_valor FROM DET WHERE periodo = ?"),
            {periodo});
        for (; !rs.eof(); rs.moveNext())
            rows[rs.text(QStringLiteral("casilla"))] = rs.text(QStringLiteral("i_valor"));
        return rows;
    }
    // The saved declaration kept aside, and put back as it was saved.
    void keep() {
        for (const char* t : kTables)
            install.exec(
                QStringLiteral("CREATE TABLE kept%1 AS SELECT * FROM %1").arg(QLatin1String(t)));
    }
    void putBack() {
        for (const char* t : kTables) {
            install.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
            install.exec(
                QStringLiteral("INSERT INTO %1 SELECT * FROM kept%1").arg(QLatin1String(t)));
        }
    }

    // Grabar clicked, each box on the way answered (No where it asks); once
    // the save has told its word and the form has the keyboard, `then`.
    void grabar(Steps& steps, const QString& name, std::function<void()> then) {
        steps.add(
            name + ": Grabar shows", [this] { return formBack() && clickable(form->cmdGrabar()); },
            [this] {
                boxes.shown.clear();
                user.click(form->cmdGrabar());
            });
        steps.add(
            name + ": saved", [this] { return boxes.count(kSaved) > 0 && formBack(); },
            std::move(then), answerEachBox());
        steps.within(10000);
    }

    // The saved declaration of `name` opened with Modificar from the main
    // window (`first` runs before the menu opens), and the rectification's
    // "Si" clicked: its reminder put away.
    void openSavedAndAnswerSi(Steps& steps, const QString& name, std::function<void()> first) {
        steps.add(
            name + ": the main window has the keyboard",
            [this] { return !shown<Frm619>() && !shownBox() && hasKeyboard(frame.get()); },
            [this, first = std::move(first)] {
                if (first) first();
                user.chord(Qt::Key_D);
            });
        steps.add(
            name + ": the Declaraciones menu is open",
            [] { return openMenu() && openMenu()->isVisible(); }, [this] { user.key(Qt::Key_M); });
        steps.add(
            name + ": the list of declarations has the keyboard",
            [] {
                QWidget* w = QApplication::activeWindow();
                return w && w->objectName() == QLatin1String("FrmAbrirForm") && hasKeyboard(w);
            },
            [this] {
                boxes.shown.clear();
                user.key(Qt::Key_Return);
            });
        steps.add(
            name + ": the saved declaration is open",
            [this] {
                form = shown<Frm619>();
                return form && giModo == 2 && hasKeyboard(form) &&
                       clickable(form->tabs1()->tabBar());
            },
            [this] {
                if (form->tabs1()->currentIndex() != 0) clickTab(0);
            });
        steps.add(
            name + ": the rectification's question shows",
            [this] { return form->tabs1()->currentIndex() == 0 && clickable(rectifies(1)); },
            [this] { clickButton(rectifies(1)); });
        steps.add(
            name + ": the reminder has the keyboard", [this] { return boxWithKeyboard(); },
            [this] { user.key(Qt::Key_Return); });
    }
    // Once the form saved and closed, the list of declarations with the
    // keyboard again: `done`, and the list closed.
    void leaveTheList(Steps& steps, const QString& name, std::function<void()> done) {
        steps.add(
            name + ": the list of declarations has the keyboard again",
            [] {
                QWidget* w = QApplication::activeWindow();
                return !shown<Frm619>() && !shownBox() && w &&
                       w->objectName() == QLatin1String("FrmAbrirForm") && hasKeyboard(w);
            },
            [this, done = std::move(done)] {
                done();
                user.chord(Qt::Key_S);
            });
        steps.within(5000);
    }

    // "No" clicked once the "Si" is taken: what the boxes on the way said
    // goes to `said`.
    void answerNo(Steps& steps, const QString& name, QStringList& said) {
        steps.add(
            name + ": No chosen", [this] { return formBack() && answered(0); },
            [this, &said] {
                said = boxes.shown;
                boxes.shown.clear();
            },
            answerEachBox());
        steps.within(5000);
    }

    static constexpr const char* kTables[] = {"CAB", "DET", "COEF_RTA"};
};

// A General declaration of 05/2016 with sales (box 100 = 12,000) and a net
// income (box 301 = 100,000, whose payment is 1.5 % of it: 1,500), typed
// and saved in the window, then opened with Modificar. The rectification's
// "Si" shows its reminder; IGV ticked, unticked (no concept ticked) and
// Renta ticked: the ticks and the untick show nothing but the Renta tick,
// whose one box names the IGV's amounts that go, 100 and its 18 % in 101
// (2,160), and no amount of the income tax. The income-tax tab shows 301
// and 312 as saved, and Grabar stores the income tax's rows and none of
// the IGV's. The same clicks then "No": Grabar stores the declaration as
// saved (but for the rectification's own rows 005 and 871).
TEST_F(Rectification, ClicksThroughNoConceptKeepTheIncomeTaxAndNoGivesTheDeclarationBack) {
    struct Row {
        const char* name;
        bool givesUp;  // "No" after the clicks
    };
    const Row rows[] = {{"Si, IGV, IGV again, Renta", false},
                        {"Si, IGV, IGV again, Renta, No", true}};
    struct Seen {
        QStringList atSi;
        QStringList atClick[3];  // IGV ticked, unticked, Renta ticked
        QStringList atNo;
        QString box301, box312;
        Rows stored;
        bool done = false;
    };
    Seen seen[std::size(rows)];
    Rows saved;

    Steps steps(boxes);
    // The declaration typed and saved.
    openNewDeclaration(steps, QStringLiteral("052016"), [this] { clickTab(1); });
    typeIntoBox(steps, 1, 100, "12000");
    steps.add(
        "the income tax's tab clicked", [] { return true; }, [this] { clickTab(2); });
    typeIntoBox(steps, 2, 301, "100000");
    grabar(steps, "the declaration", [this, &saved] {
        saved = stored();
        user.chord(Qt::Key_S);
    });
    steps.add(
        "the main window has the keyboard after the save",
        [this] { return !shown<Frm619>() && hasKeyboard(frame.get()); }, [this] { keep(); });

    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        Seen& s = seen[i];
        const QString name = QString::fromUtf8(row.name);
        openSavedAndAnswerSi(steps, name, [this] { putBack(); });
        steps.add(
            name + ": Si chosen",
            [this] { return formBack() && answered(1) && clickable(conceptBox(0)); },
            [this, &s] {
                s.atSi = boxes.shown;
                boxes.shown.clear();
                clickButton(conceptBox(0));
            });
        // Each click, once taken: the next.
        const struct {
            int index;
            bool ticked;
        } clicks[] = {{0, true}, {0, false}, {1, true}};
        for (int c = 0; c < 3; ++c) {
            const auto click = clicks[c];
            const bool last = c == 2;
            steps.add(
                name + QStringLiteral(": click %1 taken").arg(c + 1),
                [this, click] {
                    const declaration::CheckGroup& g = form->model().answers.chkConcepto;
                    return formBack() && g.ticked(click.index) == click.ticked;
                },
                [this, &s, c, last, givesUp = row.givesUp, next = last ? 0 : clicks[c + 1].index] {
                    s.atClick[c] = boxes.shown;
                    boxes.shown.clear();
                    if (!last)
                        clickButton(conceptBox(next));
                    else if (givesUp)
                        clickButton(rectifies(0));
                    else
                        clickTab(2);
                },
                answerEachBox());
            steps.within(5000);
        }
        if (row.givesUp) {
            answerNo(steps, name, s.atNo);
        } else {
            steps.add(
                name + ": the income tax's tab",
                [this] { return form->tabs1()->currentIndex() == 2 && clickable(form->box(301)); },
                [this, &s] {
                    s.box301 = form->box(301)->text();
                    s.box312 = form->box(312)->text();
                });
        }
        grabar(steps, name, [this, &s] {
            s.stored = stored();
            user.chord(Qt::Key_S);
        });
        leaveTheList(steps, name, [&s] { s.done = true; });
    }
    EXPECT_EQ(steps.run(), "");

    auto rowOf = [](const Rows& rows, const char* box) {
        const auto it = rows.find(QLatin1String(box));
        return (it == rows.end() ? QStringLiteral("none") : it->second).toStdString();
    };
    auto said = [](const QStringList& l) { return l.join(QLatin1String(" | ")).toStdString(); };
    // The declaration as its first Grabar stored it.
    EXPECT_EQ(rowOf(saved, "100"), "12000");
    EXPECT_EQ(rowOf(saved, "301"), "100000");
    for (const char* n : {"302", "304", "312", "324"}) EXPECT_EQ(rowOf(saved, n), "1500") << n;

    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const Seen& s = seen[i];
        EXPECT_TRUE(s.done);
        EXPECT_EQ(said(s.atSi), kReminder.toStdString());
        EXPECT_EQ(said(s.atClick[0]), "") << "IGV ticked";
        EXPECT_EQ(said(s.atClick[1]), "") << "IGV unticked";
        EXPECT_EQ(s.atClick[2].size(), 1) << "Renta ticked: " << said(s.atClick[2]);
        const QString leftOut = s.atClick[2].value(0);
        EXPECT_TRUE(leftOut.startsWith(kLeftOut)) << leftOut.toStdString();
        EXPECT_TRUE(leftOut.contains(QStringLiteral("Casilla 100: 12,000\n")))
            << leftOut.toStdString();
        EXPECT_TRUE(leftOut.contains(QStringLiteral("Casilla 101: 2,160\n")))
            << leftOut.toStdString();
        EXPECT_FALSE(leftOut.contains(QStringLiteral("Casilla 3"))) << leftOut.toStdString();

        if (!rows[i].givesUp) {
            EXPECT_EQ(s.box301.toStdString(), "100,000");
            EXPECT_EQ(s.box312.toStdString(), "1,500");
            EXPECT_EQ(rowOf(s.stored, "301"), "100000");
            for (const char* n : {"302", "304", "312", "324"})
                EXPECT_EQ(rowOf(s.stored, n), "1500") << n;
            for (const char* n : {"100", "101"}) EXPECT_EQ(rowOf(s.stored, n), "none") << n;
        } else {
            EXPECT_EQ(said(s.atNo), "") << "No";
            // As saved, but for the rectification's own rows.
            Rows plain = s.stored, before = saved;
            for (const char* n : {"005", "871"}) {
                plain.erase(QLatin1String(n));
                before.erase(QLatin1String(n));
            }
            EXPECT_EQ(listOf(plain), listOf(before));
            EXPECT_EQ(rowOf(s.stored, "100"), "12000");
            EXPECT_EQ(rowOf(s.stored, "301"), "100000");
        }
    }
}

// A payment the user typed, saved and opened with Modificar: the
// rectification's "Si" then its "No" give the declaration back as it was
// saved, and Grabar stores it so. The special regime of 05/2024 with its
// payment typed into box 331 (box 302 follows it: 331, not the 750 of box
// 301's 1.5 %), and the stability agreement of 10/2022 with the percentage
// 1.75 typed into box 315 over the agreement's 2.00 (its payment 1,750, not
// 2,000).
TEST_F(Rectification, SiThenNoKeepsThePaymentTyped) {
    struct Row {
        const char* name;
        const char* mask;
        int regime;
        bool statement;  // the income statement's question answered No
        std::vector<std::pair<int, const char*>> typed;
        std::vector<std::pair<const char*, const char*>> kept;
    };
    const Row rows[] = {
        {"the special regime",
         "052024",
         declaration::renta::Especial,
         false,
         {{301, "50000"}, {331, "331"}},
         {{"331", "331"}, {"302", "331"}}},
        {"the stability agreement",
         "102022",
         declaration::renta::Convenio,
         true,
         {{301, "100000"}, {315, "1.75"}},
         {{"315", "1.75"}, {"302", "1750"}, {"324", "1750"}}},
    };
    struct Seen {
        Rows saved, stored;
        QStringList atSi, atNo;
        bool done = false;
    };
    Seen seen[std::size(rows)];

    Steps steps(boxes);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        Seen& s = seen[i];
        const QString name = QString::fromUtf8(row.name);
        const QString periodo = QLatin1String(row.mask).right(4) + QLatin1String(row.mask).left(2);
        openNueva(steps);
        steps.add(
            name + ": the identification given", [] { return true; },
            [this, &row] {
                identify(QLatin1String(row.mask), row.regime);
                clickTab(2);
            });
        steps.add(
            name + ": the income tax's tab",
            [this] { return form->tabs1()->currentIndex() == 2 && clickable(form->box(301)); },
            [this, &row] {
                declaration::OptionGroup& conv = form->model().answers.OptConv;
                if (row.statement) clickButton(form->options(conv)[declaration::No]);
            });
        if (row.statement)
            steps.add(name + ": the income statement answered No", [this] {
                return formBack() && form->model().answers.OptConv.is(declaration::No);
            });
        for (const auto& entry : row.typed) {
            const int box = entry.first;
            const char* text = entry.second;
            const QString typed = QLatin1String(text);
            steps.add(
                name + QStringLiteral(": box %1 shows").arg(box),
                [this, box] { return formBack() && clickable(form->box(box)); },
                [this, box] { user.click(form->box(box)); });
            steps.add(
                name + QStringLiteral(": box %1 has the focus").arg(box),
                [this, box] { return QApplication::focusWidget() == form->box(box); },
                [this, text] {
                    // (Typed over what the box shows: 315 shows the
                    // agreement's 2.00.)
                    user.key(Qt::Key_End);
                    user.chord(Qt::Key_Home, Qt::Key_Shift);
                    user.type(text);
                });
            steps.add(name + QStringLiteral(": box %1 typed").arg(box),
                      [this, box, typed] { return form->model().text(box) == typed; });
        }
        grabar(steps, name, [this, &s, periodo] {
            s.saved = stored(periodo);
            user.chord(Qt::Key_S);
        });
        openSavedAndAnswerSi(steps, name, [this] { boxes.shown.clear(); });
        steps.add(
            name + ": Si chosen",
            [this] { return formBack() && answered(1) && clickable(rectifies(0)); },
            [this, &s] {
                s.atSi = boxes.shown;
                boxes.shown.clear();
                clickButton(rectifies(0));
            });
        answerNo(steps, name, s.atNo);
        grabar(steps, name + QStringLiteral(" given back"), [this, &s, periodo] {
            s.stored = stored(periodo);
            user.chord(Qt::Key_S);
        });
        leaveTheList(steps, name, [&s] { s.done = true; });
    }
    EXPECT_EQ(steps.run(), "");

    auto said = [](const QStringList& l) { return l.join(QLatin1String(" | ")).toStdString(); };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const Seen& s = seen[i];
        EXPECT_TRUE(s.done);
        for (const auto& [box, value] : rows[i].kept) {
            const auto it = s.saved.find(QLatin1String(box));
            EXPECT_EQ(it == s.saved.end() ? "none" : it->second.toStdString(), value) << box;
        }
        EXPECT_EQ(said(s.atSi), kReminder.toStdString());
        EXPECT_EQ(said(s.atNo), "");
        // As saved, but for the rectification's own rows.
        Rows plain = s.stored, before = s.saved;
        for (const char* n : {"005", "871"}) {
            plain.erase(QLatin1String(n));
            before.erase(QLatin1String(n));
        }
        EXPECT_EQ(listOf(plain), listOf(before));
    }
}

// Box 336 in the real window: a General declaration of 05/2024 typed and
// saved (box 301 = 50,000, which pays 750), whose list of excess payments
// another program then fills with 300 and 200, no row of the box stored.
// Opened with Modificar, the opening's box names the box and the debt to
// pay; the debt's column shows (500) and 250. The box clicked takes
// Backspace as no edit; Delete opens its list, which has the keyboard and
// is left with its Salir; the box shows the list's total again and its
// notice tells of the credit; the form has the keyboard back. The
// rectification's "Si" and "No", and Grabar stores the box and the debt
// that counts it.
TEST_F(Rectification, TheExcessPaymentsBoxTakesItsKeysToItsList) {
    const QString periodo = QStringLiteral("202405");
    QStringList atOpening, atNo;
    QString shown336, shown324, afterBackspace, afterList, listCaption;
    int notices = 0;
    Rows saved, stored336;
    bool done = false;

    Steps steps(boxes);
    openNewDeclaration(steps, QStringLiteral("052024"), [this] { clickTab(2); });
    typeIntoBox(steps, 2, 301, "50000");
    grabar(steps, "the declaration", [this, &saved, periodo] {
        saved = stored(periodo);
        user.chord(Qt::Key_S);
    });
    steps.add(
        "the main window has the keyboard after the save",
        [this] { return !shown<Frm619>() && hasKeyboard(frame.get()); },
        [this, periodo] {
            for (const char* amount : {"300", "200"})
                install.exec(
                    QStringLiteral("INSERT INTO F985PAGCTAEX (tip_doc_d, doc_id_d, "
                                   "periodo, formulario, cod_for, num_ord, per_doc, "
                                   "fec_pres, cod_tri, mto_pago) VALUES (6, '20501234568', "
                                   "'%1', '0985', '0621', '%2', '202402', '2024-03-12', "
                                   "'3031', '%2')")
                        .arg(periodo, QLatin1String(amount)));
            boxes.shown.clear();
            user.chord(Qt::Key_D);
        });
    steps.add(
        "the Declaraciones menu is open", [] { return openMenu() && openMenu()->isVisible(); },
        [this] { user.key(Qt::Key_M); });
    steps.add(
        "the list of declarations has the keyboard",
        [] {
            QWidget* w = QApplication::activeWindow();
            return w && w->objectName() == QLatin1String("FrmAbrirForm") && hasKeyboard(w);
        },
        [this] { user.key(Qt::Key_Return); });
    steps.add(
        "the opening's box has the keyboard", [this] { return boxWithKeyboard(); },
        [this, &atOpening] {
            atOpening = boxes.shown;
            boxes.shown.clear();
            user.key(Qt::Key_Return);
        });
    steps.add(
        "the saved declaration is open",
        [this] {
            form = shown<Frm619>();
            return form && giModo == 2 && formBack() && clickable(form->tabs1()->tabBar());
        },
        [this] { clickTab(7); });
    steps.add(
        "the debt's tab", [this] { return form->tabs1()->currentIndex() == 7; },
        [this] {
            // The columns and their rows scrolled to the box.
            QScrollBar* columns = form->hScroll1();
            QScrollBar* rows = form->vsVertical();
            for (int h = columns->minimum(); h <= columns->maximum() && !inView(336); ++h)
                for (int v = rows->minimum(); v <= rows->maximum() && !inView(336); ++v) {
                    columns->setValue(h);
                    rows->setValue(v);
                    QApplication::processEvents();
                }
        });
    steps.add(
        "box 336 shows", [this] { return formBack() && clickable(form->box(336)) && inView(336); },
        [this, &shown336, &shown324] {
            shown336 = form->box(336)->text();
            shown324 = form->box(324)->text();
            user.click(form->box(336));
        });
    // The keys the box has taken: a key's release reaches it only once the
    // key itself is handled.
    KeysReleased released;
    steps.add(
        "box 336 has the focus", [this] { return QApplication::focusWidget() == form->box(336); },
        [this, &released] {
            form->box(336)->installEventFilter(&released);
            user.key(Qt::Key_End);
            user.key(Qt::Key_Backspace);
        });
    steps.add(
        "Backspace taken",
        [this, &released] {
            // (A key after it reaches the window only once it is taken.)
            return formBack() && released.keys.contains(Qt::Key_Backspace);
        },
        [this, &afterBackspace] {
            afterBackspace = form->box(336)->text();
            user.key(Qt::Key_Delete);
        });
    steps.add(
        "the list has the keyboard",
        [this] {
            QWidget* w = QApplication::activeModalWidget();
            return w && w != form && !shownBox() && hasKeyboard(w);
        },
        [this, &listCaption] {
            listCaption = QApplication::activeModalWidget()->windowTitle();
            user.chord(Qt::Key_S);
        });
    steps.add(
        "the list's notice has the keyboard", [this] { return boxWithKeyboard(); },
        [this, &notices] {
            notices = boxes.count(QStringLiteral("Sr. Contribuyente la KORVA"));
            user.key(Qt::Key_Return);
        });
    steps.add(
        "the form has the keyboard again",
        [this] { return QApplication::activeModalWidget() == form && formBack(); },
        [this, &afterList] {
            afterList = form->model().text(336);
            clickTab(0);
        });
    steps.add(
        "the rectification's question shows",
        [this] { return form->tabs1()->currentIndex() == 0 && clickable(rectifies(1)); },
        [this] { clickButton(rectifies(1)); });
    steps.add(
        "the reminder has the keyboard", [this] { return boxWithKeyboard(); },
        [this] { user.key(Qt::Key_Return); });
    steps.add(
        "Si chosen", [this] { return formBack() && answered(1) && clickable(rectifies(0)); },
        [this] {
            boxes.shown.clear();
            clickButton(rectifies(0));
        });
    answerNo(steps, QStringLiteral("the list's box"), atNo);
    grabar(steps, QStringLiteral("the list's box"), [this, &stored336, periodo] {
        stored336 = stored(periodo);
        user.chord(Qt::Key_S);
    });
    leaveTheList(steps, QStringLiteral("the list's box"), [&done] { done = true; });
    EXPECT_EQ(steps.run(), "");

    auto rowOf = [](const Rows& rows, const char* box) {
        const auto it = rows.find(QLatin1String(box));
        return (it == rows.end() ? QStringLiteral("none") : it->second).toStdString();
    };
    EXPECT_TRUE(done);
    EXPECT_EQ(rowOf(saved, "324"), "750");
    EXPECT_EQ(rowOf(saved, "336"), "none");
    ASSERT_EQ(atOpening.size(), 1);
    EXPECT_TRUE(atOpening[0].contains(QStringLiteral("Casilla 324: 750; calculada de nuevo: 250")))
        << atOpening[0].toStdString();
    EXPECT_TRUE(atOpening[0].contains(QStringLiteral("Casilla 336: (500)")))
        << atOpening[0].toStdString();
    EXPECT_EQ(shown336.toStdString(), "(500)");
    EXPECT_EQ(shown324.toStdString(), "250");
    EXPECT_EQ(afterBackspace.toStdString(), "500");
    EXPECT_EQ(listCaption.toStdString(), "Asistente de la Casilla 336");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(afterList.remove(u'(').remove(u')').toStdString(), "500");
    EXPECT_EQ(atNo.join(u'|').toStdString(), "");
    EXPECT_EQ(rowOf(stored336, "336"), "-500");
    EXPECT_EQ(rowOf(stored336, "324"), "250");
}

}  // namespace
}  // namespace rectification_clicks
