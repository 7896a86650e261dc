// A quarantine on a temporary drive of its own, with the names of its store and stored files.
#pragma once

#include "platform/InputFile.h"
#include "support/TempDrives.h"
#include "util/Md5Text.h"
#include "util/StoreNames.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QuarantineTest : public ::testing::Test {
protected:
    void SetUp() override {
        c = drives.add();
        drive = std::string(1, c);
    }
    std::string text(const std::string& rest) const { return TempDrives::text(c, rest); }
    std::filesystem::path native(const std::string& rest) const { return drives.folder(c) / rest; }
    std::filesystem::path store() const { return drives.folder(c) / ".KVXISOLateDrive"; }
    std::filesystem::path indexFile() const { return store() / "KVXISOLateFiles.desc"; }
    std::filesystem::path storedFile(const std::string& pathText) const {
        return store() / (quarvel::util::md5Text(pathText) + ".isofile");
    }
    // Whether the system keeps access lists apart from the permission bits (Windows), so that a
    // copy's source has its list kept beside it; asked of the index, once a store exists.
    bool accessListsKept() const {
        return !quarvel::platform::InputFile(quarvel::util::indexFileName(drive)).accessList().empty();
    }
    // The store's names for a path's copy: the copy and, where lists are kept, its source's list.
    std::set<std::string> copyNames(const std::string& pathText) const {
        const std::string key = quarvel::util::md5Text(pathText);
        std::set<std::string> names{key + ".isofile"};
        if (accessListsKept()) {
            names.insert(key + ".isoacl");
        }
        return names;
    }
    std::set<std::string> storeNames() const {
        std::set<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(store())) {
            names.insert(item.path().filename().string());
        }
        return names;
    }
    // The index file as written for these entries, in key order.
    static std::string indexBytes(std::vector<std::pair<std::string, std::string>> pathsAndInfos) {
        std::map<std::string, std::pair<std::string, std::string>> byKey;
        for (const auto& item : pathsAndInfos) {
            byKey[quarvel::util::md5Text(item.first)] = item;
        }
        std::string bytes = "22 serialization::archive 18 0 0 0 0 " + std::to_string(byKey.size()) + " 0";
        bool first = true;
        for (const auto& [key, item] : byKey) {
            bytes += first ? " 0 0 16 " + key + " 0 0 " : " 16 " + key + " ";
            bytes += std::to_string(item.first.size()) + " " + item.first + " " +
                     std::to_string(item.second.size()) + " " + item.second;
            first = false;
        }
        return bytes + "\r\n";
    }

    TempDrives drives;
    char c = 0;
    std::string drive;
};
