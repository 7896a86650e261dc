// The new file is written under a temporary name in the target's folder, created exclusively, and
// moved over the target on commit (replacing it, and a link standing there, whole; FileReplace.h).
// The system has no unnamed files: a kill before commit leaves the temporary file behind. The
// temporary is reached through the wide calls, in the long form where its path passes MAX_PATH:
// its name is longer than many a target's, and a target that fits never fails for it.
#include "platform/AtomicFile.h"

#include "platform/Drives.h"
#include "platform/Guid.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/FolderPath.h"
#include "platform/win32/OwnerOnlyAccess.h"
#include "platform/win32/SystemPath.h"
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
        m_openError = native.error(); // a text holding NUL, or a network name, names no file here
        return;
    }
    const std::string& path = *native;
    if (path.empty() || path.back() == '\\' || path.back() == '/') {
        m_openError = failure(ENOENT, "CreateFileW", path);
        return;
    }
    const auto cut = path.find_last_of("\\/");
    std::string folder = cut == std::string::npos ? "." : path.substr(0, cut);
    if (cut != std::string::npos && (folder.empty() || (folder.size() == 2 && folder[1] == ':'))) {
        folder = path.substr(0, cut + 1); // a root keeps its separator
    }
    m_name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (auto opened =
            ConfinedFolder::open(NativePath::of(DriveText(folder)), ConfinedFolder::Missing::fail)) {
        m_folder = std::move(*opened);
        create();
    } else {
        m_openError = std::move(opened).error();
    }
}

AtomicFile::AtomicFile(ConfinedFolder folder, std::string_view name, Exposure exposure)
    : AtomicFile(std::move(folder), name, exposure, {}) {}

AtomicFile::AtomicFile(ConfinedFolder folder, std::string_view name, Exposure, TemporaryNotice notice)
    : m_notice(std::move(notice)), m_folder(std::move(folder)), m_name(name) {
    if (m_name.empty() || m_name.find_first_of("\\/") != std::string::npos) {
        m_openError = failure(EINVAL, "CreateFileW", m_name);
        return;
    }
    create();
}

void AtomicFile::create() {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string candidate = randomName();
        if (m_notice) {
            if (auto noticed = m_notice(candidate); !noticed) {
                m_openError = std::move(noticed).error();
                if (m_openError.code == 0) {
                    m_openError.code = EIO;
                }
                return;
            }
        }
        const std::string path = win32::inFolder(*m_folder, candidate);
        const auto wide = win32::widePath(path);
        if (!wide) {
            m_openError = wide.error();
            return;
        }
        win32::Handle file(::CreateFileW(wide->c_str(), GENERIC_WRITE | DELETE | WRITE_DAC, FILE_SHARE_READ,
                                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            if (::GetLastError() == ERROR_FILE_EXISTS) {
                continue;
            }
            m_openError = win32::systemFailure("CreateFileW", path);
            return;
        }
        // Made in the folder held, not in one put at its path since; and if it cannot be kept,
        // deleted through its own handle, which shares no deletion: by name it would stay.
        auto placed = win32::checkEntryOf(file.get(), *m_folder, path);
        if (placed) {
            m_fd.reset(::_open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_WRONLY | _O_BINARY));
        }
        if (!m_fd.valid()) {
            FILE_DISPOSITION_INFO disposition{};
            disposition.DeleteFile = TRUE;
            ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition);
            m_openError = placed ? failure(EMFILE, "_open_osfhandle", path) : std::move(placed).error();
            return;
        }
        file.release();
        m_temporary = std::move(candidate);
        return;
    }
    m_openError = failure(EEXIST, "CreateFileW", m_name);
}

// Here a temporary keeps no permission bits: one that a killed writer left is a file (not a
// folder, not a reparse point) under a temporary's name.
Result<bool> AtomicFile::removeLeftover(const ConfinedFolder& folder, std::string_view name) {
    if (!name.starts_with(kTemporaryNamePrefix) || name.find_first_of("\\/") != std::string_view::npos) {
        return failure(EINVAL, "DeleteFileW", name);
    }
    const std::string path = win32::inFolder(folder, name);
    const auto wide = win32::widePath(path);
    if (!wide) {
        return wide.error();
    }
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return false;
        }
        return failure(win32::errnoOf(error), "GetFileAttributesW", path);
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return failure(EEXIST, "GetFileAttributesW", path);
    }
    ::SetFileAttributesW(wide->c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!::DeleteFileW(wide->c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        return win32::systemFailure("DeleteFileW", path);
    }
    return true;
}

AtomicFile::~AtomicFile() {
    discard();
}

