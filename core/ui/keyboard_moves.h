// How the keyboard moves through the windows: out of a grid with Tab, and
// onto a button with Enter.
#pragma once

class QTableView;
class QWidget;

// Tab moves from cell to cell of the grid and, from its last cell (or in a
// grid without rows), on to the next control; Shift+Tab from its first
// cell to the previous one. Ctrl+Tab and Ctrl+Shift+Tab leave from any
// cell, as they leave Qt's own text views.
void letTabLeaveGrid(QTableView* grid);

// Enter on a focused push button inside `widget` (made so far) presses it,
// as Space does. The buttons keep their autoDefault setting: none becomes
// the dialog's default, so Enter in a field still does what the field's
// rule says.
void pressButtonsOnEnter(QWidget* widget);
