// What Grabar stores of the boxes, told from what the form shows alone: the
// boxes some page shows and the texts they show, read as the window reads
// them, against the box rows Grabar stored.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cmath>
#include <map>
#include <string>

#include "declaration/boxes/box_array.h"
#include "declaration/form/form_logic.h"

namespace declaration::testing {

// The row a box's shown text writes, by the printed declaration's rule:
// none for an empty box; the percentage (315) and the coefficients (173,
// 380) as shown; the area (516) with two decimals; any other amount in
// whole units (half away from zero) without separators, negative where it
// shows in parentheses.
inline QString rowOfShownText(int box, const QString& shown) {
    QString t = shown.trimmed();
    if (t.isEmpty()) return {};
    if (box == 173 || box == 315 || box == 380) return t;
    const bool parentheses = t.startsWith(u'(') && t.endsWith(u')');
    if (parentheses) t = t.mid(1, t.size() - 2);
    t.remove(u',');
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok) return shown;  // no amount: shown as it stands, so it differs
    if (parentheses) v = -v;
    if (box == 516) return QString::number(v, 'f', 2);
    return QString::number(std::llround(v));
}

// Every box of the form's list of saved boxes (and box 315, saved with the
// answers), by its three-digit number: the row its shown text writes, ""
// (no row) where no page shows it. `shown`: the boxes some page shows,
// with their texts.
inline std::map<QString, QString> rowsAsShown(const std::map<int, QString>& shown) {
    std::map<QString, QString> rows;
    auto add = [&](int n) {
        const auto it = shown.find(n);
        rows[QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'))] =
            it == shown.end() ? QString() : rowOfShownText(n, it->second);
    };
    for (int n : kACasillas) add(n);
    add(315);
    return rows;
}

// The boxes whose row is not what the form showed ("" when every one is).
inline std::string storedOtherwiseThanShown(const std::map<QString, QString>& shown,
                                            const std::map<QString, QString>& rows) {
    QStringList out;
    for (const auto& [box, value] : shown) {
        const auto it = rows.find(box);
        const QString row = it == rows.end() ? QString() : it->second;
        if (row != value) out << QStringLiteral("%1 shown '%2', row '%3'").arg(box, value, row);
    }
    return out.join(QStringLiteral("; ")).toStdString();
}

// The boxes the pages of the form show, with the texts the window binds
// to them: each tab that can be brought to the front is (its handler
// lays it out), from the debt section, at each place of its scroll bar,
// back to the IGV tab; a box shows where it, and every frame the window
// puts around it, is visible, and the IGV tab's sub-tab that holds it is
// open. The boxes and the other controls are then
// put back as they stood (a tab's handler may compute), so the texts are
// those the form shows as it stands.
inline std::map<int, QString> shownOnThePages(FormLogic& logic) {
    DeclarationModel& m = logic.model();
    const std::vector<Box> boxes = m.boxStates();
    const std::map<QString, ControlState> controls = m.controls.states();
    auto visible = [&m, &logic](int n) {
        const BoxPlace place = placeOf(n);
        if (place.tab != logic.tab1() || !m.box(n).visible) return false;
        if (place.subTab >= 0 && !m.controls.get(tabName("SSTab2", place.subTab)).enabled)
            return false;
        for (QString f = place.frame ? QLatin1String(place.frame) : QString(); !f.isEmpty();
             f = parentFrame(f))
            if (!m.controls.get(f).visible) return false;
        return true;
    };
    std::map<int, bool> seen;
    auto look = [&] {
        for (int n : kBoxNumbers)
            if (visible(n)) seen[n] = true;
    };
    for (int tab = 7; tab >= 1; --tab) {
        const ControlState& t = m.controls.get(tabName("SSTab1", tab));
        if (!t.enabled || !t.visible) continue;
        logic.selectTab(TabStrip::SSTab1, tab);
        if (logic.tab1() != tab) continue;  // a check of the tab left held it back
        if (tab != 7) {
            look();
            continue;
        }
        for (int h = 1; h <= 4; ++h) {
            logic.HScroll1_Change(h);
            look();
        }
    }
    m.restoreBoxes(boxes);
    m.controls.restore(controls, {});
    std::map<int, QString> shown;
    for (const auto& [n, yes] : seen) shown[n] = m.text(n);
    return shown;
}

// The paragraph of the opening's message that names each box.
enum class Cause { Answers, Rules, Layout, Computed };
inline std::map<int, Cause> causesNamed(const QString& prompt) {
    static const QRegularExpression casilla(QStringLiteral("^Casilla (\\d+):"));
    std::map<int, Cause> named;
    Cause cause = Cause::Computed;
    for (const QString& line : prompt.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Las respuestas")))
            cause = Cause::Answers;
        else if (line.startsWith(QStringLiteral("Las reglas del período")))
            cause = Cause::Rules;
        else if (line.startsWith(QStringLiteral("El período o el régimen")))
            cause = Cause::Layout;
        else if (line.startsWith(QStringLiteral("Al abrir")) ||
                 line.startsWith(QStringLiteral("Con esos cambios")))
            cause = Cause::Computed;
        else if (const auto m = casilla.match(line); m.hasMatch())
            named[m.captured(1).toInt()] = cause;
    }
    return named;
}

}  // namespace declaration::testing
