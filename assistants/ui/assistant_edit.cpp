/*
 * Right-aligns the assistants' amount field and gives their models two window actions: passing a
 * TAB on and emptying the application's clipboard.
 */
#include "assistants/ui/assistant_edit.h"

#include <QApplication>
#include <QClipboard>

#include "core/ui/form_helpers.h"

namespace assistants::ui {

AssistantEdit::AssistantEdit(QWidget* parent) : declaration::ModelEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void sendTab() {
    EnviaTab(QStringLiteral("TAB"));
}

void clearClipboard() {
    QApplication::clipboard()->clear();
}

}  // namespace assistants::ui
