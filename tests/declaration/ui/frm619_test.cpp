// The declaration form's window over a host installation made in code:
// what it shows of the model and what the user's actions do to it.
#include "declaration/ui/frm619.h"

#include <gmock/gmock.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "assistants/asis_igv.h"
#include "assistants/ui/assistant_dialogs.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "core/status_panels.h"
#include "declaration/boxes/box_array.h"
#include "declaration/form/form_logic.h"
#include "declaration/form/form_snapshot.h"
#include "declaration/form_windows.h"
#include "declaration/lookups.h"
#include "host/host_rows.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "platform/ui/database_wait.h"
#include "shell/casillas_recti.h"
#include "tests/core/core_fixture.h"
#include "tests/declaration/load_save/rows_as_shown.h"
#include "tests/declaration/ui/ui_fixture.h"
#include "tests/support/held_database.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/paste_routes.h"
#include "tests/support/reactivating_messages.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/statement_fault.h"
#include "tests/support/user_input.h"
#include "updater/updater.h"

namespace declaration {
namespace {

class Frm619Test : public testing::WindowTest {
public:
    static QLabel* label(Frm619& f, const char* name) {
        return qobject_cast<QLabel*>(f.control(QLatin1String(name)));
    }

    using WindowTest::openSent;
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

    // Arrow keys do not change the taxpayer; Tab goes on to the period.
    form->activateWindow();
    QApplication::processEvents();
    ruc->setFocus();
    QTest::keyClick(ruc, Qt::Key_Down);
    EXPECT_EQ(ruc->currentIndex(), index);
    QTest::keyClick(ruc, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->mkePeriodo());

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

// ---- What a user types survives a save and a reopening ---------------------------------

// The box rows of the demo taxpayer's declaration of a period.
std::map<QString, QString> detRows(platform::Database& db, const QString& periodo) {
    std::map<QString, QString> rows;
    auto rs = platform::Recordset::openSnapshot(
        db, QStringLiteral("SELECT casilla, i_valor FROM DET WHERE periodo = ?"), {periodo});
    for (; !rs.eof(); rs.moveNext())
        rows[rs.text(QStringLiteral("casilla"))] = rs.text(QStringLiteral("i_valor"));
    return rows;
}

// Two stored values that mean the same: numbers as numbers, the rest as text.
bool sameValue(const QString& a, const QString& b) {
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    return okA && okB ? x == y : a == b;
}

// Brings every page of the form to the front in turn, as a user goes
// through them, and runs `page` on each: the tabs from the debt section
// (each of its columns) back to the IGV tab (its purchases, agreement and
// sales sub-tabs, the sales last).
void forEachPage(Frm619& form, const std::function<void()>& page) {
    QTabWidget* tabs = form.tabs1();
    for (int tab = tabs->count() - 1; tab >= 1; --tab) {
        if (!tabs->isTabEnabled(tab)) continue;
        testing::WindowTest::enter(form, tab);
        if (tab == 7) {
            for (int h = form.hScroll1()->minimum(); h <= form.hScroll1()->maximum(); ++h) {
                form.hScroll1()->setValue(h);
                QApplication::processEvents();
                page();
            }
        } else if (tab == 1) {
            for (int sub : {2, 0, 1}) {
                if (!form.tabs2()->isTabEnabled(sub) || !form.tabs2()->isTabVisible(sub)) continue;
                testing::WindowTest::enter(form, tab, sub);
                page();
            }
        } else {
            page();
        }
    }
}

// The IGV assistant of box 102 or 126 as a user fills it: the first row's
// base (and, for box 126, a tax within its bounds), then Aceptar. The
// assistant writes the box, its tax box (103, 128) and its sub-boxes.
void fillIgvAssistant(DeclarationModel& m, platform::Database& db, int box, const QString& base) {
    DbLookups params(db);
    assistants::DbAssistantLookups rates(db);
    assistants::AsisIgv w(m, params, rates);
    w.Form_Load(box);
    ASSERT_FALSE(w.tabOrder.isEmpty()) << box;
    const int i = w.tabOrder.first();
    w.TxtValorIgv_GotFocus(i);
    w.setText(i, base);
    w.TxtValorIgv_LostFocus(i);
    if (w.boundMode()) {
        const double tax =
            platform::vb::CDbl(base).value_or(0) * platform::vb::Val(w.aTasas[i + 1]);
        w.TxtValorIgv_GotFocus(i + 1);
        w.setText(i + 1, QString::number(std::round(tax)));
        w.TxtValorIgv_LostFocus(i + 1);
    }
    EXPECT_TRUE(w.cmdAceptar_Click(0)) << box;
}

// Every box a user can reach and type into, on every tab, sub-tab and
// arrangement of the debt section, gets an amount of its own; the boxes
// whose keys open an assistant or a list get it from a stand-in that
// writes the box as the window does (the IGV assistant of boxes 102 and
// 126 is filled as a user fills it).
class TypedDeclaration {
public:
    // `shift` is added to every amount: a declaration typed again gets
    // amounts of its own, so no row of the earlier save can pass for them.
    TypedDeclaration(Frm619& form, platform::Database& db, int shift = 0)
        : form_(form), shift_(shift) {
        DeclarationModel& m = form.model();
        registerFormWindow(modalWindowName(ModalWindow::frmAsisIgv),
                           [&m, &db, shift](const WindowFields& f) {
                               const int n = f.value(QStringLiteral("CasIndice")).toInt();
                               if (n == 102 || n == 126)
                                   fillIgvAssistant(m, db, n, amount(n, shift));
                               else
                                   m.setText(n, amount(n, shift));
                               return QString();
                           });
        registerFormWindow(modalWindowName(ModalWindow::frmAsi127),
                           [&m, shift](const WindowFields&) {
                               m.setText(127, amount(127, shift));
                               return QString();
                           });
        registerFormWindow(modalWindowName(ModalWindow::FrmCoeficiente), [&m](const WindowFields&) {
            m.setText(173, QStringLiteral("0.6000"));
            return QString();
        });
        registerFormWindow(modalWindowName(ModalWindow::frmcoef1), [](const WindowFields&) {
            gdCoefRenta = 0.015;
            return QString();
        });
        registerFormWindow(modalWindowName(ModalWindow::frmLstDetFuenteExt),
                           [shift](const WindowFields&) { return amount(336, shift); });
    }

    // The box's own number: short to type, and no two boxes alike.
    static QString amount(int n, int shift = 0) {
        switch (n) {
            case 315:  // a percentage
                return QString::number(2 + shift);
            case 516:  // an area
                return QString::number(12 + shift);
            default:
                return QString::number(n + shift);
        }
    }

    // The pages from the debt section back to the sales of the IGV tab,
    // where Grabar is pressed: no later change of tab recomputes what was
    // typed last.
    void typeEverywhere() {
        forEachPage(form_, [this] { typePage(); });
    }

    // The boxes the walk typed into.
    const std::set<int>& typed() const { return typed_; }

    static double number(const QString& text) {
        return std::abs(platform::vb::CDbl(text).value_or(0));
    }

private:
    // Each box shown, open and not read-only gets its amount; a box that a
    // later one on the page recomputed gets it again, so that what is saved
    // is what was typed wherever the page lets it stay.
    void typePage() {
        // The coefficient first: boxes 110 and 116 ask for it.
        std::vector<int> order(kBoxNumbers.begin(), kBoxNumbers.end());
        std::stable_partition(order.begin(), order.end(), [](int n) { return n == 173; });
        DeclarationModel& m = form_.model();
        for (int round = 0; round < 3; ++round) {
            bool any = false;
            for (int n : order) {
                QLineEdit* e = form_.box(n);
                if (!e->isVisible() || !e->isEnabled() || e->isReadOnly()) continue;
                if (typed_.count(n) && number(m.text(n)) == held_[n]) continue;
                QTest::mouseClick(e, Qt::LeftButton);
                e->selectAll();
                QTest::keyClicks(e, amount(n, shift_));
                form_.cmdGrabar()->setFocus(Qt::MouseFocusReason);
                typed_.insert(n);
                held_[n] = number(m.text(n));
                any = true;
            }
            if (!any) break;
        }
    }

    std::set<int> typed_;
    std::map<int, double> held_;  // what each box held once typed
    Frm619& form_;
    int shift_;
};

// The boxes a save would store, shown against the rows it stored.
class SavedAmountsTest : public Frm619Test {
public:
    // The rectification lists, as the program's start-up fills them, while
    // it lives.
    struct RectificationLists {
        RectificationLists() { CargarCasillasRecti(); }
        ~RectificationLists() {
            for (auto& kind : gaCasRecti)
                for (QStringList& list : kind) list.clear();
        }
    };

    // Modificar on the demo taxpayer's declaration of the period.
    std::unique_ptr<Frm619> reopen(const QString& periodo) {
        giModo = 2;
        gsRuc = QStringLiteral("20501234568");
        gsPeriodo = periodo;
        gsRazonSocial = QStringLiteral("COMERCIAL LOS ANDES S.A.C.");
        auto form = open();
        form->activateWindow();
        QApplication::processEvents();
        return form;
    }

    static QString periodOf(const char* mask) {
        return QLatin1String(mask).right(4) + QLatin1String(mask).left(2);
    }

    // The location window, standing in for the one of the program, accepts
    // the location `code` when its button is pressed.
    static void chooseLocation(Frm619& form, const char* code) {
        registerFormWindow(modalWindowName(ModalWindow::FrmUBIGEO), [code](const WindowFields&) {
            gsUbigeo = QLatin1String(code);
            gsDesUbigeo = DescUbigeo(gsUbigeo);
            return u' ' + QString::number(gyZona);
        });
        auto* button = qobject_cast<QPushButton*>(form.control(QStringLiteral("cmdUbicacion")));
        ASSERT_TRUE(button->isEnabled() && button->isVisible());
        button->click();
    }

    // A new declaration of the period and regime, its questions answered as
    // a user does before typing the amounts.
    std::unique_ptr<Frm619> answered(const char* mask, int regime, int igv) {
        const QString periodo = periodOf(mask);
        auto form = newDeclaration(QLatin1String(mask), regime);
        form->activateWindow();
        Answers& a = form->model().answers;
        if (periodo < QLatin1String("202101")) answer(*form, a.optDl885, No);
        if (regime == renta::Mype) answer(*form, a.OptLimite, No);
        // The IGV questions are left at the "No" the form starts with, or
        // every one the period asks answered "Si", the three voucher lists
        // among them (left empty: their boxes show the lists' totals).
        if (igv == Si)
            for (OptionGroup* g : {&a.optGra, &a.optArroz, &a.optAdqArroz, &a.optIvap, &a.optIev,
                                   &a.optLiq, &a.optClientes, &a.optProveedor, &a.optTercera}) {
                QRadioButton* si = form->options(*g)[Si];
                if (si->isVisible() && si->isEnabled()) si->click();
            }
        // What the identification tab asks before it lets the user go on:
        // each question it shows still open answered "No", and the
        // domicile's location of a zone regime.
        for (const auto& [array, group] : a.groups()) {
            if (group->answered() || group->first() != No) continue;
            QRadioButton* no = form->options(*group)[No];
            if (no && no->isVisible() && no->isEnabled()) no->click();
        }
        if (regime == renta::Amazonia || regime == renta::Frontera)
            chooseLocation(*form, regime == renta::Amazonia ? "160101" : "240101");
        EXPECT_EQ(form->model().hooks.lastTabReached(), 7) << "the identification holds";
        return form;
    }

    // Every box that takes typing typed (its amount shifted by `shift`),
    // then Grabar: the boxes that still take typing and show an amount
    // whose row is missing or holds another amount, with what they show.
    QStringList typedButNotStored(Frm619& form, const QString& periodo, int shift) {
        TypedDeclaration user(form, db(), shift);
        user.typeEverywhere();
        std::map<int, QString> shown;
        for (int n : user.typed()) {
            const QLineEdit* e = form.box(n);
            if (e->isEnabled() && !e->isReadOnly() && !e->text().trimmed().isEmpty())
                shown[n] = e->text();
        }
        EXPECT_FALSE(shown.empty()) << "nothing was typed";
        messages.clear();
        // A rectification of sales asks whether to go and rectify box 301
        // first: not now.
        messages.answer(platform::vbNo);
        form.cmdGrabar()->click();
        const auto& boxes = messages.shown();
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const auto& b) {
            return b.prompt.startsWith(QStringLiteral("La declaración se grabó"));
        })) << "not saved";
        const std::map<QString, QString> rows = detRows(db(), periodo);
        QStringList wrong;
        for (const auto& [n, text] : shown) {
            const auto it = rows.find(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
            if (it == rows.end())
                wrong << QStringLiteral("%1 shows %2, no row").arg(n).arg(text);
            else if (TypedDeclaration::number(it->second) != TypedDeclaration::number(text))
                wrong << QStringLiteral("%1 shows %2, row %3").arg(n).arg(text, it->second);
        }
        return wrong;
    }
};

class RoundTripTest : public SavedAmountsTest,
                      public ::testing::WithParamInterface<std::tuple<const char*, int, int>> {
public:
    // A new declaration of the case's period and regime, its questions
    // answered as a user does before typing the amounts.
    std::unique_ptr<Frm619> prepared() {
        const auto [mask, regime, igv] = GetParam();
        return answered(mask, regime, igv);
    }

    // What the second save changed of the rows of the first, as
    // "lost: ...", "changed: ..." and "added: ..." texts (empty when both
    // hold the same).
    static std::string rowChanges(const std::map<QString, QString>& first,
                                  const std::map<QString, QString>& second) {
        QStringList lost, changed, added;
        for (const auto& [box, value] : first) {
            const auto it = second.find(box);
            if (it == second.end())
                lost << box;
            else if (!sameValue(value, it->second))
                changed << box + QLatin1Char(' ') + value + QStringLiteral(" -> ") + it->second;
        }
        for (const auto& [box, value] : second)
            if (!first.count(box)) added << box + QLatin1Char('=') + value;
        QStringList out;
        if (!lost.isEmpty()) out << QStringLiteral("lost: ") + lost.join(u' ');
        if (!changed.isEmpty()) out << QStringLiteral("changed: ") + changed.join(u',');
        if (!added.isEmpty()) out << QStringLiteral("added: ") + added.join(u' ');
        return out.join(QStringLiteral("; ")).toStdString();
    }
};

// How each box looks to a user who goes through every page of the form
// (tabs, sub-tabs and the columns of the debt section): whether a page
// shows it, and whether it takes typing there.
struct SeenBox {
    bool shown = false;
    bool typing = false;
};
std::map<int, SeenBox> boxesAsSeen(Frm619& form) {
    std::map<int, SeenBox> seen;
    forEachPage(form, [&] {
        for (int n : kBoxNumbers) {
            const QLineEdit* e = form.box(n);
            if (!e->isVisible()) continue;
            seen[n].shown = true;
            if (e->isEnabled() && !e->isReadOnly()) seen[n].typing = true;
        }
    });
    return seen;
}

// The boxes the pages of the window show, with the texts their fields show
// once every page was looked at.
std::map<int, QString> shownInTheWindow(Frm619& form) {
    std::map<int, QString> shown;
    for (const auto& [n, box] : boxesAsSeen(form))
        if (box.shown) shown[n] = form.box(n)->text();
    return shown;
}

// The reopening walked against the new declaration: a wider walk of
// periods and regimes than the typing cycles of RoundTripTest.
class ReopenWalkTest : public RoundTripTest {};

// A new declaration typed in every box that takes typing (the IGV
// assistant filled for boxes 102 and 126) and saved, then opened again:
// every page shows, and takes typing in, the boxes the new one did, each
// with the amount it showed (box 302 of the special regime, which box 331
// typed wrote last, among them); the form knows as it opens which boxes
// its pages show; every stored amount is shown, so the load names none;
// Salir would ask nothing, and Grabar after looking at every page writes
// what the first save did, each box as the window shows it. Opened once
// more, it names nothing, and Grabar after the same look stores the same
// rows, rows of 0 among them.
TEST_P(ReopenWalkTest, WhatIsTypedAndSavedOpensAsItWasSaved) {
    const auto [mask, regime, igv] = GetParam();
    const QString periodo = periodOf(mask);
    std::map<QString, QString> first;
    std::map<int, SeenBox> looked;
    std::map<int, QString> shown;
    {
        auto form = prepared();
        TypedDeclaration user(*form, db());
        user.typeEverywhere();
        looked = boxesAsSeen(*form);
        for (int n : kBoxNumbers) shown[n] = form->model().text(n);
        form->cmdGrabar()->click();
        first = detRows(db(), periodo);
        ASSERT_TRUE(first.count(QStringLiteral("100"))) << "nothing typed was saved";
        messages.clear();
        form->cmdSalir()->click();
    }
    if (regime == renta::General && igv == No) {
        // Nothing typed: Salir asks nothing, and the load said nothing.
        auto form = reopen(periodo);
        form->cmdSalir()->click();
        EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
        EXPECT_FALSE(form->isVisible());
    }
    auto form = reopen(periodo);
    EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
    EXPECT_FALSE(form->model().state.bModificado) << "Salir would ask";
    const auto amount = [](const QString& text) { return platform::vb::CDbl(text).value_or(0); };
    // The form knows, as it opens, which boxes its pages will show.
    std::map<int, bool> known;
    for (int n : kBoxNumbers) known[n] = shownOnSomePage(form->model(), n);
    const std::map<int, SeenBox> seen = boxesAsSeen(*form);
    QStringList differs;
    for (int n : kBoxNumbers) {
        const SeenBox was = looked[n], is = seen.count(n) ? seen.at(n) : SeenBox{};
        if (was.shown != is.shown)
            differs << QStringLiteral("%1 %2").arg(n).arg(is.shown ? "shown" : "hidden");
        else if (was.typing != is.typing)
            differs << QStringLiteral("%1 %2").arg(n).arg(is.typing ? "open" : "closed");
        if (amount(shown[n]) != amount(form->model().text(n)))
            differs
                << QStringLiteral("%1 '%2' -> '%3'").arg(n).arg(shown[n], form->model().text(n));
        const auto row = first.find(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
        if (row != first.end() && amount(row->second) != 0 && !is.shown)
            differs << QStringLiteral("%1 stored %2 unseen").arg(n).arg(row->second);
        if (known[n] != is.shown)
            differs << QStringLiteral("%1 %2 as the form opens")
                           .arg(n)
                           .arg(known[n] ? "shown" : "hidden");
    }
    EXPECT_EQ(differs.join(QStringLiteral("; ")).toStdString(), "");
    std::map<int, QString> shownTexts;
    for (const auto& [n, box] : seen)
        if (box.shown) shownTexts[n] = form->box(n)->text();
    const std::map<QString, QString> shownRows = testing::rowsAsShown(shownTexts);
    form->cmdGrabar()->click();
    const std::map<QString, QString> second = detRows(db(), periodo);
    EXPECT_EQ(rowChanges(first, second), "");
    EXPECT_EQ(testing::storedOtherwiseThanShown(shownRows, second), "");
    messages.clear();
    form->cmdSalir()->click();
    form = reopen(periodo);
    EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
    forEachPage(*form, [] {});
    form->cmdGrabar()->click();
    EXPECT_EQ(rowChanges(second, detRows(db(), periodo)), "");
}

// A new declaration typed in every box that takes typing, and then the
// same declaration reopened and typed again: every box that still takes
// typing and shows an amount when Grabar is pressed has its row with that
// amount. Opened once more, it holds what was typed the second time: the
// load names no amount, Salir would ask nothing, and Grabar writes the same
// rows.
TEST_P(RoundTripTest, EveryAmountShownInABoxThatTakesTypingIsStored) {
    const QString periodo = periodOf(std::get<0>(GetParam()));
    {
        auto form = prepared();
        const QStringList wrong = typedButNotStored(*form, periodo, 0);
        EXPECT_TRUE(wrong.isEmpty()) << "new: " << wrong.join(QStringLiteral("; ")).toStdString();
        messages.clear();
        form->cmdSalir()->click();
    }
    std::map<QString, QString> typedAgain;
    {
        auto form = reopen(periodo);
        const QStringList wrong = typedButNotStored(*form, periodo, 1);
        EXPECT_TRUE(wrong.isEmpty())
            << "reopened: " << wrong.join(QStringLiteral("; ")).toStdString();
        typedAgain = detRows(db(), periodo);
        messages.clear();
        form->cmdSalir()->click();
    }
    auto form = reopen(periodo);
    EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
    EXPECT_FALSE(form->model().state.bModificado) << "Salir would ask";
    QTest::mouseClick(form->cmdGrabar(), Qt::LeftButton);
    EXPECT_EQ(rowChanges(typedAgain, detRows(db(), periodo)), "");
}

// The rice producer's debt column before 200011, and rectifying
// declarations, whose save keeps only the boxes of the concepts they
// rectify: new, and reopened (rectifying the case's concept), every box
// that takes typing keeps what it shows, and the boxes the case names,
// which no save would keep there, take no typing.
// Grabar while another program reads the database: the window goes on,
// and the notice lets the user stop waiting. Stopped, the save is given
// up whole (no row written), the user is told so and that it can be tried
// again, and the declaration on screen stays as typed: Grabar once the
// other program is gone saves it.
TEST_F(SavedAmountsTest, AGrabarWhoseWaitIsStoppedWritesNothingAndCanBeTriedAgain) {
    const QString periodo = QStringLiteral("202405");
    auto form = answered("052024", renta::General, No);
    TypedDeclaration user(*form, db(), 0);
    user.typeEverywhere();
    std::map<int, QString> shown;
    for (int n : user.typed()) shown[n] = form->box(n)->text();
    ASSERT_FALSE(shown.empty());
    // Other programs on the file: this connection lets it go between uses.
    db().exec(QStringLiteral("PRAGMA locking_mode=NORMAL"), {}, platform::ExecMode::FailOnError);
    db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    platform::WindowDatabaseWait wait;
    wait.noticeAfterMs = 100;
    qint64 noticeAt = -1;
    wait.onNoticeShown = [&](QDialog* notice, qint64 elapsedMs) {
        noticeAt = elapsedMs;
        notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"))->click();
    };
    messages.clear();
    {
        testsupport::HeldDatabase other(dbPath(), testsupport::HeldDatabase::kRead, 900);
        ASSERT_TRUE(other.held());
        form->cmdGrabar()->click();
        EXPECT_LT(other.elapsed(), 850) << "it waited on after the stop";
    }
    EXPECT_GE(noticeAt, 100);
    EXPECT_LT(noticeAt, 3000);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().prompt, platform::waitGivenUpText());
    EXPECT_EQ(messages.last().title, QStringLiteral("Mensaje"));
    EXPECT_TRUE(detRows(db(), periodo).empty());
    for (const auto& [n, text] : shown) EXPECT_EQ(form->box(n)->text(), text) << n;
    // Back at the program's events: tried again, it is saved.
    QTest::qWait(20);
    messages.clear();
    form->cmdGrabar()->click();
    const auto& boxes = messages.shown();
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const auto& b) {
        return b.prompt.startsWith(QStringLiteral("La declaración se grabó"));
    })) << "not saved";
    EXPECT_FALSE(detRows(db(), periodo).empty());
}

