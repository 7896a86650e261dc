// quarvel isolate, restore, list and scan --move, run as the real binary on real files, with the
// test's folder mapped as drive Q.
#include "CliTest.h"
#include "quarvel/Quarvel.h"
#include "support/ScopedEnv.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <gmock/gmock.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarvel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

// Runs isolate, list, restore, purge and scan --move as child processes and checks exit status,
// messages, JSON records and what is left on disk. CliTest gives each test a fresh temporary
// folder, so the store is root()/.KVXISOLateDrive and nothing carries over between tests. Inside a
// test the runs share that store: one isolates a file and later ones list, restore or purge it, so
// their order matters. storedCopies looks at the stored files and the list command at the records,
// which lets a test tell a lost copy from a lost record. Where a host's own call matters, the
// library is called in the test process.
class QuarantineCommands : public CliTest {
protected:
    // The entry replaces a QUARVEL_DRIVES the test itself was started with, so the child's table
    // holds Q and no drive of the machine. With a root of /tmp/t the child gets
    // QUARVEL_DRIVES=Q=/tmp/t.
    CliOptions onDriveQ() const { return withEnv("QUARVEL_DRIVES=Q=" + root().string()); }
    // Waits for the child to end, so what the command did to the files can be checked as soon as
    // this returns.
    CliResult quarvel(std::vector<std::string> args) const { return runCli(std::move(args), onDriveQ()); }
    // Needs the store folder to exist, because directory_iterator throws for a missing one; call
    // it after something was isolated. The index, KVXISOLateFiles.desc, has another extension and
    // is not counted.
    std::size_t storedCopies() const {
        std::size_t count = 0;
        for (const auto& item : std::filesystem::directory_iterator(root() / ".KVXISOLateDrive")) {
            count += item.path().extension() == ".isofile" ? 1 : 0;
        }
        return count;
    }
};

std::string fromHex(const std::string& hex) {
    std::string bytes;
    // The sum stands on the left so that an empty string does not wrap size() - 1 around. A last
    // digit without a partner is left out.
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    }
    return bytes;
}

