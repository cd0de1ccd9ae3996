#include "cli/Usage.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/Version.h"
#include "sevenzip/UpdateLevel.h"

namespace zrml::cli {

namespace {

constexpr OptionDoc kOptions[] = {
    {"--all", "pick every entry", OptionScope::Change},
    {"--module NAME",
     "pick the entries of this module (repeat for more; also\n--module=NAME); names are compared exactly",
     OptionScope::Change},
    {"--dry-run",
     "report what would change and change nothing: no backup,\nno working folder, the archive keeps its "
     "bytes and "
     "time",
     OptionScope::Change},
    {"--quiet", "print nothing on standard output", OptionScope::Change},
    {"--level N",
     "the update's compression level, 0 to 9: zlib's for the\nbuilt-in engine (default 6: the archive "
     "keeps its size),\n7-Zip's switches for 7-Zip (default: 7-Zip's own, as the\nwindow); see Levels",
     OptionScope::Change},
    {"--json", "print one JSON document instead of text", OptionScope::List},
    {"--json", "print one JSON document instead of the log", OptionScope::Change},
    {"--jobs N", "archives handled at once, each in a child run (default:\none per core)", OptionScope::All},
    {"--engine NAME", "what reads and writes the archives: builtin (the default)\nor 7zip, the window's way",
     OptionScope::All},
    {"--7z EXE", "the 7-Zip console program (default: the registry entry);\nimplies --engine 7zip",
     OptionScope::All},
    {"--timeout SECONDS", "stop a 7-Zip run after this long and count it as\nfailed (default: 600)",
     OptionScope::All},
    {"-h, --help", "show this help", OptionScope::All},
    {"-V, --version", "show the version", OptionScope::Tool},
};

// bench/bench.py --levels 100 (15 cores, 7-Zip 26.02): the default run took
// 10.7 s (with level 5, the same switch) and gave 5.30 MB there.
constexpr LevelDoc kLevels[] = {
    {0, "0.07x", "+1828%"}, {1, "0.12x", "+20.5%"}, {2, "0.12x", "+8.4%"},  {3, "0.13x", "+6.8%"},
    {4, "0.13x", "+6.7%"},  {5, "1x", "0%"},        {6, "1.41x", "-18.7%"}, {7, "2.01x", "-23.2%"},
    {8, "2.56x", "-23.2%"}, {9, "3.57x", "-23.2%"},
};

bool applies(const OptionDoc& option, bool changesArchives)
{
    return option.scope == OptionScope::All ||
           option.scope == (changesArchives ? OptionScope::Change : OptionScope::List);
}

// The synopsis' top-level groups: words, "[...]" and "(...)" kept whole.
std::vector<std::string> groups(const std::string& synopsis)
{
    std::vector<std::string> out;
    std::string current;
    int depth = 0;
    for (char c : synopsis) {
        if (c == ' ' && depth == 0) {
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

std::string optionHelp(bool changesArchives)
{
    std::size_t width = 0;
    for (const OptionDoc& o : kOptions)
        if (applies(o, changesArchives))
            width = std::max(width, std::string(o.spelling).size());
    const std::string indent(2 + width + 2, ' ');
    std::string text;
    for (const OptionDoc& o : kOptions) {
        if (!applies(o, changesArchives))
            continue;
        const std::string spelling = o.spelling;
        text += "  " + spelling + std::string(width - spelling.size() + 2, ' ');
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
    std::string text = "Levels (--level N): 7-Zip's switches, and the time of a whole run and the\n"
                       "archive's size against the default, on a 100 MB mission text:\n";
    for (const LevelDoc& l : kLevels) {
        std::string switches;
        const auto levelSwitches = updateLevelSwitches(l.level);
        for (const std::string& s : levelSwitches.value())
            switches += (switches.empty() ? "" : " ") + s;
        char line[96];
        std::snprintf(line, sizeof line, "  %d  %-16s %7s  %7s\n", l.level, switches.c_str(), l.seconds,
                      l.size);
        text += line;
    }
    return text + "Without --level the update passes no switch: 7-Zip's default, the window's.\n";
}

std::string usageLine(const std::string& command, const std::string& synopsis)
{
    const std::string head = std::string("Usage: ") + kProgramName + " " + command + " ";
    std::string text = head;
    std::size_t column = head.size();
    bool first = true;
    for (const std::string& group : groups(synopsis)) {
        if (!first && column + 1 + group.size() >= 80) {
            text += '\n';
            text.append(head.size(), ' ');
            column = head.size();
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
