/*
 * Reports changes in a folder tree by holding one inotify watch per folder and turning queued
 * events into FolderChange entries. start() watches the tree and keeps what it could not watch in
 * early, which the first wait() hands out. wait() then polls the inotify queue together with an
 * eventfd, and readEvents() feeds each event to handle(), which adds and drops watches as folders
 * come and go. The folders map ties this together, since an event carries only a watch number and
 * an entry name. stop() sets a flag and writes the eventfd, which ends a blocked wait().
 */
#include "platform/FolderWatch.h"

#include "platform/posix/Descriptor.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>

namespace quarvel::platform {
namespace {

// IN_ONLYDIR makes adding the watch fail when the path is no folder by then, and IN_DONT_FOLLOW
// keeps a link from leading out of the tree.
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                        IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW |
                                        IN_EXCL_UNLINK;

// The watched folder itself may be a link.
constexpr std::uint32_t kRootEvents = kFolderEvents & ~IN_DONT_FOLLOW;

// Read once by start(), so a new value reaches only the watches started after it.
std::atomic<std::size_t> g_bufferBytes{256 * 1024};

std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.ends_with('/')) {
        path.push_back('/');
    }
    path.append(name);
    return path;
}

// Compares whole path parts: "/a/b" is inside "/a", but "/ab" is not, because the character after
// the prefix is "b" and no separator.
bool inside(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() && path.starts_with(folder) &&
                              (folder.ends_with('/') || path[folder.size()] == '/'));
}

struct DirCloser {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

// The folders right inside a folder, links left out; nothing when it cannot be read.
std::vector<std::string> subfolders(const std::string& folder) {
    std::vector<std::string> found;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) {
        return found;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        bool folderEntry = entry->d_type == DT_DIR;
        // Some file systems do not tell the type in the entry. The status is then taken without
        // following links, so a link to a folder still counts as no folder.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            folderEntry = ::fstatat(::dirfd(dir.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISDIR(status.st_mode);
        }
        if (folderEntry) {
            found.push_back(joined(folder, name));
        }
    }
    return found;
}

} // namespace

struct FolderWatch::State {
    Descriptor notify;
    Descriptor wake;
    // Atomic because stop() may set it from another thread while wait() is blocked.
    std::atomic<bool> stopped{false};
    bool ended = false; // the watched folder is gone
    std::string root;
    // The first watch put into the empty map, which is the root's; handle() knows by it that the
    // whole watch is over.
    int rootWatch = -1;
    std::map<int, std::string> folders; // watch -> folder path
    SkipFolder skip;
    std::vector<FolderChange> early; // found while starting, given by the first wait
    std::vector<char> buffer;

    // Watches the folder and every folder under it. Failures below `top` become unwatched
    // changes; the error is returned for `top` itself.
    Result<void> watchTree(const std::string& top, std::vector<FolderChange>& changes,
                           std::uint32_t topEvents = kFolderEvents) {
        std::vector<std::string> pending{top};
        while (!pending.empty()) {
            const std::string folder = std::move(pending.back());
            pending.pop_back();
            // The root is never put to skip: it was asked for by name.
            if (folder != root && skip && skip(folder)) {
                continue;
            }
            const int watch =
                ::inotify_add_watch(notify.get(), folder.c_str(), folder == top ? topEvents : kFolderEvents);
            if (watch < 0) {
                Error error = errnoFailure("inotify_add_watch", folder);
                // Only the top's failure stops the walk; below it, a folder that cannot be watched
                // costs just its own branch.
                if (folder == top) {
                    return error;
                }
                if (!error.notFound()) { // a folder removed meanwhile is no loss
                    changes.push_back({FolderChange::Kind::unwatched, folder, std::move(error)});
                }
                continue;
            }
            if (folders.empty()) {
                rootWatch = watch;
            }
            // The watch stands before the folder is listed. A subfolder made in between is then in
            // the listing or in the queue; the other order could lose it.
            remember(watch, folder);
            std::vector<std::string> below = subfolders(folder);
            pending.insert(pending.end(), std::make_move_iterator(below.begin()),
                           std::make_move_iterator(below.end()));
        }
        return {};
    }

