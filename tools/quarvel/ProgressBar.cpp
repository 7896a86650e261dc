#include "ProgressBar.h"

#include "Console.h"

#include <algorithm>
#include <string>

namespace quarvel::cli {
namespace {

constexpr int kBarWidth = 24;
constexpr auto kRedrawInterval = std::chrono::milliseconds(50);

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The end of a path that fits in `room` bytes, cut at a character boundary, with "..." in front
// when cut. Control characters become '?' so a strange name cannot break the line.
std::string tailOf(const std::string& path, std::size_t room) {
    std::string shown = path;
    std::ranges::replace_if(
        shown, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, '?');
    if (shown.size() <= room) {
        return shown;
    }
    if (room <= 3) {
        return std::string(room, '.');
    }
    std::size_t start = shown.size() - (room - 3);
    while (start < shown.size() && isContinuationByte(shown[start])) {
        ++start;
    }
    return "..." + shown.substr(start);
}

} // namespace

std::string ProgressBar::render(long index, long total, const std::string& path, int columns) {
    const long filled =
        total > 0 ? std::clamp(index * kBarWidth / total, 0L, static_cast<long>(kBarWidth)) : 0;
    std::string text = "[";
    text.append(static_cast<std::size_t>(filled), '#');
    text.append(static_cast<std::size_t>(kBarWidth - filled), '-');
    text.append("] ").append(std::to_string(index)).append("/").append(std::to_string(total)).append(" ");
    // One column spare so the cursor never wraps onto a new line.
    const auto width = static_cast<std::size_t>(std::max(columns - 1, 0));
    if (text.size() >= width) {
        return text.substr(0, width);
    }
    return text + tailOf(path, width - text.size());
}

void ProgressBar::result(const ScanResult& result) {
    if (result.total <= 0) {
        return; // single files have no bar
    }
    Console& console = Console::instance();
    if (!console.interactive()) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastDraw < kRedrawInterval && result.index != result.total && result.index != 1) {
        return;
    }
    m_lastDraw = now;
    console.status(render(result.index, result.total, result.path, console.columns()));
}

void ProgressBar::finished(const ScanTotals&) {
    // The session clears the status line before any observer writes its summary.
}

} // namespace quarvel::cli
