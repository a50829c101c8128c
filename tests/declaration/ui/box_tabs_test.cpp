// The box tabs as a person reads them: each box with its number and its
// line's caption beside it, captions that change with the period, fields
// that take no typing looking so, the debt columns whole and the
// suspension fields at their full height.
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "declaration/boxes/box_array.h"
#include "declaration/form/box_lines.h"
#include "declaration/form/form_logic.h"
#include "tests/declaration/ui/ui_fixture.h"

namespace declaration::testing {
namespace {

QRect inPage(QWidget* w, QWidget* page) {
    return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
}

// The texts on a box's line left of it, nearest first: labels and options
// whose middle stands level with the box and that do not reach the middle
// of another line (headings spanning several lines are no line's caption).
QStringList leftOf(QWidget* box, QWidget* page) {
    const QRect b = inPage(box, page);
    QList<int> lines;  // the middles of the other lines' fields
    for (QLineEdit* e : page->findChildren<QLineEdit*>())
        if (e->isVisibleTo(page)) {
            const int y = inPage(e, page).center().y();
            if (std::abs(y - b.center().y()) > b.height() / 2) lines << y;
        }
    QList<std::pair<int, QString>> found;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* r = qobject_cast<QAbstractButton*>(w))
            text = r->text();
        else
            continue;
        if (!w->isVisibleTo(page) || text.trimmed().isEmpty()) continue;
        const QRect r = inPage(w, page);
        if (r.right() >= b.left()) continue;
        if (r.center().y() < b.top() || r.center().y() > b.bottom()) continue;
        if (std::any_of(lines.begin(), lines.end(),
                        [&r](int y) { return y >= r.top() && y <= r.bottom(); }))
            continue;
        found << std::pair{r.right(), text};
    }
    std::sort(found.begin(), found.end(), [](auto& x, auto& y) { return x.first > y.first; });
    QStringList texts;
    for (const auto& f : found) texts << f.second;
    return texts;
}

bool isNumber(const QString& t) {
    bool ok = false;
    t.toInt(&ok);
    return ok;
}

struct Beside {
    QString number;   // the text right before the box
    QString caption;  // the nearest text that is not a number
};

Beside beside(QWidget* box, QWidget* page) {
    const QStringList texts = leftOf(box, page);
    Beside b;
    b.number = texts.value(0);
    for (const QString& t : texts)
        if (!isNumber(t)) {
            b.caption = t;
            break;
        }
    return b;
}

// Every shown box of a page: its number right before it and, unless no text
// names its line, a caption on its line. Returns what is missing.
QStringList unnamedBoxes(Frm619& form, QWidget* page) {
    QStringList out;
    const auto& alone = boxesWithoutCaption();
    for (QLineEdit* e : page->findChildren<QLineEdit*>()) {
        if (!e->objectName().startsWith(QLatin1String("txtvalor(")) || !e->isVisibleTo(page))
            continue;
        const int n = e->objectName().mid(9).chopped(1).toInt();
        const Beside b = beside(e, page);
        // From 202003 the form empties the number and caption of box 169's line.
        if (n == 169 && form.model().controls.get(QStringLiteral("lblNum(50)")).caption.isEmpty())
            continue;
        if (b.number != QString::number(n))
            out << QStringLiteral("%1: number \"%2\"").arg(n).arg(b.number);
        if (std::find(alone.begin(), alone.end(), n) == alone.end() && b.caption.isEmpty())
            out << QStringLiteral("%1: no caption").arg(n);
    }
    return out;
}

QWidget* page(Frm619& form, int tab, int subTab = -1) {
    return subTab >= 0 ? form.tabs2()->widget(subTab) : form.tabs1()->widget(tab);
}

QString captionOf(Frm619& form, int box, int tab, int subTab = -1) {
    return beside(form.box(box), page(form, tab, subTab)).caption;
}

class BoxTabsTest : public WindowTest {};

