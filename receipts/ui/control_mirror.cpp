/*
 * Keeps a table of named widgets with their design geometry and lays a model's control states over
 * them. A window registers its controls with add, then calls apply after each model change;
 * fittedSize reads the resulting geometry, so it has to run after apply. The table holds plain
 * pointers, so the widgets must live as long as it is used.
 */
#include "receipts/ui/control_mirror.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <cmath>

#include "core/ui/form_helpers.h"
#include "receipts/ui/bound_edit.h"

namespace receipts::ui {

int tw(int twips) {
    return static_cast<int>(std::lround(twipsToPixels(twips) * 1.3));
}

void ControlMirror::add(const QString& name, QWidget* widget, Kind kind, int left, int top,
                        int width, int height) {
    // A repeated name replaces the earlier entry. The apply below lays default states on every
    // control added so far, so the model's states must be applied once all are in.
    items_[name] = {widget, kind, left, top, width, height};
    apply(declaration::ControlStates());
}

QWidget* ControlMirror::widget(const QString& name) const {
    const auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second.widget;
}

void ControlMirror::apply(const declaration::ControlStates& states) const {
    for (const auto& [name, item] : items_) {
        const declaration::ControlState& s = states.get(name);
        QWidget* w = item.widget;
        // A position or size the model has set wins over the design's; coordinates are relative to
        // the widget's parent.
        const int left = s.left.value_or(item.left);
        const int top = s.top.value_or(item.top);
        const int width = s.width.value_or(item.width);
        const int height = s.height.value_or(item.height);
        if (item.kind == Kind::Static || item.kind == Kind::ModelCaption ||
            item.kind == Kind::ModelText) {
            auto* label = qobject_cast<QLabel*>(w);
            // Written even when empty, so the model can blank these labels; the block below skips
            // an empty caption and keeps the design's.
            if (label && item.kind == Kind::ModelCaption) label->setText(s.caption);
            if (label && item.kind == Kind::ModelText) label->setText(s.text);
        }
        if (!s.caption.isEmpty()) {
            if (auto* box = qobject_cast<QGroupBox*>(w)) box->setTitle(s.caption);
            if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(s.caption);
            if (auto* label = qobject_cast<QLabel*>(w); label && item.kind == Kind::Static)
                label->setText(s.caption);
        }
        if (item.kind == Kind::Edit || item.kind == Kind::DisplayOnly) {
            // The cast is unchecked: only a BoundEdit may be added with these two kinds.
            static_cast<BoundEdit*>(w)->mirror(s.text, s.enabled, s.visible, s.background,
                                               item.kind == Kind::DisplayOnly);
        } else {
            w->setEnabled(s.enabled);
            w->setVisible(s.visible);
        }
        const int pw = width >= 0 ? tw(width) : w->sizeHint().width();
        int ph = height >= 0 ? tw(height) : w->sizeHint().height();
        if (height < 0 && qobject_cast<QLabel*>(w)) {
            // A caption stands level with the box beside it.
            ph = std::max(ph, tw(315));
            static_cast<QLabel*>(w)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        w->setGeometry(tw(left), tw(top), pw, ph);
    }
}

}  // namespace receipts::ui

namespace receipts::ui {

QSize fittedSize(const QWidget* window, int widthTwips, int heightTwips) {
    int w = widthTwips, h = heightTwips;
    int width = tw(w), height = tw(h);
    for (const QObject* o : window->children()) {
        const auto* child = qobject_cast<const QWidget*>(o);
        // isHidden tells the child's own state, as apply set it, so this also works before the
        // window is shown.
        if (!child || child->isWindow() || child->isHidden()) continue;
        width = std::max(width, child->geometry().right() + tw(120));
        height = std::max(height, child->geometry().bottom() + tw(120));
    }
    return {width, height};
}

}  // namespace receipts::ui