    // A folder watched already (moved within the tree) keeps its watch under its new path, and
    // the folders under it theirs.
    void remember(int watch, const std::string& folder) {
        // inotify gives the same number again for a folder it watches already. If watch 5 was
        // "/r/a" and is now "/r/b", an entry "/r/a/x" becomes "/r/b" plus "/x".
        const auto known = folders.find(watch);
        if (known != folders.end() && known->second != folder) {
            // A copy, because the loop also rewrites the entry that known points to.
            const std::string before = known->second;
            for (auto& [other, path] : folders) {
                if (inside(path, before)) {
                    path = folder + path.substr(before.size());
                }
            }
        }
        folders[watch] = folder;
    }

    // A folder moved away: its watches and those under it end here.
    void forget(const std::string& folder) {
        for (auto it = folders.begin(); it != folders.end();) {
            // Removing a watch queues a last IN_IGNORED for it, which handle() drops since the map
            // no longer has the number.
            if (inside(it->second, folder) && it->first != rootWatch) {
                ::inotify_rm_watch(notify.get(), it->first);
                it = folders.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Reports the loss once; from then on ended makes wait() return an empty list without
    // blocking.
    void endWatch(std::vector<FolderChange>& changes) {
        changes.push_back({FolderChange::Kind::gone, root, {}});
        ended = true;
        for (const auto& [watch, path] : folders) {
            ::inotify_rm_watch(notify.get(), watch);
        }
        folders.clear();
    }

    void handle(int wd, std::uint32_t mask, std::string_view name, std::vector<FolderChange>& changes,
                bool& overflow) {
        // Tested before the lookup, as this event belongs to no watch. It is only noted here:
        // readEvents() lists the tree again once the queue is drained.
        if ((mask & IN_Q_OVERFLOW) != 0) {
            overflow = true;
            return;
        }
        const auto known = folders.find(wd);
        if (known == folders.end()) {
            return; // a watch removed already; its last events are of no use
        }
        // Must come before the general IN_IGNORED case, which would just erase the root's entry
        // and leave wait() blocked with nothing reported.
        if (wd == rootWatch && (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
            endWatch(changes);
            return;
        }
        // The kernel has dropped this watch itself, for instance because the folder was deleted.
        if ((mask & IN_IGNORED) != 0) {
            folders.erase(known);
            return;
        }
        if (name.empty()) {
            return; // about the folder itself: its parent tells what matters
        }
        const std::string path = joined(known->second, name);
        if ((mask & IN_ISDIR) != 0) {
            if ((mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
                if (skip && skip(path)) {
                    return;
                }
                // Watched first and reported second: whoever lists the folder on this change finds
                // the files made before the watch, and later ones arrive as events.
                if (const auto watched = watchTree(path, changes); watched) {
                    changes.push_back({FolderChange::Kind::folder, path, {}});
                } else if (!watched.error().notFound()) {
                    // Not watched, but what it holds now is still listed once.
                    changes.push_back({FolderChange::Kind::unwatched, path, watched.error()});
                    changes.push_back({FolderChange::Kind::folder, path, {}});
                }
            } else if ((mask & IN_MOVED_FROM) != 0) {
                // If the folder only moved within the tree, its IN_MOVED_TO watches it afresh
                // under the new path.
                forget(path);
            }
        } else if ((mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0) {
            // The creation of a file alone reports nothing; the file is reported when a writer
            // closes it or when it is moved in.
            changes.push_back({FolderChange::Kind::file, path, {}});
        }
    }

    // Everything the queue holds now, in order; false when it is empty.
    Result<bool> readEvents(std::vector<FolderChange>& changes) {
        bool overflow = false;
        bool any = false;
        for (;;) {
            const ssize_t got = posix::readSome(notify.get(), buffer.data(), buffer.size());
            if (got < 0) {
                // The descriptor does not block, so this means the queue is drained.
                if (errno == EAGAIN) {
                    break;
                }
                return errnoFailure("read", root);
            }
            any = true;
            // A record is the fixed part and then event.len bytes of name: with 16 fixed bytes and
            // a len of 16, the next record starts at 32.
            for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
                inotify_event event{};
                // Copied out because a record in a char buffer need not be aligned for the struct.
                std::copy_n(buffer.data() + at, sizeof event, reinterpret_cast<char*>(&event));
                const char* name = buffer.data() + at + sizeof event;
                // The name is padded with NULs that len counts; strnlen cuts them off and yields
                // an empty name when len is 0.
                handle(event.wd, event.mask, std::string_view(name, ::strnlen(name, event.len)), changes,
                       overflow);
                at += sizeof event + event.len;
                if (ended) {
                    return true;
                }
            }
        }
        if (overflow && !ended) {
            // Whatever the queue dropped is found by listing the whole tree again; folders made
            // meanwhile are watched now, those watched already keep their watch.
            std::erase_if(changes,
                          [](const FolderChange& change) { return change.kind == FolderChange::Kind::file; });
            // A root that can no longer be watched is reported as gone, not as an error.
            if (const auto watched = watchTree(root, changes, kRootEvents); !watched) {
                endWatch(changes);
                return true;
            }
            changes.push_back({FolderChange::Kind::rescan, root, {}});
        }
        return any;
    }
};

FolderWatch::FolderWatch(std::shared_ptr<State> state) noexcept : m_state(std::move(state)) {}
FolderWatch::FolderWatch(FolderWatch&& other) noexcept = default;
FolderWatch& FolderWatch::operator=(FolderWatch&& other) noexcept = default;
FolderWatch::~FolderWatch() = default;

// Never below 16 + 255 + 1 = 272 bytes, the room for one event with the longest name; a read into
// less than the next event needs fails.
void FolderWatch::setBufferBytes(std::size_t bytes) {
    g_bufferBytes = std::max<std::size_t>(bytes, sizeof(inotify_event) + NAME_MAX + 1);
}

Result<FolderWatch> FolderWatch::start(std::string_view folder, SkipFolder skip) {
    auto state = std::make_shared<State>();
    state->root = std::string(folder);
    state->skip = std::move(skip);
    state->buffer.resize(std::max<std::size_t>(g_bufferBytes, sizeof(inotify_event) + NAME_MAX + 1));
    struct stat status {};
    if (::stat(state->root.c_str(), &status) != 0) {
        return errnoFailure("stat", folder);
    }
    if (!S_ISDIR(status.st_mode)) {
        return failure(ENOTDIR, "stat", folder);
    }
    state->notify.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!state->notify.valid()) {
        return errnoFailure("inotify_init1", folder);
    }
    state->wake.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!state->wake.valid()) {
        return errnoFailure("eventfd", folder);
    }
    if (auto watched = state->watchTree(state->root, state->early, kRootEvents); !watched) {
        return std::move(watched).error();
    }
    // Other folders that could not be watched stay in early for the first wait() to report.
    for (const FolderChange& change : state->early) {
        if (change.error.code == ENOSPC || change.error.code == EMFILE) {
            return change.error; // a limit: the tree cannot be watched as asked
        }
    }
    return FolderWatch(std::move(state));
}

// Blocks until there is a change to give. An empty list means stopped, or that the root's end was
// reported before.
Result<std::vector<FolderChange>> FolderWatch::wait() {
    State& state = *m_state;
    std::vector<FolderChange> changes = std::move(state.early);
    state.early.clear();
    if (!changes.empty() || state.ended || state.stopped) {
        return state.stopped ? std::vector<FolderChange>{} : changes;
    }
    for (;;) {
        pollfd waits[2] = {{state.notify.get(), POLLIN, 0}, {state.wake.get(), POLLIN, 0}};
        const int ready = posix::retryOnInterrupt([&] { return ::poll(waits, 2, -1); });
        if (ready < 0) {
            return errnoFailure("poll", state.root);
        }
        // The eventfd is never read, so once written it stays readable and later polls return at
        // once too.
        if (state.stopped || (waits[1].revents & POLLIN) != 0) {
            return std::vector<FolderChange>{};
        }
        auto read = state.readEvents(changes);
        if (!read) {
            return std::move(read).error();
        }
        // Events may come to nothing, such as a file's creation; then it waits again.
        if (!changes.empty()) {
            return changes;
        }
    }
}

void FolderWatch::stop() noexcept {
    if (!m_state) {
        return;
    }
    // Set before the write, so that a wait() woken by it finds the flag.
    m_state->stopped = true;
    // An eventfd takes writes of eight bytes, added to its counter.
    const std::uint64_t one = 1;
    static_cast<void>(posix::writeAll(m_state->wake.get(), &one, sizeof one));
}

bool FolderWatch::stopped() const noexcept {
    return m_state && m_state->stopped;
}

const char* FolderWatch::watchLimitSetting() noexcept {
    return "fs.inotify.max_user_watches";
}

} // namespace quarvel::platform
