// The technical message of the report windows' trapped handlers.
#pragma once

#include <QString>

namespace reports {

// "Error tecnico: " and the number with the blank of its sign, a line
// feed, the text, a line feed and "Intente nuevamente por favor."
// (critical, title "Error").
void showTechnicalError(int number, const QString& text);

}  // namespace reports
