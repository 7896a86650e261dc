// Sets an environment variable for the life of the object, then puts back what was there.
//
//   quarvel::test::ScopedEnv drives("QUARVEL_DRIVES", "T=" + dir.native());
#pragma once

#include <optional>
#include <string>

namespace quarvel::test {

class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

} // namespace quarvel::test
