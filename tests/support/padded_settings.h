// A settings file grown to an exact size with comment lines, for tests of
// the bound on settings files: every key stays as it was and reads the same.
#pragma once

#include <QFile>

namespace testsupport {

// Appends comment lines (";" and letters, each ended by CRLF) to a file
// that ends with a line end, until it holds exactly `size` bytes. False
// when that cannot be done: the file is longer, a line end is missing, or
// the rest is too short for a line (1 or 2 bytes).
inline bool padWithComments(const QString& path, qint64 size) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Append)) return false;
    qint64 left = size - f.size();
    if (left < 0 || left == 1 || left == 2) return false;
    if (f.size() > 0) {
        f.seek(f.size() - 1);
        if (f.read(1) != "\n") return false;
    }
    QByteArray pad;
    pad.reserve(left);
    while (left > 0) {
        qint64 n = qMin<qint64>(left, 80);
        // Leave room for one more whole line.
        if (left - n == 1 || left - n == 2) n -= 3;
        pad += ';' + QByteArray(n - 3, 'x') + "\r\n";
        left -= n;
    }
    return f.write(pad) == pad.size() && f.flush() && f.size() == size;
}

}  // namespace testsupport
