#include "util/FileHelpers.h"

#include "platform/Drives.h"
#include "platform/FileTimes.h"

#include <boost/filesystem/exception.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>
#include <optional>

namespace fs = boost::filesystem;

namespace quarvel::util {
namespace {

std::optional<fs::path> nativePath(const std::string& path) {
    auto native = platform::toNativePath(path);
    if (!native) {
        return std::nullopt;
    }
    return fs::path(*native);
}

[[noreturn]] void raiseNotFound(const char* operation, const std::string& path) {
    throw fs::filesystem_error(
        operation, fs::path(path),
        boost::system::errc::make_error_code(boost::system::errc::no_such_file_or_directory));
}

} // namespace

bool fileExists(const std::string& path) {
    const auto native = nativePath(path);
    boost::system::error_code ec;
    return native && fs::exists(*native, ec);
}

bool pathExists(const std::string& path) {
    const auto native = nativePath(path);
    return native && fs::exists(*native);
}

bool isDirectory(const std::string& path) {
    const auto native = nativePath(path);
    return native && fs::is_directory(*native);
}

bool isRegularFile(const fs::directory_entry& entry) {
    boost::system::error_code ec;
    return fs::is_regular_file(entry.status(ec));
}

void createDirectories(const std::string& path) {
    const auto native = nativePath(path);
    if (!native) {
        raiseNotFound("boost::filesystem::create_directories", path);
    }
    if (native->empty()) {
        throw fs::filesystem_error(
            "boost::filesystem::create_directories", *native,
            boost::system::errc::make_error_code(boost::system::errc::invalid_argument));
    }
    fs::create_directories(*native);
}

void removePath(const std::string& path) {
    const auto native = nativePath(path);
    if (!native) {
        return;
    }
    boost::system::error_code ec;
    fs::remove_all(*native, ec);
}

std::int64_t fileSize(const std::string& path) {
    const auto native = nativePath(path);
    if (!native) {
        return 0;
    }
    boost::system::error_code ec;
    const auto size = fs::file_size(*native, ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

std::int64_t fileTimeToMilliseconds(std::int64_t fileTime) {
    // Seconds in 64 bits: 32 would wrap after 2038-01-19.
    const std::int64_t seconds = (fileTime - platform::kFileTimeUnixEpoch) / 10'000'000;
    return seconds * 1000;
}

std::int64_t fileCreationTime(const std::string& path) {
    const auto fileTime = platform::fileCreationFileTime(path);
    return fileTime ? fileTimeToMilliseconds(*fileTime) : 0;
}

} // namespace quarvel::util
