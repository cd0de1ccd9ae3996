#include "cli/Usage.h"

#include <algorithm>
#include <vector>

#include "cli/Version.h"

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
    {"--json", "print one JSON document instead of text", OptionScope::List},
    {"--json", "print one JSON document instead of the log", OptionScope::Change},
    {"--7z EXE", "the 7-Zip console program (default: the registry entry)", OptionScope::All},
    {"--timeout SECONDS", "stop a 7-Zip run after this long and count it as\nfailed (default: 600)",
     OptionScope::All},
    {"-h, --help", "show this help", OptionScope::All},
    {"-V, --version", "show the version", OptionScope::Tool},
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

std::string usageLine(const std::string& command, const std::string& synopsis)
{
    const std::string head = std::string("Usage: ") + kProgramName + " " + command + " ";
    std::string text = head;
    std::size_t column = head.size();
    bool first = true;
    for (const std::string& group : groups(synopsis)) {
        if (!first && column + 1 + group.size() >= 80) {
            text += "\n" + std::string(head.size(), ' ');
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
