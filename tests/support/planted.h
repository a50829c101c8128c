// Something planted at a name where a program writes a result or reads a
// file: a symbolic link to a victim file outside (which holds "keep"), a
// folder, or a FIFO. A FIFO comes with a watch so that a program that waits on it
// never waits for ever: when the test has not called writerDone() after a
// few seconds, the watch opens the FIFO for writing and closes it again,
// which gives a blocked reader an empty file, then opens it for reading,
// which lets a blocked writer go on, and says so.
#pragma once

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

class Planted {
public:
    enum Kind { Link, Fifo, Folder };
    Planted(Kind kind, const QString& path, const QString& victim = QString(), int seconds = 5);
    ~Planted();  // ends the watch and removes what stands at the name
    Planted(const Planted&) = delete;
    Planted& operator=(const Planted&) = delete;

    static const char* kindName(Kind kind) {
        return kind == Link ? "link" : kind == Fifo ? "FIFO" : "folder";
    }
    bool planted() const { return planted_; }
    // The writer's step is over: the watch stands down.
    void writerDone();
    // True when the writer was still at it when the watch ran out (it
    // waited on the FIFO).
    bool writerWaited() const;
    // The link's victim still holds "keep" (nothing was written through).
    bool victimUntouched() const;

private:
    void watch(int seconds);

    Kind kind_;
    QString path_, victim_;
    bool planted_ = false;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool waited_ = false;
    int readFd_ = -1;
    std::thread thread_;
};

}  // namespace testsupport