// What the user gives the form while Grabar waits for another program, as
// the window system gives it, in the program's own loop: a double click
// on Grabar, three or four clicks, Return on it or its letter (Alt+G),
// before the notice or under it, save once with one box, and so does Alt+G
// given again during the wait of the save it started; Return or Space at
// the notice press its button once it has been up a second: the wait
// stops, nothing is saved (of Returns at 2.0, 2.5 and 3.0 s, the notice
// up at 1.1 s, the one at 2.5 s stops it: in its first second the notice
// takes no key, and the Return at 2.0 s, the window's, on Grabar, is no
// new action); an amount
// typed on
// part before the notice and part while it is up reaches its box whole;
// the form closed meanwhile asks nothing inside the wait and closes after
// the save, or, the wait stopped, stays with the one given-up box.
TEST_F(SavedAmountsTest, WhatTheUserGivesDuringGrabarsWaitActsOnceInOrderOrNotAtAll) {
    const auto altG = [](Frm619& f) { testsupport::altKey(f.windowHandle(), Qt::Key_G); };
    // The wait's clock, and when the wait began on it.
    testsupport::WaitClock clock;
    qint64 waitStart = 0;
    const auto at = [&](qint64 ms) { clock.advance(waitStart + ms - clock()); };
    const auto keyToTheNoticeAt = [&](qint64 ms, QDialog* n, Qt::Key key) {
        at(ms);
        QTest::keyClick(n->windowHandle(), key);
    };
    const struct {
        const char* mask;
        const char* name;
        std::function<void(Frm619&)> beforeNotice;
        std::function<void(Frm619&, QDialog*)> whileNoticeUp;  // none: no notice
        bool stop;
        int saves;
        bool shown;
        const char* box301;
        // What starts the save: a click on Grabar, else its letter.
        bool byItsLetter = false;
    } cases[] = {
        {"032024",
         "a double click on Grabar",
         [](Frm619& f) { testsupport::clickAt(f.cmdGrabar(), 1100); },
         {},
         false,
         1,
         true,
         ""},
        {"042024",
         "Return on Grabar",
         [](Frm619& f) { QTest::keyClick(f.windowHandle(), Qt::Key_Return); },
         {},
         false,
         1,
         true,
         ""},
        {"052024", "301 typed across the notice",
         [](Frm619& f) {
             testsupport::clickAt(f.box(301), 5000);
             testsupport::typeInto(f.windowHandle(), "20");
         },
         [](Frm619&, QDialog* notice) { testsupport::typeInto(notice->windowHandle(), "00"); },
         false, 1, true, "2000"},
        {"062024",
         "the form closed",
         [](Frm619& f) { f.windowHandle()->close(); },
         {},
         false,
         1,
         false,
         ""},
        {"072024", "the form closed, the wait stopped",
         [](Frm619& f) { f.windowHandle()->close(); }, [](Frm619&, QDialog*) {}, true, 0, true, ""},
        {"082024",
         "three clicks on Grabar",
         [](Frm619& f) {
             testsupport::clickAt(f.cmdGrabar(), 1100);
             testsupport::clickAt(f.cmdGrabar(), 1200);
         },
         {},
         false,
         1,
         true,
         ""},
        {"092024",
         "four clicks on Grabar",
         [](Frm619& f) {
             for (int t : {1100, 1200, 1300}) testsupport::clickAt(f.cmdGrabar(), t);
         },
         {},
         false,
         1,
         true,
         ""},
        {"102024", "Return and Space on Grabar under the notice", [](Frm619&) {},
         [](Frm619& f, QDialog*) {
             QTest::keyClick(f.windowHandle(), Qt::Key_Return);
             QTest::keyClick(f.windowHandle(), Qt::Key_Space);
         },
         false, 1, true, ""},
        // The notice's own keys stop the wait after its first second (the
        // other program lets go right after them).
        {"112024", "Returns at the notice at 2.0, 2.5 and 3.0 s, the notice at 1.1 s",
         [](Frm619&) {},
         [&](Frm619&, QDialog* n) {
             for (const qint64 ms : {2000, 2500, 3000}) keyToTheNoticeAt(ms, n, Qt::Key_Return);
         },
         false, 0, true, ""},
        {"122024", "Space at the notice", [](Frm619&) {},
         [&](Frm619&, QDialog* n) { keyToTheNoticeAt(2200, n, Qt::Key_Space); }, false, 0, true,
         ""},
        {"022023", "Return at the notice in its first second", [](Frm619&) {},
         [&](Frm619&, QDialog* n) { keyToTheNoticeAt(1500, n, Qt::Key_Return); }, false, 1, true,
         ""},
        // Grabar's letter, Alt+G, gives the save again as a click does.
        {"012024", "Alt+G before the notice", altG, {}, false, 1, true, ""},
        {"022024", "Alt+G under the notice, the form in front", [](Frm619&) {},
         [altG](Frm619& f, QDialog*) {
             f.activateWindow();
             QTest::qWait(20);
             altG(f);
         },
         false, 1, true, ""},
        {"012023", "Alt+G twice, the first starting the save", altG, {}, false, 1, true, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString periodo = periodOf(c.mask);
        giModo = 1;  // a new declaration again, after the last one's save
        auto form = answered(c.mask, renta::General, No);
        enter(*form, 2);
        ASSERT_TRUE(form->box(301)->isVisible());
        db().exec(QStringLiteral("PRAGMA locking_mode=NORMAL"), {},
                  platform::ExecMode::FailOnError);
        db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        platform::WindowDatabaseWait wait;
        wait.clock = std::ref(clock);
        wait.noticeAfterMs = c.whileNoticeUp ? 1000 : 5000;
        testsupport::HeldDatabase other(dbPath(), testsupport::HeldDatabase::kWrite, 30000);
        ASSERT_TRUE(other.held());
        std::unique_ptr<testsupport::After> user;
        wait.onNoticeShown = [&](QDialog* notice, qint64 waited) {
            waitStart = clock() - waited;
            user = std::make_unique<testsupport::After>(50, [&, notice] {
                c.whileNoticeUp(*form, notice);
                if (c.stop)
                    notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"))->click();
                else
                    other.release();
            });
        };
        // A save started by its letter starts once the button's click,
        // drawn for a moment, follows; on a loaded machine that click may
        // come later still: what the user gives during the wait is given
        // once the save waits.
        testsupport::After early(c.byItsLetter ? 400 : 100, {});
        early.f = [&] {
            if (!platform::insideDatabaseWait()) {
                early.id = early.startTimer(10);
                return;
            }
            // The notice shows at 1.1 s of the wait's clock.
            if (c.whileNoticeUp) clock.advance(1000);
            c.beforeNotice(*form);
            if (!c.whileNoticeUp) other.release();
        };
        messages.clear();
        bool asked = false;
        int saveBoxes = 0;
        auto saved = [&] {
            saveBoxes = 0;
            for (const auto& b : messages.shown()) {
                saveBoxes += b.prompt.startsWith(QStringLiteral("La declaración se grabó"));
                asked = asked || b.prompt.startsWith(u'¿');
            }
            return saveBoxes > 0 || messages.count() > 0;
        };
        testsupport::runInLoop(
            [&] {
                if (c.byItsLetter)
                    altG(*form);
                else
                    testsupport::clickAt(form->cmdGrabar(), 1000);
            },
            saved);
        other.release();
        QTest::qWait(100);
        saved();
        EXPECT_EQ(saveBoxes, c.saves);
        EXPECT_EQ(messages.count(), 1);
        if (c.saves == 0) EXPECT_EQ(messages.last().prompt, platform::waitGivenUpText());
        EXPECT_FALSE(asked);
        EXPECT_EQ(form->isVisible(), c.shown);
        EXPECT_EQ(detRows(db(), periodo).empty(), c.saves == 0);
        EXPECT_EQ(form->box(301)->text(), QString::fromLatin1(c.box301));
        EXPECT_EQ(wait.notice(), nullptr);
    }
}

// A test's own timer that runs `f` every `ms` (a wait for the database
// does not hold it back).
struct Every : QObject {
    std::function<void()> f;
    Every(int ms, std::function<void()> run) : f(std::move(run)) { startTimer(ms); }
    void timerEvent(QTimerEvent*) override { f(); }
};

// The form opened by a click that was held while another window's action
// waited for another program, as the program opens it (modal, its own
// loop): its Grabar waits in turn, and during that wait the user clicks
// box 301 and types "20", after it "00". The box shows "2000", as in the
// form opened directly: what the form is given during its own wait
// reaches it, in order.
TEST_F(SavedAmountsTest, TheFormOpenedByAHeldClickTakesWhatItIsGivenDuringItsOwnWait) {
    db().exec(QStringLiteral("PRAGMA locking_mode=NORMAL"), {}, platform::ExecMode::FailOnError);
    db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    platform::WindowDatabaseWait wait;
    wait.noticeAfterMs = 5000;
    for (const bool byAHeldClick : {false, true}) {
        SCOPED_TRACE(byAHeldClick ? "opened by a held click" : "opened directly");
        const char* mask = byAHeldClick ? "062024" : "052024";
        giModo = 1;
        // The window the form is opened from: its Otra reads the database.
        QDialog opener;
        auto* layout = new QVBoxLayout(&opener);
        auto* otra = new QPushButton(QStringLiteral("Otra"), &opener);
        auto* nueva = new QPushButton(QStringLiteral("Nueva"), &opener);
        layout->addWidget(otra);
        layout->addWidget(nueva);
        bool read = false;
        QObject::connect(otra, &QPushButton::clicked, [&] {
            db().scalar(QStringLiteral("SELECT count(*) FROM CAB"));
            read = true;
        });
        std::unique_ptr<testsupport::HeldDatabase> other;
        std::vector<std::unique_ptr<testsupport::After>> script;
        auto then = [&](int ms, std::function<void()> f) {
            script.push_back(std::make_unique<testsupport::After>(ms, std::move(f)));
        };
        QString shown;
        int saves = 0;
        bool closed = false;
        bool finished = false;
        // Whether each input meant for a wait was given during it (the
        // holder holds, the statement waits).
        std::vector<bool> givenDuringAWait;
        QObject::connect(nueva, &QPushButton::clicked, [&] {
            auto form = answered(mask, renta::General, No);
            enter(*form, 2);
            form->hide();
            messages.clear();
            auto saved = [&] {
                saves = 0;
                for (const auto& b : messages.shown())
                    saves += b.prompt.startsWith(QStringLiteral("La declaración se grabó"));
                return saves > 0;
            };
            // Grabar waits; 301 clicked and "20" typed during the wait, "00"
            // once it is saved.
            then(100, [&] {
                other = std::make_unique<testsupport::HeldDatabase>(
                    dbPath(), testsupport::HeldDatabase::kWrite, 30000);
                then(100, [&] {
                    givenDuringAWait.push_back(platform::insideDatabaseWait());
                    testsupport::clickAt(form->box(301), 9500);
                    testsupport::typeInto(form->windowHandle(), "20");
                    other->release();
                });
                testsupport::clickAt(form->cmdGrabar(), 9000);
            });
            auto done = std::make_shared<Every>(20, [&] {
                if (!saved() || closed) return;
                closed = true;
                testsupport::typeInto(form->windowHandle(), "00");
                then(100, [&] {
                    shown = form->box(301)->text();
                    // The amount typed since the save is still in its box:
                    // Salir takes it and asks whether to save it; No
                    // leaves with no second save.
                    messages.answer(platform::vbNo);
                    form->cmdSalir()->click();
                });
            });
            form->exec();
            // Counted once the form has gone: a save up to its end counts.
            saved();
            finished = true;
        });
        opener.show();
        opener.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
        if (byAHeldClick) {
            other = std::make_unique<testsupport::HeldDatabase>(
                dbPath(), testsupport::HeldDatabase::kWrite, 30000);
            ASSERT_TRUE(other->held());
            then(100, [&] {
                givenDuringAWait.push_back(platform::insideDatabaseWait());
                testsupport::clickAt(nueva, 2000);
                other->release();
            });
            testsupport::runInLoop([&] { testsupport::clickAt(otra, 1000); },
                                   [&] { return finished; });
        } else {
            testsupport::runInLoop([&] { testsupport::clickAt(nueva, 2000); },
                                   [&] { return finished; });
        }
        if (other) other->release();
        EXPECT_EQ(read, byAHeldClick);
        EXPECT_EQ(givenDuringAWait, std::vector<bool>(byAHeldClick ? 2 : 1, true));
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(shown, QStringLiteral("2000"));
    }
}

TEST_F(SavedAmountsTest, ABoxWhoseAmountTheSaveDropsTakesNoTyping) {
    const RectificationLists lists;
    const struct {
        const char* mask;
        int regime;
        int rectified;  // the concept rectified when reopened; -1: none
        std::vector<int> closed;
    } cases[] = {
        {"102000", renta::General, -1, {1810}},  // 181 shown again
        {"122003", renta::General, 1, {164, 165, 308, 309, 310, 311}},
        {"052024", renta::General, 1, {308, 309, 310, 311}},
        {"042024", renta::General, 4, {328}},
        {"032024", renta::Especial, 1, {330}},
        {"121999", renta::Especial, 0, {152, 153, 174, 175}},
        {"022024", renta::Amazonia, 4, {172}},
    };
    auto takesTyping = [](Frm619& form, int n) {
        return form.box(n)->isEnabled() && !form.box(n)->isReadOnly();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " rectifies " + std::to_string(c.rectified));
        const QString periodo = periodOf(c.mask);
        {
            giModo = 1;
            auto form = newDeclaration(QLatin1String(c.mask), c.regime);
            form->activateWindow();
            Answers& a = form->model().answers;
            if (periodo < QLatin1String("202101")) answer(*form, a.optDl885, No);
            // Every IGV question the period asks answered "Si".
            for (OptionGroup* g : {&a.optGra, &a.optArroz, &a.optAdqArroz, &a.optIvap, &a.optIev,
                                   &a.optLiq, &a.optClientes, &a.optProveedor, &a.optTercera}) {
                QRadioButton* si = form->options(*g)[Si];
                if (si->isVisible() && si->isEnabled()) si->click();
            }
            if (c.regime == renta::Amazonia) chooseLocation(*form, "160101");
            if (c.rectified < 0)
                for (int n : c.closed) EXPECT_FALSE(takesTyping(*form, n)) << n;
            const QStringList wrong = typedButNotStored(*form, periodo, 0);
            EXPECT_TRUE(wrong.isEmpty()) << "new: " << wrong.join(u';').toStdString();
            messages.clear();
            form->cmdSalir()->click();
        }
        auto form = reopen(periodo);
        if (c.rectified >= 0) {
            // First the lists of the concepts it does not rectify answered
            // "No", which the rectification's answer closes and the checks
            // of leaving the identification ask for.
            Answers& a = form->model().answers;
            std::vector<OptionGroup*> lists;
            if (c.rectified != 0) lists = {&a.optClientes, &a.optProveedor};
            if (c.rectified != 1) lists.push_back(&a.optTercera);
            for (OptionGroup* g : lists)
                if (QRadioButton* no = form->options(*g)[No]; no->isVisible() && no->isEnabled())
                    no->click();
            answer(*form, a.OptRectifica, Si);
            auto* tick =
                qobject_cast<QCheckBox*>(form->control(controlName("chkConcepto", c.rectified)));
            ASSERT_TRUE(tick && tick->isEnabled());
            tick->click();
        }
        for (int n : c.closed) EXPECT_FALSE(takesTyping(*form, n)) << n;
        const QStringList wrong = typedButNotStored(*form, periodo, 1);
        EXPECT_TRUE(wrong.isEmpty()) << "reopened: " << wrong.join(u';').toStdString();
        messages.clear();
        form->cmdSalir()->click();
    }
}

// Each period with the regimes it has, the IGV questions "No" and "Si".
std::vector<std::tuple<const char*, int, int>> roundTripCases() {
    const struct {
        const char* mask;
        std::vector<int> regimes;
    } periods[] = {
        {"032001", {renta::General, renta::Especial}},
        {"092007", {renta::General, renta::Especial}},
        {"072003", {renta::General, renta::Especial}},
        {"122008", {renta::General, renta::Especial}},
        {"122015", {renta::General, renta::Especial}},
        {"012021", {renta::General, renta::Mype, renta::Especial}},
        {"052024", {renta::General, renta::Mype, renta::Especial, renta::Frontera}},
    };
    std::vector<std::tuple<const char*, int, int>> cases;
    for (const auto& p : periods)
        for (int regime : p.regimes)
            for (int igv : {No, Si}) cases.emplace_back(p.mask, regime, igv);
    return cases;
}

std::string roundTripName(const ::testing::TestParamInfo<std::tuple<const char*, int, int>>& info) {
    const char* regimes[] = {"General", "Especial", "Amazonia", "Frontera", "Convenio", "Mype"};
    return std::string(std::get<0>(info.param)) + '_' + regimes[std::get<1>(info.param)] +
           (std::get<2>(info.param) == Si ? "_Si" : "_No");
}

INSTANTIATE_TEST_SUITE_P(Periods, RoundTripTest, ::testing::ValuesIn(roundTripCases()),
                         roundTripName);

