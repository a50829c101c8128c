// Every control the form's procedures show, hide, enable, move or caption
// is a widget of the window, and the widget shows what the procedures set:
// new, saved and sent declarations of periods on both sides of the layout's
// boundaries, with every tab entered and the debt section scrolled.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>

#include "core/ui/form_helpers.h"
#include "tests/declaration/ui/ui_fixture.h"

namespace declaration {
namespace {

// Names the procedures keep state for that have no widget on purpose.
const QHash<QString, QString>& withoutWidget() {
    static const QHash<QString, QString> names = {
        {QStringLiteral("Frm619"),
         QStringLiteral("the window itself: where it opens is the window system's matter")},
        {QStringLiteral("Frame2"),
         QStringLiteral("the height of the IGV tab's lines: the window's grids take the room of "
                        "the lines they show")},
    };
    return names;
}

int px(int twips) {
    return twipsToPixels(twips);
}

// What a widget shows against the state the procedures gave its name; an
// empty text when it follows.
QString mismatch(Frm619& form, const QString& name, const ControlState& s) {
    if (name.startsWith(QLatin1String("SSTab1.Tab(")) ||
        name.startsWith(QLatin1String("SSTab2.Tab("))) {
        QTabWidget* strip = name.startsWith(QLatin1String("SSTab1")) ? form.tabs1() : form.tabs2();
        const int i = name.mid(11, name.size() - 12).toInt();
        if (i >= strip->count()) return QStringLiteral("no such tab");
        if (strip->tabText(i) != s.caption) return QStringLiteral("tab caption");
        if (strip->isTabEnabled(i) != s.enabled) return QStringLiteral("tab enabled");
        if (strip->isTabVisible(i) != s.visible) return QStringLiteral("tab visible");
        return {};
    }
    if (name.endsWith(QLatin1String(".Max"))) {
        auto* bar = form.findChild<QScrollBar*>(name.chopped(4));
        if (!bar) return QStringLiteral("no scroll bar");
        if (QString::number(bar->maximum()) != s.text)
            return QStringLiteral("maximum %1").arg(bar->maximum());
        return {};
    }
    const QList<QWidget*> found = form.findChildren<QWidget*>(name);
    if (found.isEmpty()) return QStringLiteral("no widget");
    if (found.size() > 1) return QStringLiteral("%1 widgets").arg(found.size());
    QWidget* w = found.first();
    // The window's own controls apply the whole state; the detail lists'
    // panels take only what was written for them.
    const bool own = w == form.control(name);
    if (name == QLatin1String("SSTab1") || name == QLatin1String("SSTab2")) {
        if (s.helpId && w->property("HelpContextID").toInt() != s.helpId)
            return QStringLiteral("help context");
        return {};
    }
    const bool box = name.startsWith(QLatin1String("txtvalor("));
    if (!box) {
        if (w->isHidden() == s.visible) return QStringLiteral("visible");
        // An option or tick box is also closed by its question's state.
        const bool answer = qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w);
        const bool closed = w->testAttribute(Qt::WA_ForceDisabled);
        if (closed == s.enabled && !(answer && closed)) return QStringLiteral("enabled");
        QString shown;
        bool captioned = true;
        if (auto* g = qobject_cast<QGroupBox*>(w))
            shown = g->title();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            shown = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            shown = l->text();
        else
            captioned = false;
        const QString wanted = qobject_cast<QLabel*>(w) && s.caption.isEmpty() ? s.text : s.caption;
        if (captioned && (own || !wanted.isEmpty()) && shown != wanted)
            return QStringLiteral("caption \"%1\"").arg(shown);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            const QString text = e->inputMask().isEmpty() ? e->text() : e->displayText();
            if (text != s.text && !(s.text.isEmpty() && !e->inputMask().isEmpty()))
                return QStringLiteral("text \"%1\"").arg(text);
        }
    }
    // Placed by the procedures: a widget that the window places itself
    // (inside a layout) takes no twips.
    QWidget* parent = w->parentWidget();
    if (parent && !parent->layout()) {
        const QRect r = w->geometry();
        int top = s.top ? px(*s.top) : r.y();
        // The columns' scroll bar stands under their viewport, not over its
        // lower edge where it would cover the last row.
        if (name == QLatin1String("HScroll1")) {
            const QWidget* viewport = form.control(QStringLiteral("Frame11"));
            top = std::max(top, viewport->y() + viewport->height());
        }
        if (s.left && r.x() != px(*s.left)) return QStringLiteral("left %1").arg(r.x());
        if (r.y() != top) return QStringLiteral("top %1").arg(r.y());
        if (s.width && r.width() < px(*s.width)) return QStringLiteral("width %1").arg(r.width());
        if (s.height && r.height() < px(*s.height))
            return QStringLiteral("height %1").arg(r.height());
    }
    return {};
}

