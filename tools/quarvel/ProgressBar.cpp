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

std::string ProgressBar::renderListing(const std::string& folder, int columns) {
    const std::string text = "listing ";
    const auto width = static_cast<std::size_t>(std::max(columns - 1, 0));
    if (text.size() + 3 >= width) {
        return text.substr(0, width);
    }
    return text + tailOf(folder, width - text.size() - 3) + "...";
}

void ProgressBar::starting(const std::string& path, bool folder) {
    m_fresh = true;
    Console& console = Console::instance();
    if (folder && console.showsStatus()) {
        console.status(renderListing(path, console.columns()));
    }
}

void ProgressBar::result(const ScanResult& result) {
    // A single file counts as one; a folder's results run from its first to its total.
    const bool single = result.total <= 0;
    const long index = m_before + (single ? 1 : result.index);
    const long total = m_before + (single ? 1 : result.total);
    if (single || result.index >= result.total || result.verdict == Verdict::Stopped) {
        m_before = total;
    }
    Console& console = Console::instance();
    if (!console.showsStatus()) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastDraw < kRedrawInterval && index != total && !m_fresh) {
        return;
    }
    m_fresh = false;
    m_lastDraw = now;
    console.status(render(index, total, result.path, console.columns()));
}

void ProgressBar::finished(const ScanTotals&) {
    // The session clears the status line before any observer writes its summary.
}

} // namespace quarvel::cli
