/*
 * Checks how homeFolder chooses between the HOME variable and the user database, by giving HOME
 * usable and unusable values.
 */
#include "platform/HomeFolder.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

using quarvel::platform::homeFolder;
using quarvel::test::ScopedEnv;

// HOME when it names an absolute folder; otherwise the user database's home, never "/".
TEST(HomeFolder, HomeWhenItIsAbsoluteElseTheUserDatabase) {
    const passwd* entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    // Copied at once, because getpwuid returns static storage that a later lookup may overwrite.
    const std::string database = entry->pw_dir;
    ScopedEnv home("HOME", "/srv/people/alice//");
    ASSERT_TRUE(homeFolder());
    // Trailing slashes are dropped from the answer.
    EXPECT_EQ(*homeFolder(), "/srv/people/alice");
    for (const std::optional<std::string>& unusable :
         {std::optional<std::string>(), std::optional<std::string>("relative/home"),
          std::optional<std::string>("/"), std::optional<std::string>("")}) {
        home.set(unusable);
        const auto folder = homeFolder();
        // The expected result depends on the account running the test: a database home of "/" must
        // give an error instead.
        if (database.size() > 1 && database.front() == '/') {
            ASSERT_TRUE(folder) << unusable.value_or("(unset)");
            EXPECT_EQ(*folder, database);
        } else {
            EXPECT_FALSE(folder) << "a user database home of / is no home";
        }
    }
}

} // namespace
