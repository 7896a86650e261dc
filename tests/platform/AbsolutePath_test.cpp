// Paths made absolute by text, checked against the C++ library's own lexical rules.
#include "platform/AbsolutePath.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quarvel::platform {
namespace {

// Relative texts resolve against the current folder on both sides. For example "/a/./b//../c"
// becomes "/a/c", "/.." stays at the root, and "..c" is an ordinary name.
TEST(AbsolutePath, AsTheStandardLibraryNormalisesAnAbsolutePath) {
    const char* const kTexts[] = {
        "/",     "/a", "/a/",          "/a/./b//../c", "//a///b", "/..", "/../a",   "/a/b/c/..", "/a/b/.",
        "/a/..", "a",  "a/b/../../..", "./a/",         ".",       "..",  "a//b/./", "/a/b/..c",  "/a/.b/c.",
    };
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        const auto absolute = absolutePath(text);
        ASSERT_TRUE(absolute) << absolute.error().code;
        // lexically_normal keeps a trailing slash, so "/a/" and "/a" must stay different here as
        // well.
        EXPECT_EQ(*absolute, std::filesystem::absolute(text).lexically_normal().string());
    }
}

TEST(AbsolutePath, AnEmptyTextIsNoPath) {
    const auto absolute = absolutePath("");
    ASSERT_FALSE(absolute);
    EXPECT_EQ(absolute.error().code, ENOENT);
}

} // namespace
} // namespace quarvel::platform
