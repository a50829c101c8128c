#include "core/ui/keyboard_moves.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

namespace {

// The focus chain's own step, which a widget keeps to itself.
struct FocusStep : QWidget {
    using QWidget::focusNextPrevChild;
};

// The logical index of the first or last section that shows, -1 for none.
int edgeSection(const QHeaderView* header, bool last) {
    const int n = header->count();
    for (int i = 0; i < n; ++i) {
        const int logical = header->logicalIndex(last ? n - 1 - i : i);
        if (!header->isSectionHidden(logical)) return logical;
    }
    return -1;
}

// The event as a press of one of the two keys, or null.
const QKeyEvent* pressOf(const QEvent* event, Qt::Key one, Qt::Key other) {
    if (event->type() != QEvent::KeyPress) return nullptr;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == one || key->key() == other ? key : nullptr;
}

// Whether Tab (forward) or Shift+Tab has no further cell to go to.
bool atEdge(const QTableView* grid, bool forward) {
    const int row = edgeSection(grid->verticalHeader(), forward);
    const int column = edgeSection(grid->horizontalHeader(), forward);
    if (row < 0 || column < 0) return true;
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid()) return !forward;  // Tab enters the first cell
    return current.row() == row && current.column() == column;
}

class GridTabFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QKeyEvent* key = pressOf(event, Qt::Key_Tab, Qt::Key_Backtab);
        if (!key) return false;
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (mods & (Qt::AltModifier | Qt::MetaModifier)) return false;
        const bool forward = key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
        auto* grid = static_cast<QTableView*>(watched);
        if (!(mods & Qt::ControlModifier) && grid->tabKeyNavigation() && !atEdge(grid, forward))
            return false;  // the grid moves to its next cell
        // The step the grid's parent takes, past the grid's own cells.
        bool (QWidget::*step)(bool) = &FocusStep::focusNextPrevChild;
        if (QWidget* parent = grid->parentWidget()) (parent->*step)(forward);
        return true;
    }
};

class EnterPressFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QKeyEvent* key = pressOf(event, Qt::Key_Return, Qt::Key_Enter);
        if (!key || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        // A held key presses once: a save or a deletion is not repeated.
        if (!key->isAutoRepeat()) static_cast<QPushButton*>(watched)->click();
        return true;
    }
};

}  // namespace

void letTabLeaveGrid(QTableView* grid) {
    grid->installEventFilter(new GridTabFilter(grid));
}

void pressButtonsOnEnter(QWidget* widget) {
    for (QPushButton* button : widget->findChildren<QPushButton*>())
        button->installEventFilter(new EnterPressFilter(button));
}
