/*
 * Runs the command named by the first argument and turns the outcome into an exit status. runCli
 * answers help and version requests itself; another word is looked up in the list from
 * allCommands, and the match gets the remaining arguments through execute. mainHelp walks the same
 * list, so a command added there appears in both dispatch and help. The objects are built anew on
 * each call, so they carry no state from one call to the next.
 */
#include "cli/Commands.h"

#include <memory>
#include <ostream>

#include "cli/ChangeCommand.h"
#include "cli/List.h"
#include "cli/Report.h"
#include "cli/Version.h"
#include "cli/Watch.h"

namespace zrml::cli {

std::vector<std::unique_ptr<Command>> allCommands()
{
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<List>());
    commands.push_back(std::make_unique<Remove>());
    commands.push_back(std::make_unique<Restore>());
    commands.push_back(std::make_unique<Report>());
    commands.push_back(std::make_unique<Watch>());
    return commands;
}

std::string mainHelp()
{
    std::string text = "Usage: zorvelt-rml-cli COMMAND [OPTIONS] PATH...\n"
                       "       zorvelt-rml-cli --help | --version\n"
                       "\n"
                       "Lists, neutralises and restores the required-modules list of DCS World\n"
                       "mission archives (.miz) through the 7-Zip console program.\n"
                       "\n"
                       "Commands:\n";
    // Pads names to nine columns: "list" gets five blanks, "report" three. A name of nine letters
    // would leave no gap, and a longer one would wrap the unsigned count and make the string
    // constructor throw.
    for (const auto& command : allCommands())
        text +=
            "  " + command->name() + std::string(9 - command->name().size(), ' ') + command->summary() + "\n";
    text += "\n"
            "PATH is a .miz file or a folder; a folder stands for every .miz below it\n"
            "(extension in any letter case), in sorted path order. Use '--' before\n"
            "paths that begin with '-'.\n"
            "\n"
            "Exit status: 0 every archive handled (changed or nothing to change),\n"
            "1 some archive failed (cancelled, 7-Zip failure, update failure),\n"
            "2 usage error.\n"
            "\n"
            "'zorvelt-rml-cli COMMAND --help' shows a command's options.\n";
    return text;
}

int runCli(const std::string& exeName, const std::vector<std::string>& args, std::ostream& out,
           std::ostream& err)
{
    // Only UsageError is caught, whether thrown here or from the command's execute; other
    // exceptions go on to the caller.
    try {
        if (args.empty())
            throw UsageError("no command given");
        const std::string& first = args.front();
        if (first == "help" || spelledAs(optionRow(OptionId::Help), first)) {
            out << mainHelp();
            return 0;
        }
        if (spelledAs(optionRow(OptionId::Version), first)) {
            out << kProgramName << ' ' << programVersion() << '\n';
            return 0;
        }
        // The loop keeps the temporary list alive, so the command still exists while execute runs.
        for (const auto& command : allCommands())
            if (command->name() == first)
                return command->execute({args.begin() + 1, args.end()}, exeName, out, err);
        throw UsageError(first.starts_with("-") ? "unknown option '" + first + "'"
                                                : "unknown command '" + first + "'");
    } catch (const UsageError& e) {
        err << exeName << ": " << e.what() << '\n' << "Try '" << exeName << " --help'.\n";
        return 2;
    }
}

} // namespace zrml::cli
