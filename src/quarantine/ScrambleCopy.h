// The scramble transform between a file and its stored copy. It is its own inverse: the same call
// scrambles into the store and unscrambles back.
#pragma once

#include "platform/AtomicFile.h"
#include "platform/FileIdentity.h"
#include "platform/InputFile.h"

#include <optional>
#include <string>

namespace quarvel::quarantine {

// Writes the transform of source to target: byte i XOR key[i] while i < key length, XOR key[0]
// after that. The target is written under a temporary name and replaces an existing target only
// when complete. The error when the source cannot be opened or read, or the target cannot be
// written in full; the target is then as it was. A copy that is about to become the only one (its
// source is deleted next) must be flushed to disk.
platform::Result<void> scrambleCopy(const std::string& source, const std::string& target,
                                    const std::string& key,
                                    platform::Durability durability = platform::Durability::flushed);

// What a copy keeps of its source besides the bytes and the permission bits. An access list kept
// apart from the bits (Windows) is the caller's: a stored copy is its owner's alone, and the list
// is kept beside it (CopyAccessLists.h).
struct KeptMetadata {
    bool modificationTime = false;
    bool owner = false; // where the process may give files away
};

// The same transform into a replacement file that the caller commits, for a copy that must not
// replace its target before something else (its record) is written. The identity of the source
// copied; the error when the source cannot be opened or read or the output cannot be written; the
// caller then lets the output go.
platform::Result<platform::FileIdentity> scrambleInto(const std::string& source, platform::AtomicFile& output,
                                                      const std::string& key, KeptMetadata keep = {});
// The same from a source opened already (read from where it stands now to its end).
platform::Result<platform::FileIdentity> scrambleInto(platform::InputFile& input,
                                                      platform::AtomicFile& output, const std::string& key,
                                                      KeptMetadata keep = {});

} // namespace quarvel::quarantine
