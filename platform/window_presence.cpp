/*
 * Lets programs tell each other about their windows through small text files in one shared folder.
 * A publisher writes its file when built, rewrites it whole when the visibility changes and
 * removes it when destroyed. The listing reads every such file back and deletes those whose
 * process has ended. A file holds the pid, a line with 1 or 0, and the title as the rest.
 */
#include "platform/window_presence.h"

#include <sys/types.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/files.h"

namespace platform {

namespace {

// The folder of the announcements, in the user's private runtime folder;
// empty when that folder is refused (another account could forge them).
QString presenceFolder() {
    const std::optional<QString> base = privateRuntimeFolder();
    if (!base) return QString();
    const QString folder = *base + QStringLiteral("/korva-windows");
    // Fails when the folder already exists, which is the usual case, so the result is not looked
    // at.
    QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

// Signal 0 only tests for existence. Pids of 0 or less are refused first because kill takes them
// as process groups; an unreadable pid line reads as 0 and ends here too.
bool processAlive(qint64 pid) {
    if (pid <= 0) return false;
    if (::kill(static_cast<pid_t>(pid), 0) == 0) return true;
    return errno == EPERM;  // alive, but someone else's
}

// Keeps the file names of several publishers in one process apart: 4711-0.window, 4711-1.window.
std::atomic<int> gCounter{0};

bool writeAnnouncement(const QString& file, const QString& title, bool visible) {
    const QByteArray body = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                            (visible ? "1" : "0") + '\n' + title.toUtf8();
    return saveWholeFile(file, body, Links::Refuse);
}

}  // namespace

PresencePublisher::PresencePublisher(const QString& title, bool visible) : title_(title) {
    const QString folder = presenceFolder();
    if (folder.isEmpty()) return;  // nowhere safe to announce
    file_ = folder + QStringLiteral("/%1-%2.window")
                         .arg(QCoreApplication::applicationPid())
                         .arg(gCounter.fetch_add(1));
    writeAnnouncement(file_, title_, visible);
}

PresencePublisher::~PresencePublisher() {
    if (!file_.isEmpty()) QFile::remove(file_);
}

void PresencePublisher::setVisible(bool visible) {
    if (!file_.isEmpty()) writeAnnouncement(file_, title_, visible);
}

QList<WindowPresence> listWindowPresences() {
    QList<WindowPresence> result;
    const QString folder = presenceFolder();
    if (folder.isEmpty()) return result;
    QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.window")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file;
        // Vanished meanwhile, or no regular file (a FIFO would wait).
        if (!openInputFile(file, dir.filePath(name))) continue;
        const QByteArray body = file.readAll();
        file.close();
        // Only the first two newlines part the fields, so a title may itself contain some. A file
        // with fewer is skipped but not deleted.
        const int first = body.indexOf('\n');
        const int second = first < 0 ? -1 : body.indexOf('\n', first + 1);
        if (second < 0) continue;
        WindowPresence presence;
        presence.pid = body.left(first).toLongLong();
        presence.visible = body.mid(first + 1, second - first - 1) == "1";
        presence.title = QString::fromUtf8(body.mid(second + 1));
        if (!processAlive(presence.pid)) {
            QFile::remove(dir.filePath(name));  // left behind by a program that ended
            continue;
        }
        result.append(presence);
    }
    return result;
}

}  // namespace platform
