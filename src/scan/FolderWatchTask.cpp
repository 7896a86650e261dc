/*
 * Runs one folder watch from its first wait to its removal from the list of running watches. Each
 * wait gives a round of changes: single files go to scanFile, folders and rescans go through
 * scanTree, which lists them and passes each file on to scanFile. What was scanned is remembered
 * by file stamp across rounds, so overlapping reports of an unchanged file cost one scan. Results
 * and the closing code reach the host through report.
 */
#include "scan/FolderWatchTask.h"

#include "platform/Drives.h"
#include "platform/FileStamp.h"
#include "platform/FileStatus.h"
#include "scan/CollectFiles.h"
#include "scan/FolderWatches.h"
#include "scan/ScanOneFile.h"

#include <algorithm>
#include <clamav.h>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

namespace quarvel::scan {
namespace {

std::string reasonOf(const platform::Error& error) {
    std::string reason = std::generic_category().message(error.code);
    // The system's own message for ENOSPC speaks of a full device, but for a watch it means the
    // limit on watches; where the platform names no such setting, the general message stays.
    if (error.code == ENOSPC && platform::FolderWatch::watchLimitSetting()[0] != '\0') {
        reason = std::string("the user's limit of watched folders is reached (") +
                 platform::FolderWatch::watchLimitSetting() + " raises it)";
    }
    return reason;
}

} // namespace

std::string watchedPathText(const std::string& folder, const std::string& nativeFolder,
                            const std::string& native) {
    std::string text = folder;
    // Only the length of nativeFolder is used, so native must begin with it. The min keeps substr
    // from throwing when native is the shorter one.
    std::string_view rest = std::string_view(native).substr(std::min(nativeFolder.size(), native.size()));
    while (!rest.empty()) {
        const std::size_t separator = rest.find('/');
        const std::string_view name = rest.substr(0, separator);
        // Empty names come from leading or doubled separators: with "/d" as the native folder,
        // "/d/b//x" leaves "/b//x", and only "b" and "x" are joined to the host's text.
        if (!name.empty()) {
            text = platform::joinPath(text, name);
        }
        rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
    }
    return text;
}

FolderWatchTask::FolderWatchTask(FolderWatches* watches, EngineReference engine, std::string folder,
                                 std::string nativeFolder, std::shared_ptr<platform::FolderWatch> watch,
                                 ScanCallback callback, std::shared_ptr<const PathExclusions> exclusions)
    : m_watches(watches), m_engine(std::move(engine)), m_folder(std::move(folder)),
      m_native(std::move(nativeFolder)), m_watch(std::move(watch)), m_callback(std::move(callback)),
      m_exclusions(std::move(exclusions)) {}

std::string FolderWatchTask::textOf(const std::string& native) const {
    return watchedPathText(m_folder, m_native, native);
}

void FolderWatchTask::report(int code, const std::string& text, const std::string& path) {
    if (m_callback) {
        m_callback(code, text, path);
    }
}

void FolderWatchTask::scanFile(const std::string& native, const std::string& text) {
    if (m_exclusions->excludesFile(text)) {
        report(-3, "excluded file", text);
        return;
    }
    // A file gone again before its turn (a download's part file renamed, a temporary removed)
    // or one that is no regular file (a pipe closed after writing) has nothing to scan.
    const auto kind = platform::pathKind(platform::NativePath(native));
    // When the kind cannot be told, the scan goes ahead and its result is reported.
    if (kind && *kind != platform::PathKind::regularFile) {
        return;
    }
    // A file reported again unchanged (found by a folder's listing, then its close came) was
    // scanned already; the stamp is taken before the scan, so a change during it is scanned again.
    const auto stamp = platform::fileStamp(native);
    // Without a stamp there is nothing to compare, so the file is scanned each time and not
    // remembered.
    if (stamp) {
        const auto known = m_scanned.find(native);
        if (known != m_scanned.end() && known->second == *stamp) {
            return;
        }
    }
    const ScanResult result = scanOneFile(m_engine.get(), native);
    if (stamp) {
        // Forgetting all 65536 entries at once bounds the memory; the price is that an unchanged
        // file reported again is scanned once more.
        if (m_scanned.size() >= kRemembered) {
            m_scanned.clear();
        }
        m_scanned.insert_or_assign(native, *stamp);
    }
    report(result.status, result.text, text);
}

void FolderWatchTask::scanTree(const std::string& native) {
    for (const FoundFile& file : findFiles(textOf(native), *m_exclusions)) {
        // Asked before each file, so a stop during a large tree waits for the file in hand at
        // most, not for the rest of the list.
        if (m_watch->stopped()) {
            return;
        }
        if (file.excludedFolder || file.excludedFile) {
            report(-3, file.excludedFolder ? "excluded folder" : "excluded file", file.text);
        } else if (file.unlistedFolder) {
            report(CL_EOPEN, cl_strerror(CL_EOPEN), file.text);
        } else {
            scanFile(file.native, file.text);
        }
    }
}

void FolderWatchTask::run() noexcept {
    // Set before any callback can run, so a host that stops all watches from inside one does not
    // wait for its own thread. It stands outside the try block and so still holds at the removal
    // below.
    const FolderWatches::OnWatchThread marked;
    try {
        for (;;) {
            auto changes = m_watch->wait();
            if (!changes) {
                report(-4, "watch failed: " + reasonOf(changes.error()), m_folder);
                break;
            }
            // An empty round means the watch was stopped, while an error ends it with -4; either
            // way this is the last callback.
            if (changes->empty()) {
                report(-2, "watch stopped", m_folder);
                break;
            }
            // A file named twice in one round (written twice, or found again by a listing) is
            // scanned once.
            std::set<std::string> done;
            bool gone = false;
            for (const platform::FolderChange& change : *changes) {
                // The rest of the round is dropped after a stop. Unless the folder is gone too,
                // control returns to wait, whose empty answer brings the closing -2.
                if (m_watch->stopped()) {
                    break;
                }
                switch (change.kind) {
                case platform::FolderChange::Kind::file:
                    if (done.insert(change.path).second) {
                        scanFile(change.path, textOf(change.path));
                    }
                    break;
                case platform::FolderChange::Kind::folder:
                case platform::FolderChange::Kind::rescan:
                    // Files found here are not entered in the round's set; one also named on its
                    // own is held back by its stamp in scanFile if it has not changed.
                    scanTree(change.path);
                    break;
                case platform::FolderChange::Kind::unwatched:
                    // One folder that cannot be watched does not end the watch: the host gets -5
                    // for it and the round goes on.
                    report(-5, "cannot watch: " + reasonOf(change.error), textOf(change.path));
                    break;
                case platform::FolderChange::Kind::gone:
                    // Only noted here, so that the other changes of the round are still handled
                    // and the -4 below comes last.
                    gone = true;
                    break;
                }
            }
            if (gone) {
                report(-4, "watched folder is gone", m_folder);
                break;
            }
        }
    } catch (...) {
        // The host's callback threw: this watch ends here and the host process goes on.
    }
    // Reached after a throw as well. It must follow the last callback, because stopAll takes the
    // removal as the sign that no more will come, and would wait forever without it.
    m_watches->remove(m_watch);
}

} // namespace quarvel::scan
