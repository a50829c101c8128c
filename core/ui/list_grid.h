// The columns of the lists that choose a declaration: each sized to its
// caption and a typical value, the name taking what the others leave, and
// the grid scrolling sideways when they do not all fit.
#pragma once

#include <QStringList>

class QTableView;

// Sizes each shown column (by its index in the model) to its caption, as
// the header draws it in bold, and to its sample value; the column
// `stretch` takes what is left of the grid's width, never less than its
// caption (-1: none does), and with `stretchWhole` never less than its
// longest value either. A column never gets narrower than its caption:
// when they do not all fit, the grid scrolls sideways.
void fitColumns(QTableView* grid, const QStringList& samples, int stretch,
                bool stretchWhole = false);