// A file that cannot be opened reads as an empty string without an error. Comparing the result
// with a text that is not empty therefore also shows that the file exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(QuarantineCommands, IsolateListRestoreWithNativeAndDrivePaths) {
    // The contents are 10 and 11 bytes long, which are the sizes that the list rows below must
    // show.
    const auto native = file("dir/a.txt", "first file");
    file("dir/b.txt", "second file");

    auto run = quarvel({"isolate", native, "--info", "Found.This", "--delete"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, native + ": moved to quarantine\n");
    EXPECT_FALSE(std::filesystem::exists(native));
    // Without --delete the file is copied and stays where it is. The message repeats the path as
    // typed, here in the drive form.
    run = quarvel({"isolate", "Q:\\dir\\b.txt"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Q:\\dir\\b.txt: copied to quarantine\n");

    run = quarvel({"list", "q"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const auto lines = linesOf(run.out);
    // One line for the drive, one for the column headings and a row for each of the two files. The
    // ASSERT also guards the indexing that follows.
    ASSERT_THAT(lines, SizeIs(4));
    EXPECT_EQ(lines[0], "Drive Q: (" + root().string() + ")");
    EXPECT_THAT(lines[1], ::testing::MatchesRegex("  TIME  +SIZE  PATH  +TEXT"));
    // As the file system spells them: native, through the drive table.
    EXPECT_THAT(run.out, HasSubstr("  10  " + native + "  Found.This\n"));
    EXPECT_THAT(run.out, HasSubstr("  11  " + path("dir/b.txt") + "\n"));

    // The drive is named by its folder here and by its letter above; both select the same store.
    // JSON output has no heading lines, so two files give two lines.
    run = quarvel({"list", root().string(), "--json"});
    ASSERT_THAT(linesOf(run.out), SizeIs(2));
    for (const auto& line : linesOf(run.out)) {
        const auto object = nlohmann::json::parse(line);
        EXPECT_EQ(object["drive"], "Q");
        // The time is in milliseconds but kept to whole seconds, so the last three digits are
        // zero.
        EXPECT_EQ(object["time"].get<std::int64_t>() % 1000, 0);
        EXPECT_THAT(object["path"].get<std::string>(), ::testing::StartsWith("Q:\\dir\\"));
        EXPECT_THAT(object["native_path"].get<std::string>(), ::testing::StartsWith(path("dir/")));
    }

    // The native path and its drive form name the same stored file.
    run = quarvel({"restore", native});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, native + ": restored\n");
    EXPECT_EQ(readFile(native), "first file");
    // A restore takes its copy out of the store: two files were isolated, and the one of b.txt is
    // left.
    EXPECT_EQ(storedCopies(), 1u);
}

// TZ=QVT-3 is three hours ahead of UTC, whatever the machine's zone.
TEST_F(QuarantineCommands, ListShowsLocalTimesInAlignedColumns) {
    file("a.txt", "1");
    // A longer name and a five-digit size force the columns to widen, so a row padded to a fixed
    // width would no longer line up with the headings.
    file("a much longer name.txt", std::string(12345, 'x'));
    file("odd\xff.txt", "2");
    for (const char* name : {"a.txt", "a much longer name.txt", "odd\xff.txt"}) {
        // The text holds the file's name, which gives each row a different ending to be found by
        // later on.
        ASSERT_EQ(quarvel({"isolate", "--info=text of " + std::string(name), path(name)}).exitStatus, 0);
    }
    CliOptions zone = onDriveQ();
    zone.env.push_back("TZ=QVT-3");

    // Both listings use the same zone and nothing is isolated between them, so the JSON objects
    // and the table rows describe the same records.
    const auto json = runCli({"list", "--json", "Q"}, zone);
    const auto table = runCli({"list", "Q"}, zone);

    const auto objects = linesOf(json.out);
    ASSERT_THAT(objects, SizeIs(3));
    const auto lines = linesOf(table.out);
    // Drive line, heading line and three rows.
    ASSERT_THAT(lines, SizeIs(5)) << table.out;
    // The offsets of the headings are what the paths and texts of the rows are measured against
    // below.
    const auto pathColumn = lines[1].find("PATH");
    const auto textColumn = lines[1].find("TEXT");
    for (const auto& line : objects) {
        const auto object = nlohmann::json::parse(line);
        const std::string path = object["path"];
        SCOPED_TRACE(path);
        // Adding the three hours before gmtime_r gives the local time of that zone without
        // changing the zone of the test process. A time of 36000000 ms becomes 36000 + 10800 =
        // 46800 s, which prints as 13:00:00 and not 10:00:00.
        const std::time_t ahead = object["time"].get<std::int64_t>() / 1000 + 3 * 3600;
        std::tm shifted{};
        ASSERT_NE(::gmtime_r(&ahead, &shifted), nullptr);
        char expected[32];
        std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &shifted);
        EXPECT_EQ(object["time_text"], std::string(expected) + " +0300");
        // The row of this file: its time first, its path and text under the headings.
        const std::string info =
            object.contains("info_hex") ? fromHex(object["info_hex"]) : object["info"].get<std::string>();
        // TEXT is the last column, so the row of a file is the one that ends with its text after a
        // column gap.
        const auto row =
            std::ranges::find_if(lines, [&](const std::string& l) { return l.ends_with("  " + info); });
        ASSERT_NE(row, lines.end());
        // Rows are indented by two spaces, and the time takes 19 characters: 10 for the date, a
        // space and 8 for the clock.
        EXPECT_EQ(row->substr(2, 19), expected);
        EXPECT_EQ(row->find(root().string() + "/"), pathColumn);
        EXPECT_EQ(row->find("text of "), textColumn);
    }
    // A path that is not UTF-8 keeps its bytes in path_hex, as scan gives them.
    const auto odd = std::ranges::find_if(
        objects, [](const std::string& l) { return l.find("path_hex") != std::string::npos; });
    ASSERT_NE(odd, objects.end());
    const auto object = nlohmann::json::parse(*odd);
    EXPECT_EQ(object["path_hex"], "513a5c6f6464ff2e747874"); // Q:\odd\xff.txt
    EXPECT_EQ(object["info_hex"], "74657874206f66206f6464ff2e747874");
}

// The library keeps one copy per path: isolating a quarantined path again would lose the older.
TEST_F(QuarantineCommands, IsolateKeepsTheOlderCopyOfAPathUnlessForced) {
    const auto native = file("f.txt", "version 1");
    ASSERT_EQ(quarvel({"isolate", "--info", "first", "--delete", native}).exitStatus, 0);
    // The first isolate moved the file away, so this puts a different file at a path that already
    // has a copy in the store.
    file("f.txt", "version 2");

    auto run = quarvel({"isolate", "--info", "second", "--delete", native});
    EXPECT_EQ(run.exitStatus, 2);
    // MatchesRegex has to match the whole of standard error, so no second message may come with
    // this one. The quarantine time is matched by its shape, as it differs from run to run.
    EXPECT_THAT(run.err, ::testing::MatchesRegex(
                             ".*: already quarantined [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} "
                             "with the text 'first'; that copy is kept \\(--force replaces it\\)\n"));
    EXPECT_THAT(run.out, IsEmpty());
    // The refused command had --delete: had it removed the file before finding the older copy,
    // version 2 would be gone.
    EXPECT_EQ(readFile(native), "version 2");
    // at(0) throws when nothing is listed, which ends the test with a failure instead of reading
    // past the end.
    auto listed = nlohmann::json::parse(linesOf(quarvel({"list", "--json", "Q"}).out).at(0));
    EXPECT_EQ(listed["info"], "first");

    run = quarvel({"isolate", "--force", "--info", "second", "--delete", native});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(run.out,
                ::testing::MatchesRegex(native + ": moved to quarantine in place of the copy quarantined "
                                                 "[-0-9]{10} [0-9:]{8} with the text 'first'\n"));
    listed = nlohmann::json::parse(linesOf(quarvel({"list", "--json", "Q"}).out).at(0));
    EXPECT_EQ(listed["info"], "second");
    // The listed text shows that the record was replaced; restoring shows that the stored content
    // was replaced with it.
    ASSERT_EQ(quarvel({"restore", native}).exitStatus, 0);
    EXPECT_EQ(readFile(native), "version 2");
}

// restore decides by what is quarantined first, then by what stands at the path.
TEST_F(QuarantineCommands, RestoreSaysWhatItFinds) {
    const auto native = file("a.txt", "quarantined");
    ASSERT_EQ(quarvel({"isolate", native}).exitStatus, 0); // a copy; the file stays

    auto run = quarvel({"restore", native});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, HasSubstr(": a file stands at " + native + "; --force replaces it\n"));

    std::filesystem::remove(native);
    // A folder now stands where the file was. --force replaces a file but not a folder, and the
    // copy has to survive the attempt.
    folder("a.txt");
    run = quarvel({"restore", "--force", native});
    EXPECT_EQ(run.exitStatus, 2);
    // Named as typed, natively, not by the drive form it is recorded under.
    EXPECT_EQ(run.err, "quarvel restore: " + native + ": a folder stands at " + native +
                           "; the quarantined copy is kept\n");
    EXPECT_EQ(storedCopies(), 1u);

    std::filesystem::remove(native);
    run = quarvel({"restore", native});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The copy went with the successful restore, while the restored file stands at the path. Both
    // forms must answer that nothing is quarantined, not that a file is in the way, and --force
    // must not touch the file.
    for (const char* force : {"", "--force"}) {
        std::vector<std::string> args{"restore", native};
        if (*force != '\0') {
            args.push_back(force);
        }
        run = quarvel(args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_THAT(run.err, HasSubstr(": nothing is quarantined under " + native + " (")) << force;
    }
    EXPECT_EQ(readFile(native), "quarantined");
}

TEST_F(QuarantineCommands, AMalformedDriveTableIsRefusedByName) {
    const auto native = file("a.txt", "stays");
    // A valid entry comes first in each table below, so the test shows that one bad entry refuses
    // the whole table and is not just skipped.
    const std::string good = "Q=" + root().string();
    // In turn: no '=' at all, a ':' in its place, two letters before the '=', a relative folder,
    // and a '~', which is not expanded to the home folder.
    for (const std::string bad : {"garbage", "C:/tmp/x", "CC=/tmp", "C=relative/folder", "H=~"}) {
        SCOPED_TRACE(bad);
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"isolate", "--delete", native}, {"list"}, {"restore", native}, {"scan", native}}) {
            // Calls runCli directly because the quarvel helper would set its own, valid table.
            const auto run = runCli(args, withEnv("QUARVEL_DRIVES=" + good + ";" + bad));
            EXPECT_EQ(run.exitStatus, 2) << args[0];
            EXPECT_THAT(run.err, HasSubstr("QUARVEL_DRIVES: '" + bad + "' is not LETTER=DIR")) << args[0];
            EXPECT_THAT(run.err, HasSubstr("C=/srv/c;D=/mnt/d"));
            EXPECT_THAT(run.out, IsEmpty());
        }
    }
    // A letter mapped twice, in either case: which folder would be meant is anybody's guess.
    for (const std::string& twice : std::vector<std::string>{"Q=/tmp", "q=/var", " q = " + root().string()}) {
        // The last of these entries maps Q to the very folder that the first entry names, with
        // blanks around the letter. It is refused as well: the letter counts, not whether the two
        // folders differ.
        SCOPED_TRACE(twice);
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"isolate", "--delete", native}, {"list"}, {"purge", "--all", "Q"}, {"scan", native}}) {
            const auto run = runCli(args, withEnv("QUARVEL_DRIVES=" + good + ";" + twice));
            EXPECT_EQ(run.exitStatus, 2) << args[0];
            EXPECT_THAT(run.err, HasSubstr("QUARVEL_DRIVES: drive Q is mapped more than once")) << args[0];
            EXPECT_THAT(run.out, IsEmpty());
        }
    }
    // isolate --delete was among the refused commands, so the file being intact and the store
    // folder missing show that the table is checked before anything is touched.
    EXPECT_EQ(readFile(native), "stays");
    EXPECT_FALSE(std::filesystem::exists(root() / ".KVXISOLateDrive"));
    // Blank entries are no mistake.
    EXPECT_EQ(runCli({"isolate", native}, withEnv("QUARVEL_DRIVES=;" + good + "; ;")).exitStatus, 0);
}

