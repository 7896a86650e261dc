/*
 * Makes folders, links, owners, modes and signals for the fixtures with POSIX calls and
 * std::filesystem. Nothing is stored here between calls; what lasts is the process's own
 * environment and SIGINT handler. A test that interrupts itself calls takeInterruptsAgain first,
 * since interruptProcess sends a real SIGINT.
 */
#include "support/SystemCalls.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quarvel::test {

std::filesystem::path makeFreshFolder(const std::filesystem::path& parent) {
    std::string pattern = (parent / "quarvel-test.XXXXXX").string();
    // mkdtemp writes the name it chose over the six X's, so pattern holds the real path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    return pattern;
}

void setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

char testDriveLetter(int n) {
    // The letters A to Y are used in turn: 0 gives A, 24 gives Y and 25 gives A again.
    return static_cast<char>('A' + n % 25); // Z stays "/"
}

std::filesystem::path freshDriveFolder(char letter, const std::filesystem::path& root) {
    const std::filesystem::path folder = root / std::string(1, letter);
    std::filesystem::create_directories(folder);
    return folder;
}

bool setModificationTime(const std::filesystem::path& file, std::int64_t seconds, long nanoseconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                               {static_cast<time_t>(seconds), nanoseconds}};
    return ::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

std::uint32_t folderAttributesReported(const std::filesystem::path&, std::uint32_t recorded) {
    return recorded | 0x10;
}

bool folderAccessIsOwnersAlone(const std::filesystem::path& folder) {
    struct stat status {};
    // The mask takes in the set-id and sticky bits, so 01700 fails just as 0750 does.
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 07777) == 0700;
}

void makeFileOwnerOnly(const std::filesystem::path& file) {
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

bool fileReadableByOthers(const std::filesystem::path& file) {
    using std::filesystem::perms;
    return (std::filesystem::status(file).permissions() & (perms::group_read | perms::others_read)) !=
           perms::none;
}

bool storeFileReadableByOthers(const std::filesystem::path& file) {
    using std::filesystem::perms;
    const auto folder = std::filesystem::status(file.parent_path()).permissions();
    // Reaching a file needs the search bit on its folder: 0700 gives false even for a file of mode
    // 0644, while 0711 with 0644 gives true.
    return (folder & (perms::group_exec | perms::others_exec)) != perms::none && fileReadableByOthers(file);
}

void openFolderToEveryone(const std::filesystem::path& folder) {
    std::filesystem::permissions(folder, std::filesystem::perms::all);
}

bool giveToAnotherOwner(const std::filesystem::path& folder) {
    constexpr uid_t other = 4242;
    return ::geteuid() == 0 && ::chown(folder.c_str(), other, other) == 0;
}

bool makeFolderLink(const std::filesystem::path& target, const std::filesystem::path& link,
                    bool anotherOwner) {
    constexpr uid_t other = 4242;
    std::error_code error;
    std::filesystem::create_directory_symlink(target, link, error);
    // lchown changes the link and not the folder behind it. When it is refused the result is
    // false, although the link was made.
    return !error && (!anotherOwner || (::geteuid() == 0 && ::lchown(link.c_str(), other, other) == 0));
}

void takeInterruptsAgain() {
    struct sigaction action {};
    // An empty handler rather than SIG_DFL, under which the first SIGINT would end the process.
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

bool interruptProcess() {
    return ::kill(::getpid(), SIGINT) == 0;
}

} // namespace quarvel::test
