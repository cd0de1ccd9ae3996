#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/win32/CommandLine.h"
#include "sevenzip/Run7Zip.h"
#include "tests/sevenzip/StandIns.h"

namespace zrml {
namespace {

using test::TempDir;
namespace fs = std::filesystem;
using Args = std::vector<std::string>;

TEST(Run7Zip, ArgumentTextsSplitBackIntoTheirPartsOnWindows)
{
    // Every name a Windows folder can hold comes back whole from the text.
    const std::string exe = "\"C:\\Program Files\\7-Zip\\7z.exe\"";
    for (const std::string name : {"my_test_mission.miz", "-odd.miz", "@list.miz", "a  b.miz", "it's.miz",
                                   "$(x).miz", "back\\slash.miz", "*?.miz"}) {
        SCOPED_TRACE(name);
        for (const SevenZipArgs& args :
             {extractionArgs(name), updateArgs(name), updateArgs(name, {"-mx=1", "-mfb=128"})}) {
            Args whole{sevenZipProgram(exe)};
            whole.insert(whole.end(), args.parts.begin(), args.parts.end());
            EXPECT_EQ(platform::splitCommandLine(exe + args.text), whole);
        }
    }
    // A quote cannot stand in a Windows name; the text would not split back,
    // so the Windows child is never started with it.
    const SevenZipArgs odd = extractionArgs("q\"uote.miz");
    EXPECT_NE(platform::splitCommandLine(exe + odd.text).back(), "q\"uote.miz");

    EXPECT_EQ(extractionArgs("my_test_mission.miz").text, " e -y -- \"my_test_mission.miz\"");
    EXPECT_EQ(updateArgs("my_test_mission.miz").text, " a -- \"my_test_mission.miz\" mission");
    // The tool's level switches stand before the "--", in both forms.
    const SevenZipArgs level = updateArgs("m.miz", {"-mx=1", "-mfb=128"});
    EXPECT_EQ(level.text, " a -mx=1 -mfb=128 -- \"m.miz\" mission");
    EXPECT_EQ(level.parts, (Args{"a", "-mx=1", "-mfb=128", "--", "m.miz", "mission"}));
    EXPECT_EQ(sevenZipProgram("\"/usr/bin/7zz\""), "/usr/bin/7zz");
    EXPECT_EQ(sevenZipProgram("\"/odd \"dir\"/7zz\""), "/odd \"dir\"/7zz");
    EXPECT_EQ(sevenZipProgram(""), "");
}

TEST(Run7Zip, ExitCodesAreShownAsSigned32Bit)
{
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {0, "0"},           {1, "1"}, {255, "255"}, {2147483647u, "2147483647"}, {2147483648u, "-2147483648"},
        {4294967295u, "-1"}};
    for (const auto& c : cases)
        EXPECT_EQ(exitCodeText(c.code), c.text);
    EXPECT_EQ(exitCodeLine(4294967295u), "Ooops :( 7-Zip exit code = -1 :(");
}

TEST(Run7Zip, OutcomesOfTheChild)
{
    TempDir dir;
    test::CwdGuard cwd;
    fs::current_path(dir.path());
    const struct {
        const char* what;
        std::string exe;
        RunOutcome::Kind kind;
        std::uint32_t code;
    } cases[] = {
        {"exit 0", test::quotedExe(test::writeScript(dir, "ok", "exit 0")), RunOutcome::Kind::Exited, 0},
        {"exit 1", test::quotedExe(test::writeScript(dir, "one", "exit 1")), RunOutcome::Kind::Exited, 1},
        {"exit 255", test::quotedExe(test::writeScript(dir, "max", "exit 255")), RunOutcome::Kind::Exited,
         255},
        // Standard input is the null device: a read ends at once.
        {"reads stdin",
         test::quotedExe(test::writeScript(dir, "ask", "if read -r x; then exit 5; fi; exit 7")),
         RunOutcome::Kind::Exited, 7},
        {"killed", test::quotedExe(test::writeScript(dir, "killed", "kill -9 $$")),
         RunOutcome::Kind::NoExitCode, 0},
        {"missing", test::quotedExe(dir.file("absent/7z.exe")), RunOutcome::Kind::NotStarted, 0},
        {"not executable", test::quotedExe(dir.file("plain.txt")), RunOutcome::Kind::NotStarted, 0},
        {"empty", "", RunOutcome::Kind::NotStarted, 0},
        {"bare name not on PATH", "\"zrml-no-such-7z.exe\"", RunOutcome::Kind::NotStarted, 0},
    };
    test::writeBytes(dir.file("plain.txt"), "exit 0\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunState state;
        state.sevenZipExe = c.exe;
        const auto outcome = Run7Zip(state, extractionArgs("x.miz"));
        EXPECT_EQ(state.sevenZipArgs, " e -y -- \"x.miz\"");
        EXPECT_EQ(outcome.kind, c.kind);
        if (c.kind == RunOutcome::Kind::Exited) {
            EXPECT_EQ(outcome.exitCode, c.code);
        }
    }
}

TEST(Run7Zip, ChildGetsTheArgumentsAndTheCurrentFolder)
{
    TempDir dir;
    test::CwdGuard cwd;
    fs::create_directory(dir.path() / "work");
    fs::current_path(dir.path() / "work");
    RunState state;
    state.sevenZipExe =
        test::quotedExe(test::writeScript(dir, "7z exe", "pwd > seen; printf '%s\\n' \"$@\" >> seen"));
    const auto outcome = Run7Zip(state, extractionArgs("-a b*.miz"));
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::Exited);
    EXPECT_EQ(test::readBytes(dir.path() / "work" / "seen"),
              (dir.path() / "work").string() + "\ne\n-y\n--\n-a b*.miz\n");
}

