#include "receipts/ui/bound_edit.h"

#include <QSignalBlocker>

namespace receipts::ui {

BoundEdit::BoundEdit(QWidget* parent) : FilteredEdit(parent) {}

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

}  // namespace receipts::ui
