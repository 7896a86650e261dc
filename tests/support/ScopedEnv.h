// Sets (or removes) an environment variable for the life of the object, then puts back what
// was there.
//
//   quarvel::test::ScopedEnv drives("QUARVEL_DRIVES", "T=" + dir.native());
//   quarvel::test::ScopedEnv noDrives("QUARVEL_DRIVES", std::nullopt); // unset until the scope ends
#pragma once

#include <optional>
#include <string>

namespace quarvel::test {

class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // Gives the variable another value (nothing: unset) until the scope ends.
    void set(const std::optional<std::string>& value) const;
    // What the variable held before the scope began.
    const std::optional<std::string>& previous() const { return m_previous; }

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

} // namespace quarvel::test
