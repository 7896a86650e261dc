#include "quarantine/QuarantineStore.h"

#include "platform/FileAttributes.h"
#include "platform/FileOwner.h"
#include "platform/FileRemoval.h"
#include "quarvel_build/BuildConfig.h"

#include <cerrno>
#include <vector>

namespace quarvel::quarantine {
namespace {

// The store folder could not be created (creating) or queried: the exported operations raise it.
Failure folderFailed(const std::string& folder, int error, bool creating) {
    return folderFailure(creating ? "boost::filesystem::create_directories" : "boost::filesystem::status",
                         folder, error);
}

} // namespace

const char* const kScrambleKey = QUARVEL_SCRAMBLE_KEY_TEXT;

bool isStoreRefusal(int error) {
    return error == EACCES || error == ELOOP || error == ENOTDIR;
}

bool isOthersStore(const std::string& drive, const std::string& name, int error) {
    if (error != EACCES) {
        return error == ELOOP || error == ENOTDIR;
    }
    // EACCES is also the user's own store that cannot be entered: that one is no other user's.
    const auto own = platform::isOwnFolder(util::storeFolder(drive, name));
    return !own || !*own;
}

platform::NativePath driveRootOf(const std::string& drive) {
    return platform::NativePath::of(drive + ":\\");
}

QuarantineResult<OpenedStore> openStore(const std::string& drive, StoreUse use) {
    return openStore(drive, driveRootOf(drive), use);
}

std::vector<std::string> ownStoreNames() {
    std::vector<std::string> names{std::string(util::kStoreFolderName)};
    if (const auto user = platform::effectiveUserId()) {
        names.push_back(util::userStoreName(*user));
    }
    return names;
}

namespace {

// Whether an opening is final: a store, or a failure the API raises.
bool isFinal(const QuarantineResult<OpenedStore>& opened) {
    return opened || opened.error().raised;
}

} // namespace

QuarantineResult<OpenedStore> openStore(const std::string& drive, const platform::NativePath& rootPath,
                                        StoreUse use) {
    const auto names = ownStoreNames();
    auto atDrive = openNamedStore(drive, rootPath, names.front(), StoreUse::existing);
    // The drive's store where it is this user's; a root that cannot be reached fails for both.
    if (isFinal(atDrive) || names.size() < 2) {
        return atDrive;
    }
    const int driveError = atDrive.error().error.code;
    if (driveError != ENOENT && !isOthersStore(drive, names.front(), driveError)) {
        return atDrive;
    }
    auto atUser = openNamedStore(drive, rootPath, names.back(), StoreUse::existing);
    if (isFinal(atUser) || use == StoreUse::existing || atUser.error().error.code != ENOENT) {
        return atUser; // ENOENT when neither is there; a refusal of the user's own name is final
    }
    if (driveError == ENOENT) {
        auto made = openNamedStore(drive, rootPath, names.front(), StoreUse::create);
        if (isFinal(made) || !isOthersStore(drive, names.front(), made.error().error.code)) {
            return made;
        }
        // Another user made the drive's store meanwhile: this user's own one takes the file.
    }
    return openNamedStore(drive, rootPath, names.back(), StoreUse::create);
}

QuarantineResult<OpenedStore> openNamedStore(const std::string& drive, const platform::NativePath& rootPath,
                                             const std::string& name, StoreUse use) {
    const std::string folder = util::storeFolder(drive, name);
    // The drive's root by the walk's rules: no other user's link on the way decides where it is.
    const auto root = platform::ConfinedFolder::open(rootPath, platform::ConfinedFolder::Missing::fail);
    if (!root) {
        const int error = root.error().code;
        if (isStoreRefusal(error) || error == EINVAL || (use == StoreUse::existing && error == ENOENT)) {
            return root.error();
        }
        return folderFailed(folder, error, false);
    }
    auto store = root->openOwnFolder(name);
    bool created = false;
    if (!store && store.error().code == ENOENT && use == StoreUse::create) {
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
        const int error = store.error().code;
        if (isStoreRefusal(error) || error == ENOENT) {
            return store.error();
        }
        return folderFailed(folder, error, false);
    }
    return OpenedStore{std::move(*store), created, name};
}

void removeStoreIfEmpty(const platform::NativePath& rootPath, const std::string& name) {
    const auto root = platform::ConfinedFolder::open(rootPath, platform::ConfinedFolder::Missing::fail);
    if (root) {
        static_cast<void>(platform::removeEmptyFolder(*root, name)); // ENOTEMPTY: it stays
    }
}

} // namespace quarvel::quarantine
