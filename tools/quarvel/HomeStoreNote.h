// The quarantine in the user's home folder when no drive maps it: files isolated while drive H
// was the home folder (QUARVEL_DRIVES unset, HOME set) are kept in its store, which a drive table
// without H there, or an unset HOME, hides from every listing. quarvel list says so, and how to
// reach them again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quarvel::cli {

struct HiddenHomeStore {
    std::string home;   // the home folder, native
    std::string store;  // the store folder there that holds copies, native
    std::size_t copies; // its stored copies
    std::string text;   // why they are not listed, and what lists them
};

// Nothing when a drive maps the home folder, or no store of the user's there holds a copy.
std::optional<HiddenHomeStore> hiddenHomeStore();

} // namespace quarvel::cli
