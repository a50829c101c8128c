// Text files as the original platform wrote them: Windows-1252 lines that
// end with CRLF; reading takes LF or CRLF.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// Reads every line of a text file; a line ends at LF, a CR before it is
// dropped; a last line without an end is still a line, and a file that
// ends with a line end has no empty line after it. Returns std::nullopt
// when the file cannot be opened. Paths are taken as given: program paths
// go through nativePath first. Only a regular file is read (a link to one
// included): anything else gives std::nullopt at once. With a `limit`, a
// file that holds more bytes, or grows past it while it is read, gives
// std::nullopt too, without being read to its end.
std::optional<QStringList> readTextLines(const QString& path,
                                         std::optional<qint64> limit = std::nullopt);
// Writes (or appends) lines, each followed by CRLF. A new file is written
// aside and then put in place, so a failure never leaves half a file.
// False on failure.
bool writeTextLines(const QString& path, const QStringList& lines, bool append = false);

}  // namespace platform
