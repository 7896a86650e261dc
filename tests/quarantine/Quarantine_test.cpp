#include "ResultCodes.h"
#include "platform/AtomicFile.h"
#include "platform/ConfinedFolder.h"
#include "platform/FileAttributes.h"
#include "platform/FileRecord.h"
#include "platform/FileRemoval.h"
#include "platform/FileStatus.h"
#include "platform/FolderCreation.h"
#include "platform/TextFile.h"
#include "quarantine/IsolateBatch.h"
#include "quarantine/PurgeFile.h"
#include "quarantine/Quarantine.h"
#include "quarantine/QuarantineFixture.h"
#include "quarantine/QuarantineIndexes.h"
#include "quarantine/QuarantineStore.h"
#include "quarantine/ScrambleCopy.h"
#include "support/SystemCalls.h"
#include "support/TempDrives.h"
#include "util/Md5Text.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <set>

using quarvel::platform::DriveText;

using namespace quarvel::quarantine;
using quarvel::util::md5Text;

TEST_F(QuarantineTest, IsolateStoresAScrambledCopyAndRecordsIt) {
    TempDrives::write(native("t/a.txt"), "payload");
    const std::string path = text("t\\a.txt");
    ASSERT_TRUE(isolateFile(DriveText(path), "Sig.Test", false));

    EXPECT_EQ(TempDrives::read(native("t/a.txt")), "payload"); // kept
    EXPECT_EQ(quarvel::platform::fileAttributes(quarvel::util::storeFolder(drive)),
              quarvel::test::folderAttributesReported(store(), 0x27u));
    ASSERT_TRUE(std::filesystem::exists(storedFile(path)));
    EXPECT_NE(TempDrives::read(storedFile(path)), "payload");
    EXPECT_EQ(std::filesystem::file_size(storedFile(path)), 7u);
    EXPECT_EQ(TempDrives::read(indexFile()), indexBytes({{path, "Sig.Test"}}));
    auto names = copyNames(path);
    names.insert("KVXISOLateFiles.desc");
    EXPECT_EQ(storeNames(), names);

    TempDrives::write(native("t/b.txt"), "second");
    ASSERT_TRUE(isolateFile(DriveText(text("t\\b.txt")), "", true));
    EXPECT_FALSE(std::filesystem::exists(native("t/b.txt"))); // deleted once stored
    EXPECT_EQ(TempDrives::read(indexFile()), indexBytes({{path, "Sig.Test"}, {text("t\\b.txt"), ""}}));
}

// A read-only file goes as any other (Windows refuses to delete it as it is), and comes back.
TEST_F(QuarantineTest, IsolateWithDeleteTakesAReadOnlyFile) {
    TempDrives::write(native("ro.txt"), "read-only");
    ASSERT_TRUE(quarvel::platform::setFileAttributes(text("ro.txt"), quarvel::platform::kAttributeReadOnly));
    const auto isolated = isolateFile(DriveText(text("ro.txt")), "", true);
    ASSERT_TRUE(isolated);
    EXPECT_EQ(isolated->sourceKept, 0);
    EXPECT_FALSE(std::filesystem::exists(native("ro.txt")));
    ASSERT_TRUE(unisolateFile(DriveText(text("ro.txt"))));
    EXPECT_EQ(TempDrives::read(native("ro.txt")), "read-only");
}

TEST_F(QuarantineTest, IsolateRefusesWhatItCannotStore) {
    std::filesystem::create_directories(native("folder"));
    EXPECT_FALSE(isolateFile(DriveText(text("missing.txt")), "", true));
    EXPECT_FALSE(std::filesystem::exists(store())); // nothing created for a missing file
    TempDrives::write(native("rel.txt"), "x");
    EXPECT_FALSE(
        isolateFile(DriveText(native("rel.txt").string()), "", true)); // a native path has no drive letter
    EXPECT_FALSE(isolateFile(DriveText("\\\\server\\share\\f"), "", true));
    EXPECT_FALSE(std::filesystem::exists(store()));
    EXPECT_EQ(codeOf(isolateFile(DriveText(text("folder")), "", true)),
              EISDIR); // a folder is no file to copy
    EXPECT_TRUE(std::filesystem::is_directory(native("folder")));
    EXPECT_FALSE(std::filesystem::exists(store())); // refused before the store is needed
}

