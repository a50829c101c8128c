#include "declaration/widgets/model_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace declaration {

namespace {

// Focus moves caused by another window (a message box, a window switch)
// are no focus change inside the window.
bool insideWindow(Qt::FocusReason reason) {
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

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

}  // namespace

ModelEdit::ModelEdit(QWidget* parent, bool dateMask) : QLineEdit(parent), masked_(dateMask) {
    setContextMenuPolicy(Qt::NoContextMenu);
    if (masked_) setInputMask(QStringLiteral("99/99/9999;_"));
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (onEdited) onEdited(modelText());
    });
}

void ModelEdit::setMask(const QString& mask) {
    masked_ = true;
    setInputMask(mask);
}

QString ModelEdit::modelText() const {
    return masked_ ? displayText() : text();
}

void ModelEdit::mirror(const QString& value, bool enabled, bool locked, bool visible,
                       Background background) {
    QSignalBlocker block(this);
    if (modelText() != value) {
        bool digits = false;
        for (QChar c : value) digits = digits || c.isDigit();
        if (masked_ && !digits)
            clear();
        else
            setText(value);
    }
    setEnabled(enabled);
    setReadOnly(locked);
    setVisible(visible);
    QPalette p = palette();
    p.setColor(QPalette::Base, backgroundColor(background, this));
    setPalette(p);
}

void ModelEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (insideWindow(event->reason()) && onGotFocus) onGotFocus();
}

void ModelEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (insideWindow(event->reason()) && onLostFocus) onLostFocus();
}

void ModelEdit::keyPressEvent(QKeyEvent* event) {
    const int code = vbKeyCode(event->key());
    if (onKeyDown) onKeyDown(code, vbShift(event->modifiers()));
    int ascii = 0;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ascii = 13;
    else if (event->key() == Qt::Key_Backspace)
        ascii = 8;
    else if (!event->text().isEmpty() && event->text().at(0).unicode() >= 32 &&
             event->text().at(0).unicode() < 256 && !(event->modifiers() & Qt::ControlModifier))
        ascii = event->text().at(0).unicode();
    if (ascii == 0) {
        // Keys that type nothing: moving, Tab, Delete, Shift+Insert.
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
    if (isReadOnly()) return;
    if (!masked_ && typingLimit > 0 && text().size() - selectedText().size() >= typingLimit) return;
    if (ascii == typed) {
        QLineEdit::keyPressEvent(event);
    } else {
        insert(QString(QChar(ascii)));
        if (onEdited) onEdited(modelText());
    }
}

void ModelEdit::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown) onMouseDown(event->button() == Qt::RightButton ? 2 : 1);
    QLineEdit::mousePressEvent(event);
}

QColor backgroundColor(Background background, const QWidget* widget) {
    switch (background) {
        case Background::White:
            return Qt::white;
        case Background::Cyan:
            return QColor(0x00, 0xFF, 0xFF);
        case Background::ButtonFace:
        default:
            return widget->palette().color(QPalette::Button);
    }
}

void takeFocusFirst(QWidget* button) {
    if (button && !button->hasFocus()) button->setFocus(Qt::OtherFocusReason);
}

}  // namespace declaration
