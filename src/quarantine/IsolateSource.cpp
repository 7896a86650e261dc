#include "quarantine/IsolateSource.h"

#include "platform/LastError.h"

#include <cerrno>

namespace quarvel::quarantine {

bool holdsNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

std::optional<IsolateSource> openIsolateSource(const StoredPath& path) {
    if (holdsNul(path.text)) {
        return platform::fail(EINVAL, std::optional<IsolateSource>());
    }
    auto named = platform::ConfinedFolder::openEntry(path.native.path, false);
    if (!named) {
        return platform::fail(named.error().code, std::optional<IsolateSource>());
    }
    IsolateSource source{std::move(*named), nullptr, {}, false};
    source.input = std::make_unique<platform::InputFile>(source.named.folder, source.named.name);
    source.resolved = source.named.resolvedPath();
    if (!source.input->isOpen() && source.input->openError().code == ELOOP) {
        const auto target = platform::ConfinedFolder::openEntry(path.native.path, true);
        if (!target) {
            return platform::fail(target.error().code, std::optional<IsolateSource>());
        }
        source.input = std::make_unique<platform::InputFile>(target->folder, target->name);
        source.resolved = target->resolvedPath();
        source.throughLink = true;
    }
    if (!source.input->isOpen()) {
        return platform::fail(source.input->openError().code, std::nullopt);
    }
    return source;
}

} // namespace quarvel::quarantine