// Each question's options carry the array's name and index, and are open
// exactly when both the answer and the control are, never in the view of a
// sent declaration.
QStringList optionMismatches(Frm619& form) {
    QStringList out;
    for (const auto& [array, group] : form.model().answers.groups()) {
        const QList<QRadioButton*> buttons = form.options(*group);
        if (buttons.size() != group->count()) {
            out << QStringLiteral("%1: %2 options").arg(QLatin1String(array)).arg(buttons.size());
            continue;
        }
        for (int i = 0; i < buttons.size(); ++i) {
            const int index = group->first() + i;
            const QString name = controlName(array, index);
            QRadioButton* r = buttons.at(i);
            if (r->objectName() != name) out << name + QStringLiteral(": named ") + r->objectName();
            const bool open =
                group->enabled(index) && form.model().controls.get(name).enabled && !gbHistorico;
            if (r->testAttribute(Qt::WA_ForceDisabled) == open)
                out << name + QStringLiteral(": enabled");
            if (r->isChecked() != group->is(index)) out << name + QStringLiteral(": checked");
        }
    }
    return out;
}

struct Case {
    const char* periodo;  // YYYYMM
};

class ControlNamesTest : public testing::WindowTest, public ::testing::WithParamInterface<Case> {
public:
    // Every tab entered in turn, the debt section scrolled both ways.
    static void walk(Frm619& form) {
        for (int i = 1; i < form.tabs1()->count(); ++i) {
            if (!form.tabs1()->isTabEnabled(i)) continue;
            form.tabs1()->setCurrentIndex(i);
            if (i == 1)
                for (int j = form.tabs2()->count() - 1; j >= 0; --j)
                    if (form.tabs2()->isTabEnabled(j)) form.tabs2()->setCurrentIndex(j);
            if (i == 7) {
                for (int h = 1; h <= 4; ++h) form.hScroll1()->setValue(h);
                for (int v = 1; v <= form.vsVertical()->maximum(); ++v)
                    form.vsVertical()->setValue(v);
                form.vsVertical()->setValue(1);
                form.hScroll1()->setValue(1);
            }
        }
    }

    QStringList mismatches(Frm619& form, const char* how) {
        QStringList out;
        const ControlStates& c = form.model().controls;
        for (const QString& name : c.names()) {
            if (withoutWidget().contains(name)) {
                if (!form.findChildren<QWidget*>(name).isEmpty())
                    out << QStringLiteral("%1 %2: listed as without widget but has one")
                               .arg(QLatin1String(how), name);
                continue;
            }
            const QString m = mismatch(form, name, c.get(name));
            if (!m.isEmpty()) out << QStringLiteral("%1 %2: %3").arg(QLatin1String(how), name, m);
        }
        for (const QString& m : optionMismatches(form))
            out << QStringLiteral("%1 %2").arg(QLatin1String(how), m);
        return out;
    }

    // Every question answered with each of its options, last to first, so
    // that each ends on its first ("No"; "General" for the regime).
    static void answerEverything(Frm619& form) {
        for (const auto& [array, group] : form.model().answers.groups()) {
            const QList<QRadioButton*> buttons = form.options(*group);
            for (int i = buttons.size() - 1; i >= 0; --i) buttons.at(i)->click();
        }
    }
};

TEST_P(ControlNamesTest, EveryNamedControlIsAWidgetThatFollowsIt) {
    const QString periodo = QLatin1String(GetParam().periodo);
    const QString ruc = QStringLiteral("20501234568");
    QStringList found;
    {
        // A new declaration: taxpayer, period, the General regime.
        auto form = newDeclaration(periodo.right(2) + periodo.left(4));
        walk(*form);
        found << mismatches(*form, "new");
        form->tabs1()->setCurrentIndex(0);
        answerEverything(*form);
        walk(*form);
        found << mismatches(*form, "new, answered");
        // Saved as it stands.
        form->tabs1()->setCurrentIndex(0);
        form->cmdGrabar()->click();
        ASSERT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM CAB WHERE periodo=?"), {periodo})
                      .toInt(),
                  1);
        form->model().state.bModificado = false;
        form->cmdSalir()->click();
    }
    {
        giModo = 2;
        gsRuc = ruc;
        gsPeriodo = periodo;
        gsRazonSocial = QStringLiteral("COMERCIAL LOS ANDES S.A.C.");
        auto form = open();
        found << mismatches(*form, "saved, loaded");
        walk(*form);
        found << mismatches(*form, "saved");
        form->model().state.bModificado = false;
        form->cmdSalir()->click();
    }
    {
        // Its sent copy, read-only.
        auto form = openSent(periodo);
        found << mismatches(*form, "sent, loaded");
        walk(*form);
        found << mismatches(*form, "sent");
    }
    found.removeDuplicates();
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Periods, ControlNamesTest,
                         ::testing::Values(Case{"200010"}, Case{"200205"}, Case{"200308"},
                                           Case{"200412"}, Case{"200801"}, Case{"201212"},
                                           Case{"201301"}, Case{"202003"}, Case{"202101"},
                                           Case{"202405"}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.periodo);
                         });

}  // namespace
}  // namespace declaration
