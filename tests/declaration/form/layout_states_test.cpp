// The debt section's layout procedures, each run at every period boundary
// that they or the procedures they call test, from two starting points: the
// designed form with the rectification question unanswered, and the form as
// the tallest layout (July 2007) leaves it with the rectification answered
// No. What each run leaves in the control table and the boxes is kept in
// golden/layout_states.txt as its difference from the designed form;
// KORVA_UPDATE_GOLDEN=1 writes the file again.
#include <QFile>
#include <map>
#include <type_traits>

#include "tests/declaration/form/form_fixture.h"

namespace declaration::testing {
namespace {

// Every period boundary of MoverPosInicial, DeterNueva, DeterNuevaPercepciones,
// DeterNuevaCredito, Determinacion2006 and the MoverSaldoTributo rows, with
// the months 2, 3 and 4 on both sides of March 2005.
const char* const kPeriods[] = {"200209", "200210", "200211", "200303", "200304", "200410",
                                "200411", "200502", "200503", "200504", "200602", "200706",
                                "200707", "200802", "202002", "202003"};

struct Procedure {
    const char* name;
    void (FormLogic::*run)();
};
const Procedure kProcedures[] = {
    {"MoverPosInicial", &FormLogic::MoverPosInicial},
    {"DeterAntigua", &FormLogic::DeterAntigua},
    {"DeterNueva", &FormLogic::DeterNueva},
    {"DeterNuevaSinRet", &FormLogic::DeterNuevaSinRet},
    {"DeterNuevaPercepciones", &FormLogic::DeterNuevaPercepciones},
    {"DeterNuevaCredito", &FormLogic::DeterNuevaCredito},
    {"Determinacion2006", &FormLogic::Determinacion2006},
};

QString yesNo(bool b) {
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

QString colour(std::optional<Background> b) {
    if (!b) return QStringLiteral("as designed");
    switch (*b) {
        case Background::White:
            return QStringLiteral("white");
        case Background::ButtonFace:
            return QStringLiteral("button face");
        case Background::Cyan:
            return QStringLiteral("cyan");
    }
    return {};
}

QString twips(std::optional<int> v) {
    return v ? QString::number(*v) : QStringLiteral("as designed");
}

QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The fields in which `is` differs from `was`, "field=value" each: a
// control's (ControlState) or a box's (Box).
template <typename State>
QStringList changes(const State& was, const State& is) {
    constexpr bool control = std::is_same_v<State, ControlState>;
    QStringList out;
    auto add = [&out](bool differs, const char* field, const QString& value) {
        if (differs) out << QLatin1String(field) + QLatin1Char('=') + value;
    };
    add(was.enabled != is.enabled, "enabled", yesNo(is.enabled));
    add(was.visible != is.visible, "visible", yesNo(is.visible));
    add(was.locked != is.locked, "locked", yesNo(is.locked));
    if constexpr (control) add(was.caption != is.caption, "caption", quoted(is.caption));
    add(was.text != is.text, "text", quoted(is.text));
    add(was.background != is.background, "background", colour(is.background));
    if constexpr (control) {
        add(was.helpId != is.helpId, "help", QString::number(is.helpId));
        add(was.left != is.left, "left", twips(is.left));
        add(was.top != is.top, "top", twips(is.top));
        add(was.width != is.width, "width", twips(is.width));
        add(was.height != is.height, "height", twips(is.height));
    }
    return out;
}

// The form's controls and boxes at one moment.
struct Snapshot {
    std::map<QString, ControlState> controls;
    std::map<int, Box> boxes;

    static Snapshot of(const DeclarationModel& m) {
        Snapshot s;
        for (const QString& name : m.controls.names()) s.controls[name] = m.controls.get(name);
        for (int n : kBoxNumbers) s.boxes[n] = m.box(n);
        return s;
    }

    // One line per control or box that differs from `design`, controls by
    // name, then boxes by number.
    QStringList differencesFrom(const Snapshot& design) const {
        static const ControlState defaults;
        QStringList lines;
        std::map<QString, bool> names;
        for (const auto& [name, state] : design.controls) names[name] = true;
        for (const auto& [name, state] : controls) names[name] = true;
        for (const auto& [name, unused] : names) {
            auto was = design.controls.find(name);
            auto is = controls.find(name);
            const QStringList c = changes(was == design.controls.end() ? defaults : was->second,
                                          is == controls.end() ? defaults : is->second);
            if (!c.isEmpty()) lines << name.leftJustified(24) + c.join(QLatin1Char(' '));
        }
        for (const auto& [n, box] : boxes) {
            const QStringList c = changes(design.boxes.at(n), box);
            if (!c.isEmpty())
                lines << QStringLiteral("box %1").arg(n).leftJustified(24) +
                             c.join(QLatin1Char(' '));
        }
        return lines;
    }
};

class LayoutStatesTest : public FormTest {
public:
    enum class Start { Design, Tallest };

    // What one procedure leaves at one period from a starting point: its
    // differences from the designed form and the messages it shows.
    QStringList run(const Procedure& p, Start start, const QString& periodo) {
        messages.clear();
        make();
        const Snapshot design = Snapshot::of(*model);
        gbHistorico = false;
        if (start == Start::Tallest) {
            model->answers.OptRectifica.setValue(No, true);
            gsPeriodo = QStringLiteral("200707");
            logic->DeterNuevaCredito();
            logic->Determinacion2006();
            for (int n : {168, 176, 318, 328}) model->setText(n, QStringLiteral("7"));
        }
        gsPeriodo = periodo;
        (logic.get()->*p.run)();
        QStringList lines = Snapshot::of(*model).differencesFrom(design);
        for (const testsupport::ShownBox& b : messages.shown())
            lines << QStringLiteral("message ") + quoted(b.prompt);
        return lines;
    }

    // Every procedure at every period from both starts; the periods that
    // leave the same states share one entry.
    QStringList record() {
        QStringList out = {
            QStringLiteral("# What each debt layout procedure leaves: the controls and boxes that "
                           "differ from the designed form."),
            QStringLiteral("# \"== procedure, start\", then \"-- periods\" that leave the same "
                           "states and a line per control or box."),
            QString()};
        const struct {
            Start start;
            const char* title;
        } starts[] = {
            {Start::Design, "from the designed form"},
            {Start::Tallest,
             "from the July 2007 layout, IGV rectified no, boxes 168 176 318 328 = 7"},
        };
        for (const Procedure& p : kProcedures) {
            for (const auto& s : starts) {
                std::vector<std::pair<QStringList, QStringList>> groups;  // periods, states
                for (const char* per : kPeriods) {
                    const QStringList states = run(p, s.start, QString::fromLatin1(per));
                    auto same = std::find_if(groups.begin(), groups.end(),
                                             [&](const auto& g) { return g.second == states; });
                    if (same == groups.end())
                        groups.push_back({{QString::fromLatin1(per)}, states});
                    else
                        same->first << QString::fromLatin1(per);
                }
                out << QStringLiteral("== %1, %2")
                           .arg(QLatin1String(p.name), QLatin1String(s.title));
                for (const auto& [periods, states] : groups) {
                    out << QStringLiteral("-- ") + periods.join(QLatin1Char(' '));
                    for (const QString& line : states) out << QStringLiteral("   ") + line;
                }
                out << QString();
            }
        }
        return out;
    }
};

TEST_F(LayoutStatesTest, EachProcedureLeavesTheRecordedStatesAtEveryPeriodBoundary) {
    const QString text = record().join(QLatin1Char('\n'));
    const QString path = qEnvironmentVariable("KORVA_SOURCE") +
                         QStringLiteral("/tests/declaration/form/golden/layout_states.txt");
    QFile file(path);
    if (qEnvironmentVariableIsSet("KORVA_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QStringList actual = text.split(QLatin1Char('\n'));
    // The first line that differs, under the entry it belongs to.
    QString entry, periods;
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const QString want = expected.value(i), got = actual.value(i);
        if (want != got) {
            ADD_FAILURE() << "line " << i + 1 << " of " << path.toStdString() << "\n"
                          << entry.toStdString() << "\n"
                          << periods.toStdString() << "\nexpected: " << want.toStdString()
                          << "\n  actual: " << got.toStdString();
            return;
        }
        if (want.startsWith(QLatin1String("=="))) entry = want;
        if (want.startsWith(QLatin1String("--"))) periods = want;
    }
}

}  // namespace
}  // namespace declaration::testing
