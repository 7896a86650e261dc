// isolate, list and restore on a drive whose store holds an index file of any bytes, as a new
// process finds it. Nothing is ever lost: an index that does not read is neither overwritten
// nor taken as a reason to delete a stored file, and the file being isolated is either back at
// its path or safely in the store.
#include "FuzzSupport.h"
#include "platform/TextFile.h"
#include "quarantine/MarnIsolateList.h"
#include "quarantine/Quarantine.h"
#include "quarantine/QuarantineIndexes.h"
#include "support/TempDir.h"
#include "util/Md5Text.h"

#include <boost/filesystem/exception.hpp>
#include <cstdlib>
#include <exception>
#include <filesystem>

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
    try {
        list.fromArchiveText(quarvel::platform::fromTextMode(indexBytes));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Runs an operation; a folder that cannot be made or queried may raise, as documented.
template <class Operation> void tolerateFolderErrors(Operation operation) {
    try {
        operation();
    } catch (const boost::filesystem::filesystem_error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quarvel::fuzz::useSingleByteLocale();
    ::setenv("QUARVEL_DRIVES", ("Q=" + drive().string()).c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string indexBytes(quarvel::fuzz::bytesOf(data, size));
    fs::remove_all(drive());
    const fs::path store = drive() / ".KVXISOLateDrive";
    const fs::path index = store / "KVXISOLateFiles.desc";
    const fs::path kept = store / (quarvel::util::md5Text("Q:\\kept.txt") + ".isofile");
    const fs::path orphan = store / "fedcba9876543210.isofile";
    const fs::path source = drive() / "in" / "source.txt";
    TempDir::writeFile(index, indexBytes);
    TempDir::writeFile(kept, "a stored file the index may name");
    TempDir::writeFile(orphan, "a stored file no index names");
    TempDir::writeFile(source, kPayload);
    quarantine::forgetIndexes(); // a new process: the index is read from the file
    const bool whole = readable(indexBytes);

    bool isolated = false;
    bool restored = false;
    tolerateFolderErrors([] { quarantine::getIsolateFiles("Q"); });
    tolerateFolderErrors([&] { isolated = quarantine::isolateFile(kSource, "info", true); });
    tolerateFolderErrors([] { quarantine::getIsolateFiles("q"); });
    tolerateFolderErrors([&] { restored = quarantine::unisolateFile(kSource); });
    tolerateFolderErrors([] { quarantine::getIsolateFiles("Q"); });

    if (!whole) {
        require(TempDir::read(index) == indexBytes, "an index that does not read was overwritten");
        require(fs::exists(kept) && fs::exists(orphan),
                "a stored file was deleted for an index that does not read");
        require(!isolated, "a file was isolated into a store whose index does not read");
    } else {
        require(isolated && restored, "isolate and restore failed with a whole index");
    }
    const bool inStore = fs::exists(store / (quarvel::util::md5Text(kSource) + ".isofile"));
    require(TempDir::read(source) == kPayload || (isolated && !restored && inStore),
            "the isolated file was lost");
    return 0;
}
