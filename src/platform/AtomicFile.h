// A file that replaces its target only when complete: written as an unnamed file in the target's
// folder and linked into place at the end (over an existing target through a temporary name and a
// rename). A crash, a kill or a full disk leaves the old target or the new one, never a torn one
// and, where the file system has unnamed files, nothing else; a link standing at the target is
// replaced, not followed. Elsewhere the file is written under a temporary name, created
// exclusively. A large target that is replaced is freed off the caller's path once the
// AtomicFile goes. Every step that fails gives the error.
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/Descriptor.h"
#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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
    // Creates the new file beside the target (a path text).
    explicit AtomicFile(std::string_view target);
    // How much of the new file others may see before it is in place.
    enum class Exposure {
        asCreated,      // a temporary name where needed, with the default permissions
        noneUntilPlaced // for a target outside a store (a restored file), as told below
    };
    // Creates the new file in a folder opened already, to be named name (no '/') there. With
    // Exposure::noneUntilPlaced on POSIX nothing of it is readable by others before it is in
    // place, and a kill leaves the old target or the new one: an unnamed file replaces an existing
    // target by removing it and then being linked in (a kill between leaves no file at the
    // target). A temporary name, where the file system needs one, is created with mode 0000 and
    // keeps it until the file is in place, and such temporaries that killed writers of the running
    // user left in the folder are removed first. The caller sets the permissions (0600
    // otherwise). On Windows the temporary takes the folder's inherited list when it is made and
    // keeps the list the caller gives it (setAccessList) from then on: set before the first byte
    // is written, no one reads more of it than the finished file lets them, but those the list
    // lets in may read it while it is written.
    AtomicFile(ConfinedFolder folder, std::string_view name, Exposure exposure = Exposure::asCreated);
    // Told the name of each temporary before it is made in the folder, so that a record of it can
    // outlive a kill of the writer; a temporary is made only when it is done (an error: the file
    // fails with it). Never told where the file has no name until placed.
    using TemporaryNotice = std::function<Result<void>(std::string_view temporaryName)>;
    AtomicFile(ConfinedFolder folder, std::string_view name, Exposure exposure, TemporaryNotice notice);
    // Removes the temporary file unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Removes the temporary `name` of the folder that a killed writer left: only a name made as
    // temporaries are, standing for a regular file of the running user with no permission bits
    // (as Exposure::noneUntilPlaced makes them) and no other name. True when it was removed, false
    // when it is not there; the error when something else stands there (EEXIST) or it cannot be
    // removed.
    static Result<bool> removeLeftover(const ConfinedFolder& folder, std::string_view name);

    bool isOpen() const { return m_fd.valid(); }
    // Gives the new file these permission bits (as InputFile::permissions reports them) in place
    // of the defaults; its owner keeps reading and writing it. On failure commit fails too.
    Result<void> setPermissions(unsigned permissions);
    // Gives the new file exactly these permission bits, owner's included (for a faithful copy).
    Result<void> setExactPermissions(unsigned permissions);
    // Gives the new file an access list as InputFile::accessList reads one, at once (before what is
    // written next), its owner still reading and writing it. An empty list changes nothing (so
    // always on POSIX).
    Result<void> setAccessList(const std::string& list);
    // For a file of a store: where the system keeps an access list apart from the permission bits
    // (Windows), gives the new file at once one for the running user and the system's own
    // accounts alone, whatever its folder hands down; a folder's list does not keep others from
    // opening a file inside by its path there. Nothing on POSIX, where the store's folder does.
    Result<void> keepFromOthers();
    // Gives the new file this modification time (ns since 1970).
    Result<void> setModificationTime(std::int64_t modifiedNs);
    // Gives the new file this owner and group when the process may give files away (root);
    // elsewhere the file stays the caller's and this does nothing.
    Result<void> setOwnerWherePermitted(unsigned user, unsigned group);
    // True when the file system keeps a birth time for the new file apart from its modification time.
    bool hasBirthTime() const;
    // For a file that will be committed flushed: hands what is written to the disk every few MiB
    // while the writing goes on, so that the flush at commit has little left to wait for.
    void flushWhileWriting() { m_flushWhileWriting = true; }
    // For a folder whose stray files are tidied later (a quarantine store): an existing target is
    // swapped out by exchanging names and then removed, which spares the new file the write-back
    // that a rename over an existing file starts on some file systems. A kill between the two
    // leaves the older file under a temporary name.
    void replaceByExchange() { m_exchange = true; }
    // Keeps a record with the new file (FileRecord.h), in place with it at commit. ENOTSUP where
    // the file system keeps no record, E2BIG where it keeps none this large, or the system's
    // reason; the file itself can still be committed.
    Result<void> keepRecord(std::string_view record);
    // Appends bytes; the error on any failure (a full disk included), after which commit fails.
    Result<void> write(const void* data, std::size_t size);
    // Closes and renames over the target, flushing to disk first unless told otherwise. The error
    // on any failure, leaving the target as it was and no temporary file behind.
    Result<void> commit(Durability durability = Durability::flushed);

private:
    void create();
    Error fail(Error error);
    Error notOpen() const;
    void discard();
    Result<void> linkIntoPlace();
    int replaceTarget();
    void removeLeftovers() const;
    void startWriteBack();

    TemporaryNotice m_notice;
    std::optional<ConfinedFolder> m_folder;
    std::string m_name;      // the target's name in the folder
    std::string m_temporary; // the temporary name, when the file has one
    Descriptor m_fd;
    Error m_openError;     // why the new file could not be created (code 0 while it is open)
    Error m_failure;       // the first step that failed, for the steps after it
    Descriptor m_replaced; // the file the commit replaced, held until this object goes
    bool m_unnamed = false;
    bool m_failed = false;
    bool m_flushWhileWriting = false;
    bool m_exchange = false;
    bool m_removeFirst = false;
    unsigned m_deferredMode = 0600;    // for a temporary name under Exposure::noneUntilPlaced
    std::uint64_t m_written = 0;       // bytes written so far
    std::uint64_t m_writtenBackTo = 0; // write-back started for the bytes before this
};

} // namespace quarvel::platform
