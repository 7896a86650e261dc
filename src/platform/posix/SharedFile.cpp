#include "platform/SharedFile.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quarvel::platform {

// The descriptor behind a stream, and the line-end translation of text mode.
struct SharedFile::Cookie {
    int fd = -1;
    // A second open file description of the same file for size queries: seeking it to the end
    // gives the length, appends through other handles included, in one cheap system call and
    // without moving the stream's descriptor. Opened on the first query; -2 when not available
    // (not a regular file, or it cannot be reopened), and the size then comes from fstat.
    int sizeFd = -1;
    bool regular = false;
    bool text = true;
    bool append = false;       // every write lands at the end (O_APPEND)
    int lookahead = -1;        // a stored byte read after a CR and not yet delivered
    std::uint64_t written = 0; // bumps whenever the stream hands its buffer to the file
    std::string translated;    // CR LF form of the chunk being written

    // What size() has already counted of the stream's buffer: the line feeds in
    // [scanBase, scanEnd) while the buffer has not been written since scanWritten.
    const char* scanBase = nullptr;
    const char* scanEnd = nullptr;
    std::size_t scanLineFeeds = 0;
    std::uint64_t scanWritten = 0;
};

namespace {

using Cookie = SharedFile::Cookie;

// Large enough that a log line never has to bypass it.
constexpr std::size_t kBufferSize = 64 * 1024;

bool writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

ssize_t readSome(int fd, char* buffer, std::size_t size) {
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t cookieWrite(void* raw, const char* buffer, std::size_t size) {
    Cookie& c = *static_cast<Cookie*>(raw);
    ++c.written;
    const char* data = buffer;
    std::size_t length = size;
    if (c.text) {
        c.translated.clear();
        appendTextMode(c.translated, std::string_view(buffer, size));
        data = c.translated.data();
        length = c.translated.size();
    }
    // One write per chunk, so that an append is not split by other handles' appends.
    if (!writeAll(c.fd, data, length)) {
        return -1;
    }
    return static_cast<ssize_t>(size);
}

ssize_t cookieRead(void* raw, char* buffer, std::size_t size) {
    Cookie& c = *static_cast<Cookie*>(raw);
    if (!c.text) {
        return readSome(c.fd, buffer, size);
    }
    if (size == 0) {
        return 0;
    }
    // Read stored bytes into the buffer, then fold each CR LF to LF in place.
    std::size_t n = 0;
    if (c.lookahead >= 0) {
        buffer[n++] = static_cast<char>(std::exchange(c.lookahead, -1));
    }
    if (n < size) {
        const ssize_t got = readSome(c.fd, buffer + n, size - n);
        if (got < 0) {
            return n > 0 ? static_cast<ssize_t>(n) : -1;
        }
        n += static_cast<std::size_t>(got);
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (buffer[i] != '\r') {
            buffer[out++] = buffer[i];
        } else if (i + 1 < n) {
            if (buffer[i + 1] == '\n') {
                ++i;
            }
            buffer[out++] = buffer[i];
        } else {
            // A CR at the end of what was read: the next stored byte decides.
            char next = 0;
            const ssize_t got = readSome(c.fd, &next, 1);
            if (got == 1 && next == '\n') {
                buffer[out++] = '\n';
            } else {
                buffer[out++] = '\r';
                if (got == 1) {
                    c.lookahead = static_cast<unsigned char>(next);
                }
            }
        }
    }
    return static_cast<ssize_t>(out);
}

int cookieSeek(void* raw, off64_t* position, int whence) {
    Cookie& c = *static_cast<Cookie*>(raw);
    off64_t offset = *position;
    if (whence == SEEK_CUR && c.lookahead >= 0) {
        --offset; // the lookahead byte was read from the file but not delivered
    }
    c.lookahead = -1;
    const off64_t result = ::lseek64(c.fd, offset, whence);
    if (result < 0) {
        return -1;
    }
    *position = result;
    return 0;
}

int cookieClose(void* raw) {
    const std::unique_ptr<Cookie> c(static_cast<Cookie*>(raw));
    if (c->sizeFd >= 0) {
        ::close(c->sizeFd);
    }
    return ::close(c->fd) == 0 ? 0 : -1;
}

// Line feeds in [begin, end): a log line holds one or two, which memchr finds faster than a
// byte-by-byte count.
std::size_t countLineFeeds(const char* begin, const char* end) {
    std::size_t n = 0;
    while (begin < end) {
        const void* hit = std::memchr(begin, '\n', static_cast<std::size_t>(end - begin));
        if (hit == nullptr) {
            break;
        }
        ++n;
        begin = static_cast<const char*>(hit) + 1;
    }
    return n;
}

// The file behind fd opened once more, read-only, with an offset of its own; -1 when that fails
// or gives another file.
int reopenForSize(int fd) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int again = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (again < 0) {
        return -1;
    }
    struct stat mine {};
    struct stat theirs {};
    if (::fstat(fd, &mine) != 0 || ::fstat(again, &theirs) != 0 || mine.st_dev != theirs.st_dev ||
        mine.st_ino != theirs.st_ino) {
        ::close(again);
        return -1;
    }
    return again;
}

// The stored length of the file behind the cookie, -1 on failure (errno set).
std::int64_t storedLength(Cookie& c) {
    if (c.sizeFd == -1) {
        c.sizeFd = c.regular ? reopenForSize(c.fd) : -1;
        if (c.sizeFd < 0) {
            c.sizeFd = -2;
        }
    }
    if (c.sizeFd >= 0) {
        const off64_t end = ::lseek64(c.sizeFd, 0, SEEK_END);
        if (end >= 0) {
            return end;
        }
    }
    struct stat status {};
    if (::fstat(c.fd, &status) != 0) {
        return -1;
    }
    return status.st_size;
}

struct ParsedMode {
    int flags = 0;
    bool text = true;
    bool plus = false;
    char kind = 0;
};

std::optional<ParsedMode> parseMode(std::string_view mode) {
    if (mode.empty()) {
        return std::nullopt;
    }
    ParsedMode parsed;
    parsed.kind = mode.front();
    bool typeSeen = false;
    for (const char c : mode.substr(1)) {
        if (c == '+' && !parsed.plus) {
            parsed.plus = true;
        } else if ((c == 't' || c == 'b') && !typeSeen) {
            typeSeen = true;
            parsed.text = c == 't';
        } else {
            return std::nullopt;
        }
    }
    const int access = parsed.plus ? O_RDWR : (parsed.kind == 'r' ? O_RDONLY : O_WRONLY);
    switch (parsed.kind) {
    case 'r':
        parsed.flags = access;
        break;
    case 'w':
        parsed.flags = access | O_CREAT | O_TRUNC;
        break;
    case 'a':
        parsed.flags = access | O_CREAT | O_APPEND;
        break;
    default:
        return std::nullopt;
    }
    return parsed;
}

} // namespace

