/*
 * Checks how one command line string is split into a program name and arguments, with each table
 * row pairing a line with its expected list.
 */
#include <gtest/gtest.h>

#include "platform/win32/CommandLine.h"

namespace zrml {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, SplitsByTheWindowsRules)
{
    const struct {
        std::string line;
        Args args;
    } cases[] = {
        {"\"/opt/7 Zip/7z.exe\" e -y -- \"my mission.miz\"",
         {"/opt/7 Zip/7z.exe", "e", "-y", "--", "my mission.miz"}},
        {"\"C:\\Program Files\\7-Zip\\7z.exe\" a", {"C:\\Program Files\\7-Zip\\7z.exe", "a"}},
        {"7zz  \t a\tb ", {"7zz", "a", "b"}},
        {"p \"\"", {"p", ""}},
        {"p a\"b c\"d", {"p", "ab cd"}},
        {"p \"a\"\"b\"", {"p", "a\"b"}},
        {"p a\\\\b \\\"q \"c\\\\\" \"d\\\\\\\"\"", {"p", "a\\\\b", "\"q", "c\\", "d\\\""}},
        {"p \"open to the end", {"p", "open to the end"}},
        {" e -y", {"", "e", "-y"}}, // no program: a blank comes first
        {"", {""}},
        // The program name knows no escapes.
        {"\"C:\\dir\\\" x", {"C:\\dir\\", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(platform::splitCommandLine(c.line), c.args);
    }
}

} // namespace
} // namespace zrml
