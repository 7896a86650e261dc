/*
 * Answers a mistyped option or command with a fixed line of advice, found by exact comparison in a
 * small constant table.
 */
#include "HabitHints.h"

#include <array>

namespace quarvel::cli {
namespace {

struct Habit {
    std::string_view option;
    std::string_view hint;
};

// One table serves both options and command names. The views point at string literals, so they
// stay valid for the whole run.
constexpr std::array kHabits{
    Habit{"-r", "quarvel scan goes into folders by itself; no -r is needed"},
    Habit{"-R", "quarvel scan goes into folders by itself; no -r is needed"},
    Habit{"--recursive", "quarvel scan goes into folders by itself; no --recursive is needed"},
    Habit{"-d", "quarvel scan takes a signature folder as --database DIR"},
    // Commands of quarvel itself, as other tools name them.
    Habit{"unisolate", "to put a quarantined file back: quarvel restore PATH"},
    Habit{"unquarantine", "to put a quarantined file back: quarvel restore PATH"},
    Habit{"delete", "to delete quarantined files for good: quarvel purge PATH"},
    Habit{"remove", "to delete quarantined files for good: quarvel purge PATH"},
    Habit{"rm", "to delete quarantined files for good: quarvel purge PATH"},
};

} // namespace

std::optional<std::string> habitHint(std::string_view command, std::string_view option) {
    // An empty command means the word was typed to quarvel itself; it passes here together with
    // "scan".
    if (!command.empty() && command != "scan") {
        return std::nullopt; // -d of another command is not about signatures
    }
    // The match is on the whole text, so a joined form such as "-rd" gets no hint.
    for (const Habit& habit : kHabits) {
        if (habit.option == option) {
            return std::string(habit.hint);
        }
    }
    return std::nullopt;
}

} // namespace quarvel::cli
