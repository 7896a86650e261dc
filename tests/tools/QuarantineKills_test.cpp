// The real binary killed at each system call that changes a store (strace injects the kill at
// the call's entry, so the call never runs), then the index removed or damaged at random, then
// listed and repaired: no quarantined file is ever lost, every entry comes back, and every file restores
// byte for byte. CI runs every kill point of the calls that write, link, rename, remove, flush or
// lock, and a sample of the opens; QUARVEL_STRESS=N runs every open too and N index spoils per
// point. Also shows, from a trace, that the store folder is flushed between the linking of the
// copy and the deletion of the source.
#include "support/StressRounds.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// The calls a kill is injected at; openat is sampled from the first one that reaches the store.
const std::vector<std::string> kChanging = {"write",  "fsetxattr", "fremovexattr", "fdatasync", "fsync",
                                            "linkat", "renameat",  "renameat2",    "unlinkat",  "mkdirat",
                                            "fchmod", "utimensat", "flock"};

bool haveStrace() {
    return std::system("strace -V >/dev/null 2>&1") == 0;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

class QuarantineKills : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveStrace()) {
            GTEST_SKIP() << "strace is not installed";
        }
    }

    fs::path drive() const { return m_dir.path() / "c"; }
    fs::path store() const { return drive() / ".KVXISOLateDrive"; }
    fs::path index() const { return store() / "KVXISOLateFiles.desc"; }
    std::string source(const std::string& name) const { return (drive() / "in" / name).string(); }
    static std::string bytesOf(const std::string& name) { return "the bytes of " + name + "\n"; }

    // The command line of the binary on this drive, with the leak checker off (it cannot work
    // under a tracer) and output to a file of the test's.
    std::string cli(const std::vector<std::string>& args) const {
        std::string line = "env QUARVEL_DRIVES=" + quoted("C=" + drive().string()) +
                           " ASAN_OPTIONS=detect_leaks=0 " + quoted(QUARVEL_CLI);
        for (const auto& arg : args) {
            line += " " + quoted(arg);
        }
        return line;
    }
    int run(const std::vector<std::string>& args, const std::string& tracer = "") const {
        const std::string line =
            tracer + cli(args) + " >" + quoted((m_dir.path() / "out").string()) + " 2>&1";
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string output() const { return TempDir::read(m_dir.path() / "out"); }

    // How often the command makes each call of interest, from one traced run; for openat, the
    // number of the first one that names the store.
    std::map<std::string, int> callCounts(const std::vector<std::string>& args, int& firstStoreOpen) const {
        const fs::path trace = m_dir.path() / "trace";
        std::string set = "openat";
        for (const auto& name : kChanging) {
            set += "," + name;
        }
        EXPECT_EQ(run(args, "strace -f -qq -o " + quoted(trace.string()) + " -e trace=" + set + " "), 0)
            << output();
        std::map<std::string, int> counts;
        std::ifstream in(trace);
        firstStoreOpen = 0;
        const std::regex call(R"(^\d+\s+(\w+)\()");
        for (std::string line; std::getline(in, line);) {
            std::smatch match;
            if (std::regex_search(line, match, call)) {
                const int n = ++counts[match[1]];
                if (match[1] == "openat" && firstStoreOpen == 0 &&
                    line.find(".KVXISOLateDrive") != std::string::npos) {
                    firstStoreOpen = n;
                }
            }
        }
        return counts;
    }

    // The files a listing shows after a listing (which tidies) and a repair, path in drive form
    // -> text.
    std::map<std::string, std::string> repairedListing() {
        run({"list", "C"}); // 2 for an index that cannot be read
        EXPECT_EQ(run({"repair", "C"}), 0) << output();
        EXPECT_EQ(run({"list", "--json", "C"}), 0) << output();
        std::map<std::string, std::string> listed;
        std::istringstream lines(output());
        for (std::string line; std::getline(lines, line);) {
            const auto object = nlohmann::json::parse(line);
            if (object["type"] == "quarantined") {
                listed[object["path"]] = object["info"];
            }
        }
        return listed;
    }

    // After a kill: the index removed, damaged or left, as the random draw says.
    void spoilIndex(std::mt19937& random) {
        switch (std::uniform_int_distribution<int>(0, 2)(random)) {
        case 0:
            fs::remove(index());
            break;
        case 1:
            if (fs::exists(index())) {
                TempDir::writeFile(index(), "22 serialization::archive 18 0 0 0 0 9 0 damaged");
            }
            break;
        default:
            break;
        }
    }

    struct Tally {
        int runs = 0;
        int points = 0;
        int lost = 0;
    };

    // Runs the command killed at every point (sampled as the header says), with `prepare` making
    // the drive afresh and `check` judging what a repair finds, and says what it did.
    void killEverywhere(const std::string& what, const std::function<void()>& prepare,
                        const std::vector<std::string>& args,
                        const std::function<int(const std::map<std::string, std::string>&)>& check) {
        prepare();
        int firstStoreOpen = 0;
        const auto counts = callCounts(args, firstStoreOpen);
        const int spoils = stressRounds(1);
        const bool everyOpen = std::getenv("QUARVEL_STRESS") != nullptr;
        std::mt19937 random(28);
        Tally tally;
        for (const auto& [name, count] : counts) {
            for (int n = name == "openat" ? std::max(firstStoreOpen, 1) : 1; n <= count;
                 n += name == "openat" && !everyOpen ? 3 : 1) {
                ++tally.points;
                for (int spoil = 0; spoil < spoils; ++spoil) {
                    SCOPED_TRACE(what + ": killed at " + name + " #" + std::to_string(n));
                    prepare();
                    run(args, "strace -f -qq -o /dev/null -e inject=" + name +
                                  ":signal=KILL:when=" + std::to_string(n) + " ");
                    spoilIndex(random);
                    const int lost = check(repairedListing());
                    EXPECT_EQ(lost, 0);
                    tally.lost += lost;
                    ++tally.runs;
                }
            }
        }
        std::printf("[ kills    ] %s: %d runs, %d kill points, %d copies lost\n", what.c_str(), tally.runs,
                    tally.points, tally.lost);
    }

    // Files quarantined before the command, as it finds them: they must all come back.
    void quarantineOthers(const std::vector<std::string>& names) const {
        for (const auto& name : names) {
            TempDir::writeFile(source(name), bytesOf(name));
            ASSERT_EQ(run({"isolate", "--delete", "--info", "Sig " + name, source(name)}), 0) << output();
        }
    }
    void freshDrive() const {
        fs::remove_all(drive());
        fs::create_directories(drive() / "in");
    }
    // How many of the names are neither listed (and then restored byte for byte) nor, when
    // sourceMayStay, still at their place whole.
    int missing(const std::map<std::string, std::string>& listed, const std::vector<std::string>& names,
                bool sourceMayStay) {
        int lost = 0;
        for (const auto& name : names) {
            const std::string recorded = "C:\\in\\" + name;
            if (listed.contains(recorded)) {
                EXPECT_EQ(listed.at(recorded), "Sig " + name);
                fs::remove(source(name));
                EXPECT_EQ(run({"restore", recorded}), 0) << output();
                EXPECT_EQ(TempDir::read(source(name)), bytesOf(name)) << name;
                lost += TempDir::read(source(name)) == bytesOf(name) ? 0 : 1;
            } else if (!(sourceMayStay && TempDir::read(source(name)) == bytesOf(name))) {
                ADD_FAILURE() << name << " is neither quarantined nor in its place";
                ++lost;
            }
        }
        return lost;
    }

    TempDir m_dir;
};

