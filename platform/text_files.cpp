// Text files as the original platform wrote them: Windows-1252 lines that
// end with CRLF; reading takes LF or CRLF.
#include "platform/text_files.h"

#include <QFile>

#include "platform/encoding.h"
#include "platform/files.h"

namespace platform {

std::optional<QStringList> readTextLines(const QString& path, std::optional<qint64> limit) {
    QFile file;
    if (!openInputFile(file, path)) return std::nullopt;
    const std::optional<QByteArray> read = limit ? readAtMost(file, *limit) : file.readAll();
    if (!read) return std::nullopt;
    const QByteArray& bytes = *read;
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0) end = bytes.size();
        qsizetype len = end - start;
        if (len > 0 && bytes.at(start + len - 1) == '\r') --len;
        lines.append(fromCp1252(bytes.mid(start, len)));
        start = next;
    }
    return lines;
}

bool writeTextLines(const QString& path, const QStringList& lines, bool append) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += toCp1252(line);
        bytes += "\r\n";
    }
    if (append) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
        return file.write(bytes) == bytes.size() && file.flush();
    }
    // A whole file is written aside and then put in place, so that a failed
    // write never leaves half a file where a good one stood.
    return saveWholeFile(path, bytes);
}

}  // namespace platform
