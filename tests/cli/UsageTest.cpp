#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>

#include "cli/Command.h"
#include "cli/Commands.h"
#include "cli/Usage.h"
#include "sevenzip/UpdateLevel.h"
#include "tests/support/TestSupport.h"

namespace zrml::cli {
namespace {

std::string sourceFile(const std::string& name)
{
    const char* root = std::getenv("ZRML_SOURCE_DIR");
    return test::readBytes(std::filesystem::path(root ? root : ".") / name);
}

// Runs of blanks as one blank.
std::string squeezed(const std::string& text)
{
    return std::regex_replace(text, std::regex("[ \t]+"), " ");
}

// A manual-page line as it reads: fonts off, "\-" a dash; the arguments of a
// font macro joined as it shows them (.B with blanks, .BI and .BR without).
std::string plainRoff(std::string line)
{
    line = std::regex_replace(line, std::regex(R"(\\f[BIR])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    if (line.size() > 1 && line[0] == '.' && line[1] == 'B') {
        const bool alternating = line[2] != ' ';
        std::string out;
        std::string rest = line.substr(line.find(' ') + 1);
        static const std::regex arg(R"re("([^"]*)"|(\S+))re");
        for (auto it = std::sregex_iterator(rest.begin(), rest.end(), arg); it != std::sregex_iterator();
             ++it)
            out += (out.empty() || alternating ? "" : " ") +
                   ((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
        return out;
    }
    return line;
}

// The plain lines of one section of the manual page.
std::vector<std::string> manSection(const std::string& page, const std::string& name)
{
    std::vector<std::string> lines;
    std::istringstream in(page);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH ")) {
            inside = line == ".SH " + name;
            continue;
        }
        if (inside)
            lines.push_back(plainRoff(line));
    }
    return lines;
}

TEST(Usage, ManualPageAndUserManualAgreeWithTheToolsOwnTable)
{
    const std::string page = sourceFile("cli/zorvelt-rml-cli.1");
    const std::string userManual = squeezed(sourceFile("docs/manual.md"));

    // Every option of the table is in the manual page's list, and nothing else.
    std::set<std::string> table, manual;
    for (const OptionDoc& o : optionTable())
        if (o.scope != OptionScope::Hidden)
            table.insert(spelling(o));
    const auto options = manSection(page, "OPTIONS");
    for (std::size_t i = 0; i + 1 < options.size(); ++i)
        if (options[i] == ".TP")
            manual.insert(options[i + 1]);
    EXPECT_EQ(manual, table);
    for (const std::string& spelling : table) {
        const std::string longName = spelling.substr(spelling.find("--"));
        EXPECT_NE(userManual.find(longName), std::string::npos) << spelling << " is not in docs/manual.md";
    }

    // Every command's synopsis stands in both, as its help gives it.
    std::string synopsisSection;
    for (const std::string& line : manSection(page, "SYNOPSIS"))
        synopsisSection += line == ".br" ? "\n" : line + " ";
    for (const auto& command : allCommands()) {
        const std::string line = "zorvelt-rml-cli " + command->name() + " " + command->synopsis();
        EXPECT_NE(squeezed(synopsisSection).find(line), std::string::npos) << line;
        EXPECT_NE(userManual.find(line), std::string::npos) << line;
        EXPECT_NE(squeezed(command->help()).find(command->synopsis().substr(0, 20)), std::string::npos);
        // The synopsis names the options the command takes, and only those.
        std::set<std::string> taken, inSynopsis;
        for (const OptionDoc& o : optionTable()) {
            if (command->takes(o.scope)) {
                EXPECT_NE(command->help().find("  " + spelling(o) + "  "), std::string::npos)
                    << command->name() << ": " << spelling(o);
                if (o.id != OptionId::Help)
                    taken.insert(o.name);
            }
        }
        static const std::regex longName("--[a-z0-9-]+");
        const std::string synopsis = command->synopsis();
        for (auto it = std::sregex_iterator(synopsis.begin(), synopsis.end(), longName);
             it != std::sregex_iterator(); ++it)
            inSynopsis.insert(it->str());
        EXPECT_EQ(inSynopsis, taken) << command->name();
    }

    // Every level is a row of the page's table as the help gives it.
    const auto levels = manSection(page, "LEVELS");
    for (const LevelDoc& l : levelTable()) {
        std::string switches;
        const auto levelSwitches = updateLevelSwitches(l.level);
        for (const std::string& s : levelSwitches.value())
            switches += (switches.empty() ? "" : " ") + s;
        const std::string row = std::to_string(l.level) + "\t" + switches + "\t" + l.gives;
        EXPECT_NE(std::find(levels.begin(), levels.end(), row), levels.end()) << row;
        EXPECT_NE(levelHelp().find(l.gives), std::string::npos) << l.gives;
    }

    // The page names the program's version.
    EXPECT_NE(page.find("\"Zorvelt RML " ZRML_PROJECT_VERSION "\""), std::string::npos);
}

TEST(Usage, LongUsageLinesWrapUnderTheFirstGroup)
{
    EXPECT_EQ(usageLine("list", "[--json] [--7z EXE] PATH..."),
              "Usage: zorvelt-rml-cli list [--json] [--7z EXE] PATH...\n");
    EXPECT_EQ(
        usageLine("remove", "(--all | --module NAME...) [--dry-run] [--json] [--quiet] [--7z EXE] PATH..."),
        "Usage: zorvelt-rml-cli remove (--all | --module NAME...) [--dry-run] [--json]\n"
        "                              [--quiet] [--7z EXE] PATH...\n");
}

} // namespace
} // namespace zrml::cli
