/*
 * Plants a FIFO and runs a thread that sleeps until writerDone() sets done_ or the time runs out.
 * On a timeout it opens the read end, which frees a blocked writer, and drains it. mutex_ guards
 * done_ and waited_, which both threads use.
 */
#include "tests/support/fifo_at_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <chrono>
#include <csignal>

namespace testsupport {

FifoAtName::FifoAtName(const QString& path, int seconds) : path_(path) {
    // A writer let go and then left without a reader must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    created_ = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (created_) thread_ = std::thread([this, seconds] { watch(seconds); });
}

FifoAtName::~FifoAtName() {
    writerDone();
    // The join comes first: until the thread has ended, it may still set or read readFd_.
    if (thread_.joinable()) thread_.join();
    if (readFd_ >= 0) ::close(readFd_);
    if (created_) ::unlink(QFile::encodeName(path_).constData());
}

void FifoAtName::writerDone() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
}

bool FifoAtName::writerWaited() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waited_;
}

void FifoAtName::watch(int seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) return;
    waited_ = true;
    // Non-blocking, since mutex_ is held here, and so that a read from an empty FIFO returns and
    // done_ is looked at again.
    readFd_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK);
    // Drain what the writer sends until the test is done with it.
    while (!done_) {
        lock.unlock();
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
