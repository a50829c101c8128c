// One facade for every message box and question of the system. The style
// and result values are those of the Basic MsgBox, so that a rule reads as
// it is written: MsgBox(text, vbYesNo | vbQuestion | vbDefaultButton2, title).
#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace platform {

enum MsgStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum MsgResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

inline int msgButtons(int style) {
    return style & 0x0F;
}
inline int msgIcon(int style) {
    return style & 0x70;
}
// 0-based index of the default button.
inline int msgDefaultIndex(int style) {
    return (style >> 8) & 0x03;
}
// The result of the default button of a style.
int msgDefaultResult(int style);

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the box and returns the button pressed (MsgResult).
    virtual int show(const QString& prompt, int style, const QString& title) = 0;
};

// Writes "title: text" to standard error and answers the default button:
// no program waits for a click when nobody is there.
class StderrMessageBoxes : public MessageBoxes {
public:
    int show(const QString& prompt, int style, const QString& title) override;
};

// The facade in use; a StderrMessageBoxes until a program installs another.
MessageBoxes& messages();
// Installs a facade (not owned; nullptr restores the default).
void setMessages(MessageBoxes* boxes);

// While it lives, the facade in use: a box is not shown but kept, and
// answered with its default button; then the facade before it is back.
class QuietMessages : public MessageBoxes {
public:
    struct Box {
        QString prompt;
        int style = 0;
        QString title;
    };
    QuietMessages();
    ~QuietMessages() override;
    QuietMessages(const QuietMessages&) = delete;
    QuietMessages& operator=(const QuietMessages&) = delete;
    int show(const QString& prompt, int style, const QString& title) override;
    // The boxes that would have been shown, in order.
    std::vector<Box> said;

private:
    MessageBoxes* previous_;
};

// messages().show(...), once the rollbacks the program owes are made
// (settleOwedRollbacks in platform/db.h): a box waits on the user, and an
// action given up must not hold the database meanwhile.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());

}  // namespace platform
