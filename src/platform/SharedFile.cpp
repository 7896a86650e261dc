// What both systems' shared files do alike: their lifetime. Opening, sizes and writes are each
// system's own (posix/, win32/).
#include "platform/SharedFile.h"

#include <utility>

namespace quarvel::platform {

SharedFile::~SharedFile() {
    static_cast<void>(close());
}

SharedFile::SharedFile(SharedFile&& other) noexcept
    : m_stream(std::exchange(other.m_stream, nullptr)), m_cookie(std::exchange(other.m_cookie, nullptr)),
      m_buffer(std::move(other.m_buffer)) {}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
    if (this != &other) {
        static_cast<void>(close());
        m_stream = std::exchange(other.m_stream, nullptr);
        m_cookie = std::exchange(other.m_cookie, nullptr);
        m_buffer = std::move(other.m_buffer);
    }
    return *this;
}

} // namespace quarvel::platform
