/*
 * Checks that version_text finds the version in the built library, by its native path and by its
 * drive form, and returns an empty text for a program that carries none.
 */
#include "log/Log_Version.h"
#include "platform/Drives.h"
#include "quarvel_build/BuildConfig.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(FileVersion, TheLibraryCarriesTheBuildsFileVersion) {
    // RTLD_NOW resolves every function at once, so a missing one fails here with dlerror's
    // explanation.
    void* library = ::dlopen(QUARVEL_SO_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    EXPECT_EQ(version_text(QUARVEL_SO_PATH), QUARVEL_FILE_VERSION_TEXT);
    ::unsetenv("QUARVEL_DRIVES");
    EXPECT_EQ(version_text(quarvel::platform::toDriveForm(QUARVEL_SO_PATH).value().c_str()),
              QUARVEL_FILE_VERSION_TEXT);
    ::dlclose(library);
}

// This test program embeds none, so its banners would end in "Version: ".
TEST(FileVersion, AProgramWithoutOneHasNone) {
    EXPECT_EQ(version_text(nullptr), "");
}

} // namespace
