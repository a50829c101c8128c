// A message-box facade for tests: records every box and answers from a
// script (or with the default button when the script is empty). While it
// lives it is the facade in use; then the one before it is back.
#pragma once

#include <QList>
#include <QString>
#include <deque>
#include <functional>

#include "platform/messagebox.h"

namespace testsupport {

struct ShownBox {
    QString prompt;
    int style = 0;
    QString title;
    int icon() const { return platform::msgIcon(style); }
    int buttons() const { return platform::msgButtons(style); }
    int defaultResult() const { return platform::msgDefaultResult(style); }
};

class ScriptedMessages : public platform::MessageBoxes {
public:
    ScriptedMessages();
    ~ScriptedMessages() override;
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    int show(const QString& prompt, int style, const QString& title) override;

    // Answers for the next boxes, in order.
    void answer(int result) { script_.push_back(result); }
    const QList<ShownBox>& shown() const { return shown_; }
    void clear() {
        shown_.clear();
        script_.clear();
    }
    int count() const { return static_cast<int>(shown_.size()); }
    const ShownBox& last() const { return shown_.last(); }
    // Called as each box shows, before it is answered (the user reading it).
    std::function<void(const ShownBox&)> onShow;

private:
    platform::MessageBoxes* previous_;
    QList<ShownBox> shown_;
    std::deque<int> script_;
};

}  // namespace testsupport
