/*
 * Looks up an option in a small fixed table and returns a copy of its hint, but only for the scan
 * command or when no command is named.
 */
#include "HabitHints.h"

#include <array>

namespace quarvel::cli {
namespace {

struct Habit {
    std::string_view option;
    std::string_view hint;
};

constexpr std::array kHabits{
    Habit{"-r", "quarvel scan goes into folders by itself; no -r is needed"},
    Habit{"-R", "quarvel scan goes into folders by itself; no -r is needed"},
    Habit{"--recursive", "quarvel scan goes into folders by itself; no --recursive is needed"},
    Habit{"-d", "quarvel scan takes a signature folder as --database DIR"},
};

} // namespace

std::optional<std::string> habitHint(std::string_view command, std::string_view option) {
    if (!command.empty() && command != "scan") {
        return std::nullopt; // -d of another command is not about signatures
    }
    for (const Habit& habit : kHabits) {
        // The whole option must match, letter case included, so -r combined with other letters
        // gets no hint.
        if (habit.option == option) {
            return std::string(habit.hint);
        }
    }
    return std::nullopt;
}

} // namespace quarvel::cli
