#include "quarantine/CopyAccessLists.h"

#include "platform/FileRemoval.h"
#include "platform/TextFile.h"
#include "util/StoreNames.h"

namespace quarvel::quarantine {
namespace {

platform::Result<void> writeAccessList(const platform::ConfinedFolder& store, const std::string& name,
                                       const std::string& list, platform::Durability durability) {
    auto folder = store.duplicate();
    if (!folder) {
        return std::move(folder).error();
    }
    platform::AtomicFile file(std::move(*folder), name);
    if (auto kept = file.keepFromOthers(); !kept) {
        return kept;
    }
    if (auto written = file.write(list.data(), list.size()); !written) {
        return written;
    }
    return file.commit(durability);
}

} // namespace

platform::Result<std::optional<std::string>> replaceAccessList(const platform::ConfinedFolder& store,
                                                               const std::string& storedName,
                                                               const std::string& list,
                                                               platform::Durability durability) {
    const std::string name = util::accessListName(storedName);
    std::optional<std::string> previous;
    if (auto kept = platform::readFileBytes(store, name)) {
        previous = std::move(*kept);
    } else if (!kept.error().notFound()) {
        return std::move(kept).error();
    }
    if (!list.empty()) {
        if (auto written = writeAccessList(store, name, list, durability); !written) {
            return std::move(written).error();
        }
    } else if (previous) {
        if (auto removed = platform::removeFolderFile(store, name); !removed && !removed.error().notFound()) {
            return std::move(removed).error();
        }
    }
    return previous;
}

void putBackAccessList(const platform::ConfinedFolder& store, const std::string& storedName,
                       const std::optional<std::string>& previous) {
    const std::string name = util::accessListName(storedName);
    if (previous) {
        static_cast<void>(writeAccessList(store, name, *previous, platform::Durability::flushed));
    } else {
        static_cast<void>(platform::removeFolderFile(store, name));
    }
}

platform::Result<std::string> keptAccessList(const platform::ConfinedFolder& store,
                                             const std::string& storedName) {
    auto kept = platform::readFileBytes(store, util::accessListName(storedName));
    if (!kept && kept.error().notFound()) {
        return std::string();
    }
    return kept;
}

platform::Result<void> removeAccessList(const platform::ConfinedFolder& store,
                                        const std::string& storedName) {
    auto removed = platform::removeFolderFile(store, util::accessListName(storedName));
    if (!removed && removed.error().notFound()) {
        return {};
    }
    return removed;
}

} // namespace quarvel::quarantine