// Another owner's store of the drive is left alone; the user's own store beside it takes the file.
TEST_F(QuarantineTest, AStoreOfAnotherOwnerIsLeftAloneAndTheUsersOwnTakesTheFile) {
    std::filesystem::create_directories(store());
    TempDrives::write(native("a.txt"), "a");
    if (!quarvel::test::giveToAnotherOwner(store())) {
        GTEST_SKIP() << "no other owner can be had here";
    }
    ASSERT_TRUE(isolateFile(DriveText(text("a.txt")), "", true));
    const auto listed = getIsolateFiles(drive).files;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, text("a.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(store()));
    EXPECT_FALSE(quarvel::test::folderAccessIsOwnersAlone(store()));
    const auto names = ownStoreNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(quarvel::test::folderAccessIsOwnersAlone(native(names.back())));
    ASSERT_TRUE(unisolateFile(DriveText(text("a.txt"))));
    EXPECT_EQ(TempDrives::read(native("a.txt")), "a");
    EXPECT_TRUE(getIsolateFiles(drive).files.empty());
}

// A link on the way is followed when the running user owns it; another user's is refused, and
// nothing is read, written or deleted through it.
TEST_F(QuarantineTest, ALinkOnTheWayIsFollowedOnlyWhenTheUsersOwn) {
    using quarvel::platform::ConfinedFolder;
    using quarvel::platform::DriveText;
    using quarvel::platform::NativePath;
    TempDrives::write(native("theirs/x"), "theirs");
    TempDrives::write(native("mine/y"), "mine");
    if (!quarvel::test::giveToAnotherOwner(native("theirs")) ||
        !quarvel::test::makeFolderLink(native("theirs"), native("their-link"), true)) {
        GTEST_SKIP() << "no other owner can be had here";
    }
    ASSERT_TRUE(quarvel::test::makeFolderLink(native("mine"), native("my-link"), false));

    for (const char* rest : {"their-link", "their-link\\new\\deeper"}) {
        std::string refused;
        const auto folder = ConfinedFolder::open(NativePath::of(DriveText(text(rest))),
                                                 ConfinedFolder::Missing::create, &refused);
        ASSERT_FALSE(folder) << rest;
        EXPECT_EQ(folder.error().code, ELOOP) << rest;
        EXPECT_EQ(std::filesystem::path(refused), native("their-link")) << rest;
    }
    std::string refused;
    EXPECT_FALSE(ConfinedFolder::openEntry(NativePath::of(DriveText(text("their-link"))), true, &refused));
    EXPECT_EQ(std::filesystem::path(refused), native("their-link"));
    EXPECT_EQ(quarvel::platform::refusedLinkOn(text("their-link\\x")).value_or(""), native("their-link"));
    EXPECT_FALSE(quarvel::platform::refusedLinkOn(text("my-link\\y")));
    EXPECT_EQ(codeOf(isolateFile(DriveText(text("their-link\\x")), "", true)), ELOOP);
    EXPECT_EQ(TempDrives::read(native("theirs/x")), "theirs");
    EXPECT_FALSE(std::filesystem::exists(native("theirs/new")));

    const std::string mine = text("my-link\\y");
    ASSERT_TRUE(isolateFile(DriveText(mine), "", true));
    EXPECT_FALSE(std::filesystem::exists(native("mine/y")));
    ASSERT_TRUE(unisolateFile(DriveText(mine)));
    EXPECT_EQ(TempDrives::read(native("mine/y")), "mine");
}

// The newer copy comes back as its source was, private first and then open to others.
TEST_F(QuarantineTest, IsolatingAPathAgainKeepsOneCopyWithTheNewText) {
    const std::string path = text("a.txt");
    TempDrives::write(native("a.txt"), "one");
    quarvel::test::makeFileOwnerOnly(native("a.txt"));
    ASSERT_TRUE(isolateFile(DriveText(path), "first", true));
    TempDrives::write(native("a.txt"), "two!");
    ASSERT_TRUE(isolateFile(DriveText(path), "second", false));
    EXPECT_EQ(storeNames().size(), 1u + copyNames(path).size());
    EXPECT_EQ(TempDrives::read(indexFile()), indexBytes({{path, "second"}}));
    ASSERT_TRUE(unisolateFile(DriveText(path)));
    EXPECT_EQ(TempDrives::read(native("a.txt")), "two!");
    EXPECT_TRUE(quarvel::test::fileReadableByOthers(native("a.txt")));
}

TEST_F(QuarantineTest, AFailedCopyKeepsTheOlderStoredFileAndItsEntry) {
    const std::string path = text("a.txt");
    TempDrives::write(native("a.txt"), "original");
    ASSERT_TRUE(isolateFile(DriveText(path), "first", true));
    const std::string storedBefore = TempDrives::read(storedFile(path));
    // The same path now reads with an I/O error part way.
    std::filesystem::create_symlink("/proc/self/mem", native("a.txt"));
    EXPECT_FALSE(isolateFile(DriveText(path), "second", true));
    EXPECT_TRUE(std::filesystem::is_symlink(native("a.txt")));
    EXPECT_EQ(TempDrives::read(storedFile(path)), storedBefore);
    EXPECT_EQ(TempDrives::read(indexFile()), indexBytes({{path, "first"}}));
    EXPECT_EQ(storeNames().size(), 2u); // no temporary file left
    std::filesystem::remove(native("a.txt"));
    ASSERT_TRUE(unisolateFile(DriveText(path)));
    EXPECT_EQ(TempDrives::read(native("a.txt")), "original");
}

TEST_F(QuarantineTest, RestoreNeedsThePathWrittenAsItWasIsolated) {
    TempDrives::write(native("dir/sub/f.bin"), std::string("\0\1\2\xff", 4));
    const std::string path = text("dir\\sub\\f.bin");
    ASSERT_TRUE(isolateFile(DriveText(path), "i", true));
    std::filesystem::remove_all(native("dir"));

    std::string otherCase = path;
    otherCase[0] = static_cast<char>(std::tolower(otherCase[0]));
    EXPECT_FALSE(unisolateFile(DriveText(otherCase)));
    EXPECT_FALSE(unisolateFile(DriveText(text("dir/sub/f.bin"))));
    EXPECT_FALSE(unisolateFile(DriveText("f.bin")));

    ASSERT_TRUE(unisolateFile(DriveText(path))); // recreates the folders
    EXPECT_EQ(TempDrives::read(native("dir/sub/f.bin")), std::string("\0\1\2\xff", 4));
    EXPECT_FALSE(std::filesystem::exists(storedFile(path)));
    EXPECT_EQ(TempDrives::read(indexFile()), indexBytes({}));
    EXPECT_FALSE(unisolateFile(DriveText(path))); // once only
}

// A drive-form text reads a folder's name otherwise than the last name of the path (trailing dots
// and spaces): the restore puts the file back where the isolate read it, the whole path read once,
// not where the folder part read on its own would lead.
TEST_F(QuarantineTest, RestorePutsTheFileBackWhereTheIsolateReadIt) {
    const struct {
        const char* text;
        const char* native;
    } cases[] = {
        {"d \\f.txt", "d /f.txt"},  // a folder's trailing space stays
        {"d..\\f.txt", "d./f.txt"}, // and it loses one trailing dot only
        {"g\\f\\..", "g"},          // ".." after the last name
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.text);
        TempDrives::write(native(item.native), item.text);
        ASSERT_TRUE(isolateFile(DriveText(text(item.text)), "", true));
        ASSERT_FALSE(std::filesystem::exists(native(item.native)));
        ASSERT_TRUE(unisolateFile(DriveText(text(item.text))));
        EXPECT_EQ(TempDrives::read(native(item.native)), item.text);
    }
    std::set<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(drives.folder(c))) {
        names.insert(item.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{".KVXISOLateDrive", "d ", "d.", "g"})); // and no other folder
}

