/*
 * Reads a command line from left to right with one index that only moves forward. The program name
 * is taken first by its own rule, then each turn of the main loop skips blanks and collects one
 * argument. The result holds at least the program name, which is empty for an empty line.
 */
#include "platform/win32/CommandLine.h"

namespace zrml::platform {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> splitCommandLine(std::string_view line)
{
    std::vector<std::string> args;
    std::size_t i = 0;

    // The program name: no escapes, a quote only groups.
    std::string program;
    if (i < line.size() && line[i] == '"') {
        const auto close = line.find('"', i + 1);
        program = std::string(line.substr(i + 1, close == std::string_view::npos ? close : close - i - 1));
        i = close == std::string_view::npos ? line.size() : close + 1;
    }
    while (i < line.size() && !isBlank(line[i]))
        program += line[i++];
    args.push_back(std::move(program));

    while (true) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || !isBlank(line[i]))) {
            if (line[i] == '\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++n;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    // An odd backslash is left over to escape the quote, so three of them and a
                    // quote give \" in the argument. After an even run the quote stays unread, and
                    // the next turn treats it as opening or closing a group.
                    if (n % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (line[i] == '"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += line[i++];
            }
        }
        // Pushed even when empty, so that "" counts as an argument.
        args.push_back(std::move(arg));
    }
    return args;
}

} // namespace zrml::platform
