// Trimming as the host's run time did it: blanks only. Tabs and line ends
// are characters like any other and stay where they are.
#pragma once

#include <QString>

namespace core {

inline QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

}  // namespace core
