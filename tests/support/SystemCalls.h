// The few calls of the fixture kit that differ between systems; posix/ and win32/ implement them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quarvel::test {

// A new empty folder with a name of its own inside parent (an absolute path); throws
// std::system_error when it cannot be made.
std::filesystem::path makeFreshFolder(const std::filesystem::path& parent);
// Sets the process's environment variable (nothing: removes it).
void setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value);
// Gives a file the modification (and access) time, seconds and nanoseconds since 1970; false
// when the system refuses.
// The drive letter of the n-th drive a test maps (a drive table entry here; on Windows one of the
// drives D: to P: that scripts/test-windows.sh maps for the run, taken in turn).
char testDriveLetter(int n);
// A new empty folder that the drive letter stands for: a folder under root with a drive table,
// the drive's own root (emptied) where the system has the drives.
std::filesystem::path freshDriveFolder(char letter, const std::filesystem::path& root);
bool setModificationTime(const std::filesystem::path& file, std::int64_t seconds, long nanoseconds = 0);
// What the attribute query reports for the folder once its attributes were set to `recorded`:
// those with the directory bit. Under Wine a folder keeps hidden and system alone (read-only and
// archive are not kept for a folder there), and a name that starts with '.' reads as hidden when
// neither is kept.
std::uint32_t folderAttributesReported(const std::filesystem::path& folder, std::uint32_t recorded);
// Whether the folder is the running user's and only that user may use it, as the system reads
// it: owned by the effective user with mode 0700 here; on Windows owned by the process token's
// user, with a protected access list whose every entry allows that user, SYSTEM or the
// Administrators (under Wine, which keeps no protected flag, the flag aside).
bool folderAccessIsOwnersAlone(const std::filesystem::path& folder);
// Makes a file its owner's alone: mode 0600 here; on Windows a protected access list of one entry
// for the running user.
void makeFileOwnerOnly(const std::filesystem::path& file);
// Whether anyone but the file's owner (and, on Windows, the system's own accounts) may read it: a
// group or other read bit here; on Windows an entry of its access list that allows another account.
bool fileReadableByOthers(const std::filesystem::path& file);
// Whether anyone but the running user (and, on Windows, the system's own accounts) may open a
// file of a store by its path for reading: here only when its folder lets them through (a store's
// mode 0700 does not) and its bits let them read it; on Windows, where a path is not checked folder
// by folder, when the file's own access list lets them read it.
bool storeFileReadableByOthers(const std::filesystem::path& file);
// Lets everyone do everything in the folder: mode 0777 here; on Windows an access list that lets
// Everyone in beside the owner and takes what the parent hands down.
void openFolderToEveryone(const std::filesystem::path& folder);
// Gives the folder to an owner other than the running user, where a test can: a bare uid here,
// as root; under Wine (run as root) the folder's Unix owner, which Wine reads as another account.
// False where no other owner can be had (not root, or Windows without a second account).
bool giveToAnotherOwner(const std::filesystem::path& folder);
// Makes a link to a folder, of another owner when asked (as giveToAnotherOwner gives one; under
// Wine a Unix link, made by a Unix program). False where that cannot be done.
bool makeFolderLink(const std::filesystem::path& target, const std::filesystem::path& link,
                    bool anotherOwner);
// Lets Ctrl-C reach the process again where it was started with it ignored (a background job's
// SIGINT here; the inherited Ctrl-C switch on Windows), so a listener can be tested: SIGINT gets a
// handler that does nothing.
void takeInterruptsAgain();
// Interrupts the process as Ctrl-C does: SIGINT to the process here, a Ctrl-C event on its console
// on Windows. False when that cannot be done (on Windows: no console, as under Wine without a
// terminal).
bool interruptProcess();

} // namespace quarvel::test
