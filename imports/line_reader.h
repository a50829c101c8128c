// Reading an import file: its lines as platform::readTextLines cuts them
// (a line ends at LF, a CR before it is dropped, a last line without an
// end counts), each kept as the bytes read, and the shape pass over them.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "imports/variants.h"

namespace imports {

class LineReader {
public:
    // False when the file cannot be opened or is no regular file (a
    // FIFO, a device, a folder), at once.
    bool open(const QString& path);
    // Reads from a device already open (not owned).
    void open(QIODevice* device);
    bool next(QByteArray& line);
    qint64 position() const { return consumed_; }
    qint64 size() const { return size_; }
    void close();

private:
    QFile file_;
    QIODevice* device_ = nullptr;
    QByteArray buffer_;
    qsizetype start_ = 0;
    qint64 consumed_ = 0;
    qint64 size_ = 0;
    bool eof_ = false;
};

// The separator count of a line (CuentaPye): exactly n "|", or at least n.
bool CuentaPyeLine(const QByteArray& line, int n, bool atLeast);

// The shape pass, one read of the file: every line holds the variant's
// separators (`counts`, which decides first), and every line that is not
// blank ends with "|", blanks aside (`ends`).
struct ShapeCheck {
    bool counts = true;
    bool ends = true;
};
ShapeCheck shapePass(const Variant& v, LineReader& reader);

}  // namespace imports
