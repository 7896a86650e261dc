// A store whose index file is moved away, deleted, damaged or replaced by an older one: no stored
// copy is ever deleted, every entry comes back from the copies' own records with its path and
// text, and every file restores byte for byte.
#include "QuarantineFixture.h"
#include "ResultCodes.h"
#include "quarantine/IsolateBatch.h"
#include "quarantine/PurgeFile.h"
#include "quarantine/Quarantine.h"
#include "quarantine/QuarantineIndexes.h"
#include "quarantine/RepairStore.h"

#include <algorithm>
#include <functional>
#include <sys/xattr.h>

using quarvel::platform::DriveText;

using namespace quarvel::quarantine;
using quarvel::util::md5Text;

namespace {

class LostIndex : public QuarantineTest {
protected:
    // Three files with texts that a delimited format would break, isolated and deleted.
    void isolateThree() {
        for (const auto& [name, info] : kFiles) {
            TempDrives::write(native("in/" + name), "bytes of " + name);
            ASSERT_TRUE(isolateFile(DriveText(text("in\\" + name)), info, true));
        }
        whole = TempDrives::read(indexFile());
    }
    std::vector<std::pair<std::string, std::string>> entries() const {
        std::vector<std::pair<std::string, std::string>> all;
        for (const auto& [name, info] : kFiles) {
            all.emplace_back(text("in\\" + name), info);
        }
        return all;
    }
    // Every file listed with its path and text, and restored byte for byte.
    void expectAllListedAndRestorable() {
        auto listed = getIsolateFiles(drive).files;
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& file : listed) {
            got.emplace_back(file.path, file.info);
        }
        std::ranges::sort(got);
        auto want = entries();
        std::ranges::sort(want);
        EXPECT_EQ(got, want);
        for (const auto& [name, info] : kFiles) {
            EXPECT_TRUE(unisolateFile(DriveText(text("in\\" + name)))) << name;
            EXPECT_EQ(TempDrives::read(native("in/" + name)), "bytes of " + name);
        }
    }
    std::string storedName(const std::string& name) const {
        return md5Text(text("in\\" + name)) + ".isofile";
    }

    const std::vector<std::pair<std::string, std::string>> kFiles{
        {"a b.txt", "Sig 1 two"}, {"\xc3\xa9t\xc3\xa9", ""}, {"12 c", "3 4\\5"}};
    std::string whole;
};

} // namespace

