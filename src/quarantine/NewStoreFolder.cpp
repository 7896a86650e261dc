#include "quarantine/NewStoreFolder.h"

#include "platform/LastError.h"

#include <utility>

namespace quarvel::quarantine {

NewStoreFolder::NewStoreFolder(std::optional<platform::ConfinedFolder> root, std::string_view name)
    : m_root(std::move(root)), m_name(name) {}

NewStoreFolder::NewStoreFolder(NewStoreFolder&& other) noexcept
    : m_root(std::exchange(other.m_root, std::nullopt)), m_name(std::move(other.m_name)) {}

NewStoreFolder::~NewStoreFolder() {
    if (!m_root) {
        return;
    }
    const int kept = platform::lastError();               // the operation's reason outlives its tidying
    static_cast<void>(m_root->removeEmptyFolder(m_name)); // a store that holds anything stays
    platform::setLastError(kept);
}

} // namespace quarvel::quarantine
