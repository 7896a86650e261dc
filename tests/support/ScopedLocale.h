// The process's C locale for the life of the object, then the one there was.
//
//   quarvel::test::ScopedLocale utf8("C.UTF-8");
//   ASSERT_TRUE(utf8.ok());
//   quarvel::test::ScopedLocale kept; // only puts back what code under test changes
#pragma once

#include <clocale>
#include <string>

namespace quarvel::test {

class ScopedLocale {
public:
    ScopedLocale() : m_previous(std::setlocale(LC_ALL, nullptr)) {}
    explicit ScopedLocale(const char* name) : ScopedLocale() {
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // The locale asked for is the process's now.
    bool ok() const { return m_ok; }

private:
    std::string m_previous;
    bool m_ok = true;
};

} // namespace quarvel::test