// The NUL-separated arguments that the recording stand-in wrote in folder.
Args recordedArgv(const fs::path& folder)
{
    const std::string bytes = test::readBytes(folder / "argv.rec");
    Args args;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto end = bytes.find('\0', at);
        args.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return args;
}

TEST(Run7Zip, ChildGetsEveryNameWholeWithoutAShell)
{
    TempDir dir;
    test::CwdGuard cwd;
    // The program's own folder is as awkward as the archive names.
    const fs::path programDir = dir.path() / "7-Zip \"q\" it's $(touch pwned)\n-x";
    fs::create_directories(programDir);
    const fs::path program = programDir / "7z.exe";
    fs::copy_file(ZRML_ARGV_RECORDER, program);
    fs::current_path(dir.path());
    const std::string exe = test::quotedExe(program.string());

    for (const std::string name : {"a\"b.miz", "it's.miz", "two  spaces .miz", "$(touch pwned).miz",
                                   "new\nline.miz", "-odd.miz", "@list.miz", "`touch pwned`.miz"}) {
        SCOPED_TRACE(name);
        const struct {
            SevenZipArgs args;
            Args argv;
        } runs[] = {
            {extractionArgs(name), {program.string(), "e", "-y", "--", name}},
            {updateArgs(name), {program.string(), "a", "--", name, "mission"}},
        };
        for (const auto& run : runs) {
            RunState state;
            state.sevenZipExe = exe;
            const auto outcome = Run7Zip(state, run.args);
            ASSERT_EQ(outcome.kind, RunOutcome::Kind::Exited);
            EXPECT_EQ(outcome.exitCode, 0u);
            EXPECT_EQ(state.sevenZipArgs, run.args.text);
            EXPECT_EQ(recordedArgv(dir.path()), run.argv);
        }
    }
    EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
}

TEST(Run7Zip, ChildInheritsNoOpenFiles)
{
    TempDir dir;
    const int fd = open(dir.file("held").c_str(), O_CREAT | O_WRONLY, 0600); // no close-on-exec
    ASSERT_GE(fd, 0);
    RunState state;
    state.sevenZipExe = test::quotedExe(
        test::writeScript(dir, "probe", "[ -e /proc/$$/fd/" + std::to_string(fd) + " ] && exit 9; exit 0"));
    const auto outcome = Run7Zip(state, SevenZipArgs{" e", {"e"}});
    close(fd);
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::Exited);
    EXPECT_EQ(outcome.exitCode, 0u);
}

} // namespace
} // namespace zrml
