#include "platform/FolderWatch.h"

#include "platform/WideText.h"
#include "platform/win32/PathCalls.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <windows.h>

namespace quarvel::platform {
namespace {

constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                           FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
// How often files still open for writing are tried again.
constexpr DWORD kRetryMs = 200;

std::atomic<std::size_t> g_bufferBytes{64 * 1024};

std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') {
        path.push_back('\\');
    }
    path.append(name);
    return path;
}

// The folder part of a path: everything before its last separator.
std::string folderOf(const std::string& path) {
    const std::size_t last = path.find_last_of("\\/");
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

enum class Standing { missing, folder, open, closed };

// A closed file's size and last write, to tell a new close from late news of one reported.
using Written = std::pair<std::uint64_t, std::uint64_t>;

// Whether a program still has the file open for writing: opening it without sharing writes
// fails while one does. A closed file's stamp goes to `written`.
Standing standingOf(const std::string& path, Written* written = nullptr) {
    const DWORD attributes = win32::getFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Standing::missing;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Standing::folder;
    }
    const win32::Handle file(win32::createFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (file.valid()) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (written != nullptr && ::GetFileInformationByHandle(file.get(), &info)) {
            *written = {(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                            info.ftLastWriteTime.dwLowDateTime};
        }
        return Standing::closed;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? Standing::open : Standing::missing;
}

// How many closed files' stamps are kept; past it they are forgotten, and a late change record
// of one may report it again (the scan skips a file whose stamp it has scanned).
constexpr std::size_t kReportedKept = 4096;

} // namespace

struct FolderWatch::State {
    win32::Handle folder;
    win32::Handle changed; // the read's event
    win32::Handle stopEvent;
    std::atomic<bool> stopped{false};
    bool ended = false;
    bool reading = false;
    std::string root;
    SkipFolder skip;
    std::vector<DWORD> buffer; // DWORD-aligned, as the records are
    OVERLAPPED overlapped{};
    std::set<std::string> written; // files changed, reported once no writer holds them
    // The stamps of files reported: the system sends several change records for one write, some
    // of them after the close was seen, and those report nothing new.
    std::map<std::string, Written> reported;

    ~State() {
        if (reading) {
            ::CancelIoEx(folder.get(), &overlapped);
            DWORD ignored = 0;
            ::GetOverlappedResult(folder.get(), &overlapped, &ignored, TRUE);
        }
    }

    bool skipped(const std::string& path) const {
        for (std::string folderPath = folderOf(path); folderPath.size() > root.size();
             folderPath = folderOf(folderPath)) {
            if (skip && skip(folderPath)) {
                return true;
            }
        }
        return false;
    }

    Result<void> startRead() {
        overlapped = OVERLAPPED{};
        overlapped.hEvent = changed.get();
        if (!::ReadDirectoryChangesW(folder.get(), buffer.data(),
                                     static_cast<DWORD>(buffer.size() * sizeof(DWORD)), TRUE, kChanges,
                                     nullptr, &overlapped, nullptr)) {
            return win32::systemFailure("ReadDirectoryChangesW", root);
        }
        reading = true;
        return {};
    }

    void take(DWORD bytes, std::vector<FolderChange>& changes) {
        if (bytes == 0) {
            // The system's buffer overflowed: what it held is lost.
            written.clear();
            changes.push_back({FolderChange::Kind::rescan, root, {}});
            return;
        }
        const auto* at = reinterpret_cast<const char*>(buffer.data());
        for (;;) {
            const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
            const std::string path = joined(
                root,
                toMultibyte(std::wstring_view(record->FileName, record->FileNameLength / sizeof(WCHAR))));
            if (!skipped(path) &&
                (record->Action == FILE_ACTION_ADDED || record->Action == FILE_ACTION_MODIFIED ||
                 record->Action == FILE_ACTION_RENAMED_NEW_NAME)) {
                const Standing standing = standingOf(path);
                if (standing == Standing::folder) {
                    if (record->Action != FILE_ACTION_MODIFIED && !(skip && skip(path))) {
                        changes.push_back({FolderChange::Kind::folder, path, {}});
                    }
                } else if (standing != Standing::missing) {
                    written.insert(path);
                }
            }
            if (record->NextEntryOffset == 0) {
                break;
            }
            at += record->NextEntryOffset;
        }
    }

    // The written files no program holds open for writing any more.
    void closedFiles(std::vector<FolderChange>& changes) {
        for (auto it = written.begin(); it != written.end();) {
            Written stamp{};
            const Standing standing = standingOf(*it, &stamp);
            if (standing == Standing::open) {
                ++it;
                continue;
            }
            if (standing == Standing::closed) {
                const auto known = reported.find(*it);
                if (known == reported.end() || known->second != stamp) {
                    if (reported.size() >= kReportedKept) {
                        reported.clear();
                    }
                    reported[*it] = stamp;
                    changes.push_back({FolderChange::Kind::file, *it, {}});
                }
            } else {
                reported.erase(*it);
            }
            it = written.erase(it);
        }
    }
};

FolderWatch::FolderWatch(std::shared_ptr<State> state) noexcept : m_state(std::move(state)) {}
FolderWatch::FolderWatch(FolderWatch&& other) noexcept = default;
FolderWatch& FolderWatch::operator=(FolderWatch&& other) noexcept = default;
FolderWatch::~FolderWatch() = default;

void FolderWatch::setBufferBytes(std::size_t bytes) {
    g_bufferBytes = std::max<std::size_t>(bytes, sizeof(FILE_NOTIFY_INFORMATION) + MAX_PATH * sizeof(WCHAR));
}

Result<FolderWatch> FolderWatch::start(std::string_view folder, SkipFolder skip) {
    auto path = win32::systemPath(folder);
    if (!path) {
        return std::move(path).error();
    }
    auto state = std::make_shared<State>();
    state->root = *path;
    state->skip = std::move(skip);
    state->buffer.resize((g_bufferBytes + sizeof(DWORD) - 1) / sizeof(DWORD));
    const DWORD attributes = win32::getFileAttributes(state->root);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::systemFailure("GetFileAttributesW", folder);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return failure(ENOTDIR, "GetFileAttributesW", folder);
    }
    state->folder.reset(win32::createFile(state->root, FILE_LIST_DIRECTORY,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED));
    if (!state->folder.valid()) {
        return win32::systemFailure("CreateFileW", folder);
    }
    state->changed.reset(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    state->stopEvent.reset(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!state->changed.valid() || !state->stopEvent.valid()) {
        return win32::systemFailure("CreateEventA", folder);
    }
    if (auto reading = state->startRead(); !reading) {
        return std::move(reading).error();
    }
    return FolderWatch(std::move(state));
}

Result<std::vector<FolderChange>> FolderWatch::wait() {
    State& state = *m_state;
    std::vector<FolderChange> changes;
    while (!state.stopped && !state.ended) {
        const HANDLE events[2] = {state.changed.get(), state.stopEvent.get()};
        const DWORD woke =
            ::WaitForMultipleObjects(2, events, FALSE, state.written.empty() ? INFINITE : kRetryMs);
        if (woke == WAIT_OBJECT_0 + 1 || state.stopped) {
            break;
        }
        if (woke == WAIT_OBJECT_0) {
            DWORD bytes = 0;
            state.reading = false;
            const bool done = ::GetOverlappedResult(state.folder.get(), &state.overlapped, &bytes, FALSE);
            ::ResetEvent(state.changed.get());
            if (!done && ::GetLastError() != ERROR_NOTIFY_ENUM_DIR) {
                // The folder itself went away (removed, or its handle no longer names a folder).
                state.ended = true;
                changes.push_back({FolderChange::Kind::gone, state.root, {}});
                return changes;
            }
            state.take(done ? bytes : 0, changes);
            if (auto reading = state.startRead(); !reading) {
                state.ended = true;
                changes.push_back({FolderChange::Kind::gone, state.root, {}});
                return changes;
            }
        } else if (woke == WAIT_FAILED) {
            return win32::systemFailure("WaitForMultipleObjects", state.root);
        }
        if (win32::getFileAttributes(state.root) == INVALID_FILE_ATTRIBUTES) {
            state.ended = true;
            changes.push_back({FolderChange::Kind::gone, state.root, {}});
            return changes;
        }
        state.closedFiles(changes);
        if (!changes.empty()) {
            return changes;
        }
    }
    return std::vector<FolderChange>{};
}

void FolderWatch::stop() noexcept {
    if (m_state) {
        m_state->stopped = true;
        ::SetEvent(m_state->stopEvent.get());
    }
}

bool FolderWatch::stopped() const noexcept {
    return m_state && m_state->stopped;
}

const char* FolderWatch::watchLimitSetting() noexcept {
    return "";
}

} // namespace quarvel::platform
