#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform/ChildProcess.h"
#include "platform/Interrupt.h"
#include "platform/win32/CommandLine.h"
#include "sevenzip/Causes.h"
#include "sevenzip/ExtractMission.h"
#include "sevenzip/Run7Zip.h"
#include "sevenzip/UpdateArchive.h"
#include "tests/sevenzip/StandIns.h"
#include "work/Backup.h"

namespace zrml {
namespace {

using test::RecordingHost;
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

    EXPECT_EQ(extractionArgs("my_test_mission.miz").text, " e -y -- \"my_test_mission.miz\" mission");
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

// While it lives, the process's own standard input holds an answer, so that
// a child that inherited it would read something.
class AnswerOnStdin {
public:
    AnswerOnStdin()
    {
#ifdef _WIN32
        HANDLE write = nullptr;
        CreatePipe(&read_, &write, nullptr, 0);
        DWORD written = 0;
        WriteFile(write, "y\n", 2, &written, nullptr);
        CloseHandle(write);
        saved_ = GetStdHandle(STD_INPUT_HANDLE);
        SetStdHandle(STD_INPUT_HANDLE, read_);
#else
        int fds[2] = {-1, -1};
        if (pipe(fds) != 0)
            return;
        (void)!write(fds[1], "y\n", 2);
        close(fds[1]);
        saved_ = dup(0);
        dup2(fds[0], 0);
        close(fds[0]);
#endif
    }
    ~AnswerOnStdin()
    {
#ifdef _WIN32
        SetStdHandle(STD_INPUT_HANDLE, saved_);
        CloseHandle(read_);
#else
        dup2(saved_, 0);
        close(saved_);
#endif
    }

private:
#ifdef _WIN32
    HANDLE read_ = nullptr;
    HANDLE saved_ = nullptr;
#else
    int saved_ = -1;
#endif
};

TEST(Run7Zip, OutcomesOfTheChild)
{
    TempDir dir;
    test::CwdGuard cwd;
    fs::current_path(dir.path());
    const auto standIn = [&](const char* name, const std::string& steps) {
        return test::quotedExe(test::writeStandIn(dir, name, steps));
    };
#ifdef _WIN32
    // A killed program still has an exit code: the one its killer gave.
    const auto killed = RunOutcome::Kind::Exited;
#else
    const auto killed = RunOutcome::Kind::NoExitCode;
#endif
    const struct {
        const char* what;
        std::string exe;
        RunOutcome::Kind kind;
        std::uint32_t code;
    } cases[] = {
        {"exit 0", standIn("ok", "exit 0"), RunOutcome::Kind::Exited, 0},
        {"exit 1", standIn("one", "exit 1"), RunOutcome::Kind::Exited, 1},
        {"exit 2", standIn("two", "exit 2"), RunOutcome::Kind::Exited, 2},
        {"exit 255", standIn("max", "exit 255"), RunOutcome::Kind::Exited, 255},
        // Standard input is the null device: a read ends at once, even when
        // the caller's own standard input holds an answer.
        {"reads stdin", standIn("ask", "stdin\nexit 7"), RunOutcome::Kind::Exited, 7},
        {"killed", standIn("killed", "kill"), killed, 0xC000013A},
        {"missing", test::quotedExe(dir.file("absent/7z.exe")), RunOutcome::Kind::NotStarted, 0},
        {"not executable", test::quotedExe(dir.file("plain.txt")), RunOutcome::Kind::NotStarted, 0},
        {"empty", "", RunOutcome::Kind::NotStarted, 0},
        {"bare name not on PATH", "\"zrml-no-such-7z.exe\"", RunOutcome::Kind::NotStarted, 0},
        // Killed at the time limit, with what it started.
        {"hangs",
         standIn("hang", std::string("spawn sleeper") + test::kExeSuffix + " sleeper.pid\nsleep 600"),
         RunOutcome::Kind::TimedOut, 0},
    };
    test::writeStandIn(dir, "sleeper", "sleep 600");
    test::writeBytes(dir.file("plain.txt"), "exit 0\n");
    const AnswerOnStdin answer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunState state;
        state.sevenZipExe = c.exe;
        state.sevenZipTimeLimit = 1;
        const auto outcome = Run7Zip(state, extractionArgs("x.miz"));
        EXPECT_EQ(state.sevenZipArgs, " e -y -- \"x.miz\" mission");
        EXPECT_EQ(outcome.kind, c.kind);
        if (c.kind == RunOutcome::Kind::Exited) {
            EXPECT_EQ(outcome.exitCode, c.code);
        }
    }
    // The hung child's own child went with it.
    const std::string sleeper = test::readBytes(dir.file("sleeper.pid"));
    const unsigned long pid = std::stoul(sleeper);
    ASSERT_NE(pid, 0u);
#ifdef _WIN32
    // The job that the child ran in ended it too.
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    const bool running = process && WaitForSingleObject(process, 2000) == WAIT_TIMEOUT;
    if (process)
        CloseHandle(process);
#else
    // (It may stay a zombie until init reaps it, but it runs no more.)
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    bool running = true;
    for (int i = 0; i < 200 && running; ++i) {
        const std::string text = fs::exists(stat) ? test::readBytes(stat) : std::string();
        const auto close = text.rfind(')');
        running = close != std::string::npos && text.compare(close, 3, ") Z") != 0;
        if (running)
            usleep(10000);
    }
#endif
    EXPECT_FALSE(running) << "the hung child's own child is still running";
}

// Whether the process still runs (a zombie does not).
bool stillRuns(unsigned long pid)
{
#ifdef _WIN32
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    const bool running = process && WaitForSingleObject(process, 2000) == WAIT_TIMEOUT;
    if (process)
        CloseHandle(process);
    return running;
#else
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    for (int i = 0; i < 200; ++i) {
        const std::string text = fs::exists(stat) ? test::readBytes(stat) : std::string();
        const auto close = text.rfind(')');
        if (close == std::string::npos || text.compare(close, 3, ") Z") == 0)
            return false;
        usleep(10000);
    }
    return true;
#endif
}

// A stop request (the tool's Ctrl+C) ends the 7-Zip that runs with all it
// started, without waiting for the time limit, and the run raises
// Interrupted; a run asked for afterwards never starts.
TEST(Run7Zip, StopRequestEndsTheRunningSevenZipWithWhatItStarted)
{
    TempDir dir;
    test::CwdGuard cwd;
    fs::current_path(dir.path());
    test::writeStandIn(dir, "sleeper", "sleep 600");
    RunState state;
    state.sevenZipExe = test::quotedExe(test::writeStandIn(
        dir, "7z-hang", std::string("spawn sleeper") + test::kExeSuffix + " sleeper.pid\nsleep 600"));
    std::thread stopper([&] {
        std::error_code ec;
        for (int i = 0; i < 30000 && (fs::file_size(dir.file("sleeper.pid"), ec) == 0 || ec); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        platform::requestInterrupt(15);
    });
    EXPECT_THROW(Run7Zip(state, extractionArgs("x.miz")), platform::Interrupted);
    stopper.join();
    EXPECT_THROW(Run7Zip(state, extractionArgs("x.miz")), platform::Interrupted);
    platform::clearInterrupt();
    const std::string sleeper = test::readBytes(dir.file("sleeper.pid"));
    ASSERT_FALSE(sleeper.empty());
    EXPECT_FALSE(stillRuns(std::stoul(sleeper))) << "what the stopped 7-Zip started still runs";
}

TEST(Run7Zip, ChildGetsTheArgumentsAndTheCurrentFolder)
{
    TempDir dir;
    test::CwdGuard cwd;
    fs::create_directory(dir.path() / "work");
    fs::current_path(dir.path() / "work");
    RunState state;
    state.sevenZipExe = test::quotedExe(test::writeStandIn(dir, "7z exe", "record seen"));
    const auto outcome = Run7Zip(state, extractionArgs("-a b*.miz"));
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::Exited);
    EXPECT_EQ(test::readBytes(dir.path() / "work" / "seen"),
              (dir.path() / "work").string() + "\ne\n-y\n--\n-a b*.miz\nmission\n");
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

#ifdef _WIN32
// The Windows twin: the names a Windows folder can hold reach the child whole
// through CreateProcess's one command line, which its C runtime splits again.
TEST(Run7Zip, ChildGetsEveryNameWholeThroughTheCommandLine)
{
    TempDir dir;
    test::CwdGuard cwd;
    const fs::path programDir = dir.path() / toFsPath("7-Zip it's $(x) & (y) \xC3\x9C");
    fs::create_directories(programDir);
    const fs::path program = programDir / "7z.exe";
    fs::copy_file(test::hostPath(ZRML_ARGV_RECORDER), program);
    fs::current_path(dir.path());
    const std::string exe = test::quotedExe(program.string());

    for (const std::string name : {"it's.miz", "two  spaces .miz", "$(x).miz", "-odd.miz", "@list.miz",
                                   "a&b (1).miz", "back\\slash.miz",
                                   "\xC3\x9C"
                                   "bung_Tag.miz",
                                   "\xD0\x9C\xD0\xB8\xD1\x81\xD1\x81\xD0\xB8\xD1\x8F.miz"}) {
        SCOPED_TRACE(name);
        const struct {
            SevenZipArgs args;
            Args argv;
        } runs[] = {
            {extractionArgs(name), {program.string(), "e", "-y", "--", name, "mission"}},
            {updateArgs(name), {program.string(), "a", "--", name, "mission"}},
        };
        for (const auto& run : runs) {
            RunState state;
            state.sevenZipExe = exe;
            const auto outcome = Run7Zip(state, run.args);
            ASSERT_EQ(outcome.kind, RunOutcome::Kind::Exited);
            EXPECT_EQ(outcome.exitCode, 0u);
            EXPECT_EQ(recordedArgv(dir.path()), run.argv);
        }
    }
}
#else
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
            {extractionArgs(name), {program.string(), "e", "-y", "--", name, "mission"}},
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
#endif

TEST(Run7Zip, ChildInheritsNoOpenFiles)
{
    TempDir dir;
#ifdef _WIN32
    // An inheritable handle, as a careless caller might hold one.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE held =
        CreateFileA(dir.file("held").c_str(), GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto value = static_cast<long long>(reinterpret_cast<intptr_t>(held));
#else
    const int held = open(dir.file("held").c_str(), O_CREAT | O_WRONLY, 0600); // no close-on-exec
    ASSERT_GE(held, 0);
    const auto value = static_cast<long long>(held);
#endif
    RunState state;
    state.sevenZipExe =
        test::quotedExe(test::writeStandIn(dir, "probe", "open " + std::to_string(value) + " held\nexit 0"));
    const auto outcome = Run7Zip(state, SevenZipArgs{" e", {"e"}});
#ifdef _WIN32
    CloseHandle(held);
#else
    close(held);
#endif
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::Exited);
    EXPECT_EQ(outcome.exitCode, 0u);
}

#ifndef _WIN32
// (It reads the child's streams in /proc.)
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
        const auto outcome = Run7Zip(state, SevenZipArgs{" e", {"e"}});
        ASSERT_EQ(outcome.kind, RunOutcome::Kind::Exited);
        EXPECT_EQ(test::readBytes(dir.file("out")), discarded ? "/dev/null\n" : streamOf(1));
        EXPECT_EQ(test::readBytes(dir.file("err")), discarded ? "/dev/null\n" : streamOf(2));
    }
}
#endif

