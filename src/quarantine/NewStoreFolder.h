// A store folder that an operation created: removed again when the operation ends while the
// folder is still empty, so that a first isolate that fails (a full disk, a source that cannot be
// read) leaves no empty store behind. It goes before the store's lock is let go.
#pragma once

#include "platform/ConfinedFolder.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::quarantine {

class NewStoreFolder {
public:
    NewStoreFolder() = default; // a store that was there already: nothing to remove
    NewStoreFolder(std::optional<platform::ConfinedFolder> root, std::string_view name);
    NewStoreFolder(NewStoreFolder&& other) noexcept;
    NewStoreFolder& operator=(NewStoreFolder&&) = delete;
    ~NewStoreFolder();

private:
    std::optional<platform::ConfinedFolder> m_root; // the drive's root, where it was created
    std::string m_name;
};

} // namespace quarvel::quarantine
