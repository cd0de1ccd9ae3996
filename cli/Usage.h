#pragma once
// The tool's options, kept once: one table from which the commands parse
// their arguments and make their help. The manual page and the user manual
// are checked against the same table by the tests.
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zrml::cli {

// Which part of the tool takes an option.
enum class OptionScope {
    Tool,    // before any command (--help, --version)
    All,     // every command
    Jobs,    // the commands that go through their archives once (all but watch)
    List,    // the list command
    Change,  // the commands that change archives (remove, restore, watch)
    OneShot, // remove and restore
    Report,  // the report command
    Watch,   // the watch command
    Hidden,  // every command, only as "--name=value", in no help: what a batch hands its child runs
};

// What an option sets (Command::parse).
enum class OptionId {
    All,
    Module,
    DryRun,
    ModulesFrom,
    Quiet,
    Level,
    Json,
    KeepBackups,
    Settle,
    Poll,
    Format,
    Jobs,
    Engine,
    SevenZip,
    Timeout,
    MaxMissionSize,
    Help,
    Version,
    BatchSlot,
    BatchChild,
};

struct OptionDoc {
    OptionId id;
    const char* name;      // the long spelling: "--module"
    const char* shortName; // "-h"; nullptr for none
    const char* value;     // the value's name in the help: "NAME"; nullptr for a switch
    const char* help;      // lower-case, lines split by '\n'
    OptionScope scope;
};

// Every option of the tool, in the order the help lists them. One option may
// stand more than once, for commands that describe it differently.
std::span<const OptionDoc> optionTable();

// As the help shows it: "--module NAME", "-h, --help".
std::string spelling(const OptionDoc& option);

// Whether arg is the option's name or short name, without a value.
bool spelledAs(const OptionDoc& option, std::string_view arg);

// The first row of the table for id.
const OptionDoc& optionRow(OptionId id);

// The option block of a command's help: one option a line (more for a long
// text), the texts in one column two places after the longest spelling.
// takes says which scopes the command takes.
std::string optionHelp(const std::function<bool(OptionScope)>& takes);

// The levels of --level: each one's 7-Zip switches and what it gives. What
// each costs and saves is measured by bench/bench.py, not kept here.
struct LevelDoc {
    int level;
    const char* gives; // what the level's switches do, lower-case
};
std::span<const LevelDoc> levelTable();
// The Levels block of the changing commands' help.
std::string levelHelp();

// "Usage: zorvelt-rml-cli <command> <synopsis>", wrapped before 80 columns
// between the synopsis' groups and indented under its first group.
std::string usageLine(const std::string& command, const std::string& synopsis);

} // namespace zrml::cli
