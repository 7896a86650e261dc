#include "log/Log_Dir_Helpers.h"

#include "log/Log_File_Names.h"
#include "platform/FileStatus.h"
#include "platform/FolderCreation.h"
#include "platform/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Walks both names with an index each, because equal numbers can differ in width: 007 moves i by
// three while 7 moves j by one.
bool made_before(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            // Two numbers: without their leading zeros, the longer is the larger; of two of one
            // length, the first digit that differs decides.
            const std::size_t a_end = a.find_first_not_of("0123456789", i);
            const std::size_t b_end = b.find_first_not_of("0123456789", j);
            const std::string_view x = std::string_view(a).substr(i, a_end - i);
            const std::string_view y = std::string_view(b).substr(j, b_end - j);
            // For a run of zeros find_first_not_of gives npos; min clamps it to the size, so 000
            // becomes an empty text and equals 0.
            const std::string_view x_digits = x.substr(std::min(x.find_first_not_of('0'), x.size()));
            const std::string_view y_digits = y.substr(std::min(y.find_first_not_of('0'), y.size()));
            if (x_digits.size() != y_digits.size()) {
                return x_digits.size() < y_digits.size();
            }
            if (x_digits != y_digits) {
                return x_digits < y_digits;
            }
            i += x.size();
            j += y.size();
            continue;
        }
        if (a[i] != b[j]) {
            // Compared unsigned, so bytes above 127 sort after ASCII even where char is signed. In
            // x_5.log and x_5_2.log the '.' (46) meets '_' (95), which puts the unnumbered backup
            // first.
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        }
        ++i;
        ++j;
    }
    // One name has run out: the one with less left is older. A tie gives false both ways, as a
    // sort comparison requires.
    return a.size() - i < b.size() - j;
}

bool is_directory(const char* path) {
    return path != nullptr && quarvel::platform::isFolder(path);
}

int ensure_directory(const char* path, bool fail_if_exists, bool recursive) {
    if (is_directory(path)) {
        return fail_if_exists ? -1 : 0;
    }
    std::vector<std::string> prefixes;
    if (const int rc = split_directories(path, prefixes); rc != 0) {
        return rc;
    }
    if (!recursive && prefixes.size() >= 2) {
        return -1;
    }
    for (const std::string& prefix : prefixes) {
        // An empty prefix is the root of a path that starts with a separator: it always exists.
        if (prefix.empty() || is_directory(prefix.c_str())) {
            continue;
        }
        if (const auto made = quarvel::platform::createFolder(prefix); !made) {
            return made.error().code;
        }
    }
    return 0;
}

int split_directories(const char* path, std::vector<std::string>& prefixes) {
    if (path == nullptr || *path == '\0') {
        return -1;
    }
    const std::size_t length = std::strlen(path);
    std::size_t i = 0;
    if (length > 2 && path[0] == '\\' && path[1] == '\\') {
        i = 2;
    } else if (length > 2 && path[1] == ':') {
        i = 3;
    }
    // Collected apart, so a prefix that is too long leaves the caller's list untouched.
    std::vector<std::string> found;
    // Runs up to i == length, so the end of the text closes the last component as a separator
    // would.
    for (; i <= length; ++i) {
        if (i < length && !is_separator(path[i])) {
            continue;
        }
        if (i > log_dir_path_max) {
            return -1;
        }
        found.emplace_back(path, i);
        if (i + 1 >= length) {
            break;
        }
    }
    prefixes.insert(prefixes.end(), found.begin(), found.end());
    return 0;
}

const std::string& file_name_of(std::string& out, const char* path, char sep) {
    // Works on a copy, so path may point into out itself. A path ending in a separator gives an
    // empty name.
    std::string text = path != nullptr ? path : "";
    normalise_separators(text, sep);
    const std::size_t last = text.find_last_of(sep);
    out = last == std::string::npos ? text : text.substr(last + 1);
    return out;
}

const std::string& stem_of(std::string& out, const char* path, char sep) {
    file_name_of(out, path, sep);
    // Searched in the last component only, so the dot of a directory is not mistaken for an
    // extension: C:/v1.2/host gives host.
    if (const std::size_t dot = out.find_last_of('.'); dot != std::string::npos) {
        out.resize(dot);
    }
    return out;
}

int find_files(const char* dir, const char* pattern, std::vector<std::string>& list, bool recursive) {
    if (dir == nullptr || pattern == nullptr) {
        return EINVAL;
    }
    std::vector<quarvel::platform::FolderEntry> entries;
    if (const auto found = quarvel::platform::findEntries(std::string(dir) + "/" + pattern, entries);
        !found) {
        return found.error().code;
    }
    for (const auto& entry : entries) {
        if (entry.name == "." || entry.name == "..") {
            continue; // found, so the search went well, but no entries of their own
        }
        std::string path = std::string(dir) + "/" + entry.name;
        normalise_separators(path, '/');
        if (path.size() > log_dir_path_max) {
            continue;
        }
        if (!entry.folder) {
            list.push_back(std::move(path));
        } else if (recursive) {
            if (const int rc = find_files(path.c_str(), pattern, list, true); rc != 0) {
                return rc;
            }
        }
    }
    return 0;
}