// A user with no set-up at all: the home folder is drive H, and its store is the user's own.
TEST_F(QuarantineCommands, ANormalUserQuarantinesInTheHomeFolderWithoutSetUp) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the command as another user";
    }
    constexpr uid_t kUser = 65534;
    const auto home = folder("home");
    const auto native = file("home/docs/f.txt", "the user's file");
    // The files were made by root. The user must own the folders too, since removing f.txt needs
    // write access to docs and creating the store needs it to home.
    for (const auto& item : {root() / "home", root() / "home/docs", root() / "home/docs/f.txt"}) {
        ASSERT_EQ(::chown(item.c_str(), kUser, kUser), 0);
    }
    ::chmod(home.c_str(), 0700);
    CliOptions user = asUser(kUser);
    // Both settings are needed: without a table the command falls back to the home folder as drive
    // H, and HOME must name the test's folder, not that of the user running the tests.
    user.unset.push_back("QUARVEL_DRIVES");
    user.env.push_back("HOME=" + home);
    const auto as = [&](std::vector<std::string> args) { return runCli(std::move(args), user); };

    auto run = as({"isolate", "--delete", native});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, native + ": moved to quarantine\n");
    EXPECT_FALSE(std::filesystem::exists(native));
    // The store is created by the child, so its owner shows which user the command really ran as.
    struct stat store {};
    ASSERT_EQ(::stat((root() / "home/.KVXISOLateDrive").c_str(), &store), 0);
    EXPECT_EQ(store.st_uid, kUser);

    // No drive is named, so the default table alone has to lead to the store in the home folder.
    run = as({"list"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Drive H: (" + home + ")\n"));
    EXPECT_THAT(run.out, HasSubstr("  " + native + "\n"));

    run = as({"restore", native});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile(native), "the user's file");
}

TEST_F(QuarantineCommands, RestoreRefusesToReplaceAFileUnlessForced) {
    const auto native = file("a.txt", "quarantined");
    ASSERT_EQ(quarvel({"isolate", native}).exitStatus, 0);
    // isolate without --delete left the file in place; writing it anew makes the file at the path
    // and the stored copy differ, so the checks can tell them apart.
    file("a.txt", "written since");

    auto run = quarvel({"restore", native});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, HasSubstr("--force"));
    EXPECT_EQ(readFile(native), "written since");
    // A refused restore must leave the copy in the store, or the forced one below would have
    // nothing to put back.
    EXPECT_EQ(storedCopies(), 1u);

    run = quarvel({"restore", native, "--force"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile(native), "quarantined");
}

// restore --to DIR: the file goes into DIR alone, nothing comes back to its own path, and the
// quarantine forgets it as after any restore.
TEST_F(QuarantineCommands, RestoreToPutsTheFileIntoTheFolderAlone) {
    const auto native = file("docs/a.txt", "quarantined");
    ASSERT_EQ(quarvel({"isolate", "--delete", native}).exitStatus, 0);
    // path() just joins the text and creates nothing, so the restore has to make the folder
    // itself.
    const std::string look = path("look");
    const std::string placed = look + "/a.txt";

    auto run = quarvel({"restore", "--to", look, native});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, native + ": restored to " + placed + "\n");
    EXPECT_EQ(readFile(placed), "quarantined");
    EXPECT_FALSE(std::filesystem::exists(native));
    // Restoring to another folder uses up the copy just as a restore in place does.
    EXPECT_EQ(storedCopies(), 0u);
    EXPECT_THAT(quarvel({"list", "Q"}).out, Not(HasSubstr("a.txt")));

    // A file of that name in DIR stays unless forced; --json gives the record.
    file("docs/a.txt", "second");
    // The first copy has left the store, so the same path can be isolated again without --force.
    ASSERT_EQ(quarvel({"isolate", "--delete", native}).exitStatus, 0);
    run = quarvel({"restore", "--json", "--to=" + look, native});
    EXPECT_EQ(run.exitStatus, 2);
    // In JSON form the refusal is a record on standard output whose code is the errno value, here
    // EEXIST for the file of the first restore that still stands in the folder.
    EXPECT_EQ(nlohmann::json::parse(run.out)["code"], EEXIST);
    EXPECT_EQ(readFile(placed), "quarantined");
    run = quarvel({"restore", "--json", "--force", "--to", look, native});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const auto record = nlohmann::json::parse(run.out);
    EXPECT_EQ(record["type"], "restored");
    // restored_to is where the file went, while native_path stays the path it was quarantined
    // from.
    EXPECT_EQ(record["restored_to"], placed);
    EXPECT_EQ(record["native_path"], native);
    EXPECT_EQ(readFile(placed), "second");
    EXPECT_FALSE(std::filesystem::exists(native));

    // DIR that is a file: refused, the copy kept.
    file("docs/a.txt", "third");
    ASSERT_EQ(quarvel({"isolate", "--delete", native}).exitStatus, 0);
    // Passes the file restored before as the folder. It must be neither replaced nor removed, and
    // the third copy, now the one copy in the store, has to stay.
    run = quarvel({"restore", "--to", placed, native});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, HasSubstr(placed + ": not a folder"));
    EXPECT_EQ(storedCopies(), 1u);
}

