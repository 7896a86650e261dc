/*
 * Takes away, for the life of one object, the two capabilities that let a thread read, write and
 * search past a file's permission bits, so that file modes bind even a test run as root. The
 * constructor remembers the effective sets and the destructor puts them back.
 */
#include "support/NoFileAccessOverride.h"

#include <cerrno>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace quarvel::test {
namespace {

struct Capabilities {
    // Pid 0 stands for the calling thread, so the object has to be destroyed on the thread that
    // made it.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
};

Capabilities current() {
    Capabilities caps;
    if (::syscall(SYS_capget, &caps.header, caps.data) != 0) {
        throw std::system_error(errno, std::generic_category(), "capget");
    }
    return caps;
}

void apply(Capabilities& caps) {
    if (::syscall(SYS_capset, &caps.header, caps.data) != 0) {
        throw std::system_error(errno, std::generic_category(), "capset");
    }
}

constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

} // namespace

NoFileAccessOverride::NoFileAccessOverride() {
    Capabilities caps = current();
    m_effective[0] = caps.data[0].effective;
    m_effective[1] = caps.data[1].effective;
    caps.data[0].effective &= ~kOverrides; // both capabilities are below 32
    apply(caps);
}

NoFileAccessOverride::~NoFileAccessOverride() {
    try {
        Capabilities caps = current();
        caps.data[0].effective = m_effective[0];
        caps.data[1].effective = m_effective[1];
        apply(caps);
    } catch (const std::system_error&) {
        // The permitted set still holds them; nothing more can be done here.
    }
}

} // namespace quarvel::test
