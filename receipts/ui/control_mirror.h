// Places the controls of a window at their design positions (twips) and
// shows a model's control states on them: visible, enabled, position
// changes, and the texts and captions the model writes.
#pragma once

#include <QSize>
#include <QString>
#include <map>

#include "declaration/control_states.h"

class QWidget;

namespace receipts::ui {

// Twips to pixels for these windows: the design positions were laid out for
// a narrower system font, so they are widened by a fixed factor.
int tw(int twips);
// The client size of a window: its design size (twips, borders and caption
// left out) or more, so that every shown control fits.
QSize fittedSize(const QWidget* window, int widthTwips, int heightTwips);

class ControlMirror {
public:
    enum class Kind {
        Static,        // a label or frame whose caption is the design's
        ModelCaption,  // a label whose caption the model writes
        ModelText,     // a label that shows the model's text
        Edit,          // a BoundEdit: text, enabled, background
        DisplayOnly,   // a BoundEdit the program alone fills
        Other,         // position, visible and enabled only
    };
    void add(const QString& name, QWidget* widget, Kind kind, int left, int top, int width = -1,
             int height = -1);
    QWidget* widget(const QString& name) const;
    void apply(const declaration::ControlStates& states) const;

private:
    struct Item {
        QWidget* widget;
        Kind kind;
        int left, top, width, height;
    };
    std::map<QString, Item> items_;
};

}  // namespace receipts::ui