TEST_F(QuarantineCommands, FailuresSayWhatAndExitWithTwo) {
    folder("folder");
    // None of these commands succeeds, so no row changes the store and rows can be added in any
    // order. Usage mistakes and failures on a file both end with status 2.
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
        // What the shell leaves of an unquoted Q:\home\m, and a '-' where no file of that name is.
        {{"restore", "Q:homem"}, "unquoted, the shell takes the '\\' away: quote the path ('Q:\\dir\\file')"},
        {{"purge", "Q:homem"}, "quote the path"},
        {{"isolate", "-"},
         "'-' is not a path: quarvel reads no files from standard input (a file named - is ./-)"},
        {{"restore", "-"}, "'-' is not a path"},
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
    // Creates the store folder that two of the cases below point into, and gives the index a
    // record to lose.
    ASSERT_EQ(quarvel({"isolate", native}).exitStatus, 0);
    // Taken after the one successful isolate and compared byte for byte at the end, so a refused
    // command that rewrote the index would be noticed.
    const auto index = readFile((root() / ".KVXISOLateDrive" / "KVXISOLateFiles.desc").string());
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {"Q:a.txt", "write it as Q:\\..."}, // restored only to a path with a '\'
        {"Q:dira.txt", "unquoted, the shell takes the '\\' away: quote the path ('Q:\\dir\\file')"},
        {"Q:\\.KVXISOLateDrive\\KVXISOLateFiles.desc", "is inside a quarantine folder"},
        {path(".KVXISOLateDrive/KVXISOLateFiles.desc"), "is inside a quarantine folder"},
        {path("pipe"), "is not a regular file"}, // a pipe without writer: not waited for
    };
    for (const auto& c : cases) {
        // With --delete a path accepted by mistake would also lose its source, so the checks after
        // the loop would show it.
        const auto run = quarvel({"isolate", c.path, "--delete"});
        EXPECT_EQ(run.exitStatus, 2) << c.path;
        EXPECT_THAT(run.err, HasSubstr(c.says)) << c.path;
    }
    EXPECT_EQ(readFile(native), "kept");
    EXPECT_EQ(readFile((root() / ".KVXISOLateDrive" / "KVXISOLateFiles.desc").string()), index);
    EXPECT_EQ(storedCopies(), 1u);
    // Two heading lines and the row of a.txt: the refused commands added no record.
    EXPECT_THAT(linesOf(quarvel({"list", "Q"}).out), SizeIs(3));
}

TEST_F(QuarantineCommands, AStoreFolderThatCannotBeCreatedIsExplained) {
    // A normal user cannot write / : without a mapping the file is on drive Z, whose root is /.
    const auto native = file("a.txt", "x");
    CliOptions options = asUser(65534);
    const auto run = runCli({"isolate", native}, options);
    EXPECT_EQ(run.exitStatus, 2);
    // The message gives the store folder in both forms, as a drive path and as the native path,
    // and names the variable by which another folder can be mapped.
    EXPECT_THAT(run.err, HasSubstr("Z:\\.KVXISOLateDrive (/.KVXISOLateDrive)"));
    EXPECT_THAT(run.err, HasSubstr("QUARVEL_DRIVES"));
    EXPECT_TRUE(std::filesystem::exists(native));
}

TEST_F(QuarantineCommands, ScanMoveQuarantinesDetectionsWithTheirNames) {
    // The marker stands between other bytes, so the detection comes from a match inside the
    // content and not from the file as a whole.
    const auto marked = file("tree/marked.bin", std::string("head ") + kMarkerText + " tail");
    const auto clean = file("tree/clean.txt");
    const auto run = quarvel({"scan", "--move", path("tree")});
    // Status 1 means something was found; moving the detection away does not turn it into 0.
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    // The move is reported on the line directly after the detection, and under the same path.
    EXPECT_THAT(run.out, HasSubstr(" FOUND\n" + marked + ": moved to quarantine\n"));
    EXPECT_FALSE(std::filesystem::exists(marked));
    EXPECT_TRUE(std::filesystem::exists(clean));

    const auto listed = quarvel({"list", "Q", "--json"});
    ASSERT_THAT(linesOf(listed.out), SizeIs(1));
    const auto object = nlohmann::json::parse(linesOf(listed.out)[0]);
    // Compared by its start because libclamav can add an ending to a signature name, as with
    // .UNOFFICIAL.
    EXPECT_THAT(object["info"].get<std::string>(),
                ::testing::StartsWith(kMarkerName)); // as the scan reports it
    EXPECT_EQ(object["path"], "Q:\\tree\\marked.bin");
    EXPECT_EQ(quarvel({"restore", marked}).exitStatus, 0);
    EXPECT_EQ(readFile(marked), std::string("head ") + kMarkerText + " tail");
}

// A detection is moved even when its path was quarantined before; the output says what gave way.
TEST_F(QuarantineCommands, ScanMoveReplacesAnOlderCopyAndSaysSo) {
    const auto marked = file("tree/marked.bin", kMarkerText);
    // Without --delete the file stays in the tree, so the scan finds it at a path that already has
    // a copy. The older copy has different text, which the scan must name.
    ASSERT_EQ(quarvel({"isolate", "--info", "kept by hand", marked}).exitStatus, 0);

    const auto run = quarvel({"scan", "--move", path("tree")});

    EXPECT_EQ(run.exitStatus, 1) << run.err;
    // The pattern must match the whole output; the parts at both ends let the detection and the
    // summary stand around the line of interest.
    EXPECT_THAT(run.out,
                ::testing::MatchesRegex(".*\n" + marked +
                                        ": moved to quarantine in place of the copy "
                                        "quarantined [-0-9]{10} [0-9:]{8} with the text 'kept by hand'\n.*"));
    EXPECT_THAT(run.out, HasSubstr("\nMoved to quarantine: 1\n"));
    EXPECT_FALSE(std::filesystem::exists(marked));
    const auto listed = nlohmann::json::parse(linesOf(quarvel({"list", "--json", "Q"}).out).at(0));
    EXPECT_THAT(listed["info"].get<std::string>(), ::testing::StartsWith(kMarkerName));
}

