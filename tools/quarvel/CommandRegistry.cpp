// The list behind CommandRegistration; filled before main runs.
#include "Command.h"

#include <algorithm>
#include <deque>

namespace quarvel::cli {
namespace {

// Function-local, so registrations from other files' static objects find it constructed.
// A deque keeps the addresses handed out stable.
std::deque<Command>& registry() {
    static std::deque<Command> commands;
    return commands;
}

} // namespace

CommandRegistration::CommandRegistration(Command command) {
    registry().push_back(command);
}

std::vector<const Command*> allCommands() {
    std::vector<const Command*> result;
    for (const auto& command : registry()) {
        result.push_back(&command);
    }
    std::ranges::sort(result, {}, &Command::name);
    return result;
}

const Command* findCommand(std::string_view name) {
    const auto& commands = registry();
    const auto found = std::ranges::find(commands, name, &Command::name);
    return found == commands.end() ? nullptr : &*found;
}

} // namespace quarvel::cli
