/*
 * Settles which signature folder applies and, after a failed load, puts into words what is wrong
 * with it. The environment is read again on each call, so a changed QUARVEL_DATABASE shows in the
 * next answer. The check goes from the coarsest fault to the finest (no name, no folder, not
 * readable, no database) and stops at the first. It judges by file names and opens no database, so
 * an empty answer does not prove that a load would succeed.
 */
#include "SignatureFolder.h"

#include "platform/FileStatus.h"
#include "platform/FolderListing.h"

#include <algorithm>
#include <array>
#include <clamav.h>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

namespace quarvel::cli {
namespace {

// Extensions of the database files the engine library loads from a folder.
constexpr std::array<std::string_view, 36> kDatabaseExtensions{
    ".cvd", ".cld", ".cud", ".db",  ".hdb", ".hdu", ".hsb", ".hsu",  ".mdb", ".mdu",  ".msb",  ".msu",
    ".ndb", ".ndu", ".ldb", ".ldu", ".idb", ".sdb", ".zmd", ".rmd",  ".cdb", ".cat",  ".crb",  ".pdb",
    ".gdb", ".wdb", ".cbc", ".ftm", ".fp",  ".sfp", ".ign", ".ign2", ".yar", ".yara", ".pwdb", ".imp"};

// A name's extension as the loader reads it: from its last '.', which may not be its first letter.
bool looksLikeDatabase(std::string_view name) {
    // The dot stays part of the extension: "a.tar.db" gives ".db". The comparison is
    // case-sensitive, so "MAIN.CVD" does not count.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    return std::ranges::find(kDatabaseExtensions, name.substr(dot)) != kDatabaseExtensions.end();
}

} // namespace

bool signatureFolderChosen() {
    const char* chosen = std::getenv("QUARVEL_DATABASE");
    // A variable that is set but empty counts as unset, which sends signatureFolder() to the
    // engine library's default.
    return chosen != nullptr && chosen[0] != '\0';
}

std::string signatureFolder() {
    if (signatureFolderChosen()) {
        return std::getenv("QUARVEL_DATABASE");
    }
    const char* folder = cl_retdbdir();
    // A std::string must not be built from a null pointer, so null becomes the empty text that
    // signatureFolderProblem() tests first.
    return folder == nullptr ? std::string() : std::string(folder);
}

std::string signatureFolderProblem(const std::string& folder) {
    if (folder.empty()) {
        return "the engine library names no database folder";
    }
    if (!platform::isFolder(folder)) {
        return "it does not exist";
    }
    std::vector<platform::FolderFile> entries;
    if (const auto listed = platform::listFolderFiles(folder, entries); !listed) {
        return "it cannot be read (" + std::generic_category().message(listed.error().code) + ")";
    }
    // The name alone is not enough: a subfolder called "old.db" is no database, hence the test for
    // a regular file.
    const bool found = std::ranges::any_of(entries, [](const platform::FolderFile& entry) {
        return entry.regular && looksLikeDatabase(entry.name);
    });
    return found ? "" : "it holds no database";
}

std::string engineVersion() {
    return cl_retver();
}

} // namespace quarvel::cli