// Periods on both sides of each change of the form's own captions, with
// the sections that answers bring in.
TEST_F(BoxTabsTest, EveryBoxHasItsNumberAndItsLineCaption) {
    struct Case {
        const char* mask;
        int regime;
        std::function<void(Frm619&)> answers;
        std::vector<std::pair<int, const char*>> captions;  // box, caption beside it
    };
    const Case cases[] = {
        {"102000",
         renta::General,
         [](Frm619& f) {
             answer(f, f.model().answers.optArroz, Si);
             answer(f, f.model().answers.optAdqArroz, Si);
         },
         {{181, "GRAVADAS   Ventas Netas (Inc. asumidas por el estado)"},
          {152, "Comp. de arroz a Prod. Agrarios"},
          {175, "Comp. de arroz a Prod. Agrarios"}}},
        {"122000",
         renta::General,
         [](Frm619& f) {
             answer(f, f.model().answers.optIev, Si);
             answer(f, f.model().answers.optLiq, Si);
         },
         {{191, "Ventas gravadas"}, {193, "Retenciones Impuesto Especial a las Ventas"}}},
        {"072003",
         renta::General,
         {},
         {{101, "Ventas Netas (incluye las asumidas por el estado)"},
          {124, "Ventas netas asumidas por el Estado"}}},
        {"082003",
         renta::General,
         {},
         {{100, "Ventas (incluye las asumidas por el estado)"},
          {125, "Ventas asumidas por el Estado"},
          {169, "                       OTROS CREDITOS"}}},
        {"012004", renta::General, {}, {{100, "Ventas (incluye las asumidas por el estado)"}}},
        {"022004",
         renta::General,
         {},
         {{101, "Ventas Netas"},
          {131, "Total"},
          {178, "TOTAL"},
          {173, "Coeficiente"},
          {380, "Sistema A - Coeficiente"}}},
        {"052004",
         renta::Especial,
         {},
         {{341, "Ventas Gravadas"},
          {516,
           "Ingrese el área total de la(s)  Unidade(s)  de "
           "Explotación en metros cuadrados:"}}},
        {"122007", renta::General, {}, {{321, "TOTAL"}, {541, "Otras Retenciones indep."}}},
        {"022020", renta::General, {}, {{169, "                       OTROS CREDITOS"}}},
        {"032020",
         renta::General,
         {},
         {{315, "Porcentaje - Art. 85° inc. b)"}, {312, "Ingreso Neto"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        auto form = newDeclaration(QLatin1String(c.mask), c.regime);
        if (c.answers) c.answers(*form);
        QStringList missing;
        QHash<int, QString> shown;
        const struct { int tab, subTab; } pages[] = {{1, 1}, {1, 2}, {2, -1}, {3, -1}};
        for (const auto& p : pages) {
            if (!form->tabs1()->isTabEnabled(p.tab)) continue;
            enter(*form, p.tab, p.subTab);
            QWidget* w = page(*form, p.tab, p.subTab);
            missing << unnamedBoxes(*form, w);
            for (const auto& [box, caption] : c.captions)
                if (w->isAncestorOf(form->box(box)) && form->box(box)->isVisibleTo(w))
                    shown.insert(box, captionOf(*form, box, p.tab, p.subTab));
        }
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
        for (const auto& [box, caption] : c.captions)
            EXPECT_EQ(shown.value(box, QStringLiteral("(not shown)")), QString::fromUtf8(caption))
                << box;
    }
}

// Each box of the form stands in the window where the form's account of
// places says: on its tab and sub-tab, in its frame (the nearest named one
// around it), or on no page. The form's idea of what its pages show reads
// that account.
TEST_F(BoxTabsTest, EveryBoxStandsWhereTheFormPlacesIt) {
    auto form = newDeclaration(QStringLiteral("052024"));
    QStringList misplaced;
    for (int n : kBoxNumbers) {
        QLineEdit* box = form->box(n);
        if (!box) {
            misplaced << QStringLiteral("%1: no field").arg(n);
            continue;
        }
        BoxPlace seen{n, -1, nullptr};
        QString frame;
        bool framed = false;
        for (QWidget* w = box->parentWidget(); w; w = w->parentWidget()) {
            if (const int tab = form->tabs1()->indexOf(w); tab >= 0) {
                seen.tab = tab;
                break;
            }
            if (const int sub = form->tabs2()->indexOf(w); sub >= 0) {
                seen.subTab = sub;
                continue;
            }
            const bool named = form->control(w->objectName()) == w;
            if (named && !framed && seen.subTab < 0) {
                frame = w->objectName();
                framed = true;
            }
            // A container the window never shows holds boxes of no page.
            if (!named && w->isHidden()) {
                seen.subTab = -1;
                frame.clear();
                break;
            }
        }
        const BoxPlace placed = placeOf(n);
        const QString placedFrame = placed.frame ? QLatin1String(placed.frame) : QString();
        if (seen.tab != placed.tab || seen.subTab != placed.subTab || frame != placedFrame)
            misplaced << QStringLiteral("%1: window %2.%3 %4, form %5.%6 %7")
                             .arg(n)
                             .arg(seen.tab)
                             .arg(seen.subTab)
                             .arg(frame)
                             .arg(placed.tab)
                             .arg(placed.subTab)
                             .arg(placedFrame);
    }
    EXPECT_EQ(misplaced.join(QLatin1Char('\n')).toStdString(), "");
}

// The rice producer's and the IEV sales frames show only with their answers,
// in the periods that have them; a reopened declaration of 2024 shows neither.
TEST_F(BoxTabsTest, SalesSectionsOfOtherPeriodsStayHidden) {
    const QStringList frames{QStringLiteral("frmArroz"), QStringLiteral("fraVentasArroz")};
    {
        auto form = newDeclaration(QStringLiteral("052024"));
        enter(*form, 1, 1);
        for (const QString& f : frames)
            EXPECT_FALSE(form->control(f)->isVisible()) << f.toStdString();
        saveAndClose(*form);
    }
    {
        auto form = reopen(QStringLiteral("202405"));
        enter(*form, 1, 1);
        for (const QString& f : frames)
            EXPECT_FALSE(form->control(f)->isVisible()) << f.toStdString();
        EXPECT_TRUE(form->control(QStringLiteral("fraIvapVentas"))->isVisible());
        form->cmdSalir()->click();
    }

    // Before 200011 the rice producer's sales come with the answer Si.
    giModo = 1;
    auto old = newDeclaration(QStringLiteral("102000"));
    enter(*old, 1, 1);
    EXPECT_FALSE(old->control(QStringLiteral("frmArroz"))->isVisible());
    answer(*old, old->model().answers.optArroz, Si);
    EXPECT_TRUE(old->control(QStringLiteral("frmArroz"))->isVisible());
}

TEST_F(BoxTabsTest, FromMarch2020BoxOtherCreditsLosesItsNumberAndCaption) {
    auto form = newDeclaration(QStringLiteral("032020"));
    enter(*form, 1, 2);
    const Beside b = beside(form->box(169), page(*form, 1, 2));
    EXPECT_FALSE(isNumber(b.number)) << b.number.toStdString();
    EXPECT_FALSE(form->box(169)->isEnabled());
}

// The debt row "Otros créditos permitidos por ley." holds box 306 until
// 202003 and box 336 from then on; its number says which.
TEST_F(BoxTabsTest, TheOtherCreditsRowShowsTheNumberOfItsBox) {
    const struct {
        const char* mask;
        int box;
    } cases[] = {{"072003", 306}, {"082003", 306}, {"022020", 306}, {"032020", 336}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        auto form = newDeclaration(QLatin1String(c.mask));
        enter(*form, 7);
        ASSERT_TRUE(form->box(c.box)->isVisible());
        EXPECT_EQ(beside(form->box(c.box), page(*form, 7)).number, QString::number(c.box));
    }
}

// The question on the income statement shows only where its answer is
// kept: from 201208, in the months that give it a date.
TEST_F(BoxTabsTest, TheIncomeStatementQuestionShowsOnlyWhereItsAnswerIsKept) {
    const struct {
        const char* mask;
        const char* date;  // nullptr: not asked
    } cases[] = {{"072003", nullptr},       {"122008", nullptr},      {"072012", nullptr},
                 {"082012", "30 de junio"}, {"032015", nullptr},      {"052015", "30 de abril"},
                 {"092015", "31 de julio"}, {"052024", "30 de abril"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        auto form = newDeclaration(QLatin1String(c.mask));
        enter(*form, 2);
        QWidget* frame = form->control(QStringLiteral("frmEstGanPer"));
        EXPECT_EQ(frame->isVisible(), c.date != nullptr);
        if (!c.date) continue;
        auto* question = qobject_cast<QLabel*>(form->control(QStringLiteral("lblEstGanPerd")));
        EXPECT_TRUE(question->text().contains(QLatin1String(c.date)))
            << question->text().toStdString();
    }
}

TEST_F(BoxTabsTest, TheIncomeTaxHeadingFollowsTheRegime) {
    auto form = newDeclaration(QStringLiteral("052024"), renta::Especial);
    auto* heading = qobject_cast<QLabel*>(form->control(QStringLiteral("lblNum(133)")));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), "Impuesto a la Renta - 3ra categoría regimen especial");
    EXPECT_TRUE(form->control(QStringLiteral("Frame99"))->isAncestorOf(heading));
    answer(*form, form->model().answers.optRenta, renta::General);
    EXPECT_EQ(heading->text(), "Impuesto a la Renta - 3ra categoría");
}

// A field that refuses typing shows the button face, not the white of an
// entry field: the amount to pay of the payment frame, the help lines, the
// locked boxes.
TEST_F(BoxTabsTest, FieldsThatTakeNoTypingLookReadOnly) {
    auto form = newDeclaration(QStringLiteral("052024"));
    enter(*form, 7);
    QStringList white;
    int readOnly = 0;
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
        // Closed fields (the resolution's, in their closed frame) too.
        if (!e->isEnabled() &&
            e->palette().color(QPalette::Disabled, QPalette::Base) == QColor(Qt::white))
            white << e->objectName() + QStringLiteral(" (closed)");
        if (!e->isReadOnly() || !e->isEnabled()) continue;
        ++readOnly;
        if (e->palette().color(QPalette::Base) == QColor(Qt::white))
            white << e->objectName() + QLatin1Char(' ') + e->text();
    }
    EXPECT_TRUE(white.isEmpty()) << white.join(QLatin1Char('\n')).toStdString();
    QLineEdit* monto = nullptr;
    for (QLineEdit* e :
         form->control(QStringLiteral("FormaDePagoMXR1"))->findChildren<QLineEdit*>())
        if (e->isReadOnly()) monto = e;
    ASSERT_NE(monto, nullptr) << "Importe a pagar";
    EXPECT_NE(monto->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_GE(readOnly, 3);
    // A box the user may type in stays white.
    EXPECT_EQ(form->box(100)->palette().color(QPalette::Base), QColor(Qt::white));
}

// Three tax-concept columns at a time, each whole inside the section's
// viewport, for every position of the horizontal scroll bar.
TEST_F(BoxTabsTest, DebtColumnsShowWhole) {
    for (const char* mask : {"102000", "052024"}) {
        SCOPED_TRACE(mask);
        auto form = newDeclaration(QLatin1String(mask));
        enter(*form, 7);
        QWidget* viewport = form->control(QStringLiteral("Frame11"));
        ASSERT_NE(viewport, nullptr);
        for (int h = 1; h <= 4; ++h) {
            form->hScroll1()->setValue(h);
            QApplication::processEvents();
            int columns = 0;
            for (QWidget* column : viewport->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!column->isVisibleTo(viewport)) continue;
                ++columns;
                // The rows scroll up and down under the viewport; across, the
                // column is whole.
                EXPECT_GE(column->geometry().left(), 0) << column->objectName().toStdString();
                EXPECT_LE(column->geometry().right(), viewport->rect().right())
                    << column->objectName().toStdString() << " at " << h;
                for (QLineEdit* e : column->findChildren<QLineEdit*>())
                    if (e->isVisibleTo(viewport))
                        EXPECT_LE(inPage(e, viewport).right(), viewport->rect().right())
                            << e->objectName().toStdString() << " at " << h;
            }
            // Before 200011 the third position shows two columns, and the
            // fourth (IVAP, from 200404) keeps them.
            const bool twoColumns = h >= 3 && QLatin1String(mask) == QLatin1String("102000");
            EXPECT_EQ(columns, twoColumns ? 2 : 3) << h;
        }
    }
}

// The part of `w` that the frames holding it show, in the coordinates of
// `top`, one of them.
QRect shownPart(QWidget* w, QWidget* top) {
    QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        r &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
    return r;
}

// The horizontal scroll bar stands clear of the debt rows at every place of
// the vertical one, and scrolled to the bottom the last row shows whole.
TEST_F(BoxTabsTest, TheLastDebtRowShowsWholeAboveTheScrollBar) {
    for (const char* mask : {"052000", "072002", "102002", "062003", "062005", "052024"}) {
        SCOPED_TRACE(mask);
        auto form = newDeclaration(QLatin1String(mask));
        enter(*form, 7);
        QWidget* section = form->control(QStringLiteral("Frame8"));
        QWidget* viewport = form->control(QStringLiteral("Frame11"));
        QScrollBar* rows = form->vsVertical();
        const int last = rows->isVisible() ? rows->maximum() : rows->minimum();
        for (int v = rows->minimum(); v <= last; ++v) {
            if (rows->isVisible()) rows->setValue(v);
            QApplication::processEvents();
            const QRect bar = form->hScroll1()->geometry();
            QList<QLineEdit*> shown;
            int lowestTop = 0;
            for (QLineEdit* e : viewport->findChildren<QLineEdit*>()) {
                const QRect part = shownPart(e, section);
                if (!e->isVisible() || part.isEmpty()) continue;
                EXPECT_FALSE(part.intersects(bar)) << e->objectName().toStdString() << " at " << v;
                shown << e;
                lowestTop = std::max(lowestTop, e->mapTo(section, QPoint(0, 0)).y());
            }
            ASSERT_FALSE(shown.isEmpty());
            if (v < last) continue;
            // The boxes of the last row, whichever frame of the row holds them.
            for (QLineEdit* e : shown)
                if (e->mapTo(section, QPoint(0, 0)).y() >= lowestTop - 2)
                    EXPECT_EQ(shownPart(e, section).size(), e->size())
                        << e->objectName().toStdString();
        }
    }
}

// The frames of the income-tax tab, placed by the period, the regime and the
// answers, never cover one another.
TEST_F(BoxTabsTest, IncomeTaxFramesDoNotOverlap) {
    struct Case {
        const char* mask;
        int regime;
        std::function<void(Frm619&)> answers;
    };
    auto answers = [](std::vector<std::pair<OptionGroup Answers::*, int>> list) {
        return [list](Frm619& f) {
            for (const auto& [group, index] : list) answer(f, f.model().answers.*group, index);
        };
    };
    const Case cases[] = {
        {"052024", renta::General, {}},
        {"012015", renta::General, answers({{&Answers::optDl885, No}})},
        {"062015", renta::General, answers({{&Answers::optDl885, No}})},
        {"092015", renta::General,
         answers({{&Answers::optDl885, No}, {&Answers::OptConv, Si}, {&Answers::optSusPag, Si}})},
        {"032017", renta::Mype, answers({{&Answers::optDl885, No}, {&Answers::OptLimite, Si}})},
        {"062017", renta::Mype, answers({{&Answers::optDl885, No}, {&Answers::OptLimite, Si}})},
        {"062017", renta::Mype, answers({{&Answers::optDl885, No}})},
        {"102017", renta::Mype, answers({{&Answers::optDl885, No}, {&Answers::OptLimite, Si}})},
        {"052005", renta::Especial, {}},
        {"052024", renta::Especial, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        auto form = newDeclaration(QLatin1String(c.mask), c.regime);
        enter(*form, 2);
        if (c.answers) c.answers(*form);
        QApplication::processEvents();
        QWidget* page = form->control(QStringLiteral("Frame99"))->parentWidget();
        QList<QWidget*> shown;
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(page)) shown << w;
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j) {
                const QRect both = shown[i]->geometry() & shown[j]->geometry();
                EXPECT_TRUE(both.height() <= 2 || both.width() <= 2)
                    << shown[i]->objectName().toStdString() << " and "
                    << shown[j]->objectName().toStdString() << " " << both.width() << "x"
                    << both.height();
            }
    }
}

// The resolution's number, notification date and coefficient are drawn at
// the height their text needs, beside their captions.
TEST_F(BoxTabsTest, SuspensionFieldsHaveTheirFullHeight) {
    auto form = newDeclaration(QStringLiteral("052024"));
    enter(*form, 2);
    QWidget* frame = form->control(QStringLiteral("frmNuevasCasillas"));
    ASSERT_TRUE(frame && frame->isVisible());
    for (const char* name : {"txtNumeroRI", "mkefecnot", "txtcoefsus"}) {
        QWidget* field = form->control(QLatin1String(name));
        ASSERT_NE(field, nullptr) << name;
        EXPECT_GE(field->height(), field->sizeHint().height()) << name;
        EXPECT_GE(field->width(),
                  field->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")))
            << name;
        EXPECT_TRUE(frame->rect().contains(QRect(field->mapTo(frame, QPoint(0, 0)), field->size())))
            << name;
        EXPECT_FALSE(beside(field, frame).caption.isEmpty()) << name;
    }
}

}  // namespace
}  // namespace declaration::testing
