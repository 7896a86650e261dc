/*
 * Runs the command-line program as a child on pipes or a pseudo-terminal and gathers what it
 * prints. The constructor forks and keeps the parent's ends in m_out and m_err; pump moves ready
 * bytes into m_outText and m_errText and closes a descriptor at its end of stream, so a negative
 * one means nothing more will come. The waits for a line or a text loop around pump until a
 * deadline, and finish drains both streams, reaps the child and builds the result. Once m_exited
 * is set, the process id is no longer signalled or waited for.
 */
#include "CliProcess.h"

#include "ReachableCopy.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarvel::test {
namespace {

// The pointers lead into the strings themselves, so texts must not change while they are in use.
// The closing null is what execve needs to find the end.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        // Marking it closed makes a second call do nothing, and tells the reading loops to leave
        // this stream out.
        fd = -1;
    }
}

// Appends what one read gives; false at the end of the stream (EIO is a terminal's end).
bool readSome(int fd, std::string& into) {
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal came before any byte was read; this is not the end of the stream.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        into.append(buffer, static_cast<std::size_t>(got));
        return true;
    }
}

} // namespace

CliOptions onTerminal() {
    CliOptions options;
    options.terminal = true;
    return options;
}
CliOptions errOnTerminal() {
    CliOptions options;
    options.errTerminal = true;
    return options;
}
CliOptions withEnv(std::string entry) {
    CliOptions options;
    options.env.push_back(std::move(entry));
    return options;
}
CliOptions inFolder(std::string folder) {
    CliOptions options;
    options.workingFolder = std::move(folder);
    return options;
}
CliOptions asUser(uid_t user) {
    CliOptions options;
    options.user = user;
    return options;
}
CliOptions withPipeCapacity(int bytes) {
    CliOptions options;
    options.pipeCapacity = bytes;
    return options;
}

std::string cliPath() {
    return QUARVEL_CLI;
}