TEST_F(LostIndex, AMissingIndexIsRebuiltByTheListingByteForByte) {
    isolateThree();
    const struct {
        const char* name;
        std::function<void()> lose;
    } cases[] = {
        {"moved away", [&] { std::filesystem::rename(indexFile(), native("away.desc")); }},
        {"deleted", [&] { std::filesystem::remove(indexFile()); }},
        {"older, with one entry", [&] { TempDrives::write(indexFile(), indexBytes({entries()[0]})); }},
        {"empty", [&] { TempDrives::write(indexFile(), indexBytes({})); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.lose();
        forgetIndexes(); // as a new process finds the store
        const auto listed = getIsolateFiles(drive);
        EXPECT_EQ(listed.files.size(), 3u);
        EXPECT_EQ(listed.incomplete, 0);
        EXPECT_EQ(TempDrives::read(indexFile()), whole);
    }
    // Also when this process had read the index before it went.
    std::filesystem::remove(indexFile());
    expectAllListedAndRestorable();
}

TEST_F(LostIndex, ADamagedIndexIsKeptAsideAndRebuiltByRepair) {
    isolateThree();
    TempDrives::write(native("in/new"), "new");
    TempDrives::write(indexFile(), "22 serialization::archive 18 0 0 0 0 3 0 garbage");
    forgetIndexes();
    // Nothing is saved or deleted, and nothing is isolated over it; the records list the files.
    const auto listed = getIsolateFiles(drive);
    EXPECT_EQ(listed.files.size(), 3u);
    EXPECT_EQ(listed.incomplete, EIO);
    EXPECT_EQ(codeOf(isolateFile(DriveText(text("in\\new")), "", true)), EBADMSG);

    const RepairOutcome repaired = repairStore(drive);
    ASSERT_TRUE(!repaired.failure);
    EXPECT_EQ(repaired.entriesBack, 3u);
    EXPECT_TRUE(repaired.withoutRecord.empty());
    ASSERT_TRUE(repaired.damagedName.starts_with("KVXISOLateFiles-damaged-") &&
                repaired.damagedName.ends_with(".desc"))
        << repaired.damagedName;
    EXPECT_EQ(TempDrives::read(store() / repaired.damagedName),
              "22 serialization::archive 18 0 0 0 0 3 0 garbage");
    EXPECT_EQ(TempDrives::read(indexFile()), whole);

    // A second repair finds nothing to do; the damaged file stays through listings.
    const RepairOutcome again = repairStore(drive);
    EXPECT_TRUE(!again.failure);
    EXPECT_EQ(again.entriesBack, 0u);
    EXPECT_TRUE(again.damagedName.empty());
    ASSERT_TRUE(isolateFile(DriveText(text("in\\new")), "", true));
    EXPECT_TRUE(unisolateFile(DriveText(text("in\\new"))));
    expectAllListedAndRestorable();
    EXPECT_TRUE(std::filesystem::exists(store() / repaired.damagedName));
}

// Copies of an older build, or of a file system without extended attributes: no record. With
// the index gone they are kept through listings and isolates, named by repair, and restore by
// their path; with the index read whole, one that nothing names is an orphan.
TEST_F(LostIndex, CopiesWithoutARecordAreKeptWhileNothingNamesThem) {
    isolateThree();
    const std::string bare = storedName(kFiles[1].first);
    ASSERT_EQ(::removexattr((store() / bare).c_str(), "user.quarvel.record"), 0);
    std::filesystem::remove(indexFile());
    forgetIndexes();

    EXPECT_EQ(getIsolateFiles(drive).files.size(), 2u);
    TempDrives::write(native("in/later"), "later");
    ASSERT_TRUE(isolateFile(DriveText(text("in\\later")), "", true));
    forgetIndexes();
    EXPECT_EQ(getIsolateFiles(drive).files.size(), 3u);
    EXPECT_EQ(getIsolateFiles(drive).files.size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(store() / bare));

    const RepairOutcome repaired = repairStore(drive);
    ASSERT_TRUE(!repaired.failure);
    EXPECT_EQ(repaired.withoutRecord, std::vector<std::string>{bare});

    // The path restores it; then nothing is kept any more.
    ASSERT_TRUE(unisolateFile(DriveText(text("in\\" + kFiles[1].first))));
    EXPECT_EQ(TempDrives::read(native("in/" + kFiles[1].first)), "bytes of " + kFiles[1].first);
    static_cast<void>(getIsolateFiles(drive));
    EXPECT_FALSE(std::filesystem::exists(store() / "KVXISOLateKept.desc"));

    // An index read whole, a copy that neither it nor a record names: an orphan.
    TempDrives::write(store() / "0123456789abcdef.isofile", "orphan");
    EXPECT_EQ(getIsolateFiles(drive).files.size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(store() / "0123456789abcdef.isofile"));
}

// A record is its copy's own: one copied onto another name, or damaged, brings nothing back.
TEST_F(LostIndex, ARecordOfAnotherNameOrDamagedIsNoRecord) {
    isolateThree();
    const std::string first = storedName(kFiles[0].first);
    std::filesystem::copy_file(store() / first, store() / "0123456789abcdef.isofile");
    char record[512];
    const ssize_t size = ::getxattr((store() / first).c_str(), "user.quarvel.record", record, sizeof record);
    ASSERT_GT(size, 0);
    ASSERT_EQ(::setxattr((store() / "0123456789abcdef.isofile").c_str(), "user.quarvel.record", record,
                         static_cast<std::size_t>(size), 0),
              0);
    record[size - 1] ^= 1;
    ASSERT_EQ(::setxattr((store() / first).c_str(), "user.quarvel.record", record,
                         static_cast<std::size_t>(size), 0),
              0);
    std::filesystem::remove(indexFile());
    forgetIndexes();
    EXPECT_EQ(getIsolateFiles(drive).files.size(), 2u);
    const RepairOutcome repaired = repairStore(drive);
    EXPECT_EQ(repaired.withoutRecord, (std::vector<std::string>{"0123456789abcdef.isofile", first}));
}

TEST_F(LostIndex, PurgeTakesTheRecordWithItAndRestoreToo) {
    isolateThree();
    const auto purged = purgeFile(DriveText(text("in\\" + kFiles[0].first)));
    ASSERT_TRUE(purged);
    EXPECT_EQ(purged->copyKept, 0);
    ASSERT_TRUE(unisolateFile(DriveText(text("in\\" + kFiles[1].first))));
    std::filesystem::remove(indexFile());
    forgetIndexes();
    const auto listed = getIsolateFiles(drive).files;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, text("in\\" + kFiles[2].first));
}

TEST_F(LostIndex, AFailedIsolateLeavesNoStoreFolderItMade) {
    std::filesystem::create_directories(native("folder"));
    EXPECT_FALSE(
        isolateFile(DriveText(text("folder")), "", true)); // passes the existence test, fails to copy
    EXPECT_FALSE(std::filesystem::exists(store()));
    TempDrives::write(native("a"), "a");
    ASSERT_TRUE(isolateFile(DriveText(text("a")), "", false));
    EXPECT_FALSE(isolateFile(DriveText(text("folder")), "", true));
    EXPECT_TRUE(std::filesystem::exists(store())); // not made by that isolate
}

TEST_F(LostIndex, ARecordLargerThanAnAttributeMayBeLeavesTheCopyWithoutOne) {
    TempDrives::write(native("a"), "a");
    ASSERT_TRUE(isolateFile(DriveText(text("a")), std::string(100000, 'i'), true));
    EXPECT_LT(::getxattr(storedFile(text("a")).c_str(), "user.quarvel.record", nullptr, 0), 0);
    const auto listed = getIsolateFiles(drive).files;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].info.size(), 100000u);
}