// Periods from 12/1999 to 01/2025, on both sides of the dates the form's
// rules change, each with every regime it has (the stability agreement
// from 201208, the MYPE regime from 201701), the IGV questions "No" and
// "Si".
std::vector<std::tuple<const char*, int, int>> walkCases() {
    const char* periods[] = {"121999", "102000", "012001", "062002", "092002", "112002",
                             "072003", "122003", "022004", "042004", "102004", "062005",
                             "022006", "122007", "012008", "122008", "102012", "122015",
                             "082017", "122018", "032020", "012021", "052024", "012025"};
    std::vector<std::tuple<const char*, int, int>> cases;
    for (const char* mask : periods) {
        const QString periodo = QLatin1String(mask).right(4) + QLatin1String(mask).left(2);
        for (int regime : {renta::General, renta::Especial, renta::Amazonia, renta::Frontera,
                           renta::Convenio, renta::Mype}) {
            if (regime == renta::Convenio && periodo < QLatin1String("201208")) continue;
            if (regime == renta::Mype && periodo < QLatin1String("201701")) continue;
            for (int igv : {No, Si}) cases.emplace_back(mask, regime, igv);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Periods, ReopenWalkTest, ::testing::ValuesIn(walkCases()), roundTripName);

// Each year from 1999 to 2026, with the months in which a question of the
// identification or income-tax tab comes or goes.
const std::vector<const char*>& periodsOfTheYears() {
    static const std::vector<const char*> periods = {
        "021999", "121999", "072000", "112000", "012001", "052001", "062002", "102002",
        "082003", "042004", "122004", "032005", "022006", "012007", "012008", "102008",
        "042009", "072010", "122011", "082012", "012013", "022013", "082013", "052014",
        "122015", "122016", "012017", "022017", "012018", "022018", "032018", "082019",
        "032020", "012021", "062022", "092023", "052024", "012025", "122026"};
    return periods;
}

// ---- Each amount the window cannot show is named under what hides it ------------------

// The tab of SSTab1 whose page holds a widget (-1: none).
int tabOf(Frm619& form, QWidget* w) {
    for (; w; w = w->parentWidget())
        if (const int tab = form.tabs1()->indexOf(w); tab >= 0) return tab;
    return -1;
}

// The buttons a user answers the window's questions with: each option of a
// question (the regime's aside: the regime has a paragraph of its own) and
// each concept's tick box.
std::vector<QAbstractButton*> answerButtons(Frm619& form) {
    std::vector<QAbstractButton*> buttons;
    Answers& a = form.model().answers;
    for (const auto& [array, group] : a.groups()) {
        if (group == &a.optRenta) continue;
        for (QRadioButton* r : form.options(*group))
            if (r) buttons.push_back(r);
    }
    for (int i = 0; i < 5; ++i)
        buttons.push_back(
            qobject_cast<QAbstractButton*>(form.control(controlName("chkConcepto", i))));
    return buttons;
}

// The answers a user can give the window as it stands, by their buttons'
// names: an option not chosen, or a tick box, shown and open once its tab
// is brought to the front. Ends on the identification tab.
std::set<QString> answersOffered(Frm619& form) {
    std::set<QString> offered;
    const std::vector<QAbstractButton*> buttons = answerButtons(form);
    QTabWidget* tabs = form.tabs1();
    for (int tab = tabs->count() - 1; tab >= 0; --tab) {
        if (!tabs->isTabEnabled(tab)) continue;
        testing::WindowTest::enter(form, tab);
        for (QAbstractButton* b : buttons)
            if (b->isVisible() && b->isEnabled() &&
                !(qobject_cast<QRadioButton*>(b) && b->isChecked()))
                offered.insert(b->objectName());
    }
    return offered;
}

// An answer given as a user gives it: its tab brought to the front, then a
// click on its button, which must show and be open.
void giveAnswer(Frm619& form, const QString& name) {
    auto* b = qobject_cast<QAbstractButton*>(form.control(name));
    ASSERT_TRUE(b) << name.toStdString();
    testing::WindowTest::enter(form, tabOf(form, b));
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name.toStdString();
    b->click();
    QApplication::processEvents();
}

// A declaration of a period and regime saved from a new window (the IGV
// questions answered "No" or "Si"), with an amount in every amount box as
// an earlier build could leave it, and rectifying the concepts of `marks`
// (box 871 as stored) when given.
struct HiddenCase {
    const char* mask;
    int regime;
    int igv;
    const char* marks;
};

class HiddenAmountsTest : public SavedAmountsTest,
                          public ::testing::WithParamInterface<HiddenCase> {
public:
    // Which boxes the form knows its pages show before one is looked at,
    // against what a walk through them shows (into `seen`): the boxes on
    // which the two differ.
    static QStringList knownOtherwise(Frm619& form, std::map<int, SeenBox>& seen) {
        std::map<int, bool> known;
        for (int n : kBoxNumbers) known[n] = shownOnSomePage(form.model(), n);
        seen = boxesAsSeen(form);
        QStringList differs;
        for (int n : kBoxNumbers)
            if (known[n] != seen[n].shown)
                differs << QStringLiteral("%1 %2").arg(n).arg(known[n] ? "shown" : "hidden");
        return differs;
    }
};

// Opened, the declaration names each stored amount the window's pages do
// not show (at any place of the debt section's scroll bar), and empties
// it: under the answers exactly when answering the window's questions
// otherwise shows it (an answer the window offers clicked, and after it an
// answer it opened or its own question answered again), under the rules
// of the period where one closes it, else under the period and the
// regime. What the form knows of its pages is what they show, as opened and
// after each answer; Grabar stores nothing the pages do not show.
TEST_P(HiddenAmountsTest, EachHiddenAmountIsNamedUnderWhatHidesIt) {
    const HiddenCase c = GetParam();
    const QString periodo = periodOf(c.mask);
    const RectificationLists lists;
    {
        auto form = answered(c.mask, c.regime, c.igv);
        form->cmdGrabar()->click();
        messages.clear();
        form->model().state.bModificado = false;
        form->cmdSalir()->click();
    }
    auto store = [&](int n, const QString& value) {
        const QString box = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        insert(QStringLiteral("DELETE FROM DET WHERE periodo = ? AND casilla = ?"), {periodo, box});
        insert(QStringLiteral("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, casilla, "
                              "i_valor, idcasilla, estado) VALUES (6, '20501234568', ?, '0985', "
                              "?, ?, '01', 0)"),
               {periodo, box, value});
    };
    std::set<int> stored;
    for (int n : kBoxNumbers) {
        // The rates aside, and 224, whose row is a figure of box 162's
        // assistant.
        if (n == 173 || n == 315 || n == 380 || n == 224 || n == 1810 || n > 800) continue;
        store(n, QString::number(n));
        stored.insert(n);
    }
    if (c.marks) store(871, QLatin1String(c.marks));
    messages.clear();

    auto form = reopen(periodo);
    QStringList prompts;
    for (const auto& m : messages.shown()) prompts << m.prompt;
    const std::map<int, testing::Cause> named = testing::causesNamed(prompts.join(u'\n'));
    std::map<int, SeenBox> seen;
    QStringList differs = knownOtherwise(*form, seen);
    std::set<int> hidden;
    for (int n : stored)
        if (!seen[n].shown) hidden.insert(n);
    const std::set<QString> offered = answersOffered(*form);
    messages.clear();
    form->model().state.bModificado = false;
    form->cmdSalir()->click();

    // The hidden boxes the window shows once answered otherwise.
    std::set<int> byAnswers;
    // The answers given in turn on the declaration as opened; the answers
    // the window offers then, after a first one.
    auto tryAnswers = [&](const std::vector<QString>& given) {
        messages.clear();
        auto f = reopen(periodo);
        for (const QString& g : given) giveAnswer(*f, g);
        std::map<int, SeenBox> s;
        for (const QString& d : knownOtherwise(*f, s))
            differs << d + QStringLiteral(" after ") +
                           QStringList(given.begin(), given.end()).join(u'+');
        for (int n : hidden)
            if (s[n].shown) byAnswers.insert(n);
        const std::set<QString> then = given.size() == 1 ? answersOffered(*f) : std::set<QString>{};
        messages.clear();
        f->model().state.bModificado = false;
        f->cmdSalir()->click();
        return then;
    };
    auto question = [](const QString& name) { return name.section(u'(', 0, 0); };
    for (const QString& first : offered) {
        if (byAnswers.size() == hidden.size()) break;
        for (const QString& second : tryAnswers({first}))
            if ((!offered.count(second) || question(second) == question(first)) &&
                byAnswers.size() < hidden.size())
                tryAnswers({first, second});
    }

    // Grabar after a look at every page stores none of them. A declaration
    // that opens rectifying no concept is saved once the first concept the
    // window offers is ticked.
    messages.clear();
    form = reopen(periodo);
    // A rectification still to tick its concepts hides no amount: the tabs
    // a tick opens keep theirs for it.
    const bool conceptPending =
        form->model().answers.OptRectifica.is(Si) && !form->model().answers.chkConcepto.anyTicked();
    if (conceptPending) {
        for (int k = 0; k < 5; ++k) {
            auto* tick = qobject_cast<QCheckBox*>(form->control(controlName("chkConcepto", k)));
            if (!tick->isVisible() || !tick->isEnabled()) continue;
            tick->click();
            if (form->model().answers.chkConcepto.anyTicked()) break;
        }
    }
    boxesAsSeen(*form);
    messages.clear();
    // A rectification of sales asks whether to go and rectify box 301
    // first: not now.
    messages.answer(platform::vbNo);
    form->cmdGrabar()->click();
    const auto& said = messages.shown();
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const auto& b) {
        return b.prompt.startsWith(QStringLiteral("La declaración se grabó"));
    })) << "not saved";
    const std::map<QString, QString> rows = detRows(db(), periodo);
    messages.clear();
    form->cmdSalir()->click();
    if (conceptPending) return;
    for (int n : hidden)
        if (rows.count(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'))))
            differs << QStringLiteral("%1 stored").arg(n);

    for (int n : hidden) {
        const auto it = named.find(n);
        if (it == named.end() || it->second == testing::Cause::Computed) {
            differs << QStringLiteral("%1 not named").arg(n);
        } else if (it->second != testing::Cause::Rules &&
                   (it->second == testing::Cause::Answers) != byAnswers.count(n)) {
            differs << QStringLiteral("%1 named under the %2")
                           .arg(n)
                           .arg(it->second == testing::Cause::Answers ? "answers"
                                                                      : "period and regime");
        }
    }
    EXPECT_EQ(differs.join(QStringLiteral("; ")).toStdString(), "");
}

// Every period of the window walk and of the years in the General regime,
// with the IGV questions "No" (in some periods "Si" too); the special
// regime in the periods its pages change; the other regimes in a few; and
// declarations rectifying each concept alone, and the IGV and the income
// tax together.
std::vector<HiddenCase> hiddenCases() {
    std::vector<HiddenCase> cases;
    std::set<std::string> periods;
    for (const auto& [mask, regime, igv] : walkCases())
        if (periods.insert(mask).second) cases.push_back({mask, renta::General, No, nullptr});
    for (const char* mask : periodsOfTheYears())
        if (periods.insert(mask).second) cases.push_back({mask, renta::General, No, nullptr});
    for (const char* mask : {"121999", "012001", "062002", "052024"})
        cases.push_back({mask, renta::General, Si, nullptr});
    for (const char* mask : {"021999", "072000", "012001", "072003", "062005", "122007", "122008",
                             "012013", "122015", "052024"})
        cases.push_back({mask, renta::Especial, No, nullptr});
    cases.push_back({"082017", renta::Amazonia, No, nullptr});
    cases.push_back({"122015", renta::Convenio, No, nullptr});
    cases.push_back({"052024", renta::Frontera, No, nullptr});
    cases.push_back({"052024", renta::Mype, No, nullptr});
    for (const char* marks : {"10000", "01000", "00100", "00010", "00001", "11000"}) {
        cases.push_back({"062002", renta::General, No, marks});
        cases.push_back({"052024", renta::Especial, No, marks});
    }
    return cases;
}

std::string hiddenName(const ::testing::TestParamInfo<HiddenCase>& info) {
    const char* regimes[] = {"General", "Especial", "Amazonia", "Frontera", "Convenio", "Mype"};
    const HiddenCase& c = info.param;
    return std::string(c.mask) + '_' + regimes[c.regime] + (c.igv == Si ? "_Si" : "_No") +
           (c.marks ? std::string("_rectifies_") + c.marks : std::string());
}

INSTANTIATE_TEST_SUITE_P(Periods, HiddenAmountsTest, ::testing::ValuesIn(hiddenCases()),
                         hiddenName);

// ---- A reopened declaration shows the window its new one showed ---------------------

// The window's questions and tabs as a user finds them: each frame around
// an answer's button (up to its page), each option and concept tick box,
// and each tab of both tab strips with its caption, by name: whether it
// shows on its page, were the page brought to the front, and whether it
// is open.
std::map<QString, std::pair<bool, bool>> questionsAsFound(Frm619& form) {
    std::map<QString, std::pair<bool, bool>> found;
    QTabWidget* tabs = form.tabs1();
    for (QAbstractButton* b : answerButtons(form)) {
        QWidget* page = tabs->widget(tabOf(form, b));
        for (QWidget* w = b; w && w != page; w = w->parentWidget())
            if (form.control(w->objectName()) == w)
                found[w->objectName()] = {w->isVisibleTo(page), w->isEnabled()};
    }
    // The note on box 380 stands beside the payment-on-account frame.
    if (QWidget* note = form.control(QStringLiteral("Frame15")))
        found[note->objectName()] = {note->isVisibleTo(tabs->widget(2)), note->isEnabled()};
    for (QTabWidget* strip : {form.tabs1(), form.tabs2()})
        for (int i = 0; i < strip->count(); ++i)
            found[QStringLiteral("%1.Tab(%2) \"%3\"")
                      .arg(strip->objectName())
                      .arg(i)
                      .arg(strip->tabText(i))] = {strip->isTabVisible(i), strip->isTabEnabled(i)};
    return found;
}

// The names whose look differs between two finds, each with how it looks
// in the second.
QStringList foundOtherwise(const std::map<QString, std::pair<bool, bool>>& was,
                           const std::map<QString, std::pair<bool, bool>>& is) {
    std::set<QString> names;
    for (const auto& [name, look] : was) names.insert(name);
    for (const auto& [name, look] : is) names.insert(name);
    QStringList differs;
    for (const QString& name : names) {
        const auto a = was.find(name), b = is.find(name);
        if (a == was.end() || b == is.end()) {
            differs << name + (b == is.end() ? QStringLiteral(" gone") : QStringLiteral(" new"));
        } else if (a->second != b->second) {
            differs << QStringLiteral("%1 %2 %3")
                           .arg(name, b->second.first ? "shown" : "hidden",
                                b->second.second ? "open" : "closed");
        }
    }
    return differs;
}

class ReopenedWindowTest : public SavedAmountsTest,
                           public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

// A new declaration of the period and regime, every question the
// identification tab offers answered "No", saved by Grabar; then opened by
// Modificar. The reopened window shows every question's frame and option,
// every concept and every tab as the new window showed them right after
// Grabar: shown or hidden, open or closed, with the same captions.
TEST_P(ReopenedWindowTest, ShowsTheQuestionsAndTabsItsNewWindowShowed) {
    const auto [mask, regime] = GetParam();
    const QString periodo = periodOf(mask);
    std::map<QString, std::pair<bool, bool>> saved;
    {
        auto form = newDeclaration(QLatin1String(mask), regime);
        QApplication::setActiveWindow(form.get());
        QWidget* identification = form->tabs1()->widget(0);
        for (int round = 0; round < 4; ++round) {
            bool any = false;
            for (QAbstractButton* b : answerButtons(*form)) {
                auto* r = qobject_cast<QRadioButton*>(b);
                if (!r || !r->objectName().endsWith(QStringLiteral("(0)")) ||
                    tabOf(*form, r) != 0 || !r->isVisibleTo(identification) || !r->isEnabled() ||
                    r->isChecked() || r->objectName().startsWith(QStringLiteral("optRenta")))
                    continue;
                r->click();
                any = true;
            }
            if (!any) break;
        }
        messages.clear();
        form->cmdGrabar()->click();
        ASSERT_EQ(
            db().scalar(QStringLiteral("SELECT count(*) FROM CAB WHERE periodo = ?"), {periodo})
                .toInt(),
            1);
        saved = questionsAsFound(*form);
        messages.clear();
        form->model().state.bModificado = false;
        form->cmdSalir()->click();
    }
    auto form = reopen(periodo);
    // The note on box 380 follows the order its handlers run in: the
    // opening restores the Ley 27360 answer before the regime, whose
    // handler shows the note of January and February 2018 in the General
    // regime and hides that of 2017 in the MYPE one while the income limit
    // is not answered "Si"; the new window's Ley 27360 "No" did the
    // opposite.
    const char* note = "";
    if (regime == renta::General &&
        (periodo == QLatin1String("201801") || periodo == QLatin1String("201802")))
        note = "Frame15 shown open";
    if (regime == renta::Mype && periodo.startsWith(QLatin1String("2017")))
        note = "Frame15 hidden closed";
    EXPECT_EQ(
        foundOtherwise(saved, questionsAsFound(*form)).join(QStringLiteral("; ")).toStdString(),
        note);
}

// The periods of the years in the General and the special regime; the
// other regimes in a few periods.
std::vector<std::tuple<const char*, int>> reopenedWindowCases() {
    std::vector<std::tuple<const char*, int>> cases;
    for (const char* mask : periodsOfTheYears())
        for (int regime : {renta::General, renta::Especial}) cases.emplace_back(mask, regime);
    for (const auto& [mask, regime] :
         {std::pair{"072000", renta::Amazonia}, std::pair{"062002", renta::Frontera},
          std::pair{"082012", renta::Convenio}, std::pair{"012017", renta::Mype},
          std::pair{"052024", renta::Amazonia}, std::pair{"052024", renta::Frontera},
          std::pair{"052024", renta::Convenio}, std::pair{"052024", renta::Mype}})
        cases.emplace_back(mask, regime);
    return cases;
}

std::string reopenedWindowName(const ::testing::TestParamInfo<std::tuple<const char*, int>>& info) {
    const char* regimes[] = {"General", "Especial", "Amazonia", "Frontera", "Convenio", "Mype"};
    return std::string(std::get<0>(info.param)) + '_' + regimes[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Periods, ReopenedWindowTest, ::testing::ValuesIn(reopenedWindowCases()),
                         reopenedWindowName);

// ---- A box that shows its amount in parentheses keeps what is typed -------------------

// Brings to the front the page that shows box n.
bool showBox(Frm619& form, int n) {
    QLineEdit* e = form.box(n);
    QTabWidget* tabs = form.tabs1();
    for (int tab = 1; tab < tabs->count(); ++tab) {
        if (!tabs->isTabEnabled(tab)) continue;
        for (int sub : tab == 1 ? std::vector<int>{0, 1, 2} : std::vector<int>{-1}) {
            testing::WindowTest::enter(form, tab, sub);
            QScrollBar* columns = form.hScroll1();
            const int last = tab == 7 ? columns->maximum() : columns->minimum();
            for (int h = columns->minimum(); h <= last; ++h) {
                if (tab == 7) {
                    columns->setValue(h);
                    QApplication::processEvents();
                }
                if (e->isVisible()) return true;
            }
        }
    }
    return false;
}

std::map<int, QString> boxTexts(Frm619& form) {
    std::map<int, QString> texts;
    for (int n : kBoxNumbers) texts[n] = form.model().text(n);
    return texts;
}

// Clicks into the box, goes to the end of what it shows and types the
// digits one key at a time: each key leaves the text as typed.
void typeInto(Frm619& form, int n, const QString& digits) {
    QLineEdit* e = form.box(n);
    QTest::mouseClick(e, Qt::LeftButton);
    ASSERT_TRUE(e->hasFocus()) << n;
    QTest::keyClick(e, Qt::Key_End);
    for (QChar digit : digits) {
        const QString expected = e->text() + digit;
        QTest::keyClick(e, digit.toLatin1());
        ASSERT_EQ(e->text(), expected) << n;
        ASSERT_EQ(form.model().text(n), expected) << n;
    }
}

// Boxes 171, 179 and 326 put their amount in parentheses: typed key by key
// (also after entering the box again), the amount stays as typed until the
// box is left, and then the box, the boxes computed from it and the saved
// rows are those of the same amount written at once. A save made while the
// box still has the focus (Escape, then Yes to saving) stores it the same.
TEST_F(Frm619Test, ABoxInParenthesesKeepsTheDigitsTypedUntilItIsLeft) {
    struct Case {
        int box;
        int regime;
        int base;  // given an amount first: the boxes computed from both hold one
    } cases[] = {
        {326, renta::Especial, 319},
        // Their lists fill them: opened here as a box open for typing.
        {179, renta::General, 100},
        {171, renta::General, 100},
    };
    const QString mask = QStringLiteral("052024"), periodo = QStringLiteral("202405");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        auto declaration = [&] {
            db().exec(QStringLiteral("DELETE FROM DET"));
            db().exec(QStringLiteral("DELETE FROM CAB"));
            giModo = 1;
            auto form = newDeclaration(mask, c.regime);
            form->activateWindow();
            QApplication::processEvents();
            EXPECT_TRUE(showBox(*form, c.box));
            form->model().setText(c.base, QStringLiteral("100000"));
            if (c.box != 326) form->model().Habcasilla(c.box);
            return form;
        };
        // "12" typed, then the box entered again and "34567" typed after it.
        const struct {
            const char* typed;
            const char* amount;
            const char* shown;  // once left
        } steps[] = {{"12", "12", "(12)"}, {"34567", "1234567", "(1,234,567)"}};
        std::map<QString, QString> saved12;
        {
            auto form = declaration();
            for (const auto& step : steps) {
                SCOPED_TRACE(step.amount);
                typeInto(*form, c.box, QLatin1String(step.typed));
                form->cmdGrabar()->setFocus(Qt::MouseFocusReason);
                EXPECT_EQ(form->box(c.box)->text(), QLatin1String(step.shown));
                const std::map<int, QString> left = boxTexts(*form);
                form->cmdGrabar()->click();
                const std::map<QString, QString> rows = detRows(db(), periodo);
                if (saved12.empty()) saved12 = rows;

                form->model().setText(c.box, QString());
                form->model().setText(c.box, QLatin1String(step.amount));
                EXPECT_EQ(boxTexts(*form), left);
                form->cmdGrabar()->click();
                EXPECT_EQ(detRows(db(), periodo), rows);
            }
            form->model().state.bModificado = false;
            form->cmdSalir()->click();
        }
        auto form = declaration();
        typeInto(*form, c.box, QStringLiteral("12"));
        QTest::keyClick(form->box(c.box), Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(detRows(db(), periodo), saved12);
    }
}

// Grabar pressed by its letter, or Salir's question answered Yes, leaves
// the box being typed into first, as a click on Grabar does: the box is
// formatted and the same row is stored whichever way the save came.
TEST_F(Frm619Test, ASaveByAnyRouteLeavesTheBoxBeingTypedFirst) {
    const QString periodo = QStringLiteral("202405");
    const std::function<void(Frm619&)> routes[] = {
        [](Frm619& f) { QTest::mouseClick(f.cmdGrabar(), Qt::LeftButton); },
        [](Frm619& f) {
            QTest::keyClick(f.box(168), Qt::Key_G, Qt::AltModifier);
            QTest::qWait(300);  // the button's click follows its animation
        },
        [this](Frm619& f) {
            messages.answer(platform::vbYes);
            QTest::keyClick(f.box(168), Qt::Key_Escape);
        },
    };
    for (const auto& save : routes) {
        SCOPED_TRACE(&save - routes);
        db().exec(QStringLiteral("DELETE FROM DET"));
        db().exec(QStringLiteral("DELETE FROM CAB"));
        giModo = 1;
        auto form = newDeclaration(QStringLiteral("052024"));
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(showBox(*form, 168));
        typeInto(*form, 168, QStringLiteral("500"));
        save(*form);
        EXPECT_EQ(form->box(168)->text(), QStringLiteral("(500)"));
        EXPECT_EQ(detRows(db(), periodo)[QStringLiteral("168")], QStringLiteral("-500"));
    }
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

// Delete pressed in a box whose amount is all selected, as a key on an X
// display sends it: the key carries the character 0x7f. A box the user types
// into is emptied, and Grabar stores no amount for it; a box that its
// assistant fills keeps its amount; boxes 173 and 380 open their assistant
// and take no character.
TEST_F(Frm619Test, DeleteEmptiesABoxUnlessItsAssistantFillsIt) {
    enum Outcome { Emptied, Kept, Assistant };
    struct Case {
        const char* mask;
        int regime;
        int box;
        Outcome outcome;
    };
    // clang-format off
    const Case cases[] = {
        {"052024", renta::Especial, 100, Emptied}, {"052024", renta::Especial, 106, Emptied},
        {"052024", renta::Especial, 108, Emptied}, {"052024", renta::Especial, 113, Emptied},
        {"052024", renta::Especial, 119, Emptied}, {"052024", renta::Especial, 308, Emptied},
        {"052024", renta::Especial, 330, Emptied}, {"052024", renta::Especial, 331, Emptied},
        {"052024", renta::General, 105, Emptied},  {"052024", renta::General, 168, Emptied},
        {"052024", renta::General, 301, Kept},     {"052024", renta::General, 102, Kept},
        {"052024", renta::General, 126, Kept},     {"052024", renta::General, 162, Kept},
        {"052024", renta::General, 127, Kept},     {"052024", renta::General, 107, Kept},
        {"052024", renta::General, 110, Kept},     {"052024", renta::General, 114, Kept},
        {"052024", renta::General, 116, Kept},     {"052024", renta::General, 173, Assistant},
        {"052024", renta::General, 380, Assistant},
        // Before 08/2003 the purchases are typed: Delete empties them.
        {"072003", renta::General, 107, Emptied},  {"072003", renta::General, 114, Emptied},
        {"072003", renta::General, 110, Emptied},  {"072003", renta::General, 116, Emptied},
    };
    // clang-format on
    QString opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = QString::fromLatin1(w->metaObject()->className());
            // FrmCoeficiente leaves only by its buttons.
            w->QDialog::done(QDialog::Rejected);
        }
    });
    closer.start(0);
    const QString amount = QStringLiteral("4321");
    std::unique_ptr<Frm619> form;
    QString formFor;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mask << " regime " << c.regime << " box " << c.box);
        const QString key = QLatin1String(c.mask) + QString::number(c.regime);
        if (key != formFor) {
            if (form) {
                form->model().state.bModificado = false;
                form->cmdSalir()->click();
                form.reset();  // its windows go with it
            }
            db().exec(QStringLiteral("DELETE FROM DET"));
            db().exec(QStringLiteral("DELETE FROM CAB"));
            giModo = 1;
            form = newDeclaration(QLatin1String(c.mask), c.regime);
            QApplication::setActiveWindow(form.get());
            // Sales not taxed: the purchases for both kinds of sales open.
            answer(*form, form->model().answers.optGra, Si);
            formFor = key;
        }
        DeclarationModel& m = form->model();
        // Back from an assistant that the case before opened.
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(showBox(*form, c.box));
        QLineEdit* e = form->box(c.box);
        // An amount in it: typed where the keys type, else as its assistant
        // or list leaves it.
        if (c.box == 110 || c.box == 116) m.setText(173, QStringLiteral("0.5000"));
        if (c.outcome == Emptied) {
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClicks(e, amount);
        } else {
            if (c.box != 173) m.Habcasilla(c.box);
            m.setText(c.box, amount);
            QTest::mouseClick(e, Qt::LeftButton);
        }
        ASSERT_TRUE(e->hasFocus());
        const QString before = e->text();
        ASSERT_FALSE(before.isEmpty());
        e->selectAll();
        opened.clear();
        QTest::sendKeyEvent(QTest::Press, e, Qt::Key_Delete, QStringLiteral("\x7f"),
                            Qt::NoModifier);
        QApplication::processEvents();
        QTest::sendKeyEvent(QTest::Release, e, Qt::Key_Delete, QStringLiteral("\x7f"),
                            Qt::NoModifier);
        switch (c.outcome) {
            case Emptied:
                EXPECT_EQ(e->text(), QString());
                EXPECT_EQ(m.text(c.box), QString());
                EXPECT_TRUE(opened.isEmpty()) << opened.toStdString();
                form->cmdGrabar()->click();
                EXPECT_EQ(detRows(db(), gsPeriodo).count(QString::number(c.box)), 0u);
                break;
            case Kept:
                EXPECT_EQ(e->text(), before);
                EXPECT_EQ(m.text(c.box), before);
                EXPECT_TRUE(opened.isEmpty()) << opened.toStdString();
                break;
            case Assistant:
                EXPECT_FALSE(opened.isEmpty());
                EXPECT_FALSE(e->text().contains(QChar(0x7f)));
                break;
        }
    }
    form->model().state.bModificado = false;
    form->cmdSalir()->click();
}

