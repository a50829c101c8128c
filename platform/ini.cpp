#include "platform/ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace platform {

QString halvexIniPath() {
    const QString env = qEnvironmentVariable("HALVEX_INI");
    if (!env.isEmpty()) return env;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QStringLiteral("/Halvex.INI");
}

namespace {

// One line of the file with its own line end, so that a write can keep
// every other line byte for byte.
struct Line {
    QByteArray body;
    QByteArray end;
};

QList<Line> splitLines(const QByteArray& bytes) {
    QList<Line> out;
    int start = 0;
    while (start < bytes.size()) {
        int nl = bytes.indexOf('\n', start);
        if (nl < 0) {
            out.append({bytes.mid(start), QByteArray()});
            break;
        }
        int bodyEnd = nl;
        if (bodyEnd > start && bytes.at(bodyEnd - 1) == '\r') --bodyEnd;
        out.append({bytes.mid(start, bodyEnd - start), bytes.mid(bodyEnd, nl + 1 - bodyEnd)});
        start = nl + 1;
    }
    return out;
}

bool isSection(const QString& line, QString* name) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0) return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool isKey(const QString& line, const QString& key) {
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    return line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString readProfileString(const QString& section, const QString& key, const QString& file,
                          int* error) {
    int number = 0;
    if (error) *error = 0;
    QFile f;
    if (!openInputFile(f, nativePath(file), &number)) {
        // No file is an empty one; one that is there and cannot be read
        // is not.
        if (error && number != ENOENT && number != ENOTDIR) *error = number;
        return QString();
    }
    const std::optional<QByteArray> bytes = readAtMost(f, kSettingsFileLimit);
    if (!bytes) {
        // Far larger than any settings file: not one to read to its end.
        if (error) *error = EFBIG;
        return QString();
    }
    const QList<Line> lines = splitLines(*bytes);
    if (error && f.error() != QFileDevice::NoError) *error = EIO;
    bool inSection = false;
    for (const Line& l : lines) {
        const QString text = fromCp1252(l.body);
        QString name;
        if (isSection(text, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && isKey(text, key)) {
            // A buffer of 255 characters holds at most 254 and the NUL.
            return text.mid(text.indexOf(QLatin1Char('=')) + 1).left(254);
        }
    }
    return QString();
}

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& file) {
    const QString path = nativePath(file);
    QByteArray bytes;
    QFile::Permissions perms;
    if (QFileInfo::exists(path)) {
        QFile f;
        if (!openInputFile(f, path)) return false;
        // A file past the bound is neither read whole nor cut down to a
        // part of it: the write fails and leaves it as it is.
        const std::optional<QByteArray> read = readAtMost(f, kSettingsFileLimit);
        if (!read) return false;
        bytes = *read;
        perms = QFileInfo(path).permissions();
    }
    QList<Line> lines = splitLines(bytes);
    const QByteArray newLine = toCp1252(key + QLatin1Char('=') + value);
    QByteArray eol = "\r\n";
    for (const Line& l : lines) {
        if (!l.end.isEmpty()) {
            eol = l.end;
            break;
        }
    }
    int sectionAt = -1;
    int sectionEnd = -1;  // last line that belongs to the section
    int keyAt = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString text = fromCp1252(lines.at(i).body);
        QString name;
        if (isSection(text, &name)) {
            if (sectionAt >= 0 && sectionEnd < 0) sectionEnd = i - 1;
            if (sectionAt < 0 && name.compare(section, Qt::CaseInsensitive) == 0) sectionAt = i;
            continue;
        }
        if (sectionAt >= 0 && sectionEnd < 0 && keyAt < 0 && isKey(text, key)) keyAt = i;
    }
    if (sectionAt >= 0 && sectionEnd < 0) sectionEnd = static_cast<int>(lines.size()) - 1;
    if (keyAt >= 0) {
        lines[keyAt].body = newLine;
    } else if (sectionAt >= 0) {
        int at = sectionEnd;
        while (at > sectionAt && fromCp1252(lines.at(at).body).trimmed().isEmpty()) --at;
        if (lines[at].end.isEmpty()) lines[at].end = eol;
        lines.insert(at + 1, {newLine, eol});
    } else {
        if (!lines.isEmpty() && lines.last().end.isEmpty()) lines.last().end = eol;
        lines.append({toCp1252(QLatin1Char('[') + section + QLatin1Char(']')), eol});
        lines.append({newLine, eol});
    }
    QByteArray out;
    for (const Line& l : lines) out += l.body + l.end;
    // Nor is a file taken past the bound by a write of ours: every read
    // after it would refuse the file, and the settings it held with it.
    if (out.size() > kSettingsFileLimit) return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The file keeps its permissions; a failed write leaves it as it was.
    return saveWholeFile(path, out, Links::Follow,
                         perms ? std::optional<QFileDevice::Permissions>(perms) : std::nullopt);
}

}  // namespace platform
