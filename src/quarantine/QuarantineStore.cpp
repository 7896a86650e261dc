#include "quarantine/QuarantineStore.h"

#include "platform/FileAttributes.h"
#include "platform/FolderFiles.h"
#include "platform/LastError.h"
#include "quarvel_build/BuildConfig.h"

#include <cerrno>

namespace quarvel::quarantine {
namespace {

OpenedStore refuse(int error) {
    platform::setLastError(error);
    return {};
}

// The store folder could not be created (creating) or queried: the exported operations raise it.
OpenedStore folderFailed(const std::string& folder, int error, bool creating) {
    platform::setLastError(error);
    return {std::nullopt,
            FolderFailure{creating ? "boost::filesystem::create_directories" : "boost::filesystem::status",
                          folder, error}};
}

} // namespace

const char* const kScrambleKey = QUARVEL_SCRAMBLE_KEY_TEXT;

bool isStoreRefusal(int error) {
    return error == EACCES || error == ELOOP || error == ENOTDIR;
}

platform::NativePath driveRootOf(const std::string& drive) {
    return platform::NativePath::of(drive + ":\\");
}

OpenedStore openStore(const std::string& drive, StoreUse use) {
    return openStore(drive, driveRootOf(drive), use);
}

OpenedStore openStore(const std::string& drive, const platform::NativePath& rootPath, StoreUse use) {
    const std::string folder = util::storeFolder(drive);
    const std::string name(util::kStoreFolderName);
    // The drive's root by the walk's rules: no other user's link on the way decides where it is.
    const auto root = platform::ConfinedFolder::open(rootPath, platform::ConfinedFolder::Missing::fail);
    if (!root) {
        const int error = platform::lastError();
        if (isStoreRefusal(error) || error == EINVAL || (use == StoreUse::existing && error == ENOENT)) {
            return refuse(error);
        }
        return folderFailed(folder, error, false);
    }
    auto store = root->openOwnFolder(name);
    bool created = false;
    if (!store && platform::lastError() == ENOENT && use == StoreUse::create) {
        const auto made = root->createOwnFolder(name);
        created = made.has_value();
        if (!created && made.error().code != EEXIST) {
            return folderFailed(folder, made.error().code, true);
        }
        store = root->openOwnFolder(name); // what stands there now, by the same rules
        if (store && created) {
            // A file system without attributes still holds the store: the result is ignored.
            static_cast<void>(platform::setFileAttributes(
                *store, platform::kAttributeReadOnly | platform::kAttributeHidden |
                            platform::kAttributeSystem | platform::kAttributeArchive));
        }
    }
    if (!store) {
        const int error = platform::lastError();
        if (isStoreRefusal(error) || error == ENOENT) {
            return refuse(error);
        }
        return folderFailed(folder, error, false);
    }
    return {std::move(store), std::nullopt, created};
}

void removeStoreIfEmpty(const platform::NativePath& rootPath) {
    const int error = platform::lastError(); // the failure that brought this, for the caller
    const auto root = platform::ConfinedFolder::open(rootPath, platform::ConfinedFolder::Missing::fail);
    if (root) {
        static_cast<void>(platform::removeEmptyFolder(*root, util::kStoreFolderName)); // ENOTEMPTY: it stays
    }
    platform::setLastError(error);
}

} // namespace quarvel::quarantine