// Box 336 in the window shows the total of its list of excess payments: a
// saved General declaration of 05/2024 (box 301 = 50,000) whose list holds
// 300 and 200 beside no row of the box opens with (500) in the box and 250
// to pay (box 324), named by the opening. Backspace (also with the amount
// selected, or with Ctrl), a cut and the line's editing keys edit nothing;
// Delete opens the list, and the box takes its total again. Grabar stores the box and the debt that
// counts it.
TEST_F(Frm619Test, Box336ShowsItsListsTotalAndTakesNoEditingKey) {
    const QString periodo = QStringLiteral("202405");
    {
        auto form = newDeclaration(QStringLiteral("052024"));
        enter(*form, 2);
        QLineEdit* income = form->box(301);
        QTest::mouseClick(income, Qt::LeftButton);
        QTest::keyClicks(income, QStringLiteral("50000"));
        saveAndClose(*form);
    }
    ASSERT_FALSE(detRows(db(), periodo).count(QStringLiteral("336")));
    ASSERT_EQ(detRows(db(), periodo).at(QStringLiteral("324")), "750");
    for (const char* amount : {"300", "200"})
        insert(QStringLiteral("INSERT INTO F985PAGCTAEX (tip_doc_d, doc_id_d, periodo, formulario, "
                              "cod_for, num_ord, per_doc, fec_pres, cod_tri, mto_pago) VALUES (6, "
                              "'20501234568', ?, '0985', '0621', ?, '202402', '2024-03-12', "
                              "'3031', ?)"),
               {periodo, QLatin1String(amount), QLatin1String(amount)});
    messages.clear();
    auto form = reopen(periodo);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().prompt.contains(
        QStringLiteral("Casilla 324: 750; calculada de nuevo: 250")));
    EXPECT_TRUE(messages.last().prompt.contains(QStringLiteral("Casilla 336: (500)")));
    messages.clear();
    ASSERT_TRUE(showBox(*form, 336));
    QLineEdit* e = form->box(336);
    EXPECT_EQ(e->text(), "(500)");
    EXPECT_EQ(form->model().text(324), "250");

    int opened = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++opened;
            w->done(QDialog::Rejected);
        }
    });
    closer.start(0);
    QTest::mouseClick(e, Qt::LeftButton);
    ASSERT_TRUE(e->hasFocus());
    e->end(false);
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Backspace, Qt::ControlModifier);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    // Nor does a cut, or the line's editing keys.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
    e->home(false);
    QTest::keyClick(e, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(e->text(), "500");
    EXPECT_EQ(form->model().text(336), "500");
    EXPECT_EQ(opened, 0);
    QTest::sendKeyEvent(QTest::Press, e, Qt::Key_Delete, QStringLiteral("\x7f"), Qt::NoModifier);
    QApplication::processEvents();
    QTest::sendKeyEvent(QTest::Release, e, Qt::Key_Delete, QStringLiteral("\x7f"), Qt::NoModifier);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(form->model().text(336).remove(u'(').remove(u')'), "500");
    EXPECT_EQ(form->model().text(324), "250");
    // The list's total that cannot be read as the list closes leaves the
    // box as it was, told once.
    std::optional<testsupport::StatementFault> fault;
    closer.stop();
    QObject::disconnect(&closer, nullptr, nullptr, nullptr);
    QObject::connect(&closer, &QTimer::timeout, [this, &opened, &fault] {
        if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++opened;
            fault.emplace(db().handle(), QStringLiteral("SELECT sum(val(mto_pago))"));
            w->done(QDialog::Rejected);
        }
    });
    closer.start(0);
    const QString before = form->model().text(336);
    messages.clear();
    QTest::sendKeyEvent(QTest::Press, e, Qt::Key_Delete, QStringLiteral("\x7f"), Qt::NoModifier);
    QApplication::processEvents();
    QTest::sendKeyEvent(QTest::Release, e, Qt::Key_Delete, QStringLiteral("\x7f"), Qt::NoModifier);
    closer.stop();
    EXPECT_EQ(opened, 2);
    ASSERT_TRUE(fault && fault->fired());
    fault.reset();
    EXPECT_EQ(messages.count(), 1);
    EXPECT_FALSE(messages.last().prompt.contains(QStringLiteral("Sr. Contribuyente")));
    EXPECT_EQ(form->model().text(336), before);
    EXPECT_EQ(e->text(), before);
    EXPECT_EQ(form->model().text(324), "250");
    messages.clear();
    messages.answer(platform::vbNo);
    saveAndClose(*form);
    const auto rows = detRows(db(), periodo);
    EXPECT_EQ(rows.at(QStringLiteral("336")), "-500");
    EXPECT_EQ(rows.at(QStringLiteral("324")), "250");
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

// The resolution's notification date takes only 0 to 9: full-width digits
// typed or pasted into it are refused as letters are, so the save stores
// no date of them; a date stored so before is shown as it was.
TEST_F(Frm619Test, TheNotificationDateTakesOnlyDigitsZeroToNine) {
    const QString fullWidth = QStringLiteral("\uFF10\uFF11/\uFF10\uFF12/\uFF12\uFF10\uFF12\uFF14");
    {
        auto form = newDeclaration(QStringLiteral("052024"));
        form->activateWindow();
        enter(*form, 2);
        answer(*form, form->model().answers.OptResSusRenta, Si);
        auto* fecha = qobject_cast<QLineEdit*>(form->control(QStringLiteral("mkefecnot")));
        ASSERT_TRUE(fecha && fecha->isEnabled());
        QTest::mouseClick(fecha, Qt::LeftButton, Qt::NoModifier, QPoint(2, fecha->height() / 2));
        testsupport::typeCharacters(fecha, fullWidth);
        EXPECT_EQ(form->model().controls.text(QStringLiteral("mkefecnot")),
                  QStringLiteral("__/__/____"));
        fecha->home(false);
        QApplication::clipboard()->setText(fullWidth);
        QTest::keyClick(fecha, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(fecha->displayText(), QStringLiteral("__/__/____"));
        QTest::mouseClick(form->cmdGrabar(), Qt::LeftButton);
        EXPECT_EQ(detRows(db(), QStringLiteral("202405"))[QStringLiteral("363")],
                  QStringLiteral("__/__/____"));
        form->model().state.bModificado = false;
        form->cmdSalir()->click();
    }
    insert(
        QStringLiteral("UPDATE DET SET i_valor = ? WHERE periodo = '202405' AND casilla = '363'"),
        {fullWidth});
    auto form = reopen(QStringLiteral("202405"));
    enter(*form, 2);
    auto* fecha = qobject_cast<QLineEdit*>(form->control(QStringLiteral("mkefecnot")));
    ASSERT_TRUE(fecha);
    EXPECT_EQ(fecha->displayText(), fullWidth);
    EXPECT_EQ(form->model().controls.text(QStringLiteral("mkefecnot")), fullWidth);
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
// Where pastes are tried, each in a test of its own: the identification
// (the period's probes would change the declaration's period: a form of its
// own); each tab of a declaration of today, with an approved suspension,
// and of one of the special regime before 2008, with the fee receipts' tab
// (the tabs before it entered first, as a user goes through them); a
// taxpayer with an agreement (its rates); a sent declaration.
enum class PastePlace { Identification, Today, SpecialBefore2008, Agreement, Sent };
struct PasteCase {
    PastePlace place;
    int tab = 0;  // of Today and SpecialBefore2008
};

class PastedTextTest : public Frm619Test, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PastedTextTest, PassesEveryFormFieldsKeys) {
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
        EXPECT_THAT(testsupport::otherDigitsTaken(&form), ::testing::IsEmpty());
    };
    const auto oneTab = [&](const char* period, int regime, int walked) {
        auto form = newDeclaration(QString::fromLatin1(period), regime);
        if (regime == renta::General) {
            enter(*form, 2);
            answer(*form, form->model().answers.OptResSusRenta, Si);
        }
        ASSERT_LT(walked, form->tabs1()->count());
        for (int tab = 1; tab <= walked; ++tab) {
            if (!form->tabs1()->isTabEnabled(tab)) continue;
            enter(*form, tab);
            if (tab < walked) continue;
            const bool inner = form->tabs1()->currentWidget()->isAncestorOf(form->tabs2());
            for (int sub = 0; sub < (inner ? form->tabs2()->count() : 1); ++sub) {
                if (inner && !form->tabs2()->isTabVisible(sub)) continue;
                if (inner) enter(*form, tab, sub);
                walk(*form, QStringLiteral("%1, tab %2.%3").arg(period).arg(tab).arg(sub));
            }
        }
    };
    switch (GetParam().place) {
        case PastePlace::Identification:
            walk(*open(), QStringLiteral("the identification"));
            break;
        case PastePlace::Today:
            oneTab("052024", renta::General, GetParam().tab);
            break;
        case PastePlace::SpecialBefore2008:
            oneTab("062005", renta::Especial, GetParam().tab);
            break;
        case PastePlace::Agreement: {
            insert(
                QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                               "VALUES ('972', '20501234568', ' 10.00   10.00', 1)"));
            auto form = newDeclaration(QStringLiteral("052024"));
            enter(*form, 1, 0);
            walk(*form, QStringLiteral("the agreement's rates"));
            break;
        }
        case PastePlace::Sent:
            walk(*openSent(), QStringLiteral("a sent declaration"));
            break;
    }
}

// The form's tabs after the identification: its IGV, income tax, fee
// receipts, three lists and the debt.
constexpr int kTabsAfterIdentification = 7;

std::vector<PasteCase> pasteCases() {
    std::vector<PasteCase> cases{{PastePlace::Identification}};
    for (PastePlace place : {PastePlace::Today, PastePlace::SpecialBefore2008})
        for (int tab = 1; tab <= kTabsAfterIdentification; ++tab) cases.push_back({place, tab});
    cases.push_back({PastePlace::Agreement});
    cases.push_back({PastePlace::Sent});
    return cases;
}

std::string pasteCaseName(const ::testing::TestParamInfo<PasteCase>& info) {
    const char* const names[] = {"Identification", "Today", "SpecialBefore2008", "Agreement",
                                 "Sent"};
    std::string name = names[static_cast<int>(info.param.place)];
    if (info.param.tab > 0) name += "_tab" + std::to_string(info.param.tab);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Places, PastedTextTest, ::testing::ValuesIn(pasteCases()), pasteCaseName);

bool middleShows(QWidget* w) {
    return w->visibleRegion().contains(w->rect().center());
}

// The boxes of a page that take the focus (enabled, not computed, and
// shown, where the debt rows scroll, at some place of their scroll bar), as
// the rows read: a box comes first when its middle is above the other's
// top, or when the two share a row and it stands to the left.
QList<QWidget*> openBoxesByRow(Frm619& form, QWidget* page) {
    QList<QWidget*> boxes;
    QScrollBar* rows = form.vsVertical();
    const bool scrolled = page->isAncestorOf(rows) && rows->isVisible();
    for (int v = rows->maximum(); v >= rows->minimum(); --v) {
        if (scrolled) rows->setValue(v);
        for (int n : kBoxNumbers) {
            QLineEdit* e = form.box(n);
            if (e && e->isEnabled() && page->isAncestorOf(e) && !form.model().box(n).locked &&
                middleShows(e) && !boxes.contains(e))
                boxes << e;
        }
        if (!scrolled) break;
    }
    auto at = [page](QWidget* w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
    std::sort(boxes.begin(), boxes.end(), [&](QWidget* a, QWidget* b) {
        const QRect ra = at(a), rb = at(b);
        if (ra.center().y() < rb.top()) return true;
        if (rb.center().y() < ra.top()) return false;
        return ra.left() < rb.left();
    });
    return boxes;
}

QStringList names(const QList<QWidget*>& widgets) {
    QStringList out;
    for (QWidget* w : widgets) out << w->objectName();
    return out;
}

// Presses Tab (or Shift+Tab) until `until` has the focus: the widgets that
// got it, `until` last; each box reached shows (`hidden` lists those that
// do not).
QList<QWidget*> pressTab(Frm619& form, QWidget* until, bool back, QStringList& hidden) {
    QList<QWidget*> reached;
    for (int i = 0; i < 150 && QApplication::focusWidget() != until; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* w = QApplication::focusWidget();
        if (!w || !form.isAncestorOf(w)) break;
        reached << w;
        if (w->objectName().startsWith(QLatin1String("txtvalor(")) && !middleShows(w))
            hidden << w->objectName();
    }
    return reached;
}

QList<QWidget*> boxesIn(const QList<QWidget*>& widgets) {
    QList<QWidget*> out;
    for (QWidget* w : widgets)
        if (w->objectName().startsWith(QLatin1String("txtvalor("))) out << w;
    return out;
}

// Tab goes from box to open box in the order of the rows, never stopping at
// a computed box, then to the buttons; Shift+Tab comes back the same way. On
// every tab of boxes, new and reopened, in the periods before and after the
// assistants of the sales and purchases.
TEST_F(Frm619Test, TabReachesEveryOpenBoxInRowOrderThenTheButtons) {
    const struct {
        const char* mask;
        bool reopened;
    } cases[] = {{"052024", false}, {"052024", true}, {"072003", false}};
    const struct { int tab, subTab; } pages[] = {{1, 1}, {1, 2}, {2, -1}, {3, -1}, {7, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + (c.reopened ? " reopened" : " new"));
        giModo = 1;
        auto form = newDeclaration(QLatin1String(c.mask));
        // The coefficient of box 173 is worked out, as leaving box 110 or
        // 116 asks (else the focus goes to box 173).
        form->model().FrmCoeficiente.setCell(1, CoeficienteIgv::VenNac, QStringLiteral("1000"));
        if (c.reopened) {
            form->model().setText(100, QStringLiteral("1000"));
            saveAndClose(*form);
            form = reopen(QLatin1String(c.mask).right(4) + QLatin1String(c.mask).left(2));
        }
        form->activateWindow();
        QApplication::processEvents();
        int pagesWithBoxes = 0;
        for (const auto& p : pages) {
            if (!form->tabs1()->isTabEnabled(p.tab)) continue;
            enter(*form, p.tab, p.subTab);
            QWidget* page =
                p.subTab >= 0 ? form->tabs2()->widget(p.subTab) : form->tabs1()->widget(p.tab);
            const QList<QWidget*> expected = openBoxesByRow(*form, page);
            if (expected.isEmpty()) continue;
            ++pagesWithBoxes;
            SCOPED_TRACE(p.tab * 10 + std::max(p.subTab, 0));
            QStringList hidden;
            expected.first()->setFocus(Qt::TabFocusReason);
            const QList<QWidget*> ahead = pressTab(*form, form->cmdGrabar(), false, hidden);
            EXPECT_EQ(names(QList<QWidget*>{expected.first()} + boxesIn(ahead)), names(expected));
            ASSERT_FALSE(ahead.isEmpty());
            EXPECT_EQ(ahead.last(), form->cmdGrabar());
            for (QWidget* w : ahead)
                EXPECT_TRUE(page->isAncestorOf(w) || w == form->cmdGrabar())
                    << w->objectName().toStdString();
            QTest::keyClick(form->cmdGrabar(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), form->control(QStringLiteral("cmdValidar")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), form->cmdSalir());

            expected.last()->setFocus(Qt::BacktabFocusReason);
            const QList<QWidget*> back = pressTab(*form, expected.first(), true, hidden);
            QList<QWidget*> reversed(expected.rbegin(), expected.rend());
            EXPECT_EQ(names(QList<QWidget*>{expected.last()} + boxesIn(back)), names(reversed));
            EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QLatin1Char(' ')).toStdString();
        }
        EXPECT_GE(pagesWithBoxes, 4);
        form->model().state.bModificado = false;
        form->cmdSalir()->click();
    }
}

// Whether `w` stands inside a widget of kind W (a tab strip, a grid).
template <typename W>
bool inside(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<W*>(p)) return true;
    return false;
}

// The widgets of the form that take input: open options and lists, fields
// and boxes that take typing, and shown buttons other than those that move
// or look (tabs, the grids' own, a list's detail) or that register the
// order number or leave.
QStringList takingInput(Frm619& form) {
    QStringList out;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->isEnabled() || inside<QTabBar>(w) || inside<QAbstractItemView>(w)) continue;
        const QString name = w->objectName() + QLatin1Char(' ') + w->metaObject()->className();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (!e->isReadOnly() && e != form.txtOrden() && e != form.txtVerifica()) out << name;
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // "&Modificar" of the workers opens the worker's receipts to look at.
            const bool looks = b->text() == QLatin1String("&Detalle") ||
                               b->objectName() == QLatin1String("CmdModificaRazon");
            if (b->isCheckable() ||
                (!b->isHidden() && !looks && b != form.cmdGrabar() && b != form.cmdSalir()))
                out << name + QLatin1Char(' ') + b->text();
        } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
            out << name;
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
            if (v->editTriggers() != QAbstractItemView::NoEditTriggers) out << name;
        }
    }
    return out;
}

// The view of a sent declaration takes no input: whichever tab is entered,
// every option, field and box of the window (all of its widgets, so a new
// one is caught too) is closed or read-only, but for the two fields of the
// order number. A box whose keys open an assistant still opens it, and
// types nothing.
TEST_F(Frm619Test, TheViewOfASentDeclarationTakesNoInput) {
    for (const char* mask : {"022024", "052005", "072003"}) {
        SCOPED_TRACE(mask);
        const QString periodo = QLatin1String(mask).right(4) + QLatin1String(mask).left(2);
        giModo = 1;
        gbHistorico = false;
        {
            auto form = newDeclaration(QLatin1String(mask));
            form->model().setText(100, QStringLiteral("12000"));
            form->model().setText(102, QStringLiteral("500"));
            saveAndClose(*form);
        }
        auto form = openSent(periodo);
        form->activateWindow();
        QStringList open = takingInput(*form);
        for (int tab = 0; tab < form->tabs1()->count(); ++tab) {
            if (!form->tabs1()->isTabEnabled(tab)) continue;
            enter(*form, tab);
            if (tab == 1)
                for (int sub = 0; sub < form->tabs2()->count(); ++sub)
                    if (form->tabs2()->isTabEnabled(sub)) {
                        enter(*form, 1, sub);
                        open << takingInput(*form);
                    }
            open << takingInput(*form);
        }
        open.removeDuplicates();
        EXPECT_TRUE(open.isEmpty()) << open.join(QLatin1Char('\n')).toStdString();

        // The IGV assistant of box 102 shows its detail.
        if (periodo >= QLatin1String("200308")) {
            QList<int> assisted;
            registerFormWindow(modalWindowName(ModalWindow::frmAsisIgv),
                               [&assisted](const WindowFields& fields) {
                                   assisted << fields.value(QStringLiteral("CasIndice")).toInt();
                                   return QString();
                               });
            enter(*form, 1, 1);
            QLineEdit* box = form->box(102);
            ASSERT_TRUE(box->isEnabled());
            box->setFocus();
            const QString shown = box->text();
            QTest::keyClick(box, Qt::Key_5);
            EXPECT_EQ(assisted, QList<int>{102});
            box->end(false);
            QTest::keyClick(box, Qt::Key_Backspace);
            EXPECT_EQ(box->text(), shown);
        }
        form->cmdSalir()->click();
        gbHistorico = false;
    }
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

// A reopened declaration whose tabs are only looked at: a box that takes
// the focus (the debt tab gives it to its first box) rewrites its amount
// for editing and puts it back as it leaves; Salir then asks nothing and
// leaves. A digit typed there still makes Salir ask.
TEST_F(Frm619Test, LookingAtTheTabsOfAReopenedDeclarationChangesNothing) {
    const struct {
        const char* mask;
        int tab;
        int box;  // the tab's first box, holding an amount
    } cases[] = {{"052024", 7, 145}, {"012001", 1, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const QString periodo = QLatin1String(c.mask).right(4) + QLatin1String(c.mask).left(2);
        {
            giModo = 1;
            auto form = newDeclaration(QLatin1String(c.mask));
            form->activateWindow();
            if (periodo < QLatin1String("202101"))
                answer(*form, form->model().answers.optDl885, No);
            enter(*form, c.tab);
            QLineEdit* e = form->box(c.box);
            ASSERT_TRUE(e->isVisible() && e->isEnabled() && !e->isReadOnly());
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClicks(e, QStringLiteral("1450"));
            QTest::mouseClick(form->cmdGrabar(), Qt::LeftButton);
            messages.clear();
            form->model().state.bModificado = false;
            form->cmdSalir()->click();
        }
        for (const bool typing : {false, true}) {
            giModo = 2;
            gsRuc = QStringLiteral("20501234568");
            gsPeriodo = periodo;
            auto form = open();
            form->activateWindow();
            QApplication::processEvents();
            ASSERT_EQ(messages.count(), 0);
            QTabBar* bar = form->tabs1()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(c.tab).center());
            QApplication::processEvents();
            // The debt tab gives its first box the focus; elsewhere the
            // user clicks into it.
            if (QApplication::focusWidget() != form->box(c.box))
                QTest::mouseClick(form->box(c.box), Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), form->box(c.box));
            EXPECT_FALSE(form->model().Vacio(c.box));
            if (typing) {
                QTest::keyClick(form->box(c.box), Qt::Key_End);
                QTest::keyClicks(form->box(c.box), QStringLiteral("7"));
            }
            messages.answer(platform::vbNo);
            QTest::mouseClick(form->cmdSalir(), Qt::LeftButton);
            EXPECT_FALSE(form->isVisible());
            if (typing) {
                ASSERT_EQ(messages.count(), 1);
                EXPECT_EQ(messages.last().prompt,
                          "¿El formulario ha sido modificado, desea guardar los cambios?");
            } else {
                EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
            }
            messages.clear();
        }
    }
}

// ---- What a reopening keeps, and what counts as a change --------------------------------

// Brings the box's page to the front, clicks into the box, types over what
// it shows and leaves it for the Grabar button, as a user does.
void typeAndLeave(Frm619& form, int n, const QString& digits) {
    ASSERT_TRUE(showBox(form, n)) << n;
    QLineEdit* e = form.box(n);
    QTest::mouseClick(e, Qt::LeftButton);
    e->selectAll();
    QTest::keyClicks(e, digits);
    form.cmdGrabar()->setFocus(Qt::MouseFocusReason);
}

// A key typed into box 102 or 126 opens its IGV assistant: `fill` runs on
// it, then its Aceptar is pressed, and the box is left.
void useIgvAssistant(Frm619& form, int n,
                     const std::function<void(assistants::ui::AsisIgvDialog&)>& fill) {
    ASSERT_TRUE(showBox(form, n)) << n;
    QLineEdit* e = form.box(n);
    QTest::mouseClick(e, Qt::LeftButton);
    bool shown = false;
    QTimer::singleShot(0, [fill, &shown] {
        auto* d = qobject_cast<assistants::ui::AsisIgvDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        shown = true;
        fill(*d);
        QTest::mouseClick(d->aceptar(), Qt::LeftButton);
        if (d->isVisible()) {
            ADD_FAILURE() << "the assistant refused its figures";
            d->reject();
        }
    });
    QTest::keyClick(e, '1');
    EXPECT_TRUE(shown) << "no assistant for box " << n;
    form.cmdGrabar()->setFocus(Qt::MouseFocusReason);
}

// A window the form opens (box 102's assistant, by a key typed into the
// box) gives the keyboard back to the form once it has gone, taken or put
// away, also where nothing else would give it to any window.
TEST_F(Frm619Test, AWindowTheFormOpensGivesItTheKeyboardBackOnceItHasGone) {
    giModo = 1;
    auto form = newDeclaration(QStringLiteral("052024"));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(showBox(*form, 102));
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "Aceptar" : "Escape");
        QLineEdit* e = form->box(102);
        QTest::mouseClick(e, Qt::LeftButton);
        bool shown = false;
        QTimer::singleShot(0, [taken, &shown] {
            auto* d =
                qobject_cast<assistants::ui::AsisIgvDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            shown = true;
            // No window has the keyboard once the assistant has gone, as
            // under no window manager.
            QObject::connect(d, &QDialog::finished, [] { QApplication::setActiveWindow(nullptr); });
            if (taken)
                QTest::mouseClick(d->aceptar(), Qt::LeftButton);
            else
                QTest::keyClick(d, Qt::Key_Escape);
            if (d->isVisible()) d->reject();
        });
        QTest::keyClick(e, '1');
        ASSERT_TRUE(shown);
        EXPECT_EQ(QApplication::activeWindow(), form.get());
    }
}

// Types into a field of the assistant and leaves it.
void typeInto(assistants::ui::AsisIgvDialog& d, int i, const QString& digits) {
    QTest::mouseClick(d.field(i), Qt::LeftButton);
    QTest::keyClicks(d.field(i), digits);
    QTest::keyClick(d.field(i), Qt::Key_Tab);
}

