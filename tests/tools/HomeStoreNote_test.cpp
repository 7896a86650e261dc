// quarvel list when the drive table no longer maps the home folder as H: the files quarantined
// there are named with how to reach them, never silently left out. The real binary.
#include "CliTest.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace quarvel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using HomeStoreNote = CliTest;

TEST_F(HomeStoreNote, ListNamesTheHomeStoreThatNoDriveMaps) {
    const auto home = folder("home");
    const auto other = folder("other");
    const auto native = file("home/docs/f.txt", "the user's file");
    CliOptions asHome;
    asHome.unset.push_back("QUARVEL_DRIVES");
    asHome.env.push_back("HOME=" + home);
    ASSERT_EQ(runCli({"isolate", "--delete", native}, asHome).exitStatus, 0);

    const std::string counted =
        "quarvel list: 1 file quarantined in " + home + "/.KVXISOLateDrive is not listed: ";
    const struct {
        std::string drives;
        std::string note; // empty: listed, no note
    } cases[] = {
        {"Q=" + other, counted + "QUARVEL_DRIVES maps no drive H to your home folder " + home +
                           "; add H=" + home + " to it to list, restore or purge them\n"},
        {"Q=" + other + ";H=" + other, counted + "QUARVEL_DRIVES maps drive H to " + other +
                                           ", not to your home folder " + home + "; add H=" + home +
                                           " to it to list, restore or purge them\n"},
        {"Q=" + other + ";H=" + home, ""},
        {"K=" + home, ""}, // under another letter it is that drive's store, and listed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drives);
        CliOptions options = asHome;
        options.env.push_back("QUARVEL_DRIVES=" + c.drives);
        const auto run = runCli({"list"}, options);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        if (c.note.empty()) {
            EXPECT_THAT(run.out, HasSubstr("f.txt"));
            EXPECT_THAT(run.err, Not(HasSubstr("not listed")));
            continue;
        }
        EXPECT_THAT(run.err, HasSubstr(c.note));
        EXPECT_THAT(run.err, Not(HasSubstr("no quarantined files")));
        // A drive named: that drive alone, no note.
        EXPECT_THAT(runCli({"list", "Q"}, options).err, Not(HasSubstr("not listed")));
        const auto json = runCli({"list", "--json"}, options);
        const auto object = nlohmann::json::parse(json.out);
        EXPECT_EQ(object["type"], "not_listed");
        EXPECT_EQ(object["copies"], 1);
        EXPECT_EQ(object["home"], home);
        EXPECT_EQ(object["store"], home + "/.KVXISOLateDrive");
    }
}

} // namespace
} // namespace quarvel::test
