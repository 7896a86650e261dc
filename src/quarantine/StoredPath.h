// One path of a quarantine operation, worked out once and carried through it: the text as the
// caller wrote it, its drive letter, the key of its record (the digest of the text), the name of
// its stored copy in the store, and the native form of the path and of its drive's root, which
// the walks to the file and to the store take.
#pragma once

#include "platform/Drives.h"

#include <string>

namespace quarvel::quarantine {

struct StoredPath {
    std::string text;           // as the caller wrote it: what the record and the digest take
    std::string drive;          // its drive letter; empty when it has none
    std::string key;            // md5Text of the text
    std::string storedName;     // the key and the stored files' extension
    platform::DrivePath native; // the text and its drive's root in the native form
};

StoredPath storedPathOf(const std::string& text);

} // namespace quarvel::quarantine
