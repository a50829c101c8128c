// Windows-1252, the ANSI code page of the original desktop platform: text
// to bytes and back, the byte a check code weighs, and command-line
// arguments that may come from a Windows-1252 console.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace platform {

// Characters without a Windows-1252 byte become '?'.
QByteArray toCp1252(const QString& text);
QString fromCp1252(const QByteArray& bytes);
// The single byte of a character (0-255), as the check codes weigh it.
int cp1252Code(QChar c);
// A command-line argument as the program received it: UTF-8 when its
// bytes are valid UTF-8, otherwise Windows-1252 (an "Ñ" typed on a
// Windows-1252 console is one byte 0xD1).
QString argumentText(const QByteArray& bytes);

}  // namespace platform
