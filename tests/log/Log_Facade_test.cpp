/*
 * Tests the process-wide logger and the two sink functions on one real log file that the whole
 * test process shares. Process_Log holds the temporary folder and the settings; the logger opens
 * on the first request for it and stays open through later ones. Because the tests append to the
 * same file, the sink tests take its flushed text first and then expect that text plus at most one
 * line. The other tests look at what opening did, at a race of first opens, and at the names used
 * for the lock and for relative files.
 */
#include "Log_Writer_Fixture.h"
#include "log/Log_Facade.h"
#include "log/Log_File_Names.h"
#include "platform/ProcessInfo.h"

#include <atomic>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace log_test;

// The process logger of this test process, opened on first use and kept, as the library keeps
// its own; its folder goes when the process ends.
class Process_Log {
public:
    // Builds the object without opening the logger, so a test can still be the one that opens it.
    static Process_Log& get() {
        static Process_Log log;
        return log;
    }
    // The same, with the logger opened.
    static Process_Log& opened() {
        Process_Log& log = get();
        EXPECT_EQ(log.open(), 0);
        return log;
    }
    int open() { return open_logger(&m_cfg); }
    const fs::path& file() const { return m_file; }
    // Opens first, so flushed() also works as the first use of the log; once the logger is open,
    // open() just returns 0 again.
    Log_Process_Logger* logger() {
        EXPECT_EQ(open(), 0);
        return logger_instance().load();
    }
    // The file's text after a flush.
    std::string flushed() {
        logger()->flush_output();
        return read_text(m_file);
    }
    const Log_Cfg_Reg& cfg() const { return m_cfg; }

private:
    // The process id keeps apart the folders of test processes that run side by side. Nothing here
    // creates "sub": opening the logger has to do that.
    Process_Log()
        : m_dir(fs::temp_directory_path() / ("Log_Facade_" + std::to_string(::getpid()))),
          m_file(m_dir / "sub" / "facade.log"), m_cfg(m_file.string().c_str(), "Facade Test", 0) {
        // A folder left under a reused process id could hold an old log, and the file would then
        // not begin with this run's banner.
        fs::remove_all(m_dir);
        // 63 has the bits 1 to 32 set, which covers the five levels that sink_rows expects in the
        // file.
        m_cfg.set_level(63);
        m_cfg.set_style(0x14);
        m_cfg.set_locale(sample_locale().name);
    }
    // The logger's file is closed first: a system that keeps a deleted file's name until its last
    // handle closes would keep the folder, and std::filesystem::remove_all would retry it forever.
    ~Process_Log() {
        // Reads the instance directly, because logger() would open one just to have it closed.
        if (Log_Process_Logger* logger = logger_instance().load()) {
            logger->close();
        }
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // The order matters: members are initialised as declared, m_file is built from m_dir and m_cfg
    // from m_file.
    fs::path m_dir;
    fs::path m_file;
    Log_Cfg_Reg m_cfg;
};

struct SinkRow {
    unsigned level;
    const char* name; // null: the sink writes nothing
    // Whether the line is in the file as soon as the sink returns, without a flush by the test.
    bool flushed;
};

// A level must equal one of the five values exactly: 3 combines the bits 1 and 2 and still writes
// nothing. Levels 2, 4 and 8 reach the file at once, while 16 and 32 wait in the buffer.
const SinkRow sink_rows[] = {
    {2, "ERR", true},    {4, "WAN", true},      {8, "INF", true},    {16, "VBS", false},
    {32, "DBG", false},  {64, nullptr, false},  {0, nullptr, false}, {1, nullptr, false},
    {3, nullptr, false}, {256, nullptr, false},
};

class Sinks : public testing::TestWithParam<SinkRow> {};

TEST_P(Sinks, NarrowSinkByLevel) {
    const SinkRow& row = GetParam();
    Process_Log& log = Process_Log::opened();
    // Flushing first puts lines still buffered by earlier tests into the snapshot; otherwise they
    // would show up later as part of this call's output.
    const std::string before = log.flushed();
    // A text with conversions in it is printed as it stands.
    const std::string text = "narrow %s %n " + std::to_string(row.level);
    narrow_sink(row.level, text);
    // Level 8 gives "[INF] narrow %s %n 8\n"; a row without a name gives an empty line, so both
    // checks then expect an unchanged file.
    const std::string line = row.name ? "[" + std::string(row.name) + "] " + text + "\n" : "";
    EXPECT_EQ(read_text(log.file()), row.flushed ? before + line : before) << "right after the call";
    EXPECT_EQ(log.flushed(), before + line);
}

TEST_P(Sinks, WideSinkByLevelAlsoEchoesEveryText) {
    const SinkRow& row = GetParam();
    Process_Log& log = Process_Log::opened();
    const std::string before = log.flushed();
    const std::string text = "wide %ls %d " + std::to_string(row.level);
    testing::internal::CaptureStdout();
    wide_sink(row.level, std::wstring(text.begin(), text.end()));
    const std::string right_after = read_text(log.file()); // the capture's end flushes every stream
    // The echo carries the bare text, with no level tag or line feed, and comes even for levels
    // that the file ignores.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), text);
    const std::string line = row.name ? "[" + std::string(row.name) + "] " + text + "\n" : "";
    EXPECT_EQ(right_after, row.flushed ? before + line : before) << "right after the call";
    EXPECT_EQ(log.flushed(), before + line);
}

// These tests run as the suite Levels/Sinks, so the plain tests named Sinks below form a suite of
// their own without a parameter.
INSTANTIATE_TEST_SUITE_P(Levels, Sinks, testing::ValuesIn(sink_rows));

TEST(Sinks, WideTextReachesTheFileAsTheLocalesBytes) {
    Process_Log& log = Process_Log::opened();
    const std::string before = read_bytes(log.file());
    testing::internal::CaptureStdout();
    wide_sink(8, sample_locale().text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), sample_locale().bytes);
    // Compares raw bytes, so the CR LF on disk is visible here. No flush is needed because level 8
    // is written through at once.
    EXPECT_EQ(read_bytes(log.file()), before + "[INF] " + sample_locale().bytes + "\r\n");
}

