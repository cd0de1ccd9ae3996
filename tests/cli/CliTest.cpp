/*
 * Tests the command line tool from outside: runCli starts the built program as a child and returns
 * its exit status and both output streams, which the tests compare with expected text and with the
 * archives left on disk. The CliTest fixture supplies a temporary folder, the 7-Zip program and
 * archive builders, and skips its tests when 7-Zip is absent. For log comparisons windowLog runs
 * the same choice inside the test process through ProcessMission. Tests of killing start the tool
 * themselves, because runCli waits for its end. The final test runs a command object in this
 * process, so that it can raise a stop right after one archive.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#else
#include <sys/stat.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <signal.h>
#include <sstream>
#include <thread>

#include "cli/ChangeCommand.h"
#include "mission/RmlScan.h"
#include "platform/Interrupt.h"
#include "platform/UserInfo.h"
#ifdef _WIN32
#include "platform/win32/SystemMessage.h"
#endif
#include "run/MissionRun.h"
#include "sevenzip/Causes.h"
#include "sevenzip/ExtractMission.h"
#include "tests/support/TestSupport.h"
#include "text/Paths.h"

#ifndef _WIN32
// POSIX leaves this declaration to the program. It is read when runCli builds a child's
// environment and passed on whole by the killed batch test.
extern char** environ;
#endif

namespace zrml {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// What names the temporary folder (GetTempPath reads TMP first).
#ifdef _WIN32
const std::string kTempVariable = "TMP=";
#else
// The equals sign belongs to the value, so appending a folder gives a finished "NAME=value" entry
// for runCli.
const std::string kTempVariable = "TMPDIR=";
#endif

// The name the tool gives itself: its program file's.
const std::string kCliName = std::string("zorvelt-rml-cli") + test::kExeSuffix;

// A status of -1 means that the child did not start, or on POSIX that it did not exit by itself.
// No test expects -1, so such a run cannot pass as a result of the tool.
struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool as a child with its output caught in files; extraEnv entries
// are "NAME=value".
#ifdef _WIN32
CliResult runCli(const Lines& args, const Lines& extraEnv = {})
{
    // The output files get a folder apart from the fixture's. Tests that list or compare the
    // fixture's folder would otherwise find them there.
    test::TempDir io;
    const std::string outFile = io.file("out"), errFile = io.file("err");
    Lines argv{test::hostPath(ZRML_CLI_PATH)};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string line = test::commandLineOf(argv);
    // The caller's environment with the extra entries first (the first of a name wins).
    std::string env;
    for (const auto& e : extraEnv)
        env += e + '\0';
    if (char* block = GetEnvironmentStringsA()) {
        for (const char* e = block; *e; e += std::strlen(e) + 1)
            env += std::string(e) + '\0';
        FreeEnvironmentStringsA(block);
    }
    // An environment block is a row of zero-ended strings closed by an empty one. "A=1" and "B=2"
    // become A=1, zero, B=2, zero, and this last zero marks the end for CreateProcessA.
    env += '\0';

    // TRUE makes the handles inheritable. That and the TRUE passed to CreateProcessA are both
    // needed for the child to write into the two files.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto open = [&](const std::string& name, DWORD access, DWORD disposition) {
        return CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition, 0,
                           nullptr);
    };
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = open("NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = open(outFile, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = open(errFile, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process{};
    CliResult r;
    // (Under Wine a start now and then fails for no reason of its own.)
    BOOL started = FALSE;
    // Three attempts at most, with 50 ms after each failed one. If none succeeds, the status stays
    // -1 and the output files are read as empty.
    for (int attempt = 0; !started && attempt < 3; ++attempt) {
        started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, env.data(),
                                 nullptr, &startup, &process);
        if (!started)
            Sleep(50);
    }
    if (started) {
        // The wait has to come before the exit code is asked for, as a process still running would
        // give STILL_ACTIVE instead of its status.
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code))
            r.status = int(code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        CloseHandle(h);
    // Text mode on Windows ends lines with CR LF; the tests compare lines.
    for (auto* text : {&r.out, &r.err}) {
        *text = test::readBytes(text == &r.out ? outFile : errFile);
        // Just the CR goes: at points to it and the LF behind it stays, so "a\r\nb" becomes
        // "a\nb". A CR without an LF is left in the text.
        for (std::size_t at; (at = text->find("\r\n")) != std::string::npos;)
            text->erase(at, 1);
    }
    return r;
}
#else
CliResult runCli(const Lines& args, const Lines& extraEnv = {})
{
    test::TempDir io;
    const std::string outFile = io.file("out"), errFile = io.file("err");
    Lines argvText = {ZRML_CLI_PATH};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in argvText, so that vector must be complete before this
    // loop and must not change until the child has been started. The same holds for envText below.
    for (auto& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Extra entries stand before the inherited ones, so a lookup from the start of the list meets
    // the test's value first when a name occurs twice.
    Lines envText(extraEnv);
    for (char** e = environ; *e; ++e)
        envText.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty standard input keeps the child from waiting for a terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    CliResult r;
    // posix_spawn takes argv[0] as a path and does not search PATH. The two file actions for
    // outputs have truncated or created the files by the time the child runs.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int ws = 0;
        waitpid(pid, &ws, 0);
        // A child ended by a signal has no exit status of its own; it is reported as -1, not as
        // some number that might match an expected one.
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = test::readBytes(outFile);
    r.err = test::readBytes(errFile);
    return r;
}
#endif

// A final line break adds no empty line, while empty lines in between are kept: "a\n\nb\n" gives
// "a", "" and "b". This matches a log held as a list of lines.
Lines splitLines(const std::string& text)
{
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines of a mission text, line breaks aside.
Lines missionLines(const std::string& bytes)
{
    MissionText text;
    text.loadFromBytes(bytes);
    Lines lines;
    // Each line is made into a string of its own, because text is gone when the function returns.
    for (std::size_t i = 0; i < text.count(); ++i)
        lines.emplace_back(text.line(i));
    return lines;
}

// Counts the module entries that the tool's own scan regards as active. The tests use it to tell
// how far a remove went: 0 after --all, 1 when one of the editor mission's two was taken out.
std::size_t activeCount(const std::string& missionBytes)
{
    MissionText text;
    text.loadFromBytes(missionBytes);
    return rml::activeEntries(text).size();
}

// The compression method and packed size of a member, from the archive's
// central directory.
struct PackedMember {
    // An archive without the member leaves -1 here, which matches neither 0 (stored) nor 8
    // (Deflate).
    int method = -1;
    std::uint32_t packed = 0;
    std::uint32_t size = 0;
};

// Finds the member by searching for central directory signatures and comparing the name in each
// entry. The first entry of that name wins; none gives the defaults. It expects a plain ZIP with
// 32-bit sizes.
PackedMember packedMember(const std::string& archive, const std::string& name)
{
    const std::string zip = test::readBytes(archive);
    // ZIP numbers are little-endian: the bytes 34 12 give 0x1234. The step through uint8_t is
    // needed because a signed char of FF would otherwise widen to a negative number and fill the
    // upper bits.
    const auto u16 = [&](std::size_t at) {
        return unsigned(std::uint8_t(zip[at])) | unsigned(std::uint8_t(zip[at + 1])) << 8;
    };
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16;
    };
    // The fixed part of an entry is 46 bytes, so this bound keeps the number reads below inside
    // the data. The next search starts behind the four signature bytes and so never finds the same
    // entry again.
    for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos && at + 46 <= zip.size();
         at = zip.find("PK\x01\x02", at + 4)) {
        // The name starts at offset 46 and its length is at 28. compare stops at the end of the
        // data, so a name cut off there could still match; the length check refuses it.
        if (zip.compare(at + 46, u16(at + 28), name) == 0 && u16(at + 28) == name.size())
            return {int(u16(at + 10)), u32(at + 20), u32(at + 24)};
    }
    return {};
}

// A mission text of some size, so that the levels differ.
std::string largerMission()
{
    // The filler goes before the last closing brace, so it lands inside the outermost table and
    // the module list stays as it was. Lines vary with i: 1 gives ["u7919"] = 31 and 2 gives
    // ["u5831"] = 62, since 15838 % 10007 is 5831. Repeated keys are legal in a Lua table.
    std::string text = test::kEditorMission;
    std::string filler;
    for (int i = 0; i < 20000; ++i)
        filler +=
            "    [\"u" + std::to_string(i * 7919 % 10007) + "\"] = " + std::to_string(i * 31 % 997) + ",\n";
    return text.insert(text.rfind("}"), filler);
}

// Each test gets a fresh instance and so a fresh folder. Tests may therefore use the same file
// names without meeting one another's archives, backups or working folders.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the bodies can rely on
        // sevenZip being set.
        if (test::sevenZipProgram().empty())
            GTEST_SKIP() << "7zz is not installed";
        sevenZip = test::sevenZipProgram();
    }

    // An archive holding `mission` (when given) and one more member.
    std::string build(const std::string& path,
                      const std::optional<std::string>& mission = test::kEditorMission)
    {
        return test::buildArchive(path, test::missionMembers(mission));
    }

    // Copies the real archives into folder (writable); empty when they are absent.
    std::vector<fs::path> copyFixtures(const fs::path& folder)
    {
        std::vector<fs::path> out;
        for (const fs::path& f : test::fixtureArchives()) {
            const fs::path to = folder / f.filename();
            fs::copy_file(f, to);
            // copy_file may carry the source's permissions over. A read-only source would then
            // give a copy that the tool could not treat like a user's own archive.
            fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
            out.push_back(to);
        }
        return out;
    }

    // The lines the window's log holds after a run on archive with the same choice.
    Lines windowLog(const std::string& archive, const std::function<bool(const std::string&)>& picks)
    {
        test::CwdGuard cwd;
        RunState state;
        state.sevenZipExe = "\"" + sevenZip + "\"";
        state.mizPath = archive;
        state.FLastPath = ExtractFilePath(archive);
        test::RecordingHost host;
        // The log is compared line by line with what the child printed, so the host has to answer
        // with the tool's name and the real user of this computer.
        host.exeName = kCliName;
        host.user = platform::userAtComputer();
        host.onDialog = [&](test::RecordingHost& h) {
            bool any = false;
            // The assignment sits inside the |= so that each module's check is set, also after one
            // has been picked; a short-circuiting || would leave the rest as they were. When
            // nothing is picked, the dialog answers like a pressed Cancel.
            for (std::size_t i = 0; i < h.modNames.size(); ++i)
                any |= bool(h.modChecks[i] = picks(h.modNames[i]));
            return any ? int(mrOk) : int(mrCancel);
        };
        ProcessMission(state, host, archive);
        return host.log;
    }

    std::string sevenZip;
    test::TempDir dir;
};

TEST_F(CliTest, UsageErrorsNameTheBadArgumentAndGiveTwo)
{
    // None of the archives named here exists, so each message has to come from reading the
    // arguments, before a path is looked at. The timeout limit is seven days: 7 * 24 * 3600 is
    // 604800, so 604801 is refused. 99999999999 does not fit into 32 bits and must be refused too,
    // not wrapped to a smaller number.
    const struct {
        Lines args;
        std::string message;
    } cases[] = {
        {{}, "no command given"},
        {{"frobnicate", "a.miz"}, "unknown command 'frobnicate'"},
        {{"--frob"}, "unknown option '--frob'"},
        {{"list", "--all", "a.miz"}, "unknown option '--all' for list"},
        {{"list", "--dry-run", "a.miz"}, "unknown option '--dry-run' for list"},
        {{"remove", "--bogus", "--all", "a.miz"}, "unknown option '--bogus' for remove"},
        {{"remove", "a.miz"}, "remove needs '--all' or '--module NAME'"},
        {{"restore", "--all", "--module", "A-4E-C", "a.miz"},
         "options '--all' and '--module' exclude each other"},
        {{"remove", "--all"}, "remove needs at least one PATH"},
        {{"remove", "--all", "a.miz", "--module"}, "option '--module' needs a value"},
        {{"list", "a.miz", "--7z"}, "option '--7z' needs a value"},
        {{"list", "--7z=", "a.miz"}, "option '--7z' needs a value"},
        {{"remove", "--all", "--level", "10", "a.miz"},
         "option '--level' takes a number from 0 to 9, not '10'"},
        {{"remove", "--all", "--level=fast", "a.miz"},
         "option '--level' takes a number from 0 to 9, not 'fast'"},
        {{"remove", "--all", "--level=", "a.miz"}, "option '--level' takes a number from 0 to 9, not ''"},
        {{"list", "--level", "1", "a.miz"}, "unknown option '--level' for list"},
        {{"list", "--jobs", "0", "a.miz"}, "option '--jobs' takes a number from 1 to 256, not '0'"},
        {{"remove", "--all", "--jobs=-2", "a.miz"}, "option '--jobs' takes a number from 1 to 256, not '-2'"},
        {{"list", "--jobs=4x", "a.miz"}, "option '--jobs' takes a number from 1 to 256, not '4x'"},
        {{"list", "a.miz", "--jobs"}, "option '--jobs' needs a value"},
        {{"list", "--timeout", "a.miz"}, "option '--timeout' needs a whole number of seconds"},
        {{"list", "--timeout=0", "a.miz"}, "option '--timeout' needs a whole number of seconds"},
        {{"remove", "--all", "--timeout", "-5", "a.miz"},
         "option '--timeout' needs a whole number of seconds"},
        {{"list", "--timeout", "1.5", "a.miz"}, "option '--timeout' needs a whole number of seconds"},
        {{"list", "--timeout", "604801", "a.miz"}, "option '--timeout' needs a whole number of seconds"},
        {{"list", "--timeout", "99999999999", "a.miz"}, "option '--timeout' needs a whole number of seconds"},
        {{"list", "--timeout"}, "option '--timeout' needs a value"},
        // A switch takes no value; a command's own options are not the tool's.
        {{"list", "--json=yes", "a.miz"}, "unknown option '--json=yes' for list"},
        {{"list", "--version", "a.miz"}, "unknown option '--version' for list"},
        // The batch's own options come joined only, with a number that fits.
        {{"list", "--batch-slot", "3", "a.miz"}, "unknown option '--batch-slot' for list"},
        {{"list", "--batch-slot=99999999", "a.miz"}, "unknown option '--batch-slot=99999999' for list"},
    };
    for (const auto& c : cases) {
        const CliResult r = runCli(c.args);
        // Status 2 is for bad arguments; a run that began and failed on an archive gives 1.
        // Standard output stays empty, so a script reading it gets no half result.
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(kCliName + ": " + c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << c.message;
    }

    // Help that was asked for is a success and goes to standard output, unlike the usage errors
    // above.
    const CliResult help = runCli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"list", "remove", "restore", "--version", "Exit status"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    const CliResult removeHelp = runCli({"remove", "--help"});
    EXPECT_EQ(removeHelp.status, 0);
    for (const char* option : {"--all", "--module NAME", "--dry-run", "--quiet", "--json", "--7z EXE",
                               "--timeout SECONDS", "--level N", "--jobs N"})
        EXPECT_NE(removeHelp.out.find(option), std::string::npos) << option;
    // The version macro is a string literal, joined with its neighbours when compiled. The whole
    // output is compared, so an additional line would fail.
    EXPECT_EQ(runCli({"--version"}).out, "zorvelt-rml-cli " ZRML_PROJECT_VERSION "\n");
}

TEST_F(CliTest, ExitStatusTellsWhetherEveryArchiveWasHandled)
{
    const std::string good = build(dir.file("good.miz"));
    const std::string plain = build(dir.file("plain.miz"), std::string("mission = {}\n"));
    const std::string noMission = build(dir.file("nomission.miz"), std::nullopt);
    const std::string damaged = dir.file("damaged.miz");
    // The text starts with the signature of a local file header but has no central directory, so
    // it looks like a ZIP at first and fails once 7-Zip reads it.
    test::writeBytes(damaged, "PK\x03\x04 this is not an archive");
    const std::string zip = build(dir.file("other.zip"));

    // Having nothing to do is no failure: a mission without modules, or a module name that is not
    // in it, gives 0. Status 1 needs an archive or path that could not be handled. The expected
    // error is a part of standard error, and an empty one is not checked.
    const struct {
        Lines args;
        int status;
        std::string err; // expected on standard error
    } cases[] = {
        {{"list", plain}, 0, ""},
        {{"remove", "--module", "F-14", plain}, 0, ""},
        {{"remove", "--module", "not-there", good}, 0, ""},
        {{"remove", "--all", "--dry-run", good}, 0, ""},
        {{"list", noMission}, 1, noMission + ": no mission member in the archive"},
        {{"remove", "--all", damaged}, 1, damaged + ": 7-Zip failure: Ooops :( 7-Zip exit code = "},
        {{"remove", "--all", zip}, 1, zip + ": not a .miz archive"},
        {{"list", dir.file("missing.miz")}, 1, dir.file("missing.miz") + ": no such file or folder"},
        {{"list", "--7z", dir.file("no-7zz"), good},
         1,
         "Error CreateProcess : could not start 7_zip archiving :("},
    };
    for (const auto& c : cases) {
        Lines args = c.args;
        // The real 7-Zip is put in right behind the command word, except where the case names a
        // program of its own, as the one for a missing program does.
        if (std::find(args.begin(), args.end(), "--7z") == args.end())
            args.insert(args.begin() + 1, {"--7z", sevenZip});
        const CliResult r = runCli(args);
        EXPECT_EQ(r.status, c.status) << args[0] << " " << args.back() << "\n" << r.err;
        if (!c.err.empty()) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        }
    }
    // The failed and the dry runs above used the same folder, so this one check covers the
    // cleaning up after all of them.
    EXPECT_FALSE(fs::exists(dir.file("tmp-rml-7z")));
}

// The cause line of the log is the end of the reason on standard error and
// in the JSON report too, word for word.
TEST_F(CliTest, FailuresNameTheirCauseOnStandardErrorAndInTheReport)
{
    const std::string damaged = dir.file("damaged.miz");
    test::writeBytes(damaged, "PK\x03\x04 this is not an archive");
    const std::string zip = build(dir.file("other.zip"));
    const std::string good = build(dir.file("good.miz"));
    struct Case {
        Lines args;
        std::string path;
        std::string cause; // the start of the cause
    };
    // A vector, because the cases for a file error differ by platform and are appended below once
    // their files exist.
    std::vector<Case> cases = {
        {{"remove", "--all", "--7z", sevenZip, damaged}, damaged, "7-Zip could not read the archive: "},
        {{"remove", "--all", "--7z", sevenZip, zip}, zip, "only .miz archives are taken, not 'other.zip'"},
        {{"list", "--7z", sevenZip, zip}, zip, "only .miz archives are taken, not 'other.zip'"},
        {{"remove", "--all", "--7z", dir.file("no-7zz"), good},
         good,
         missingProgramCause(dir.file("no-7zz"))},
    };
    // A file error of the built-in engine gives the system's reason as the
    // 7-Zip path does (a file held open without sharing on Windows; here a
    // FIFO in the archive's place).
    fs::create_directory(dir.path() / "held");
#ifdef _WIN32
    const std::string held = build(dir.file("held/held open.miz"));
    // Share mode 0 makes other attempts to open the file fail with a sharing violation while this
    // handle is open. It must therefore stay open until the last case has run and is closed at the
    // end of the test.
    const HANDLE holder = CreateFileW(toFsPath(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const std::string sharing = platform::systemMessage(ERROR_SHARING_VIOLATION);
    cases.push_back({{"remove", "--all", "--engine", "builtin", held},
                     held,
                     sharing + " while reading the archive: '" + held + "'"});
    cases.push_back({{"remove", "--all", "--7z", sevenZip, held},
                     held,
                     sharing + " while copying the archive into the working folder: '" + held + "'"});
#else
    // Opening a FIFO for reading normally blocks until a writer comes, and none comes here. The
    // tool has to look at the file type first, and each engine must then name the step it was at.
    const std::string fifo = dir.file("held/fifo.miz");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({{"remove", "--all", "--engine", "builtin", fifo},
                     fifo,
                     "Not a regular file while reading the archive: '" + fifo + "'"});
    cases.push_back({{"remove", "--all", "--7z", sevenZip, fifo},
                     fifo,
                     "Not a regular file while copying the archive into the working folder: '" + fifo + "'"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        Lines args = c.args;
        // With --json the error stream and the report come from one and the same run, so their
        // texts can be compared whole.
        args.insert(args.begin() + 1, "--json");
        const CliResult r = runCli(args);
        EXPECT_EQ(r.status, 1);
        // exe: path: reason - ? cause
        const auto at = r.err.find(c.path + ": ");
        ASSERT_NE(at, std::string::npos) << r.err;
        // The line runs from the path to the next line break. Should there be none, the length is
        // larger than the rest and substr takes what is left.
        std::string line = r.err.substr(at, r.err.find('\n', at) - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto hint = line.find(" - ? " + c.cause);
        ASSERT_NE(hint, std::string::npos) << line;
        // The separator " - ? " has five characters, and what follows is the full cause. The case
        // gives just its start, since the remainder may be 7-Zip's own words.
        const std::string cause = line.substr(hint + 5);
        // As the JSON text has them: backslashes (Windows paths) escaped.
        const auto json = [](const std::string& text) {
            // Escapes the two characters that matter in these messages: the path C:\m is looked
            // for as C:\\m, and a quote gets a backslash before it.
            std::string out;
            for (const char ch : text)
                out += ch == '\\' || ch == '"' ? std::string{'\\', ch} : std::string(1, ch);
            return out;
        };
        // Skipping the path and the two characters ": " leaves the reason as printed. The closing
        // quote in the search makes the report's reason end exactly where the error line ends.
        EXPECT_NE(r.out.find("\"reason\":\"" + json(line.substr(c.path.size() + 2)) + "\""),
                  std::string::npos)
            << r.out;
        // The quote before the separator means that a string begins there, which is the log's
        // cause line; in the reason other words come first. This is checked for the remove cases.
        if (c.args[0] == "remove") {
            EXPECT_NE(r.out.find("\" - ? " + json(cause) + "\""), std::string::npos)
                << "the log's cause line\n"
                << r.out;
        }
    }
#ifdef _WIN32
    // Closing comes after the loop, as both cases for the held archive need it still open.
    CloseHandle(holder);
#endif
}

#ifdef _WIN32
// The Windows twin (Windows has no FIFOs): a 7-Zip that never ends does not
// hang the tool; it counts as a failure.
TEST_F(CliTest, HungSevenZipFailsInsteadOfHanging)
{
    const std::string good = build(dir.file("good.miz"));
    const std::string before = test::readBytes(good);
    // The program sleeps for ten minutes, far beyond the limit of one second, so a result that
    // comes soon can only be due to the time limit.
    const std::string hang = test::writeStandIn(dir, "hang-7z", "sleep 600");
    const struct {
        Lines args;
        std::string err;
    } cases[] = {
        {{"remove", "--all", "--timeout", "1", "--7z", hang, good},
         good + ": 7-Zip failure: Ooops :( 7-Zip stopped at the time limit of 1 s :("},
        {{"list", "--timeout=1", "--7z", hang, good},
         good + ": 7-Zip failure: Ooops :( 7-Zip stopped at the time limit of 1 s :("},
    };
    for (const auto& c : cases) {
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // A stopped 7-Zip must leave no trace: the archive has its former bytes and the working folder
    // is gone, for both commands.
    EXPECT_EQ(test::readBytes(good), before);
    EXPECT_FALSE(fs::exists(dir.file("tmp-rml-7z")));
}

// The tool ended from outside (Task Manager, a closed console past its grace
// time) takes its 7-Zip along, and all that 7-Zip started: they run in a job
// that ends when the tool's last handle to it goes.
TEST_F(CliTest, SevenZipEndsWithTheTool)
{
    const std::string good = build(dir.file("good.miz"));
    test::writeStandIn(dir, "sleeper", "sleep 600");
    const std::string pidFile = dir.file("sleeper.pid");
    // The script first starts a second program that writes its process id into the file, then
    // sleeps itself. The test follows that grandchild, which the tool never started directly.
    const std::string hang =
        test::writeStandIn(dir, "hang-7z", "spawn sleeper.exe " + pidFile + "\nsleep 600");
    std::string line = test::commandLineOf({test::hostPath(ZRML_CLI_PATH), "list", "--7z", hang, good});
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               nullptr, &startup, &process));
    std::error_code ec;
    // Waits up to 30 seconds (3000 times 10 ms) for a file that has content. file_size sets ec
    // when the file does not exist yet, and the call stands left of the ||, so ec is fresh when it
    // is read.
    for (int i = 0; i < 3000 && (fs::file_size(pidFile, ec) == 0 || ec); ++i)
        Sleep(10);
    // The tool is ended from outside and gets no chance to run code of its own, so its children
    // can end only through the system.
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    ASSERT_TRUE(fs::exists(pidFile)) << "the stand-in never started its child";
    const DWORD pid = DWORD(std::stoul(test::readBytes(pidFile)));
    // No handle means that the process is already gone, which counts as ended. SYNCHRONIZE is the
    // right needed for the wait, and a timeout after five seconds says that it is still running.
    const HANDLE sleeper = OpenProcess(SYNCHRONIZE, FALSE, pid);
    const bool running = sleeper && WaitForSingleObject(sleeper, 5000) == WAIT_TIMEOUT;
    if (sleeper)
        CloseHandle(sleeper);
    EXPECT_FALSE(running) << "what the tool's 7-Zip started outlived the tool";
}
#else
// A 7-Zip that never ends, and a FIFO given as the archive: neither hangs
// the tool; both count as failures, and the timed-out run still removes its
// working folder.
TEST_F(CliTest, HungSevenZipAndFifoFailInsteadOfHanging)
{
    const std::string good = build(dir.file("good.miz"));
    const std::string before = test::readBytes(good);
    const std::string hang = dir.file("hang-7z");
    // A shell script serves as the 7-Zip program here; it needs the execute permission set below
    // to be started at all.
    test::writeBytes(hang, "#!/bin/sh\nsleep 600\n");
    fs::permissions(hang, fs::perms::owner_all);
    // (A cancelled run leaves its working folder, as designed: the FIFO has a folder of its own.)
    fs::create_directory(dir.path() / "p");
    const std::string fifo = dir.file("p/pipe.miz");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // The FIFO cases use the real 7-Zip and set no short limit, so it is the check of the file
    // type that ends them. The two commands report it differently: remove as a cancelled run, list
    // with the plain reason.
    const struct {
        Lines args;
        std::string err;
    } cases[] = {
        {{"remove", "--all", "--timeout", "1", "--7z", hang, good},
         good + ": 7-Zip failure: Ooops :( 7-Zip stopped at the time limit of 1 s :("},
        {{"list", "--timeout=1", "--7z", hang, good},
         good + ": 7-Zip failure: Ooops :( 7-Zip stopped at the time limit of 1 s :("},
        {{"remove", "--all", "--7z", sevenZip, fifo}, fifo + ": processing cancelled: :( Unsolicited error"},
        {{"list", "--7z", sevenZip, fifo}, fifo + ": Not a regular file"},
    };
    for (const auto& c : cases) {
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_EQ(test::readBytes(good), before);
    EXPECT_FALSE(fs::exists(dir.file("tmp-rml-7z")));
}

#ifdef __linux__
// The tool killed outright (SIGKILL: no handler runs) takes its 7-Zip along,
// which otherwise, in a group of its own, would go on beside the next run.
TEST_F(CliTest, SevenZipEndsWithTheToolKilled)
{
    const std::string good = build(dir.file("good.miz"));
    const std::string hang = dir.file("hang-7z");
    // The script writes its own process id and then replaces itself by sleep through exec. The id
    // stays the same, so the file names the process that must end with the tool.
    test::writeBytes(hang, "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 600\n");
    fs::permissions(hang, fs::perms::owner_all);
    // Started by hand because the test needs the process id while the tool is running; runCli
    // returns only after the end.
    const pid_t tool = fork();
    if (tool == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execl(ZRML_CLI_PATH, ZRML_CLI_PATH, "list", "--7z", hang.c_str(), good.c_str(), nullptr);
        // Reached only if execl failed. _exit leaves the forked copy at once; an ordinary return
        // would go on with the remaining tests in a second process.
        _exit(127);
    }
    ASSERT_GT(tool, 0);
    std::error_code ec;
    for (int i = 0; i < 3000 && (fs::file_size(hang + ".pid", ec) == 0 || ec); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(tool, SIGKILL);
    // Reaps the tool, so that it is surely gone before its 7-Zip is looked at.
    waitpid(tool, nullptr, 0);
    ASSERT_TRUE(fs::exists(hang + ".pid")) << "the stand-in never started";
    const pid_t sevenZipPid = pid_t(std::stol(test::readBytes(hang + ".pid")));
    bool ended = false;
    for (int i = 0; i < 500 && !ended; ++i) {
        // Gone, or a zombie that no one has reaped yet.
        std::ifstream stat("/proc/" + std::to_string(sevenZipPid) + "/stat");
        const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The name in parentheses may itself hold blanks or brackets, so the last ")" is searched
        // and the state letter read two places on. In "812 (sleep) Z" the bracket is at 10 and the
        // Z at 12. A process that is gone gives an empty text and no bracket, which counts as
        // ended.
        const auto close = text.rfind(')');
        ended = close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z';
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // If the check fails, the sleeping process is ended here so that it does not stay behind for
    // ten minutes.
    if (!ended)
        kill(sevenZipPid, SIGKILL);
    EXPECT_TRUE(ended) << "7-Zip outlived the tool";
}
#endif

#endif

#ifdef _WIN32
// The Windows twin: a Windows name holds no quote, but blanks, &, ( ), ',
// $( ), a leading dash and letters beyond ASCII all reach the real 7-Zip
// whole, the program's own folder included. (The tool's narrow strings are
// UTF-8 throughout: its manifest makes that the ANSI code page.)
TEST_F(CliTest, NamesWithBlanksShellSignsAndNonAsciiLettersGoThroughTheReal7Zip)
{
    const fs::path sevenZipDir = dir.path() / toFsPath("7 & (z) \xC3\x9C $(x)");
    fs::create_directories(sevenZipDir);
    // 7z.exe loads 7z.dll from its own folder, so both have to be copied.
    for (const char* file : {"7z.exe", "7z.dll"})
        fs::copy_file(fs::path(sevenZip).parent_path() / file, sevenZipDir / file);
    // The literal is split after \x9C because b is a hexadecimal digit and would be taken as part
    // of the escape.
    for (const std::string name : {"it's a & b (1).miz", "-dash $(x).miz",
                                   "\xC3\x9C"
                                   "bung_Tag.miz",
                                   "\xD0\x9C\xD0\xB8\xD1\x81\xD1\x81\xD0\xB8\xD1\x8F.miz"}) {
        SCOPED_TRACE(name);
        const std::string archive = build(dir.file("m/" + name));
        const CliResult r =
            runCli({"remove", "--7z", (sevenZipDir / "7z.exe").string(), "--all", "--", archive});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(activeCount(test::extractMember(archive, "mission").value()), 0u);
        EXPECT_NE(r.out.find("Mission file : '" + name + "'"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Updated .miz file with modified 'mission' :)"), std::string::npos) << r.out;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "m" / "tmp-rml-7z"));
}
#else
TEST_F(CliTest, NamesWithQuotesAndShellSignsGoThroughTheReal7Zip)
{
    // The 7-Zip program too may sit in such a folder: --7z takes it as it is.
    const fs::path sevenZipDir = dir.path() / "7 \"z\" $(x)";
    fs::create_directories(sevenZipDir);
    // A link is enough to have the program reached through a path with a blank, quotes and $( ) in
    // it.
    fs::create_symlink(sevenZip, sevenZipDir / "7zz");
    // The second name holds a command that would create the file pwned if a shell ever expanded
    // it; the check after the loop looks for that file beside the archives.
    for (const std::string name : {"q\"uote it's.miz", "-dash $(touch pwned).miz"}) {
        SCOPED_TRACE(name);
        const std::string archive = build(dir.file("m/" + name));
        const CliResult r =
            runCli({"remove", "--7z", (sevenZipDir / "7zz").string(), "--all", "--", archive});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(activeCount(test::extractMember(archive, "mission").value()), 0u);
        EXPECT_NE(r.out.find("Updated .miz file with modified 'mission' :)"), std::string::npos) << r.out;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "m" / "pwned"));
    EXPECT_FALSE(fs::exists(dir.path() / "m" / "tmp-rml-7z"));
}
#endif

TEST_F(CliTest, RemoveStdoutIsTheWindowsLogForTheSameChoice)
{
    const std::string archive = build(dir.file("my_test_mission.miz"));
    // Kept so that the second run can start from the same bytes at the same path. The log prints
    // the path, so another place would make the two logs differ.
    const std::string original = test::readBytes(archive);

    const CliResult r = runCli({"remove", "--7z", sevenZip, "--module", "Bronco-OV-10A", archive});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto mission = test::extractMember(archive, "mission");
    ASSERT_TRUE(mission);
    // A removed entry keeps its length: the two characters [" at its start are replaced by --,
    // which turns the line into a Lua comment. The quote and bracket behind the name stay, and
    // that is how restore knows the line.
    EXPECT_NE(mission->find("        --Bronco-OV-10A\"] = \"Bronco-OV-10A\",\r\n"), std::string::npos);
    EXPECT_EQ(activeCount(*mission), 1u);

    // The same archive, run again by the engine the window drives.
    for (const auto& e : fs::directory_iterator(dir.path()))
        fs::remove(e.path());
    // The folder was emptied first, so the second run finds neither the updated archive nor the
    // backup that the first one made.
    test::writeBytes(archive, original);
    const Lines log = windowLog(archive, [](const std::string& name) { return name == "Bronco-OV-10A"; });
    EXPECT_EQ(splitLines(r.out), log);
    EXPECT_NE(std::find(log.begin(), log.end(), "Updated .miz file with modified 'mission' :)"), log.end());
}

TEST_F(CliTest, LevelSetsTheUpdatesCompressionAndTheDefaultIsTheWindows)
{
    const std::string source = build(dir.file("src/m.miz"), largerMission());
    std::map<std::string, PackedMember> packed;
    // The empty string stands for a run without --level. Each level works on a copy in a folder of
    // its own, l, l0, l1 and so on, so the runs start from equal bytes.
    for (const std::string level : {"", "0", "1", "5", "9"}) {
        const std::string archive = dir.file("l" + level + "/m.miz");
        fs::create_directories(fs::path(archive).parent_path());
        fs::copy_file(source, archive);
        Lines args = {"remove", "--7z", sevenZip, "--all", archive};
        if (!level.empty())
            args.insert(args.begin() + 1, "--level=" + level);
        const CliResult r = runCli(args);
        ASSERT_EQ(r.status, 0) << level << r.err;
        packed[level] = packedMember(archive, "mission");
    }
    EXPECT_EQ(packed["0"].method, 0); // stored
    EXPECT_EQ(packed["0"].packed, packed["0"].size);
    EXPECT_EQ(packed[""].method, 8); // Deflate
    // Without the option the mission packs to the same size as with level 5, so 5 is what the
    // default amounts to.
    EXPECT_EQ(packed[""].packed, packed["5"].packed);
    // The order 9, 1, 0 shows that the number reaches 7-Zip. The larger mission is needed here, as
    // a short text could pack equally well at different levels.
    EXPECT_LT(packed["9"].packed, packed["1"].packed);
    EXPECT_LT(packed["1"].packed, packed["0"].packed);
}

TEST_F(CliTest, JobsPrintWhatOneRunAtATimePrints)
{
    // Three folders, with archives that change, stay, and fail in either
    // order, and paths given one by one as well as by folder.
    const fs::path src = dir.path() / "src";
    build((src / "a" / "1.miz").string());
    build((src / "a" / "2-plain.miz").string(), std::string("mission = {}\n"));
    build((src / "a" / "3.miz").string());
    build((src / "b" / "1-nomission.miz").string(), std::nullopt);
    build((src / "b" / "2.miz").string(), largerMission());
    fs::create_directories(src / "c");
    test::writeBytes(src / "c" / "1-damaged.miz", "PK\x03\x04 this is not an archive");
    build((src / "c" / "2.miz").string());
    build((src / "c" / "x.zip").string());

    const fs::path run = dir.path() / "run";
    // One moment for all rounds, taken before the loop. Taken anew for each round, it could give
    // backups other names and make the comparison fail.
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(30);
    // A remove changes the archives, so each round starts from a new copy of src with the same
    // file times.
    const auto fresh = [&] {
        fs::remove_all(run);
        fs::copy(src, run, fs::copy_options::recursive);
        // The backup names come from the archives' times: the same each round.
        for (const auto& e : fs::recursive_directory_iterator(run))
            if (e.is_regular_file())
                fs::last_write_time(e.path(), stamp);
    };
    // Folders alternate with a refused file and a missing one, and c appears twice, once by file
    // and once whole. The output must follow this order even when runs in a later folder finish
    // first.
    const Lines paths = {(run / "a").string(), (run / "c" / "x.zip").string(), (run / "b").string(),
                         (run / "missing.miz").string(), (run / "c").string()};
    // A relative 7-Zip path means the same to child runs in other folders;
    // the built-in engine's child runs need none.
    const std::string relative7z = fs::relative(sevenZip, fs::current_path()).string();
    // Two engines, four sets of options and two job counts make sixteen runs of the tool. The
    // engines word the failure of the damaged archive differently, so each brings its expected
    // message.
    for (const auto& [engine, damaged] :
         {std::pair<Lines, std::string>{{"--7z", relative7z}, "1-damaged.miz: 7-Zip failure"},
          std::pair<Lines, std::string>{{"--engine", "builtin"},
                                        "1-damaged.miz: :( The archive cannot be read"}})
        for (const Lines& options : {Lines{"remove", "--all"}, Lines{"remove", "--module=A-4E-C", "--json"},
                                     Lines{"remove", "--all", "--dry-run"}, Lines{"list"}}) {
            std::map<std::string, CliResult> results;
            std::map<std::string, std::map<fs::path, std::string>> files;
            for (const std::string jobs : {"1", "3"}) {
                fresh();
                Lines args = options;
                args.insert(args.end(), engine.begin(), engine.end());
                args.insert(args.end(), {"--jobs", jobs});
                args.insert(args.end(), paths.begin(), paths.end());
                results[jobs] = runCli(args);
                // Backups and other files count by name alone, archives by their mission text, so
                // packing details in the archive bytes do not matter. The damaged archive has 27
                // bytes, and the limit of 100 keeps extractMember from being tried on it.
                for (const auto& e : fs::recursive_directory_iterator(run))
                    if (e.is_regular_file() && e.path().extension() != ".miz")
                        files[jobs][e.path()] = "";
                    else if (e.is_regular_file())
                        files[jobs][e.path()] =
                            test::readBytes(e.path()).size() > 100
                                ? test::extractMember(e.path().string(), "mission").value_or("")
                                : "";
            }
            SCOPED_TRACE(options.back() + " " + engine.back());
            // The damaged, the refused and the missing path fail whatever the options are, so the
            // status is 1 in each round.
            EXPECT_EQ(results["1"].status, 1);
            EXPECT_EQ(results["3"].status, results["1"].status);
            EXPECT_EQ(results["3"].out, results["1"].out);
            EXPECT_EQ(results["3"].err, results["1"].err);
            // Comparing the maps covers names as well as contents: a backup that just one of the
            // rounds made would show up as a difference.
            EXPECT_TRUE(files["3"] == files["1"]);
            EXPECT_NE(results["1"].err.find(damaged), std::string::npos) << results["1"].err;
            // The runs of one folder each had a working folder of their own, and
            // none is left.
            if (options.front() == "remove" && options.back() == "--all")
                for (const auto& [folder, work] :
                     {std::pair{"a", "tmp-rml-7z"}, std::pair{"a", "tmp-rml-7z-2"},
                      std::pair{"a", "tmp-rml-7z-3"}, std::pair{"b", "tmp-rml-7z-2"}}) {
                    const std::string line = "Working dir  : '" + (run / folder / work).string() + "'";
                    EXPECT_NE(results["3"].out.find(line), std::string::npos) << line;
                }
            for (const auto& e : fs::recursive_directory_iterator(run))
                EXPECT_FALSE(isWorkFolderName(e.path().filename().string())) << e.path();
        }
}

#ifndef _WIN32
// (The kill of a whole batch with its child runs uses a POSIX process group.)
TEST_F(CliTest, KilledBatchLeavesEachArchiveAsItWasOrUpdatedWithItsBackup)
{
    // A 7-Zip that takes its time, so that the kill finds runs under way.
    const std::string slow = dir.file("slow7z");
    // "$@" hands each argument on unchanged, and exec puts the real 7-Zip in the place of the
    // shell, so no extra process stands between it and the tool.
    test::writeBytes(slow, "#!/bin/sh\nsleep 0.1\nexec '" + sevenZip + "' \"$@\"\n");
    fs::permissions(slow, fs::perms::owner_all);
    std::map<fs::path, std::string> originals;
    // Four folders with three archives each give twelve, enough for four jobs to be under way in
    // different folders when the kill comes.
    for (const char* folder : {"a", "b", "c", "d"})
        for (int i = 0; i < 3; ++i) {
            const std::string archive =
                build(dir.file(std::string("w/") + folder + "/" + std::to_string(i) + ".miz"));
            originals[archive] = test::readBytes(archive);
        }

    std::vector<std::string> argvText = {ZRML_CLI_PATH, "remove", "--all", "--quiet",    "--jobs",
                                         "4",           "--7z",   slow,    dir.file("w")};
    std::vector<char*> argv;
    for (auto& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // With a process group of 0 the child becomes the leader of a new group whose number is its
    // own process id. kill with the negative id then reaches the tool and its child runs, but not
    // this test.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ), 0);
    posix_spawnattr_destroy(&attr);
    // Once the first backup is there, the batch and all its runs are killed.
    const auto anyBackup = [&] {
        // A backup has the archive's name with a time stamp in place of the extension, such as
        // 0.20240101_000000. Searching for ".20" finds the start of the year.
        for (const auto& e : fs::recursive_directory_iterator(dir.path() / "w"))
            if (e.path().extension() != ".miz" &&
                e.path().filename().string().find(".20") != std::string::npos)
                return true;
        return false;
    };
    // Polls for ten seconds at most (2000 times 5 ms) and then kills in any case.
    for (int i = 0; i < 2000 && !anyBackup(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(-pid, SIGKILL);
    int ws = 0;
    waitpid(pid, &ws, 0);

    int updated = 0;
    // An archive is either untouched or completely updated. One with other bytes must open, hold
    // no active module and have a backup; a half-written file would already fail at the
    // extraction.
    for (const auto& [archive, original] : originals) {
        const std::string now = test::readBytes(archive);
        if (now == original)
            continue;
        ++updated;
        EXPECT_EQ(activeCount(test::extractMember(archive.string(), "mission").value()), 0u) << archive;
        bool backedUp = false;
        // The backup belongs to the archive when the names agree up to the last dot:
        // 0.20240101_000000 and 0.miz both have the stem 0. Its bytes must be the original's,
        // since a backup cut short would be of no use.
        for (const auto& e : fs::directory_iterator(archive.parent_path()))
            backedUp = backedUp || (e.path().stem() == archive.stem() && e.path().extension() != ".miz" &&
                                    test::readBytes(e.path()) == original);
        EXPECT_TRUE(backedUp) << archive;
    }
    EXPECT_LT(updated, int(originals.size())); // the kill came before the end
}
#endif

TEST_F(CliTest, RealArchivesRemoveStdoutIsTheWindowsLog)
{
    const auto fixtures = copyFixtures(dir.path());
    if (fixtures.empty())
        GTEST_SKIP() << "real archives are absent (ZRML_FIXTURES not set)";
    // The window's run gets its own copies in another folder, because the tool's run changes the
    // archives it is given.
    test::TempDir windowDir;
    for (const fs::path& archive : fixtures) {
        const std::string twin = windowDir.file(archive.filename().string());
        fs::copy_file(archive, twin);
        const CliResult r = runCli({"remove", "--7z", sevenZip, "--all", archive.string()});
        // The two runs print their own folder; the rest must be the same.
        std::string out = r.out;
        // The search starts from the beginning after each replacement. It ends because the new
        // folder's path does not contain the old one.
        for (std::size_t at; (at = out.find(dir.str())) != std::string::npos;)
            out.replace(at, dir.str().size(), windowDir.str());
        EXPECT_EQ(splitLines(out), windowLog(twin, [](const std::string&) { return true; })) << archive;
    }
}

TEST_F(CliTest, FolderOfMixedArchivesHandlesEveryGoodOneAndGivesOne)
{
    // Sorted path order, extension in any letter case, the copy in a working
    // folder left by an earlier run passed over (the first run removes it).
    build(dir.file("b.miz"));
    build(dir.file("a/z.MIZ"));
    build(dir.file("tmp-rml-7z/leftover.miz"));
    build(dir.file("a/tmp-rml-7z-2/leftover.miz"));
    test::writeBytes(dir.file("a/tmp-rml-7z-2/.zorvelt-rml-work"), ""); // an earlier run's, so it may go
    build(dir.file("tmp-rml-7z-x/kept.miz"));                           // no name of a working folder
    test::writeBytes(dir.file("a/broken.miz"), "not a zip");
    test::writeBytes(dir.file("notes.txt"), "x");

    const CliResult r = runCli({"remove", "--7z", sevenZip, "--all", dir.str()});
    EXPECT_EQ(r.status, 1);
    Lines order;
    for (const std::string& line : splitLines(r.out))
        if (line.starts_with("Mission file : "))
            order.push_back(line);
    // The folder a comes before b.miz, and tmp-rml-7z-x last. Neither leftover.miz appears, and
    // broken.miz is in the list although it fails: its log begins before 7-Zip reads it, and the
    // archives after it are still handled.
    EXPECT_EQ(order, (Lines{"Mission file : 'broken.miz'", "Mission file : 'z.MIZ'", "Mission file : 'b.miz'",
                            "Mission file : 'kept.miz'"}));
    EXPECT_NE(r.err.find(dir.file("a/broken.miz") + ": 7-Zip failure"), std::string::npos) << r.err;
    for (const char* good : {"a/z.MIZ", "b.miz"})
        EXPECT_EQ(activeCount(test::extractMember(dir.file(good), "mission").value()), 0u) << good;
}

TEST_F(CliTest, RealArchivesRemoveListRestoreRoundTrip)
{
    const auto fixtures = copyFixtures(dir.path());
    if (fixtures.empty())
        GTEST_SKIP() << "real archives are absent (ZRML_FIXTURES not set)";
    // What 7-Zip itself says of each archive decides what the tool must do.
    std::map<fs::path, std::string> originals;
    std::set<std::string> failing;
    for (const fs::path& f : fixtures) {
        const auto mission = test::extractMember(f.string(), "mission");
        // The command t makes 7-Zip test the archive. One that fails the test counts as failing,
        // and so does a readable one without a mission; the rest are kept with their mission text
        // for the comparison at the end.
        if (test::runProgram({sevenZip, "t", "--", f.string()}) != 0 || !mission)
            failing.insert(f.string());
        else
            originals[f] = *mission;
    }
    // The three runs below expect status 1, which is right only when at least one archive of the
    // set fails.
    ASSERT_FALSE(failing.empty());

    const CliResult removed = runCli({"remove", "--7z", sevenZip, "--quiet", "--all", dir.str()});
    EXPECT_EQ(removed.status, 1);
    // --quiet silences the log on standard output, while failures are still named on standard
    // error.
    EXPECT_TRUE(removed.out.empty());
    for (const std::string& f : failing)
        EXPECT_NE(removed.err.find(f + ": "), std::string::npos) << f;
    for (const auto& [f, mission] : originals)
        EXPECT_EQ(activeCount(test::extractMember(f.string(), "mission").value()), 0u) << f;

    const CliResult listed = runCli({"list", "--7z", sevenZip, dir.str()});
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(listed.out.find(" active "), std::string::npos) << listed.out;

    const CliResult restored = runCli({"restore", "--7z", sevenZip, "--quiet", "--all", dir.str()});
    EXPECT_EQ(restored.status, 1);
    // Compared by lines without their breaks: the tool writes CR LF, whatever the mission used
    // before, so the bytes may differ after a round trip although the content is the same.
    for (const auto& [f, mission] : originals)
        EXPECT_EQ(missionLines(test::extractMember(f.string(), "mission").value()), missionLines(mission))
            << f;
}

// An entry that the scan must leave as it is (its line also closes the
// list) is listed as not removable, and a remove of every entry, through
// either engine, leaves it and writes a mission that still loads in Lua 5.1
// without the others.
TEST_F(CliTest, AnEntryThatCannotGoIsListedAsSuchAndStays)
{
    const std::string mission = "mission = \n{\n    [\"requiredModules\"] = \n    {\n"
                                "        [\"A\"] = \"A\",\n        [\"B\"] = \"B\", },\n"
                                "    -- end of [\"requiredModules\"]\n    [\"date\"] = 1,\n}\n";
    const std::string why = "its line also holds the list's closing brace";
    for (const Lines& engine : {Lines{"--7z", sevenZip}, Lines{"--engine", "builtin"}}) {
        SCOPED_TRACE(engine[0]);
        // The option without its dashes names the file, 7z.miz or engine.miz. Each engine thus
        // starts from an archive that the other one has not changed.
        const std::string archive = build(dir.file(engine[0].substr(2) + ".miz"), mission);
        const auto run = [&](const Lines& command) {
            Lines args = command;
            args.insert(args.end(), engine.begin(), engine.end());
            args.push_back(archive);
            return runCli(args);
        };
        const CliResult listed = run({"list"});
        EXPECT_EQ(listed.status, 0) << listed.err;
        EXPECT_NE(listed.out.find("6  active       B\",   (not removable: " + why + ")\n"), std::string::npos)
            << listed.out;

        const CliResult removed = run({"remove", "--all"});
        // An entry that has to stay is reported in the log but does not make the run a failure.
        EXPECT_EQ(removed.status, 0) << removed.err;
        EXPECT_NE(removed.out.find(" - ? Not removable, left as it is: " + why + "\n"), std::string::npos)
            << removed.out;
        const auto after = test::extractMember(archive, "mission");
        ASSERT_TRUE(after);
        // The entry is unchanged except for the line end: the mission was built with LF and comes
        // back with CR LF.
        EXPECT_NE(after->find("        [\"B\"] = \"B\", },\r\n"), std::string::npos) << *after;
        test::writeBytes(dir.file(engine[0].substr(2) + ".lua"), *after);
        // The result is optional; when there is none, the Lua checks are left out. Otherwise Lua
        // must load the file and see B as the one module left.
        if (const auto lua = test::loadInLua(dir.file(engine[0].substr(2) + ".lua"))) {
            EXPECT_TRUE(lua->loads);
            EXPECT_EQ(lua->requiredModules, Lines{"B"});
        }
    }
}

// A line that someone commented out whole by hand is not one the tool
// neutralised: restore brings back only its own, and the mission still
// loads in Lua 5.1 (the hand's line turned back would read "["["A"]").
TEST_F(CliTest, RestoreLeavesALineCommentedOutByHand)
{
    // The line of A still has its [" behind the dashes, so a person commented it out. In the line
    // of B the dashes stand in the place of [", which is the form a remove writes, and restore
    // turns it back into ["B"] = "B",.
    const std::string mission = "mission = \n{\n    [\"requiredModules\"] = \n    {\n"
                                "        --[\"A\"] = \"A\",\n        --B\"] = \"B\",\n"
                                "    }, -- end of [\"requiredModules\"]\n    [\"date\"] = 1,\n}\n";
    for (const Lines& engine : {Lines{"--7z", sevenZip}, Lines{"--engine", "builtin"}}) {
        SCOPED_TRACE(engine[0]);
        const std::string archive = build(dir.file(engine[0].substr(2) + ".miz"), mission);
        Lines args{"restore", "--all"};
        args.insert(args.end(), engine.begin(), engine.end());
        args.push_back(archive);
        const CliResult restored = runCli(args);
        EXPECT_EQ(restored.status, 0) << restored.err;
        EXPECT_NE(restored.out.find("Restored: [\"B\"] = \"B\",\n"), std::string::npos) << restored.out;
        const auto after = test::extractMember(archive, "mission");
        ASSERT_TRUE(after);
        // The line of A keeps its dashes; only the line end has changed, as in the rest of the
        // file.
        EXPECT_NE(after->find("        --[\"A\"] = \"A\",\r\n"), std::string::npos) << *after;
        test::writeBytes(dir.file(engine[0].substr(2) + ".lua"), *after);
        if (const auto lua = test::loadInLua(dir.file(engine[0].substr(2) + ".lua"))) {
            EXPECT_TRUE(lua->loads);
            EXPECT_EQ(lua->requiredModules, Lines{"B"});
        }
    }
}

TEST_F(CliTest, DryRunLeavesBytesTimesAndFoldersAsTheyWere)
{
    build(dir.file("m.miz"));
    copyFixtures(dir.path());
    // Fifty hours back, so that a rewrite with the very same bytes would still show by its newer
    // time.
    fs::last_write_time(dir.file("m.miz"), fs::file_time_type::clock::now() - std::chrono::hours(50));
    std::map<fs::path, std::pair<std::string, fs::file_time_type>> before;
    // Keyed by path with bytes and time, so that an added or missing file makes the maps differ
    // just as a changed one does.
    for (const auto& e : fs::directory_iterator(dir.path()))
        before[e.path()] = {test::readBytes(e.path()), fs::last_write_time(e.path())};
    // The tool is pointed to this folder for its temporary files. It must be empty after each
    // command, which shows that the dry run cleans up there too.
    test::TempDir tmp;

    for (const char* command : {"remove", "restore"}) {
        const CliResult r =
            runCli({command, "--7z", sevenZip, "--all", "--dry-run", dir.str()}, {kTempVariable + tmp.str()});
        std::map<fs::path, std::pair<std::string, fs::file_time_type>> after;
        for (const auto& e : fs::directory_iterator(dir.path()))
            after[e.path()] = {test::readBytes(e.path()), fs::last_write_time(e.path())};
        EXPECT_TRUE(after == before) << command;
        EXPECT_TRUE(fs::is_empty(tmp.path())) << command;
        // The log reads like a run beside the archive.
        EXPECT_NE(r.out.find("Save path    : '" + dir.str() + test::kSep + "'"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Dry run: '" + dir.file("m.miz") + "' was not changed."), std::string::npos);
    }
    // The log of a dry run holds the line of a real update as well; what tells them apart is the
    // separate "Dry run" line checked above.
    const CliResult r = runCli({"remove", "--7z", sevenZip, "--all", "--dry-run", dir.file("m.miz")});
    EXPECT_NE(r.out.find("Updated .miz file with modified 'mission' :)"), std::string::npos);
}

TEST_F(CliTest, JsonReportsEntriesChangesAndBackupAsValidText)
{
    // A module name with a quote, a backslash and a byte that is not UTF-8.
    std::string mission = test::kEditorMission;
    mission.insert(mission.find("    }, -- end"), "        [\"odd\"] = \"q\\\"b\xFF\",\n");
    const std::string archive = build(dir.file("j.miz"), mission);

    const CliResult r = runCli({"remove", "--7z", sevenZip, "--json", "--module", "A-4E-C", archive});
    // A path as a JSON string holds its backslashes (the Windows separator) doubled.
    const auto json = [](std::string path) {
        // Advances by two, past the backslash just inserted and the one found. A step of one would
        // meet the same backslash again and never end.
        for (std::size_t at = 0; (at = path.find('\\', at)) != std::string::npos; at += 2)
            path.insert(at, 1, '\\');
        return path;
    };
    ASSERT_EQ(r.status, 0) << r.err;
    // The first "Program: " in the output must directly follow a quote, so it is inside a JSON
    // string. If the log were printed as plain text ahead of the document, the two positions would
    // not fit; a missing log fails as well.
    EXPECT_EQ(r.out.find("Program: "), r.out.find("\"Program: ") + 1); // the log only inside the document
    EXPECT_EQ(r.out.front(), '{');
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "}\n");
    // Parts are compared, not the whole document, because it holds the log and a time stamp. The
    // backup's path is given up to j.2, the first digit of the year.
    for (const std::string& part : {
             std::string(R"("command":"remove","dryRun":false,"archives":[{"path":")") + json(archive) +
                 R"(","outcome":"changed","reason":null,)",
             std::string(R"("entries":[{"line":5,"module":"A-4E-C","state":"active"},)"),
             std::string(R"({"line":7,"module":"q\\\"b\ufffd","state":"active"}],)"),
             std::string(R"("changed":[{"line":5,"module":"A-4E-C","text":"--A-4E-C\"] = \"A-4E-C\","}],)"),
             std::string(R"("backup":")") + json(dir.file("j.2")),
             std::string(R"("exitStatus":0})"),
         })
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
}

// --quiet drops the log; the JSON document is what a script asked for with
// --json, and it comes all the same.
TEST_F(CliTest, QuietDropsTheLogButNotTheJsonDocument)
{
    const std::string archive = build(dir.file("q.miz"), test::kEditorMission);
    // A dry run leaves the archive as it is, so the three runs see the same input and their
    // outputs can be compared byte for byte.
    const Lines run = {"remove", "--7z", sevenZip, "--dry-run", "--all"};
    const auto with = [&](Lines extra) {
        Lines args = run;
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(archive);
        return runCli(args);
    };
    const CliResult quiet = with({"--quiet"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    const CliResult json = with({"--json"});
    const CliResult both = with({"--quiet", "--json"});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.out.front(), '{');
    // With both options the document is the same as with --json alone: the log inside it is not
    // dropped either.
    EXPECT_EQ(both.out, json.out);
}

// The stop that comes once a run has replaced its archive (the moment is
// this command's own: right after the first archive's run): that archive is
// reported and named, the next ones are not begun, and the last line counts
// the update instead of saying that every archive kept its bytes.
class RemoveThenStop : public cli::Remove {
protected:
    // The base class does the whole work first, and the stop is requested after that. Requested
    // before, it would find the first archive still unchanged and there would be no update to
    // count.
    cli::ArchiveReport processArchive(const std::string& path, const cli::Options& options,
                                      cli::Context& context) override
    {
        cli::ArchiveReport report = Remove::processArchive(path, options, context);
        platform::requestInterrupt(SIGTERM);
        return report;
    }
};

TEST(CliStop, AnArchiveUpdatedBeforeTheStopIsReportedAndCounted)
{
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        test::TempDir dir;
        const test::CwdGuard cwd;
        const std::string first = test::buildArchive(dir.file("a.miz"));
        const std::string second = test::buildArchive(dir.file("b.miz"));
        // Both archives are built by the same call and hold the same bytes, so this one copy
        // serves for comparing the first as well as the second.
        const std::string original = test::readBytes(second);
        // One job makes the archives follow one another, so the stop falls between the first and
        // the second. The built-in engine needs no 7-Zip, which lets this test do without the
        // fixture.
        Lines args{"--all", "--jobs", "1", "--engine", "builtin", first, second};
        if (json)
            args.push_back("--json");
        std::ostringstream out, err;
        RemoveThenStop command;
        const int status = command.execute(args, "zorvelt-rml-cli", out, err);
        // The request is state of the whole process. It has to be cleared before the next round,
        // whose command would otherwise start out already stopped.
        platform::clearInterrupt();

        // The usual status for an end by signal: 128 plus 15 for SIGTERM gives the 143 that the
        // JSON document shows too.
        EXPECT_EQ(status, 128 + SIGTERM);
        EXPECT_NE(test::readBytes(first), original);
        EXPECT_EQ(test::readBytes(second), original);
        std::size_t entries = 0;
        // A backup of the second archive would also start with "b.", so a count of one says that
        // b.miz stands alone.
        for (const auto& e : fs::directory_iterator(dir.str()))
            entries += e.path().filename().string().starts_with("b.") ? 1u : 0u;
        EXPECT_EQ(entries, 1u) << "the second archive alone, no backup of it";
        const std::string said = err.str();
        EXPECT_NE(said.find(first + ": updated before the stop\n"), std::string::npos) << said;
        // The text ends with a line break, so the search for the one before it starts a character
        // earlier, at size() - 2. If there were just one line, rfind would give npos, and adding 1
        // makes that 0, the start of the text.
        EXPECT_EQ(
            said.substr(said.rfind('\n', said.size() - 2) + 1),
            "zorvelt-rml-cli: SIGTERM: stopped; 1 archive was updated before the stop (reported above); "
            "the archives in progress keep their bytes and their working files are removed\n");
        // An archive that was never begun has no entry in the document, so b.miz must not occur in
        // it, while the updated a.miz does.
        if (json) {
            EXPECT_NE(out.str().find("\"exitStatus\":143"), std::string::npos) << out.str();
            EXPECT_NE(out.str().find("a.miz"), std::string::npos) << out.str();
            EXPECT_EQ(out.str().find("b.miz"), std::string::npos) << out.str();
        } else {
            EXPECT_NE(out.str().find("Updated .miz file with modified 'mission' :)"), std::string::npos)
                << out.str();
        }
    }
}

} // namespace
} // namespace zrml
