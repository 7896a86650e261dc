// The quarantine commands where they cannot do all that was asked: a store they cannot read, a
// link to move, a file copied but not deleted. Nothing is called moved, listed or empty that
// was not. They run as a normal user (uid 65534) in a home folder of that user's own (drive H).
#include "CliTest.h"

#include <cerrno>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr uid_t kUser = 65534;
constexpr uid_t kOtherUser = 65533;

// A user as the commands name one: "name (uid N)", or "uid N" without an account.
std::string userText(uid_t user) {
    const passwd* entry = ::getpwuid(user);
    const std::string id = "uid " + std::to_string(user);
    return entry != nullptr ? std::string(entry->pw_name) + " (" + id + ")" : id;
}

class QuarantineFailures : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root to run the command as another user";
        }
        m_home = folder("home");
    }
    // Everything under the home folder belongs to the user.
    void giveToUser() const {
        ASSERT_EQ(::lchown(m_home.c_str(), kUser, kUser), 0);
        for (const auto& item : std::filesystem::recursive_directory_iterator(m_home)) {
            ASSERT_EQ(::lchown(item.path().c_str(), kUser, kUser), 0) << item.path();
        }
    }
    CliResult asTheUser(std::vector<std::string> args) const {
        CliOptions user = asUser(kUser);
        user.unset.push_back("QUARVEL_DRIVES");
        user.env.push_back("HOME=" + m_home);
        return runCli(std::move(args), user);
    }
    std::string home(const std::string& relative) const { return m_home + "/" + relative; }
    std::filesystem::path store() const { return std::filesystem::path(m_home) / ".KVXISOLateDrive"; }
    std::size_t storedCopies() const {
        std::size_t count = 0;
        for (const auto& item : std::filesystem::directory_iterator(store())) {
            count += item.path().extension() == ".isofile" ? 1 : 0;
        }
        return count;
    }

private:
    std::string m_home;
};

