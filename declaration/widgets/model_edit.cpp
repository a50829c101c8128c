/*
 * Copies a model field's text, state and colour into its edit box, and holds the colour lookup and
 * focus helper that go with it.
 */
#include "declaration/widgets/model_edit.h"

#include <QSignalBlocker>

namespace declaration {

ModelEdit::ModelEdit(QWidget* parent, bool dateMask) : FilteredEdit(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
    if (dateMask) setInputMask(QStringLiteral("99/99/9999;_"));
}

void ModelEdit::setMask(const QString& mask) {
    setInputMask(mask);
}

void ModelEdit::mirror(const QString& value, bool enabled, bool locked, bool visible,
                       Background background) {
    // Signals stay blocked until return, so writing the model's value is not announced as an edit.
    QSignalBlocker block(this);
    if (modelText() != value) {
        bool digits = false;
        for (QChar c : value) digits = digits || c.isDigit();
        // With a mask set, a value without digits, such as "__/__/____", empties the field to its
        // blanks; "01/02/2024" is written as text.
        if (!inputMask().isEmpty() && !digits)
            clear();
        else
            setText(value);
    }
    setEnabled(enabled);
    setReadOnly(locked);
    setVisible(visible);
    QPalette p = palette();
    // Only Base changes, so the Button colour backgroundColor reads from this palette survives
    // repeated calls.
    p.setColor(QPalette::Base, backgroundColor(background, this));
    setPalette(p);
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
    // A null button is ignored.
    if (button && !button->hasFocus()) button->setFocus(Qt::OtherFocusReason);
}

}  // namespace declaration