// A new General declaration: box 100 typed, then the assistant of box 102
// (a base at the first rate it shows) and of box 126 (a base and a tax at
// its lower bound). Grabar stores the taxes the assistants wrote (103,
// 128); opened again, the declaration names nothing and shows them, and
// Grabar stores the same rows.
TEST_F(Frm619Test, TheIgvAssistantsTaxesStayThroughEveryReopening) {
    for (const char* mask : {"052024", "122015", "082003"}) {
        SCOPED_TRACE(mask);
        const QString periodo = QLatin1String(mask).right(4) + QLatin1String(mask).left(2);
        std::map<QString, QString> saved;
        QString tax103, tax128;
        {
            giModo = 1;
            auto form = newDeclaration(QLatin1String(mask));
            form->activateWindow();
            if (periodo < QLatin1String("202101"))
                answer(*form, form->model().answers.optDl885, No);
            typeAndLeave(*form, 100, QStringLiteral("100000"));
            useIgvAssistant(*form, 102, [&tax103](assistants::ui::AsisIgvDialog& d) {
                typeInto(d, 1, QStringLiteral("10000"));
                tax103 = d.field(10)->text();
            });
            useIgvAssistant(*form, 126, [&tax128](assistants::ui::AsisIgvDialog& d) {
                const double rate = d.lblTasVig(1)->text().remove(u'%').trimmed().toDouble();
                typeInto(d, 1, QStringLiteral("1000"));
                typeInto(d, 2, QString::number(std::round(1000 * rate / 100)));
                tax128 = d.field(10)->text();
            });
            ASSERT_FALSE(tax103.isEmpty());
            ASSERT_FALSE(tax128.isEmpty());
            EXPECT_EQ(form->model().text(103), QLatin1Char('(') + tax103 + QLatin1Char(')'));
            EXPECT_EQ(form->model().text(128), tax128);
            messages.clear();
            form->cmdGrabar()->click();
            saved = detRows(db(), periodo);
            EXPECT_EQ(saved[QStringLiteral("103")],
                      QLatin1Char('-') + QString(tax103).remove(u','));
            EXPECT_EQ(saved[QStringLiteral("128")], QString(tax128).remove(u','));
            messages.clear();
            form->cmdSalir()->click();
        }
        auto form = reopen(periodo);
        EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
        EXPECT_EQ(form->model().text(103), QLatin1Char('(') + tax103 + QLatin1Char(')'));
        EXPECT_EQ(form->model().text(128), tax128);
        for (int n : {103, 128})
            EXPECT_FALSE(form->box(n)->isEnabled() && !form->box(n)->isReadOnly()) << n;
        form->cmdGrabar()->click();
        EXPECT_EQ(detRows(db(), periodo), saved);
        messages.clear();
        form->cmdSalir()->click();
    }
}

// Box 318, the credit for the income-tax advance (Ley 27804), in a new
// General declaration with box 301 typed: it takes the credit from April
// to December 2003 and from April to October 2004, and box 304 subtracts
// it after 04/2003; the reopened declaration shows it and stores the same
// rows. January to March 2004 it is shown closed and empty; from 11/2004
// it is hidden.
TEST_F(Frm619Test, Box318TakesTheLey27804CreditInItsMonths) {
    const struct {
        const char* mask;
        bool shown, typing, subtracts;
    } cases[] = {{"042003", true, true, false},  {"072003", true, true, true},
                 {"042004", true, true, true},   {"102004", true, true, true},
                 {"012004", true, false, false}, {"112004", false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const QString periodo = QLatin1String(c.mask).right(4) + QLatin1String(c.mask).left(2);
        std::map<QString, QString> saved;
        {
            giModo = 1;
            auto form = newDeclaration(QLatin1String(c.mask));
            form->activateWindow();
            answer(*form, form->model().answers.optDl885, No);
            enter(*form, 2);
            answer(*form, form->model().answers.Opt_A, 2);
            typeAndLeave(*form, 301, QStringLiteral("100000"));
            EXPECT_EQ(showBox(*form, 318), c.shown);
            QLineEdit* e = form->box(318);
            EXPECT_EQ(e->isVisible() && e->isEnabled() && !e->isReadOnly(), c.typing);
            if (!c.typing) {
                EXPECT_TRUE(form->model().Vacio(318));
                continue;
            }
            typeAndLeave(*form, 318, QStringLiteral("500"));
            messages.clear();
            form->cmdGrabar()->click();
            saved = detRows(db(), periodo);
            const double v312 = saved[QStringLiteral("312")].toDouble();
            ASSERT_GT(v312, 0);
            EXPECT_EQ(saved[QStringLiteral("318")].toDouble(), -500);
            EXPECT_EQ(saved[QStringLiteral("304")].toDouble(), c.subtracts ? v312 - 500 : v312);
            messages.clear();
            form->cmdSalir()->click();
        }
        auto form = reopen(periodo);
        EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
        EXPECT_EQ(form->model().text(318), "(500)");
        ASSERT_TRUE(showBox(*form, 318));
        EXPECT_TRUE(form->box(318)->isEnabled() && !form->box(318)->isReadOnly());
        form->cmdGrabar()->click();
        EXPECT_EQ(detRows(db(), periodo), saved);
        messages.clear();
        form->cmdSalir()->click();
    }
}

// Every IGV question the period asks answered "Si" by a click, as a user
// answers them on the identification tab.
void answerIgvQuestionsSi(Frm619& form) {
    Answers& a = form.model().answers;
    for (OptionGroup* g : {&a.optGra, &a.optArroz, &a.optAdqArroz, &a.optIvap, &a.optIev, &a.optLiq,
                           &a.optClientes, &a.optProveedor, &a.optTercera}) {
        QRadioButton* si = form.options(*g)[Si];
        if (si->isVisible() && si->isEnabled()) si->click();
    }
}

// A new General declaration with the IGV questions "Si" and box 100 typed
// (and, where told, the IGV assistants of boxes 102 and 126 used) is
// computed at the rates in force for its taxpayer and period: the general
// rate of the period, or the rates of the taxpayer's stability agreement
// (18 %, below the 19 % in force from 08/2003 to 02/2011). Its reopening
// computes at the same rates and names nothing; Grabar stores the rows the
// first save stored, and so does the next reopening.
TEST_F(Frm619Test, ANewDeclarationAndItsReopeningComputeAtTheSameRates) {
    const QString agreement = QStringLiteral("20470112230");  // 18.00 and 18.00
    const struct {
        const char* mask;
        QString ruc;
        const char* tax101;
        bool assistants;
    } cases[] = {
        {"082003", QStringLiteral("20501234568"), "19000", false},
        {"082003", agreement, "18000", true},
        {"122003", agreement, "18000", false},
        {"012008", QStringLiteral("20501234568"), "19000", true},
        {"012008", agreement, "18000", false},
        {"032011", QStringLiteral("20501234568"), "18000", false},
        {"032011", agreement, "18000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + ' ' + c.ruc.toStdString() +
                     (c.assistants ? " with the assistants" : ""));
        const QString periodo = QLatin1String(c.mask).right(4) + QLatin1String(c.mask).left(2);
        std::map<QString, QString> saved;
        {
            giModo = 1;
            auto form = newDeclaration(QLatin1String(c.mask), renta::General, c.ruc);
            form->activateWindow();
            answer(*form, form->model().answers.optDl885, No);
            answerIgvQuestionsSi(*form);
            typeAndLeave(*form, 100, QStringLiteral("100000"));
            if (c.assistants) {
                useIgvAssistant(*form, 102, [](assistants::ui::AsisIgvDialog& d) {
                    typeInto(d, 1, QStringLiteral("10000"));
                });
                useIgvAssistant(*form, 126, [](assistants::ui::AsisIgvDialog& d) {
                    const double rate = d.lblTasVig(1)->text().remove(u'%').trimmed().toDouble();
                    typeInto(d, 1, QStringLiteral("1000"));
                    typeInto(d, 2, QString::number(std::round(1000 * rate / 100)));
                });
            }
            messages.clear();
            form->cmdGrabar()->click();
            saved = detRows(db(), periodo);
            EXPECT_EQ(saved[QStringLiteral("101")], QLatin1String(c.tax101));
            if (c.ruc == agreement) {
                EXPECT_EQ(saved[QStringLiteral("040")], "18.00");
                EXPECT_EQ(saved[QStringLiteral("041")], "18.00");
            } else {
                EXPECT_EQ(saved.count(QStringLiteral("040")), 0u);
            }
            messages.clear();
            form->cmdSalir()->click();
        }
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            auto form = reopen(periodo, c.ruc);
            EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
            form->cmdGrabar()->click();
            EXPECT_EQ(detRows(db(), periodo), saved);
            messages.clear();
            form->cmdSalir()->click();
        }
    }
}

// A new declaration of the special regime, boxes 331 and 301 typed in the
// window in either order: box 302 shows the payment on account written
// last (312, 1.5 % of 301, or 331) and Grabar stores it; the reopening names
// nothing and shows it, and Grabar stores the same rows; the view of the
// declaration once sent shows box 302 as it was sent.
TEST_F(Frm619Test, TheSpecialRegimesPaymentOnAccountOpensAsStoredAndAsSent) {
    const struct {
        const char* mask;
        std::vector<std::pair<int, const char*>> typed;
        const char* payment;
    } cases[] = {
        {"122008", {{331, "331"}, {301, "10000"}}, "150"},
        {"052024", {{301, "10000"}, {331, "331"}}, "331"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const QString periodo = QLatin1String(c.mask).right(4) + QLatin1String(c.mask).left(2);
        std::map<QString, QString> saved;
        {
            giModo = 1;
            auto form = newDeclaration(QLatin1String(c.mask), renta::Especial);
            form->activateWindow();
            for (const auto& [n, digits] : c.typed) typeAndLeave(*form, n, QLatin1String(digits));
            EXPECT_EQ(form->box(302)->text(), QLatin1String(c.payment));
            messages.clear();
            form->cmdGrabar()->click();
            saved = detRows(db(), periodo);
            EXPECT_EQ(saved[QStringLiteral("302")], QLatin1String(c.payment));
            messages.clear();
            form->cmdSalir()->click();
        }
        {
            auto form = reopen(periodo);
            EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
            EXPECT_EQ(form->box(302)->text(), QLatin1String(c.payment));
            form->cmdGrabar()->click();
            EXPECT_EQ(detRows(db(), periodo), saved);
            messages.clear();
            form->cmdSalir()->click();
        }
        auto form = openSent(periodo);
        EXPECT_EQ(form->box(302)->text(), QLatin1String(c.payment));
        form->cmdSalir()->click();
        gbHistorico = false;
    }
}

// A new General declaration of 10/2012 typed in the window as a user does,
// with the Ley 27360 question answered "No", 301 typed as 100,000 and the
// income-statement question (as of 30 June) unanswered, answered "No" or
// "Si", in several orders of the same steps: whatever the order, the window
// shows and Grabar stores what the window's own order shows and stores (the
// identification tab, then the income-tax tab, then 301), the payment on
// account 1.5 % of 301 for "No" and nothing otherwise (no coefficient is
// typed); reopened, the declaration names nothing and Grabar stores the
// same rows.
TEST_F(Frm619Test, ThePaymentOnAccountIsTheSameInEveryOrderOfTheSameSteps) {
    enum Step { Regime, Especial, Income, Back, Answer, Amount };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } orders[] = {
        {"answered, then 301", {Regime, Income, Answer, Amount}},
        {"301, then the answer", {Regime, Income, Amount, Answer}},
        {"typed as Especial, the regime changed, Grabar on the identification tab",
         {Especial, Income, Amount, Back, Regime, Income, Answer, Back}},
        {"the regime clicked to Especial and back after the answer",
         {Regime, Income, Answer, Back, Especial, Regime, Income, Answer, Amount}},
    };
    const QString periodo = QStringLiteral("201210");
    for (const int answer : {-1, No, Si}) {
        const QString payment = answer == No ? QStringLiteral("1,500") : QStringLiteral("0");
        std::map<QString, QString> want;
        for (const auto& o : orders) {
            SCOPED_TRACE(std::to_string(answer) + ": " + o.name);
            insert(QStringLiteral("DELETE FROM CAB"));
            insert(QStringLiteral("DELETE FROM DET"));
            std::map<QString, QString> saved;
            {
                giModo = 1;
                auto form = open();
                form->activateWindow();
                QComboBox* cmb = form->cmbRuc();
                const int index = cmb->findText(QStringLiteral("20501234568"), Qt::MatchStartsWith);
                cmb->setCurrentIndex(index);
                emit cmb->activated(index);
                QLineEdit* field = form->mkePeriodo();
                field->setFocus();
                field->setCursorPosition(0);
                QTest::keyClicks(field, QStringLiteral("102012"));
                Answers& a = form->model().answers;
                for (Step step : o.steps) {
                    switch (step) {
                        case Regime:
                            WindowTest::answer(*form, a.optRenta, renta::General);
                            WindowTest::answer(*form, a.optDl885, No);
                            break;
                        case Especial:
                            WindowTest::answer(*form, a.optRenta, renta::Especial);
                            break;
                        case Income:
                            enter(*form, 2);
                            break;
                        case Back:
                            enter(*form, 0);
                            break;
                        case Answer:
                            if (answer >= 0) WindowTest::answer(*form, a.OptConv, answer);
                            break;
                        case Amount:
                            typeAndLeave(*form, 301, QStringLiteral("100000"));
                            break;
                    }
                }
                EXPECT_EQ(a.OptConv.chosen(), answer);
                EXPECT_EQ(form->box(302)->text(), payment);
                messages.clear();
                form->cmdGrabar()->click();
                ASSERT_EQ(messages.count(), 1);  // the save's outcome
                saved = detRows(db(), periodo);
                messages.clear();
                form->cmdSalir()->click();
            }
            if (want.empty()) want = saved;
            EXPECT_EQ(saved, want);
            auto form = reopen(periodo);
            EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
            EXPECT_EQ(form->box(302)->text(), payment);
            form->cmdGrabar()->click();
            EXPECT_EQ(detRows(db(), periodo), saved);
            messages.clear();
            form->cmdSalir()->click();
        }
    }
}

// What the window no longer offers is no input, in the real window: the
// MYPE limit's "No" from May to July closes the resolution question and
// sets its "Si" and number aside (1 % of 301, row 361 "0" and no number,
// the options shown unchecked and the field empty), and its "Si" gives
// them back; a percentage typed under system B ends when system A closes
// its box, and B again shows the table's 2 %.
TEST_F(Frm619Test, AnAnswerTheWindowClosesAndATypedPercentageItClosesAreNoInput) {
    {
        giModo = 1;
        auto form = newDeclaration(QStringLiteral("062017"), renta::Mype);
        Answers& a = form->model().answers;
        answer(*form, a.optDl885, No);
        enter(*form, 2);
        answer(*form, a.OptLimite, Si);
        answer(*form, a.OptResSusRenta, Si);
        auto* numero = qobject_cast<QLineEdit*>(form->control(QStringLiteral("txtNumeroRI")));
        ASSERT_TRUE(numero);
        QTest::keyClicks(numero, QStringLiteral("0012345"));
        answer(*form, a.OptLimite, No);
        typeAndLeave(*form, 301, QStringLiteral("100000"));
        for (QAbstractButton* b : form->options(a.OptResSusRenta)) EXPECT_FALSE(b->isChecked());
        EXPECT_EQ(numero->text(), "");
        EXPECT_EQ(form->box(315)->text(), "1.0");
        EXPECT_EQ(form->box(302)->text(), "1,000");
        messages.clear();
        form->cmdGrabar()->click();
        const auto rows = detRows(db(), QStringLiteral("201706"));
        EXPECT_EQ(rows.at(QStringLiteral("361")), "0");
        EXPECT_FALSE(rows.count(QStringLiteral("362")));
        EXPECT_EQ(rows.at(QStringLiteral("315")), "1.0");
        EXPECT_EQ(rows.at(QStringLiteral("302")), "1000");
        messages.clear();
        // The resolution's frame open again: its answer and number with it.
        answer(*form, a.OptLimite, Si);
        EXPECT_TRUE(form->options(a.OptResSusRenta)[Si]->isChecked());
        EXPECT_EQ(numero->text(), "0012345");
        EXPECT_EQ(form->box(315)->text(), "0");
        EXPECT_EQ(form->box(302)->text(), "0");
        form->model().state.bModificado = false;
        form->cmdSalir()->click();
    }
    {
        giModo = 1;
        auto form = newDeclaration(QStringLiteral("052010"), renta::General);
        Answers& a = form->model().answers;
        answer(*form, a.optDl885, No);
        enter(*form, 2);
        answer(*form, a.Opt_A, 2);
        typeAndLeave(*form, 315, QStringLiteral("3"));
        typeAndLeave(*form, 301, QStringLiteral("100000"));
        EXPECT_EQ(form->box(302)->text(), "3,000");
        answer(*form, a.Opt_A, 1);
        answer(*form, a.Opt_A, 2);
        EXPECT_EQ(form->box(315)->text(), "2.00");
        EXPECT_EQ(form->box(302)->text(), "2,000");
        messages.clear();
        form->model().state.bModificado = false;
        form->cmdSalir()->click();
    }
}

// Under an approved resolution (May to July) the income-statement question
// shows closed and unanswered in the window, also after a look at the
// identification tab through the tab bar: a click on either answer is not
// taken. The resolution's "No" gives it back, and its click stays.
TEST_F(Frm619Test, TheIncomeStatementUnderAnApprovedResolutionTakesNoClick) {
    giModo = 1;
    auto form = newDeclaration(QStringLiteral("062017"), renta::General);
    Answers& a = form->model().answers;
    answer(*form, a.optDl885, No);
    enter(*form, 2);
    QTest::mouseClick(form->options(a.OptResSusRenta)[Si], Qt::LeftButton);
    auto* numero = qobject_cast<QLineEdit*>(form->control(QStringLiteral("txtNumeroRI")));
    ASSERT_TRUE(numero);
    QTest::keyClicks(numero, QStringLiteral("0012345"));
    typeAndLeave(*form, 301, QStringLiteral("100000"));
    QTabBar* bar = form->tabs1()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QApplication::processEvents();
    ASSERT_EQ(form->tabs1()->currentIndex(), 2);
    for (QRadioButton* b : form->options(a.OptConv)) {
        EXPECT_FALSE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_FALSE(b->isChecked());
    }
    EXPECT_FALSE(a.OptConv.answered());
    QTest::mouseClick(form->options(a.OptResSusRenta)[No], Qt::LeftButton);
    QRadioButton* si = form->options(a.OptConv)[Si];
    EXPECT_TRUE(si->isEnabled());
    QTest::mouseClick(si, Qt::LeftButton);
    EXPECT_TRUE(si->isChecked());
    EXPECT_TRUE(a.OptConv.is(Si));
    messages.clear();
    form->model().state.bModificado = false;
    form->cmdSalir()->click();
}