TEST(Sinks, RecordIsMadeOnceAndStartsEmpty) {
    Log_Sinks& sinks = log_sinks();
    EXPECT_EQ(&sinks, &log_sinks());
    // The record is shared by the process, so the test puts the old pointers back for whatever
    // runs next.
    const Log_Sinks saved = sinks;
    sinks.wide = wide_sink;
    sinks.narrow = narrow_sink;
    EXPECT_EQ(log_sinks().narrow, &narrow_sink);
    EXPECT_EQ(log_sinks().wide, &wide_sink);
    sinks = saved;
}

TEST(Bootstrap, OpenedLoggerTakesTheGivenSettingsForTheLibrarysModule) {
    Process_Log& log = Process_Log::get();
    const Log_Cfg_Reg& cfg = log.logger()->config();
    EXPECT_EQ(std::string(cfg.file()), log.file().string());
    EXPECT_EQ(std::string(cfg.title()), "Facade Test");
    EXPECT_EQ(cfg.output(), 1u);
    EXPECT_EQ(cfg.level(), 63u);
    EXPECT_EQ(cfg.module(), -1);
    EXPECT_EQ(cfg.maxsize(), 10485760u);
    const std::string text = log.flushed();
    // rfind with position 0 can match only at the start, which makes this a prefix test; it stops
    // before the time, which varies.
    EXPECT_EQ(
        text.rfind(std::string(61, '=') + "\n\tCorvell log file\n\tSubject:\tFacade Test\n\tCreated-Time:\t",
                   0),
        0u)
        << "the missing folder was made and the file begins with its banner";
}

TEST(Bootstrap, LaterOpensChangeNothing) {
    Process_Log& log = Process_Log::get();
    Log_Process_Logger* first = log.logger();
    const fs::path other = log.file().parent_path() / "other.log";
    // The folder of this name already exists, so a second open that took effect could create the
    // file and the last check would notice.
    Log_Cfg_Reg cfg(other.string().c_str(), "Other", 0);
    EXPECT_EQ(open_logger(&cfg), 0);
    EXPECT_EQ(open_logger(nullptr), 0);
    EXPECT_EQ(attach_logger(cfg), 0);
    EXPECT_EQ(logger_instance().load(), first);
    EXPECT_EQ(create_logger(), first);
    EXPECT_EQ(std::string(first->config().file()), log.file().string());
    EXPECT_FALSE(fs::exists(other));
}

// Threads that open at once make one logger, opened once: one banner.
TEST(Bootstrap, ConcurrentFirstOpensMakeOneLogger) {
    if (logger_instance().load() != nullptr) {
        GTEST_SKIP() << "the process logger was opened by an earlier test of this process";
    }
    // get() opens nothing, so the threads below still compete for the very first open.
    Process_Log& log = Process_Log::get();
    std::atomic<bool> go{false};
    // Each thread writes its own element, and the vector never grows, so the references stay
    // valid. A thread that stored nothing would leave -1.
    std::vector<int> results(8, -1);
    std::vector<std::thread> threads;
    for (int& result : results) {
        threads.emplace_back([&] {
            // The threads wait here until all have been started, so that their opens overlap as
            // far as possible.
            while (!go.load()) {
                std::this_thread::yield();
            }
            result = log.open();
        });
    }
    go = true;
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(results, std::vector<int>(8, 0));
    const std::string text = log.flushed();
    std::size_t banners = 0;
    for (std::size_t at = text.find("Created-Time"); at != std::string::npos;
         at = text.find("Created-Time", at + 1)) {
        ++banners;
    }
    EXPECT_EQ(banners, 1u);
}

TEST(Bootstrap, SingletonLockNameEndsInAGuid) {
    const std::string& name = singleton_lock_name;
    ASSERT_EQ(name.size(), 61u);
    EXPECT_EQ(name.rfind("Marn_Log_Singleton_Mutex_", 0), 0u);
    // The prefix has 25 characters and the GUID 36, in groups of 8, 4, 4, 4 and 12 joined by
    // underscores, which makes 61.
    const std::string guid = name.substr(25);
    for (std::size_t i = 0; i < guid.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(guid[i], '_') << guid;
        } else {
            // isxdigit also accepts lower-case digits, hence the second test; the cast keeps a
            // negative char from being passed to it.
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(guid[i])) && !std::islower(guid[i])) << guid;
        }
    }
}

TEST(Bootstrap, RelativeNamesAreTakenFromTheModulesFolder) {
    std::string library;
    module_directory(library, -1);
    ASSERT_FALSE(library.empty());
    // The module's folder ends in a slash, so plain concatenation gives the expected name.
    // Relative names get their separators normalised, while the absolute ones below come back
    // untouched, backslashes included.
    EXPECT_EQ(anchored_file_name("log/x.log", -1), library + "log/x.log");
    EXPECT_EQ(anchored_file_name("log\\x.log", -1), library + "log/x.log");
    EXPECT_EQ(anchored_file_name("C:\\App\\log\\x.log", -1), "C:\\App\\log\\x.log");
    EXPECT_EQ(anchored_file_name("/var/x.log", 0), "/var/x.log");
    // 300 characters are more than the 259 that join_path allows, so no folder can be put in
    // front.
    const std::string too_long(300, 'n');
    EXPECT_EQ(anchored_file_name(too_long.c_str(), -1), too_long) << "kept as it is";
}

} // namespace
