// A native path as converting a text gave it, or the error the conversion gave instead. An
// operation converts its text once and hands this to the walks and queries that take it, which
// then fail with that error as they would have on converting the text themselves.
#pragma once

#include "platform/DriveText.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quarvel::platform {

class NativePath {
public:
    explicit NativePath(std::string path) : m_path(std::move(path)) {}
    // No path: what converting the text failed with (ENOENT, EINVAL).
    static NativePath failed(int error) {
        NativePath none;
        none.m_error = error;
        return none;
    }
    // toNativePath of the text, its error kept.
    static NativePath of(std::string_view text);
    // The same for a drive text, whose empty text fails with ENOENT (DriveText.h).
    static NativePath of(const DriveText& text);

    explicit operator bool() const { return m_path.has_value(); }
    const std::string& operator*() const { return *m_path; }
    const std::string* operator->() const { return &*m_path; }
    int error() const { return m_error; }

private:
    NativePath() = default;
    std::optional<std::string> m_path;
    int m_error = 0;
};

} // namespace quarvel::platform