TEST_F(QuarantineKills, AKilledIsolateLosesNoFile) {
    const std::vector<std::string> others = {"a b", "c"};
    killEverywhere(
        "isolate --delete",
        [&] {
            freshDrive();
            quarantineOthers(others);
            TempDir::writeFile(source("new"), bytesOf("new"));
        },
        {"isolate", "--delete", "--info", "Sig new", source("new")},
        [&](const auto& listed) { return missing(listed, others, false) + missing(listed, {"new"}, true); });
}

TEST_F(QuarantineKills, AKilledPurgeLosesNoOtherFile) {
    const std::vector<std::string> others = {"a b", "c"};
    killEverywhere(
        "purge",
        [&] {
            freshDrive();
            quarantineOthers({"a b", "c", "gone"});
        },
        {"purge", "C:\\in\\gone"},
        [&](const auto& listed) {
            // The purged file is still quarantined whole, or gone with its record.
            const int lost = missing(listed, others, false);
            return listed.contains("C:\\in\\gone") ? lost + missing(listed, {"gone"}, false) : lost;
        });
}

TEST_F(QuarantineKills, AKilledRepairLosesNoFile) {
    const std::vector<std::string> names = {"a b", "c", "d"};
    killEverywhere(
        "repair",
        [&] {
            freshDrive();
            quarantineOthers(names);
            TempDir::writeFile(index(), "22 serialization::archive 18 0 0 0 0 3 0 damaged");
        },
        {"repair", "C"}, [&](const auto& listed) { return missing(listed, names, false); });
}

// The order on the disk: the copy is linked, the store folder flushed, and only then the source
// deleted; "moved to quarantine" is written after that.
TEST_F(QuarantineKills, TheStoreFolderIsFlushedBetweenTheLinkAndTheDelete) {
    freshDrive();
    quarantineOthers({"a"});
    TempDir::writeFile(source("b"), bytesOf("b"));
    const fs::path trace = m_dir.path() / "trace";
    ASSERT_EQ(run({"isolate", "--delete", source("b")}, "strace -f -qq -s 4096 -o " + quoted(trace.string()) +
                                                            " -e trace=linkat,fsync,unlinkat,write "),
              0);
    std::vector<std::string> calls;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.find(".isofile\"") != std::string::npos && line.find("linkat(") != std::string::npos) {
            calls.push_back("link copy");
        } else if (line.find("fsync(") != std::string::npos) {
            calls.push_back("fsync");
        } else if (line.find("unlinkat(") != std::string::npos && line.find("\"b\"") != std::string::npos) {
            calls.push_back("delete source");
        } else if (line.find("moved to quarantine") != std::string::npos) {
            calls.push_back("message");
        }
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"link copy", "fsync", "delete source", "message"}));
}

} // namespace
} // namespace quarvel::test
