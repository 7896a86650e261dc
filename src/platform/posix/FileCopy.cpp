#include "platform/FileCopy.h"

#include "platform/Drives.h"
#include "platform/LastError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quarvel::platform {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    // Closes now, reporting whether the close succeeded (a late write error shows here).
    bool reset() noexcept {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

bool fail(int error) {
    setLastError(error);
    return false;
}

bool copyContent(int in, int out) {
    // The kernel copies without a round trip through user space where it can; plain reads and
    // writes otherwise (file systems or kernels without copy_file_range).
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
                break;
            }
            return false;
        }
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            done += w;
        }
    }
}

} // namespace

bool copyFile(std::string_view source, std::string_view target) {
    const std::optional<std::string> from = toNativePath(source);
    const std::optional<std::string> to = toNativePath(target);
    if (!from || !to || from->empty() || to->empty()) {
        return fail(ENOENT);
    }
    Descriptor in(::open(from->c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) {
        return fail(errno);
    }
    struct stat status {};
    if (::fstat(in.get(), &status) != 0) {
        return fail(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return fail(EACCES);
    }
    struct stat existing {};
    if (::stat(to->c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return fail(EACCES);
        }
        if (existing.st_dev == status.st_dev && existing.st_ino == status.st_ino) {
            return fail(EINVAL); // one file under two names: replacing it would orphan open handles
        }
    }

    const std::size_t slash = to->rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : to->substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? *to : to->substr(slash + 1);
    std::string temporary = folder + (folder.back() == '/' ? "" : "/") + "." + base + ".XXXXXX";
    Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!out.valid()) {
        return fail(errno);
    }
    const bool written = copyContent(in.get(), out.get()) && ::fchmod(out.get(), status.st_mode & 07777) == 0;
    const int error = errno;
    if (!out.reset() || !written) {
        const int closeError = written ? errno : error;
        ::unlink(temporary.c_str());
        return fail(closeError);
    }
    if (::rename(temporary.c_str(), to->c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        return fail(renameError);
    }
    return true;
}

} // namespace quarvel::platform
