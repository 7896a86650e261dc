// quarvel isolate, restore, list and scan --move, run as the real binary on real files, with the
// test's folder mapped as drive Q.
#include "CliTest.h"

#include <fstream>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace quarvel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class QuarantineCommands : public CliTest {
protected:
    CliOptions onDriveQ() const { return withEnv("QUARVEL_DRIVES=Q=" + root().string()); }
    CliResult quarvel(std::vector<std::string> args) const { return runCli(std::move(args), onDriveQ()); }
    std::size_t storedCopies() const {
        std::size_t count = 0;
        for (const auto& item : std::filesystem::directory_iterator(root() / ".KVXISOLateDrive")) {
            count += item.path().extension() == ".isofile" ? 1 : 0;
        }
        return count;
    }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(QuarantineCommands, IsolateListRestoreWithNativeAndDrivePaths) {
    const auto native = file("dir/a.txt", "first file");
    file("dir/b.txt", "second file");

    auto run = quarvel({"isolate", native, "--info", "Found.This", "--delete"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, native + ": moved to quarantine\n");
    EXPECT_FALSE(std::filesystem::exists(native));
    run = quarvel({"isolate", "Q:\\dir\\b.txt"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Q:\\dir\\b.txt: copied to quarantine\n");

    run = quarvel({"list", "q"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const auto lines = linesOf(run.out);
    ASSERT_THAT(lines, SizeIs(4));
    EXPECT_EQ(lines[0], "Drive Q: (" + root().string() + ")");
    EXPECT_THAT(lines[1], HasSubstr("SIZE  PATH  TEXT"));
    EXPECT_THAT(run.out, HasSubstr("  10  Q:\\dir\\a.txt  Found.This\n"));
    EXPECT_THAT(run.out, HasSubstr("  11  Q:\\dir\\b.txt  \n"));

    run = quarvel({"list", root().string(), "--json"});
    ASSERT_THAT(linesOf(run.out), SizeIs(2));
    for (const auto& line : linesOf(run.out)) {
        const auto object = nlohmann::json::parse(line);
        EXPECT_EQ(object["drive"], "Q");
        EXPECT_EQ(object["time"].get<std::int64_t>() % 1000, 0);
        EXPECT_THAT(object["path"].get<std::string>(), ::testing::StartsWith("Q:\\dir\\"));
    }

    // The native path and its drive form name the same stored file.
    run = quarvel({"restore", native});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, native + ": restored\n");
    EXPECT_EQ(readFile(native), "first file");
    EXPECT_EQ(storedCopies(), 1u);
}

TEST_F(QuarantineCommands, RestoreRefusesToReplaceAFileUnlessForced) {
    const auto native = file("a.txt", "quarantined");
    ASSERT_EQ(quarvel({"isolate", native}).exitStatus, 0);
    file("a.txt", "written since");

    auto run = quarvel({"restore", native});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, HasSubstr("--force"));
    EXPECT_EQ(readFile(native), "written since");
    EXPECT_EQ(storedCopies(), 1u);

    run = quarvel({"restore", native, "--force"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile(native), "quarantined");
}

TEST_F(QuarantineCommands, FailuresSayWhatAndExitWithTwo) {
    folder("folder");
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"isolate", path("missing")}, "no such file"},
        {{"isolate", path("folder")}, "is a folder"},
        {{"isolate"}, "expects at least one PATH"},
        {{"isolate", path("x"), "--bogus"}, "unknown option"},
        {{"restore", path("never.txt")}, "nothing is quarantined under"},
        {{"restore", "Q:\\a", "Q:\\b"}, "expects one PATH"},
        {{"list", "not-a-drive:"}, "is not a drive"},
        {{"list", path("missing-folder")}, "is not a drive"},
        {{"list", "K"}, "is not a drive"}, // not in the table
    };
    for (const auto& c : cases) {
        const auto run = quarvel(c.args);
        EXPECT_EQ(run.exitStatus, 2) << c.args[0];
        EXPECT_THAT(run.err, HasSubstr(c.says));
    }
}

TEST_F(QuarantineCommands, IsolateRefusesWhatCouldNotBeRestoredAndLosesNothing) {
    const auto native = file("a.txt", "kept");
    ASSERT_EQ(quarvel({"isolate", native}).exitStatus, 0);
    const auto index = readFile((root() / ".KVXISOLateDrive" / "KVXISOLateFiles.desc").string());
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {"Q:/a.txt", "write it as Q:\\..."}, // restored only to a path with a '\'
        {"Q:a.txt", "write it as Q:\\..."},
        {"Q:\\.KVXISOLateDrive\\KVXISOLateFiles.desc", "is inside a quarantine folder"},
        {path(".KVXISOLateDrive/KVXISOLateFiles.desc"), "is inside a quarantine folder"},
        {path("pipe"), "is not a regular file"}, // a pipe without writer: not waited for
    };
    for (const auto& c : cases) {
        const auto run = quarvel({"isolate", c.path, "--delete"});
        EXPECT_EQ(run.exitStatus, 2) << c.path;
        EXPECT_THAT(run.err, HasSubstr(c.says)) << c.path;
    }
    EXPECT_EQ(readFile(native), "kept");
    EXPECT_EQ(readFile((root() / ".KVXISOLateDrive" / "KVXISOLateFiles.desc").string()), index);
    EXPECT_EQ(storedCopies(), 1u);
    EXPECT_THAT(linesOf(quarvel({"list", "Q"}).out), SizeIs(3));
}

TEST_F(QuarantineCommands, AStoreFolderThatCannotBeCreatedIsExplained) {
    // A normal user cannot write / : without a mapping the file is on drive Z, whose root is /.
    const auto native = file("a.txt", "x");
    CliOptions options = asUser(65534);
    const auto run = runCli({"isolate", native}, options);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, HasSubstr("Z:\\.KVXISOLateDrive (/.KVXISOLateDrive)"));
    EXPECT_THAT(run.err, HasSubstr("QUARVEL_DRIVES"));
    EXPECT_TRUE(std::filesystem::exists(native));
}

TEST_F(QuarantineCommands, ScanMoveQuarantinesDetectionsWithTheirNames) {
    const auto marked = file("tree/marked.bin", std::string("head ") + kMarkerText + " tail");
    const auto clean = file("tree/clean.txt");
    const auto run = quarvel({"scan", "--move", path("tree")});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_THAT(run.out, HasSubstr(" FOUND\n" + marked + ": moved to quarantine\n"));
    EXPECT_FALSE(std::filesystem::exists(marked));
    EXPECT_TRUE(std::filesystem::exists(clean));

    const auto listed = quarvel({"list", "Q", "--json"});
    ASSERT_THAT(linesOf(listed.out), SizeIs(1));
    const auto object = nlohmann::json::parse(linesOf(listed.out)[0]);
    EXPECT_THAT(object["info"].get<std::string>(),
                ::testing::StartsWith(kMarkerName)); // as the scan reports it
    EXPECT_EQ(object["path"], "Q:\\tree\\marked.bin");
    EXPECT_EQ(quarvel({"restore", marked}).exitStatus, 0);
    EXPECT_EQ(readFile(marked), std::string("head ") + kMarkerText + " tail");
}

TEST_F(QuarantineCommands, ListWithNothingQuarantinedPrintsNoRows) {
    const auto run = quarvel({"list", "Q"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_THAT(run.out, IsEmpty());
    EXPECT_THAT(run.err, HasSubstr("no quarantined files"));
}

} // namespace
} // namespace quarvel::test
