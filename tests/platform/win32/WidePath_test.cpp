// The forms the wide calls are given: a path that fits as it stands, a longer one made full and
// given as a long form; and paths the system gives back without the long form's prefix.
#include "platform/win32/SystemPath.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace quarvel::platform::win32;

// Five folders of 60 characters: past MAX_PATH under any root.
std::string deep(char separator = '\\') {
    std::string rest;
    for (char letter = 'a'; letter < 'f'; ++letter) {
        rest += std::string(60, letter) + separator;
    }
    return rest;
}

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

TEST(WidePath, ShortPathsStayAsTheyAreLongOnesAreMadeFullInTheLongForm) {
    const std::string full = "D:\\" + deep() + "file.bin";
    const struct {
        std::string path;
        std::wstring expected;
    } rows[] = {
        {"D:\\short\\file.bin", L"D:\\short\\file.bin"},
        {"D:/short/../short/file.bin", L"D:/short/../short/file.bin"}, // the system reads it so
        {"D:\\" + deep().substr(0, 200) + "\\file.bin", wide("D:\\" + deep().substr(0, 200) + "\\file.bin")},
        {full, L"\\\\?\\" + wide(full)},
        {"D:/" + deep('/') + "file.bin", L"\\\\?\\" + wide(full)},
        {"D:\\" + deep() + "x\\..\\.\\file.bin", L"\\\\?\\" + wide(full)},
        {"\\\\server\\share\\" + deep() + "f", L"\\\\?\\UNC\\server\\share\\" + wide(deep() + "f")},
        {"\\\\?\\D:\\" + deep() + "x\\..", L"\\\\?\\D:\\" + wide(deep() + "x\\..")}, // a long form already
        {"", L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const auto given = widePath(row.path);
        ASSERT_TRUE(given);
        EXPECT_EQ(*given, row.expected);
    }
}

TEST(WidePath, ARelativeLongPathIsMadeFullFromTheCurrentFolder) {
    const auto given = widePath(deep() + "file.bin");
    ASSERT_TRUE(given);
    EXPECT_TRUE(given->starts_with(L"\\\\?\\")) << given->c_str();
    EXPECT_TRUE(given->ends_with(L"\\" + wide(deep() + "file.bin"))) << given->c_str();
    EXPECT_EQ((*given)[5], L':'); // \\?\Z:\...
}

TEST(WidePath, PathsGivenBackLoseOnlyTheLongFormsPrefix) {
    EXPECT_EQ(narrowPath(L"\\\\?\\D:\\dir\\file").value(), "D:\\dir\\file");
    EXPECT_EQ(narrowPath(L"\\\\?\\UNC\\server\\share\\file").value(), "\\\\server\\share\\file");
    EXPECT_EQ(narrowPath(L"D:\\dir").value(), "D:\\dir");
    EXPECT_EQ(narrowText(L"\\\\?\\D:\\dir").value(), "\\\\?\\D:\\dir");
    EXPECT_EQ(narrowPath(L"").value(), "");
}

} // namespace
