// A file opened for reading raw bytes. Only a regular file opens: a folder fails, as it does on
// the system the design comes from, and so do pipes and devices, which could block the opening
// or never end. A file that fails to open keeps why: openError().notFound() when the path (or its
// drive) does not exist.
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/Descriptor.h"
#include "platform/FileIdentity.h"
#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::platform {

class InputFile {
public:
    explicit InputFile(std::string_view path);
    // The entry name of a folder opened already, never through a link (ELOOP for one).
    InputFile(const ConfinedFolder& folder, std::string_view name);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return m_fd.valid(); }
    // Why the file did not open; meaningful only when it is not open.
    const Error& openError() const { return m_openError; }
    // The open descriptor (-1 when not open), for readers that take one; the file still owns it.
    int descriptor() const { return m_fd.get(); }
    // Reads up to size bytes: the number read, 0 at the end, or the read error.
    Result<std::size_t> read(void* data, std::size_t size);
    // For a file read once from start to end: the system reads further ahead, and the next few
    // MiB are asked for while the caller works on what it has. Hints only.
    void expectSequentialReading();
    // Who may read and write the file (the system's permission bits), for copies that keep them.
    unsigned permissions() const { return m_permissions; }
    // Who may use the file where the system keeps that apart from the permission bits, read when
    // asked: on Windows its access list (as a descriptor's text), empty where it cannot be read or
    // the file is not open; always empty on POSIX, whose permissions() say it all.
    std::string accessList() const;
    unsigned owner() const { return m_owner; }
    unsigned group() const { return m_group; }
    // Modification time in ns since 1970.
    std::int64_t modifiedNs() const { return m_modifiedNs; }
    // Its size when it was opened, in bytes: what a reader of the whole file reserves.
    std::uint64_t size() const { return m_size; }
    // The file opened, whatever path reached it.
    FileIdentity identity() const { return m_identity; }

private:
    void take(int fd, std::string_view path);

    Descriptor m_fd;
    Error m_openError{EBADF, "open", {}};
    unsigned m_permissions = 0;
    unsigned m_owner = 0;
    unsigned m_group = 0;
    std::int64_t m_modifiedNs = 0;
    FileIdentity m_identity;
    bool m_sequential = false;
    std::uint64_t m_size = 0;        // when opened
    std::uint64_t m_position = 0;    // bytes read so far
    std::uint64_t m_requestedTo = 0; // read-ahead asked for up to here
};

} // namespace quarvel::platform
