// Walks over a window with the keyboard: every grid can be left with Tab,
// every button is pressed by Enter.
#pragma once

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace testsupport {

inline QString widgetName(const QWidget* widget) {
    if (!widget->objectName().isEmpty()) return widget->objectName();
    const QString text = widget->property("text").toString();
    if (!text.isEmpty()) return text;
    return QStringLiteral("%1 at %2,%3")
        .arg(QLatin1String(widget->metaObject()->className()))
        .arg(widget->x())
        .arg(widget->y());
}

// The cell where Tab (last) or Shift+Tab (first) leaves the grid.
inline QModelIndex edgeCell(const QTableView* grid, bool last) {
    const QAbstractItemModel* model = grid->model();
    if (!model || model->rowCount() == 0) return {};
    const QHeaderView* header = grid->horizontalHeader();
    for (int i = 0; i < header->count(); ++i) {
        const int column = header->logicalIndex(last ? header->count() - 1 - i : i);
        if (!header->isSectionHidden(column))
            return model->index(last ? model->rowCount() - 1 : 0, column);
    }
    return {};
}

// For every grid that shows in the window, with the rows it has: Tab from
// its last cell, Shift+Tab from its first, Ctrl+Tab from its first and
// Ctrl+Shift+Tab from its last move the focus out of it. Lists each move
// that keeps the focus in the grid.
inline QStringList gridsKeepingTheFocus(QWidget* window) {
    struct Move {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool fromLast;
    };
    const Move moves[] = {{"Tab", Qt::NoModifier, true},
                          {"Shift+Tab", Qt::ShiftModifier, false},
                          {"Ctrl+Tab", Qt::ControlModifier, false},
                          {"Ctrl+Shift+Tab", Qt::ControlModifier | Qt::ShiftModifier, true}};
    QStringList faults;
    for (QTableView* grid : window->findChildren<QTableView*>()) {
        if (!grid->isVisibleTo(window) || !grid->isEnabled() ||
            !(grid->focusPolicy() & Qt::TabFocus))
            continue;
        for (const Move& move : moves) {
            grid->setFocus(Qt::TabFocusReason);
            if (!grid->hasFocus()) {
                faults << QStringLiteral("%1: takes no focus").arg(widgetName(grid));
                break;
            }
            // After the focus: leaving a field may redraw the grid.
            const QModelIndex cell = edgeCell(grid, move.fromLast);
            if (cell.isValid()) grid->setCurrentIndex(cell);
            QTest::keyClick(grid, Qt::Key_Tab, move.modifiers);
            const QWidget* focus = QApplication::focusWidget();
            if (!focus || focus == grid || grid->isAncestorOf(focus))
                faults << QStringLiteral("%1 (%2 rows): %3 stays in it")
                              .arg(widgetName(grid))
                              .arg(grid->model() ? grid->model()->rowCount() : 0)
                              .arg(QLatin1String(move.name));
        }
    }
    return faults;
}

// Enter on every button that shows and is enabled must press it. What the
// buttons do is disconnected first: the walk presses every one of them.
inline QStringList buttonsDeafToEnter(QWidget* window) {
    QStringList faults;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(window) || !button->isEnabled()) continue;
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
        QSignalSpy pressed(button, &QAbstractButton::clicked);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            pressed.clear();
            QTest::keyClick(button, key,
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            if (pressed.isEmpty())
                faults << QStringLiteral("%1: %2 does not press it")
                              .arg(widgetName(button), key == Qt::Key_Enter
                                                           ? QStringLiteral("keypad Enter")
                                                           : QStringLiteral("Enter"));
        }
    }
    return faults;
}

// Shows the window, makes it the active one and walks it: its grids, then
// its buttons (which the walk disconnects). Lists what fails.
inline QStringList keyboardFaults(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    return gridsKeepingTheFocus(window) + buttonsDeafToEnter(window);
}

}  // namespace testsupport
