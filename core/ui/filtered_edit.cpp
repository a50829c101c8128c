#include "core/ui/filtered_edit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>

#include "core/ui/focus_moves.h"

namespace {

int vbKeyCode(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Menu:
            return 93;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Backspace:
            return 8;
        default:
            return qtKey < 0x100 ? qtKey : 0;
    }
}

int vbShift(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// Whether QLineEdit would insert the key's text: the same test as its own,
// so that no key types into the field without passing KeyPress.
bool typesText(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty()) return false;
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format) return true;
    if (event->modifiers() == Qt::ControlModifier ||
        event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c.isHighSurrogate();
}

// The mask's digit places take whatever Unicode counts as a number (full-
// width, Arabic-Indic or superscript digits); the masks of these windows
// mean 0 to 9, and a date or a period of other digits is no date.
bool digitOtherThanAscii(int key) {
    return key > 0 && key <= 0xFFFF && QChar(char16_t(key)).isNumber() && (key < '0' || key > '9');
}

// A key that the handler changed into another character: a paste would
// store what the user did not paste. Only a change of case is the same key.
bool changedKey(QChar pasted, int key) {
    return key <= 0 || key > 0xFFFF || QChar(char16_t(key)).toCaseFolded() != pasted.toCaseFolded();
}

}  // namespace

FilteredEdit::FilteredEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (onEdited) onEdited(modelText());
    });
}

QString FilteredEdit::modelText() const {
    return inputMask().isEmpty() ? text() : displayText();
}

bool FilteredEdit::insertTyped(QString text) {
    if (isReadOnly()) return false;
    // A line or a cell copied elsewhere brings its line end along.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return false;
    // What the field has no room for, or what its mask would take only in
    // part, is refused before any key reaches the handler.
    if (inputMask().isEmpty()) {
        if (this->text().size() - selectedText().size() + text.size() > room()) return false;
    } else if (!maskTakesWhole(text)) {
        return false;
    }
    // One key after the other, so that the handler sees the text grow as it
    // would under typing; at the first key refused or changed into another
    // character the field and its model go back to where they were.
    const QString before = modelText();
    const int cursor = cursorPosition();
    const int selectionStart = this->selectionStart();
    const int selectionLength = selectedText().size();
    const QPointer<FilteredEdit> self(this);
    for (const QChar c : text) {
        int key = c.unicode();
        if (onKeyPress) onKeyPress(key);
        if (!self) return false;  // the handler closed the window
        if (changedKey(c, key)) {
            if (modelText() != before) {
                restore(before);
                if (onEdited) onEdited(modelText());
            }
            if (selectionLength > 0)
                setSelection(selectionStart, selectionLength);
            else
                setCursorPosition(cursor);
            return false;
        }
        insert(QString(QChar(key)));
    }
    return true;
}

void FilteredEdit::restore(const QString& shown) {
    if (inputMask().isEmpty()) {
        setText(shown);
        return;
    }
    // Each character back in its own place, so that a blank left inside
    // the mask stays where it was.
    clear();
    for (int i = 0; i < shown.size(); ++i) {
        setCursorPosition(i);
        insert(QString(shown.at(i)));
    }
}

int FilteredEdit::room() const {
    const int limit = typingLimitNow();
    return limit > 0 ? std::min(limit, maxLength()) : maxLength();
}

