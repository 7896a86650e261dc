/*
 * Finds the folder the signature databases are read from and explains why it may be unusable. A
 * non-empty QUARVEL_DATABASE wins over the engine library's default, and the explanation goes by
 * file names, without opening a database.
 */
#include "SignatureFolder.h"

#include <algorithm>
#include <array>
#include <clamav.h>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace quarvel::cli {
namespace {

// Extensions of the database files the engine library loads from a folder.
constexpr std::array<std::string_view, 36> kDatabaseExtensions{
    ".cvd", ".cld", ".cud", ".db",  ".hdb", ".hdu", ".hsb", ".hsu",  ".mdb", ".mdu",  ".msb",  ".msu",
    ".ndb", ".ndu", ".ldb", ".ldu", ".idb", ".sdb", ".zmd", ".rmd",  ".cdb", ".cat",  ".crb",  ".pdb",
    ".gdb", ".wdb", ".cbc", ".ftm", ".fp",  ".sfp", ".ign", ".ign2", ".yar", ".yara", ".pwdb", ".imp"};

// Only the last extension counts, and case matters: main.cvd matches, main.cvd.tmp and MAIN.CVD do
// not.
bool looksLikeDatabase(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    return std::ranges::find(kDatabaseExtensions, extension) != kDatabaseExtensions.end();
}

} // namespace

bool signatureFolderChosen() {
    const char* chosen = std::getenv("QUARVEL_DATABASE");
    return chosen != nullptr && chosen[0] != '\0';
}

std::string signatureFolder() {
    if (signatureFolderChosen()) {
        return std::getenv("QUARVEL_DATABASE");
    }
    // A null default becomes an empty string, which signatureFolderProblem reports as no folder
    // named.
    const char* folder = cl_retdbdir();
    return folder == nullptr ? std::string() : std::string(folder);
}

// An empty result means no problem was found. The checks run from the folder's name to its
// contents, so the first failure is the one named.
std::string signatureFolderProblem(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (folder.empty()) {
        return "the engine library names no database folder";
    }
    if (!fs::is_directory(folder, error)) {
        return "it does not exist";
    }
    fs::directory_iterator entries(folder, error);
    if (error) {
        return "it cannot be read (" + error.message() + ")";
    }
    // One match is enough; subfolders are not searched.
    for (const auto& entry : entries) {
        if (entry.is_regular_file(error) && looksLikeDatabase(entry.path())) {
            return "";
        }
    }
    return "it holds no database";
}

std::string engineVersion() {
    return cl_retver();
}

} // namespace quarvel::cli
