/*
 * Builds an ISO-8859-1 locale once per process with localedef and lends it to tests. The accessors
 * share one static result, and the scoped class switches the C locale and LC_ALL to it.
 */
#include "support/SingleByteLocale.h"

#include "support/SystemCalls.h"
#include "support/TempDir.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <memory>

namespace quarvel::test {
namespace {

constexpr const char* kName = "en_US.ISO-8859-1";

struct Built {
    std::unique_ptr<TempDir> folder;
    std::optional<std::string> name;
};

Built build() {
    Built built;
    built.folder = std::make_unique<TempDir>();
    const std::string command =
        "localedef -i en_US -f ISO-8859-1 '" + built.folder->native() + "/" + kName + "' >/dev/null 2>&1";
    (void)std::system(command.c_str()); // warnings give a non-zero status; setlocale decides
    // Must precede setlocale, which searches LOCPATH for the new locale.
    setEnvironmentVariable("LOCPATH", built.folder->native());
    // Copied, since the next setlocale call may overwrite the returned string.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, kName) != nullptr) {
        // Only a locale in which é is a letter shows anything.
        if (std::isalpha(0xE9) != 0) {
            built.name = kName;
        }
    }
    std::setlocale(LC_ALL, before.c_str());
    return built;
}

const Built& built() {
    // Built on the first call only, and a failure is remembered too, not retried. The static also
    // keeps the temporary folder until the process exits.
    static const Built once = build();
    return once;
}

} // namespace

const std::optional<std::string>& singleByteLocale() {
    return built().name;
}

std::string singleByteLocalePath() {
    return built().name ? built().folder->native() : std::string();
}

ScopedSingleByteLocale::ScopedSingleByteLocale() {
    // Without a built locale nothing is set and m_active stays false, so a test can skip itself.
    if (const auto& name = singleByteLocale()) {
        setEnvironmentVariable("LC_ALL", *name);
        m_active = std::setlocale(LC_ALL, name->c_str()) != nullptr;
    }
}

ScopedSingleByteLocale::~ScopedSingleByteLocale() {
    std::setlocale(LC_ALL, "C");
    setEnvironmentVariable("LC_ALL", std::nullopt);
}

} // namespace quarvel::test