std::optional<SharedFile> SharedFile::open(std::string_view path, std::string_view mode,
                                           bool appendEveryWrite) {
    std::optional<ParsedMode> parsed = parseMode(mode);
    if (!parsed) {
        setLastError(EINVAL);
        return std::nullopt;
    }
    const std::optional<std::string> native = toNativePath(path);
    if (!native || native->empty()) {
        setLastError(ENOENT);
        return std::nullopt;
    }
    int flags = parsed->flags | O_CLOEXEC;
    const bool writes = parsed->kind != 'r' || parsed->plus;
    if (appendEveryWrite && writes) {
        flags |= O_APPEND;
    }
    const int fd = ::open(native->c_str(), flags, 0666);
    if (fd < 0) {
        setLastError(errno == EISDIR ? EACCES : errno);
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EACCES : errno;
        ::close(fd);
        setLastError(error);
        return std::nullopt;
    }

    auto cookie = std::make_unique<Cookie>();
    cookie->fd = fd;
    cookie->regular = S_ISREG(status.st_mode);
    cookie->text = parsed->text;
    cookie->append = (flags & O_APPEND) != 0;
    // The cookie stream only needs to know how it may be used; the descriptor is open already.
    const char* streamMode = cookie->append ? (parsed->plus ? "a+" : "a")
                                            : (parsed->plus ? "r+" : (parsed->kind == 'r' ? "r" : "w"));
    const cookie_io_functions_t functions{cookieRead, cookieWrite, cookieSeek, cookieClose};
    std::FILE* stream = ::fopencookie(cookie.get(), streamMode, functions);
    if (stream == nullptr) {
        const int error = errno;
        ::close(fd);
        setLastError(error);
        return std::nullopt;
    }
    auto buffer = std::make_unique<char[]>(kBufferSize);
    if (::setvbuf(stream, buffer.get(), _IOFBF, kBufferSize) != 0) {
        buffer.reset(); // keeps the C library's own buffer
    }
    return SharedFile(stream, cookie.release(), std::move(buffer));
}

