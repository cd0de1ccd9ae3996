#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "cli/Json.h"
#include "cli/Watch.h"
#include "mission/RmlScan.h"
#include "platform/FileWatch.h"
#include "sevenzip/ExtractMission.h"
#include "tests/cli/ToolRun.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace zrml {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Waits until done() holds, for at most a long while; gives whether it did.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit = 30s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::size_t activeEntries(const std::string& archive)
{
    const auto mission = test::extractMember(archive, "mission");
    if (!mission)
        return std::size_t(-1);
    MissionText text;
    text.loadFromBytes(*mission);
    return rml::activeEntries(text).size();
}

// A stream's text that one thread writes while another reads it.
class SharedText : public std::stringbuf {
public:
    std::string text()
    {
        const std::lock_guard lock(mutex_);
        return str();
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        const std::lock_guard lock(mutex_);
        return std::stringbuf::xsputn(s, n);
    }
    int_type overflow(int_type c) override
    {
        const std::lock_guard lock(mutex_);
        return std::stringbuf::overflow(c);
    }

private:
    std::recursive_mutex mutex_;
};

// A watch in a thread of this program, on a folder of the test's, with the
// real 7-Zip and a short settle time.
class WatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::sevenZipProgram().empty())
            GTEST_SKIP() << "7zz is not installed";
        source = test::buildArchive(dir.file("source/op.zip"));
        fs::create_directory(dir.file("missions"));
    }

    void TearDown() override { stop(); }

    void start(Lines extra = {}, std::optional<std::string> path = std::nullopt, std::size_t watchLimit = 0)
    {
        watch = std::make_unique<platform::FileWatch>(isWorkFolderName, watchLimit);
        Lines args{"--7z", test::sevenZipProgram(), "--json", "--all", "--settle", "0.3"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(path.value_or(dir.file("missions")));
        thread = std::thread([this, args] {
            test::CwdGuard cwd;
            status = watchCommand.run(args, "zorvelt-rml-cli", out, err, *watch, [this] { ready = true; });
            ready = true;
        });
        ASSERT_TRUE(waitFor([&] { return ready.load(); }));
    }

    // Ends the watch; gives its JSON lines (one a run).
    Lines stop()
    {
        if (thread.joinable()) {
            watch->stop();
            thread.join();
        }
        return runs();
    }

    Lines runs()
    {
        Lines lines;
        std::istringstream in(outText.text());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Waits for the watch to report its n-th run. (The archive itself is
    // not looked at meanwhile: a reader holding it open on Windows would
    // keep the run from replacing it.)
    bool runsReach(std::size_t n)
    {
        return waitFor([&] { return runs().size() >= n; });
    }

    // The archive is neutralised.
    static bool stripped(const std::string& archive) { return activeEntries(archive) == 0; }

    // Long enough for a second run to start, were one to come.
    static void quietWhile() { std::this_thread::sleep_for(1500ms); }

    test::TempDir dir;
    std::string source;
    std::string archive = dir.file("missions/op.miz");
    cli::Watch watchCommand;
    std::unique_ptr<platform::FileWatch> watch;
    SharedText outText, errText;
    std::ostream out{&outText}, err{&errText};
    int status = -1;
    std::atomic<bool> ready{false};
    std::thread thread;
};

TEST_F(WatchTest, SlowWriterIsRunOnceWhenWholeAndTheOwnUpdateDoesNotRetrigger)
{
    start();
    // Written in parts, with pauses longer than the settle time: only the
    // end record says that the writer is done.
    const std::string bytes = test::readBytes(source);
    {
        std::ofstream file(toFsPath(archive), std::ios::binary);
        for (std::size_t at = 0; at < bytes.size(); at += bytes.size() / 4 + 1) {
            file.write(bytes.data() + at, std::streamsize(std::min(bytes.size() - at, bytes.size() / 4 + 1)));
            file.flush();
            std::this_thread::sleep_for(600ms);
        }
    }
    ASSERT_TRUE(runsReach(1)) << errText.text();
    quietWhile();
    const Lines runs = stop();
    ASSERT_EQ(runs.size(), 1u) << outText.text() << errText.text();
    EXPECT_NE(runs[0].find("\"outcome\":\"changed\""), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find("\"path\":" + cli::jsonString(archive)), std::string::npos) << runs[0];
    EXPECT_TRUE(stripped(archive));
    EXPECT_EQ(status, 0);
    EXPECT_NE(errText.text().find("watch ended"), std::string::npos);
}

TEST_F(WatchTest, RenameOverSaveIsOneRunAndEachNewSaveAnother)
{
    start({"--keep-backups", "1"});
    for (int save = 1; save <= 2; ++save) {
        // As editors save: a new file beside it, renamed over the archive.
        const std::string temporary = dir.file("missions/~op.miz.tmp");
        fs::copy_file(source, temporary, fs::copy_options::overwrite_existing);
        test::setModified(temporary, test::localTime(2021, 1, save, 12, 0, 0));
        fs::rename(temporary, archive);
        ASSERT_TRUE(runsReach(std::size_t(save))) << save << errText.text();
        quietWhile();
    }
    const Lines runs = stop();
    ASSERT_EQ(runs.size(), 2u) << outText.text() << errText.text();
    EXPECT_TRUE(stripped(archive));
    for (const std::string& run : runs)
        EXPECT_NE(run.find("\"outcome\":\"changed\""), std::string::npos) << run;
    // The first save's backup went when the second was made.
    EXPECT_FALSE(fs::exists(dir.file("missions/op.20210101_120000")));
    EXPECT_TRUE(fs::exists(dir.file("missions/op.20210102_120000")));
    EXPECT_FALSE(fs::exists(dir.file("missions/tmp-rml-7z")));
}

TEST_F(WatchTest, BackupsWorkingFoldersAndOtherFilesAreNeverRunOn)
{
    start();
    // Named like a backup, a .miz inside a working folder, another file:
    // none is run on. A folder made later is watched too.
    fs::copy_file(source, dir.file("missions/op.20210101_120000"));
    fs::create_directory(dir.file("missions/tmp-rml-7z"));
    fs::copy_file(source, dir.file("missions/tmp-rml-7z/op.miz"));
    fs::copy_file(source, dir.file("missions/notes.zip"));
#ifndef _WIN32
    // A FIFO named like an archive is never opened: it would block the watch.
    ASSERT_EQ(mkfifo(dir.file("missions/pipe.miz").c_str(), 0600), 0);
#endif
    fs::create_directory(dir.file("missions/later"));
    std::this_thread::sleep_for(300ms);
    fs::copy_file(source, dir.file("missions/later/Second.MIZ"));
    ASSERT_TRUE(runsReach(1)) << errText.text();
    quietWhile();
    const Lines runs = stop();
    ASSERT_EQ(runs.size(), 1u) << outText.text() << errText.text();
    EXPECT_TRUE(stripped(dir.file("missions/later/Second.MIZ")));
    EXPECT_EQ(activeEntries(dir.file("missions/op.20210101_120000")), 2u);
    EXPECT_EQ(activeEntries(dir.file("missions/tmp-rml-7z/op.miz")), 2u);
    EXPECT_EQ(activeEntries(dir.file("missions/notes.zip")), 2u);
}

// The other program's hold on the archive, as the editor keeps it while it
// writes: an open without sharing on Windows, an flock on POSIX.
class Hold {
public:
    explicit Hold(const std::string& path)
    {
#ifdef _WIN32
        handle_ =
            CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        held_ = handle_ != INVALID_HANDLE_VALUE;
#else
        fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);
        held_ = fd_ >= 0 && flock(fd_, LOCK_EX) == 0;
#endif
    }
    ~Hold()
    {
        release();
    }
    // Writes the archive anew through the held file, as the editor saves.
    bool rewrite(const std::string& bytes)
    {
#ifdef _WIN32
        DWORD written = 0;
        return SetFilePointer(handle_, 0, nullptr, FILE_BEGIN) == 0 &&
               WriteFile(handle_, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
               written == bytes.size() && SetEndOfFile(handle_);
#else
        return pwrite(fd_, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size()) &&
               ftruncate(fd_, off_t(bytes.size())) == 0;
#endif
    }
    bool held() const
    {
        return held_;
    }
    void release()
    {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
#else
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
#endif
    }

private:
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    bool held_ = false;
};

TEST_F(WatchTest, HeldArchiveIsTriedAgainOnceFreeNotFailed)
{
    fs::copy_file(source, archive);
    start();
    {
        Hold hold(archive);
        ASSERT_TRUE(hold.held());
        // A save while it is held: the watch waits for it.
        std::this_thread::sleep_for(1100ms); // a later last-write time, on any file system
        ASSERT_TRUE(hold.rewrite(test::readBytes(source)));
        ASSERT_TRUE(
            waitFor([&] { return test::occurrences(errText.text(), "in use by another program") > 0; }));
        quietWhile();
        EXPECT_EQ(runs().size(), 0u);
    }
    ASSERT_TRUE(runsReach(1)) << errText.text();
    quietWhile();
    const Lines runs = stop();
    ASSERT_EQ(runs.size(), 1u) << outText.text() << errText.text();
    EXPECT_NE(runs[0].find("\"outcome\":\"changed\""), std::string::npos) << runs[0];
    EXPECT_TRUE(stripped(archive));
    EXPECT_EQ(test::occurrences(errText.text(), "in use by another program"), 1u) << errText.text();
    EXPECT_EQ(status, 0);
}

TEST_F(WatchTest, SingleArchiveIsWatchedAloneUnderTheNameGiven)
{
    fs::copy_file(source, archive);
#ifdef _WIN32
    // Windows names files in any letter case.
    start({}, dir.file("missions/OP.MIZ"));
#else
    start({}, archive);
#endif
    fs::copy_file(source, dir.file("missions/other.miz"));
    std::this_thread::sleep_for(300ms);
    test::buildArchive(archive, test::missionMembers());
    ASSERT_TRUE(runsReach(1)) << errText.text();
    quietWhile();
    const Lines runs = stop();
    ASSERT_EQ(runs.size(), 1u) << outText.text() << errText.text();
    EXPECT_TRUE(stripped(archive));
    EXPECT_EQ(activeEntries(dir.file("missions/other.miz")), 2u);
}

// Folder and file names beyond ASCII (German, Cyrillic, an emoji), in a
// watched folder and one made below it later: the run and its report name
// the file as it is.
TEST_F(WatchTest, NamesBeyondAsciiAreWatchedAndRunOn)
{
    const std::string folder = dir.file("Missionen \xc3\x9c"
                                        "bung");
    fs::create_directory(toFsPath(folder));
    start({}, folder);
    const std::string below =
        folder + test::kSep + "\xd0\x9c\xd0\xb8\xd1\x81\xd1\x81\xd0\xb8\xd0\xb8 \xf0\x9f\x9a\x80";
    fs::create_directory(toFsPath(below));
    std::this_thread::sleep_for(300ms);
    const std::string wide = below + test::kSep +
                             "\xd0\x9c\xd0\xb8\xd1\x81\xd1\x81\xd0\xb8\xd1\x8f \xe2\x80\x93 \xc3\x9c"
                             "bung.miz";
    fs::copy_file(source, toFsPath(wide));
    ASSERT_TRUE(runsReach(1)) << errText.text();
    quietWhile();
    const Lines runs = stop();
    ASSERT_EQ(runs.size(), 1u) << outText.text() << errText.text();
    EXPECT_NE(runs[0].find("\"outcome\":\"changed\""), std::string::npos) << runs[0];
    EXPECT_NE(runs[0].find("\"path\":" + cli::jsonString(wide)), std::string::npos) << runs[0];
    EXPECT_TRUE(stripped(wide));
}

// The watched folder removed, or moved away, and made again: saves in the
// new one are run on; nothing in the old one, moved away, is.
TEST_F(WatchTest, AWatchedFolderRemovedAndMadeAgainIsWatchedAgain)
{
    start();
    fs::remove_all(dir.file("missions"));
    std::this_thread::sleep_for(300ms);
    fs::create_directory(dir.file("missions"));
    // Long enough for the watch to find it again: the save is seen by its events.
    std::this_thread::sleep_for(1500ms);
    fs::copy_file(source, archive);
    ASSERT_TRUE(runsReach(1)) << errText.text();
    quietWhile();
    EXPECT_EQ(stop().size(), 1u) << outText.text() << errText.text();
    EXPECT_TRUE(stripped(archive));
}

TEST_F(WatchTest, AWatchedFolderMovedAwayIsWatchedUnderItsNameOnly)
{
    start();
    fs::rename(dir.file("missions"), dir.file("old"));
    std::this_thread::sleep_for(300ms);
    fs::create_directory(dir.file("missions"));
    std::this_thread::sleep_for(1500ms);
    fs::copy_file(source, dir.file("old/moved.miz"));
    fs::copy_file(source, archive);
    ASSERT_TRUE(runsReach(1)) << errText.text();
    quietWhile();
    EXPECT_EQ(stop().size(), 1u) << outText.text() << errText.text();
    EXPECT_TRUE(stripped(archive));
    EXPECT_EQ(activeEntries(dir.file("old/moved.miz")), 2u);
}

#ifndef _WIN32
// Beyond the system's limit of watched folders (here one of the watch's own),
// the folders without events are looked at by polling, and one line says so.
TEST_F(WatchTest, FoldersBeyondTheWatchLimitAreLookedAt)
{
    for (const char* sub : {"a", "b", "c"})
        fs::create_directory(dir.file("missions/" + std::string(sub)));
    start({}, std::nullopt, 2); // the folder itself and one below it
    ASSERT_TRUE(waitFor([&] {
        return errText.text().find("also by looking every 10 s") != std::string::npos;
    })) << errText.text();
    const std::string said = errText.text();
    EXPECT_NE(said.find("the system's limit of watched folders is reached"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 3) << said; // watching, Ctrl+C, and that line
    for (const char* sub : {"a", "b", "c"})
        fs::copy_file(source, dir.file("missions/" + std::string(sub) + "/op.miz"));
    ASSERT_TRUE(runsReach(3)) << errText.text();
    const Lines runs = stop();
    EXPECT_EQ(runs.size(), 3u) << outText.text() << errText.text();
    for (const char* sub : {"a", "b", "c"})
        EXPECT_TRUE(stripped(dir.file("missions/" + std::string(sub) + "/op.miz"))) << sub;
}
#endif

TEST_F(WatchTest, PollingFindsSavesWithoutEvents)
{
    start({"--poll", "1"});
    EXPECT_NE(errText.text().find("by looking every 1 s"), std::string::npos) << errText.text();
    fs::copy_file(source, archive);
    ASSERT_TRUE(runsReach(1)) << errText.text();
    quietWhile();
    const Lines runs = stop();
    EXPECT_EQ(runs.size(), 1u) << outText.text() << errText.text();
    EXPECT_TRUE(stripped(archive));
}

TEST(WatchUsage, BadPathsAndOptionsEndAtOnce)
{
    test::TempDir dir;
    test::writeBytes(dir.file("notes.txt"), "x");
    const struct {
        Lines args;
        int status;
        std::string message;
    } cases[] = {
        {{"watch", "--7z", "7zz", "--all", dir.file("missing")}, 1, "no such file or folder"},
        {{"watch", "--7z", "7zz", "--all", dir.file("notes.txt")}, 1, "not a .miz archive"},
        {{"watch", "--all", "--settle", "0", dir.str()},
         2,
         "option '--settle' takes seconds from 0.1 to 600"},
        {{"watch", "--all", "--settle", "1e9", dir.str()}, 2, "option '--settle' takes seconds"},
        {{"watch", "--all", "--poll", "0", dir.str()}, 2, "option '--poll' takes a number from 1 to 3600"},
        {{"watch", "--all", "--dry-run", dir.str()}, 2, "unknown option '--dry-run' for watch"},
        {{"watch", "--all", "--jobs", "2", dir.str()}, 2, "unknown option '--jobs' for watch"},
        {{"watch", dir.str()}, 2, "watch needs '--all' or '--module NAME'"},
        {{"remove", "--all", "--settle", "1", dir.str()}, 2, "unknown option '--settle' for remove"},
    };
    for (const auto& c : cases) {
        const test::ToolRun r = test::runTool(c.args);
        EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

#ifndef _WIN32
// The tool started with args, its output and errors to the files named and
// no input; gives its process id, or 0 when it could not start.
pid_t spawnTool(const Lines& args, const std::string& outFile, const std::string& errFile)
{
    Lines text = {ZRML_CLI_PATH};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : text)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : 0;
}

// The tool itself, ended by Ctrl+C (SIGINT) and SIGTERM: it ends cleanly,
// with status 0 and nothing left behind.
TEST(WatchSignals, InterruptEndsTheWatchCleanly)
{
    if (test::sevenZipProgram().empty())
        GTEST_SKIP() << "7zz is not installed";
    for (const int signal : {SIGINT, SIGTERM}) {
        test::TempDir dir;
        fs::create_directory(dir.file("missions"));
        const std::string source = test::buildArchive(dir.file("op.zip"));
        const std::string errFile = dir.file("err"), outFile = dir.file("out");
        const pid_t pid = spawnTool(
            {"watch", "--7z", test::sevenZipProgram(), "--all", "--settle", "0.2", dir.file("missions")},
            outFile, errFile);
        ASSERT_GT(pid, 0);
        const auto errText = [&] { return fs::exists(errFile) ? test::readBytes(errFile) : std::string(); };
        EXPECT_TRUE(waitFor([&] { return errText().find("Ctrl+C ends the watch") != std::string::npos; }));
        fs::copy_file(source, dir.file("missions/op.miz"));
        const auto outText = [&] { return fs::exists(outFile) ? test::readBytes(outFile) : std::string(); };
        EXPECT_TRUE(waitFor([&] { return outText().find("Updated .miz file") != std::string::npos; }));
        kill(pid, signal);
        int ws = 0;
        waitpid(pid, &ws, 0);
        EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << signal << " " << ws;
        EXPECT_NE(errText().find("watch ended"), std::string::npos) << errText();
        EXPECT_EQ(test::occurrences(outText(), "] " + dir.file("missions/op.miz")), 1u);
        EXPECT_EQ(activeEntries(dir.file("missions/op.miz")), 0u);
        EXPECT_FALSE(fs::exists(dir.file("missions/tmp-rml-7z")));
    }
}

// A signal at some moment of a built-in run of the watch: the archive keeps
// its bytes (and no backup stays) unless its rename happened, and an
// archive that changed is reported, whatever the moment.
TEST(WatchSignals, StoppedRunSaysWhatBecameOfItsArchive)
{
    if (test::sevenZipProgram().empty())
        GTEST_SKIP() << "7zz is not installed";
    test::TempDir dir;
    const std::string source =
        test::buildArchive(dir.file("op.zip"), test::missionMembers(test::largeMission(24u << 20)));
    const std::string original = test::readBytes(source);
    int trial = 0;
    for (const int delayMs : {100, 500, 1000}) {
        SCOPED_TRACE(delayMs);
        const std::string folder = dir.file("missions" + std::to_string(++trial));
        fs::create_directory(folder);
        const std::string archive = folder + test::kSep + "op.miz";
        const std::string errFile = dir.file("err"), outFile = dir.file("out");
        const pid_t pid =
            spawnTool({"watch", "--engine", "builtin", "--all", "--settle", "0.1", folder}, outFile, errFile);
        ASSERT_GT(pid, 0);
        const auto errText = [&] { return fs::exists(errFile) ? test::readBytes(errFile) : std::string(); };
        EXPECT_TRUE(waitFor([&] { return errText().find("Ctrl+C ends the watch") != std::string::npos; }));
        fs::copy_file(source, archive);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(pid, SIGTERM);
        int ws = 0;
        waitpid(pid, &ws, 0);
        ASSERT_TRUE(WIFEXITED(ws));
        const std::string err = errText(), out = test::readBytes(outFile);
        const bool kept = test::readBytes(archive) == original;
        std::size_t others = 0;
        for (const auto& e : fs::directory_iterator(folder))
            others += e.path().filename() != "op.miz" ? 1u : 0u;
        EXPECT_EQ(others, kept ? 0u : 1u) << "a backup for an updated archive alone\n" << err;
        EXPECT_EQ(out.find("Updated .miz file") != std::string::npos, !kept) << out << err;
        if (WEXITSTATUS(ws) == 0) {
            EXPECT_NE(err.find("watch ended"), std::string::npos) << err;
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(ws), 128 + SIGTERM) << err;
        EXPECT_NE(err.find(kept ? "the archive in progress keeps its bytes" : "was updated before the stop"),
                  std::string::npos)
            << err;
    }
}
#endif

} // namespace
} // namespace zrml
