/*
 * Cuts a device's bytes into lines through a buffer refilled 64 KB at a time, and checks each
 * line's separators. Both open() calls reset the reader; next() then gives one line per call until
 * it returns false. shapePass() uses up the reader, so reading the lines again needs another
 * open().
 */
#include "imports/line_reader.h"

#include "platform/files.h"
#include "platform/text.h"

namespace imports {

bool LineReader::open(const QString& path) {
    // Only a regular file: a FIFO would wait for a writer, and a device
    // (a link to /dev/zero) would never end.
    if (!platform::openInputFile(file_, path)) return false;
    open(&file_);
    return true;
}

void LineReader::open(QIODevice* device) {
    device_ = device;
    size_ = device->size();
    buffer_.clear();
    start_ = 0;
    consumed_ = 0;
    eof_ = false;
}

void LineReader::close() {
    device_ = nullptr;
    file_.close();
}

bool LineReader::next(QByteArray& line) {
    if (!device_) return false;
    while (true) {
        const qsizetype nl = buffer_.indexOf('\n', start_);
        if (nl >= 0 || eof_) {
            // Bytes left without an LF still make a last line, while a file ending in LF yields no
            // extra empty one.
            if (nl < 0 && start_ >= buffer_.size()) return false;
            const qsizetype end = nl >= 0 ? nl : buffer_.size();
            qsizetype len = end - start_;
            // Counts the line end too: "ab\r\n" adds 4 though the line returned is "ab".
            consumed_ += nl >= 0 ? len + 1 : len;
            if (len > 0 && buffer_.at(start_ + len - 1) == '\r') --len;
            line = buffer_.mid(start_, len);
            start_ = nl >= 0 ? nl + 1 : buffer_.size();
            return true;
        }
        buffer_.remove(0, start_);
        start_ = 0;
        const QByteArray more = device_->read(1 << 16);
        if (more.isEmpty()) eof_ = true;
        buffer_ += more;
    }
}

bool CuentaPyeLine(const QByteArray& line, int n, bool atLeast) {
    const int count = static_cast<int>(line.count('|'));
    return atLeast ? count >= n : count == n;
}

ShapeCheck shapePass(const Variant& v, LineReader& reader) {
    ShapeCheck s;
    QByteArray raw;
    while (reader.next(raw)) {
        if (!CuentaPyeLine(raw, v.separators, v.atLeast)) {
            s.counts = false;
            return s;
        }
        // After one bad ending, later lines are still counted, because a wrong count further on
        // decides first.
        if (s.ends) {
            const QString t = platform::trimBlanks(platform::fromCp1252(raw));
            if (!t.isEmpty() && !t.endsWith(QLatin1Char('|'))) s.ends = false;
        }
    }
    return s;
}

}  // namespace imports
