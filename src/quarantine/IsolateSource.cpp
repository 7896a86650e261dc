#include "quarantine/IsolateSource.h"

#include <cerrno>

namespace quarvel::quarantine {

bool holdsNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

platform::Result<IsolateSource> openIsolateSource(const StoredPath& path) {
    if (holdsNul(path.text)) {
        return platform::failure(EINVAL, "openat", path.text);
    }
    auto named = platform::ConfinedFolder::openEntry(path.native.path, false);
    if (!named) {
        return std::move(named).error();
    }
    IsolateSource source{std::move(*named), nullptr, {}, false};
    source.input = std::make_unique<platform::InputFile>(source.named.folder, source.named.name);
    source.resolved = source.named.resolvedPath();
    if (!source.input->isOpen() && source.input->openError().code == ELOOP) {
        const auto target = platform::ConfinedFolder::openEntry(path.native.path, true);
        if (!target) {
            return std::move(target).error();
        }
        source.input = std::make_unique<platform::InputFile>(target->folder, target->name);
        source.resolved = target->resolvedPath();
        source.throughLink = true;
    }
    if (!source.input->isOpen()) {
        return source.input->openError();
    }
    return source;
}

} // namespace quarvel::quarantine
