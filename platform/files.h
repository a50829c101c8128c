// Writing files so that a failure never passes for a success: a whole
// file is written aside and put in place only when every byte reached the
// disk, and result files are opened without following symbolic links.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace platform {

enum class Links {
    Follow,  // a link at the name is followed (settings the user links)
    Refuse,  // a link at the name fails the write (result files)
};

// Replaces (or creates) the file with `bytes`. Every write and the flush
// are checked; on any failure the save is cancelled, the old file stays
// whole and the answer is false. `permissions`, when given, are set on the
// new file; otherwise an existing file keeps its own and a new one gets
// what the user's umask allows.
bool saveWholeFile(const QString& path, const QByteArray& bytes, Links links = Links::Follow,
                   std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Opens a result file for writing, truncated, created when missing with
// what the umask allows; a symbolic link at the name is refused (false,
// the link and its target untouched).
bool openResultFile(QFile& file, const QString& path);

// The folder for this user's lock and announcement files:
// $KORVA_RUNTIME_DIR, else $XDG_RUNTIME_DIR, else a folder of the user in
// the temporary folder, created with mode 0700. A folder that is a link,
// belongs to another account or can be entered by others is refused
// (std::nullopt): anyone could plant files in it.
std::optional<QString> privateRuntimeFolder();
// The folder in the temporary folder used when there is no runtime
// folder (for messages).
QString runtimeFolderFallback();

}  // namespace platform