// The payment on account and its coefficient in the window, over seeded
// generated orders of the same steps: each is compared with the window's
// own order (the identification tab's answers and the location, the
// income-tax tab's answers, box 380's window, 301 = 100,000), whose
// payment the rates give; the reopening names nothing and stores the same
// rows. The orders click regimes through others first (with answers, 301
// and box 380's window under them), click each answer one or more times
// before its last value, give the Ley 27360 answer again after the amounts
// and use box 380's window (the program's own) before or after the
// answers:
// - 08/2017 General, "Si" as of 31 July: 1250 / 100000 = 0.0125, no factor
//   from May with "Si", 1,250;
// - 01/2018 General: 3000 / 100000 x 1.0536 = 0.0316, above 1.50 %: 3,160;
// - 08/2017 MYPE above its limit, the question unanswered, no coefficient:
//   0;
// - 12/1999 Amazonía in Iquitos (zone 2), the coefficient system: 0.0125 x
//   100,000 x 0.2 = 250, no percentage.
TEST_F(Frm619Test, ThePaymentAndItsCoefficientAreTheSameInGeneratedOrders) {
    constexpr int kNone = -1;
    struct Figures {
        const char *tax, *income;
    };
    const struct Case {
        const char* mask;
        int regime;
        const char* place;
        int system;
        int ley;
        int limit;
        int answer;
        std::optional<Figures> figures;
        const char* coefficient;
        const char* percentage;
        const char* payment;
    } cases[] = {
        {"082017", renta::General, nullptr, kNone, No, kNone, Si, Figures{"1250", "100000"},
         "0.0125", "1.50", "1,250"},
        {"012018", renta::General, nullptr, kNone, No, kNone, kNone, Figures{"3000", "100000"},
         "0.0316", "1.50", "3,160"},
        {"082017", renta::Mype, nullptr, kNone, No, Si, kNone, std::nullopt, "0.0000", "1.50", "0"},
        {"121999", renta::Amazonia, "160101", 1, kNone, kNone, kNone, Figures{"1250", "100000"},
         "0.0125", "", "250"},
        // The percentage system: 2 % of 301 whatever system came before.
        {"052010", renta::General, nullptr, 2, No, kNone, kNone, std::nullopt, "", "2.00", "2,000"},
        // MYPE above its limit: 1,250 / 100,000, the coefficient alone from
        // August with no income statement.
        {"112026", renta::Mype, nullptr, kNone, No, Si, kNone, Figures{"1250", "100000"}, "0.0125",
         "1.50", "1,250"},
    };
    std::mt19937 random(78);
    auto draw = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // A click a user can make: the option shown and open.
    auto click = [](Frm619& form, OptionGroup& g, int index) {
        QAbstractButton* b = form.options(g)[index - g.first()];
        if (b->isVisible() && b->isEnabled()) b->click();
    };
    auto place = [](Frm619& form, const char* code) {
        auto* button = qobject_cast<QPushButton*>(form.control(QStringLiteral("cmdUbicacion")));
        if (!button->isEnabled() || !button->isVisible()) return;
        // The location window stands in: it accepts the code as the real
        // one does.
        registerFormWindow(modalWindowName(ModalWindow::FrmUBIGEO), [code](const WindowFields&) {
            gsUbigeo = QLatin1String(code);
            gsDesUbigeo = DescUbigeo(gsUbigeo);
            return u' ' + QString::number(gyZona);
        });
        button->click();
    };
    // Box 380's window, the program's own: a key in the box opens it, the
    // two amounts are typed into its fields, Aceptar.
    auto coefficientWindow = [](Frm619& form, const Figures& f) {
        QLineEdit* e = form.box(380);
        if (!e->isVisible() || !e->isEnabled() || e->isReadOnly()) return false;
        QTest::mouseClick(e, Qt::LeftButton);
        bool shown = false;
        QTimer::singleShot(0, [f, &shown] {
            auto* d = qobject_cast<assistants::ui::CoeficienteRentaDialog*>(
                QApplication::activeModalWidget());
            if (!d) return;
            shown = true;
            for (auto [field, digits] :
                 {std::pair{d->txtDet(), f.tax}, {d->txtnetos(), f.income}}) {
                QTest::mouseClick(field, Qt::LeftButton);
                field->selectAll();
                QTest::keyClicks(field, QLatin1String(digits));
            }
            QTest::mouseClick(d->aceptar(), Qt::LeftButton);
            if (d->isVisible()) {
                ADD_FAILURE() << "box 380's window refused its amounts";
                d->reject();
            }
        });
        QTest::keyClick(e, '1');
        EXPECT_TRUE(shown) << "no window for box 380";
        form.cmdGrabar()->setFocus(Qt::MouseFocusReason);
        return shown;
    };
    auto boxesOf = [](Frm619& form) {
        std::map<int, QString> texts;
        for (int n : {301, 302, 304, 312, 315, 324, 380}) texts[n] = form.box(n)->text();
        // The amount typed last is formatted once the save formats it.
        texts[301].remove(u',');
        return texts;
    };
    auto coefRow = [this](const QString& periodo) {
        auto rs = platform::Recordset::openSnapshot(
            db(), QStringLiteral("SELECT mto_det, mto_net FROM COEF_RTA WHERE periodo = ?"),
            {periodo});
        return rs.eof()
                   ? QString()
                   : rs.text(QStringLiteral("mto_det")) + u'/' + rs.text(QStringLiteral("mto_net"));
    };
    for (const Case& c : cases) {
        const QString periodo = QLatin1String(c.mask).right(4) + QLatin1String(c.mask).left(2);
        std::vector<int> others = {renta::General, renta::Especial, renta::Amazonia,
                                   renta::Frontera};
        if (periodo >= QLatin1String("201208")) others.push_back(renta::Convenio);
        if (periodo >= QLatin1String("201701")) others.push_back(renta::Mype);
        std::erase(others, c.regime);
        std::map<int, QString> wantBoxes;
        std::map<QString, QString> wantRows;
        QString wantCoef;
        for (int order = 0; order <= 4; ++order) {
            const bool reference = order == 0;
            SCOPED_TRACE(std::string(c.mask) + " regime " + std::to_string(c.regime) + " order " +
                         std::to_string(order));
            for (const char* table : {"CAB", "DET", "COEF_RTA"})
                insert(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            std::map<QString, QString> saved;
            {
                giModo = 1;
                auto form = newDeclaration(QLatin1String(c.mask),
                                           reference ? c.regime : others[draw(int(others.size()))]);
                form->activateWindow();
                Answers& a = form->model().answers;
                if (!reference) {
                    for (int i = 0, n = 1 + draw(2); i < n; ++i) {
                        enter(*form, 0);
                        click(*form, a.optRenta, others[draw(int(others.size()))]);
                        click(*form, a.optDl885, draw(2));
                        if (draw(2)) place(*form, draw(2) ? "230101" : "160101");
                        enter(*form, 2);
                        if (draw(2)) click(*form, a.OptLimite, draw(2));
                        if (c.answer != kNone && draw(2)) click(*form, a.OptConv, draw(2));
                        if (c.system != kNone) click(*form, a.Opt_A, 1 + draw(2));
                        if (c.figures && draw(2)) coefficientWindow(*form, *c.figures);
                        if (draw(2)) typeAndLeave(*form, 301, QStringLiteral("100000"));
                    }
                    enter(*form, 0);
                    if (a.optRenta.is(c.regime))
                        click(*form, a.optRenta, others[draw(int(others.size()))]);
                }
                enter(*form, 0);
                click(*form, a.optRenta, c.regime);
                auto ley = [&](int extra) {
                    if (c.ley == kNone) return;
                    for (int i = 0; i < extra; ++i) click(*form, a.optDl885, draw(2));
                    click(*form, a.optDl885, c.ley);
                };
                ley(reference ? 0 : draw(3));
                if (c.place) place(*form, c.place);
                enter(*form, 2);
                if (c.system != kNone) click(*form, a.Opt_A, c.system);
                // The income-tax tab: the limit's clicks, then the answer's,
                // the window after the limit's last; 301 and the Ley 27360
                // answer given again anywhere among them.
                std::vector<std::function<void()>> chain, loose;
                if (c.limit != kNone) {
                    const int extra = reference ? 0 : draw(3);
                    for (int i = 0, v = (c.limit + extra) % 2; i <= extra; ++i, v = 1 - v)
                        chain.push_back([&, v] { click(*form, a.OptLimite, v); });
                }
                // The window comes after the limit's last answer.
                const int limitClicks = int(chain.size());
                if (c.answer != kNone)
                    for (int i = 0, n = reference ? 1 : 1 + draw(2); i < n; ++i)
                        chain.push_back([&, v = i == n - 1 ? c.answer : draw(2)] {
                            click(*form, a.OptConv, v);
                        });
                if (c.figures)
                    chain.insert(chain.begin() + (reference ? int(chain.size())
                                                            : limitClicks + draw(int(chain.size()) +
                                                                                 1 - limitClicks)),
                                 [&] { EXPECT_TRUE(coefficientWindow(*form, *c.figures)); });
                loose.push_back([&] { typeAndLeave(*form, 301, QStringLiteral("100000")); });
                if (!reference && c.ley != kNone)
                    loose.push_back([&] {
                        enter(*form, 0);
                        ley(1 + draw(2));
                        enter(*form, 2);
                    });
                size_t i = 0, j = 0;
                while (i < chain.size() || j < loose.size()) {
                    const bool fromChain =
                        j == loose.size() ||
                        (i < chain.size() &&
                         (reference ||
                          draw(int(chain.size() - i + loose.size() - j)) < int(chain.size() - i)));
                    (fromChain ? chain[i++] : loose[j++])();
                }
                // 301 typed while its frame waited for the limit's answer
                // did not take: typed again once it is open.
                if (form->model().Vacio(301)) typeAndLeave(*form, 301, QStringLiteral("100000"));
                if (!reference && draw(2)) enter(*form, 0);
                EXPECT_EQ(a.optRenta.chosen(), c.regime);
                EXPECT_EQ(a.OptConv.chosen(), c.answer);
                EXPECT_EQ(a.OptLimite.chosen(), c.limit);
                const auto boxes = boxesOf(*form);
                if (reference) {
                    wantBoxes = boxes;
                    EXPECT_EQ(boxes.at(380), QLatin1String(c.coefficient));
                    EXPECT_EQ(boxes.at(315), QLatin1String(c.percentage));
                    for (int n : {302, 304, 312, 324})
                        EXPECT_EQ(boxes.at(n), QLatin1String(c.payment)) << n;
                }
                EXPECT_EQ(boxes, wantBoxes);
                messages.clear();
                form->cmdGrabar()->click();
                saved = detRows(db(), periodo);
                messages.clear();
                form->cmdSalir()->click();
            }
            if (reference) {
                wantRows = saved;
                wantCoef = coefRow(periodo);
            }
            EXPECT_EQ(saved, wantRows);
            EXPECT_EQ(coefRow(periodo), wantCoef);
            auto form = reopen(periodo);
            EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
            EXPECT_EQ(boxesOf(*form), wantBoxes);
            form->cmdGrabar()->click();
            EXPECT_EQ(detRows(db(), periodo), saved);
            messages.clear();
            form->cmdSalir()->click();
        }
    }
}

// ---- A period typed again -----------------------------------------------------------------

// The period "MMYYYY" typed again as a user types it: a click into the
// field, Home, and the digits typed over what it shows (each landing in
// turn) or into the field emptied first (all of it selected, Delete). Tab
// then leaves the field; or, `leave` false, the focus goes elsewhere
// without the field's handler of leaving it.
void retypePeriod(Frm619& form, const QString& mmyyyy, bool over, bool leave = true) {
    QLineEdit* field = form.mkePeriodo();
    QTest::mouseClick(field, Qt::LeftButton);
    if (!over) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
    }
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClicks(field, mmyyyy);
    if (leave)
        QTest::keyClick(field, Qt::Key_Tab);
    else
        form.cmdGrabar()->setFocus(Qt::ActiveWindowFocusReason);
}

// What the window shows: each of its named widgets (hidden or not, open or
// not, its text, caption or check, read-only or not) and its tabs.
std::map<QString, QString> shownWindow(Frm619& form) {
    std::map<QString, QString> out;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        QString look = QStringLiteral("hidden %1 open %2").arg(w->isHidden()).arg(w->isEnabled());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            look += QStringLiteral(" '%1' read-only %2").arg(e->displayText()).arg(e->isReadOnly());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            look += QStringLiteral(" '%1' checked %2").arg(b->text()).arg(b->isChecked());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            look += QStringLiteral(" '%1'").arg(g->title());
        else if (auto* l = qobject_cast<QLabel*>(w))
            look += QStringLiteral(" '%1'").arg(l->text());
        out[w->objectName()] = look;
    }
    for (QTabWidget* tabs : {form.tabs1(), form.tabs2()})
        for (int i = 0; i < tabs->count(); ++i)
            out[tabs->objectName() + QString::number(i)] = QStringLiteral("'%1' open %2 shown %3")
                                                               .arg(tabs->tabText(i))
                                                               .arg(tabs->isTabEnabled(i))
                                                               .arg(tabs->isTabVisible(i));
    return out;
}

// The names of what `is` shows otherwise than `want`.
QStringList shownOtherwise(const std::map<QString, QString>& want,
                           const std::map<QString, QString>& is) {
    QStringList out;
    for (const auto& [name, look] : want) {
        const auto it = is.find(name);
        if (it == is.end() || it->second != look)
            out << name + QStringLiteral(": ") + look + QStringLiteral(" / ") +
                       (it == is.end() ? QString() : it->second);
    }
    return out;
}

// A new declaration whose period A is typed and the regime chosen, then
// period B typed over A or into the emptied field, as a user types them,
// shows with box 301 typed what a new declaration typed B at once shows:
// the cases each period's rules set apart (the Ley 27360 answer and box
// 315 from 202101, box 328 from 200506, the special regime, the boxes and
// answers of the periods before 200602, 200104 and 201301, the periods
// typing over passes, box 318 of 2003 and 2004). A click into the field and
// out of it changes nothing.
TEST_F(Frm619Test, APeriodTypedAgainShowsThatPeriodsWindow) {
    const struct {
        const char* a;
        const char* b;
        int regime;
    } cases[] = {
        {"032020", "052024", renta::General},  {"062005", "072003", renta::General},
        {"082017", "122015", renta::Especial}, {"121999", "072003", renta::General},
        {"032020", "082017", renta::Mype},     {"122007", "022006", renta::General},
        {"042003", "121999", renta::General},  {"102012", "122015", renta::General},
        {"072003", "112004", renta::General},  {"082017", "082017", renta::Especial},
    };
    std::map<std::pair<QString, int>, std::map<QString, QString>> direct;
    for (const auto& c : cases) {
        const auto key = std::make_pair(QLatin1String(c.b), c.regime);
        if (direct.count(key)) continue;
        auto form = newDeclaration(QLatin1String(c.b), c.regime);
        form->activateWindow();
        typeAndLeave(*form, 301, QStringLiteral("100000"));
        direct[key] = shownWindow(*form);
    }
    for (const auto& c : cases) {
        for (bool over : {true, false}) {
            SCOPED_TRACE(std::string(c.a) + " then " + c.b + (over ? " over it" : " emptied"));
            auto form = newDeclaration(QLatin1String(c.a), c.regime);
            form->activateWindow();
            retypePeriod(*form, QLatin1String(c.b), over);
            if (QLatin1String(c.a) == QLatin1String(c.b)) {
                const std::map<QString, QString> before = shownWindow(*form);
                QTest::mouseClick(form->mkePeriodo(), Qt::LeftButton);
                QTest::keyClick(form->mkePeriodo(), Qt::Key_Tab);
                EXPECT_EQ(shownOtherwise(before, shownWindow(*form)).join(u'\n').toStdString(), "");
            }
            typeAndLeave(*form, 301, QStringLiteral("100000"));
            EXPECT_EQ(shownOtherwise(direct[{QLatin1String(c.b), c.regime}], shownWindow(*form))
                          .join(u'\n')
                          .toStdString(),
                      "");
            messages.clear();
        }
    }
}

// Answers that a tick opens, given before the period is typed again over
// the one before, come back in the window of the new period as they do
// when that period is typed at once with the same clicks: both answers
// "Si", their tabs open.
TEST_F(Frm619Test, AnswersATickOpensComeBackAfterARetypedPeriod) {
    auto answerAll = [this](Frm619& form) {
        Answers& a = form.model().answers;
        answer(form, a.OptRectifica, Si);
        qobject_cast<QCheckBox*>(form.control(QStringLiteral("chkConcepto(0)")))->click();
        answer(form, a.optClientes, Si);
        answer(form, a.optProveedor, Si);
    };
    auto direct = newDeclaration(QStringLiteral("062004"));
    direct->activateWindow();
    answerAll(*direct);
    const std::map<QString, QString> want = shownWindow(*direct);
    EXPECT_EQ(want.at(QStringLiteral("SSTab16")).right(14), QStringLiteral("open 1 shown 1"));
    direct.reset();
    auto form = newDeclaration(QStringLiteral("052004"));
    form->activateWindow();
    answerAll(*form);
    retypePeriod(*form, QStringLiteral("062004"), true);
    EXPECT_EQ(shownOtherwise(want, shownWindow(*form)).join(u'\n').toStdString(), "");
    const Answers& a = form->model().answers;
    EXPECT_TRUE(a.optClientes.is(Si) && a.optProveedor.is(Si));
}

// A location chosen where the window of A offers it goes with that window:
// 01/2001, the MYPE regime clicked (01/2001 refuses it), the frontier
// location 240101 chosen, then 02/2017 typed into the emptied field holds
// the location, its frontier flag, code and description, as 02/2017 typed
// at once with the same clicks holds it: none, since MYPE accepted closes
// the location button there.
TEST_F(Frm619Test, ALocationTheNewPeriodsWindowDoesNotOfferIsNotKept) {
    auto chooseLocation = [](Frm619& form) {
        // The location window stands in: it accepts the code as the real
        // one does.
        registerFormWindow(modalWindowName(ModalWindow::FrmUBIGEO), [](const WindowFields&) {
            gsUbigeo = QStringLiteral("240101");
            gsDesUbigeo = DescUbigeo(gsUbigeo);
            return u' ' + QString::number(gyZona);
        });
        auto* button = qobject_cast<QPushButton*>(form.control(QStringLiteral("cmdUbicacion")));
        if (button->isEnabled() && button->isVisibleTo(&form)) button->click();
    };
    auto location = [] {
        return QStringList{gbFrontera ? "frontera" : "-", gsUbigeo, gsDesUbigeo};
    };
    gsUbigeo.clear();
    gsDesUbigeo.clear();
    auto direct = newDeclaration(QStringLiteral("022017"), renta::Mype);
    direct->activateWindow();
    chooseLocation(*direct);
    const std::map<QString, QString> want = shownWindow(*direct);
    const QStringList wantLocation = location();
    EXPECT_EQ(wantLocation, QStringList({"-", "", ""}));
    direct.reset();
    messages.clear();
    auto form = newDeclaration(QStringLiteral("012001"), renta::Mype);
    form->activateWindow();
    EXPECT_EQ(messages.count(), 1);
    chooseLocation(*form);
    EXPECT_EQ(location(), QStringList({"frontera", "240101", "TUMBES-TUMBES-TUMBES"}));
    retypePeriod(*form, QStringLiteral("022017"), false);
    EXPECT_EQ(shownOtherwise(want, shownWindow(*form)).join(u'\n').toStdString(), "");
    EXPECT_EQ(location(), wantLocation);
}

// What a new declaration typed A and then B stores, against the same
// declaration typed B at once: box 301 typed, where the Ley 27360 answer of
// 202101 computes boxes 315 and 312; boxes typed into before B (as the
// window passes typing in), and after B in the declaration typed B at
// once, where B takes typing: box 328 of the periods from 200506, which B
// has not, box 318 of 07/2003, the period typed again without the field's
// focus events, and box 100, which B keeps. The boxes B has not take no
// typing and store no row.
TEST_F(Frm619Test, APeriodTypedAgainStoresWhatThatPeriodsWindowStores) {
    const struct {
        const char* a;
        const char* b;
        bool leave;
        std::vector<int> typed;
        std::vector<int> notInB;
    } cases[] = {
        {"032020", "052024", true, {}, {}},
        {"062005", "072003", true, {328}, {328}},
        {"122015", "121999", true, {328}, {328}},
        {"052024", "112004", true, {328, 100}, {328, 318}},
        {"072003", "112004", false, {318, 100}, {318}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " then " + c.b);
        const QString periodo = QLatin1String(c.b).right(4) + QLatin1String(c.b).left(2);
        std::map<QString, QString> rows[2];
        for (int retyped : {0, 1}) {
            insert(QStringLiteral("DELETE FROM DET"));
            insert(QStringLiteral("DELETE FROM CAB"));
            giModo = 1;
            auto form = newDeclaration(QLatin1String(retyped ? c.a : c.b));
            form->activateWindow();
            DeclarationModel& m = form->model();
            // Leaving the identification tab closes the period field: the
            // boxes are typed as the window passes typing in, before B in
            // the declaration typed A first.
            auto typeBoxes = [&] {
                for (int n : c.typed) {
                    const Box& box = m.box(n);
                    if (box.visible && box.enabled && !box.locked && !box.notStored)
                        m.typeText(n, QString::number(7000 + n));
                }
            };
            typeBoxes();
            if (retyped) retypePeriod(*form, QLatin1String(c.b), true, c.leave);
            if (periodo < QLatin1String("202101")) answer(*form, m.answers.optDl885, No);
            const std::map<int, SeenBox> seen = boxesAsSeen(*form);
            for (int n : c.notInB)
                EXPECT_FALSE(seen.count(n) && seen.at(n).typing) << n << " takes typing";
            typeAndLeave(*form, 301, QStringLiteral("7301"));
            messages.clear();
            form->cmdGrabar()->click();
            rows[retyped] = detRows(db(), periodo);
            for (int n : c.notInB)
                EXPECT_EQ(rows[retyped].count(QString::number(n)), 0u) << n << " stored";
            messages.clear();
            form->cmdSalir()->click();
        }
        EXPECT_EQ(rows[1], rows[0]);
        for (int n : c.typed)
            if (!std::count(c.notInB.begin(), c.notInB.end(), n))
                EXPECT_EQ(rows[1][QString::number(n)], QString::number(7000 + n));
        if (periodo >= QLatin1String("202101")) {
            EXPECT_EQ(rows[1][QStringLiteral("315")], "1.50");
            EXPECT_EQ(rows[1][QStringLiteral("312")], "110");
        }
    }
}

// ---- A period corrected by typing over it -------------------------------------------------

// Watches the period field while a user types into it: each message box is
// noted with what the field showed and how many keys had reached the field
// by then (a box shown while keys are still on their way takes them), and
// passed on to the test's script.
class TypingWatch : public QObject, public platform::MessageBoxes {
public:
    struct Box {
        QString prompt;
        QString field;
        int keysIn;
    };
    explicit TypingWatch(QLineEdit* field) : field_(field), previous_(&platform::messages()) {
        platform::setMessages(this);
        field->installEventFilter(this);
    }
    ~TypingWatch() override { platform::setMessages(previous_); }
    int show(const QString& prompt, int style, const QString& title) override {
        boxes.append({prompt, field_->displayText(), keysIn});
        return previous_->show(prompt, style, title);
    }
    QList<Box> boxes;
    int keysIn = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) ++keysIn;
        return false;
    }

private:
    QLineEdit* field_;
    platform::MessageBoxes* previous_;
};

class PeriodTypingTest : public Frm619Test {
public:
    const QString badPeriod = QStringLiteral("¡El Periodo tributario no es válido!");

    // A new declaration of 03/2020 as the report tried it: the regime
    // clicked, which takes the focus from the period field. `checks`: the
    // checks of leaving the identification tab and of Grabar are kept.
    std::unique_ptr<Frm619> typedMarch2020(bool checks = false) {
        giModo = 1;
        std::unique_ptr<Frm619> form;
        if (checks) {
            form = open();
            QComboBox* cmb = form->cmbRuc();
            const int index = cmb->findText(QStringLiteral("20501234568"), Qt::MatchStartsWith);
            cmb->setCurrentIndex(index);
            emit cmb->activated(index);
            form->mkePeriodo()->setFocus();
            form->mkePeriodo()->setCursorPosition(0);
            QTest::keyClicks(form->mkePeriodo(), QStringLiteral("032020"));
            form->options(form->model().answers.optRenta)[renta::General]->click();
        } else {
            form = newDeclaration(QStringLiteral("032020"));
        }
        form->activateWindow();
        QApplication::processEvents();
        form->options(form->model().answers.optRenta)[renta::General]->setFocus(
            Qt::MouseFocusReason);
        return form;
    }

    // A click into the period field, Home, and the digits typed over what
    // it shows, each landing in turn.
    static void typeFromHome(QLineEdit* field, const QString& digits) {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClicks(field, digits);
    }

    // Digits typed faster than the form takes them: every key is queued
    // before the first one is handled, as keys typed on while a handler
    // runs are.
    static void typeAhead(QLineEdit* field, const QString& digits) {
        for (const QChar c : digits) {
            const int key = Qt::Key_0 + (c.unicode() - u'0');
            for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(field,
                                            new QKeyEvent(t, key, Qt::NoModifier, QString(c)));
        }
        QCoreApplication::sendPostedEvents(field);
    }

    // The user stops typing: the pause the form waits for after a key of
    // the period runs out now.
    static void userPauses(Frm619& form) {
        QTimer* pause = form.periodPause();
        if (!pause->isActive()) return;
        const int interval = pause->interval();
        pause->start(0);
        EXPECT_TRUE(QTest::qWaitFor([pause] { return !pause->isActive(); }, 2000));
        pause->setInterval(interval);
    }
};

// 12/1999 typed over 03/2020 each way a user types it: a click into the
// field (which selects what it shows) and the digits; a click, Home and the
// digits landing one by one (13/2020, 12/2020, 12/1020, 12/1920 and
// 12/1990 on the way, each out of range but 12/2020); the same, queued
// faster than the form takes them; Tab into the field; and a click into
// the field still empty, where the taxpayer's choice put the focus. Every
// key reaches the field, no box shows for a period passed through, neither
// at once nor when the user stops, and the window is that of 12/1999 typed
// at once, also after Tab.
TEST_F(PeriodTypingTest, APeriodTypedOverAnotherLosesNoKeyToThePeriodsBetween) {
    std::map<QString, QString> direct;
    {
        auto form = newDeclaration(QStringLiteral("121999"));
        direct = shownWindow(*form);
    }
    enum class Into { Click, ClickHome, ClickHomeAhead, Tab, ClickEmpty };
    const struct {
        Into into;
        const char* name;
    } routes[] = {{Into::Click, "click"},
                  {Into::ClickHome, "click and Home"},
                  {Into::ClickHomeAhead, "click, Home and keys queued"},
                  {Into::Tab, "Tab"},
                  {Into::ClickEmpty, "click into the empty field"}};
    for (const auto& r : routes) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<Frm619> form;
        if (r.into == Into::ClickEmpty) {
            form = open();
            form->activateWindow();
            QApplication::processEvents();
            QComboBox* cmb = form->cmbRuc();
            const int index = cmb->findText(QStringLiteral("20501234568"), Qt::MatchStartsWith);
            cmb->setCurrentIndex(index);
            emit cmb->activated(index);
        } else {
            form = typedMarch2020();
        }
        QLineEdit* field = form->mkePeriodo();
        TypingWatch watch(field);
        if (r.into == Into::Tab) {
            form->cmbRuc()->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(form->cmbRuc(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), field);
        } else {
            QTest::mouseClick(field, Qt::LeftButton);
        }
        if (r.into == Into::ClickHome || r.into == Into::ClickHomeAhead)
            QTest::keyClick(field, Qt::Key_Home);
        watch.keysIn = 0;
        if (r.into == Into::ClickHomeAhead)
            typeAhead(field, QStringLiteral("121999"));
        else
            QTest::keyClicks(field, QStringLiteral("121999"));
        EXPECT_EQ(watch.keysIn, 6);
        EXPECT_EQ(field->displayText(), "12/1999");
        EXPECT_EQ(gsPeriodo, "199912");
        userPauses(*form);
        if (r.into == Into::ClickEmpty)
            form->options(form->model().answers.optRenta)[renta::General]->click();
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(watch.boxes.size(), 0) << watch.boxes.value(0).field.toStdString();
        EXPECT_EQ(shownOtherwise(direct, shownWindow(*form)).join(u'\n').toStdString(), "");
        EXPECT_EQ(panels.panel(core::StatusPanel::Periodo), "12/1999");
    }
}