bool FilteredEdit::maskTakesWhole(const QString& text) const {
    // The mask's empty face tells its separators from its blanks; a probe
    // of the same mask says whether a character fills a blank, as typing
    // there would.
    const QString mask = inputMask();
    const int semicolon = mask.lastIndexOf(QLatin1Char(';'));
    const QChar blank =
        semicolon >= 0 && semicolon + 1 < mask.size() ? mask.at(semicolon + 1) : QLatin1Char(' ');
    QLineEdit probe;
    probe.setInputMask(mask);
    const QString face = probe.displayText();
    const auto separator = [&](int i) { return face.at(i) != blank; };
    int at = hasSelectedText() ? this->selectionStart() : cursorPosition();
    bool separatorTyped = false;
    for (const QChar c : text) {
        if (at < face.size() && separator(at) && c == face.at(at)) {
            ++at;
            separatorTyped = true;
            continue;
        }
        // The field steps over the separator after a filled blank: typed
        // there, the separator is taken once.
        if (!separatorTyped && at > 0 && at <= face.size() && separator(at - 1) &&
            c == face.at(at - 1)) {
            separatorTyped = true;
            continue;
        }
        while (at < face.size() && separator(at)) ++at;
        if (at >= face.size() || digitOtherThanAscii(c.unicode())) return false;
        probe.clear();
        probe.setCursorPosition(at);
        probe.insert(QString(c));
        if (probe.displayText().at(at) == blank) return false;
        ++at;
        separatorTyped = false;
    }
    return true;
}

void FilteredEdit::pasteFrom(int clipboardMode) {
    insertTyped(QGuiApplication::clipboard()->text(static_cast<QClipboard::Mode>(clipboardMode)));
}

void FilteredEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (focusMovedInWindow(event) && onGotFocus) onGotFocus();
}

void FilteredEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (focusMovedInWindow(event) && onLostFocus) onLostFocus();
}

void FilteredEdit::keyPressEvent(QKeyEvent* event) {
    if (onKeyDown) onKeyDown(vbKeyCode(event->key()), vbShift(event->modifiers()));
    if (event->matches(QKeySequence::Paste)) {
        pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    int ascii = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ascii = 13;
    } else if (event->key() == Qt::Key_Backspace) {
        ascii = 8;
    } else if (typesText(event)) {
        if (event->text().size() != 1) {
            // A composed sequence: typed as one piece.
            insertTyped(event->text());
            event->accept();
            return;
        }
        ascii = event->text().front().unicode();
    }
    if (ascii == 0) {
        // Keys that type nothing: moving, Tab, Delete, the editing keys.
        if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
            event->ignore();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int typed = ascii;
    if (onKeyPress) onKeyPress(ascii);
    if (ascii == 0 || ascii == 13) return;
    if (ascii == 8) {
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QLineEdit::keyPressEvent(typed == 8 ? event : &backspace);
        return;
    }
    if (isReadOnly()) return;
    // Refused as the mask refuses a letter.
    if (!inputMask().isEmpty() && digitOtherThanAscii(ascii)) return;
    const int limit = typingLimitNow();
    if (inputMask().isEmpty() && limit > 0 && text().size() - selectedText().size() >= limit)
        return;
    if (ascii == typed) {
        QLineEdit::keyPressEvent(event);
    } else {
        QKeyEvent replaced(QEvent::KeyPress, event->key(), event->modifiers(),
                           QString(QChar(ascii)));
        QLineEdit::keyPressEvent(&replaced);
    }
}

void FilteredEdit::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown) onMouseDown(event->button() == Qt::RightButton ? 2 : 1);
    QLineEdit::mousePressEvent(event);
}

void FilteredEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection where the system has one.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly()) {
            deselect();
            pasteFrom(QClipboard::Selection);
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void FilteredEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    if (!menu) return;
    for (QAction* paste : menu->actions()) {
        if (paste->text().section(QLatin1Char('\t'), 0, 0) != QLineEdit::tr("&Paste")) continue;
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void FilteredEdit::dropEvent(QDropEvent* event) {
    // Text moved inside the field is the field's own.
    if (event->source() == this || !event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // A drop is taken as typing there would be: the field takes the focus
    // first, as a click gives it (its focus handler sets the entry width),
    // and the text goes in at the drop point.
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    if (insertTyped(event->mimeData()->text()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FilteredEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString committed = event->commitString();
    if (committed.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // The composition ends: its text is typed text.
    QInputMethodEvent preedit(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&preedit);
    insertTyped(committed);
}
