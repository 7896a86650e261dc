#include "scan/CollectFiles.h"

#include "platform/Drives.h"
#include "platform/FileIdentity.h"
#include "platform/FileStatus.h"
#include "platform/FolderListing.h"
#include "util/StoreNames.h"

#include <set>
#include <string_view>

namespace quarvel::scan {
namespace {

class FileWalk {
public:
    FileWalk(std::vector<FoundFile>& found, const PathExclusions& exclusions)
        : m_found(found), m_exclusions(exclusions) {}

    void walk(const std::string& text, const platform::NativePath& native) {
        if (util::mentionsStore(text)) {
            return;
        }
        const auto kind = platform::pathKind(native);
        if (!kind) {
            m_found.push_back({text, *native, true}); // cannot even be looked at (EACCES on the way)
            return;
        }
        if (*kind != platform::PathKind::folder) {
            return;
        }
        if (m_exclusions.excludesFolder(text)) {
            m_found.push_back({.text = text, .native = *native, .excludedFolder = true});
            return;
        }
        const auto identity = platform::fileIdentity(native);
        if (!identity || !m_entered.insert(*identity).second) {
            return; // reached again through a link: walked already
        }
        // A folder that cannot be read to its end ends with what it gave, and is reported.
        std::vector<platform::FolderFile> entries;
        const bool whole = platform::listFolderFiles(native, entries).has_value();
        for (const platform::FolderFile& entry : entries) {
            const std::string entryText = platform::joinPath(text, entry.name);
            const std::string entryNative =
                native->ends_with('/') ? *native + entry.name : *native + "/" + entry.name;
            // Links are followed. An entry whose type cannot be read (a link loop, say) is
            // neither file nor folder; the rest of the folder is still walked.
            if (entry.regular) {
                m_found.push_back({.text = entryText,
                                   .native = entryNative,
                                   .excludedFile = m_exclusions.excludesFile(entryText)});
            } else if (entry.folder) {
                walk(entryText, platform::NativePath(entryNative));
            }
        }
        if (!whole) {
            m_found.push_back({text, *native, true});
        }
    }

private:
    std::vector<FoundFile>& m_found;
    const PathExclusions& m_exclusions;
    std::set<platform::FileIdentity> m_entered;
};

} // namespace

std::vector<FoundFile> findFiles(const std::string& path, const PathExclusions& exclusions) {
    std::vector<FoundFile> found;
    if (const auto native = platform::NativePath::of(platform::DriveText(path))) {
        FileWalk(found, exclusions).walk(path, native);
    }
    return found;
}

void collectFiles(std::vector<std::string>& files, const std::string& path) {
    for (FoundFile& file : findFiles(path)) {
        if (file.scanned()) {
            files.push_back(std::move(file.text));
        }
    }
}

} // namespace quarvel::scan
