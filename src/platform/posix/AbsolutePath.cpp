/*
 * Makes a path absolute by its text alone. A relative path is put after the current folder, then
 * the whole is split at '/' and rebuilt without its empty, "." and ".." parts. No link is
 * resolved, so "a/.." drops out even where a is a link to another place.
 */
#include "platform/AbsolutePath.h"

#include <boost/algorithm/string/split.hpp>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace quarvel::platform {
namespace {

Result<std::string> currentFolder() {
    // getcwd with no buffer allocates one as long as the path needs.
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    if (!folder) {
        return errnoFailure("getcwd");
    }
    return std::string(folder.get());
}

} // namespace

Result<std::string> absolutePath(std::string_view nativePath) {
    if (nativePath.empty()) {
        return failure(ENOENT, "absolutePath", nativePath);
    }
    std::string joined;
    if (nativePath.front() != '/') {
        auto folder = currentFolder();
        if (!folder) {
            return folder.error();
        }
        joined = std::move(*folder) + "/";
    }
    joined += nativePath;

    // The parts are views into joined, which must not change from here on.
    std::vector<std::string_view> parts;
    boost::algorithm::split(parts, joined, [](char c) { return c == '/'; });
    std::vector<std::string_view> kept;
    for (const std::string_view part : parts) {
        // At the root there is nothing to drop: "/../a" gives "/a".
        if (part == "..") {
            if (!kept.empty()) {
                kept.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            kept.push_back(part);
        }
    }
    std::string absolute;
    for (const std::string_view part : kept) {
        absolute += '/';
        absolute += part;
    }
    // A path ending in an empty part, "." or ".." keeps a closing slash: "/a/b/.." gives "/a/".
    const std::string_view last = parts.back();
    if (absolute.empty() || last.empty() || last == "." || last == "..") {
        absolute += '/';
    }
    return absolute;
}

} // namespace quarvel::platform