TEST_F(QuarantineTest, RestoreReplacesAFileAtThePathOnlyWhenComplete) {
    const std::string path = text("f.txt");
    TempDrives::write(native("f.txt"), "quarantined");
    ASSERT_TRUE(isolateFile(DriveText(path), "", false));
    TempDrives::write(native("f.txt"), "newer file");
    ASSERT_TRUE(unisolateFile(DriveText(path))); // the library overwrites
    EXPECT_EQ(TempDrives::read(native("f.txt")), "quarantined");

    ASSERT_TRUE(isolateFile(DriveText(path), "", false));
    const auto stored = storedFile(path);
    std::filesystem::remove(stored);
    std::filesystem::create_symlink("/proc/self/mem", stored); // a stored file that fails to read
    TempDrives::write(native("f.txt"), "stays");
    EXPECT_FALSE(unisolateFile(DriveText(path)));
    EXPECT_EQ(TempDrives::read(native("f.txt")), "stays");
    EXPECT_TRUE(std::filesystem::is_symlink(stored));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drives.folder(c)), {}), 2); // f.txt, store
}

TEST_F(QuarantineTest, RestoreWithoutAStoredFileFails) {
    const std::string path = text("f.txt");
    TempDrives::write(native("f.txt"), "x");
    ASSERT_TRUE(isolateFile(DriveText(path), "", true));
    std::filesystem::remove(storedFile(path));
    EXPECT_FALSE(unisolateFile(DriveText(path))); // even though the index has an entry
    EXPECT_EQ(TempDrives::read(indexFile()), indexBytes({{path, ""}}));
}

// A failure the exported restore raises comes up as a folder failure, the copy kept.
TEST_F(QuarantineTest, RestoreToAPathWithoutFolderPartIsAFolderFailure) {
    // "C:f.txt" has no backslash: its folder part is empty.
    const std::string path = std::string(1, c) + ":f.txt";
    TempDrives::write(native("f.txt"), "x");
    ASSERT_TRUE(isolateFile(DriveText(path), "", true));
    const auto outcome = unisolateFile(DriveText(path));
    ASSERT_FALSE(outcome);
    ASSERT_TRUE(outcome.error().raised);
    EXPECT_EQ(outcome.error().error.path, "");
    EXPECT_EQ(outcome.error().error.code, EINVAL);
    EXPECT_TRUE(std::filesystem::exists(storedFile(path)));
}

