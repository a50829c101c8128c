/*
 * Rebuilds a path from left to right, correcting each component's letter case against the folder
 * built so far; fileExists puts its path through the same rebuild before asking the file system.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QString nativePath(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty()) return p;
    const bool absolute = p.startsWith(QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    // Goes false at the first component with no match: the path built from there on names nothing
    // that exists, so later parts are appended as written without listing folders.
    bool searching = true;
    for (int i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i);
        if (searching && part != QLatin1String(".") && part != QLatin1String("..")) {
            const QString dir = current.isEmpty() ? QStringLiteral(".") : current;
            // The exact name wins, and the folder is listed only when that fails. Of two entries
            // that differ only in case, the first one listed is taken.
            if (!QFileInfo::exists(dir + QLatin1Char('/') + part)) {
                const QStringList entries = QDir(dir).entryList(
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                QString found;
                for (const QString& e : entries) {
                    if (e.compare(part, Qt::CaseInsensitive) == 0) {
                        found = e;
                        break;
                    }
                }
                if (found.isEmpty())
                    searching = false;
                else
                    part = found;
            }
        }
        if (current.isEmpty())
            current = part;
        else if (current.endsWith(QLatin1Char('/')))
            current += part;
        else
            current += QLatin1Char('/') + part;
    }
    // A folder written with its trailing separator keeps it.
    if (p.endsWith(QLatin1Char('/')) && !current.endsWith(QLatin1Char('/')))
        current += QLatin1Char('/');
    return current;
}

bool fileExists(const QString& path) {
    return QFileInfo::exists(nativePath(path));
}

}  // namespace platform