// Every result says whether its file was moved, and why not; the summary counts both.
TEST_F(QuarantineCommands, ScanMoveWithJsonSaysOfEveryResultWhetherItWasMoved) {
    const auto moved = file("tree/marked.bin", kMarkerText);
    const auto clean = file("tree/clean.txt");
    const auto pipe = path("pipe");
    // Given to the scan by name and outside the tree. It is a file the command cannot scan, so it
    // counts as an error and not as a detection.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Not restorable, so not moved: a path without a '\' before its name.
    const std::string unmovable = "Q:marked.txt";
    file("marked.txt", kMarkerText);

    const auto run = quarvel({"scan", "--move", "--json", path("tree"), pipe, unmovable});

    EXPECT_EQ(run.exitStatus, 2) << "a detection left in place is no move done: " << run.err;
    std::map<std::string, nlohmann::json> results;
    nlohmann::json summary;
    for (const auto& line : linesOf(run.out)) {
        const auto object = nlohmann::json::parse(line);
        if (object["type"] == "summary") {
            summary = object;
        } else {
            // Keyed by path so that the checks do not depend on the order of the results. Two
            // results for one path would overwrite each other and show up in the count below.
            results[object["path"]] = object;
        }
    }
    // The marked file, the clean one, the pipe and the file typed without a backslash. The ASSERT
    // has to come first, because operator[] on the map would add an empty object for a missing
    // path.
    ASSERT_EQ(results.size(), 4u) << run.out;
    EXPECT_EQ(results[moved]["moved"], true);
    EXPECT_FALSE(results[moved].contains("move_problem"));
    EXPECT_EQ(results[clean]["moved"], false);
    EXPECT_EQ(results[pipe]["moved"], false);
    // An error found by the command has its errno value.
    EXPECT_EQ(results[pipe]["code"], EINVAL);
    EXPECT_EQ(results[pipe]["code_source"], "system");
    // Found but not moved: the status stays that of the scan, and the reason for not moving stands
    // in a key of its own.
    EXPECT_EQ(results[unmovable]["status"], "infected");
    EXPECT_EQ(results[unmovable]["moved"], false);
    EXPECT_THAT(results[unmovable]["move_problem"].get<std::string>(), HasSubstr("write it as Q:\\..."));
    // The counts overlap: the detection left in place is in not_moved and also in errors, where
    // the pipe makes the second. The pipe is not in not_moved, as nothing was detected in it.
    EXPECT_EQ(summary["moved"], 1);
    EXPECT_EQ(summary["not_moved"], 1);
    EXPECT_EQ(summary["errors"], 2) << "the pipe, and the detection not moved";
    EXPECT_FALSE(std::filesystem::exists(moved));
    // With --json the problems are part of the records, so standard error has nothing to add.
    EXPECT_THAT(run.err, IsEmpty());
}

// Detections are moved in batches: every one is moved and recorded, and the results still
// come out one per file in the scan's order, clean files among them.
TEST_F(QuarantineCommands, ScanMoveOfManyDetectionsMovesEachAndKeepsTheOrder) {
    // Large enough to need more than a single move. Each round also adds a clean file, so the scan
    // has 300 files to report.
    constexpr int kMarked = 150;
    for (int i = 0; i < kMarked; ++i) {
        // The number after the marker makes the contents differ, so a copy stored under the wrong
        // path would be seen when m7.bin is restored.
        file("tree/m" + std::to_string(i) + ".bin", std::string(kMarkerText) + std::to_string(i));
        file("tree/c" + std::to_string(i) + ".txt");
    }
    const auto run = quarvel({"scan", "--move", "--json", path("tree")});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    // The index of the next result line, starting at 1. It goes up by one for each result and not
    // for the summary, so 300 results leave it at 301, which is 2 * kMarked + 1.
    long expected = 1;
    int moved = 0;
    for (const auto& line : linesOf(run.out)) {
        const auto object = nlohmann::json::parse(line);
        if (object["type"] == "summary") {
            EXPECT_EQ(object["moved"], kMarked);
            continue;
        }
        EXPECT_EQ(object["index"], expected++);
        // Compares the two truth values, so it fails for a detection left in place and equally for
        // a clean file that was moved.
        EXPECT_EQ(object["moved"], object["status"] == "infected") << line;
        moved += object["moved"] == true ? 1 : 0;
    }
    EXPECT_EQ(expected, 2 * kMarked + 1);
    EXPECT_EQ(moved, kMarked);
    // The JSON listing has no heading lines, so its line count is the number of records.
    EXPECT_THAT(linesOf(quarvel({"list", "--json", "Q"}).out), SizeIs(kMarked));
    EXPECT_EQ(quarvel({"restore", path("tree/m7.bin")}).exitStatus, 0);
    EXPECT_EQ(readFile(path("tree/m7.bin")), std::string(kMarkerText) + "7");
}