// A file now stands where a folder of the path was: nothing to create, no raise, the copy and
// its entry kept for a restore once the way is clear.
TEST_F(QuarantineTest, RestoreThroughAFileWhereItsFolderWasKeepsTheCopy) {
    const std::string path = text("d\\e\\f.txt");
    TempDrives::write(native("d/e/f.txt"), "quarantined");
    ASSERT_TRUE(isolateFile(DriveText(path), "Sig", true));
    for (const char* standing : {"d/e", "d"}) {
        SCOPED_TRACE(standing);
        std::filesystem::remove_all(native("d"));
        TempDrives::write(native(standing), "a file, not a folder");
        const auto outcome = unisolateFile(DriveText(path));
        ASSERT_FALSE(outcome);
        EXPECT_FALSE(outcome.error().raised);
        EXPECT_EQ(outcome.error().error.code, ENOTDIR);
        EXPECT_EQ(TempDrives::read(native(standing)), "a file, not a folder");
        EXPECT_TRUE(std::filesystem::exists(storedFile(path)));
        EXPECT_EQ(TempDrives::read(indexFile()), indexBytes({{path, "Sig"}}));
    }
    std::filesystem::remove(native("d"));
    ASSERT_TRUE(unisolateFile(DriveText(path)));
    EXPECT_EQ(TempDrives::read(native("d/e/f.txt")), "quarantined");
}

// What the store's records of pending restores lead the next operation to do: remove the
// temporary a record names while it is still the user's mode-0 temporary, and then the record;
// leave anything else that stands there; keep a fresh record whose temporary is not there yet.
TEST_F(QuarantineTest, RecordsOfPendingRestoresRemoveOnlyTheirOwnTemporaries) {
    TempDrives::write(native("x.txt"), "x");
    ASSERT_TRUE(isolateFile(DriveText(text("x.txt")), "", false));
    const auto records = store() / "pending-restores";
    std::filesystem::create_directory(records);
    const auto record = [&](const std::string& hex, const std::filesystem::path& folder) {
        TempDrives::write(records / ("~quarvel-" + hex), ".~quarvel-" + hex + "\n" + folder.string());
    };
    const auto temporary = [&](const std::string& hex, std::filesystem::perms perms) {
        const auto path = native("d/.~quarvel-" + hex);
        TempDrives::write(path, "plaintext");
        std::filesystem::permissions(path, perms);
        return path;
    };
    const auto leftover = temporary("00000000000000a1", std::filesystem::perms::none);
    const auto readable = temporary("00000000000000a2", std::filesystem::perms::owner_read);
    record("00000000000000a1", native("d"));
    record("00000000000000a2", native("d"));
    record("00000000000000a3", native("d"));       // not made yet
    record("00000000000000a4", native("no/such")); // a folder gone
    TempDrives::write(records / "garbage", "no record");

    EXPECT_EQ(getIsolateFiles(drive).files.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(TempDrives::read(readable), "plaintext") << "not a temporary of a restore's any more";
    std::set<std::string> kept;
    for (const auto& item : std::filesystem::directory_iterator(records)) {
        kept.insert(item.path().filename().string());
    }
    EXPECT_EQ(kept, (std::set<std::string>{"~quarvel-00000000000000a3"}));

    // It appears after all (a file system that finishes a killed writer's creation late).
    const auto late = temporary("00000000000000a3", std::filesystem::perms::none);
    EXPECT_EQ(getIsolateFiles(drive).files.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(late));
    EXPECT_FALSE(std::filesystem::exists(records)) << "the store as it was";
}

TEST_F(QuarantineTest, ListingReportsEntriesAndTidiesTheStore) {
    EXPECT_TRUE(getIsolateFiles(drive).files.empty());
    EXPECT_FALSE(std::filesystem::exists(store())); // nothing written

    TempDrives::write(native("a.txt"), std::string(1234, 'a'));
    TempDrives::write(native("b.txt"), "b");
    ASSERT_TRUE(isolateFile(DriveText(text("a.txt")), "A info", true));
    ASSERT_TRUE(isolateFile(DriveText(text("b.txt")), "B info", true));
    const std::string keyA = md5Text(text("a.txt"));
    std::filesystem::remove(storedFile(text("b.txt")));           // entry without stored file
    TempDrives::write(store() / "fedcba9876543210.isofile", "x"); // stored file without entry
    TempDrives::write(store() / ".~quarvel-0123456789abcdef", "a leftover temporary file");
    TempDrives::write(store() / (keyA + ".bak"), "same key"); // listed with a's entry
    TempDrives::write(store() / "old.desc", "ends in .desc"); // taken for an index file
    std::filesystem::create_directories(store() / (keyA + ".sub"));

    auto files = getIsolateFiles(drive).files;
    std::sort(files.begin(), files.end(),
              [](const auto& x, const auto& y) { return x.fileSize > y.fileSize; });
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, text("a.txt"));
    EXPECT_EQ(files[0].info, "A info");
    EXPECT_EQ(files[0].fileSize, 1234);
    EXPECT_EQ(files[1].path, text("a.txt"));
    EXPECT_EQ(files[1].fileSize, 8);
    for (const auto& file : files) {
        EXPECT_GT(file.isolateTime, 0);
        EXPECT_EQ(file.isolateTime % 1000, 0);
    }
    auto names = copyNames(text("a.txt"));
    names.insert({"KVXISOLateFiles.desc", keyA + ".bak", keyA + ".sub", "old.desc"});
    EXPECT_EQ(storeNames(), names);
    EXPECT_EQ(TempDrives::read(indexFile()), indexBytes({{text("a.txt"), "A info"}}));
}

