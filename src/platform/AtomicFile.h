// A file that replaces its target only when complete: written under a temporary name in the
// target's folder, created exclusively, and renamed over the target. A crash, a kill or a full
// disk leaves the old target or the new one, never a torn one; a link standing at the target is
// replaced, not followed. Every failure sets lastError().
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarvel::platform {

// Temporary names start with this text (a dot first, so that nothing mistakes a leftover for
// a file of its own: its name has no part before the first dot).
inline constexpr std::string_view kTemporaryNamePrefix = ".~quarvel-";

enum class Durability {
    flushed, // on the disk before the rename: survives a power cut (costs a device flush)
    cached   // in the system's cache: survives a crash or kill of the process
};

class AtomicFile {
public:
    // Creates the temporary file beside the target (a path text).
    explicit AtomicFile(std::string_view target);
    // Removes the temporary file unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Gives the new file these permission bits (as InputFile::permissions reports them) in place
    // of the defaults; its owner keeps reading and writing it. False on failure, after which
    // commit fails.
    bool setPermissions(unsigned permissions);
    // Gives the new file exactly these permission bits, owner's included (for a faithful copy).
    bool setExactPermissions(unsigned permissions);
    // Appends bytes; false on any error (a full disk included), after which commit fails.
    bool write(const void* data, std::size_t size);
    // Closes and renames over the target, flushing to disk first unless told otherwise. False on
    // any failure, leaving the target as it was and no temporary file behind.
    bool commit(Durability durability = Durability::flushed);

private:
    bool fail();
    void discard();

    std::string m_target;    // native
    std::string m_temporary; // native
    int m_fd = -1;
    bool m_failed = false;
};

} // namespace quarvel::platform
