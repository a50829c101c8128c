// The ways a text reaches a field in one piece, sent as the user's actions
// would send them, and a walk over every filtered field of a window.
#pragma once

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "core/ui/filtered_edit.h"

namespace testsupport {

enum class Paste { CtrlV, ShiftInsert, ContextMenu, MiddleButton, Drop, InputMethod };

inline QList<Paste> pasteRoutes() {
    return {Paste::CtrlV,        Paste::ShiftInsert, Paste::ContextMenu,
            Paste::MiddleButton, Paste::Drop,        Paste::InputMethod};
}

inline const char* routeName(Paste route) {
    switch (route) {
        case Paste::CtrlV:
            return "Ctrl+V";
        case Paste::ShiftInsert:
            return "Shift+Insert";
        case Paste::ContextMenu:
            return "context menu";
        case Paste::MiddleButton:
            return "middle button";
        case Paste::Drop:
            return "drop";
        case Paste::InputMethod:
            return "input method";
    }
    return "";
}

// Sends `text` to the field by one route, at the cursor; false when the
// field or the platform has no such route (no context menu, no selection).
inline bool paste(QLineEdit* field, Paste route, const QString& text) {
    QClipboard* clipboard = QApplication::clipboard();
    switch (route) {
        case Paste::CtrlV:
            clipboard->setText(text);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            return true;
        case Paste::ShiftInsert:
            clipboard->setText(text);
            QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
            return true;
        case Paste::ContextMenu: {
            if (field->contextMenuPolicy() != Qt::DefaultContextMenu) return false;
            clipboard->setText(text);
            const QPoint at = field->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
            QApplication::sendEvent(field, &event);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return false;
            for (QAction* action : menu->actions())
                if (action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste"))
                    action->trigger();
            menu->close();
            return true;
        }
        case Paste::MiddleButton:
            if (!clipboard->supportsSelection()) return false;
            clipboard->setText(text, QClipboard::Selection);
            QTest::mouseClick(field, Qt::MiddleButton);
            return true;
        case Paste::Drop: {
            QMimeData data;
            data.setText(text);
            // At the cursor: the first point that puts the cursor there.
            int x = 0;
            while (x < field->width() - 1 && field->cursorPositionAt(QPoint(
                                                 x, field->height() / 2)) < field->cursorPosition())
                ++x;
            const QPointF at(x, field->height() / 2.0);
            QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // The application delivers a drop only during a drag of its
            // own: the field gets it as its window would hand it over.
            static_cast<QObject*>(field)->event(&event);
            return true;
        }
        case Paste::InputMethod: {
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(field, &event);
            return true;
        }
    }
    return false;
}

// The fields of a window that pass their keys to a handler and take text
// now, by object name (or place) for the messages.
inline QList<FilteredEdit*> filteredFields(const QWidget* window) {
    QList<FilteredEdit*> out;
    for (auto* f : window->findChildren<FilteredEdit*>())
        if (f->onKeyPress && f->isEnabled() && f->isVisibleTo(window) && !f->isReadOnly()) out << f;
    return out;
}

inline QString fieldName(const FilteredEdit* field) {
    if (!field->objectName().isEmpty()) return field->objectName();
    return QStringLiteral("field at %1,%2").arg(field->x()).arg(field->y());
}

// Empties a field as the Delete key does (no KeyPress for it).
inline void emptyField(QLineEdit* field) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
}

// For every filtered field of the window and every route: types `text` into
// the emptied field, then pastes it into the emptied field, and lists each
// paste whose result differs from what the keys gave. A paste adds what
// typing adds, or nothing when the keys refuse any of it (when the window
// guards a route by emptying the clipboard, nothing arrives either way).
inline QStringList pastesUnlikeTyping(QWidget* window, const QString& text) {
    QStringList faults;
    for (FilteredEdit* field : filteredFields(window)) {
        for (Paste route : pasteRoutes()) {
            emptyField(field);
            const QString empty = field->modelText();
            QTest::keyClicks(field, text);
            const QString typed = field->modelText();
            emptyField(field);
            if (!paste(field, route, text)) continue;
            const QString pasted = field->modelText();
            const bool guarded = route != Paste::Drop && route != Paste::InputMethod &&
                                 QApplication::clipboard()
                                     ->text(route == Paste::MiddleButton ? QClipboard::Selection
                                                                         : QClipboard::Clipboard)
                                     .isEmpty();
            if (guarded) {
                if (pasted != empty)
                    faults << QStringLiteral("%1 by %2: the clipboard was emptied, yet \"%3\"")
                                  .arg(fieldName(field), QLatin1String(routeName(route)), pasted);
            } else if (pasted != typed && pasted != empty)
                faults << QStringLiteral("%1 by %2: \"%3\" gives \"%4\"; typed: \"%5\"")
                              .arg(fieldName(field), QLatin1String(routeName(route)), text, pasted,
                                   typed);
            else if (pasted != typed && typed.size() == empty.size() + text.size())
                faults << QStringLiteral("%1 by %2: \"%3\" refused; typed: \"%4\"")
                              .arg(fieldName(field), QLatin1String(routeName(route)), text, typed);
        }
    }
    return faults;
}

}  // namespace testsupport
