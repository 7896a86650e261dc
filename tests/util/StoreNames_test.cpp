/*
 * Pins down how store names are built and how paths are recognised by them. All of it works on
 * text alone, so no file or drive is needed. The recognisers differ in strictness: one looks for a
 * whole folder name, one for the name anywhere, and two for a suffix.
 */
#include "util/StoreNames.h"

#include <gtest/gtest.h>

using namespace quarvel::util;

// The drive letter is passed without its colon and keeps its case, so "d" gives "d:\". A store
// name as second argument takes the place of the default one.
TEST(StoreNames, StoreFolderAndIndexFollowTheDrive) {
    EXPECT_EQ(storeFolder("C"), "C:\\.KVXISOLateDrive");
    EXPECT_EQ(storeFolder("C", userStoreName("1000")), "C:\\.KVXISOLateDrive-1000");
    EXPECT_EQ(indexFileName("d"), "d:\\.KVXISOLateDrive\\KVXISOLateFiles.desc");
}

// A match needs a slash before the folder, then the store's name alone or followed by a dash and
// an id, then something below it. In x.KVXISOLateDrive/.KVXISOLateDrive/x the first occurrence
// fails, so the search has to go on to the second.
TEST(StoreNames, InsideAStoreOnlyUnderAFolderOfExactlyTheStoresName) {
    const struct {
        const char* path;
        bool inside;
    } cases[] = {
        {"/srv/c/.KVXISOLateDrive/x", true},
        {"/srv/c/.KVXISOLateDrive/sub/x", true},
        {"/.KVXISOLateDrive/x", true},
        {"/srv/c/.KVXISOLateDrive", false}, // the store folder itself is not inside it
        {"/srv/c/notes.KVXISOLateDrive.old/x", false},
        {"/srv/c/.KVXISOLateDriveX/x", false},
        {"/srv/c/.KVXISOLateDrive-1000/x", true}, // a user's own store
        {"/srv/c/.KVXISOLateDrive-S-1-5-21-7/x", true},
        {"/srv/c/.KVXISOLateDrive-1000", false},
        {"/srv/c/x.KVXISOLateDrive/.KVXISOLateDrive/x", true},
        {".KVXISOLateDrive/x", false}, // not a resolved native path
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isInsideStore(c.path), c.inside) << c.path;
    }
}

// A looser test than isInsideStore: notes.KVXISOLateDrive.old counts here although it is no store
// folder.
TEST(StoreNames, FolderWalksSkipEveryTextThatMentionsTheStore) {
    EXPECT_TRUE(mentionsStore("C:\\.KVXISOLateDrive"));
    EXPECT_TRUE(mentionsStore("C:\\a\\notes.KVXISOLateDrive.old"));
    EXPECT_TRUE(mentionsStore("C:\\.KVXISOLateDrive-1000")); // a user's own store is skipped too
    EXPECT_FALSE(mentionsStore("C:\\a\\.kvxisolatedrive"));  // letter case counts
}

// The file's own name does not matter, so other.desc passes. In x.desc.desc the first .desc is
// followed by more text, so it fails.
TEST(StoreNames, TheIndexIsTheEntryWhoseFirstDescEndsTheText) {
    EXPECT_TRUE(isIndexFile("C:\\.KVXISOLateDrive\\KVXISOLateFiles.desc"));
    EXPECT_TRUE(isIndexFile("C:\\.KVXISOLateDrive\\other.desc"));
    EXPECT_FALSE(isIndexFile("C:\\.KVXISOLateDrive\\x.desc.desc"));
    EXPECT_FALSE(isIndexFile("C:\\.KVXISOLateDrive\\0123456789abcdef.isofile"));
}

// Only the extension changes, which keeps a copy and its list paired by the same stem. The first
// .isoacl must end the text, as with the index.
TEST(StoreNames, ACopysAccessListIsNamedAfterItAndIsNoCopy) {
    EXPECT_EQ(accessListName("0123456789abcdef.isofile"), "0123456789abcdef.isoacl");
    EXPECT_TRUE(isAccessListFile("C:\\.KVXISOLateDrive\\0123456789abcdef.isoacl"));
    EXPECT_FALSE(isAccessListFile("C:\\.KVXISOLateDrive\\x.isoacl.isoacl"));
    EXPECT_FALSE(isAccessListFile("C:\\.KVXISOLateDrive\\0123456789abcdef.isofile"));
    EXPECT_FALSE(isIndexFile("C:\\.KVXISOLateDrive\\0123456789abcdef.isoacl"));
}
