// Changes under a folder tree as the system reports them: files closed after writing or moved in,
// folders that appear, and the times when changes were lost. Paths are native.
//
// POSIX: one inotify instance per watch, one watch per folder of the tree; a folder made or moved
// in is watched at once, before it is reported, so a caller that lists it then misses nothing.
// Windows: one recursive directory-change request on the folder; a file is reported once no
// other program has it open for writing (the system tells of writes, not of closes).
#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {

struct FolderChange {
    enum class Kind {
        file,      // a file was closed after writing, or moved in
        folder,    // a folder was made or moved in: watched now, with every folder under it
        rescan,    // changes under the folder were lost (the system's queue overflowed)
        unwatched, // a folder under the watch could not be watched: `error` says why (a folder
                   // made later is reported as a `folder` too, to be listed once)
        gone,      // the watched folder was removed or moved away; nothing more comes
    };
    Kind kind = Kind::file;
    std::string path;
    Error error; // for unwatched
};

class FolderWatch {
public:
    // Folders for which skip is true are neither watched nor entered (nor is anything under
    // them reported).
    using SkipFolder = std::function<bool(const std::string& nativePath)>;

    // Watches the folder and every folder under it (links to folders are not followed). An error
    // when the folder itself cannot be watched: ENOENT, ENOTDIR, EACCES, ENOSPC when the user's
    // watch limit is reached (fs.inotify.max_user_watches on Linux), EMFILE for too many watches
    // of the user (fs.inotify.max_user_instances). Folders below it that cannot be watched come
    // as `unwatched` changes from the first wait.
    static Result<FolderWatch> start(std::string_view folder, SkipFolder skip = {});
    FolderWatch(FolderWatch&& other) noexcept;
    FolderWatch& operator=(FolderWatch&& other) noexcept;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    ~FolderWatch();

    // Waits until there are changes and gives them in the order they happened, or an empty list
    // once stop() was called (also when it came first). After a `gone` change the list is empty
    // at once. One thread waits at a time.
    Result<std::vector<FolderChange>> wait();

    // Wakes the waiting thread, which then gets an empty list; every later wait returns at once.
    // Safe on any thread, also while another waits.
    void stop() noexcept;
    // Whether stop() was called.
    bool stopped() const noexcept;

    // The system's setting that raises the number of folders a user may watch
    // ("fs.inotify.max_user_watches" on Linux), empty where there is none.
    static const char* watchLimitSetting() noexcept;

    // The size in bytes of the buffer that watches started later read changes into. On Windows
    // the system drops what does not fit, and the watch reports a rescan; a small one forces that
    // in tests. The default is ample.
    static void setBufferBytes(std::size_t bytes);

private:
    struct State;
    explicit FolderWatch(std::shared_ptr<State> state) noexcept;

    std::shared_ptr<State> m_state;
};

} // namespace quarvel::platform
