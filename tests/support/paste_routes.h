// The ways a text reaches a field in one piece, sent as the user's actions
// would send them, and a walk over every field of a window that takes
// typing.
#pragma once

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace testsupport {

// ComposedKey: one key event that carries several characters, as a compose
// sequence or a dead key gives them.
enum class Paste { CtrlV, ShiftInsert, ContextMenu, MiddleButton, Drop, InputMethod, ComposedKey };

inline QList<Paste> pasteRoutes() {
    return {Paste::CtrlV, Paste::ShiftInsert, Paste::ContextMenu, Paste::MiddleButton,
            Paste::Drop,  Paste::InputMethod, Paste::ComposedKey};
}

// The routes that take the text from the clipboard or the selection, which
// a window may empty to guard them.
inline bool fromClipboard(Paste route) {
    return route == Paste::CtrlV || route == Paste::ShiftInsert || route == Paste::ContextMenu ||
           route == Paste::MiddleButton;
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
        case Paste::ComposedKey:
            return "composed key";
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
        case Paste::ComposedKey: {
            QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
            QApplication::sendEvent(field, &event);
            return true;
        }
    }
    return false;
}

// The fields of a window that take typing now: enabled, shown and
// editable. Every one is walked, whatever its class, so that a field whose
// keys are filtered outside the shared field shows by a paste that typing
// would not give.
inline QList<QLineEdit*> filteredFields(const QWidget* window) {
    QList<QLineEdit*> out;
    for (auto* f : window->findChildren<QLineEdit*>())
        if (f->isEnabled() && f->isVisibleTo(window) && !f->isReadOnly()) out << f;
    return out;
}

inline QString fieldName(const QLineEdit* field) {
    if (!field->objectName().isEmpty()) return field->objectName();
    return QStringLiteral("field at %1,%2").arg(field->x()).arg(field->y());
}

// The field's text as its window reads it: a masked one with its blanks.
inline QString shownText(const QLineEdit* field) {
    return field->inputMask().isEmpty() ? field->text() : field->displayText();
}

