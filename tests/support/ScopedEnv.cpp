/*
 * Saves a variable's value, changes it, and restores it on destruction.
 */
#include "support/ScopedEnv.h"

#include "support/SystemCalls.h"

#include <cstdlib>

namespace quarvel::test {

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : m_name(std::move(name)) {
    if (const char* previous = std::getenv(m_name.c_str())) {
        // Copied, because changing the environment can invalidate getenv's pointer. An unset
        // variable leaves this empty, so the destructor removes it again.
        m_previous = previous;
    }
    set(value);
}

ScopedEnv::~ScopedEnv() {
    set(m_previous);
}

void ScopedEnv::set(const std::optional<std::string>& value) const {
    setEnvironmentVariable(m_name, value);
}

} // namespace quarvel::test