// A period still out of range when the user stops typing gives its message
// once, with every key typed before it in the field; the keys typed after
// the message reach the field too. Over 03/2020 (click, Home), each step's
// keys queued at once: 1 and a pause show the message for 13/2020; 21999
// typed on ends at 12/1999 with no box; then Home and 131999 pass six
// refused periods and show one box, for 13/1999, at the pause, which
// leaves the period in force as it was.
TEST_F(PeriodTypingTest, APeriodStillRefusedWhenTheUserStopsIsToldOnce) {
    const struct {
        bool home;
        const char* keys;
        const char* shown;
        bool told;  // the message of the period shown, once, at the pause
        const char* inForce;
    } steps[] = {
        {true, "1", "13/2020", true, "202003"},
        {false, "21999", "12/1999", false, "199912"},
        {true, "131999", "13/1999", true, "199912"},
    };
    auto form = typedMarch2020();
    QLineEdit* field = form->mkePeriodo();
    QTest::mouseClick(field, Qt::LeftButton);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        TypingWatch watch(field);
        if (step.home) QTest::keyClick(field, Qt::Key_Home);
        watch.keysIn = 0;
        typeAhead(field, QLatin1String(step.keys));
        EXPECT_EQ(watch.boxes.size(), 0);
        userPauses(*form);
        EXPECT_FALSE(form->periodPause()->isActive());
        EXPECT_EQ(field->displayText(), QLatin1String(step.shown));
        EXPECT_EQ(gsPeriodo, QLatin1String(step.inForce));
        ASSERT_EQ(watch.boxes.size(), step.told ? 1 : 0);
        if (!step.told) continue;
        EXPECT_EQ(watch.boxes[0].prompt, badPeriod);
        EXPECT_EQ(watch.boxes[0].field, QLatin1String(step.shown));
        EXPECT_EQ(watch.boxes[0].keysIn, static_cast<int>(std::strlen(step.keys)));
        EXPECT_EQ(messages.last().icon(), platform::vbCritical);
        EXPECT_EQ(messages.last().title, form->windowTitle());
    }
}

// Leaving the field right after the last key, before the user's pause,
// settles the period first: Grabar stores the period the field shows, and
// Tab after a refused period shows the refusal once, and nothing later.
TEST_F(PeriodTypingTest, LeavingThePeriodRightAfterTypingActsOnWhatItShows) {
    {
        auto form = typedMarch2020();
        QLineEdit* field = form->mkePeriodo();
        TypingWatch watch(field);
        typeFromHome(field, QStringLiteral("121999"));
        answer(*form, form->model().answers.optDl885, No);
        form->cmdGrabar()->click();
        userPauses(*form);
        for (const TypingWatch::Box& b : watch.boxes) EXPECT_NE(b.prompt, badPeriod);
        auto rs = platform::Recordset::openSnapshot(
            db(), QStringLiteral("SELECT periodo FROM CAB WHERE doc_id_d = '20501234568'"));
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.text(QStringLiteral("periodo")), "199912");
        rs.moveNext();
        EXPECT_TRUE(rs.eof());
    }
    {
        auto form = typedMarch2020();
        QLineEdit* field = form->mkePeriodo();
        TypingWatch watch(field);
        typeFromHome(field, QStringLiteral("131999"));
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), field);
        ASSERT_EQ(watch.boxes.size(), 1);
        EXPECT_EQ(watch.boxes[0].prompt, badPeriod);
        EXPECT_EQ(watch.boxes[0].field, "13/1999");
        EXPECT_EQ(gsPeriodo, "202003");
        userPauses(*form);
        EXPECT_EQ(watch.boxes.size(), 1);
    }
}

// One key or click after a refused period gives the period's message
// once: 03/2020 with General, 13/2020 typed over it (a click into the
// field selects it) at an ordinary speed, then Tab, a click on Grabar or a
// click on the Renta tab, at once or after the user stops typing. At once,
// the message comes once for the key or click; after the pause, once at
// the pause and once more as the field is left (a refused period is told
// again when the field is left). Then what the action itself says, with
// message boxes that let the click through: Grabar's check of the period,
// the tab's check of the identification. Nothing is saved, the period in
// force stays 03/2020 and the identification tab stays in front.
TEST_F(PeriodTypingTest, OneKeyOrClickGivesThePeriodsMessageOnce) {
    enum class Leave { Tab, Grabar, RentaTab };
    const QString own = QStringLiteral("¡El Período tributario no es Válido!");
    const struct {
        Leave leave;
        const char* how;
        bool pause;
        QStringList told;  // after the keys: at the pause, then at the key or click
    } cases[] = {
        {Leave::Tab, "Tab", false, {badPeriod}},
        {Leave::Tab, "Tab", true, {badPeriod, badPeriod}},
        {Leave::Grabar, "Grabar", false, {badPeriod, own}},
        {Leave::Grabar, "Grabar", true, {badPeriod, badPeriod, own}},
        {Leave::RentaTab, "the Renta tab", false, {badPeriod, own}},
        {Leave::RentaTab, "the Renta tab", true, {badPeriod, badPeriod, own}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.pause ? " after a pause" : " at once"));
        auto form = typedMarch2020(true);
        QLineEdit* field = form->mkePeriodo();
        TypingWatch watch(field);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("132020"));
        if (c.pause) userPauses(*form);
        EXPECT_EQ(watch.boxes.size(), c.pause ? 1 : 0);
        switch (c.leave) {
            case Leave::Tab:
                QTest::keyClick(field, Qt::Key_Tab);
                break;
            case Leave::Grabar:
                QTest::mouseClick(form->cmdGrabar(), Qt::LeftButton);
                break;
            case Leave::RentaTab: {
                QTabBar* bar = form->tabs1()->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
                break;
            }
        }
        userPauses(*form);
        QStringList told;
        for (const TypingWatch::Box& b : watch.boxes) {
            told << b.prompt;
            EXPECT_EQ(b.field, "13/2020");
        }
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(gsPeriodo, "202003");
        EXPECT_EQ(form->tabs1()->currentIndex(), 0);
        EXPECT_TRUE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CAB")).toInt() == 0);
    }
}

// The MYPE regime, refused by 08/2010, is told once when the period is
// settled, not for the periods typing over passes; 03/2020 typed again
// gives it back without a word.
TEST_F(PeriodTypingTest, ARegimeThePeriodRefusesIsToldOnceAndComesBack) {
    auto form = newDeclaration(QStringLiteral("032020"), renta::Mype);
    form->activateWindow();
    messages.clear();
    retypePeriod(*form, QStringLiteral("082010"), true);
    userPauses(*form);
    QStringList told;
    for (const auto& m : messages.shown()) told << m.prompt;
    EXPECT_EQ(told.join(u'|'), QStringLiteral("El período tributario no es válido "));
    EXPECT_FALSE(form->model().answers.optRenta.answered());
    messages.clear();
    retypePeriod(*form, QStringLiteral("032020"), true);
    userPauses(*form);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(form->model().answers.optRenta.is(renta::Mype));
}

// Declarations an earlier build saved with an amount in a box their period
// hides: 318 with 304 and 312 in 01/2001 and 12/2004, 328 with 324 in
// 07/2003. Reopened in the window, the opening names the box as one the
// period does not use; no page shows it, and the boxes computed from it
// show what Grabar stores (304 and 324 from 312, which follows the
// percentage of a box 301 left empty: 0). Grabar stores no row of it, and
// the next opening names nothing.
TEST_F(SavedAmountsTest, AnAmountInABoxThePeriodHidesIsNamedAndNotStoredAgain) {
    const struct {
        const char* mask;
        std::vector<std::pair<const char*, const char*>> rows;  // the hidden box first
        const char* named;
        const char* computed;  // what 304 and 324 show
    } cases[] = {
        {"012001", {{"318", "-1318"}, {"304", "1304"}, {"312", "1312"}}, "318: (1,318)", "0"},
        {"122004", {{"318", "-1318"}, {"304", "1304"}, {"312", "1312"}}, "318: (1,318)", "0"},
        {"072003", {{"328", "-1328"}, {"324", "1328"}}, "328: (1,328)", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const QString periodo = periodOf(c.mask);
        {
            giModo = 1;
            auto form = newDeclaration(QLatin1String(c.mask));
            form->activateWindow();
            answer(*form, form->model().answers.optDl885, No);
            form->cmdGrabar()->click();
            messages.clear();
            form->cmdSalir()->click();
        }
        for (const auto& [box, value] : c.rows) {
            insert(QStringLiteral("DELETE FROM DET WHERE periodo = ? AND casilla = ?"),
                   {periodo, QLatin1String(box)});
            insert(QStringLiteral("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, "
                                  "casilla, i_valor, idcasilla, estado) VALUES (6, '20501234568', "
                                  "?, '0985', ?, ?, '01', 0)"),
                   {periodo, QLatin1String(box), QLatin1String(value)});
        }
        const int hidden = QString::fromLatin1(c.rows.front().first).toInt();
        messages.clear();
        auto form = reopen(periodo);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.last().prompt.startsWith(
            QStringLiteral("El período o el régimen de esta declaración no usan casillas que "
                           "tienen importes grabados:\n\nCasilla ") +
            QLatin1String(c.named) + QLatin1String("\n\n")))
            << messages.last().prompt.toStdString();
        messages.clear();
        EXPECT_FALSE(showBox(*form, hidden));
        for (int n : {304, 324}) {
            ASSERT_TRUE(showBox(*form, n)) << n;
            EXPECT_EQ(form->box(n)->text(), QLatin1String(c.computed)) << n;
        }
        const std::map<QString, QString> shownRows = testing::rowsAsShown(shownInTheWindow(*form));
        form->cmdGrabar()->click();
        const std::map<QString, QString> saved = detRows(db(), periodo);
        EXPECT_EQ(testing::storedOtherwiseThanShown(shownRows, saved), "");
        EXPECT_FALSE(saved.count(QString::number(hidden)));
        messages.clear();
        form->cmdSalir()->click();
        form = reopen(periodo);
        EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
        form->cmdGrabar()->click();
        EXPECT_EQ(detRows(db(), periodo), saved);
        messages.clear();
        form->cmdSalir()->click();
    }
}

// A rectification saved in the window (of the IGV alone, or of the income
// tax alone) that then holds the payable amount of the concept it leaves
// out (777 in 307 or 189), as one an earlier version or another program
// wrote. The opening names it under the answers (307 emptied; 189, which
// stays on the debt page, computed again and not stored), never under the
// period and the regime, since ticking that concept shows it; once the
// user ticks it, the box shows what the opening said, not 777, and Grabar
// stores no 777.
TEST_F(SavedAmountsTest, AnAmountTheOpeningEmptiesStaysEmptyWhenItsConceptOpens) {
    const RectificationLists lists;
    const struct {
        const char* mask;
        int regime;
        int rectified;  // the concept rectified when saved
        int box;
        int tick;  // the concept ticked after the opening
    } cases[] = {
        {"052024", renta::General, 0, 307, 1},  {"082012", renta::General, 0, 307, 1},
        {"052024", renta::Amazonia, 0, 307, 1}, {"062002", renta::General, 1, 189, 0},
        {"052024", renta::General, 1, 189, 0},
    };
    auto tickConcept = [](Frm619& form, int k) {
        auto* tick = qobject_cast<QCheckBox*>(form.control(controlName("chkConcepto", k)));
        ASSERT_TRUE(tick && tick->isEnabled() && tick->isVisible()) << k;
        enter(form, 0);
        tick->click();
        QApplication::processEvents();
    };
    auto grabar = [this](Frm619& form) {
        messages.clear();
        // A rectification of sales asks whether to go and rectify box 301
        // first: not now.
        messages.answer(platform::vbNo);
        form.cmdGrabar()->click();
        const auto& said = messages.shown();
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const auto& b) {
            return b.prompt.startsWith(QStringLiteral("La declaración se grabó"));
        })) << "not saved";
        messages.clear();
        form.model().state.bModificado = false;
        form.cmdSalir()->click();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " box " + std::to_string(c.box));
        const QString periodo = periodOf(c.mask);
        {
            for (const char* table : {"CAB", "DET"})
                insert(QStringLiteral("DELETE FROM %1 WHERE periodo = ?").arg(QLatin1String(table)),
                       {periodo});
            giModo = 1;
            auto form = answered(c.mask, c.regime, No);
            form->cmdGrabar()->click();
            messages.clear();
            form->model().state.bModificado = false;
            form->cmdSalir()->click();
        }
        {
            auto form = reopen(periodo);
            messages.clear();
            answer(*form, form->model().answers.OptRectifica, Si);
            tickConcept(*form, c.rectified);
            grabar(*form);
        }
        const QString box = QString::number(c.box);
        insert(QStringLiteral("DELETE FROM DET WHERE periodo = ? AND casilla = ?"), {periodo, box});
        insert(QStringLiteral("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, casilla, "
                              "i_valor, idcasilla, estado) VALUES (6, '20501234568', ?, '0985', "
                              "?, '777', '01', 0)"),
               {periodo, box});
        messages.clear();
        auto form = reopen(periodo);
        QStringList prompts;
        for (const auto& m : messages.shown()) prompts << m.prompt;
        const auto named = testing::causesNamed(prompts.join(u'\n'));
        ASSERT_TRUE(named.count(c.box)) << prompts.join(u'\n').toStdString();
        EXPECT_EQ(named.at(c.box), testing::Cause::Answers) << prompts.join(u'\n').toStdString();
        const QString said = form->box(c.box)->text();
        EXPECT_NE(said, QStringLiteral("777"));
        messages.clear();
        tickConcept(*form, c.tick);
        ASSERT_TRUE(form->model().answers.chkConcepto.ticked(c.tick));
        ASSERT_TRUE(showBox(*form, c.box));
        EXPECT_EQ(platform::vb::CDbl(form->box(c.box)->text()).value_or(0), 0)
            << form->box(c.box)->text().toStdString();
        grabar(*form);
        const auto rows = detRows(db(), periodo);
        const auto it = rows.find(box);
        if (it != rows.end()) EXPECT_EQ(platform::vb::CDbl(it->second).value_or(0), 0);
    }
}

// In the IEV's months, a saved declaration with IEV sales and purchases
// (107): the rectification's "Si", the IEV ticked (which closes the IGV's
// purchases while the IGV is not ticked) and "No", clicked in the window:
// the purchases' tab opens again, box 107 shows what it held and Grabar
// stores it, with no message.
TEST_F(SavedAmountsTest, NoAfterTheIevsTickOpensThePurchasesAgain) {
    const RectificationLists lists;
    giModo = 1;
    {
        auto form = answered("012001", renta::General, Si);
        typeAndLeave(*form, 107, QStringLiteral("5000"));
        saveAndClose(*form);
    }
    auto form = reopen(QStringLiteral("200101"));
    messages.clear();
    enter(*form, 0);
    answer(*form, form->model().answers.OptRectifica, Si);
    auto* iev = qobject_cast<QCheckBox*>(form->control(controlName("chkConcepto", 3)));
    ASSERT_TRUE(iev && iev->isEnabled() && iev->isVisible());
    iev->click();
    EXPECT_FALSE(form->tabs2()->isTabEnabled(2));
    answer(*form, form->model().answers.OptRectifica, No);
    QApplication::processEvents();
    for (const auto& m : messages.shown())
        EXPECT_TRUE(m.prompt.startsWith(QStringLiteral("Recuerde"))) << m.prompt.toStdString();
    EXPECT_TRUE(form->tabs2()->isTabEnabled(2));
    ASSERT_TRUE(showBox(*form, 107));
    EXPECT_EQ(form->box(107)->text(), QStringLiteral("5,000"));
    messages.clear();
    form->cmdGrabar()->click();
    EXPECT_EQ(detRows(db(), QStringLiteral("200101")).at(QStringLiteral("107")), "5000");
}

// Saved declarations whose identification no longer passes: an Amazonía
// one of 10/2012 in Iquitos (income statement "No", 301 = 100,000) whose
// location an update then removes from the installation, and a General
// one of 08/2012 (100 = 10,000, 301 = 50,000) without its Ley 27360
// answer row. Each opens in the window with every amount and no message;
// the identification tab stays in front until the user gives what it
// asks for (the location chosen again once the installation has it back,
// "No"), and then the pages show the amounts; Grabar stores them and the
// next opening names nothing.
TEST_F(SavedAmountsTest, AnIdentificationLeftUnansweredHidesNoAmount) {
    const struct {
        const char* mask;
        int regime;
        std::map<int, const char*> typed;  // what the boxes show
    } cases[] = {
        {"102012", renta::Amazonia, {{301, "100,000"}, {302, "300"}, {312, "300"}}},
        {"082012", renta::General, {{100, "10,000"}, {301, "50,000"}}},
    };
    const QString iquitos = QStringLiteral("numero = '001' AND argumento = '160101'");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const QString periodo = periodOf(c.mask);
        {
            giModo = 1;
            auto form = answered(c.mask, c.regime, No);
            if (c.typed.count(100)) {
                enter(*form, 1);
                typeInto(*form, 100, QStringLiteral("10000"));
            }
            enter(*form, 2);
            if (c.regime == renta::Amazonia) answer(*form, form->model().answers.OptConv, No);
            typeInto(
                *form, 301,
                c.regime == renta::Amazonia ? QStringLiteral("100000") : QStringLiteral("50000"));
            form->cmdGrabar()->click();
            messages.clear();
            form->model().state.bModificado = false;
            form->cmdSalir()->click();
        }
        const auto saved = detRows(db(), periodo);
        auto rs = platform::Recordset::openSnapshot(
            db(), QStringLiteral("SELECT Funcion, Correl_param FROM PARAM WHERE ") + iquitos, {});
        ASSERT_FALSE(rs.eof());
        const QString funcion = rs.text(QStringLiteral("Funcion"));
        const QString correl = rs.text(QStringLiteral("Correl_param"));
        if (c.regime == renta::Amazonia)
            insert(QStringLiteral("DELETE FROM PARAM WHERE ") + iquitos);
        else
            insert(QStringLiteral("DELETE FROM DET WHERE periodo = ? AND casilla = '862'"),
                   {periodo});

        auto form = reopen(periodo);
        EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
        for (const auto& [n, text] : c.typed)
            EXPECT_EQ(form->model().text(n), QLatin1String(text)) << n;
        // Held on the identification tab until answered.
        enter(*form, 2);
        EXPECT_EQ(form->tabs1()->currentIndex(), 0);
        messages.clear();
        if (c.regime == renta::Amazonia) {
            insert(QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                                  "VALUES ('001', '160101', ?, ?)"),
                   {funcion, correl});
            chooseLocation(*form, "160101");
        } else {
            answer(*form, form->model().answers.optDl885, No);
        }
        for (const auto& [n, text] : c.typed) {
            ASSERT_TRUE(showBox(*form, n)) << n;
            EXPECT_EQ(form->box(n)->text(), QLatin1String(text)) << n;
        }
        messages.clear();
        form->cmdGrabar()->click();
        messages.clear();
        form->model().state.bModificado = false;
        form->cmdSalir()->click();
        EXPECT_EQ(detRows(db(), periodo), saved);
        form = reopen(periodo);
        EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
        for (const auto& [n, text] : c.typed)
            EXPECT_EQ(form->model().text(n), QLatin1String(text)) << n;
        messages.clear();
        form->model().state.bModificado = false;
        form->cmdSalir()->click();
    }
}

// A General 05/2017 declaration holding "Si" to the agrarian co-operative
// partner question, a row another program left: the period answers it "No"
// and takes no other answer. It opens with its amounts and nothing said,
// Grabar stores it with that "No", and the next opening and Grabar store
// the same rows.
TEST_F(SavedAmountsTest, ACooperativePartnersSiThePeriodClosesIsSavedAsItsNo) {
    const QString periodo = QStringLiteral("201705");
    {
        giModo = 1;
        auto form = answered("052017", renta::General, No);
        enter(*form, 1);
        typeInto(*form, 100, QStringLiteral("10000"));
        enter(*form, 2);
        typeInto(*form, 301, QStringLiteral("50000"));
        form->cmdGrabar()->click();
        messages.clear();
        form->model().state.bModificado = false;
        form->cmdSalir()->click();
    }
    insert(QStringLiteral("UPDATE DET SET i_valor = '1' WHERE periodo = ? AND casilla = '609'"),
           {periodo});
    auto saveAndLeave = [this](Frm619& form) {
        messages.clear();
        form.cmdGrabar()->click();
        EXPECT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().icon(), platform::vbExclamation)
            << messages.last().prompt.toStdString();
        messages.clear();
        form.model().state.bModificado = false;
        form.cmdSalir()->click();
    };
    std::map<QString, QString> first;
    {
        auto form = reopen(periodo);
        EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
        EXPECT_EQ(form->model().text(100), QStringLiteral("10,000"));
        EXPECT_EQ(form->model().text(301), QStringLiteral("50,000"));
        saveAndLeave(*form);
        first = detRows(db(), periodo);
        EXPECT_EQ(first[QStringLiteral("609")], QStringLiteral("0"));
        EXPECT_EQ(first[QStringLiteral("100")], QStringLiteral("10000"));
        EXPECT_EQ(first[QStringLiteral("301")], QStringLiteral("50000"));
    }
    auto form = reopen(periodo);
    EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
    saveAndLeave(*form);
    EXPECT_EQ(detRows(db(), periodo), first);
}

// A reopened declaration looked at: every box that shows an amount clicked
// into, on every page, then the first tab, nothing typed; Salir asks
// nothing. Reopened again, an IGV list question clicked to its other
// answer: Salir asks whether to save.
TEST_F(Frm619Test, ClickingIntoBoxesIsNoChangeButAnAnswerIs) {
    for (const char* mask : {"122015", "052024", "072003"}) {
        SCOPED_TRACE(mask);
        const QString periodo = QLatin1String(mask).right(4) + QLatin1String(mask).left(2);
        {
            giModo = 1;
            auto form = newDeclaration(QLatin1String(mask));
            form->activateWindow();
            if (periodo < QLatin1String("202101"))
                answer(*form, form->model().answers.optDl885, No);
            typeAndLeave(*form, 100, QStringLiteral("1450"));
            form->cmdGrabar()->click();
            messages.clear();
            form->cmdSalir()->click();
        }
        {
            auto form = reopen(periodo);
            form->activateWindow();
            ASSERT_EQ(messages.count(), 0);
            int clicked = 0;
            forEachPage(*form, [&] {
                for (int n : kBoxNumbers) {
                    QLineEdit* e = form->box(n);
                    if (!e->isVisible() || form->model().Vacio(n)) continue;
                    QTest::mouseClick(e, Qt::LeftButton);
                    ++clicked;
                }
            });
            EXPECT_GT(clicked, 3);
            QTabBar* bar = form->tabs1()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
            QApplication::processEvents();
            QTest::mouseClick(form->cmdSalir(), Qt::LeftButton);
            EXPECT_EQ(messages.count(), 0) << messages.last().prompt.toStdString();
            EXPECT_FALSE(form->isVisible());
            messages.clear();
        }
        auto form = reopen(periodo);
        form->activateWindow();
        ASSERT_EQ(messages.count(), 0);
        enter(*form, 1);
        OptionGroup& clients = form->model().answers.optClientes;
        answer(*form, clients, clients.is(Si) ? No : Si);
        messages.clear();
        messages.answer(platform::vbNo);
        QTest::mouseClick(form->cmdSalir(), Qt::LeftButton);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt,
                  "¿El formulario ha sido modificado, desea guardar los cambios?");
        messages.clear();
    }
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

