/*
 * Builds the tool's help text from two constant tables, one of options and one of compression
 * levels. Lookups hand out views into these tables, while the help builders return fresh strings.
 * The option block measures the spellings first and prints second, so both passes must pick the
 * same rows. The usage line goes through a splitter that keeps bracketed parts whole, then wraps
 * between the pieces.
 */
#include "cli/Usage.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "cli/Version.h"
#include "sevenzip/UpdateLevel.h"

namespace zrml::cli {

namespace {

// The --json rows share id and spelling but not scope, so watch, which takes All, Change and
// Watch, lists only its own wording. A command taking two of those scopes would list the option
// twice. Long texts carry their own '\n', as optionHelp does no wrapping.
constexpr OptionDoc kOptions[] = {
    {OptionId::All, "--all", nullptr, nullptr, "pick every entry", OptionScope::Change},
    {OptionId::Module, "--module", nullptr, "NAME",
     "pick the entries of this module (repeat for more; also\n--module=NAME); names are compared exactly",
     OptionScope::Change},
    {OptionId::DryRun, "--dry-run", nullptr, nullptr,
     "report what would change and change nothing: no backup,\nno working folder, the archive keeps its "
     "bytes and "
     "time",
     OptionScope::OneShot},
    {OptionId::ModulesFrom, "--modules-from", nullptr, "FILE",
     "pick the entries of the modules named in FILE, one a line\n(blank lines and '#' comments aside); joins "
     "--module",
     OptionScope::Change},
    {OptionId::Quiet, "--quiet", nullptr, nullptr,
     "print no log on standard output (--json still prints\nthe JSON)", OptionScope::Change},
    {OptionId::Level, "--level", nullptr, "N",
     "the update's compression level, 0 to 9: zlib's for the\nbuilt-in engine (default 6: the archive "
     "keeps its size),\n7-Zip's switches for 7-Zip (default: 7-Zip's own, as the\nwindow); see Levels",
     OptionScope::Change},
    {OptionId::Json, "--json", nullptr, nullptr, "print one JSON document instead of text",
     OptionScope::List},
    {OptionId::KeepBackups, "--keep-backups", nullptr, "N",
     "keep the newest N backups of each archive made with this\noption, remove its older ones (never another "
     "file)",
     OptionScope::Change},
    {OptionId::Json, "--json", nullptr, nullptr, "print one JSON document instead of the log",
     OptionScope::OneShot},
    {OptionId::Json, "--json", nullptr, nullptr,
     "print one JSON object a line for every run instead of\nthe log", OptionScope::Watch},
    {OptionId::Settle, "--settle", nullptr, "SECONDS",
     "act on a written archive once it has stayed the same this\nlong (default: 2; 0.1 to 600, decimals "
     "allowed)",
     OptionScope::Watch},
    {OptionId::Poll, "--poll", nullptr, "SECONDS",
     "look at the archives every SECONDS (1 to 3600) instead of\ntaking the system's events (default: only "
     "where it\ngives none, every 10 s)",
     OptionScope::Watch},
    {OptionId::Format, "--format", nullptr, "FORMAT", "table (the default), csv or json",
     OptionScope::Report},
    {OptionId::Jobs, "--jobs", nullptr, "N",
     "archives handled at once, each in a child run (default:\none per core)", OptionScope::Jobs},
    {OptionId::Engine, "--engine", nullptr, "NAME",
     "what reads and writes the archives: builtin (the default)\nor 7zip, the window's way",
     OptionScope::All},
    {OptionId::SevenZip, "--7z", nullptr, "EXE",
     "the 7-Zip console program (default: the registry entry);\nimplies --engine 7zip", OptionScope::All},
    {OptionId::Timeout, "--timeout", nullptr, "SECONDS",
     "stop a 7-Zip run after this long and count it as\nfailed (default: 600)", OptionScope::All},
    {OptionId::MaxMissionSize, "--max-mission-size", nullptr, "SIZE",
     "refuse an archive whose mission is larger: bytes, or with\nK, M or G (default: 1G)", OptionScope::All},
    {OptionId::Help, "--help", "-h", nullptr, "show this help", OptionScope::All},
    {OptionId::Version, "--version", "-V", nullptr, "show the version", OptionScope::Tool},
    {OptionId::BatchSlot, "--batch-slot", nullptr, "N", "", OptionScope::Hidden},
    {OptionId::BatchChild, "--batch-child", nullptr, "NAME", "", OptionScope::Hidden},
};

// What each level gives; docs/benchmarks.md has what each costs and saves.
constexpr LevelDoc kLevels[] = {
    {0, "stored: no compression, the fastest"},
    {1, "7-Zip's fastest level"},
    {2, "the fastest level with 64 fast bytes"},
    {3, "the fastest level with 128 fast bytes"},
    {4, "the fastest level with 258 fast bytes"},
    {5, "7-Zip's default, as the window"},
    {6, "the default with 64 fast bytes"},
    {7, "the default with 128 fast bytes"},
    {8, "7-Zip's maximum level with 128 fast bytes"},
    {9, "7-Zip's ultra level: the smallest, the slowest"},
};

// The synopsis' top-level groups: words, "[...]" and "(...)" kept whole.
std::vector<std::string> groups(const std::string& synopsis)
{
    // A space splits only at depth 0: "[--module NAME]... ARCHIVE" gives "[--module NAME]..." and
    // "ARCHIVE". Brackets must balance, since a depth left off 0 glues what follows into one
    // group.
    std::vector<std::string> out;
    std::string current;
    int depth = 0;
    for (char c : synopsis) {
        if (c == ' ' && depth == 0) {
            // Repeated spaces would otherwise give empty groups.
            if (!current.empty())
                out.push_back(current);
            current.clear();
            continue;
        }
        depth += (c == '[' || c == '(') ? 1 : (c == ']' || c == ')') ? -1 : 0;
        current += c;
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

} // namespace

std::span<const OptionDoc> optionTable()
{
    return kOptions;
}

std::string spelling(const OptionDoc& option)
{
    std::string text = option.shortName ? std::string(option.shortName) + ", " : std::string();
    text += option.name;
    if (option.value)
        text += std::string(" ") + option.value;
    return text;
}

bool spelledAs(const OptionDoc& option, std::string_view arg)
{
    // The match is exact, so "--module=NAME" does not match "--module". The null test comes first
    // because comparing a string_view with a null pointer is undefined.
    return arg == option.name || (option.shortName && arg == option.shortName);
}

const OptionDoc& optionRow(OptionId id)
{
    // The result is dereferenced unchecked, so each OptionId needs a row in the table. For Json
    // this gives the list command's row, whose help and scope differ from the later ones.
    return *std::find_if(std::begin(kOptions), std::end(kOptions),
                         [id](const OptionDoc& o) { return o.id == id; });
}

std::string optionHelp(const std::function<bool(OptionScope)>& takes)
{
    // Hidden is ruled out before takes is asked, so even a callback that accepts every scope
    // cannot show those rows.
    const auto applies = [&](const OptionDoc& o) { return o.scope != OptionScope::Hidden && takes(o.scope); };
    std::size_t width = 0;
    for (const OptionDoc& o : kOptions)
        if (applies(o))
            width = std::max(width, spelling(o).size());
    // Two places before the spelling and two after the widest one: with "--module NAME" (13) as
    // the widest, texts and their continuation lines start after 17 characters.
    const std::string indent(2 + width + 2, ' ');
    std::string text;
    for (const OptionDoc& o : kOptions) {
        if (!applies(o))
            continue;
        const std::string shown = spelling(o);
        // The padding is unsigned and cannot wrap, since width was measured over these same rows;
        // "-h, --help" (10) under a width of 13 gets 5 spaces.
        text += "  " + shown + std::string(width - shown.size() + 2, ' ');
        for (const char* c = o.help; *c; ++c)
            text += *c == '\n' ? "\n" + indent : std::string(1, *c);
        text += '\n';
    }
    return text;
}

std::span<const LevelDoc> levelTable()
{
    return kLevels;
}

std::string levelHelp()
{
    std::string text = "Levels (--level N): the built-in engine's zlib level (default 6), or with\n"
                       "--engine 7zip these 7-Zip switches for the update; lower levels run\n"
                       "faster, higher ones pack smaller:\n";
    for (const LevelDoc& l : kLevels) {
        std::string switches;
        // Named so that it outlives the loop: before C++23, a range-for over value() of the
        // temporary could walk a destroyed list.
        const auto levelSwitches = updateLevelSwitches(l.level);
        for (const std::string& s : levelSwitches.value())
            switches += (switches.empty() ? "" : " ") + s;
        // snprintf cuts at 95 characters, and the newline would be the first to go, so a longer
        // level text may need a larger buffer. Switches beyond 16 characters are not cut but push
        // the text right.
        char line[96];
        std::snprintf(line, sizeof line, "  %d  %-16s %s\n", l.level, switches.c_str(), l.gives);
        text += line;
    }
    return text + "Without --level, 7-Zip's update passes no switch: its default, the window's.\n";
}

std::string usageLine(const std::string& command, const std::string& synopsis)
{
    const std::string head = std::string("Usage: ") + kProgramName + " " + command + " ";
    std::string text = head;
    std::size_t column = head.size();
    bool first = true;
    for (const std::string& group : groups(synopsis)) {
        // Lines stay within 79 characters: at column 60 a group of 18 still fits (60 + 1 + 18 =
        // 79), one of 19 moves down. The first group on a line is not checked, so an overlong one
        // runs past the edge whole.
        if (!first && column + 1 + group.size() >= 80) {
            text += '\n';
            text.append(head.size(), ' ');
            column = head.size();
            // Also drops the separating space, which would shift the group one place right of the
            // indent.
            first = true;
        }
        if (!first) {
            text += ' ';
            ++column;
        }
        text += group;
        column += group.size();
        first = false;
    }
    return text + "\n";
}

} // namespace zrml::cli
