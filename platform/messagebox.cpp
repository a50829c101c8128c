/*
 * Routes message boxes to the installed facade and returns the code of a button. MsgBox looks the
 * facade up at each call, and a null gBoxes selects the stderr writer. Both implementations here
 * answer through msgDefaultResult, so neither waits for a user.
 */
#include "platform/messagebox.h"

#include <cstdio>

#include "platform/db.h"

namespace platform {

int msgDefaultResult(int style) {
    // Shorter sets repeat their last button. Style 260 (vbYesNo with vbDefaultButton2) picks row
    // 4, column 1: vbNo.
    static const int kButtons[6][3] = {
        {vbOK, vbOK, vbOK},      {vbOK, vbCancel, vbCancel}, {vbAbort, vbRetry, vbIgnore},
        {vbYes, vbNo, vbCancel}, {vbYes, vbNo, vbNo},        {vbRetry, vbCancel, vbCancel},
    };
    int buttons = msgButtons(style);
    // The mask lets through 6 to 15, which have no row.
    if (buttons > 5) buttons = 0;
    return kButtons[buttons][msgDefaultIndex(style) % 3];
}

int StderrMessageBoxes::show(const QString& prompt, int style, const QString& title) {
    QByteArray line =
        (title.trimmed().isEmpty() ? QString() : title.trimmed() + QStringLiteral(": ")).toUtf8() +
        prompt.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    return msgDefaultResult(style);
}

namespace {
StderrMessageBoxes gStderrBoxes;
MessageBoxes* gBoxes = nullptr;
}  // namespace

int MsgBox(const QString& prompt, int style, const QString& title) {
    settleOwedRollbacks();
    return messages().show(prompt, style, title);
}

MessageBoxes& messages() {
    return gBoxes ? *gBoxes : gStderrBoxes;
}
void setMessages(MessageBoxes* boxes) {
    gBoxes = boxes;
}

QuietMessages::QuietMessages() : previous_(&messages()) {
    setMessages(this);
}
// Nested instances must end in reverse order, since each reinstalls the facade it found.
QuietMessages::~QuietMessages() {
    setMessages(previous_);
}
int QuietMessages::show(const QString& prompt, int style, const QString& title) {
    said.push_back({prompt, style, title});
    return msgDefaultResult(style);
}

}  // namespace platform
