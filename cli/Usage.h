#pragma once
// The tool's usage text, kept once: the options of every command in one
// table, from which each command's help is made. The manual page and the
// README are checked against the same table by the tests.
#include <functional>
#include <span>
#include <string>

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
};

struct OptionDoc {
    const char* spelling; // as the help shows it: "--module NAME"
    const char* help;     // lower-case, lines split by '\n'
    OptionScope scope;
};

// Every option of the tool, in the order the help lists them.
std::span<const OptionDoc> optionTable();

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
