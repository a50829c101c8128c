// A disk that fills up, for tests of writers: while a WriteLimit lives,
// files cannot grow past its size and a write that passes it fails
// part-way (EFBIG) instead of ending the process.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testsupport {

class WriteLimit {
public:
    explicit WriteLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~WriteLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace testsupport
