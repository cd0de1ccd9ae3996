#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/ChildProcess.h"
#include "sevenzip/Run7Zip.h"
#include "tests/sevenzip/StandIns.h"

namespace zrml {
namespace {

using test::TempDir;
namespace fs = std::filesystem;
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

TEST(CommandLine, QuotedArgumentsComeBackWhole)
{
    for (const std::string arg : {"my_test_mission.miz", "-odd.miz", "@list.miz", "a b.miz", "q\"uote.miz",
                                  "back\\slash.miz", "ends\\", "\\\"", "*?.miz", ""}) {
        SCOPED_TRACE(arg);
        EXPECT_EQ(platform::splitCommandLine("p " + platform::quoteArgument(arg)), (Args{"p", arg}));
    }
    // A plain name is quoted exactly as written by hand.
    EXPECT_EQ(extractionArgs("my_test_mission.miz"), " e -y -- \"my_test_mission.miz\"");
    EXPECT_EQ(updateArgs("my_test_mission.miz"), " a -- \"my_test_mission.miz\" mission");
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
        const auto outcome = Run7Zip(state, " e -y -- \"x.miz\"");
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

TEST(Run7Zip, ChildInheritsNoOpenFiles)
{
    TempDir dir;
    const int fd = open(dir.file("held").c_str(), O_CREAT | O_WRONLY, 0600); // no close-on-exec
    ASSERT_GE(fd, 0);
    RunState state;
    state.sevenZipExe = test::quotedExe(
        test::writeScript(dir, "probe", "[ -e /proc/$$/fd/" + std::to_string(fd) + " ] && exit 9; exit 0"));
    const auto outcome = Run7Zip(state, " e");
    close(fd);
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::Exited);
    EXPECT_EQ(outcome.exitCode, 0u);
}

TEST(Run7Zip, ChildOutputGoesToTheCallersStreamsOrToTheNullDevice)
{
    TempDir dir;
    test::CwdGuard cwd;
    fs::current_path(dir.path());
    RunState state;
    state.sevenZipExe = test::quotedExe(test::writeScript(
        dir, "where",
        "o=$(readlink /proc/$$/fd/1); e=$(readlink /proc/$$/fd/2); echo \"$o\" > out; echo \"$e\" > err\n"
        "echo chatter; exit 0"));
    const auto streamOf = [](int fd) {
        std::error_code ec;
        return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string() + "\n";
    };
    for (const auto output : {platform::ChildOutput::Discarded, platform::ChildOutput::Inherited}) {
        const bool discarded = output == platform::ChildOutput::Discarded;
        SCOPED_TRACE(discarded ? "discarded" : "inherited");
        platform::setChildOutput(output);
        const auto outcome = Run7Zip(state, " e");
        ASSERT_EQ(outcome.kind, RunOutcome::Kind::Exited);
        EXPECT_EQ(test::readBytes(dir.file("out")), discarded ? "/dev/null\n" : streamOf(1));
        EXPECT_EQ(test::readBytes(dir.file("err")), discarded ? "/dev/null\n" : streamOf(2));
    }
}

} // namespace
} // namespace zrml
