// Files' modes met as their owner meets them, for tests: while an
// OwnerRights lives, this thread meets them as any user does, root
// included (root's rights to pass over a mode are set aside), so that a
// folder of mode 0555 cannot be written in and a file of mode 0400 not
// written. An ordinary user meets the modes already.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class OwnerRights {
public:
    OwnerRights() {
        if (::geteuid() != 0) return;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct fewer[2] = {saved_[0], saved_[1]};
        fewer[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, fewer) == 0;
    }
    ~OwnerRights() {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
    }
    OwnerRights(const OwnerRights&) = delete;
    OwnerRights& operator=(const OwnerRights&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

}  // namespace testsupport
