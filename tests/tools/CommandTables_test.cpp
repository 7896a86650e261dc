// Every command's option table against what the real binary prints and accepts: the usage line,
// the help text and the parser are all made from the one table.
#include "Arguments.h"
#include "CliProcess.h"
#include "Command.h"
#include "CommandHelp.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <stdexcept>

namespace quarvel::test {
namespace {

using cli::allCommands;
using cli::Arguments;
using cli::Command;
using ::testing::HasSubstr;
using ::testing::SizeIs;

TEST(CommandTables, HelpTextsAreMadeFromTheTables) {
    const auto commands = allCommands();
    ASSERT_THAT(commands, SizeIs(8));
    const auto program = runCli({"--help"});
    EXPECT_EQ(program.out, cli::programHelp());
    for (const Command* command : commands) {
        const std::string name(command->name);
        SCOPED_TRACE(name);
        const auto help = runCli({name, "--help"});
        EXPECT_EQ(help.exitStatus, 0);
        EXPECT_EQ(help.out, cli::commandHelp(*command));
        const std::string usage = cli::usageLine(*command);
        EXPECT_THAT(program.out, HasSubstr("\n  " + usage.substr(std::string("quarvel ").size()) + "\n"));
        for (const cli::Option& option : command->options) {
            std::string typed(option.name);
            if (!option.value.empty()) {
                typed += " " + std::string(option.value);
            }
            EXPECT_THAT(usage, HasSubstr("[" + typed + "]"));
            EXPECT_THAT(help.out, HasSubstr("\n  " + typed + "  ")) << "in the option list";
        }
        EXPECT_THAT(help.out, HasSubstr("\n  -h, --help  "));
    }
}

// Both forms of every option of every table, after and before an operand, give what was typed.
TEST(CommandTables, EveryOptionIsAcceptedInBothForms) {
    for (const Command* command : allCommands()) {
        for (const cli::Option& option : command->options) {
            const std::string name(option.name);
            SCOPED_TRACE(std::string(command->name) + " " + name);
            std::vector<std::vector<std::string>> forms;
            if (option.value.empty()) {
                forms = {{name}};
            } else {
                forms = {{name + "=v=w"}, {name, "v=w"}};
            }
            for (auto args : forms) {
                args.insert(args.begin(), command->minOperands > 0 ? 1 : 0, std::string("1"));
                const auto parsed = Arguments::parse(*command, args);
                ASSERT_TRUE(parsed);
                EXPECT_TRUE(parsed->has(option));
                EXPECT_EQ(parsed->value(option), option.value.empty() ? "" : "v=w");
                EXPECT_EQ(parsed->operands().size(), command->minOperands > 0 ? 1u : 0u);
            }
        }
    }
}

TEST(CommandTables, OperandsAfterTheEndOfOptionsAndDashesAreOperands) {
    const Command* isolate = cli::findCommand("isolate");
    ASSERT_NE(isolate, nullptr);
    const auto parsed =
        Arguments::parse(*isolate, std::vector<std::string>{"-", "--info", "-x", "-5", "--", "-evil.exe",
                                                            "--delete", "--help"});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->operands(), (std::vector<std::string>{"-", "-5", "-evil.exe", "--delete", "--help"}));
    const auto option = [&](std::string_view name) {
        return *std::ranges::find(isolate->options, name, &cli::Option::name);
    };
    EXPECT_EQ(parsed->value(option("--info")), "-x");
    EXPECT_FALSE(parsed->has(option("--delete")));
    EXPECT_FALSE(parsed->helpWanted());
}

// A lookup of an option that the command's table lacks is a fault of the command, not an
// option left out by the user: it throws rather than reading as absent.
TEST(CommandTables, AnOptionOfAnotherTableIsRefused) {
    const Command* isolate = cli::findCommand("isolate");
    const Command* list = cli::findCommand("list");
    ASSERT_NE(isolate, nullptr);
    ASSERT_NE(list, nullptr);
    const auto parsed = Arguments::parse(*list, std::vector<std::string>{"x"});
    ASSERT_TRUE(parsed);
    const cli::Option& info = isolate->options.front(); // --info, which list does not take
    ASSERT_EQ(info.name, "--info");
    EXPECT_THROW(static_cast<void>(parsed->has(info)), std::logic_error);
    EXPECT_THROW(static_cast<void>(parsed->value(info)), std::logic_error);
}

} // namespace
} // namespace quarvel::test