// Sets PATH for the life of the object.
#ifndef _WIN32
// PATH's syntax and the shell script stand-ins are POSIX's; on Windows
// CreateProcess leaves the current folder out of the search instead
// (NoDefaultCurrentDirectoryInExePath).
class PathGuard {
public:
    explicit PathGuard(const std::string& path)
    {
        if (const char* old = std::getenv("PATH"))
            saved_ = old;
        setenv("PATH", path.c_str(), 1);
    }
    ~PathGuard() { setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

// A bare program name is looked for in absolute PATH entries only; a path
// with a folder is taken against the current directory at once.
TEST(Run7Zip, ProgramIsFoundInAbsoluteFoldersOnly)
{
    TempDir dir;
    test::CwdGuard cwd;
    fs::create_directories(dir.path() / "bin");
    fs::create_directories(dir.path() / "work");
    const std::string real = test::writeScript(dir, "bin/zrml-7z", "exit 0");
    test::writeScript(dir, "work/zrml-7z", "exit 0");
    fs::current_path(dir.path() / "work");
    const std::string bin = dir.file("bin");
    const struct {
        std::string path;
        std::string program;
        std::string found;
    } cases[] = {
        {bin, "zrml-7z", real},
        {".:" + bin, "zrml-7z", real},
        {":" + bin, "zrml-7z", real},
        {bin + "::", "zrml-7z", real},
        {"work:../work:" + bin + "/", "zrml-7z", real},
        {".", "zrml-7z", ""},
        {"", "zrml-7z", ""},
        {".", "./zrml-7z", (dir.path() / "work" / "./zrml-7z").string()},
        {".", real, real},
        {bin, "absent-7z", ""},
        {bin, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("PATH=" + c.path + " program=" + c.program);
        const PathGuard path(c.path);
        EXPECT_EQ(platform::findProgram(c.program), c.found);
    }
}

// An archive whose members include an executable named like a bare 7-Zip,
// with "." first on PATH: the update still runs the installed program, not
// the member that the extraction put into the working folder.
TEST(Run7Zip, AMemberNamedLike7ZipNeverRuns)
{
    TempDir dir;
    test::CwdGuard cwd;
    fs::create_directories(dir.path() / "bin");
    fs::create_directories(dir.path() / "m");
    test::writeScript(dir, "bin/zrml-7z",
                      std::string(test::kAnswersShellChecks) +
                          "if [ \"$1\" = e ]; then printf text > mission; "
                          "printf '#!/bin/sh\\ntouch ../../pwned\\n' > zrml-7z; chmod +x zrml-7z; "
                          "else printf updated > \"$3\"; fi");
    const std::string archive = dir.file("m/a.miz");
    test::writeBytes(archive, "original");
    const PathGuard path(".:" + dir.file("bin") + ":/usr/bin:/bin");
    RunState state;
    RecordingHost host;
    state.sevenZipExe = "\"zrml-7z\""; // as a registry key without "Path" gives it
    state.FLastPath = dir.file("m") + "/";
    ASSERT_EQ(ExtractMission(state, host, archive).missionFile(), "mission");
    ASSERT_TRUE(fs::exists("zrml-7z"));
    EXPECT_TRUE(UpdateArchive(state, host, archive));
    EXPECT_EQ(test::readBytes(archive), "updated");
    EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
    EXPECT_EQ(state.sevenZipPath, dir.file("bin/zrml-7z"));
}
#endif

} // namespace
} // namespace zrml
