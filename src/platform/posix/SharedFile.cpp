#include "platform/SharedFile.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/SharedFileMode.h"
#include "platform/TextMode.h"
#include "platform/posix/Descriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdio_ext.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quarvel::platform {

// The descriptor behind a stream, and the line-end translation of text mode.
struct SharedFile::Cookie {
    posix::Descriptor fd;
    // A second open file description of the same file for size queries: seeking it to the end
    // gives the length, appends through other handles included, in one cheap system call and
    // without moving the stream's descriptor. Opened on the first query; left closed when not
    // available (not a regular file, or it cannot be reopened), and the size then comes from fstat.
    posix::Descriptor sizeFd;
    bool sizeFdTried = false;
    bool regular = false;
    bool text = true;
    bool append = false;         // every write lands at the end (O_APPEND)
    int lookahead = -1;          // a stored byte read after a CR and not yet delivered
    std::uint64_t written = 0;   // bumps whenever the stream hands its buffer to the file
    bool readSinceWrite = false; // the stream read since it last wrote: its buffer held what was read
    std::string translated;      // CR LF form of the chunk being written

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

ssize_t cookieWrite(void* raw, const char* buffer, std::size_t size) {
    Cookie& c = *static_cast<Cookie*>(raw);
    ++c.written;
    c.readSinceWrite = false;
    const char* data = buffer;
    std::size_t length = size;
    if (c.text) {
        c.translated.clear();
        appendTextMode(c.translated, std::string_view(buffer, size));
        data = c.translated.data();
        length = c.translated.size();
    }
    // One write per chunk, so that an append is not split by other handles' appends.
    if (!posix::writeAll(c.fd.get(), data, length)) {
        return -1;
    }
    return static_cast<ssize_t>(size);
}

ssize_t cookieRead(void* raw, char* buffer, std::size_t size) {
    Cookie& c = *static_cast<Cookie*>(raw);
    c.readSinceWrite = true;
    if (!c.text) {
        return posix::readSome(c.fd.get(), buffer, size);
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
        const ssize_t got = posix::readSome(c.fd.get(), buffer + n, size - n);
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
            const ssize_t got = posix::readSome(c.fd.get(), &next, 1);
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
    const off64_t result = ::lseek64(c.fd.get(), offset, whence);
    if (result < 0) {
        return -1;
    }
    *position = result;
    return 0;
}

int cookieClose(void* raw) {
    const std::unique_ptr<Cookie> c(static_cast<Cookie*>(raw));
    c->sizeFd.reset();
    return c->fd.close() ? 0 : -1;
}

// The file behind fd opened once more, read-only, with an offset of its own; -1 when that fails
// or gives another file.
int reopenForSize(int fd) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    posix::Descriptor again(::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat mine {};
    struct stat theirs {};
    if (!again.valid() || ::fstat(fd, &mine) != 0 || ::fstat(again.get(), &theirs) != 0 ||
        mine.st_dev != theirs.st_dev || mine.st_ino != theirs.st_ino) {
        return -1;
    }
    return again.release();
}

// The stored length of the file behind the cookie, -1 on failure (errno set).
std::int64_t storedLength(Cookie& c) {
    if (!c.sizeFdTried) {
        c.sizeFdTried = true;
        if (c.regular) {
            c.sizeFd.reset(reopenForSize(c.fd.get()));
        }
    }
    if (c.sizeFd.valid()) {
        const off64_t end = ::lseek64(c.sizeFd.get(), 0, SEEK_END);
        if (end >= 0) {
            return end;
        }
    }
    struct stat status {};
    if (::fstat(c.fd.get(), &status) != 0) {
        return -1;
    }
    return status.st_size;
}

// The open flags of a mode, as fopen would use them.
int openFlags(const SharedFileMode& mode) {
    const int access = mode.plus ? O_RDWR : (mode.kind == 'r' ? O_RDONLY : O_WRONLY);
    switch (mode.kind) {
    case 'w':
        return access | O_CREAT | O_TRUNC;
    case 'a':
        return access | O_CREAT | O_APPEND;
    default:
        return access;
    }
}

} // namespace

std::optional<SharedFile> SharedFile::open(std::string_view path, std::string_view mode,
                                           bool appendEveryWrite) {
    const std::optional<SharedFileMode> parsed = parseSharedFileMode(mode);
    if (!parsed) {
        setLastError(EINVAL);
        return std::nullopt;
    }
    const auto native = toNativePath(path);
    if (!native) {
        return fail(native.error().code, std::nullopt);
    }
    if (native->empty()) {
        return fail(ENOENT, std::nullopt);
    }
    int flags = openFlags(*parsed) | O_CLOEXEC;
    if (appendEveryWrite && parsed->writes()) {
        flags |= O_APPEND;
    }
    posix::Descriptor fd(::open(native->c_str(), flags, 0666));
    if (!fd.valid()) {
        setLastError(errno == EISDIR ? EACCES : errno);
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || S_ISDIR(status.st_mode)) {
        setLastError(S_ISDIR(status.st_mode) ? EACCES : errno);
        return std::nullopt;
    }

    auto cookie = std::make_unique<Cookie>();
    cookie->fd = std::move(fd); // the cookie closes it, with the stream or without one
    cookie->regular = S_ISREG(status.st_mode);
    cookie->text = parsed->text;
    cookie->append = (flags & O_APPEND) != 0;
    // The cookie stream only needs to know how it may be used; the descriptor is open already.
    const char* streamMode = parsed->streamMode(cookie->append);
    const cookie_io_functions_t functions{cookieRead, cookieWrite, cookieSeek, cookieClose};
    std::FILE* stream = ::fopencookie(cookie.get(), streamMode, functions);
    if (stream == nullptr) {
        setLastError(errno);
        return std::nullopt;
    }
    auto buffer = std::make_unique<char[]>(kBufferSize);
    if (::setvbuf(stream, buffer.get(), _IOFBF, kBufferSize) != 0) {
        buffer.reset(); // keeps the C library's own buffer
    }
    return SharedFile(stream, cookie.release(), std::move(buffer));
}

bool SharedFile::isText() const noexcept {
    return m_cookie != nullptr && m_cookie->text;
}

std::int64_t SharedFile::size() {
    if (m_stream == nullptr) {
        setLastError(EBADF);
        return -1;
    }
    if (!m_cookie->append && !flush()) {
        return -1; // buffered bytes may overwrite rather than extend: let the file say
    }
    ::flockfile(m_stream);
    std::int64_t length = storedLength(*m_cookie);
    if (length < 0) {
        const int error = errno;
        ::funlockfile(m_stream);
        setLastError(error);
        return -1;
    }

    // Bytes still in the stream's buffer land at the end. In text mode each line feed among
    // them is stored as two bytes; count them incrementally, rescanning only after the buffer
    // was written out.
    const char* base = nullptr;
    const char* ptr = nullptr;
    if (!pendingBytes(base, ptr)) {
        ::funlockfile(m_stream);
        return flush() ? size() : -1;
    }
    if (ptr > base) {
        length += ptr - base;
        if (m_cookie->text) {
            Cookie& c = *m_cookie;
            if (c.scanWritten != c.written || c.scanBase != base || c.scanEnd > ptr || c.scanEnd < base) {
                c.scanBase = base;
                c.scanEnd = base;
                c.scanLineFeeds = 0;
                c.scanWritten = c.written;
            }
            c.scanLineFeeds +=
                lineFeedCount(std::string_view(c.scanEnd, static_cast<std::size_t>(ptr - c.scanEnd)));
            c.scanEnd = ptr;
            length += static_cast<std::int64_t>(c.scanLineFeeds);
        }
    }
    ::funlockfile(m_stream);
    return length;
}

// Where the bytes the stream buffers for writing stand: [base, ptr) in the buffer this object gave
// it (__fpending counts them, glibc and musl alike). False when that is not known: the stream
// keeps a buffer of its own, or it read since it last wrote, so that the bytes to write may
// start past what it read. The caller holds the stream's lock.
bool SharedFile::pendingBytes(const char*& base, const char*& ptr) const {
    const std::size_t pending = ::__fpending(m_stream);
    if (pending == 0) {
        base = ptr = m_buffer.get();
        return true;
    }
    if (!m_buffer || m_cookie->readSinceWrite) {
        return false;
    }
    base = m_buffer.get();
    ptr = base + pending;
    return true;
}

bool SharedFile::writeWhole(const void* data, std::size_t length) {
    if (m_stream == nullptr) {
        setLastError(EBADF);
        return false;
    }
    if (length == 0) {
        return true;
    }
    ::flockfile(m_stream);
    // The C library writes a full buffer out wherever that cuts the data; make room first.
    const char* base = nullptr;
    const char* ptr = nullptr;
    const std::size_t room =
        pendingBytes(base, ptr) ? ::__fbufsize(m_stream) - static_cast<std::size_t>(ptr - base) : 0;
    errno = 0;
    bool ok = length <= room || std::fflush(m_stream) == 0;
    if (ok) {
        if (length >= kBufferSize && m_cookie->append) {
            // Larger than the buffer: one write of its own, the buffer being empty.
            ok =
                cookieWrite(m_cookie, static_cast<const char*>(data), length) == static_cast<ssize_t>(length);
        } else {
            ok = std::fwrite(data, 1, length, m_stream) == length;
        }
    }
    const int error = errno != 0 ? errno : EIO;
    ::funlockfile(m_stream);
    if (!ok) {
        setLastError(error);
    }
    return ok;
}

bool SharedFile::flush() {
    if (m_stream == nullptr) {
        setLastError(EBADF);
        return false;
    }
    if (std::fflush(m_stream) != 0) {
        setLastError(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

bool SharedFile::truncate() {
    if (!flush()) {
        return false;
    }
    if (::ftruncate(m_cookie->fd.get(), 0) != 0) {
        setLastError(errno);
        return false;
    }
    return true;
}

bool SharedFile::close() {
    if (m_stream == nullptr) {
        return true;
    }
    errno = 0;
    const int result = std::fclose(std::exchange(m_stream, nullptr));
    m_cookie = nullptr;
    m_buffer.reset(); // only now: the stream wrote from it while closing
    if (result != 0) {
        setLastError(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

} // namespace quarvel::platform