// Damaged, unreadable, or in a folder that cannot be opened: the index says nothing of what the
// store holds, so the listing says that instead of "no quarantined files", and keeps everything.
TEST_F(QuarantineFailures, AListingOfAStoreThatCannotBeReadSaysSoAndKeepsEverything) {
    for (int i = 0; i < 8; ++i) {
        file("home/f" + std::to_string(i), "file " + std::to_string(i) + "\n");
    }
    giveToUser();
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(asTheUser({"isolate", home("f" + std::to_string(i))}).exitStatus, 0);
    }
    const auto index = store() / "KVXISOLateFiles.desc";
    const std::string indexText = "the quarantine index H:\\.KVXISOLateDrive\\KVXISOLateFiles.desc (" +
                                  index.string() +
                                  ") cannot be read; 8 stored copies are kept; nothing changes until it is "
                                  "repaired: quarvel repair H";
    const std::string folderText = "the quarantine folder H:\\.KVXISOLateDrive (" + store().string() +
                                   ") cannot be read: permission denied; its stored copies are kept";
    const std::string saved = [&] {
        std::ifstream in(index, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();

    const struct {
        const char* name;
        std::function<void()> spoil;
        std::string text;
        int code;
    } cases[] = {
        {"damaged index", [&] { TempDir::writeFile(index, "22 serialization::archive 17 garbage"); },
         indexText, EIO},
        {"index of mode 000", [&] { std::filesystem::permissions(index, std::filesystem::perms::none); },
         indexText, EIO},
        {"store folder of mode 000",
         [&] { std::filesystem::permissions(store(), std::filesystem::perms::none); }, folderText, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();

        const auto run = asTheUser({"list", "H"});
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.err, "quarvel list: drive H: " + c.text + "\n");
        EXPECT_THAT(run.err, Not(HasSubstr("no quarantined files")));

        const auto json = asTheUser({"list", "--json", "H"});
        EXPECT_EQ(json.exitStatus, 2);
        // An index that cannot be read still lists what the copies' own records say.
        ASSERT_EQ(linesOf(json.out).size(), c.code == EIO ? 9u : 1u) << json.out;
        const auto error = nlohmann::json::parse(linesOf(json.out)[0]);
        EXPECT_EQ(error["type"], "error");
        EXPECT_EQ(error["drive"], "H");
        EXPECT_EQ(error["code"], c.code);
        EXPECT_EQ(error["text"], c.text);

        // A purge of the drive or of a folder says the same and purges nothing.
        for (const std::vector<std::string>& purge : {std::vector<std::string>{"purge", "--all", "H"},
                                                      {"purge", "--older-than", "0", home("")},
                                                      {"purge", "--all", "--dry-run", "H:\\sub"}}) {
            const auto run = asTheUser(purge);
            EXPECT_EQ(run.exitStatus, 2) << purge[1];
            EXPECT_EQ(run.err, "quarvel purge: drive H: " + c.text + "\n") << purge[1];
        }
        const auto purgeJson = asTheUser({"purge", "--json", "--all", "H"});
        EXPECT_EQ(purgeJson.exitStatus, 2);
        ASSERT_EQ(linesOf(purgeJson.out).size(), 1u) << purgeJson.out;
        EXPECT_EQ(nlohmann::json::parse(linesOf(purgeJson.out)[0])["text"], c.text);

        // Put right again: every copy is still there and listed.
        std::filesystem::permissions(store(), std::filesystem::perms::owner_all);
        TempDir::writeFile(index, saved);
        std::filesystem::permissions(index, std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_write);
        EXPECT_EQ(storedCopies(), 8u);
        const auto listed = asTheUser({"list", "--json", "H"});
        EXPECT_EQ(listed.exitStatus, 0) << listed.err;
        EXPECT_EQ(linesOf(listed.out).size(), 8u);
    }
}

// Another user's store on a drive named is listed by nobody but that user: an error, not an
// empty list.
TEST_F(QuarantineFailures, AListingOfAnotherUsersStoreIsAnError) {
    const auto shared = folder("shared");
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    CliOptions user = asUser(kUser);
    user.env.push_back("QUARVEL_DRIVES=S=" + shared);
    // At the drive's store name another user's store is no error: the user's own one is used.
    const auto drives = folder("shared/.KVXISOLateDrive");
    ASSERT_EQ(::chown(drives.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(drives.c_str(), 0700), 0);
    const auto passed = runCli({"list", "--json", "S"}, user);
    EXPECT_EQ(passed.exitStatus, 0) << passed.err;
    EXPECT_EQ(passed.out, "");

    // At the user's own name it is.
    const auto theirs = folder("shared/.KVXISOLateDrive-" + std::to_string(kUser));
    ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0700), 0);
    const auto run = runCli({"list", "S"}, user);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err,
                HasSubstr("quarvel list: drive S: not listed: the quarantine folder S:\\.KVXISOLateDrive-" +
                          std::to_string(kUser) + " (" + theirs + ") belongs to " + userText(kOtherUser)));
    const auto json = runCli({"list", "--json", "S"}, user);
    EXPECT_EQ(json.exitStatus, 2);
    ASSERT_EQ(linesOf(json.out).size(), 1u) << json.out;
    EXPECT_EQ(nlohmann::json::parse(linesOf(json.out)[0])["type"], "error");

    // Nor purged: the same words, and not "nothing to purge".
    const std::string refusal = run.err.substr(run.err.find(": not listed: ") + 14);
    for (const std::vector<std::string>& purge :
         {std::vector<std::string>{"purge", "--all", "S"}, {"purge", "--older-than", "0", "S:\\x"}}) {
        const auto purged = runCli(purge, user);
        EXPECT_EQ(purged.exitStatus, 2);
        EXPECT_EQ(purged.err, "quarvel purge: drive S: not purged: " + refusal);
    }
}

