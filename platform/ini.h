// Private-profile settings files as the host suite keeps them: sections in
// brackets, key=value lines, Windows-1252 text.
#pragma once

#include <QString>

namespace platform {

// Where Halvex.INI is: $HALVEX_INI when set, else Halvex.INI in the user's
// configuration folder (~/.config/Halvex.INI).
QString halvexIniPath();

// Reads a key of a section as GetPrivateProfileString does into a buffer
// of 255 characters: the value after "=" up to the end of its line, at
// most 254 characters, not trimmed; section and key names match without
// regard to case; an absent file, section or key gives the empty text.
// `error`, when given, is 0 when the file was read or is not there, else
// the system's error number of a file there that cannot be read (EACCES,
// EINVAL for a folder, a FIFO or anything else but a regular file, EFBIG
// for one longer than kSettingsFileLimit (1 MiB), which is not read to its
// end, EIO for a read that broke off, ...).
QString readProfileString(const QString& section, const QString& key, const QString& file,
                          int* error = nullptr);

// Writes a key: replaces the key's line, or adds it at the end of its
// section, or adds the section at the end of the file; every other line
// stays as it was. Returns false when the file cannot be written, when
// the file there is refused by the read (one longer than
// kSettingsFileLimit among them), and when the written file would be
// longer than kSettingsFileLimit: each leaves the file untouched.
bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& file);

}  // namespace platform
