#include "util/PathHelpers.h"

#include "platform/Module.h"

namespace quarvel::util {
namespace {

std::string afterLastBackslash(const std::string& text) {
    const auto at = text.rfind('\\');
    return at == std::string::npos ? text : text.substr(at + 1);
}

std::string beforeLastBackslash(const std::string& text) {
    const auto at = text.rfind('\\');
    return at == std::string::npos ? text : text.substr(0, at);
}

} // namespace

std::string hostExecutableFileName() {
    return afterLastBackslash(platform::moduleFileName(platform::kHostExecutable));
}

std::string hostExecutableDirectory() {
    return beforeLastBackslash(platform::moduleFileName(platform::kHostExecutable));
}

std::string hostExecutableBaseName() {
    const std::string name = hostExecutableFileName();
    return name.substr(0, name.rfind('.'));
}

std::string driveLetter(const std::string& path) {
    return path.find(':') == 1 ? path.substr(0, 1) : std::string();
}

std::string fileNamePart(const std::string& path, const std::string& separator, bool keepExtension) {
    const auto at = path.rfind(separator);
    if (at == std::string::npos) {
        return {};
    }
    std::string name = path.substr(at + separator.size());
    if (!keepExtension) {
        name = name.substr(0, name.find('.'));
    }
    return name;
}

std::string directoryPart(const std::string& path, const std::string& separator) {
    const auto at = path.rfind(separator);
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

} // namespace quarvel::util