SharedFile::~SharedFile() {
    close();
}

SharedFile::SharedFile(SharedFile&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), cookie_(std::exchange(other.cookie_, nullptr)),
      buffer_(std::move(other.buffer_)) {}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
    if (this != &other) {
        close();
        stream_ = std::exchange(other.stream_, nullptr);
        cookie_ = std::exchange(other.cookie_, nullptr);
        buffer_ = std::move(other.buffer_);
    }
    return *this;
}

bool SharedFile::isText() const noexcept {
    return cookie_ != nullptr && cookie_->text;
}

std::int64_t SharedFile::size() {
    if (stream_ == nullptr) {
        setLastError(EBADF);
        return -1;
    }
    if (!cookie_->append && !flush()) {
        return -1; // buffered bytes may overwrite rather than extend: let the file say
    }
    ::flockfile(stream_);
    std::int64_t length = storedLength(*cookie_);
    if (length < 0) {
        const int error = errno;
        ::funlockfile(stream_);
        setLastError(error);
        return -1;
    }

    // Bytes still in the stream's buffer land at the end. In text mode each line feed among
    // them is stored as two bytes; count them incrementally, rescanning only after the buffer
    // was written out.
    const char* base = stream_->_IO_write_base;
    const char* ptr = stream_->_IO_write_ptr;
    if (base != nullptr && ptr > base) {
        length += ptr - base;
        if (cookie_->text) {
            Cookie& c = *cookie_;
            if (c.scanWritten != c.written || c.scanBase != base || c.scanEnd > ptr || c.scanEnd < base) {
                c.scanBase = base;
                c.scanEnd = base;
                c.scanLineFeeds = 0;
                c.scanWritten = c.written;
            }
            c.scanLineFeeds += countLineFeeds(c.scanEnd, ptr);
            c.scanEnd = ptr;
            length += static_cast<std::int64_t>(c.scanLineFeeds);
        }
    }
    ::funlockfile(stream_);
    return length;
}

bool SharedFile::writeWhole(const void* data, std::size_t length) {
    if (stream_ == nullptr) {
        setLastError(EBADF);
        return false;
    }
    if (length == 0) {
        return true;
    }
    ::flockfile(stream_);
    // The C library writes a full buffer out wherever that cuts the data; make room first.
    const char* ptr = stream_->_IO_write_ptr;
    const char* end = stream_->_IO_write_end;
    const std::size_t room = end > ptr ? static_cast<std::size_t>(end - ptr) : 0;
    errno = 0;
    bool ok = length <= room || std::fflush(stream_) == 0;
    if (ok) {
        if (length >= kBufferSize && cookie_->append) {
            // Larger than the buffer: one write of its own, the buffer being empty.
            ok = cookieWrite(cookie_, static_cast<const char*>(data), length) == static_cast<ssize_t>(length);
        } else {
            ok = std::fwrite(data, 1, length, stream_) == length;
        }
    }
    const int error = errno != 0 ? errno : EIO;
    ::funlockfile(stream_);
    if (!ok) {
        setLastError(error);
    }
    return ok;
}

bool SharedFile::flush() {
    if (stream_ == nullptr) {
        setLastError(EBADF);
        return false;
    }
    if (std::fflush(stream_) != 0) {
        setLastError(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

bool SharedFile::truncate() {
    if (!flush()) {
        return false;
    }
    if (::ftruncate(cookie_->fd, 0) != 0) {
        setLastError(errno);
        return false;
    }
    return true;
}

bool SharedFile::close() {
    if (stream_ == nullptr) {
        return true;
    }
    errno = 0;
    const int result = std::fclose(std::exchange(stream_, nullptr));
    cookie_ = nullptr;
    buffer_.reset(); // only now: the stream wrote from it while closing
    if (result != 0) {
        setLastError(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

} // namespace quarvel::platform