TEST_F(QuarantineTest, ListingTakesTheLetterAlone) {
    TempDrives::write(native("a.txt"), "a");
    ASSERT_TRUE(isolateFile(DriveText(text("a.txt")), "", false));
    EXPECT_TRUE(getIsolateFiles(drive + ":").files.empty()); // C::\.KVXISOLateDrive
    EXPECT_EQ(getIsolateFiles(drive).files.size(), 1u);
}

TEST_F(QuarantineTest, BothLetterCasesShareOneStoreAndIndex) {
    const std::string lower(1, static_cast<char>(std::tolower(c)));
    TempDrives::write(native("a"), "a");
    TempDrives::write(native("b"), "b");
    ASSERT_TRUE(isolateFile(DriveText(text("a")), "upper", true));
    ASSERT_TRUE(isolateFile(DriveText(lower + ":\\b"), "lower", true));
    EXPECT_EQ(TempDrives::read(indexFile()), indexBytes({{text("a"), "upper"}, {lower + ":\\b", "lower"}}));
    EXPECT_EQ(getIsolateFiles(lower).files.size(), 2u);
    EXPECT_EQ(getIsolateFiles(drive).files.size(), 2u);
}

TEST_F(QuarantineTest, AnUnreadableIndexIsNeverOverwrittenAndCostsNoStoredFile) {
    // A store written elsewhere: one stored file, and an index file this build cannot read.
    const std::string path = text("a.txt");
    std::filesystem::create_directories(store());
    TempDrives::write(native("source"), "stored bytes");
    ASSERT_TRUE(scrambleCopy(text("source"), quarvel::util::storedFileName(path), kScrambleKey));
    const std::string unreadable =
        "22 serialization::archive 99 0 0 0 0 1 0 0 0 16 " + md5Text(path) + " 0 0\r\n";
    TempDrives::write(indexFile(), unreadable);
    TempDrives::write(store() / "fedcba9876543210.isofile", "not in any index we can read");

    TempDrives::write(native("b.txt"), "b");
    EXPECT_FALSE(isolateFile(DriveText(text("b.txt")), "", true));
    EXPECT_EQ(TempDrives::read(native("b.txt")), "b");
    EXPECT_TRUE(getIsolateFiles(drive).files.empty());
    EXPECT_EQ(storeNames(), (std::set<std::string>{"KVXISOLateFiles.desc", md5Text(path) + ".isofile",
                                                   "fedcba9876543210.isofile"}));
    ASSERT_TRUE(unisolateFile(DriveText(path))); // needs the digest only
    EXPECT_EQ(TempDrives::read(native("a.txt")), "stored bytes");
    EXPECT_EQ(TempDrives::read(indexFile()), unreadable);
    EXPECT_TRUE(std::filesystem::exists(store() / "fedcba9876543210.isofile"));
}

