/*
 * Exercises Result through two small helpers that return either success or a failure, one with a
 * move-only value and one with no value at all. The tests then read back the value or the error's
 * code, step and path, and check which codes count as not found.
 */
#include "platform/Result.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace quarvel::platform;

namespace {

Result<std::unique_ptr<int>> owned(bool ok) {
    if (!ok) {
        return failure(EACCES, "openat", "C:\\locked");
    }
    return std::make_unique<int>(7);
}

Result<void> done(int code) {
    if (code != 0) {
        return failure(code, "unlinkat", "C:\\gone");
    }
    // Empty braces make the successful Result<void>, which holds no error.
    return {};
}

} // namespace

// A value, a move-only value and an error each come back whole; the error names its step and path.
TEST(Result, CarriesTheValueOrTheErrorWithItsStepAndPath) {
    Result<std::string> text = std::string("line");
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(static_cast<bool>(text));
    EXPECT_EQ(*text, "line");
    EXPECT_EQ(text->size(), 4U);
    EXPECT_EQ(text.value_or("other"), "line");

    auto held = owned(true);
    ASSERT_TRUE(held);
    // The move makes value() hand over the pointer itself; a unique_ptr cannot be copied out.
    std::unique_ptr<int> taken = std::move(held).value();
    EXPECT_EQ(*taken, 7);

    const auto refused = owned(false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EACCES);
    EXPECT_STREQ(refused.error().step, "openat");
    EXPECT_EQ(refused.error().path, "C:\\locked");
    EXPECT_FALSE(refused.error().notFound());

    // Without a third argument the error's path stays empty, and value_or gives its fallback.
    const Result<int> missing = failure(ENOENT, "statx");
    EXPECT_EQ(missing.value_or(-1), -1);
    EXPECT_TRUE(missing.error().path.empty());
}

TEST(Result, VoidIsDoneOrAnError) {
    EXPECT_TRUE(done(0));
    const auto failed = done(ENOTDIR);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().code, ENOTDIR);
    EXPECT_STREQ(failed.error().step, "unlinkat");
    EXPECT_TRUE(failed.error().notFound());
}

// The code is taken from errno when the error is made: later changes of errno do not reach it.
TEST(Result, ErrnoFailureKeepsTheCodeOfItsMoment) {
    errno = ELOOP;
    const Error error = errnoFailure("openat", "C:\\loop");
    // Clearing errno before the check shows that the error holds its own copy: it still reads
    // ELOOP.
    errno = 0;
    EXPECT_EQ(error.code, ELOOP);
    EXPECT_EQ(error.path, "C:\\loop");
}

TEST(Result, NotFoundIsAMissingPathOrAFileOnTheWay) {
    const struct {
        int code;
        // ENOTDIR counts as not found because a file stands where the path needs a folder, so
        // nothing can exist below it. EACCES does not: the path may well exist. Code 0 is not a
        // missing path either.
        bool notFound;
    } cases[] = {{ENOENT, true}, {ENOTDIR, true}, {EACCES, false}, {EISDIR, false}, {0, false}};
    for (const auto& row : cases) {
        EXPECT_EQ(isNotFound(row.code), row.notFound) << row.code;
        EXPECT_EQ(failure(row.code, "stat").notFound(), row.notFound) << row.code;
    }
}
