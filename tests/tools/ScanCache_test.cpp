// quarvel scan and its cache of clean verdicts: what a rescan skips, and every change that must
// make it read a file again. The real binary on real files; the cache folder is the run's own
// (with-test-db sets XDG_CACHE_HOME).
#include "CliTest.h"
#include "support/Md5.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gmock/gmock.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// A verdict is kept only for a file left alone for 2 s before its scan.
void letFilesSettle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
}

struct ScanOutcome {
    int exitStatus = -1;
    std::map<std::string, nlohmann::json> files; // by path
    long cached = -1;                            // the summary's count
};

ScanOutcome parsed(const CliResult& run) {
    ScanOutcome outcome;
    outcome.exitStatus = run.exitStatus;
    for (const std::string& line : linesOf(run.out)) {
        const auto object = nlohmann::json::parse(line);
        if (object["type"] == "summary") {
            outcome.cached = object["cached"];
        } else {
            outcome.files[object["path"]] = object;
        }
    }
    return outcome;
}

ScanOutcome scan(std::vector<std::string> paths, CliOptions options = {},
                 std::vector<std::string> flags = {}) {
    std::vector<std::string> args{"scan", "--json"};
    args.insert(args.end(), flags.begin(), flags.end());
    args.insert(args.end(), paths.begin(), paths.end());
    return parsed(runCli(args, std::move(options)));
}

bool isCached(const nlohmann::json& result) {
    return result.value("cached", false);
}

// Writes the content over the file and puts its size and both times back as they were.
void rewriteKeepingTimes(const std::string& path, const std::string& content) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_EQ(content.size(), static_cast<std::size_t>(before.st_size));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    const timespec times[] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The same length as the clean content below, holding the marker signature.
std::string markedLike(const std::string& clean) {
    std::string marked = kMarkerText;
    marked.resize(clean.size(), '.');
    return marked;
}

const std::string kClean = "clean content, long enough to hold the marker text\n";

using ScanCache = CliTest;

TEST_F(ScanCache, ARewriteWithItsSizeAndTimesPutBackOrAFileRenamedOverIsScannedAgain) {
    const auto rewritten = file("tree/rewritten.txt", kClean);
    const auto replaced = file("tree/replaced.txt", kClean);
    const auto kept = file("tree/kept.txt", kClean);
    letFilesSettle();

    const auto first = scan({path("tree")});
    ASSERT_EQ(first.exitStatus, 0);
    EXPECT_EQ(first.cached, 0);
    const auto second = scan({path("tree")});
    ASSERT_EQ(second.exitStatus, 0);
    EXPECT_EQ(second.cached, 3);
    for (const auto& [name, result] : second.files) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(isCached(result));
        // What a scan reports for a clean file.
        EXPECT_EQ(result["code"], 0);
        EXPECT_EQ(result["text"], first.files.at(name)["text"]);
        EXPECT_EQ(result["status"], "clean");
    }

    rewriteKeepingTimes(rewritten, markedLike(kClean));
    const auto renamed = file("tree/renamed.tmp", markedLike(kClean));
    struct stat old {};
    ASSERT_EQ(::stat(replaced.c_str(), &old), 0);
    const timespec times[] = {old.st_atim, old.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, renamed.c_str(), times, 0), 0);
    ASSERT_EQ(::rename(renamed.c_str(), replaced.c_str()), 0);

    const auto third = scan({path("tree")});
    EXPECT_EQ(third.exitStatus, 1);
    EXPECT_EQ(third.cached, 1);
    EXPECT_EQ(third.files.at(rewritten)["status"], "infected");
    EXPECT_EQ(third.files.at(replaced)["status"], "infected");
    EXPECT_FALSE(isCached(third.files.at(rewritten)));
    EXPECT_TRUE(isCached(third.files.at(kept)));
}