// A click and a key while another program holds the database, each wait
// stopped at its notice: the notice came once, one message tells the
// given-up text, and what the action changed is put back in the window:
// the regime chosen before stays chosen, the workers' grid keeps its rows,
// and the period field shows again the period the window stands for
// (typed over part of another period, that period is laid out again, with
// its answers, as the field is left).
TEST_F(Frm619Test, AClickOrKeyWhoseWaitIsStoppedIsPutBackAndToldOnce) {
    auto form = newDeclaration(QStringLiteral("052024"), renta::General);
    insert(
        QStringLiteral("INSERT INTO TMPF985RDCAB (num_doc_ret, Tip_Retencion, tip_doc_ret, "
                       "Des_Pat) VALUES ('40000001', 'R', 1, 'PEREZ')"));
    form->logic().workersChanged();
    enter(*form, 0);
    // Other programs on the file: this connection lets it go between uses.
    db().exec(QStringLiteral("PRAGMA locking_mode=NORMAL"), {}, platform::ExecMode::FailOnError);
    db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    platform::WindowDatabaseWait wait;
    wait.noticeAfterMs = 50;
    int notices = 0;
    wait.onNoticeShown = [&](QDialog* notice, qint64) {
        ++notices;
        notice->findChild<QPushButton*>(QStringLiteral("cmdDejarDeEsperar"))->click();
    };
    const auto regime = form->options(form->model().answers.optRenta);
    QLineEdit* period = form->mkePeriodo();
    const struct {
        const char* action;
        std::function<void()> act;
    } actions[] = {
        {"General clicked", [&] { QTest::mouseClick(regime[renta::General], Qt::LeftButton); }},
        {"03/2024 typed over the period",
         [&] {
             QApplication::setActiveWindow(form.get());
             period->setFocus();
             period->selectAll();
             QTest::keyClicks(period, QStringLiteral("032024"));
         }},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.action);
        messages.clear();
        notices = 0;
        {
            testsupport::HeldDatabase other(dbPath(), testsupport::HeldDatabase::kWrite, 30000);
            ASSERT_TRUE(other.held());
            a.act();
            other.release();
        }
        // Back at the window's events, once the other program is gone.
        QTest::qWait(20);
        EXPECT_EQ(notices, 1);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt, platform::waitGivenUpText());
        EXPECT_EQ(period->text(), QStringLiteral("05/2024"));
        EXPECT_EQ(gsPeriodo, QStringLiteral("202405"));
        // The workers' grid, which could not be read again, shows its rows.
        EXPECT_EQ(form->grdDatos()->model()->rowCount(), 1);
        // The field left.
        if (period->hasFocus()) QTest::keyClick(period, Qt::Key_Tab);
        EXPECT_TRUE(regime[renta::General]->isChecked());
        EXPECT_FALSE(regime[renta::Especial]->isChecked());
        EXPECT_EQ(messages.count(), 1);
        EXPECT_EQ(notices, 1);
    }
}

// "1" typed into box 173, whose assistant reads the database as it opens
// (so its opening waits for another program), then "5" and "7" during that
// wait (before the notice, or the "7" under it): the assistant opens once,
// and the "5" and "7" go where they would have gone had it opened at once -
// its first cell, which has the focus -, not to the box again (each opening
// the assistant once more after its Cancelar).
TEST_F(Frm619Test, KeysTypedIntoABoxWhileItsAssistantsOpeningWaitsGoToTheAssistant) {
    db().exec(QStringLiteral("PRAGMA locking_mode=NORMAL"), {}, platform::ExecMode::FailOnError);
    db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    platform::WindowDatabaseWait wait;
    const struct {
        const char* name;
        bool waits;
        bool acrossTheNotice;
    } cases[] = {
        {"opened at once", false, false},
        {"typed on before the notice", true, false},
        {"typed on across the notice", true, true},
    };
    QString atOnce;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        giModo = 1;
        auto form = newDeclaration(QStringLiteral("052024"), renta::General);
        answer(*form, form->model().answers.optGra, Si);
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(showBox(*form, 173));
        QLineEdit* box = form->box(173);
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        const QString before = box->text();
        // The assistant as the user sees it: each opening counted, "5" and
        // "7" typed into it where it opened at once, then Cancelar.
        int openings = 0;
        QString typed;
        QPointer<QDialog> shown;
        QElapsedTimer since;
        Every user(20, [&] {
            auto* dialog =
                qobject_cast<assistants::ui::CoeficienteDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog != shown) {
                ++openings;
                shown = dialog;
                since.start();
                if (!c.waits) testsupport::typeInto(dialog->windowHandle(), "57");
            }
            if (dialog && dialog == shown && since.elapsed() > 150) {
                typed = dialog->cell(1, 1)->text();
                dialog->cancelar()->click();
            }
        });
        std::unique_ptr<testsupport::HeldDatabase> other;
        std::unique_ptr<testsupport::After> late;
        wait.noticeAfterMs = c.acrossTheNotice ? 300 : 5000;
        wait.onNoticeShown = [&](QDialog*, qint64) {
            late = std::make_unique<testsupport::After>(50, [&] {
                QTest::keyClick(form->windowHandle(), Qt::Key_7);
                other->release();
            });
        };
        std::unique_ptr<testsupport::After> early;
        if (c.waits) {
            other = std::make_unique<testsupport::HeldDatabase>(
                dbPath(), testsupport::HeldDatabase::kWrite, 30000);
            ASSERT_TRUE(other->held());
            early = std::make_unique<testsupport::After>(100, [&] {
                QTest::keyClick(form->windowHandle(), Qt::Key_5);
                if (c.acrossTheNotice) return;
                QTest::keyClick(form->windowHandle(), Qt::Key_7);
                other->release();
            });
        }
        testsupport::runInLoop(
            [&] { QTest::keyClick(form->windowHandle(), Qt::Key_1); },
            [&] { return !typed.isEmpty() && !QApplication::activeModalWidget(); });
        if (other) other->release();
        wait.onNoticeShown = nullptr;
        EXPECT_EQ(openings, 1);
        if (!c.waits) atOnce = typed;
        EXPECT_FALSE(atOnce.isEmpty());
        EXPECT_EQ(typed, atOnce);
        EXPECT_EQ(box->text(), before);
        form->model().state.bModificado = false;
        form->cmdSalir()->click();
    }
}

// Every row of every table of the database.
QStringList everyRow(platform::Database& db) {
    QStringList all;
    for (const QString& t : db.tableNames()) {
        auto rs =
            platform::Recordset::openSnapshot(db, QStringLiteral("SELECT * FROM \"%1\"").arg(t));
        for (; !rs.eof(); rs.moveNext()) {
            QString row = t;
            for (int c = 0; c < rs.fieldCount(); ++c) row += u'|' + rs.value(c).toString();
            all << row;
        }
    }
    return all;
}

// A database that starts failing under a new declaration (a folder at the
// journal's name: every statement that opens the file fails) while the
// user corrects its period: the correction is given up whole and told
// with the reporter's box; the window, the declaration on screen, the
// period in force and the database stay as they were, and once the file
// is sound the same keys correct the period.
TEST_F(Frm619Test, ADatabaseFaultWhileThePeriodIsCorrectedIsToldAndLosesNothing) {
    auto form = newDeclaration(QStringLiteral("052024"), renta::Especial);
    answer(*form, form->model().answers.optRenta, renta::General);
    answer(*form, form->model().answers.optRenta, renta::Especial);
    enter(*form, 0);
    // The file is let go between statements: each one opens it again.
    db().exec(QStringLiteral("PRAGMA locking_mode=NORMAL"), {}, platform::ExecMode::FailOnError);
    db().scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    const FormSnapshot before = FormSnapshot::capture(form->logic());
    const QStringList rowsBefore = everyRow(db());
    QMap<int, QString> shown;
    for (int n : form->model().state.aCasillas)
        if (form->box(n)) shown.insert(n, form->box(n)->text());
    const QString journal = dbPath() + QStringLiteral("-journal");
    ASSERT_TRUE(QDir().mkdir(journal));
    messages.clear();
    QLineEdit* period = form->mkePeriodo();
    period->setFocus();
    period->setCursorPosition(0);
    QTest::keyClicks(period, QStringLiteral("032024"));
    QApplication::processEvents();
    ASSERT_TRUE(QDir().rmdir(journal));

    ASSERT_EQ(messages.count(), 1);
    // The engine meets the folder as a disk I/O error.
    EXPECT_EQ(messages.last().prompt, QStringLiteral("Error tecnico:  3043\n"
                                                     "Error de disco o de red.\n"
                                                     "Intente nuevamente por favor."));
    EXPECT_EQ(messages.last().title, QStringLiteral("Mensaje"));
    EXPECT_EQ(messages.last().icon(), platform::vbInformation);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(FormSnapshot::capture(form->logic()) == before);
    EXPECT_EQ(period->text(), QStringLiteral("05/2024"));
    EXPECT_EQ(gsPeriodo, QStringLiteral("202405"));
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        EXPECT_EQ(form->box(it.key())->text(), it.value()) << it.key();
    EXPECT_TRUE(form->options(form->model().answers.optRenta)[renta::Especial]->isChecked());
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(everyRow(db()), rowsBefore);

    messages.clear();
    period->setCursorPosition(0);
    QTest::keyClicks(period, QStringLiteral("032024"));
    EXPECT_EQ(gsPeriodo, QStringLiteral("202403"));
    EXPECT_EQ(messages.count(), 0);
}

// 03/2024 typed over the period of a new 05/2024 declaration, each
// statement of the key that completes it failing in turn (the 1st, the
// 2nd, ... until the key runs through). A fault gives the correction up
// as a stopped wait does: one box, and the field shows 05/2024 again, with
// the period, the window, the status bar and the database as before it;
// Tab leaves 05/2024 laid out as it was, and the IGV tab takes the period.
// A failure the key makes good (a read that the statement after it does
// again) corrects the period whole, saying nothing.
TEST_F(Frm619Test, APeriodCorrectionGivenUpByAFaultShowsThePeriodBeforeAsAStopDoes) {
    const QString box = QStringLiteral("Error tecnico:  3000\n") +
                        platform::genericErrorText(3000) +
                        QStringLiteral("\nIntente nuevamente por favor.");
    int givenUp = 0, ranThrough = 0;
    for (int k = 1;; ++k) {
        SCOPED_TRACE(k);
        // The identification's check runs as the tab is left.
        auto form = open();
        const int taxpayer =
            form->cmbRuc()->findText(QStringLiteral("20501234568"), Qt::MatchStartsWith);
        form->cmbRuc()->setCurrentIndex(taxpayer);
        emit form->cmbRuc()->activated(taxpayer);
        QLineEdit* period = form->mkePeriodo();
        period->setFocus();
        period->setCursorPosition(0);
        QTest::keyClicks(period, QStringLiteral("052024"));
        answer(*form, form->model().answers.optRenta, renta::General);
        form->model().hooks.ValPreguntas = nullptr;
        enter(*form, 0);
        const FormSnapshot before = FormSnapshot::capture(form->logic());
        const QStringList rows = everyRow(db());
        QApplication::setActiveWindow(form.get());
        period->setFocus();
        period->selectAll();
        QTest::keyClicks(period, QStringLiteral("03202"));
        messages.clear();
        QString failed;
        {
            testsupport::StatementFault fault(db().handle(), k);
            QTest::keyClick(period, Qt::Key_4);
            failed = fault.failed();
            if (!fault.fired()) {
                EXPECT_EQ(gsPeriodo, QStringLiteral("202403"));
                EXPECT_EQ(messages.count(), 0);
                break;
            }
        }
        SCOPED_TRACE(failed.toStdString());
        if (messages.count() == 0) {
            ++ranThrough;
            EXPECT_EQ(period->text(), QStringLiteral("03/2024"));
            EXPECT_EQ(gsPeriodo, QStringLiteral("202403"));
            continue;
        }
        ++givenUp;
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().prompt, box);
        EXPECT_EQ(messages.last().title, QStringLiteral("Mensaje"));
        EXPECT_EQ(period->text(), QStringLiteral("05/2024"));
        EXPECT_EQ(gsPeriodo, QStringLiteral("202405"));
        EXPECT_EQ(panels.panel(core::StatusPanel::Periodo), QStringLiteral("05/2024"));
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(everyRow(db()), rows);
        QTest::keyClick(period, Qt::Key_Tab);
        EXPECT_EQ(period->text(), QStringLiteral("05/2024"));
        EXPECT_TRUE(FormSnapshot::capture(form->logic()) == before);
        enter(*form, 1);
        EXPECT_EQ(form->tabs1()->currentIndex(), 1);
        EXPECT_EQ(messages.count(), 1) << messages.last().prompt.toStdString();
    }
    EXPECT_GT(givenUp, 1) << "not the first statement alone";
    std::printf("%d given up, %d run through\n", givenUp, ranThrough);
}

// A click that weighs what Grabar stores before and after it, each of its
// statements failing in turn: the regime's option over a percentage the
// user typed, and the income tax's untick over a stored rectification. A
// fault gives the click up, told once: the answers, the boxes, the form
// and the database stay as they were, with no word of what the click would
// have taken away; once the click runs through, it names that alone.
TEST_F(Frm619Test, AClickGivenUpByAFaultLeavesTheDeclarationAsItWas) {
    const QString periodo = QStringLiteral("202405");
    const QString fault = QStringLiteral("Error tecnico:  3000\n") +
                          platform::genericErrorText(3000) +
                          QStringLiteral("\nIntente nuevamente por favor.");
    {
        auto form = newDeclaration(QStringLiteral("052024"), renta::Convenio);
        typeAndLeave(*form, 301, QStringLiteral("100000"));
        typeAndLeave(*form, 315, QStringLiteral("1.75"));
        messages.answer(platform::vbNo);
        saveAndClose(*form);
    }
    insert(QStringLiteral("DELETE FROM CAB WHERE periodo <> ?"), {periodo});
    const std::map<QString, QString> convenio = detRows(db(), periodo);
    ASSERT_EQ(convenio.at(QStringLiteral("315")), "1.75");
    const struct {
        const char* name;
        std::function<void()> stored;  // the declaration as opened
        std::function<void(Frm619&)> click;
        QString named;  // the start of what the click says once it runs through
    } cases[] = {
        {"the special regime over a typed percentage",
         [] {},
         [](Frm619& f) { answer(f, f.model().answers.optRenta, renta::Especial); },
         QStringLiteral("Con ese cambio se grabarán de otro modo casillas que tienen "
                        "importes:\n\nCasilla 315: 1.75; queda vacía")},
        {"the income tax unticked",
         [&] {
             insert(QStringLiteral("UPDATE DET SET i_valor = '1' WHERE periodo = ? AND casilla = "
                                   "'005'"),
                    {periodo});
             insert(QStringLiteral("UPDATE DET SET i_valor = '11000' WHERE periodo = ? AND "
                                   "casilla = '871'"),
                    {periodo});
         },
         [](Frm619& f) {
             qobject_cast<QCheckBox*>(f.control(QStringLiteral("chkConcepto(1)")))->click();
         },
         QStringLiteral("Los conceptos que rectifica esta declaración no incluyen casillas que "
                        "tienen importes:\n\nCasilla 301: 100,000")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.stored();
        int givenUp = 0;
        for (int k = 1;; ++k) {
            SCOPED_TRACE(k);
            auto form = reopen(periodo);
            messages.clear();
            enter(*form, 0);
            const FormSnapshot before = FormSnapshot::capture(form->logic());
            const QStringList rows = everyRow(db());
            bool fired = false;
            QString failed;
            {
                testsupport::StatementFault f(db().handle(), k);
                c.click(*form);
                fired = f.fired();
                failed = f.failed();
            }
            if (!fired) {
                ASSERT_EQ(messages.count(), 1);
                EXPECT_TRUE(messages.last().prompt.startsWith(c.named))
                    << messages.last().prompt.toStdString();
                form->model().state.bModificado = false;
                form->cmdSalir()->click();
                break;
            }
            SCOPED_TRACE(failed.toStdString());
            if (messages.count() == 1 && messages.last().prompt == fault) {
                ++givenUp;
                EXPECT_TRUE(FormSnapshot::capture(form->logic()) == before);
                EXPECT_EQ(everyRow(db()), rows);
                EXPECT_FALSE(db().inTransaction());
            } else {
                // A read the click makes good: it runs through.
                ASSERT_EQ(messages.count(), 1);
                EXPECT_TRUE(messages.last().prompt.startsWith(c.named));
            }
            form->model().state.bModificado = false;
            form->cmdSalir()->click();
        }
        EXPECT_GT(givenUp, 1);
    }
}

// ---- Boxes shown on a move of the focus -------------------------------------------------

// Clicks into a field and types over what it shows.
void typeOver(QLineEdit* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Every handler the form runs on a move of the focus that can show a box,
// given its move as the user gives it (also a click that comes back from
// another program before the form has the keyboard), with boxes that take the keyboard
// from the window and give it back as they close: each box shows once, and
// no box opens inside another. The window getting the keyboard back once
// more (another window closed, the window system) shows nothing.
TEST_F(Frm619Test, EachBoxShownOnAMoveOfTheFocusShowsOnce) {
    const QString notice301 =
        QStringLiteral("El monto de la casilla 301 es menor a las operaciones declaradas de IGV");
    struct Row {
        const char* handler;  // the control, and what its move is
        const char* mmyyyy;
        int regime;
        std::function<void(Frm619&)> before, move;
        QString box;  // the start of its text
        std::function<void(Frm619&)> after;
        bool agreement = false;  // the taxpayer has a stability agreement (PARAM 972)
    };
    const auto tab = [](int n) {
        return [n](Frm619& f) { QTest::keyClick(f.box(n), Qt::Key_Tab); };
    };
    const auto typed = [](int n, const char* text) {
        return [n, text](Frm619& f) {
            ASSERT_TRUE(showBox(f, n)) << n;
            typeOver(f.box(n), QLatin1String(text));
        };
    };
    const auto salesOf100000 = [](Frm619& f) { typeAndLeave(f, 100, QStringLiteral("100000")); };
    // Another program takes the keyboard, and the user clicks back into the
    // form at a point of a widget of it.
    const auto clickBack = [](QWidget* on, QPoint at) {
        QWidget* form = on->window();
        QApplication::setActiveWindow(nullptr);
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, on->mapTo(form, at));
    };
    const Row rows[] = {
        {"Grabar, by Tab from box 301 below the IGV's sales", "052024", renta::General,
         [&](Frm619& f) {
             salesOf100000(f);
             typed(301, "1000")(f);
         },
         tab(301), notice301,
         [](Frm619& f) {
             EXPECT_TRUE(f.cmdGrabar()->hasFocus());
             EXPECT_EQ(f.box(301)->text(), QStringLiteral("1,000"));
         }},
        {"Grabar, clicked from box 301 below the IGV's sales", "052024", renta::General,
         [&](Frm619& f) {
             salesOf100000(f);
             typed(301, "1000")(f);
         },
         [](Frm619& f) { QTest::mouseClick(f.cmdGrabar(), Qt::LeftButton); }, notice301,
         [](Frm619& f) { EXPECT_EQ(f.box(301)->text(), QStringLiteral("1,000")); }},
        {"box 308, clicked back from another program with box 301 below the IGV's sales", "052024",
         renta::General,
         [&](Frm619& f) {
             salesOf100000(f);
             typed(301, "1000")(f);
         },
         [&](Frm619& f) { clickBack(f.box(308), f.box(308)->rect().center()); }, notice301,
         [](Frm619& f) { EXPECT_EQ(f.box(301)->text(), QStringLiteral("1,000")); }},
        {"the next box, by Tab from box 125 out of its bounds", "052024", renta::General,
         [&](Frm619& f) {
             typeAndLeave(f, 124, QStringLiteral("1000"));
             typed(125, "5000")(f);
         },
         tab(125), QStringLiteral("La casilla 125 no puede ser mayor a la (casilla 124) *")},
        {"box 315, left by Tab above 100", "052010", renta::General,
         [&](Frm619& f) {
             answer(f, f.model().answers.optDl885, No);
             enter(f, 2);
             answer(f, f.model().answers.Opt_A, 2);
             typed(315, "150")(f);
         },
         tab(315), QStringLiteral("El porcentaje debe ser mayor a 0 y menor o igual a 100")},
        {"the IGV tab, clicked back from another program with box 315 above 100", "052010",
         renta::General,
         [&](Frm619& f) {
             answer(f, f.model().answers.optDl885, No);
             enter(f, 2);
             answer(f, f.model().answers.Opt_A, 2);
             typed(315, "150")(f);
         },
         [&](Frm619& f) {
             QTabBar* bar = f.tabs1()->tabBar();
             clickBack(bar, bar->tabRect(1).center());
         },
         QStringLiteral("El porcentaje debe ser mayor a 0 y menor o igual a 100"),
         [](Frm619& f) { EXPECT_EQ(f.box(315)->text(), QString()); }},
        {"box 110, left by Tab before the coefficients of box 173", "052003", renta::General,
         [](Frm619& f) {
             answer(f, f.model().answers.optGra, Si);
             ASSERT_TRUE(showBox(f, 110));
             QTest::mouseClick(f.box(110), Qt::LeftButton);
         },
         tab(110), QStringLiteral("Asegurese de calcular primero el coeficiente casilla 173")},
        {"the period, left by Tab at a month that does not exist", "032020", renta::General,
         [](Frm619& f) {
             f.options(f.model().answers.optRenta)[renta::General]->setFocus(Qt::MouseFocusReason);
             QTest::mouseClick(f.mkePeriodo(), Qt::LeftButton);
             QTest::keyClicks(f.mkePeriodo(), QStringLiteral("132020"));
         },
         [](Frm619& f) { QTest::keyClick(f.mkePeriodo(), Qt::Key_Tab); },
         QStringLiteral("¡El Periodo tributario no es válido!")},
        {"the agreement's sales rate, left by Tab above the rate in force", "052024",
         renta::General,
         [](Frm619& f) {
             enter(f, 1, 0);
             typeOver(qobject_cast<QLineEdit*>(f.control(QStringLiteral("TxtTasaVen"))),
                      QStringLiteral("19"));
         },
         [](Frm619& f) { QTest::keyClick(f.control(QStringLiteral("TxtTasaVen")), Qt::Key_Tab); },
         QStringLiteral("La tasa debe ser menor o igual a 18"), nullptr, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.handler);
        db().exec(QStringLiteral("DELETE FROM DET"));
        db().exec(QStringLiteral("DELETE FROM CAB"));
        if (row.agreement)
            insert(
                QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                               "VALUES ('972', '20501234568', ' 17.00   17.00', 1)"));
        giModo = 1;
        auto form = newDeclaration(QLatin1String(row.mmyyyy), row.regime);
        QApplication::setActiveWindow(form.get());
        testsupport::ReactivatingMessages boxes;
        row.before(*form);
        boxes.clear();
        row.move(*form);
        EXPECT_EQ(boxes.deepest(), 1);
        QStringList told;
        for (const testsupport::ShownBox& b : boxes.shown()) told << b.prompt;
        EXPECT_EQ(std::count_if(told.begin(), told.end(),
                                [&](const QString& t) { return t.startsWith(row.box); }),
                  1)
            << told.join(u'|').toStdString();
        if (row.after) row.after(*form);
        boxes.clear();
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(form.get());
        EXPECT_EQ(boxes.count(), 0);
        form->model().state.bModificado = false;
        if (row.agreement)
            db().exec(QStringLiteral(
                "DELETE FROM PARAM WHERE numero = '972' AND argumento = '20501234568'"));
    }
}

}  // namespace
}  // namespace declaration
