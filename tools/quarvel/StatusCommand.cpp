// quarvel status CODE: the text for a status code of a scan result.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "JsonText.h"
#include "quarvel/Quarvel.h"

#include <charconv>
#include <clamav.h>

namespace quarvel::cli {
namespace {

constexpr std::string_view kNotes =
    "CODE is a status code as a scan result reports it: 0 no virus, 1 virus found, -1 the\n"
    "signature databases are not loaded, -2 the folder scan was stopped, other values\n"
    "errors of the engine library.\n"
    "Exit status: 0 the code is known, 2 otherwise (bad usage, or a code that no one reports).\n";

// The library's own codes, which the engine library does not know.
const char* ownText(int code) {
    // A null result means the code is not one of the library's own; runStatus() then turns to the
    // engine library's range.
    switch (code) {
    case -1:
        return "the signature databases are not loaded";
    case -2:
        return "the folder scan was stopped";
    default:
        return nullptr;
    }
}

constexpr Option kJson{"--json", "", "one JSON object: status (code, text, known)"};
constexpr Option kOptions[] = {kJson};

// Without --json the text goes to the normal output and an unknown code to the error output. With
// --json both cases give a record, and "known" tells them apart. The exit status is the same
// either way.
int runStatus(const Arguments& args) {
    const std::string& text = args.operands().front();
    int code = 0;
    // from_chars skips no blanks and takes no leading '+', but accepts a minus sign, which -1 and
    // -2 need. It stops quietly at the first character that does not fit, so "12abc" would pass as
    // 12 without the test of the end pointer. A number too big for int is reported through the
    // error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    if (error != std::errc() || end != text.data() + text.size()) {
        Console::instance().err("quarvel status: '" + text + "' is not a status code");
        return kExitError;
    }
    const char* own = ownText(code);
    // CL_ELAST_ERROR marks the end of the engine's codes and is no status itself, so the upper
    // bound is exclusive. The library's own negative codes lie below CL_CLEAN and are known only
    // through ownText().
    const bool known = own != nullptr || (code >= CL_CLEAN && code < CL_ELAST_ERROR);
    if (args.has(kJson)) {
        Json object{{"type", "status"}, {"code", code}, {"known", known}};
        // An unknown code gets no "text" member, so a reader of the record must look at "known"
        // first.
        if (known) {
            object["text"] = own != nullptr ? own : Quarvel::getErrorMsg(code);
        }
        printJsonLine(object);
    } else if (!known) {
        Console::instance().err("quarvel status: " + text + " is not a status code that a scan reports");
    } else {
        Console::instance().out(own != nullptr ? own : Quarvel::getErrorMsg(code));
    }
    return known ? kExitClean : kExitError;
}

// runStatus() takes the first operand without testing for an empty list, so the minimum of one
// must stay.
const CommandRegistration kStatus{{.name = "status",
                                   .summary = "Print the text for a status code of a scan result",
                                   .options = kOptions,
                                   .operand = "CODE",
                                   .minOperands = 1,
                                   .maxOperands = 1,
                                   .notes = kNotes,
                                   .run = &runStatus}};

} // namespace
} // namespace quarvel::cli
