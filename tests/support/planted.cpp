/*
 * Puts an obstacle at a name and takes it away again. For a FIFO a second thread sleeps until
 * writerDone() or the time limit; past the limit it frees blocked readers and writers until the
 * test is done. done_ and waited_ pass between the threads under mutex_, and wake_ cuts the sleep
 * short.
 */
#include "tests/support/planted.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <csignal>

namespace testsupport {

Planted::Planted(Kind kind, const QString& path, const QString& victim, int seconds)
    : kind_(kind), path_(path), victim_(victim) {
    if (kind == Link) {
        QFile v(victim);
        planted_ = v.open(QIODevice::WriteOnly | QIODevice::Truncate) && v.write("keep") == 4;
        v.close();
        planted_ = planted_ && QFile::link(victim, path);
        return;
    }
    if (kind == Folder) {
        planted_ = QDir().mkdir(path);
        return;
    }
    // A writer let go and then left without a reader must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    planted_ = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (planted_) thread_ = std::thread([this, seconds] { watch(seconds); });
}

Planted::~Planted() {
    // Wake and join come before the close: watch() sets readFd_ and may read from it until it
    // ends.
    writerDone();
    if (thread_.joinable()) thread_.join();
    if (readFd_ >= 0) ::close(readFd_);
    if (planted_ && kind_ == Folder) QDir().rmdir(path_);
    if (planted_ && kind_ != Folder) ::unlink(QFile::encodeName(path_).constData());
}

void Planted::writerDone() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
}

bool Planted::writerWaited() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waited_;
}

bool Planted::victimUntouched() const {
    if (kind_ != Link) return true;
    QFile v(victim_);
    return v.open(QIODevice::ReadOnly) && v.readAll() == "keep";
}

void Planted::watch(int seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) return;
    waited_ = true;
    const QByteArray name = QFile::encodeName(path_);
    // A writer that comes and goes lets each reader that waits go on.
    const auto releaseReaders = [&name] {
        // Without a reader this open fails at once instead of blocking; with one waiting, the open
        // lets it go on and the close gives it end of file.
        const int writeFd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        if (writeFd >= 0) ::close(writeFd);
    };
    releaseReaders();
    // Opens without waiting for a writer, and a writer blocked in its own open can then go on.
    readFd_ = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    // Drain what the writer sends until the test is done with it.
    while (!done_) {
        // Unlocked while draining, so that writerDone() can set done_ meanwhile.
        lock.unlock();
        releaseReaders();
        char buffer[4096];
        if (readFd_ >= 0) {
            while (::read(readFd_, buffer, sizeof buffer) > 0) {
            }
        }
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; });
    }
}

}  // namespace testsupport
