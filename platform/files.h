// Writing files so that a failure never passes for a success: a whole
// file is written aside and put in place only when every byte reached the
// disk, and result files are opened without following symbolic links.
// Files from outside are read only when they are regular files, so that a
// FIFO or a device at the name never makes a program wait or read without
// end.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace platform {

enum class Links {
    Follow,  // a link at the name is followed (settings the user links)
    Refuse,  // a link, or anything else but a regular file, at the name
             // fails the write (result files)
};

// Replaces (or creates) the file with `bytes`. Every write and the flush
// are checked; on any failure the save is cancelled, the old file stays
// whole and the answer is false. `permissions`, when given, are set on the
// new file; otherwise an existing file keeps its own and a new one gets
// what the user's umask allows.
bool saveWholeFile(const QString& path, const QByteArray& bytes, Links links = Links::Follow,
                   std::optional<QFileDevice::Permissions> permissions = std::nullopt);

enum class ResultMode {
    Replace,  // emptied once it is known to be a regular file
    Keep,     // contents kept (to learn whether it can be written)
    NewOnly,  // created; anything already at the name refuses it
};

// Opens a file the programs write a result into, for writing, created when
// missing with what the umask allows. Never through a symbolic link at the
// name, never waiting on a FIFO or a device there, and only when what
// stands at the name is a regular file: anything else is refused without
// being touched (false, with the system's error number in `error` when
// given: ELOOP for a link, EEXIST for anything under NewOnly, EINVAL for
// what is no regular file, ENOSPC for a full disk, ...).
// The file is opened on the checked descriptor, so `file.fileName()` stays
// empty: callers keep the path themselves.
bool openResultFile(QFile& file, const QString& path, ResultMode mode = ResultMode::Replace,
                    int* error = nullptr);

// Opens a file the programs read (an import file, a settings or list
// file, a report), for reading. A link is followed, but what it leads to
// must be a regular file: a FIFO, a device, a folder or anything else is
// refused at once, without waiting on it (false, with the system's error
// number in `error` when given: ENOENT when nothing is there, EINVAL for
// what is no regular file, EACCES, ...). The file is opened on the checked
// descriptor, so `file.fileName()` stays empty.
bool openInputFile(QFile& file, const QString& path, int* error = nullptr);

// The most a settings or workgroup file may hold: far above any real one
// (they hold a few lines), so that a huge file, or one that keeps growing,
// is refused instead of read to its end.
constexpr qint64 kSettingsFileLimit = 1024 * 1024;

// Reads an open file to its end, but never more than `limit` bytes: a file
// that holds more, or grows past it while it is read, is refused after
// `limit` + 1 bytes (std::nullopt). A read that breaks off ends the bytes
// where it broke, as QIODevice::readAll does; `file.error()` tells.
std::optional<QByteArray> readAtMost(QFile& file, qint64 limit);

// Writes all of `bytes` to an open descriptor; 0 when everything went,
// else the system's error number (a write that stops short with no error
// of its own counts as ENOSPC).
int writeFully(int fd, const char* bytes, qint64 size);
// A write failure that means no more room: the disk or the user's quota
// is full, or the file may grow no further.
bool isNoRoom(int error);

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
