// Files opened with shared access as C streams, with the C runtime's open modes.
//
// Mode texts as the C runtime takes them: "r", "w" or "a", optionally "+", optionally "t" (text,
// the default) or "b" (binary): "a+t", "a+b", "wt", "wb", "r", ... In text mode a line feed is
// stored as CR LF and CR LF reads back as a line feed; binary mode stores bytes unchanged. The
// stream is a real std::FILE*: fprintf, fputs, fwrite, fgetc, fseek and fflush work on it, and
// exit() writes what it still buffers. Offsets and sizes count stored bytes. In text mode the
// exact positions are the start and the end (rewind, fseek to SEEK_END); seek elsewhere in binary
// mode. On Windows a text-mode read ends at a Ctrl-Z (0x1A), the runtime's old end-of-file mark;
// the POSIX side reads on past it, so a file that holds one is read in binary mode where all of it
// matters.
//
// Nothing is locked: other handles may read and write the same file at the same time. Opening a
// folder as a file fails with EACCES.
#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

namespace quarvel::platform {

class SharedFile {
public:
    // Opens path (drive form or native). With appendEveryWrite, writes land at the end of the
    // file whatever the position (as "a" modes always do), also for "w" and "r+" modes. The error
    // when the file cannot be opened (EINVAL for a bad mode text, ENOENT for a missing folder or
    // drive, EACCES for a folder, ...).
    static Result<SharedFile> open(std::string_view path, std::string_view mode,
                                   bool appendEveryWrite = false);

    ~SharedFile();
    SharedFile(SharedFile&& other) noexcept;
    SharedFile& operator=(SharedFile&& other) noexcept;
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    std::FILE* stream() const noexcept { return m_stream; }
    bool isText() const noexcept;

    // The stored length the file has once this stream's buffer is written: what is on disk
    // (appends through other handles included) plus what the stream still buffers, line ends as
    // stored. Costs one system call and no write, and leaves the stream's position alone: the
    // first query opens the file once more for its own use (a second descriptor, held until the
    // stream closes).
    Result<std::int64_t> size();

    // Writes data so that it reaches the file in one piece, never cut by what other handles
    // append: it goes into the stream's buffer whole, the buffer being written first when there
    // is no room for it, and data larger than the buffer is written at once by itself. For streams
    // that append every write.
    Result<void> writeWhole(const void* data, std::size_t length);

    // Writes the stream's buffer to the file.
    Result<void> flush();

    // Writes the stream's buffer, then cuts the file to length 0 through its descriptor. The
    // stream position is left alone.
    Result<void> truncate();

    // Closes the stream; the error when writing its buffer failed. Also done by the destructor.
    Result<void> close();

    struct Cookie;

private:
    SharedFile(std::FILE* stream, Cookie* cookie, std::unique_ptr<char[]> buffer) noexcept
        : m_stream(stream), m_cookie(cookie), m_buffer(std::move(buffer)) {}
    bool pendingBytes(const char*& base, const char*& ptr) const;

    std::FILE* m_stream = nullptr;
    Cookie* m_cookie = nullptr;       // belongs to the stream; freed when it closes
    std::unique_ptr<char[]> m_buffer; // the stream's buffer; outlives the stream
};

} // namespace quarvel::platform
