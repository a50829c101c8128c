#include "declaration/validation/message_file.h"

#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace declaration {

void MessageFile::open(const QString& path) {
    close();
    path_ = path;
    lines_.clear();
    failure_.clear();
    open_ = true;
    // A link, a FIFO or anything else that is no regular file at the name
    // is refused, never followed or waited on.
    int error = 0;
    if (!platform::openResultFile(file_, platform::nativePath(path), platform::ResultMode::Replace,
                                  &error))
        fail(QString::fromLocal8Bit(std::strerror(error)));
}

void MessageFile::write(const QString& message) {
    if (!open_) return;
    lines_ << message;
    if (!failure_.isEmpty()) return;  // reported once; the lines are kept
    QByteArray bytes = platform::toCp1252(message);
    bytes += "\r\n";
    if (file_.write(bytes) != bytes.size()) fail(file_.errorString());
}

void MessageFile::close() {
    if (!open_) return;
    open_ = false;
    if (file_.isOpen()) {
        if (failure_.isEmpty() && !file_.flush()) fail(file_.errorString());
        file_.close();
    }
}

void MessageFile::fail(const QString& reason) {
    if (failure_.isEmpty()) failure_ = reason.isEmpty() ? QStringLiteral("?") : reason;
}

}  // namespace declaration