// Marks the file failed, keeping the first failure for the steps after it.
Error AtomicFile::fail(Error error) {
    if (!m_failed) {
        m_failure = error;
    }
    m_failed = true;
    return error;
}

// Why the file never opened.
Error AtomicFile::notOpen() const {
    return m_openError.code != 0 ? m_openError : failure(EBADF, "CreateFileW", m_name);
}

void AtomicFile::discard() {
    m_fd.reset();
    if (!m_temporary.empty() && m_folder) {
        if (const auto wide = win32::widePath(win32::inFolder(*m_folder, m_temporary))) {
            ::SetFileAttributesW(wide->c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(wide->c_str());
        }
        m_temporary.clear();
    }
}

Result<void> AtomicFile::setPermissions(unsigned) {
    if (!m_fd.valid()) {
        return fail(notOpen());
    }
    return {}; // access is the folder's: the owner keeps reading and writing the file
}

Result<void> AtomicFile::setExactPermissions(unsigned permissions) {
    if (!m_fd.valid()) {
        return fail(notOpen());
    }
    // The one permission this system keeps with a file: read-only, when its owner may not write.
    if ((permissions & 0200) == 0) {
        const std::string path = win32::inFolder(*m_folder, m_temporary);
        const auto wide = win32::widePath(path);
        if (!wide) {
            return fail(wide.error());
        }
        if (!::SetFileAttributesW(wide->c_str(), FILE_ATTRIBUTE_READONLY)) {
            return fail(win32::systemFailure("SetFileAttributesW", path));
        }
    }
    return {};
}

Result<void> AtomicFile::setAccessList(const std::string& list) {
    if (!m_fd.valid()) {
        return fail(notOpen());
    }
    if (list.empty()) {
        return {};
    }
    if (auto set = win32::setAccessList(handleOf(m_fd.get()), list); !set) {
        return fail(std::move(set).error());
    }
    return {};
}

Result<void> AtomicFile::keepFromOthers() {
    if (!m_fd.valid()) {
        return fail(notOpen());
    }
    if (auto set = win32::setOwnerOnlyAccessList(handleOf(m_fd.get())); !set) {
        return fail(std::move(set).error());
    }
    return {};
}

Result<void> AtomicFile::setModificationTime(std::int64_t modifiedNs) {
    if (!m_fd.valid()) {
        return fail(notOpen());
    }
    const FILETIME time = win32::fileTimeOf(win32::ticksOfNanoseconds(modifiedNs));
    if (!::SetFileTime(handleOf(m_fd.get()), nullptr, nullptr, &time)) {
        return fail(win32::systemFailure("SetFileTime", m_name));
    }
    return {};
}

Result<void> AtomicFile::setOwnerWherePermitted(unsigned, unsigned) {
    if (!m_fd.valid()) {
        return notOpen(); // files belong to their creator here
    }
    return {};
}

bool AtomicFile::hasBirthTime() const {
    return true; // creation times are kept apart from modification times
}

Result<void> AtomicFile::write(const void* data, std::size_t size) {
    if (!m_fd.valid()) {
        return fail(notOpen());
    }
    if (m_failed) {
        return failure(EIO, "WriteFile", m_name);
    }
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(handleOf(m_fd.get()), bytes, chunk, &written, nullptr)) {
            return fail(win32::systemFailure("WriteFile", m_name));
        }
        bytes += written;
        size -= written;
        m_written += written;
    }
    return {};
}

Result<void> AtomicFile::commit(Durability durability) {
    if (!m_fd.valid() || m_failed) {
        Error error = !m_fd.valid() ? notOpen() : failure(EIO, "WriteFile", m_name);
        discard();
        return error;
    }
    if (durability == Durability::flushed && !::FlushFileBuffers(handleOf(m_fd.get()))) {
        Error error = win32::systemFailure("FlushFileBuffers", m_name);
        discard();
        return error;
    }
    if (!m_fd.close()) {
        Error error = errnoFailure("close", m_name);
        discard();
        return error;
    }
    const std::string to = win32::inFolder(*m_folder, m_name);
    const auto wideFrom = win32::widePath(win32::inFolder(*m_folder, m_temporary));
    const auto wideTo = win32::widePath(to);
    if (!wideFrom || !wideTo) {
        Error error = !wideFrom ? wideFrom.error() : wideTo.error();
        discard();
        return error;
    }
    if (auto replaced = win32::replaceFile(*wideFrom, *wideTo, durability == Durability::flushed, to);
        !replaced) {
        Error error = std::move(replaced).error();
        discard();
        return error;
    }
    m_temporary.clear();
    return {};
}

} // namespace quarvel::platform
