// The desktop programs' one argument: none or one file, made absolute as a
// drop names its file, and a one-line usage error for anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/Arguments.h"

namespace zrml::desktop {
namespace {

namespace fs = std::filesystem;

// The lists carry no program name. Both result fields are compared each time: a good list must
// leave error empty, a bad one must leave archive empty.
TEST(ArchiveArgument, NoneOrOneFileIsTakenAnythingElseIsAOneLineUsageError)
{
    const fs::path cwd = fs::current_path();
    const std::string absolute = (cwd / "m" / "a.miz").string();
    // Names beyond ASCII, as Open with and a drop on the program hand them
    // over: the UTF-8 bytes come back as they were, never encoded twice.
#ifdef _WIN32
    const std::string sep = "\\";
#else
    const std::string sep = "/";
#endif
    // A hex escape swallows every hex digit after it, so the literal is split before "bung";
    // unsplit, the b would be read as part of \x9c.
    const std::string wide = "\xd0\x9c\xd0\xb8\xd1\x81\xd1\x81\xd0\xb8\xd1\x8f \xe2\x80\x93 \xc3\x9c"
                             "bung \xf0\x9f\x9a\x80.miz";
    const std::string wideFolder = "DCS Missionen \xc3\x9c"
                                   "bung";
    // Joined as plain strings, because on Windows fs::path would read these narrow bytes in the
    // system's code page, which need not be UTF-8.
    const std::string wideAbsolute = cwd.string() + sep + wideFolder + sep + wide;
    struct Good {
        std::vector<std::string> args;
        std::string archive;
    };
    // A leading "--" ends the options and is dropped, so "-odd.miz" after it becomes a file in the
    // working directory. The extension does not matter here: notes.txt is taken too.
    for (const Good& c : std::vector<Good>{
             {{}, ""},
             {{"--"}, ""},
             {{absolute}, absolute},
             {{"a.MIZ"}, (cwd / "a.MIZ").string()},
             {{"notes.txt"}, (cwd / "notes.txt").string()},
             {{"--", "-odd.miz"}, (cwd / "-odd.miz").string()},
             {{wide}, cwd.string() + sep + wide},
             {{wideFolder + sep + wide}, wideAbsolute},
             {{wideAbsolute}, wideAbsolute},
         }) {
        const auto got = parseProgramArguments(c.args);
        EXPECT_EQ(got.error, "") << testing::PrintToString(c.args);
        EXPECT_EQ(got.archive, c.archive) << testing::PrintToString(c.args);
    }

    struct Bad {
        std::vector<std::string> args;
        std::string error;
    };
    const std::string usage = " (usage: zorvelt-rml [FILE.miz])";
    // "a.miz" followed by "--help" is counted as two files rather than answered with the help,
    // while a leading "--" is left out of the count.
    for (const Bad& c : std::vector<Bad>{
             {{"-x"}, "zorvelt-rml: unknown option '-x'" + usage},
             {{"--helpme"}, "zorvelt-rml: unknown option '--helpme'" + usage},
             {{"a.miz", "--help"}, "zorvelt-rml: one file at most, got 2" + usage},
             {{"-odd.miz"}, "zorvelt-rml: unknown option '-odd.miz'" + usage},
             {{"a.miz", "b.miz"}, "zorvelt-rml: one file at most, got 2" + usage},
             {{"--", "a.miz", "b.miz"}, "zorvelt-rml: one file at most, got 2" + usage},
             {{""}, "zorvelt-rml: empty file name" + usage},
             {{"-"}, "zorvelt-rml: standard input cannot be a mission file" + usage},
         }) {
        const auto got = parseProgramArguments(c.args);
        EXPECT_EQ(got.error, c.error) << testing::PrintToString(c.args);
        EXPECT_EQ(got.archive, "");
    }
}

TEST(ArchiveArgument, HelpAndVersionAreAnsweredAndTheToolkitsOptionsLeftToIt)
{
    EXPECT_EQ(parseProgramArguments({"--help"}).answer, programHelp());
    EXPECT_EQ(parseProgramArguments({"-h"}).answer, programHelp());
    // With a start of 0, rfind can match only at the very beginning, so this checks a prefix and
    // leaves the rest of the text free.
    EXPECT_EQ(programHelp().rfind("Usage: zorvelt-rml [FILE.miz]\n", 0), 0u);
    EXPECT_EQ(parseProgramArguments({"--version"}, [] { return std::string("1.2.3.4"); }).answer,
              "zorvelt-rml 1.2.3.4\n");
    // After "--" it is a file's name.
    EXPECT_EQ(parseProgramArguments({"--", "--help"}).answer, "");

    // An option that needs a value takes the next argument with it, so "-platform", "offscreen"
    // both go, while "--platform=offscreen" is one argument and "-reverse" takes none.
    // "-reverse=1" gives a flag a value, so it is not recognised and stays.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> left;
    } cases[] = {
        {{"-platform", "offscreen", "a.miz"}, {"a.miz"}},
        {{"--platform=offscreen", "-style", "Fusion", "-reverse", "a.miz"}, {"a.miz"}},
        {{"-stylesheet=x.qss", "--widgetcount", "--bogus"}, {"--bogus"}},
        {{"-display", ":1", "-geometry", "10x10", "a.miz", "b.miz"}, {"a.miz", "b.miz"}},
        // Nothing after "--" is an option, Qt's or ours.
        {{"--", "-platform", "x"}, {"--", "-platform", "x"}},
        {{"-reverse=1"}, {"-reverse=1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutToolkitOptions(c.args), c.left) << testing::PrintToString(c.args);
}

} // namespace
} // namespace zrml::desktop
