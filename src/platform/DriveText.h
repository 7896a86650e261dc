// A path text as a caller gives it: drive form (C:\dir, C:/dir), or any other text, which names a
// native path as it stands (Drives.h). It is its own type so that it never passes for a native
// path: an operation converts it once, at its edge, with NativePath::of, and hands the NativePath
// on. The empty text names nothing: converting it fails with ENOENT.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace quarvel::platform {

class DriveText {
public:
    explicit DriveText(std::string text) : m_text(std::move(text)) {}
    explicit DriveText(std::string_view text) : m_text(text) {}
    explicit DriveText(const char* text) : m_text(text) {}

    const std::string& text() const { return m_text; }
    bool empty() const { return m_text.empty(); }

private:
    std::string m_text;
};

} // namespace quarvel::platform
