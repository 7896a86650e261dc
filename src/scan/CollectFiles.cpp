#include "scan/CollectFiles.h"

#include "platform/Drives.h"
#include "platform/FileIdentity.h"
#include "util/StoreNames.h"

#include <boost/filesystem.hpp>
#include <set>
#include <string_view>

namespace quarvel::scan {
namespace {

namespace fs = boost::filesystem;

class FileWalk {
public:
    explicit FileWalk(std::vector<FoundFile>& found) : m_found(found) {}

    void walk(const std::string& text, const std::string& native) {
        try {
            if (util::mentionsStore(text) || !fs::is_directory(native)) {
                return;
            }
            const auto identity = platform::fileIdentity(native);
            if (!identity || !m_entered.insert(*identity).second) {
                return; // reached again through a link: walked already
            }
            for (fs::directory_iterator it(native), end; it != end; ++it) {
                const std::string name = it->path().filename().string();
                const std::string entryText = platform::joinPath(text, name);
                const std::string entryNative = it->path().string();
                // Links are followed. An entry whose type cannot be read (a link loop, say) is
                // neither file nor folder; the rest of the folder is still walked.
                boost::system::error_code error;
                const fs::file_status status = it->status(error);
                if (fs::is_regular_file(status)) {
                    m_found.push_back({entryText, entryNative});
                } else if (fs::is_directory(status)) {
                    walk(entryText, entryNative);
                }
            }
        } catch (const fs::filesystem_error&) {
            // This folder ends here; what it gave so far stays, and the folder is reported.
            m_found.push_back({text, native, true});
        }
    }

private:
    std::vector<FoundFile>& m_found;
    std::set<platform::FileIdentity> m_entered;
};

} // namespace

std::vector<FoundFile> findFiles(const std::string& path) {
    std::vector<FoundFile> found;
    if (const auto native = platform::toNativePath(path)) {
        FileWalk(found).walk(path, *native);
    }
    return found;
}

void collectFiles(std::vector<std::string>& files, const std::string& path) {
    for (FoundFile& file : findFiles(path)) {
        if (!file.unlistedFolder) {
            files.push_back(std::move(file.text));
        }
    }
}

} // namespace quarvel::scan