CliProcess::CliProcess(std::vector<std::string> args, CliOptions options) {
    if (options.user) {
        // The build tree may be out of that user's reach.
        m_copy = std::make_unique<ReachableCopy>();
        // Added at the end, so the copy's entries win over the same names given in options.
        options.env.insert(options.env.end(), m_copy->env().begin(), m_copy->env().end());
    }
    args.insert(args.begin(), m_copy ? m_copy->binary() : cliPath());
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        env.emplace_back(*entry);
    }
    for (const std::string& name : options.unset) {
        // The equals sign keeps "HOME" from also removing "HOME_DIR". Removal runs before the
        // additions below, so a name both unset and given ends up set.
        std::erase_if(env, [&name](const std::string& kept) { return kept.starts_with(name + "="); });
    }
    for (const std::string& entry : options.env) {
        // Keeps the equals sign: "A=1" gives "A=", which drops an inherited "A=0" but not "AB=0".
        // Entries must have the form NAME=value.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(env, [&name](const std::string& kept) { return kept.starts_with(name); });
        env.push_back(entry);
    }
    // Taken only when both lists are final, since adding an entry could move the strings, and
    // before the fork, since the child must not allocate memory.
    auto argv = pointersTo(args);
    auto envp = pointersTo(env);

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    int terminal = -1;
    int terminalChild = -1;
    if (options.terminal || options.errTerminal) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 100;
        if (::openpty(&terminal, &terminalChild, nullptr, nullptr, &size) != 0) {
            throw std::runtime_error("openpty failed");
        }
        ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
        ::fcntl(terminalChild, F_SETFD, FD_CLOEXEC);
    }
    // Close-on-exec keeps other programs started meanwhile from holding a write end, which would
    // hold back the end of the stream. The child's dup2 copies do not carry the flag and so
    // survive execve.
    if (options.errTerminal && ::pipe2(outPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (!options.terminal && !options.errTerminal) {
        if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        // The kernel may round the size up; waitForFullOutPipe reads the real capacity back.
        if (options.pipeCapacity) {
            ::fcntl(outPipe[1], F_SETPIPE_SZ, *options.pipeCapacity);
        }
    }

    m_pid = ::fork();
    if (m_pid < 0) {
        throw std::runtime_error("fork failed");
    }
    // In the terminal modes setsid has to come before TIOCSCTTY, because only a session leader
    // without a controlling terminal can take one.
    if (m_pid == 0) {
        // Only calls that are safe after fork from here on.
        if (options.terminal) {
            ::setsid();
            ::ioctl(terminalChild, TIOCSCTTY, 0);
            ::dup2(terminalChild, STDIN_FILENO);
            ::dup2(terminalChild, STDOUT_FILENO);
            ::dup2(terminalChild, STDERR_FILENO);
        } else if (options.errTerminal) {
            ::setsid();
            ::ioctl(terminalChild, TIOCSCTTY, 0);
            // Input from here ends at once, so a program that reads it does not wait.
            const int devNull = ::open("/dev/null", O_RDONLY);
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(outPipe[1], STDOUT_FILENO);
            ::dup2(terminalChild, STDERR_FILENO);
        } else {
            const int devNull = ::open("/dev/null", O_RDONLY);
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(outPipe[1], STDOUT_FILENO);
            ::dup2(errPipe[1], STDERR_FILENO);
        }
        // An ignored signal stays ignored across execve, so the program starts in that state.
        if (options.interruptIgnored) {
            ::signal(SIGINT, SIG_IGN);
        }
        // Done before the change of user, so the folder is entered with the caller's rights.
        // Status 126 marks a failed setup and 127 a failed execve.
        if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0) {
            ::_exit(126);
        }
        if (options.user) {
            const gid_t group = *options.user;
            // Groups go first: once the user id is given up, the process may no longer change
            // them. Setting the saved ids as well leaves no way back. The group takes the same
            // number as the user.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 ||
                ::setresuid(*options.user, *options.user, *options.user) != 0) {
                ::_exit(126);
            }
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // The parent must close its copies of the child's ends, or reading would not reach the end of
    // the stream. With the full terminal, error text arrives through m_out together with the
    // output.
    if (options.terminal) {
        ::close(terminalChild);
        m_out = terminal;
    } else if (options.errTerminal) {
        ::close(terminalChild);
        ::close(outPipe[1]);
        m_out = outPipe[0];
        m_err = terminal;
    } else {
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        m_out = outPipe[0];
        m_err = errPipe[0];
    }
}

CliProcess::~CliProcess() {
    // A child not yet reaped is killed and waited for, so neither a running program nor a zombie
    // is left. After reaping, the id may belong to another process.
    if (!m_exited && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    closeFd(m_out);
    closeFd(m_err);
}

bool CliProcess::pump(std::chrono::milliseconds timeout, bool readOut) {
    pollfd fds[2];
    nfds_t count = 0;
    for (const int fd : {readOut ? m_out : -1, m_err}) {
        if (fd >= 0) {
            fds[count++] = {fd, POLLIN, 0};
        }
    }
    // False means only that no stream is left to read. A timeout or a failed poll returns true, so
    // callers keep their own deadline.
    if (count == 0) {
        return false;
    }
    const int ready = ::poll(fds, count, static_cast<int>(timeout.count()));
    if (ready <= 0) {
        return true;
    }
    for (nfds_t i = 0; i < count; ++i) {
        // A hang-up counts as ready even without data: the read then finds the end and the
        // descriptor is closed.
        if (fds[i].revents == 0) {
            continue;
        }
        const bool isOut = fds[i].fd == m_out;
        if (!readSome(fds[i].fd, isOut ? m_outText : m_errText)) {
            closeFd(isOut ? m_out : m_err);
        }
    }
    return true;
}

std::optional<std::string> CliProcess::nextOutLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // m_outTaken marks what was handed out, and the text itself is kept for finish. With
        // "a\nb\n" the first call gives "a" and moves the mark to 2, the next gives "b". A last
        // line without a newline is not returned.
        const auto end = m_outText.find('\n', m_outTaken);
        if (end != std::string::npos) {
            std::string line = m_outText.substr(m_outTaken, end - m_outTaken);
            m_outTaken = end + 1;
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Checked after the search, so a line already gathered is returned even with a timeout of
        // zero.
        if (left.count() <= 0 || m_out < 0 || !pump(left)) {
            return std::nullopt;
        }
    }
}

bool CliProcess::waitForErr(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Searches all error text since the start, so a text that came before the call matches at
    // once.
    while (m_errText.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The output is left unread, so a child held up by a full output pipe stays held up.
        if (left.count() <= 0 || m_err < 0 || !pump(left, false)) {
            return false;
        }
    }
    return true;
}

bool CliProcess::waitForFullOutPipe(std::size_t room, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const int capacity = ::fcntl(m_out, F_GETPIPE_SZ);
    while (std::chrono::steady_clock::now() < deadline) {
        int pending = 0;
        // With a capacity of 65536 and 65000 bytes unread, 536 are free, which is full enough for
        // a room of 1000. Nothing is read here, as that would make space. On a terminal the
        // capacity is not positive and the wait runs out.
        if (capacity > 0 && ::ioctl(m_out, FIONREAD, &pending) == 0 &&
            static_cast<std::size_t>(capacity - pending) < room) {
            return true;
        }
        ::usleep(1000);
    }
    return false;
}

void CliProcess::signal(int number) {
    if (!m_exited) {
        ::kill(m_pid, number);
    }
}

bool CliProcess::waitForExitWithoutReadingOut(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_exited) {
        if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
            m_exited = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Error text is still read, or a child blocked on a full error pipe would not exit. The 10
        // ms poll also serves as the pause between looks.
        if (m_err >= 0) {
            pollfd fd{m_err, POLLIN, 0};
            if (::poll(&fd, 1, 10) > 0 && !readSome(m_err, m_errText)) {
                closeFd(m_err);
            }
        } else {
            ::usleep(10000);
        }
    }
    return true;
}

CliResult CliProcess::finish(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Read to the end before waiting, because a child blocked on a full pipe cannot exit.
    while (m_out >= 0 || m_err >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pump(left);
    }
    CliResult result;
    // A stream still open means the time ran out, even if the child itself is gone and a process
    // it started holds the pipe.
    const bool outOfTime = m_out >= 0 || m_err >= 0;
    if (!m_exited) {
        if (outOfTime) {
            ::kill(m_pid, SIGKILL);
        }
        ::waitpid(m_pid, &m_status, 0);
        m_exited = true;
    }
    // After a timeout or a death by signal, exitStatus keeps its initial value.
    if (!outOfTime && WIFEXITED(m_status)) {
        result.exitStatus = WEXITSTATUS(m_status);
    }
    result.out = m_outText;
    result.err = m_errText;
    return result;
}

CliResult runCli(std::vector<std::string> args, CliOptions options) {
    CliProcess process(std::move(args), std::move(options));
    return process.finish();
}

} // namespace quarvel::test
