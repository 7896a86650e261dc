#include "quarantine/PurgeFile.h"

#include "platform/Drives.h"
#include "platform/FileIdentity.h"
#include "platform/LastError.h"
#include "quarantine/HeldStore.h"
#include "util/FileHelpers.h"
#include "util/Md5Text.h"
#include "util/PathHelpers.h"
#include "util/StoreNames.h"

#include <cerrno>

namespace quarvel::quarantine {
namespace {

bool failWith(int error) {
    platform::setLastError(error);
    return false;
}

} // namespace

bool purgeFile(const std::string& path) {
    std::lock_guard lock(quarantineLock());
    const std::string drive = util::driveLetter(path);
    if (drive.empty()) {
        return failWith(EINVAL);
    }
    const std::string stored = util::storedFileName(path);
    if (!util::fileExists(stored)) {
        return failWith(ENOENT); // and no store is created or locked for it
    }
    auto store = holdStore(drive);
    if (!store) {
        return false;
    }
    const auto native = platform::toNativePath(stored);
    const auto copy = native ? platform::fileIdentity(*native) : std::nullopt;
    if (!copy) {
        return failWith(ENOENT); // restored or purged by another process meanwhile
    }
    if (store->state != IndexFileState::unreadable) {
        const std::string key = util::md5Text(path);
        const MarnIsolateModel entry = store->index.find(key);
        store->index.erase(key);
        if (!store->index.save(store->indexFile)) {
            const int error = platform::lastError();
            if (!entry.path.empty()) {
                store->index.put(key, entry); // the file keeps it: so does the index in memory
            }
            return failWith(error);
        }
    }
    return platform::removeFileIfSame(stored, *copy);
}

} // namespace quarvel::quarantine
