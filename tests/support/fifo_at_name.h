// A FIFO planted at a name where a program writes a result, with a watch
// so that a writer that waits on it never waits for ever: when the test
// has not called writerDone() after a few seconds, the watch opens the
// FIFO for reading, which lets a blocked writer go on, and says so.
#pragma once

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

class FifoAtName {
public:
    explicit FifoAtName(const QString& path, int seconds = 5);
    ~FifoAtName();  // ends the watch and removes the FIFO
    FifoAtName(const FifoAtName&) = delete;
    FifoAtName& operator=(const FifoAtName&) = delete;

    bool created() const { return created_; }
    // The writer's step is over: the watch stands down.
    void writerDone();
    // True when the writer was still at it when the watch ran out (it
    // waited on the FIFO).
    bool writerWaited() const;

private:
    void watch(int seconds);

    QString path_;
    bool created_ = false;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool waited_ = false;
    int readFd_ = -1;
    std::thread thread_;
};

}  // namespace testsupport
