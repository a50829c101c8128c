// Paths as the programs write them: texts joined unchanged with "\" as the
// separator, and names found without regard to letter case, as on the
// original platform.
#pragma once

#include <QString>

namespace platform {

// Turns a path text of the programs into a path of this machine: "\"
// becomes "/", and each existing component is found without regard to
// case ("TMP\envigv.txt" finds tmp/EnviGV.TXT). Components that do not
// exist are kept as written, so a file can be created under that name.
QString nativePath(const QString& path);

// True when the path (found without regard to case) exists.
bool fileExists(const QString& path);

}  // namespace platform
