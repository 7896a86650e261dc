// The new file is written under a temporary name in the target's folder, created exclusively, and
// moved over the target on commit (MoveFileExA replaces it, and a link standing there, whole).
// The system has no unnamed files: a kill before commit leaves the temporary file behind.
#include "platform/AtomicFile.h"

#include "platform/Drives.h"
#include "platform/Guid.h"
#include "platform/LastError.h"
#include "platform/win32/FolderPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace quarvel::platform {
namespace {

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

std::string randomName() {
    const auto guid = newGuid().value_or(Guid{});
    char text[40];
    std::snprintf(text, sizeof text, "%08lx%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned long>(guid.data1), guid.data2, guid.data3, guid.data4[0],
                  guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6],
                  guid.data4[7]);
    return std::string(kTemporaryNamePrefix) + text;
}

} // namespace

AtomicFile::AtomicFile(std::string_view target) {
    const auto native = toNativePath(target);
    if (!native) {
        m_openError = native.error().code; // a text holding NUL, or a network name, names no file here
        setLastError(m_openError);
        return;
    }
    const std::string& path = *native;
    if (path.empty() || path.back() == '\\' || path.back() == '/') {
        m_openError = ENOENT;
        setLastError(ENOENT);
        return;
    }
    const auto cut = path.find_last_of("\\/");
    std::string folder = cut == std::string::npos ? "." : path.substr(0, cut);
    if (cut != std::string::npos && (folder.empty() || (folder.size() == 2 && folder[1] == ':'))) {
        folder = path.substr(0, cut + 1); // a root keeps its separator
    }
    m_name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (auto opened = ConfinedFolder::open(folder, ConfinedFolder::Missing::fail)) {
        m_folder = std::move(*opened);
        create();
    } else {
        setLastError(opened.error().code);
    }
    if (!m_fd.valid()) {
        m_openError = lastError(); // what the folder's opening or the file's creation failed with
    }
}

AtomicFile::AtomicFile(ConfinedFolder folder, std::string_view name, Exposure exposure)
    : AtomicFile(std::move(folder), name, exposure, {}) {}

AtomicFile::AtomicFile(ConfinedFolder folder, std::string_view name, Exposure, TemporaryNotice notice)
    : m_notice(std::move(notice)), m_folder(std::move(folder)), m_name(name) {
    if (m_name.empty() || m_name.find_first_of("\\/") != std::string::npos) {
        m_openError = EINVAL;
        setLastError(EINVAL);
        return;
    }
    create();
    if (!m_fd.valid()) {
        m_openError = lastError();
    }
}

void AtomicFile::create() {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string candidate = randomName();
        if (m_notice && !m_notice(candidate)) {
            if (lastError() == 0) {
                setLastError(EIO);
            }
            return;
        }
        const std::string path = win32::inFolder(*m_folder, candidate);
        win32::Handle file(::CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            if (::GetLastError() == ERROR_FILE_EXISTS) {
                continue;
            }
            win32::setLastSystemError();
            return;
        }
        m_fd.reset(::_open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_WRONLY | _O_BINARY));
        if (!m_fd.valid()) {
            ::DeleteFileA(path.c_str());
            setLastError(EMFILE);
            return;
        }
        file.release();
        m_temporary = std::move(candidate);
        return;
    }
    setLastError(EEXIST);
}

// Here a temporary keeps no permission bits: one that a killed writer left is a file (not a
// folder, not a reparse point) under a temporary's name.
bool AtomicFile::removeLeftover(const ConfinedFolder& folder, std::string_view name) {
    if (!name.starts_with(kTemporaryNamePrefix) || name.find_first_of("\\/") != std::string_view::npos) {
        return platform::fail(EINVAL);
    }
    const std::string path = win32::inFolder(folder, name);
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            setLastError(ENOENT);
            return true;
        }
        win32::setLastSystemError();
        return false;
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return platform::fail(EEXIST);
    }
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!::DeleteFileA(path.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        win32::setLastSystemError();
        return false;
    }
    setLastError(0);
    return true;
}

AtomicFile::~AtomicFile() {
    discard();
}

// Marks the file failed; one that never opened fails with the reason it did not.
bool AtomicFile::fail() {
    if (!m_fd.valid()) {
        setLastError(m_openError != 0 ? m_openError : EBADF);
    }
    m_failed = true;
    return false;
}

void AtomicFile::discard() {
    m_fd.reset();
    if (!m_temporary.empty() && m_folder) {
        const std::string path = win32::inFolder(*m_folder, m_temporary);
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(path.c_str());
        m_temporary.clear();
    }
}

bool AtomicFile::setPermissions(unsigned) {
    if (!m_fd.valid()) {
        return fail();
    }
    return true; // access is the folder's: the owner keeps reading and writing the file
}

bool AtomicFile::setExactPermissions(unsigned permissions) {
    if (!m_fd.valid()) {
        return fail();
    }
    // The one permission this system keeps with a file: read-only, when its owner may not write.
    if ((permissions & 0200) == 0) {
        const std::string path = win32::inFolder(*m_folder, m_temporary);
        if (!::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY)) {
            win32::setLastSystemError();
            return fail();
        }
    }
    return true;
}

bool AtomicFile::setModificationTime(std::int64_t modifiedNs) {
    if (!m_fd.valid()) {
        return fail();
    }
    const FILETIME time = win32::fileTimeOf(win32::ticksOfNanoseconds(modifiedNs));
    if (!::SetFileTime(handleOf(m_fd.get()), nullptr, nullptr, &time)) {
        win32::setLastSystemError();
        return fail();
    }
    return true;
}

bool AtomicFile::setOwnerWherePermitted(unsigned, unsigned) {
    return m_fd.valid(); // files belong to their creator here
}

bool AtomicFile::hasBirthTime() const {
    return true; // creation times are kept apart from modification times
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (!m_fd.valid() || m_failed) {
        setLastError(!m_fd.valid() ? (m_openError != 0 ? m_openError : EBADF) : EIO);
        return fail();
    }
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(handleOf(m_fd.get()), bytes, chunk, &written, nullptr)) {
            win32::setLastSystemError();
            return fail();
        }
        bytes += written;
        size -= written;
        m_written += written;
    }
    return true;
}

bool AtomicFile::commit(Durability durability) {
    if (!m_fd.valid() || m_failed) {
        setLastError(!m_fd.valid() ? (m_openError != 0 ? m_openError : EBADF) : EIO);
        discard();
        return false;
    }
    if (durability == Durability::flushed && !::FlushFileBuffers(handleOf(m_fd.get()))) {
        win32::setLastSystemError();
        discard();
        return false;
    }
    if (!m_fd.close()) {
        setLastError(errno);
        discard();
        return false;
    }
    const std::string from = win32::inFolder(*m_folder, m_temporary);
    const std::string to = win32::inFolder(*m_folder, m_name);
    const DWORD flags =
        MOVEFILE_REPLACE_EXISTING | (durability == Durability::flushed ? MOVEFILE_WRITE_THROUGH : 0);
    if (!::MoveFileExA(from.c_str(), to.c_str(), flags)) {
        win32::setLastSystemError();
        const int error = lastError();
        discard();
        setLastError(error);
        return false;
    }
    m_temporary.clear();
    return true;
}

} // namespace quarvel::platform
