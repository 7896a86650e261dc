/*
 * Cuts path texts at their separators by plain string search. The host executable functions ask
 * the platform for the module name and take the separator from its form, while the others work on
 * what the caller passes.
 */
#include "util/PathHelpers.h"

#include "platform/Drives.h"
#include "platform/Module.h"

namespace quarvel::util {
namespace {

char separatorOf(const std::string& name) {
    return platform::isDriveForm(name) ? '\\' : '/';
}

std::string afterLastSeparator(const std::string& text) {
    const auto at = text.rfind(separatorOf(text));
    return at == std::string::npos ? text : text.substr(at + 1);
}

std::string beforeLastSeparator(const std::string& text) {
    const auto at = text.rfind(separatorOf(text));
    return at == std::string::npos ? text : text.substr(0, at);
}

} // namespace

char hostExecutableSeparator() {
    return separatorOf(platform::moduleFileName(platform::kHostExecutable));
}

std::string hostExecutableFileName() {
    return afterLastSeparator(platform::moduleFileName(platform::kHostExecutable));
}

std::string hostExecutableDirectory() {
    return beforeLastSeparator(platform::moduleFileName(platform::kHostExecutable));
}

std::string hostExecutableBaseName() {
    const std::string name = hostExecutableFileName();
    // Without a dot rfind gives npos and substr keeps the whole name; app.1.exe gives app.1.
    return name.substr(0, name.rfind('.'));
}

std::string driveLetter(const std::string& path) {
    // The first colon decides: ab:c has it at index 2 and gives an empty text.
    return path.find(':') == 1 ? path.substr(0, 1) : std::string();
}

std::string fileNamePart(const std::string& path, const std::string& separator, bool keepExtension) {
    const auto at = path.rfind(separator);
    if (at == std::string::npos) {
        return {};
    }
    // The separator may be longer than one character, so its whole length is skipped.
    std::string name = path.substr(at + separator.size());
    if (!keepExtension) {
        // Cuts at the first dot, unlike hostExecutableBaseName: a.tar.gz becomes a, and .profile
        // becomes empty.
        name = name.substr(0, name.find('.'));
    }
    return name;
}

std::string directoryPart(const std::string& path, const std::string& separator) {
    const auto at = path.rfind(separator);
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

} // namespace quarvel::util
