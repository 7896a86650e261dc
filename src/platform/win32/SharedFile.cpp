// Shared-access files as the C runtime's own streams: the file is opened with every sharing mode
// (CreateFileW), appending handles with the right to append alone, so the system puts each write
// at the end whatever other handles do; the runtime's descriptor and stream go on top, its text
// mode storing a line feed as CR LF.
#include "platform/SharedFile.h"

#include "platform/Drives.h"
#include "platform/SharedFileMode.h"
#include "platform/win32/PathCalls.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <string>
#include <utility>
#include <windows.h>

namespace quarvel::platform {

struct SharedFile::Cookie {
    int fd = -1;
    bool text = true;
    bool append = false;
    std::string path;
};

namespace {

using Cookie = SharedFile::Cookie;

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE openHandle(const std::string& path, const SharedFileMode& mode, bool append) {
    const bool reads = mode.kind == 'r' || mode.plus;
    if (mode.kind == 'w') {
        // Cut to length 0 first: a handle that may only append cannot cut.
        win32::Handle created(
            win32::createFile(path, GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL));
        if (!created.valid() || !::SetEndOfFile(created.get())) {
            return INVALID_HANDLE_VALUE;
        }
    }
    DWORD access = (reads ? GENERIC_READ : 0) | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
    if (mode.writes()) {
        access |= append ? FILE_APPEND_DATA : GENERIC_WRITE;
    }
    const DWORD disposition = mode.kind == 'a' ? OPEN_ALWAYS : OPEN_EXISTING;
    return win32::createFile(path, access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL);
}

// The bytes the stream buffers for writing, as they will be stored (a buffered line feed of a
// text stream as CR LF): where the stream stands, its buffer counted (ftell), less where its
// descriptor stands. 0 when it buffers nothing to write, also when what it buffers was read
// ahead: ftell then counts back, below 0 even for a text stream that read a file grown since
// (Wine's runtime), which is no failure. -1 when either position is not to be had (a device).
// Only the runtime's documented calls: the FILE's fields are its own and differ between
// runtimes. The caller holds the stream's lock.
std::int64_t storedPendingBytes(std::FILE* stream, int fd) {
    const __int64 streamAt = ::_ftelli64(stream);
    const __int64 descriptorAt = ::_telli64(fd);
    if (streamAt == -1 || descriptorAt == -1) {
        return -1;
    }
    return streamAt > descriptorAt ? streamAt - descriptorAt : 0;
}

} // namespace

Result<SharedFile> SharedFile::open(std::string_view path, std::string_view mode, bool appendEveryWrite) {
    const std::optional<SharedFileMode> parsed = parseSharedFileMode(mode);
    if (!parsed) {
        return failure(EINVAL, "fopen", path);
    }
    auto native = win32::systemPath(path);
    if (!native) {
        return std::move(native).error();
    }
    auto cookie = std::make_unique<Cookie>();
    cookie->path = std::move(*native);
    cookie->append = parsed->writes() && (parsed->kind == 'a' || appendEveryWrite);
    cookie->text = parsed->text;
    win32::Handle file(openHandle(cookie->path, *parsed, cookie->append));
    if (!file.valid()) {
        return win32::systemFailure("CreateFileW", path);
    }
    if (::GetFileType(file.get()) == FILE_TYPE_UNKNOWN) {
        return failure(EACCES, "GetFileType", path);
    }
    const int access = parsed->plus ? _O_RDWR : (parsed->kind == 'r' ? _O_RDONLY : _O_WRONLY);
    const int fd =
        ::_open_osfhandle(reinterpret_cast<intptr_t>(file.get()),
                          access | (cookie->text ? _O_TEXT : _O_BINARY) | (cookie->append ? _O_APPEND : 0));
    if (fd < 0) {
        return failure(EMFILE, "_open_osfhandle", path);
    }
    file.release();
    std::string streamMode = parsed->streamMode(cookie->append);
    streamMode += cookie->text ? 't' : 'b';
    std::FILE* stream = ::_fdopen(fd, streamMode.c_str());
    if (stream == nullptr) {
        const int error = errno;
        ::_close(fd);
        return failure(error, "_fdopen", path);
    }
    cookie->fd = fd;
    auto buffer = std::make_unique<char[]>(kBufferSize);
    if (std::setvbuf(stream, buffer.get(), _IOFBF, kBufferSize) != 0) {
        buffer.reset(); // keeps the runtime's own buffer
    }
    return SharedFile(stream, cookie.release(), std::move(buffer));
}

bool SharedFile::isText() const noexcept {
    return m_cookie != nullptr && m_cookie->text;
}

Result<std::int64_t> SharedFile::size() {
    if (m_stream == nullptr) {
        return failure(EBADF, "GetFileSizeEx");
    }
    if (!m_cookie->append) {
        if (auto flushed = flush(); !flushed) {
            return std::move(flushed)
                .error(); // buffered bytes may overwrite rather than extend: let the file say
        }
    }
    ::_lock_file(m_stream);
    std::int64_t pending = storedPendingBytes(m_stream, m_cookie->fd);
    if (pending < 0) {
        // What the stream buffers is not to be known: written out, it is on disk.
        pending = 0;
        if (std::fflush(m_stream) != 0) {
            const int error = errno != 0 ? errno : EIO;
            ::_unlock_file(m_stream);
            return failure(error, "fflush");
        }
    }
    // The stored length as the system has it now, appends of other handles included.
    LARGE_INTEGER stored{};
    if (!::GetFileSizeEx(reinterpret_cast<HANDLE>(::_get_osfhandle(m_cookie->fd)), &stored)) {
        const Error error = win32::systemFailure("GetFileSizeEx");
        ::_unlock_file(m_stream);
        return error;
    }
    ::_unlock_file(m_stream);
    return stored.QuadPart + pending;
}

Result<void> SharedFile::writeWhole(const void* data, std::size_t length) {
    if (m_stream == nullptr) {
        return failure(EBADF, "fwrite");
    }
    if (length == 0) {
        return {};
    }
    ::_lock_file(m_stream);
    errno = 0;
    const std::int64_t pending = storedPendingBytes(m_stream, m_cookie->fd);
    // A stream that buffers nothing to write may have read last, and after a read the runtime
    // drops what is written until the stream is repositioned, as C allows of an update stream:
    // reposition it, one seek with nothing to write out. An appending handle writes at the end
    // wherever it stands.
    bool ok = pending != 0 || std::fseek(m_stream, 0, m_cookie->append ? SEEK_END : SEEK_CUR) == 0;
    // The runtime writes a full buffer out wherever that cuts the data; make room first. The
    // stored count is at least what the buffer holds, so the room is never overestimated.
    const std::size_t room = pending >= 0 && static_cast<std::size_t>(pending) < kBufferSize
                                 ? kBufferSize - static_cast<std::size_t>(pending)
                                 : 0;
    ok = ok && ((m_buffer && length <= room) || std::fflush(m_stream) == 0);
    if (ok) {
        if (length >= kBufferSize && m_cookie->append) {
            // Larger than the buffer: one write of its own, stored form made here so that the
            // system gets it in one call.
            std::string stored;
            if (m_cookie->text) {
                stored.reserve(length + length / 16);
                for (const char c : std::string_view(static_cast<const char*>(data), length)) {
                    if (c == '\n') {
                        stored.push_back('\r');
                    }
                    stored.push_back(c);
                }
            } else {
                stored.assign(static_cast<const char*>(data), length);
            }
            DWORD written = 0;
            ok = ::WriteFile(reinterpret_cast<HANDLE>(::_get_osfhandle(m_cookie->fd)), stored.data(),
                             static_cast<DWORD>(stored.size()), &written, nullptr) &&
                 written == stored.size();
            if (!ok) {
                errno = win32::errnoOf(::GetLastError());
            }
        } else {
            ok = std::fwrite(data, 1, length, m_stream) == length;
        }
    }
    const int error = errno != 0 ? errno : EIO;
    ::_unlock_file(m_stream);
    if (!ok) {
        return failure(error, "fwrite");
    }
    return {};
}

Result<void> SharedFile::flush() {
    if (m_stream == nullptr) {
        return failure(EBADF, "fflush");
    }
    errno = 0;
    if (std::fflush(m_stream) != 0) {
        return failure(errno != 0 ? errno : EIO, "fflush");
    }
    return {};
}

Result<void> SharedFile::truncate() {
    if (auto flushed = flush(); !flushed) {
        return flushed;
    }
    // Through a handle of its own: an appending handle may not cut.
    const win32::Handle cutter(win32::createFile(m_cookie->path, GENERIC_WRITE, kShareAll, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!cutter.valid()) {
        return win32::systemFailure("CreateFileW", m_cookie->path);
    }
    if (!::SetEndOfFile(cutter.get())) {
        return win32::systemFailure("SetEndOfFile", m_cookie->path);
    }
    return {};
}

Result<void> SharedFile::close() {
    if (m_stream == nullptr) {
        return {};
    }
    errno = 0;
    const int result = std::fclose(std::exchange(m_stream, nullptr));
    const int error = errno;
    std::unique_ptr<Cookie>(std::exchange(m_cookie, nullptr)).reset();
    m_buffer.reset(); // only now: the stream wrote from it while closing
    if (result != 0) {
        return failure(error != 0 ? error : EIO, "fclose");
    }
    return {};
}

} // namespace quarvel::platform