TEST_F(QuarantineTest, ATornIndexIsUnreadableAndNeverGrowsIntoWhatItsLengthsClaim) {
    // The last text of a whole index, cut short: its length prefix claims far more bytes.
    TempDrives::write(native("a.txt"), "a");
    ASSERT_TRUE(isolateFile(DriveText(text("a.txt")), "kept info", true));
    const std::string whole = TempDrives::read(indexFile());
    const std::string torn =
        whole.substr(0, whole.rfind(" 9 kept info")) + " 100000 kept info, and the rest is lost";
    TempDrives::write(indexFile(), torn);
    TempDrives::write(store() / "fedcba9876543210.isofile", "not in the index");
    forgetIndexes(); // as a new process finds the store

    TempDrives::write(native("b.txt"), "b");
    EXPECT_EQ(codeOf(isolateFile(DriveText(text("b.txt")), "", true)), EBADMSG);
    // Listed from the copy's own record where the file system keeps records; the copy without
    // one is neither listed nor deleted.
    const auto folder = quarvel::platform::ConfinedFolder::open(
        quarvel::platform::NativePath::of(DriveText(text(".KVXISOLateDrive"))),
        quarvel::platform::ConfinedFolder::Missing::fail);
    ASSERT_TRUE(folder);
    const bool recordsKept =
        quarvel::platform::fileRecord(*folder, md5Text(text("a.txt")) + ".isofile").has_value();
    const auto listed = getIsolateFiles(drive).files;
    ASSERT_EQ(listed.size(), recordsKept ? 1u : 0u);
    if (recordsKept) {
        EXPECT_EQ(listed[0].info, "kept info");
    }
    EXPECT_EQ(TempDrives::read(indexFile()), torn);
    auto names = copyNames(text("a.txt"));
    names.insert({"KVXISOLateFiles.desc", "fedcba9876543210.isofile"});
    EXPECT_EQ(storeNames(), names);
}

TEST_F(QuarantineTest, AnIndexPathThatIsALinkCostsNoStoredFileAndStaysALink) {
    TempDrives::write(native("a.txt"), "a");
    ASSERT_TRUE(isolateFile(DriveText(text("a.txt")), "", true));
    const std::string stored = md5Text(text("a.txt")) + ".isofile";
    const std::string whole = TempDrives::read(indexFile());
    TempDrives::write(native("elsewhere.desc"), whole);
    for (const std::filesystem::path& target : {std::filesystem::path("nowhere"), native("elsewhere.desc")}) {
        SCOPED_TRACE(target);
        std::filesystem::remove(indexFile());
        std::filesystem::create_symlink(target, indexFile());
        forgetIndexes(); // as a new process finds the store

        const auto listed = getIsolateFiles(drive).files; // from the copy's record alone
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].path, text("a.txt"));
        TempDrives::write(native("b.txt"), "b");
        EXPECT_FALSE(isolateFile(DriveText(text("b.txt")), "", true));
        EXPECT_TRUE(std::filesystem::is_symlink(indexFile()));
        EXPECT_EQ(storeNames(), (std::set<std::string>{"KVXISOLateFiles.desc", stored}));
        EXPECT_EQ(TempDrives::read(native("elsewhere.desc")), whole);
    }
}

TEST_F(QuarantineTest, FilesInsideAStoreAreNotIsolated) {
    TempDrives::write(native("a.txt"), "a");
    ASSERT_TRUE(isolateFile(DriveText(text("a.txt")), "A", true));
    const auto names = storeNames();
    const std::string index = TempDrives::read(indexFile());
    for (const std::string& inside : {text(".KVXISOLateDrive\\KVXISOLateFiles.desc"),
                                      text(".KVXISOLateDrive\\" + md5Text(text("a.txt")) + ".isofile"),
                                      text(".KVXISOLateDrive/KVXISOLateFiles.desc")}) {
        SCOPED_TRACE(inside);
        EXPECT_FALSE(isolateFile(DriveText(inside), "", true));
        EXPECT_EQ(storeNames(), names);
        EXPECT_EQ(TempDrives::read(indexFile()), index);
    }
    ASSERT_EQ(getIsolateFiles(drive).files.size(), 1u);
    ASSERT_TRUE(unisolateFile(DriveText(text("a.txt"))));
    EXPECT_EQ(TempDrives::read(native("a.txt")), "a");
}

// A folder of the path replaced by the user's own link to the store: the link is followed, and
// the restore then refuses to write into the store (here it would replace the index).
TEST_F(QuarantineTest, NoRestoreWritesIntoAStore) {
    std::filesystem::create_directories(native("d"));
    TempDrives::write(native("d/KVXISOLateFiles.desc"), "notes");
    const std::string path = text("d\\KVXISOLateFiles.desc");
    ASSERT_TRUE(isolateFile(DriveText(path), "", true));
    const std::string index = TempDrives::read(indexFile());
    std::filesystem::remove(native("d"));
    std::filesystem::create_directory_symlink(store(), native("d"));
    EXPECT_EQ(codeOf(unisolateFile(DriveText(path))), EPERM);
    EXPECT_EQ(TempDrives::read(indexFile()), index);
    EXPECT_TRUE(std::filesystem::exists(storedFile(path)));
}

TEST_F(QuarantineTest, ListingDeletesAnOrphanItselfNotWhatItsNameSpells) {
    // In a path text a backslash is a separator; in a name on this file system it is a character.
    TempDrives::write(native("outside"), "not in the store");
    std::filesystem::create_directories(store() / "sub");
    TempDrives::write(store() / "sub\\..\\..\\outside", "planted");
    TempDrives::write(indexFile(), indexBytes({})); // an index read whole: orphans go
    EXPECT_TRUE(getIsolateFiles(drive).files.empty());
    EXPECT_EQ(TempDrives::read(native("outside")), "not in the store");
    EXPECT_EQ(storeNames(), (std::set<std::string>{"KVXISOLateFiles.desc", "sub"}));
}