// A detection reached through a link: the file it leads to is moved, under its own path, when
// the user (or root) owns the link; another user's link is not followed and nothing moves.
TEST_F(QuarantineFailures, AMoveThroughALinkMovesTheFileItLeadsTo) {
    const auto mine = file("home/data/mine.txt", kMarkerText);
    const auto roots = file("home/data/roots.txt", kMarkerText);
    const auto theirs = file("home/data/theirs.txt", kMarkerText);
    folder("home/links");
    for (const char* name : {"mine", "roots", "theirs"}) {
        std::filesystem::create_symlink(std::string("../data/") + name + ".txt",
                                        home(std::string("links/") + name));
    }
    giveToUser();
    ASSERT_EQ(::lchown(home("links/roots").c_str(), 0, 0), 0);
    ASSERT_EQ(::lchown(home("links/theirs").c_str(), kOtherUser, kOtherUser), 0);

    const auto run = asTheUser({"scan", "--move", home("links")});
    EXPECT_EQ(run.exitStatus, 2) << "one detection stays where it is";
    // The results name the paths scanned.
    EXPECT_THAT(reportLines(run.out),
                ::testing::UnorderedElementsAre(HasSubstr(home("links/mine") + ": " + kMarkerName),
                                                HasSubstr(home("links/roots") + ": " + kMarkerName),
                                                HasSubstr(home("links/theirs") + ": " + kMarkerName)));
    EXPECT_THAT(run.out, HasSubstr(home("links/mine") + " -> " + mine + ": moved to quarantine\n"));
    EXPECT_THAT(run.out, HasSubstr(home("links/roots") + " -> " + roots + ": moved to quarantine\n"));
    EXPECT_THAT(run.err,
                HasSubstr("quarvel scan: " + home("links/theirs") + ": cannot move to quarantine: the link " +
                          home("links/theirs") + " belongs to " + userText(kOtherUser) +
                          " and is not followed; the file stays"));
    EXPECT_THAT(run.out, HasSubstr("Moved to quarantine: 2, not moved: 1\n"));
    EXPECT_FALSE(std::filesystem::exists(mine));
    EXPECT_FALSE(std::filesystem::exists(roots));
    EXPECT_TRUE(std::filesystem::exists(theirs));
    for (const char* name : {"mine", "roots", "theirs"}) {
        EXPECT_TRUE(std::filesystem::is_symlink(home(std::string("links/") + name))) << "links stay";
    }
    const auto listed = asTheUser({"list", "H"});
    EXPECT_THAT(listed.out, HasSubstr("  " + mine + " "));
    EXPECT_THAT(listed.out, HasSubstr("  " + roots + " "));

    // isolate --delete the same way, in the form typed; the restore puts the file back.
    const auto again = asTheUser({"isolate", "--delete", "H:\\links\\theirs"});
    EXPECT_EQ(again.exitStatus, 2);
    EXPECT_THAT(again.err, HasSubstr("H:\\links\\theirs: not moved: the link " + home("links/theirs") +
                                     " belongs to " + userText(kOtherUser) + " and is not followed"));
    ASSERT_EQ(::lchown(home("links/theirs").c_str(), kUser, kUser), 0);
    const auto moved = asTheUser({"isolate", "--delete", "H:\\links\\theirs"});
    EXPECT_EQ(moved.exitStatus, 0) << moved.err;
    EXPECT_EQ(moved.out, "H:\\links\\theirs -> H:\\data\\theirs.txt: moved to quarantine\n");
    EXPECT_FALSE(std::filesystem::exists(theirs));
    EXPECT_EQ(asTheUser({"restore", theirs}).exitStatus, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(theirs));
}

