/*
 * Swaps itself in as the message facade, and records each box before it answers it.
 */
#include "tests/support/scripted_messages.h"

namespace testsupport {

ScriptedMessages::ScriptedMessages() : previous_(&platform::messages()) {
    platform::setMessages(this);
}
ScriptedMessages::~ScriptedMessages() {
    platform::setMessages(previous_);
}

int ScriptedMessages::show(const QString& prompt, int style, const QString& title) {
    shown_.append({prompt, style, title});
    // Runs before the script is read, so the callback can still queue this box's answer.
    if (onShow) onShow(shown_.last());
    if (script_.empty()) return platform::msgDefaultResult(style);
    int r = script_.front();
    script_.pop_front();
    return r;
}

}  // namespace testsupport
