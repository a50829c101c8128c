// A text field whose window sees every character that reaches it, as the
// original text boxes raised their events: GotFocus, KeyDown, KeyPress (the
// window may drop or replace the key, or act on Enter), MouseDown and
// LostFocus; what the user changes goes back through onEdited.
//
// A text that arrives in one piece (pasted with Ctrl+V, Shift+Insert, the
// context menu or the middle button, dropped, or composed by an input
// method) passes the same KeyPress handler, character by character. It is
// taken whole or not at all: a character the handler refuses or turns into
// another one (a change of case aside), a control character, a text that
// does not fit the field's width or typing limit, or one that its mask
// would take only in part leaves the field as it was, so that a paste can
// neither store what no key could type nor change or cut a number.
//
// A masked field takes only 0 to 9 in its digit places, typed or arriving
// in one piece; any other digit is refused as a letter is. A text the
// program writes is shown as it is.
#pragma once

#include <QLineEdit>
#include <functional>

class FilteredEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FilteredEdit(QWidget* parent = nullptr);

    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;
    std::function<void(int keyCode, int shift)> onKeyDown;
    std::function<void(int& keyAscii)> onKeyPress;
    std::function<void(int button)> onMouseDown;
    std::function<void(const QString& text)> onEdited;

    // The text as the model reads it (a masked field keeps its "_").
    QString modelText() const;

    // Puts a text at the cursor as if it had been typed there, in place of
    // the selection; false when the field refuses it (and is unchanged).
    bool insertTyped(QString text);

protected:
    // Characters the field takes while typed in; 0: no limit. A masked
    // field is bounded by its mask.
    virtual int typingLimitNow() const { return 0; }

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void pasteFrom(int clipboardMode);
    // Puts back a text as the model reads it (a masked one with its blanks).
    void restore(const QString& shown);
    // Characters the field has room for: its typing limit or its width.
    int room() const;
    // Whether typing `text` at the cursor would fill the mask's blanks one
    // after the other, stepping only over separators.
    bool maskTakesWhole(const QString& text) const;
};