// A file copied into the quarantine whose folder does not let it be deleted: both stay, and the
// command says so in one sentence, counts an error and exits with 2.
TEST_F(QuarantineFailures, AHalfMoveIsAnError) {
    const auto stuck = file("home/ro/inf.txt", kMarkerText);
    giveToUser();
    ASSERT_EQ(::chmod(home("ro").c_str(), 0555), 0);
    const std::string sentence = stuck +
                                 ": copied to quarantine, but the source could not be deleted: permission "
                                 "denied; both are kept\n";

    const auto run = asTheUser({"scan", "--move", stuck});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "quarvel scan: " + sentence);
    EXPECT_THAT(run.out, HasSubstr("Errors: 1\nMoved to quarantine: 0, not moved: 1\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("moved to quarantine")));

    const auto json = asTheUser({"scan", "--move", "--json", stuck});
    EXPECT_EQ(json.exitStatus, 2);
    const auto lines = linesOf(json.out);
    ASSERT_EQ(lines.size(), 2u);
    const auto result = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(result["moved"], false);
    EXPECT_EQ(result["copied"], true);
    EXPECT_THAT(result["move_problem"].get<std::string>(), HasSubstr("both are kept"));
    EXPECT_EQ(nlohmann::json::parse(lines[1])["errors"], 1);

    const auto isolate = asTheUser({"isolate", "--delete", "--force", stuck});
    EXPECT_EQ(isolate.exitStatus, 2);
    EXPECT_EQ(isolate.err, "quarvel isolate: " + sentence);
    EXPECT_THAT(isolate.out, IsEmpty());
    EXPECT_TRUE(std::filesystem::exists(stuck));
    EXPECT_EQ(storedCopies(), 1u);
}

// Each failure of isolate and restore named for what failed: the file, the store or the index,
// in the command's words, and nothing lost.
TEST_F(QuarantineFailures, EachFailureIsNamedForWhatFailed) {
    const std::string storeText = "the quarantine folder H:\\.KVXISOLateDrive (" + store().string() + ")";
    const std::string indexText = "the quarantine index H:\\.KVXISOLateDrive\\KVXISOLateFiles.desc (" +
                                  (store() / "KVXISOLateFiles.desc").string() + ") cannot be read";
    file("home/kept.txt", "kept\n");
    giveToUser();
    ASSERT_EQ(asTheUser({"isolate", home("kept.txt")}).exitStatus, 0);
    const auto putRight = [&] {
        std::filesystem::permissions(store(), std::filesystem::perms::owner_all);
        std::filesystem::remove_all(home("w"));
        std::filesystem::create_directory(home("w"));
        ASSERT_EQ(::chown(home("w").c_str(), kUser, kUser), 0);
    };
    const auto userFile = [&](const std::string& name, const std::string& bytes) {
        TempDir::writeFile(home(name), bytes);
        ASSERT_EQ(::chown(home(name).c_str(), kUser, kUser), 0);
    };
    const auto index = store() / "KVXISOLateFiles.desc";
    const std::string savedIndex = [&] {
        std::ifstream in(index, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const struct {
        const char* name;
        std::function<void()> make;
        std::vector<std::string> args;
        std::string says; // the whole line after "quarvel COMMAND: PATH: ", or its start
    } cases[] = {
        {"a file whose read fails (EIO)",
         [&] { std::filesystem::create_symlink("/proc/self/mem", home("w/mem")); },
         {"isolate", home("w/mem")},
         "cannot be read: input/output error"},
        {"a file of mode 000",
         [&] {
             userFile("w/locked", "x");
             std::filesystem::permissions(home("w/locked"), std::filesystem::perms::none);
         },
         {"isolate", home("w/locked")},
         "cannot be read: permission denied"},
        {"a store that cannot be written",
         [&] {
             userFile("w/f", "x");
             std::filesystem::permissions(store(), std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_exec);
         },
         {"isolate", "--delete", home("w/f")},
         "not quarantined: " + storeText + " cannot be written: permission denied"},
        {"an index that cannot be read",
         [&] {
             userFile("w/f", "x");
             TempDir::writeFile(index, "22 serialization::archive 17 garbage");
         },
         {"isolate", "--delete", home("w/f")},
         indexText},
        {"a file where a folder of the path was",
         [&] {
             TempDir::writeFile(index, savedIndex);
             userFile("w/d/f", "x");
             ASSERT_EQ(::chown(home("w/d").c_str(), kUser, kUser), 0);
             ASSERT_EQ(asTheUser({"isolate", "--delete", home("w/d/f")}).exitStatus, 0);
             std::filesystem::remove(home("w/d"));
             userFile("w/d", "a file");
         },
         {"restore", home("w/d/f")},
         "cannot restore: " + home("w/d") + " is a file, not a folder; the quarantined copy is kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putRight();
        c.make();
        const auto copies = storedCopies();
        const auto run = asTheUser(c.args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_THAT(run.err,
                    ::testing::StartsWith("quarvel " + c.args[0] + ": " + c.args.back() + ": " + c.says));
        EXPECT_THAT(run.err, Not(HasSubstr("boost")));
        EXPECT_THAT(run.out, IsEmpty());
        EXPECT_EQ(storedCopies(), copies);
    }
    putRight();
    EXPECT_EQ(linesOf(asTheUser({"list", "--json", "H"}).out).size(), 2u) << "kept.txt and d/f";
}

// A full disk fails on the store's side: named as the store; the file stays, and the store
// folder the isolate made goes.
TEST_F(QuarantineFailures, AFullDiskIsNamedAsTheStore) {
    const auto small = folder("small");
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
        GTEST_SKIP() << "no tmpfs mount here (a private mount namespace as root)";
    }
    ASSERT_EQ(::chown(small.c_str(), kUser, kUser), 0);
    const std::string source = small + "/big";
    TempDir::writeFile(source, std::string(160 << 10, 'b'));
    ASSERT_EQ(::chown(source.c_str(), kUser, kUser), 0);
    CliOptions user = asUser(kUser);
    user.unset.push_back("QUARVEL_DRIVES");
    user.env.push_back("HOME=" + small);

    const auto run = runCli({"isolate", "--delete", source}, user);
    EXPECT_EQ(std::filesystem::file_size(source), 160u << 10);
    EXPECT_FALSE(std::filesystem::exists(small + "/.KVXISOLateDrive")) << "the store it made is gone again";
    ::umount2(small.c_str(), MNT_DETACH);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "quarvel isolate: " + source +
                           ": not quarantined: the quarantine folder "
                           "H:\\.KVXISOLateDrive (" +
                           small + "/.KVXISOLateDrive) cannot be written: no space left on device\n");
}

} // namespace
} // namespace quarvel::test
