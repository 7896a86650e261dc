// The INI option source over real files.
#include "log/Log_Cfg_Heap_Reg.h"
#include "log/Log_File_Names.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Items = std::vector<std::string>;

// Members are built in declaration order, so `temp` exists before `dir` and `file` are derived
// from it, and SetUp then writes the file. Moving `temp` below them would break that.
class Log_Cfg_Heap_Reg_Test : public ::testing::Test {
protected:
    void SetUp() override {
        // Key `k` stands in both sections with different values, so a read shows which section it
        // came from.
        std::ofstream(file) << "[logger]\nk=v\nlong=" << std::string(2000, 'x') << "\nlist= a ;b,'c,d'\n"
                            << "[other]\nk=w\n";
    }
    quarvel::test::TempDir temp;
    const fs::path dir = temp.path();
    const std::string file = (dir / "x.ini").string();
};

TEST_F(Log_Cfg_Heap_Reg_Test, OpenResolvesRelativeNames) {
    Log_Cfg_Heap_Reg source;
    EXPECT_EQ(source.open("logger", file.c_str()), 0);
    EXPECT_EQ(source.section, "logger");
    EXPECT_EQ(source.file, file);

    std::string library_dir;
    module_directory(library_dir, -1);
    // Opening succeeds with a bare relative name. The library directory is put in front and the
    // backslash becomes a slash. A null name leaves just the directory.
    EXPECT_EQ(source.open("s", "log\\x.ini"), 0);
    EXPECT_EQ(source.file, library_dir + "log/x.ini");
    EXPECT_EQ(source.open("s", nullptr), 0);
    EXPECT_EQ(source.file, library_dir);
    EXPECT_EQ(source.close(), 0);
}

TEST_F(Log_Cfg_Heap_Reg_Test, ReadValue) {
    Log_Cfg_Heap_Reg source;
    ASSERT_EQ(source.open("logger", file.c_str()), 0);
    std::string value;
    EXPECT_EQ(source.read_value("k", value), 0);
    EXPECT_EQ(value, "v");
    // The third argument replaces the opened section for this call, and both key and section match
    // without regard to case.
    EXPECT_EQ(source.read_value("K", value, "OTHER"), 0);
    EXPECT_EQ(value, "w");

    value = "default";
    // A missing key also returns 0 and leaves the string alone, so the caller puts the default in
    // first.
    EXPECT_EQ(source.read_value("missing", value), 0);
    EXPECT_EQ(value, "default");

    EXPECT_EQ(source.read_value("long", value), 0);
    EXPECT_EQ(value, std::string(1023, 'x'));
}

TEST_F(Log_Cfg_Heap_Reg_Test, ReadListAppends) {
    Log_Cfg_Heap_Reg source;
    ASSERT_EQ(source.open("logger", file.c_str()), 0);
    // Semicolon and comma both split the list and outer blanks go, but the comma inside quotes
    // does not split and the quotes stay.
    Items items{"old"};
    EXPECT_EQ(source.read_list("list", items), 0);
    EXPECT_EQ(source.read_list("missing", items), 0);
    EXPECT_EQ(items, (Items{"old", "a", "b", "'c,d'"}));
}

} // namespace