TEST_F(ScanCache, ANewSignatureFileALimitOrNoCacheMakesEveryFileBeRead) {
    const std::string unknown = "content no signature knows yet\n";
    const auto target = file("tree/target.txt", unknown);
    file("tree/other.txt", kClean);
    letFilesSettle();
    ASSERT_EQ(scan({path("tree")}).cached, 0);
    ASSERT_EQ(scan({path("tree")}).cached, 2);

    // Neither option changes the cache for the default scan.
    const auto unread = parsed(runCli({"scan", "--json", "--no-cache", path("tree")}));
    EXPECT_EQ(unread.cached, 0);
    for (const auto& [name, result] : unread.files) {
        EXPECT_FALSE(isCached(result)) << name;
    }
    EXPECT_EQ(scan({path("tree")}).cached, 2);
    EXPECT_EQ(scan({path("tree")}, {}, {"--max-scansize", "300M"}).cached, 0);

    // A database file of its own, beside the others.
    std::ofstream(fs::path(testDatabaseDir()) / "added.ndb")
        << "QuarvelTest.Added:0:*:" << hexText("no signature knows") << "\n";
    const auto found = scan({path("tree")});
    EXPECT_EQ(found.exitStatus, 1);
    EXPECT_EQ(found.cached, 0);
    EXPECT_EQ(found.files.at(target)["status"], "infected");
    EXPECT_EQ(found.files.at(target)["text"], "QuarvelTest.Added.UNOFFICIAL");
}

// As a bare uid whose cache folder is its own: a cache file of another owner, or a damaged one,
// holds nothing, and the next scan writes a sound one of the user's own in its place.
TEST_F(ScanCache, ACacheFileOfAnotherUserOrDamagedReadsAsEmpty) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "running the command as another user needs root";
    }
    constexpr uid_t kUser = 65532;
    constexpr uid_t kOther = 65531;
    file("tree/a.txt", kClean);
    file("tree/b.txt", kClean);
    const auto cacheHome = folder("cache-home");
    ASSERT_EQ(::chown(cacheHome.c_str(), kUser, kUser), 0);
    CliOptions options = withEnv("XDG_CACHE_HOME=" + cacheHome);
    options.user = kUser;
    const std::string cacheFile = cacheHome + "/quarvel/clean-verdicts";
    letFilesSettle();
    ASSERT_EQ(scan({path("tree")}, options).cached, 0);
    ASSERT_EQ(scan({path("tree")}, options).cached, 2);
    struct stat written {};
    ASSERT_EQ(::stat(cacheFile.c_str(), &written), 0);
    EXPECT_EQ(written.st_uid, kUser);
    EXPECT_EQ(written.st_mode & 07777, 0600u);

    const struct {
        const char* name;
        void (*spoil)(const std::string&);
    } cases[] = {
        {"another owner", [](const std::string& f) { ASSERT_EQ(::chown(f.c_str(), kOther, kOther), 0); }},
        {"a byte changed",
         [](const std::string& f) {
             std::fstream bytes(f, std::ios::in | std::ios::out | std::ios::binary);
             bytes.seekp(static_cast<std::streamoff>(fs::file_size(f) / 2));
             bytes.put('\x5a');
         }},
        {"cut short", [](const std::string& f) { fs::resize_file(f, fs::file_size(f) - 9); }},
        {"not a cache file", [](const std::string& f) { std::ofstream(f, std::ios::trunc) << "garbage"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(cacheFile);
        const auto refused = scan({path("tree")}, options);
        EXPECT_EQ(refused.exitStatus, 0);
        EXPECT_EQ(refused.cached, 0);
        EXPECT_EQ(scan({path("tree")}, options).cached, 2);
        ASSERT_EQ(::stat(cacheFile.c_str(), &written), 0);
        EXPECT_EQ(written.st_uid, kUser);
    }
}

TEST_F(ScanCache, TwoScansWritingTheCacheAtOnceLoseNothing) {
    constexpr int kFiles = 300;
    for (int i = 0; i < kFiles; ++i) {
        file("one/f" + std::to_string(i), kClean + std::to_string(i));
        file("two/f" + std::to_string(i), kClean + std::to_string(i));
    }
    letFilesSettle();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Round 0 writes two caches at once; later rounds take from one and write both again.
        CliProcess one({"scan", "--json", path("one")});
        CliProcess two({"scan", "--json", path("two")});
        EXPECT_EQ(parsed(one.finish()).exitStatus, 0);
        EXPECT_EQ(parsed(two.finish()).exitStatus, 0);
        const auto both = scan({path("one"), path("two")});
        EXPECT_EQ(both.cached, 2 * kFiles);
    }
}

} // namespace
} // namespace quarvel::test