TEST_F(LostIndex, AFailedBatchLeavesNoStoreFolderItMade) {
    std::filesystem::create_directories(native("folder"));
    const auto batch = isolateFiles({{text("folder"), ""}}, true);
    ASSERT_TRUE(batch);
    const auto& results = *batch;
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].isolated);
    EXPECT_FALSE(std::filesystem::exists(store()));
}

TEST_F(LostIndex, ADamagedListOfKeptCopiesKeepsEveryCopyAndRepairWritesItAnew) {
    isolateThree();
    const std::string bare = storedName(kFiles[0].first);
    ASSERT_EQ(::removexattr((store() / bare).c_str(), "user.quarvel.record"), 0);
    std::filesystem::remove(indexFile());
    forgetIndexes();
    EXPECT_EQ(getIsolateFiles(drive).files.size(), 2u);
    TempDrives::write(store() / "KVXISOLateKept.desc", "99 torn");
    EXPECT_EQ(getIsolateFiles(drive).files.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(store() / bare)); // nothing is taken for an orphan
    const RepairOutcome repaired = repairStore(drive);
    ASSERT_TRUE(!repaired.failure);
    EXPECT_EQ(repaired.withoutRecord, std::vector<std::string>{bare});
    EXPECT_EQ(TempDrives::read(store() / "KVXISOLateKept.desc"),
              std::to_string(bare.size()) + " " + bare + "\r\n");
}
