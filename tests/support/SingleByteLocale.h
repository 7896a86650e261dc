// A single-byte locale, ISO-8859-1, built for the process with localedef into a temporary
// LOCPATH: in it the C library counts bytes such as 0xE9 (é) as letters, and case folding maps
// them to other bytes above 127. Library code must read drive letters and option texts the same
// way in it as in "C".
//
//   const auto locale = quarvel::test::singleByteLocale();
//   if (!locale) GTEST_SKIP() << "...";
//   // LOCPATH is set: setlocale(LC_ALL, locale->c_str()), or LC_ALL=<name> for a child or init
#pragma once

#include <optional>
#include <string>

namespace quarvel::test {

// The locale's name, built on first use (LOCPATH names its folder from then on); nothing when
// localedef or its sources are missing.
const std::optional<std::string>& singleByteLocale();

// The LOCPATH the locale was built into (empty before singleByteLocale succeeded).
std::string singleByteLocalePath();

// Makes the locale the process's own (setlocale LC_ALL and the LC_ALL variable) for the life of
// the object, then "C" and no LC_ALL again. active() is false when it could not be set.
class ScopedSingleByteLocale {
public:
    ScopedSingleByteLocale();
    ~ScopedSingleByteLocale();
    ScopedSingleByteLocale(const ScopedSingleByteLocale&) = delete;
    ScopedSingleByteLocale& operator=(const ScopedSingleByteLocale&) = delete;

    bool active() const { return m_active; }

private:
    bool m_active = false;
};

} // namespace quarvel::test
