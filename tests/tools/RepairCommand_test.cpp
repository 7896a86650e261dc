// quarvel repair and what list says of a store whose index is lost or damaged, run as the real
// binary with the test's folder mapped as drive Q.
#include "CliTest.h"

#include <fstream>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace quarvel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Every command goes through quarvel(), so each of them sees the test's own folder as drive Q,
// while store() and index() give the same place as plain paths, for damaging it between two
// commands.
class RepairCommand : public CliTest {
protected:
    CliResult quarvel(std::vector<std::string> args) const {
        return runCli(std::move(args), withEnv("QUARVEL_DRIVES=Q=" + root().string()));
    }
    std::filesystem::path store() const { return root() / ".KVXISOLateDrive"; }
    std::filesystem::path index() const { return store() / "KVXISOLateFiles.desc"; }
    // Leaves two entries in the store, of which only a.txt carries a detection name, Found.A,
    // which list later prints after its path. An ASSERT that fails in here ends only this helper,
    // not the test that called it.
    void isolateTwo() {
        file("in/a.txt", "first");
        file("in/b.txt", "second");
        ASSERT_EQ(quarvel({"isolate", "--delete", "--info", "Found.A", path("in/a.txt")}).exitStatus, 0);
        ASSERT_EQ(quarvel({"isolate", "--delete", path("in/b.txt")}).exitStatus, 0);
    }
};

TEST_F(RepairCommand, ADamagedIndexIsKeptAsideAndEveryFileComesBack) {
    isolateTwo();
    { std::ofstream(index()) << "22 serialization::archive 18 0 0 0 0 2 0 damaged"; }
    // list only reports the damage: it exits with 2 yet still prints the entries, and the damaged
    // index must still be in place afterwards for repair to set aside.
    const auto listed = quarvel({"list", "Q"});
    EXPECT_EQ(listed.exitStatus, 2);
    EXPECT_THAT(listed.err, HasSubstr("cannot be read; 2 stored copies are kept; nothing changes until it is "
                                      "repaired: quarvel repair Q\n"));
    EXPECT_THAT(listed.out, HasSubstr(path("in/a.txt") + "  Found.A\n")); // from the copy's own record

    const auto run = quarvel({"repair", "Q"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The pattern must match the whole output. The compiler turns the six backslashes into three,
    // which the regular expression reads as one backslash and a literal dot; the number in the
    // kept file's name and the text in parentheses differ from run to run.
    EXPECT_THAT(run.out,
                MatchesRegex("drive Q: repaired; 2 entries came back from the stored copies' records; "
                             "the damaged index is kept as "
                             "Q:\\\\\\.KVXISOLateDrive\\\\KVXISOLateFiles-damaged-[0-9]+\\.desc \\(.*\\)\n"));
    EXPECT_EQ(quarvel({"list", "Q"}).exitStatus, 0);
    EXPECT_EQ(quarvel({"restore", path("in/a.txt")}).exitStatus, 0);
    EXPECT_EQ(TempDir::read(path("in/a.txt")), "first");

    // A second repair finds a sound index, so it brings back 0 entries and leaves out
    // damaged_index, since no file was set aside this time.
    const auto again = quarvel({"repair", "--json", "Q"});
    EXPECT_EQ(again.exitStatus, 0) << again.err;
    const auto object = nlohmann::json::parse(again.out);
    EXPECT_EQ(object["type"], "repaired");
    EXPECT_EQ(object["entries_back"], 0);
    EXPECT_FALSE(object.contains("damaged_index"));
    EXPECT_TRUE(object["without_record"].empty());
}

// Copies that neither an index nor a record names: list counts them, repair names them, both keep
// them, and restore still takes them by their path.
TEST_F(RepairCommand, CopiesWithoutARecordAreCountedNamedAndKept) {
    isolateTwo();
    // The index still lies in the store here and is visited too; the result of removexattr is
    // ignored, as an item without the attribute only makes the call fail.
    for (const auto& item : std::filesystem::directory_iterator(store())) {
        ::removexattr(item.path().c_str(), "user.quarvel.record");
    }
    // Moved out of the store, the index is lost rather than damaged, and list then exits with 0
    // instead of 2.
    std::filesystem::rename(index(), root() / "moved-away.desc");

    const auto listed = quarvel({"list", "Q"});
    EXPECT_EQ(listed.exitStatus, 0);
    EXPECT_EQ(listed.err,
              "quarvel list: drive Q: 2 stored copies have no record and are not listed; they are "
              "kept (quarvel repair Q names them)\n");
    // The whole output is parsed as one JSON value, so a second object after the notice would make
    // this throw.
    const auto json = quarvel({"list", "--json", "Q"});
    EXPECT_EQ(nlohmann::json::parse(json.out)["type"], "unnamed_copies");

    const auto run = quarvel({"repair", "Q"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The expected text stops at the store's folder, because the names of the copies that follow
    // are not known to the test.
    EXPECT_THAT(run.out,
                HasSubstr("drive Q: repaired; 0 entries came back from the stored copies' records\n"
                          "2 stored copies have no record and no entry; kept, not listed (restore or "
                          "purge take them by their path):\n  Q:\\.KVXISOLateDrive\\"));
    EXPECT_EQ(quarvel({"restore", path("in/b.txt")}).exitStatus, 0);
    EXPECT_EQ(TempDir::read(path("in/b.txt")), "second");
    // One of the two copies has been restored, so one is left and the message turns to the
    // singular.
    EXPECT_THAT(quarvel({"list", "Q"}).err,
                HasSubstr("1 stored copy has no record and is not listed; it is kept"));
}

TEST_F(RepairCommand, NothingToRepairAndAStoreNotOwnAreSaid) {
    // Nothing has been isolated yet, so the drive has no store folder at all; this message is the
    // one the link below must give as well.
    const auto none = quarvel({"repair", "Q"});
    EXPECT_EQ(none.exitStatus, 0);
    EXPECT_EQ(none.err, "quarvel repair: drive Q: no quarantine here; nothing to repair\n");

    // A link at the drive's store name is nobody's store of this user's; at the user's own name it
    // is refused.
    std::filesystem::create_directory_symlink(root() / "elsewhere", store());
    EXPECT_EQ(quarvel({"repair", "Q"}).err, none.err);
    // The command runs under the test's own uid, so the name ends in that number, as in -1000 for
    // uid 1000. The first link still stands, so only this second one can turn the answer into a
    // refusal.
    std::filesystem::create_directory_symlink(root() / "elsewhere",
                                              root() / (".KVXISOLateDrive-" + std::to_string(::geteuid())));
    const auto refused = quarvel({"repair", "Q"});
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_THAT(refused.err, HasSubstr("quarvel repair: drive Q: not repaired: "));
    EXPECT_EQ(quarvel({"repair"}).exitStatus, 2); // DRIVE is needed
}

} // namespace
} // namespace quarvel::test