TEST_F(QuarantineTest, APrivateFileStaysPrivateInTheStoreAndComesBackSo) {
    namespace fs = std::filesystem;
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    const std::string path = text("private.txt");
    TempDrives::write(native("private.txt"), "secret");
    fs::permissions(native("private.txt"), ownerOnly);
    ASSERT_TRUE(isolateFile(DriveText(path), "", true));
    EXPECT_EQ(fs::status(storedFile(path)).permissions(), ownerOnly);

    ASSERT_TRUE(unisolateFile(DriveText(path)));
    EXPECT_EQ(TempDrives::read(native("private.txt")), "secret");
    EXPECT_EQ(fs::status(native("private.txt")).permissions(), ownerOnly);

    // A read-only file keeps its other bits; its owner can still write the copies.
    TempDrives::write(native("shared.txt"), "notes");
    fs::permissions(native("shared.txt"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(isolateFile(DriveText(text("shared.txt")), "", true));
    ASSERT_TRUE(unisolateFile(DriveText(text("shared.txt"))));
    EXPECT_EQ(fs::status(native("shared.txt")).permissions(),
              ownerOnly | fs::perms::group_read | fs::perms::others_read);
}

// A file that only its owner may read (its mode here, its access list on Windows) is read by no
// one else in the store, and comes back as private as it went, while one that others may read
// comes back so too.
TEST_F(QuarantineTest, AFileMadePrivateComesBackPrivate) {
    TempDrives::write(native("private.txt"), "secret");
    quarvel::test::makeFileOwnerOnly(native("private.txt"));
    ASSERT_FALSE(quarvel::test::fileReadableByOthers(native("private.txt")));
    TempDrives::write(native("open.txt"), "notes");
    ASSERT_TRUE(quarvel::test::fileReadableByOthers(native("open.txt")));
    for (const std::string name : {"private.txt", "open.txt"}) {
        ASSERT_TRUE(isolateFile(DriveText(text(name)), "", true)) << name;
    }
    EXPECT_FALSE(quarvel::test::fileReadableByOthers(storedFile(text("private.txt"))));
    for (const std::string name : {"private.txt", "open.txt"}) {
        ASSERT_TRUE(unisolateFile(DriveText(text(name)))) << name;
    }
    EXPECT_EQ(TempDrives::read(native("private.txt")), "secret");
    EXPECT_FALSE(quarvel::test::fileReadableByOthers(native("private.txt")));
    EXPECT_TRUE(quarvel::test::fileReadableByOthers(native("open.txt")));
}

// Whatever its source allowed, a copy in the store is its owner's alone, and so is the list of its
// source kept beside it where the system keeps lists apart from the permission bits. Restore and
// purge take the list with the copy; a listing removes a list whose copy went, never one whose
// copy stands, and lists none as a copy.
TEST_F(QuarantineTest, ACopyIsItsOwnersAloneAndItsSourcesListGoesWithIt) {
    using quarvel::test::storeFileReadableByOthers;
    const auto listOf = [&](const std::string& name) {
        return store() / quarvel::util::accessListName(storedFile(text(name)).filename().string());
    };
    for (const std::string name : {"open.txt", "gone.txt", "batch.txt"}) {
        TempDrives::write(native(name), name);
        ASSERT_TRUE(quarvel::test::fileReadableByOthers(native(name)));
    }
    ASSERT_TRUE(isolateFile(quarvel::platform::DriveText(text("open.txt")), "", true));
    ASSERT_TRUE(isolateFile(quarvel::platform::DriveText(text("gone.txt")), "", false));
    const auto batch = isolateFiles({{text("batch.txt"), ""}}, true);
    ASSERT_TRUE(batch && batch->at(0).isolated);
    for (const std::string name : {"open.txt", "gone.txt", "batch.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(storeFileReadableByOthers(storedFile(text(name))));
        EXPECT_EQ(std::filesystem::exists(listOf(name)), accessListsKept());
        if (accessListsKept()) {
            EXPECT_FALSE(storeFileReadableByOthers(listOf(name)));
        }
    }
    EXPECT_EQ(getIsolateFiles(drive).files.size(), 3u);

    ASSERT_TRUE(unisolateFile(quarvel::platform::DriveText(text("open.txt"))));
    EXPECT_TRUE(quarvel::test::fileReadableByOthers(native("open.txt")));
    const auto purged = purgeFile(quarvel::platform::DriveText(text("gone.txt")));
    ASSERT_TRUE(purged);
    EXPECT_EQ(purged->copyKept, 0);
    EXPECT_FALSE(std::filesystem::exists(listOf("open.txt")));
    EXPECT_FALSE(std::filesystem::exists(listOf("gone.txt")));

    // A kill between a copy's removal and its list's leaves the list; a list stands beside the
    // batch's copy on every system here.
    TempDrives::write(listOf("open.txt"), "D:(A;;FA;;;WD)");
    if (!accessListsKept()) {
        TempDrives::write(listOf("batch.txt"), "D:(A;;FA;;;WD)");
    }
    const auto listed = getIsolateFiles(drive).files;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, text("batch.txt"));
    EXPECT_FALSE(std::filesystem::exists(listOf("open.txt")));
    EXPECT_TRUE(std::filesystem::exists(listOf("batch.txt")));
    EXPECT_TRUE(std::filesystem::exists(storedFile(text("batch.txt"))));
}

// Temporary names never push a path over the system's limit: what could be isolated restores, at
// a path a temporary's name beside it would take past the limit, and at the limit itself.
TEST_F(QuarantineTest, AFileWithAPathNearTheSystemsLimitIsRestored) {
    const std::size_t base = native("").string().size();
    for (const std::size_t length : {std::size_t{250}, std::size_t{PATH_MAX - 1}}) {
        SCOPED_TRACE(length);
        // Long folders, then a short name: a temporary name longer than it would not fit.
        std::string rest;
        while (base + rest.size() + 400 < length) {
            rest += std::string(190, 'd') + "\\";
        }
        rest += std::string(length - base - rest.size() - 6, length == 250 ? 'f' : 'e') + "\\short";
        const auto nativeFile = TempDrives::native(text(rest));
        ASSERT_EQ(nativeFile.string().size(), length);
        std::filesystem::create_directories(nativeFile.parent_path());
        TempDrives::write(nativeFile, "deep");
        ASSERT_TRUE(isolateFile(DriveText(text(rest)), "", true));
        ASSERT_FALSE(std::filesystem::exists(nativeFile));
        ASSERT_TRUE(unisolateFile(DriveText(text(rest))));
        EXPECT_EQ(TempDrives::read(nativeFile), "deep");
    }
}

// Past the short form's limit (260 on Windows): a file in a deep tree is isolated with delete and
// restored there, byte for byte. The tree is made and read through the platform's calls.
TEST_F(QuarantineTest, AFilePastTheShortPathLimitIsIsolatedAndRestored) {
    std::string folder;
    for (char letter = 'a'; letter < 'f'; ++letter) {
        folder += std::string(60, letter) + "\\";
    }
    const std::string path = text(folder + "deep.bin");
    ASSERT_GT(path.size(), 300u);
    ASSERT_TRUE(quarvel::platform::createFolders(text(folder)));
    // Removed however the test ends: the runtime's calls that clear the drive for the next test
    // stop at the short limit.
    struct Removal {
        std::string top;
        ~Removal() { EXPECT_TRUE(quarvel::platform::removeTree(top)); }
    } const removal{text(std::string(60, 'a'))};
    {
        quarvel::platform::AtomicFile file(path);
        ASSERT_TRUE(file.write("deep", 4));
        ASSERT_TRUE(file.commit());
    }
    ASSERT_TRUE(isolateFile(DriveText(path), "", true));
    EXPECT_FALSE(quarvel::platform::pathExists(path));
    ASSERT_TRUE(unisolateFile(DriveText(path)));
    EXPECT_EQ(quarvel::platform::readFileBytes(path).value_or(""), "deep");
}

// Whether or not the file system keeps the copies' records (Wine's drives keep none): an index
// that goes deletes no copy, neither at the listing nor after an isolate wrote a new one, and
// every file restores by its path.
TEST_F(QuarantineTest, AnIndexThatGoesDeletesNoCopy) {
    for (const std::string name : {"a.txt", "b.txt"}) {
        TempDrives::write(native(name), "bytes of " + name);
        ASSERT_TRUE(isolateFile(DriveText(text(name)), "Sig", true));
    }
    std::filesystem::remove(indexFile());
    forgetIndexes();
    const std::size_t listed = getIsolateFiles(drive).files.size();
    EXPECT_TRUE(listed == 0 || listed == 2) << listed;
    TempDrives::write(native("c.txt"), "bytes of c.txt");
    ASSERT_TRUE(isolateFile(DriveText(text("c.txt")), "", true));
    EXPECT_EQ(getIsolateFiles(drive).files.size(), listed + 1);
    EXPECT_EQ(getIsolateFiles(drive).files.size(), listed + 1);
    for (const std::string name : {"a.txt", "b.txt", "c.txt"}) {
        ASSERT_TRUE(unisolateFile(DriveText(text(name)))) << name;
        EXPECT_EQ(TempDrives::read(native(name)), "bytes of " + name);
    }
}
