// quarvel status CODE: the engine library's text for a status code of a scan result.
#include "Command.h"
#include "ExitStatus.h"
#include "quarvel/Quarvel.h"

#include <charconv>
#include <cstdio>

namespace quarvel::cli {
namespace {

constexpr std::string_view kHelp = "CODE is a status code as a scan result reports it (0 no virus, 1 virus "
                                   "found, other values errors).\n";

int runStatus(std::span<const std::string> args) {
    if (args.size() != 1) {
        std::fputs("quarvel status: expects one status code\n", stderr);
        return kExitError;
    }
    const std::string& text = args.front();
    int code = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    if (error != std::errc() || end != text.data() + text.size()) {
        std::fprintf(stderr, "quarvel status: '%s' is not a status code\n", text.c_str());
        return kExitError;
    }
    std::printf("%s\n", Quarvel::getErrorMsg(code));
    return kExitClean;
}

const CommandRegistration kStatus{
    {"status", "CODE", "Print the engine library's text for a status code", kHelp, &runStatus}};

} // namespace
} // namespace quarvel::cli
