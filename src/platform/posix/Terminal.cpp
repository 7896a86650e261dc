/*
 * Queries and writes the standard streams through their descriptors, not through stdio. Text
 * written here therefore overtakes whatever stdio still buffers for the same stream.
 */
#include "platform/Terminal.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quarvel::platform {
namespace {

int descriptorOf(StandardStream stream) {
    return stream == StandardStream::output ? STDOUT_FILENO : STDERR_FILENO;
}

} // namespace

bool isTerminal(StandardStream stream) {
    return ::isatty(descriptorOf(stream)) == 1;
}

std::optional<int> terminalColumns(StandardStream stream) {
    winsize size{};
    // A terminal whose size was never set reports 0 columns, which counts as unknown, like a
    // failed query.
    if (::ioctl(descriptorOf(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return std::nullopt;
}

void writeUnbuffered(StandardStream stream, std::string_view text) {
    const int fd = descriptorOf(stream);
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        // A write may take only part of the text, so the loop goes on with the rest; an error
        // other than EINTR drops it silently.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace quarvel::platform
