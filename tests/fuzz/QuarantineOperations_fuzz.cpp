// isolate, list, restore and purge on a drive whose store holds an index file of any bytes, as a new
// process finds it. Nothing is ever lost: an index that does not read is neither overwritten
// nor taken as a reason to delete a stored file, and the file being isolated is either back at
// its path or safely in the store. An input that starts with "@link\n", "@dangling\n" or
// "@folder\n" puts a link to a file of the rest, a dangling link or a folder at the index path:
// each is an index that does not read.
#include "FuzzSupport.h"
#include "platform/TextFile.h"
#include "quarantine/MarnIsolateList.h"
#include "quarantine/PurgeFile.h"
#include "quarantine/Quarantine.h"
#include "quarantine/QuarantineIndexes.h"
#include "support/TempDir.h"
#include "util/Md5Text.h"

#include <boost/filesystem/exception.hpp>
#include <cstdlib>
#include <exception>
#include <filesystem>

using quarvel::platform::DriveText;

using quarvel::fuzz::require;
using quarvel::test::TempDir;
namespace quarantine = quarvel::quarantine;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "Q:\\in\\source.txt";
constexpr const char* kPayload = "bytes that must not be lost";

const fs::path& drive() {
    static const fs::path folder = quarvel::fuzz::scratchFolder() / "q";
    return folder;
}

bool readable(const std::string& indexBytes) {
    quarantine::MarnIsolateList list;
    return list.fromArchiveText(quarvel::platform::fromTextMode(indexBytes));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quarvel::fuzz::useSingleByteLocale();
    ::setenv("QUARVEL_DRIVES", ("Q=" + drive().string()).c_str(), 1);
    return 0;
}

namespace {

// What stands at the index path instead of a regular file.
enum class Shape { file, link, dangling, folder };

Shape shapeOf(std::string& bytes) {
    for (const auto& [prefix, shape] :
         {std::pair{"@link\n", Shape::link}, std::pair{"@dangling\n", Shape::dangling},
          std::pair{"@folder\n", Shape::folder}}) {
        if (bytes.starts_with(prefix)) {
            bytes.erase(0, std::string_view(prefix).size());
            return shape;
        }
    }
    return Shape::file;
}

void place(const fs::path& index, Shape shape, const std::string& bytes) {
    const fs::path elsewhere = drive() / "elsewhere.desc";
    switch (shape) {
    case Shape::file:
        TempDir::writeFile(index, bytes);
        break;
    case Shape::link:
        TempDir::writeFile(elsewhere, bytes);
        fs::create_symlink(elsewhere, index);
        break;
    case Shape::dangling:
        fs::create_symlink(elsewhere, index);
        break;
    case Shape::folder:
        fs::create_directories(index / "inside");
        break;
    }
}

bool standsAsPlaced(const fs::path& index, Shape shape, const std::string& bytes) {
    switch (shape) {
    case Shape::file:
        return !fs::is_symlink(index) && TempDir::read(index) == bytes;
    case Shape::link:
        return fs::is_symlink(index) && TempDir::read(drive() / "elsewhere.desc") == bytes;
    case Shape::dangling:
        return fs::is_symlink(index) && !fs::exists(drive() / "elsewhere.desc");
    case Shape::folder:
        return fs::is_directory(index / "inside");
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string indexBytes(quarvel::fuzz::bytesOf(data, size));
    const Shape shape = shapeOf(indexBytes);
    fs::remove_all(drive());
    const fs::path store = drive() / ".KVXISOLateDrive";
    const fs::path index = store / "KVXISOLateFiles.desc";
    const fs::path kept = store / (quarvel::util::md5Text("Q:\\kept.txt") + ".isofile");
    const fs::path orphan = store / "fedcba9876543210.isofile";
    const fs::path source = drive() / "in" / "source.txt";
    fs::create_directories(store);
    place(index, shape, indexBytes);
    TempDir::writeFile(kept, "a stored file the index may name");
    TempDir::writeFile(orphan, "a stored file no index names");
    TempDir::writeFile(source, kPayload);
    quarantine::forgetIndexes(); // a new process: the index is read from the file
    const bool whole = shape == Shape::file && readable(indexBytes);

    bool isolated = false;
    bool restored = false;
    quarantine::getIsolateFiles("Q");
    isolated = static_cast<bool>(quarantine::isolateFile(DriveText(kSource), "info", true));
    quarantine::getIsolateFiles("q");
    restored = static_cast<bool>(quarantine::unisolateFile(DriveText(kSource)));
    quarantine::getIsolateFiles("Q");

    if (!whole) {
        require(standsAsPlaced(index, shape, indexBytes), "an index that does not read was overwritten");
        require(fs::exists(kept) && fs::exists(orphan),
                "a stored file was deleted for an index that does not read");
        require(!isolated, "a file was isolated into a store whose index does not read");
    } else {
        require(isolated && restored, "isolate and restore failed with a whole index");
    }
    const bool inStore = fs::exists(store / (quarvel::util::md5Text(kSource) + ".isofile"));
    require(TempDir::read(source) == kPayload || (isolated && !restored && inStore),
            "the isolated file was lost");

    // Purging takes the one copy named and never the index or another copy with it.
    if (!whole) {
        static_cast<void>(quarantine::purgeFile(DriveText("Q:\\kept.txt")));
        require(standsAsPlaced(index, shape, indexBytes), "a purge overwrote an index that does not read");
        require(fs::exists(orphan), "a purge deleted a copy it was not asked for");
    } else if (restored) {
        require(quarantine::isolateFile(DriveText(kSource), "again", false) &&
                    quarantine::purgeFile(DriveText(kSource)),
                "isolate and purge failed with a whole index");
        require(!fs::exists(store / (quarvel::util::md5Text(kSource) + ".isofile")), "a purge left the copy");
        require(readable(TempDir::read(index)), "a purge left an index that does not read");
        require(TempDir::read(source) == kPayload, "a purge touched the file itself");
    }
    return 0;
}