// Empties a field as the Delete key does (no KeyPress for it); where the
// window swallows Delete, as an edit that empties it.
inline void emptyField(QLineEdit* field) {
    // Clicked into, as a user types there, in its window made active again
    // after a window that a key opened has closed; the handler of the field
    // left may have sent the focus elsewhere on the way.
    if (!field->window()->isActiveWindow()) QApplication::setActiveWindow(field->window());
    for (int i = 0; i < 2 && !field->hasFocus(); ++i) field->setFocus(Qt::MouseFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    if (field->text().isEmpty()) return;
    field->clear();
    emit field->textEdited(field->text());
}

// Types `text` into the field; returns what the keys made of it, the text
// of its last edit, before the window shows it in its own form (a box that
// puts a negative amount in parentheses).
inline QString typeKeys(QLineEdit* field, const QString& text) {
    QString edited = shownText(field);
    // The edit's own text: the window's handler of the same edit may have
    // written the field again by the time a later slot reads it.
    const auto connection =
        QObject::connect(field, &QLineEdit::textEdited, field, [&edited, field](const QString& t) {
            edited = field->inputMask().isEmpty() ? t : field->displayText();
        });
    QTest::keyClicks(field, text);
    QObject::disconnect(connection);
    return edited;
}

// Whether the keys put `text` into the emptied field as they were typed (a
// change of case aside): the text itself after what was there, or in a
// mask its characters in the blanks one after the other, stepping only
// over the separators.
inline bool typedWhole(const QLineEdit* field, const QString& empty, const QString& keys,
                       const QString& text) {
    if (field->inputMask().isEmpty()) return keys.compare(empty + text, Qt::CaseInsensitive) == 0;
    const QString mask = field->inputMask();
    const int semicolon = mask.lastIndexOf(QLatin1Char(';'));
    const QChar blank =
        semicolon >= 0 && semicolon + 1 < mask.size() ? mask.at(semicolon + 1) : QLatin1Char(' ');
    QString filled, wanted;
    for (int i = 0; i < keys.size() && i < empty.size(); ++i)
        if (empty.at(i) == blank) filled += keys.at(i);
    for (const QChar c : text)
        if (!empty.contains(c) || c == blank) wanted += c;
    if (!filled.startsWith(wanted, Qt::CaseInsensitive)) return false;
    for (const QChar c : filled.mid(wanted.size()))
        if (c != blank) return false;
    return true;
}

// For every field of the window that takes typing: types `text` into the
// emptied field, then pastes it by every route into the emptied field, and
// lists each paste that is not what it should be. When the keys took the
// whole text as typed, the paste gives what they gave; when they refused,
// changed or cut any of it, the paste leaves the field empty. Where the
// window guards a route by emptying the clipboard, nothing arrives either.
inline QStringList pastesUnlikeTyping(QWidget* window, const QString& text) {
    QStringList faults;
    for (QLineEdit* field : filteredFields(window)) {
        emptyField(field);
        const QString empty = shownText(field);
        const QString keys = typeKeys(field, text);
        const QString typed = shownText(field);
        const bool whole = typedWhole(field, empty, keys, text);
        const QString name = fieldName(field);
        for (Paste route : pasteRoutes()) {
            emptyField(field);
            if (!paste(field, route, text)) continue;
            const QString pasted = shownText(field);
            const bool guarded = fromClipboard(route) &&
                                 QApplication::clipboard()
                                     ->text(route == Paste::MiddleButton ? QClipboard::Selection
                                                                         : QClipboard::Clipboard)
                                     .isEmpty();
            if (guarded) {
                if (pasted != empty)
                    faults << QStringLiteral("%1 by %2: the clipboard was emptied, yet \"%3\"")
                                  .arg(name, QLatin1String(routeName(route)), pasted);
            } else if (whole) {
                if (pasted != typed)
                    faults << QStringLiteral("%1 by %2: \"%3\" gives \"%4\"; typed: \"%5\"")
                                  .arg(name, QLatin1String(routeName(route)), text, pasted, typed);
            } else if (pasted != empty) {
                faults << QStringLiteral(
                              "%1 by %2: \"%3\" gives \"%4\"; the keys give \"%5\", so the "
                              "paste should leave the field as it was")
                              .arg(name, QLatin1String(routeName(route)), text, pasted, typed);
            }
        }
    }
    return faults;
}

// Types `text` a character at a time, each key carrying its character, as
// a keyboard layout or an input method with such characters sends them
// (QTest::keyClicks sends Latin-1 only).
inline void typeCharacters(QWidget* field, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Digits that are no 0 to 9: full-width, Arabic-Indic and superscript.
inline QString otherDigits() {
    return QStringLiteral("\uFF10\uFF11\u0662\u00B3");
}

// For every masked field of the window that takes typing: the digits of
// otherDigits() typed into the emptied field, then pasted by every route;
// lists each way that put any of them in.
inline QStringList otherDigitsTaken(QWidget* window) {
    QStringList faults;
    for (QLineEdit* field : filteredFields(window)) {
        if (field->inputMask().isEmpty()) continue;
        const QString name = fieldName(field);
        emptyField(field);
        const QString empty = shownText(field);
        typeCharacters(field, otherDigits());
        if (shownText(field) != empty)
            faults << QStringLiteral("%1 typed: \"%2\"").arg(name, shownText(field));
        for (Paste route : pasteRoutes()) {
            emptyField(field);
            if (!paste(field, route, otherDigits())) continue;
            if (shownText(field) != empty)
                faults << QStringLiteral("%1 by %2: \"%3\"")
                              .arg(name, QLatin1String(routeName(route)), shownText(field));
        }
    }
    return faults;
}

// Texts that tell the fields' rules apart: a sign, letters, separators and
// points, a name, a period and a date (whole, partly wrong, or skipping a
// blank), and runs of digits past the widths the fields have.
inline QStringList pasteProbes() {
    return {QStringLiteral("-5x"),
            QStringLiteral("5%"),
            QStringLiteral("1,500"),
            QStringLiteral("a.1"),
            QStringLiteral("12.5"),
            QStringLiteral("7"),
            QStringLiteral("perez"),
            QStringLiteral("12/2024"),
            QStringLiteral("ab/2024"),
            QStringLiteral("12a"),
            QStringLiteral("1/2024"),
            QStringLiteral("1234567890123"),
            QStringLiteral("1234567890123456789012345")};
}

// The walk with every probe.
inline QStringList pastesUnlikeTyping(QWidget* window) {
    QStringList faults;
    for (const QString& probe : pasteProbes()) faults << pastesUnlikeTyping(window, probe);
    return faults;
}

}  // namespace testsupport
