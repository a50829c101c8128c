#include "receipts/ui/bound_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace receipts::ui {

namespace {

// Focus moves caused by another window (a message box, a window switch)
// are no focus change inside the window.
bool insideWindow(Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

BoundEdit::BoundEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (onEdited) onEdited(modelText());
    });
}

QString BoundEdit::modelText() const {
    return inputMask().isEmpty() ? text() : displayText();
}

void BoundEdit::mirror(const QString& text, bool enabled, bool visible,
                       std::optional<declaration::Background> background, bool displayOnly) {
    QSignalBlocker block(this);
    if (modelText() != text) {
        if (!inputMask().isEmpty()) {
            // The mask's prompt characters are no text of the box.
            QString plain = text;
            plain.remove(QLatin1Char('_'));
            setText(plain);
        } else {
            setText(text);
        }
    }
    setEnabled(enabled);
    setVisible(visible);
    QPalette p = palette();
    if (displayOnly)
        p.setColor(QPalette::Base, palette().color(QPalette::Mid));
    else if (background == declaration::Background::White)
        p.setColor(QPalette::Base, Qt::white);
    else if (background == declaration::Background::ButtonFace)
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Base));
    // The boxes the program alone fills stay readable; a locked entry box
    // shows its text greyed.
    if (displayOnly)
        p.setColor(QPalette::Disabled, QPalette::Text,
                   palette().color(QPalette::Active, QPalette::Text));
    setPalette(p);
}

void BoundEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (insideWindow(event->reason()) && onGotFocus) onGotFocus();
}

void BoundEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (insideWindow(event->reason()) && onLostFocus) onLostFocus();
}

void BoundEdit::keyPressEvent(QKeyEvent* event) {
    int ascii = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ascii = 13;
    else if (event->key() == Qt::Key_Backspace)
        ascii = 8;
    else if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
             !event->text().isEmpty() && event->text().at(0).unicode() >= 32 &&
             event->text().at(0).unicode() < 256)
        ascii = event->text().at(0).unicode();
    if (ascii == 0) {
        // Keys that type nothing (moving, Tab, Delete) keep their own work.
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
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int limit = typingLimit ? typingLimit() : 0;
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

}  // namespace receipts::ui