TEST_F(QuarantineCommands, ListWithNothingQuarantinedPrintsNoRows) {
    // Nothing was isolated before, so this is also a listing of a drive that has no store folder
    // yet. It is not an error, and the remark goes to standard error so that standard output holds
    // rows alone.
    const auto run = quarvel({"list", "Q"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_THAT(run.out, IsEmpty());
    EXPECT_THAT(run.err, HasSubstr("no quarantined files"));
}

// purge removes the stored copy and the record, by any text that names the file, and says what
// it removed.
TEST_F(QuarantineCommands, PurgeDeletesCopiesAndRecordsForGood) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        file(name, std::string("content of ") + name);
        // The text is made from the name, so the purge output can be checked against the file it
        // speaks of.
        ASSERT_EQ(
            quarvel({"isolate", "--delete", "--info", std::string("Sig.") + name, path(name)}).exitStatus, 0);
    }
    ASSERT_EQ(storedCopies(), 3u);

    // The drive letter in either case.
    auto run = quarvel({"purge", "q:\\a.txt"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // Four backslashes in the source are two in the pattern, which match the one backslash typed.
    // The path is printed as typed, with its small letter.
    EXPECT_THAT(run.out,
                ::testing::MatchesRegex("q:\\\\a.txt: purged \\(quarantined [-0-9]{10} [0-9:]{8} with the "
                                        "text 'Sig.a.txt'\\)\n"));
    EXPECT_EQ(storedCopies(), 2u);
    EXPECT_FALSE(std::filesystem::exists(path("a.txt"))) << "nothing is restored";
    // The same file by its native path: the purge by the drive form removed the record, so this
    // form finds nothing either.
    run = quarvel({"purge", "--json", path("a.txt")});
    EXPECT_EQ(run.exitStatus, 2);
    const auto problem = nlohmann::json::parse(linesOf(run.out).at(0));
    EXPECT_EQ(problem["type"], "not_purged");
    EXPECT_EQ(problem["code"], ENOENT);
    EXPECT_THAT(problem["problem"].get<std::string>(), HasSubstr("nothing is quarantined under"));
    EXPECT_THAT(quarvel({"restore", path("a.txt")}).err, HasSubstr("nothing is quarantined"));

    // Copies of today are not older than a day; older than 0 days is every one.
    run = quarvel({"purge", "--older-than", "1"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(run.out, IsEmpty());
    EXPECT_THAT(run.err, HasSubstr("nothing to purge"));
    EXPECT_EQ(storedCopies(), 2u);
    // 0 days takes in copies made moments ago. The drive is given by its folder here, and the
    // folder limits the purge to what was recorded under it.
    run = quarvel({"purge", "--json", "--older-than=0", root().string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    ASSERT_THAT(linesOf(run.out), SizeIs(2));
    // A set, because the check does not depend on the order in which the two files are purged.
    std::set<std::string> natives;
    for (const auto& line : linesOf(run.out)) {
        const auto object = nlohmann::json::parse(line);
        EXPECT_EQ(object["type"], "purged");
        EXPECT_EQ(object["drive"], "Q");
        EXPECT_EQ(object["size"], 16); // "content of b.txt"
        // Cuts the root and the slash after it from the native path to get the name. With a root
        // of /tmp/t, /tmp/t/b.txt is cut at 6 + 1 and leaves b.txt, so the text must be Sig.b.txt.
        EXPECT_EQ(object["info"],
                  "Sig." + object["native_path"].get<std::string>().substr(root().string().size() + 1));
        natives.insert(object["native_path"]);
    }
    EXPECT_EQ(natives, (std::set<std::string>{path("b.txt"), path("c.txt")}));
    EXPECT_EQ(storedCopies(), 0u);
    EXPECT_THAT(quarvel({"list", "--json", "Q"}).out, IsEmpty());
    // The index is not deleted with its last record: it stays as a Boost.Serialization text
    // archive without records. The exact bytes, the carriage return included, are part of what is
    // checked.
    EXPECT_EQ(readFile((root() / ".KVXISOLateDrive" / "KVXISOLateFiles.desc").string()),
              "22 serialization::archive 18 0 0 0 0 0 0\r\n");

    file("d.txt", "d");
    // Isolated without --delete, so the source stays and the last part can show that purging the
    // copy leaves it alone.
    ASSERT_EQ(quarvel({"isolate", path("d.txt")}).exitStatus, 0);
    run = quarvel({"purge", "--all", "Q:"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(run.out, ::testing::StartsWith(path("d.txt") + ": purged (quarantined "));
    EXPECT_EQ(readFile(path("d.txt")), "d") << "a copy's source is not the quarantine's";
    EXPECT_EQ(storedCopies(), 0u);
}

// A name holding a backslash: listed as the file system spells it, and restored and purged by
// that very text.
TEST_F(QuarantineCommands, ANameWithABackslashIsListedAndRestoredAsSpelled) {
    const auto native = file("dir/a\\b.txt", "odd name");
    ASSERT_EQ(quarvel({"isolate", "--delete", native}).exitStatus, 0);

    auto run = quarvel({"list", "Q"});
    EXPECT_THAT(run.out, HasSubstr("  " + path("dir/a\\b.txt") + "\n"));
    const auto object = nlohmann::json::parse(linesOf(quarvel({"list", "--json", "Q"}).out).at(0));
    EXPECT_EQ(object["native_path"], native);
    // In the drive form a backslash separates folders, so the one inside the name is written as
    // U+F05C, which is 0xF000 + 0x5C. The native path keeps the real character.
    EXPECT_EQ(object["path"], "Q:\\dir\\a\uf05cb.txt");

    run = quarvel({"restore", native});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile(native), "odd name");
    // Had the backslash been read as a separator, the restore would have made a folder dir/a with
    // b.txt in it.
    EXPECT_FALSE(std::filesystem::exists(path("dir/a")));

    ASSERT_EQ(quarvel({"isolate", native}).exitStatus, 0);
    run = quarvel({"purge", native});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(storedCopies(), 0u);
}

// purge --all FOLDER and --older-than DAYS FOLDER take the files recorded under FOLDER, part by
// part (drop holds drop/x/b, not dropbox/c), in any form it is typed; --dry-run removes nothing.
TEST_F(QuarantineCommands, PurgeOfAFolderTakesOnlyWhatWasRecordedUnderIt) {
    // pa/dropbox shares the letters of pa/drop but not the folder, and top lies outside pa, so a
    // purge that goes too far shows which limit it missed.
    const std::vector<std::string> names = {"pa/drop/a", "pa/drop/x/b", "pa/dropbox/c", "pa/keep/k.txt",
                                            "top"};
    for (const auto& name : names) {
        file(name, name);
        ASSERT_EQ(quarvel({"isolate", "--delete", path(name)}).exitStatus, 0) << name;
    }
    // Asks the binary again at each call and gives the native paths as a set, so the state before
    // and after a purge can be compared as a whole.
    const auto listed = [&] {
        std::set<std::string> natives;
        for (const auto& line : linesOf(quarvel({"list", "--json", "Q"}).out)) {
            natives.insert(nlohmann::json::parse(line)["native_path"].get<std::string>());
        }
        return natives;
    };
    const std::set<std::string> all = listed();
    ASSERT_THAT(all, SizeIs(5));

    // What would go, in both forms, and nothing goes.
    for (const std::string& folder :
         {path("pa/drop"), path("pa/drop") + "/", std::string("Q:\\pa\\drop"), path("pa/x/../drop")}) {
        // Four spellings of one folder. pa/x does not exist, so the last one can be worked out
        // from its text alone; the file system could not follow it.
        SCOPED_TRACE(folder);
        auto run = quarvel({"purge", "--all", "--dry-run", folder});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        // ElementsAre wants exactly these two lines in this order, so a line for pa/dropbox/c
        // would fail it.
        EXPECT_THAT(
            linesOf(run.out),
            ElementsAre(::testing::StartsWith(path("pa/drop/a") + ": would be purged (quarantined "),
                        ::testing::StartsWith(path("pa/drop/x/b") + ": would be purged (quarantined ")));
        // The age form with 0 days has to choose the same files as --all. In JSON the type is
        // would_purge, which keeps a dry run apart from a real one.
        run = quarvel({"purge", "--older-than", "0", "--dry-run", "--json", folder});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        std::set<std::string> would;
        for (const auto& line : linesOf(run.out)) {
            const auto object = nlohmann::json::parse(line);
            EXPECT_EQ(object["type"], "would_purge");
            would.insert(object["native_path"].get<std::string>());
        }
        EXPECT_EQ(would, (std::set<std::string>{path("pa/drop/a"), path("pa/drop/x/b")}));
        EXPECT_EQ(listed(), all);
    }
    // A dry run also works for a single path, not just for a folder.
    EXPECT_THAT(quarvel({"purge", "--dry-run", path("top")}).out,
                ::testing::StartsWith(path("top") + ": would be purged"));
    EXPECT_EQ(listed(), all);

    // A file is no folder; a folder that holds nothing quarantined purges nothing.
    file("pa/note", "n");
    auto run = quarvel({"purge", "--all", path("pa/note")});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, HasSubstr("is a file, not a folder"));
    // pa/dro is the beginning of pa/drop as text but not a folder of the recorded paths. Comparing
    // by letters would purge two files here. Having nothing to purge is no failure, so the status
    // is 0.
    run = quarvel({"purge", "--all", path("pa/dro")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "quarvel purge: nothing to purge\n");
    EXPECT_EQ(listed(), all);

    run = quarvel({"purge", "--all", path("pa/drop")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(linesOf(run.out), SizeIs(2));
    // Of the five files the two under pa/drop are gone; pa/dropbox/c is still there.
    EXPECT_EQ(listed(), (std::set<std::string>{path("pa/dropbox/c"), path("pa/keep/k.txt"), path("top")}));
    // Takes pa/dropbox/c and pa/keep/k.txt, which leaves the one file outside pa.
    run = quarvel({"purge", "--older-than", "0", "Q:\\pa"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(listed(), (std::set<std::string>{path("top")}));
    // The drive's root folder is the whole drive.
    run = quarvel({"purge", "--all", root().string() + "/"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(listed(), IsEmpty());
    EXPECT_EQ(storedCopies(), 0u);
}

// A copy that could not be removed once its record was: purged (nothing restores it), and the
// next listing removes the copy; the command says that, not "not purged".
TEST_F(QuarantineCommands, APurgeWhoseCopyStaysSaysWhatIsLeft) {
    file("a.txt", "a");
    ASSERT_EQ(quarvel({"isolate", "--delete", path("a.txt")}).exitStatus, 0);
    // The purge's first unlinkat is the stored copy's removal: it fails as a bad sector would.
    const std::string out = path("strace.out");
    // Built for a shell because strace has to start the binary, so the drive table is set in the
    // command and both output streams go to one file. Leak detection is off since LeakSanitizer
    // does not work under ptrace. The single quotes keep paths with blanks whole but not paths
    // that hold a single quote themselves.
    const std::string command = "QUARVEL_DRIVES='Q=" + root().string() +
                                "' ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null "
                                "-e trace=unlinkat -e inject=unlinkat:error=EIO:when=1 '" +
                                cliPath() + "' purge '" + path("a.txt") + "' >'" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    // -1 means that no shell was started and has to be tested first, since it is no wait status.
    // 127 is the shell's answer when strace is not found, and PTRACE in the output means that
    // tracing was refused.
    if (status == -1 || WEXITSTATUS(status) == 127 || readFile(out).find("PTRACE") != std::string::npos) {
        GTEST_SKIP() << "no strace here: " << readFile(out);
    }
    EXPECT_EQ(WEXITSTATUS(status), 2) << readFile(out);
    EXPECT_THAT(readFile(out),
                ::testing::StartsWith(path("a.txt") + ": purged; its copy is removed at the next listing "
                                                      "(input/output error) (quarantined "));
    // The copy must be counted before the next line: that listing does the late removal, and the
    // last check sees its effect. The listing is empty because the record went with the purge.
    EXPECT_EQ(storedCopies(), 1u);
    EXPECT_THAT(quarvel({"list", "--json", "Q"}).out, IsEmpty());
    EXPECT_EQ(storedCopies(), 0u);
}

// A file where a folder of the path was, and a path that names no folder: the command's own
// words, no library's, and the copy stays for a restore once the way is clear.
TEST_F(QuarantineCommands, ARestoreThatCannotReachItsFolderSaysWhyAndKeepsTheCopy) {
    file("d/e/f.txt", "quarantined");
    ASSERT_EQ(quarvel({"isolate", "--delete", path("d/e/f.txt")}).exitStatus, 0);
    // Clears the empty folders left behind and puts a file where the first folder of the path was,
    // so the restore cannot make d/e again.
    std::filesystem::remove_all(path("d"));
    file("d", "a file now");
    auto run = quarvel({"restore", path("d/e/f.txt")});
    EXPECT_EQ(run.exitStatus, 2);
    // The message names d, the part that is in the way, and not the whole path of the file.
    EXPECT_EQ(run.err, "quarvel restore: " + path("d/e/f.txt") + ": cannot restore: " + path("d") +
                           " is a file, not a folder; the quarantined copy is kept\n");
    EXPECT_EQ(storedCopies(), 1u);
    std::filesystem::remove(path("d"));
    run = quarvel({"restore", path("d/e/f.txt")});
    // With the way clear the restore creates both missing folders, d and d/e, before it writes the
    // file.
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile(path("d/e/f.txt")), "quarantined");

    // A host may isolate a path without a folder part; the command does not put it back.
    file("g.txt", "g");
    {
        // The library call runs in the test process, so the drive table must be in its own
        // environment. The commands around it get theirs through onDriveQ.
        const ScopedEnv drives("QUARVEL_DRIVES", "Q=" + root().string());
        ASSERT_TRUE(Quarvel::isolateFile("Q:g.txt", "", true));
    }
    // The record exists and is found, so the answer differs from that for an unknown path: the
    // command says why it cannot place the file and keeps the copy.
    run = quarvel({"restore", "Q:g.txt"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "quarvel restore: Q:g.txt: cannot restore: Q:g.txt has no '\\' before its name, so it "
                       "names no folder to put it in; the quarantined copy is kept\n");
    EXPECT_EQ(storedCopies(), 1u);
}

// Drive letters fold case in every command, also for a copy a host recorded under a lower-case
// letter.
TEST_F(QuarantineCommands, DriveLettersFoldCaseInEveryCommand) {
    file("a.txt", "a");
    auto run = quarvel({"isolate", "--delete", "q:\\a.txt"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    run = quarvel({"list", "--json", "q:"});
    // Typed with a small letter but recorded with the capital one, so later lookups need not
    // depend on how the path was typed.
    EXPECT_EQ(nlohmann::json::parse(linesOf(run.out).at(0))["path"], "Q:\\a.txt");
    run = quarvel({"restore", "q:\\a.txt"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile(path("a.txt")), "a");

    {
        const ScopedEnv drives("QUARVEL_DRIVES", "Q=" + root().string());
        // Stands for a record made by a host and not by the command, with the small letter passed
        // straight to the library.
        ASSERT_TRUE(Quarvel::isolateFile("q:\\a.txt", "by a host", true));
    }
    // Found by the capital letter although it was isolated by the small one. No --force is needed,
    // as the library call took the source away.
    run = quarvel({"restore", "Q:\\a.txt"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile(path("a.txt")), "a");
    EXPECT_EQ(storedCopies(), 0u);
}

// A '/' in a drive-form path is the '\\' a scan reads it as, in every command.
TEST_F(QuarantineCommands, SlashesInADriveFormPathNameTheSameFileEverywhere) {
    file("dir/a.txt", "a");
    // Status 0 shows that the slash form reaches the file: a path that could not be scanned would
    // give 2.
    EXPECT_EQ(quarvel({"scan", "Q:/dir/a.txt"}).exitStatus, 0);
    auto run = quarvel({"isolate", "--delete", "Q:/dir/a.txt"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "Q:/dir/a.txt: moved to quarantine\n");
    run = quarvel({"list", "--json", "Q"});
    // The record has backslashes whatever was typed, while the messages before and after repeat
    // the typed form.
    EXPECT_EQ(nlohmann::json::parse(linesOf(run.out).at(0))["path"], "Q:\\dir\\a.txt");
    // Mixes both separators and a small drive letter in one path, which must still lead to the one
    // record.
    run = quarvel({"restore", "q:/dir\\a.txt"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "q:/dir\\a.txt: restored\n");
    EXPECT_EQ(readFile(path("dir/a.txt")), "a");

    // The restored file is isolated once more, this time with backslashes, so that the slash form
    // in the next run meets an existing copy.
    ASSERT_EQ(quarvel({"isolate", "Q:\\dir\\a.txt"}).exitStatus, 0);
    run = quarvel({"isolate", "Q:/dir/a.txt"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, HasSubstr("already quarantined")) << "one file, one copy";
    run = quarvel({"purge", "Q:/dir/a.txt"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(storedCopies(), 0u);
}

// --json on isolate and restore: one record per path, as scan's records are, failures included.
TEST_F(QuarantineCommands, IsolateAndRestoreWithJsonPrintRecords) {
    const auto moved = file("a.txt", "a");
    const auto odd = file("b\xff.txt", "b");
    const auto copied = file("c.txt", "c");
    auto run =
        quarvel({"isolate", "--json", "--delete", "--info", "Found.This", moved, odd, path("missing")});
    // One missing path makes the status 2 for the run, yet the two paths before it are still
    // isolated.
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, IsEmpty());
    auto lines = linesOf(run.out);
    // One record for each path, in the order typed, which the indexing below relies on.
    ASSERT_THAT(lines, SizeIs(3));
    auto record = nlohmann::json::parse(lines[0]);
    // Whole objects are compared after parsing, so the order of the keys does not matter, but a
    // key too many or too few fails. path is the recorded drive form, and typed_path is what stood
    // on the command line.
    EXPECT_EQ(record, nlohmann::json::parse(R"({"type": "isolated", "path": "Q:\\a.txt", "native_path": ")" +
                                            moved + R"(", "typed_path": ")" + moved +
                                            R"(", "info": "Found.This", "moved": true})"));
    record = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(record["type"], "isolated");
    // The byte 0xff is not valid UTF-8, so both forms of the path come in hex keys and have to be
    // decoded for the comparison.
    EXPECT_EQ(fromHex(record["path_hex"]), "Q:\\b\xff.txt");
    EXPECT_EQ(fromHex(record["native_path_hex"]), odd);
    record = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(record["type"], "not_isolated");
    // Nothing was recorded for the missing file, so its path is given as typed and not in the
    // drive form.
    EXPECT_EQ(record["path"], path("missing"));
    EXPECT_EQ(record["code"], ENOENT);
    EXPECT_THAT(record["reason"].get<std::string>(), HasSubstr("no such file"));

    ASSERT_EQ(quarvel({"isolate", "--info", "first", copied}).exitStatus, 0);
    run = quarvel({"isolate", "--json", copied});
    EXPECT_EQ(run.exitStatus, 2);
    record = nlohmann::json::parse(linesOf(run.out).at(0));
    EXPECT_EQ(record["type"], "not_isolated");
    EXPECT_EQ(record["code"], EEXIST);
    run = quarvel({"isolate", "--json", "--force", "--info", "second", copied});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    record = nlohmann::json::parse(linesOf(run.out).at(0));
    // Without --delete the file was copied, so moved is false even though the run succeeded.
    EXPECT_EQ(record["moved"], false);
    // The record of the copy that gave way is nested under replaced, with its own text and time.
    EXPECT_EQ(record["replaced"]["info"], "first");
    EXPECT_EQ(record["replaced"]["time"].get<std::int64_t>() % 1000, 0);

    run = quarvel({"restore", "--json", "Q:\\a.txt"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out),
              nlohmann::json::parse(R"({"type": "restored", "path": "Q:\\a.txt", "native_path": ")" + moved +
                                    R"(", "typed_path": "Q:\\a.txt"})"));
    EXPECT_EQ(readFile(moved), "a");
    // The two files fail for different reasons. a.txt was just restored, so no copy is left and
    // the code is ENOENT, though the file stands at its path. c.txt is still quarantined and its
    // source was never removed, so the code is EEXIST.
    for (const auto& [typed, code] : {std::pair{moved, ENOENT}, std::pair{copied, EEXIST}}) {
        run = quarvel({"restore", "--json", typed});
        EXPECT_EQ(run.exitStatus, 2) << typed;
        ASSERT_THAT(linesOf(run.out), SizeIs(1)) << typed;
        record = nlohmann::json::parse(run.out);
        EXPECT_EQ(record["type"], "not_restored");
        EXPECT_EQ(record["path"], typed);
        EXPECT_EQ(record["code"], code);
        EXPECT_THAT(run.err, IsEmpty());
    }
}

// A newline or an escape in a path or a recorded text stays on its line in every table and
// message; the JSON lines keep the text whole.
TEST_F(QuarantineCommands, ControlCharactersInTextsAreEscapedInTextLines) {
    const auto native = file("n\nl\x1b.txt", "x");
    // The path as messages must show it: the newline and the escape character as visible text.
    // path() just joins strings, so no such file has to exist.
    const std::string shown = path("n\\nl\\x1b.txt");
    auto run = quarvel({"isolate", "--info", "Found\nThis\t\r", native});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, shown + ": copied to quarantine\n");

    run = quarvel({"list", "Q"});
    // Drive line, heading line and one row. A raw newline from the name or the text would split
    // the row and raise the count.
    ASSERT_THAT(linesOf(run.out), SizeIs(3));
    EXPECT_THAT(run.out, HasSubstr("  " + shown + "  Found\\nThis\\t\\r\n"));
    run = quarvel({"isolate", native});
    EXPECT_EQ(run.err, "quarvel isolate: " + shown + ": already quarantined " +
                           linesOf(quarvel({"list", "Q"}).out).at(2).substr(2, 19) +
                           " with the text 'Found\\nThis\\t\\r'; that copy is kept (--force replaces it)\n");
    EXPECT_EQ(nlohmann::json::parse(linesOf(quarvel({"list", "--json", "Q"}).out).at(0))["info"],
              "Found\nThis\t\r");

    run = quarvel({"restore", native});
    EXPECT_EQ(run.err,
              "quarvel restore: " + shown + ": a file stands at " + shown + "; --force replaces it\n");
    // purge works on the record and the stored copy, so it succeeds with no file at the path.
    std::filesystem::remove(native);
    run = quarvel({"purge", native});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(run.out, ::testing::StartsWith(shown + ": purged (quarantined "));
    EXPECT_THAT(linesOf(run.out), SizeIs(1));
    // The file is gone by now, so the scan reports a path it cannot read, and that line must be
    // escaped too.
    run = quarvel({"scan", native});
    EXPECT_THAT(run.out, HasSubstr(shown + ": "));
    // Looks for the raw escape character anywhere in the output, since a terminal would act on it.
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

} // namespace
} // namespace quarvel::test
