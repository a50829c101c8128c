// The look of the declaration form's controls other than the boxes, as
// data: the form's procedures (layout by period, questions, read-only
// view) change only this table, and the Qt form applies it. Controls are
// keyed by their name in the form ("fraLimites", "cmdSum(0)",
// "lblregistros(1)", "SSTab1.Tab(3)" for a tab, "SSTab2.Tab(0)").
// Geometry is in twips (1440 an inch) from the container's top left
// corner; the form converts with twipsToPixels.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "declaration/form_state.h"

namespace declaration {

struct ControlState {
    bool enabled = true;
    bool visible = true;
    QString caption;  // captions of frames, labels and buttons; tab captions
    QString text;     // texts of fields and labels that show values
    std::optional<Background> background;
    int helpId = 0;
    // Twips; nullopt where the form's design position holds.
    std::optional<int> left, top, width, height;
    bool locked = false;  // a field that shows its text but takes no typing

    bool operator==(const ControlState&) const = default;
};

class ControlStates {
public:
    using Table = std::map<QString, ControlState>;

    // The control's state, made with the defaults on first use.
    ControlState& at(const QString& name);
    // The control's state, or the defaults when it was never set.
    const ControlState& get(const QString& name) const;
    bool contains(const QString& name) const { return states_->count(name) > 0; }
    QStringList names() const;

    // Each setter notes the change (and tells `changed`); writing the same
    // value again tells nothing.
    void setEnabled(const QString& name, bool enabled);
    void setVisible(const QString& name, bool visible);
    void setCaption(const QString& name, const QString& caption);
    void setBackground(const QString& name, Background background);
    void setHelpId(const QString& name, int helpId);
    void setLocked(const QString& name, bool locked);
    void setLeft(const QString& name, int twips);
    void setTop(const QString& name, int twips);
    void setWidth(const QString& name, int twips);
    void setHeight(const QString& name, int twips);
    void move(const QString& name, int left, int top);
    void move(const QString& name, int left, int top, int width, int height);

    // A field's or label's text. When it differs from the stored one, the
    // control's change handler (onTextChange[name]) runs after the write, as
    // a text box's Change event runs when the program writes it.
    void setText(const QString& name, const QString& text);
    QString text(const QString& name) const { return get(name).text; }
    std::map<QString, std::function<void()>> onTextChange;

    // Observer: the view re-applies the named control.
    std::function<void(const QString& name)> changed;

    void clear();

    // Every control's state as it stands, and those states put back: each
    // control that changes is told to `changed`, and no change handler
    // runs. The controls named in `kept` keep their present state.
    const Table& states() const { return *states_; }
    void restore(const Table& saved, const QStringList& kept);
    // The table as it stands, held whole without a copy: the first write
    // after it copies the table for this one, and the held one stays as it
    // was. Put back, a table still unwritten costs nothing.
    std::shared_ptr<const Table> held() const { return states_; }
    void restore(const std::shared_ptr<const Table>& saved, const QStringList& kept);

private:
    // The table to write: a copy of its own when one is held.
    Table& table();
    // The control's state to write, unless it is already there and the
    // same by `same`; made with the defaults on first use.
    template <typename Same>
    ControlState* toWrite(const QString& name, Same same);
    void notify(const QString& name) {
        if (changed) changed(name);
    }
    std::shared_ptr<Table> states_ = std::make_shared<Table>();
};

// "lblregistros" and 1 give "lblregistros(1)".
inline QString controlName(const char* array, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}
// "SSTab1", 3 give "SSTab1.Tab(3)".
inline QString tabName(const char* strip, int tab) {
    return QStringLiteral("%1.Tab(%2)").arg(QLatin1String(strip)).arg(tab);
}

}  // namespace declaration
