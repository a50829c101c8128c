// Trimming text: the one Trim every program uses.
#pragma once

#include <QString>

namespace platform {

// Trim of the Basic run time: blanks only are dropped at both ends; tabs
// and line ends are characters like any other.
QString trimBlanks(const QString& text);

}  // namespace platform
