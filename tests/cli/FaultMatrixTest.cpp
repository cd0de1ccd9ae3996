// The whole tool under faults, on real missions: a 7-Zip that fails, lies
// (exit 0 after a truncation), hangs or is killed at each of its runs, and
// the tool itself killed at random moments. After every trial the original
// archive is in the archive or in a backup beside it, and an updated archive
// holds every other member unchanged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "sevenzip/ArchiveCheck.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace zrml {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Real missions with entries to remove, small to large.
const char* const kFixtures[] = {
    "heclak__community-a4e-c__Persian_Gulf_A-4E-C_Cold_Start.miz",
    "dcs-liberation__dcs_liberation__SA-10.miz",
    "iTracerFacer__DCS_MissionDev__AID-A2A-051_-_Airbase_Capture.miz",
};

// Members as 7-Zip lists them: path, size and CRC, the mission left out.
Lines membersBesidesMission(const std::string& archive)
{
    test::TempDir out;
    const std::string listing = out.file("listing");
    const std::string command =
        "'" + test::sevenZipProgram() + "' l -slt -- '" + archive + "' > '" + listing + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return {"(no listing)"};
    const auto members = parseTechnicalListing(test::readBytes(listing));
    if (!members)
        return {"(bad listing)"};
    Lines lines;
    for (const ListedMember& m : *members)
        if (m.path != "mission")
            lines.push_back(m.path + " " + std::to_string(m.size) + " " + std::to_string(m.crc.value_or(0)));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The invariant of every trial.
void expectNothingLost(const fs::path& folder, const std::string& name, const std::string& original,
                       const Lines& others, const std::string& trial)
{
    // A backup beside the archive is whole: never a copy cut short.
    bool backedUp = false;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string file = e.path().filename().string();
        if (!e.is_regular_file() || file == name || file.front() == '.')
            continue;
        EXPECT_TRUE(test::readBytes(e.path()) == original) << trial << ": " << file << " is no whole backup";
        backedUp = true;
    }
    if (test::readBytes(folder / name) == original)
        return;
    EXPECT_TRUE(backedUp) << trial << ": the archive changed and no backup holds the original";
    EXPECT_EQ(membersBesidesMission((folder / name).string()), others) << trial;
}

pid_t spawnCli(const Lines& args, const std::string& log, bool ownGroup = false)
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
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // In a group of its own, as a terminal's foreground job: a signal to the
    // group reaches the tool and its child runs, as Ctrl+C does.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// waitFor for a run that must not hang: one still going after the grace
// period is killed, and the trial fails.
int waitOrKill(pid_t pid, const std::string& trial)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            ADD_FAILURE() << trial << ": the run hung";
            return waitFor(pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

// Waits until the tool at pid takes signal itself: caught, or blocked for
// the thread that waits for it (Linux's /proc tells). A signal sent before
// that, while a slow start (the sanitizers') is still under way, would end
// the tool by the signal's default before it could stop in order.
bool waitUntilTaken(pid_t pid, int signal)
{
    const auto bit = std::uint64_t(1) << (signal - 1);
    for (int i = 0; i < 10000; ++i) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        if (!status)
            return false;
        std::uint64_t taken = 0;
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("SigBlk:") || line.starts_with("SigCgt:"))
                taken |= std::stoull(line.substr(7), nullptr, 16);
        if (taken & bit)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Hidden files beside the archive: the partial copies of a run.
Lines hiddenEntries(const fs::path& folder)
{
    Lines names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().front() == '.')
            names.push_back(e.path().filename().string());
    return names;
}

class FaultMatrix : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::sevenZipProgram().empty())
            GTEST_SKIP() << "7zz is not installed";
        const auto realArchives = test::fixturesDir();
        if (!realArchives)
            GTEST_SKIP() << "real archives are absent (ZRML_FIXTURES not set)";
        for (const char* name : kFixtures)
            if (fs::exists(*realArchives / name))
                fixtures.push_back(*realArchives / name);
        if (fixtures.empty())
            GTEST_SKIP() << "the fault matrix's real archives are absent";
    }

    // A fresh writable copy of the fixture in a folder of its own.
    std::string place(const fs::path& fixture, const std::string& folder)
    {
        fs::create_directories(dir.path() / folder);
        const std::string archive = dir.file(folder + "/" + fixture.filename().string());
        fs::copy_file(fixture, archive);
        fs::permissions(archive, fs::perms::owner_read | fs::perms::owner_write);
        return archive;
    }

    std::vector<fs::path> fixtures;
    test::TempDir dir;
};

// The stand-in counts its runs (the listing that checks the mission's size,
// the extraction, its listing, the update, the update's listing and test) and at run number FAULT_AT does
// FAULT_KIND; every other run is the real 7-Zip's.
const char* const kFaultyStandIn = R"(#!/bin/sh
n=$(( $(cat "$COUNTER" 2>/dev/null || echo 0) + 1 )); echo $n > "$COUNTER"
[ "$n" = "$FAULT_AT" ] || exec "$REAL" "$@"
case "$FAULT_KIND" in
fail) exit 2;;
hang) sleep 600;;
killed) "$REAL" "$@" >/dev/null; kill -9 $$;;
lie)
  if [ "$1" = l ]; then "$REAL" "$@" | head -c 200; exit 0; fi
  "$REAL" "$@" >/dev/null
  case "$1" in
  e) truncate -s 100 mission;;
  a) truncate -s -1000 "$3";;
  esac
  exit 0;;
esac
)";

TEST_F(FaultMatrix, SevenZipThatFailsLiesHangsOrIsKilledLosesNothing)
{
    const std::string standIn = dir.file("7z-faulty");
    test::writeBytes(standIn, kFaultyStandIn);
    fs::permissions(standIn, fs::perms::owner_all);
    setenv("REAL", test::sevenZipProgram().c_str(), 1);
    int trials = 0;
    for (const fs::path& fixture : fixtures) {
        const std::string original = test::readBytes(fixture);
        const Lines others = membersBesidesMission(fixture.string());
        for (const char* kind : {"fail", "lie", "killed", "hang"}) {
            // One fixture is enough to show that a hang ends at the time limit.
            if (std::string(kind) == "hang" && fixture != fixtures.front())
                continue;
            for (int at = 1; at <= 6; ++at) {
                const std::string trial =
                    fixture.filename().string() + " " + kind + " at run " + std::to_string(at);
                SCOPED_TRACE(trial);
                const std::string folder = "t" + std::to_string(++trials);
                const std::string archive = place(fixture, folder);
                setenv("COUNTER", dir.file(folder + ".count").c_str(), 1);
                setenv("FAULT_AT", std::to_string(at).c_str(), 1);
                setenv("FAULT_KIND", kind, 1);
                const std::string log = dir.file(folder + ".log");
                const pid_t pid =
                    spawnCli({"remove", "--all", "--timeout", "1", "--7z", standIn, archive}, log);
                ASSERT_GT(pid, 0);
                const int status = waitFor(pid);
                ASSERT_TRUE(WIFEXITED(status)) << test::readBytes(log);
                // Every fault fails the archive and leaves it as it was; the run
                // still closes. (A test that "lies" has nothing to hide: the
                // copy it passed is sound, and the update goes through. The
                // first listing only guards against an oversized mission: the
                // extracted file is measured and checked against the second.)
                const bool harmless = at == 1 || (std::string(kind) == "lie" && at == 6);
                EXPECT_EQ(WEXITSTATUS(status), harmless ? 0 : 1) << test::readBytes(log);
                if (!harmless) {
                    EXPECT_TRUE(test::readBytes(archive) == original) << test::readBytes(log);
                }
                // Every run removes its working folder, a cancelled one too.
                EXPECT_FALSE(fs::exists(dir.path() / folder / "tmp-rml-7z")) << test::readBytes(log);
                expectNothingLost(dir.path() / folder, fs::path(archive).filename().string(), original,
                                  others, trial);
            }
        }
    }
    unsetenv("FAULT_AT");
}

TEST_F(FaultMatrix, ToolKilledAtRandomMomentsLosesNothing)
{
    std::mt19937 random(15);
    int trials = 0;
    // Both engines: 7-Zip's, and the built-in one, which writes the updated
    // copy itself.
    for (const Lines& engine : {Lines{"--7z", test::sevenZipProgram()}, Lines{"--engine", "builtin"}})
        for (const fs::path& fixture : fixtures) {
            const auto remove = [&](const std::string& archive) {
                Lines args{"remove", "--all"};
                args.insert(args.end(), engine.begin(), engine.end());
                args.push_back(archive);
                return args;
            };
            const std::string original = test::readBytes(fixture);
            const Lines others = membersBesidesMission(fixture.string());
            // How long a whole run takes here, so that the kills fall inside it.
            const std::string timed = place(fixture, "timed" + std::to_string(trials));
            const auto start = std::chrono::steady_clock::now();
            const pid_t whole = spawnCli(remove(timed), dir.file("timed.log"));
            ASSERT_GT(whole, 0);
            ASSERT_EQ(waitFor(whole), 0) << test::readBytes(dir.file("timed.log"));
            const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start);
            std::uniform_int_distribution<long> moment(0, std::max<long>(1, long(span.count())));
            for (int k = 0; k < 8; ++k) {
                const std::string folder = "k" + std::to_string(++trials);
                const std::string archive = place(fixture, folder);
                const long at = moment(random);
                const std::string trial = fixture.filename().string() + " " + engine.back() +
                                          " killed after " + std::to_string(at) + " us";
                SCOPED_TRACE(trial);
                const pid_t pid = spawnCli(remove(archive), dir.file(folder + ".log"));
                ASSERT_GT(pid, 0);
                std::this_thread::sleep_for(std::chrono::microseconds(at));
                kill(pid, SIGKILL);
                waitFor(pid);
                expectNothingLost(dir.path() / folder, fs::path(archive).filename().string(), original,
                                  others, trial);
            }
        }
}

// Hostile surroundings of one small synthetic archive, run through the
// whole tool: whatever stands at the backup's name, an oversized mission, the
// longest names, a 7-Zip that cannot start. No run hangs, the archive is
// never lost, and nothing of the run (working folder, hidden copies) stays.
TEST(FaultMatrixSurroundings, NoRunHangsOrLeavesItsFilesBehind)
{
    if (test::sevenZipProgram().empty())
        GTEST_SKIP() << "7zz is not installed";
    test::TempDir dir;
    const std::string small = test::buildArchive(dir.file("small.miz"));
    // 64 MiB of zeros packs into some 64 KB: a zip bomb in miniature.
    const std::string bomb =
        test::buildArchive(dir.file("bomb.miz"), {{"mission", std::string(64 << 20, '\0')}});
    const std::string absent7z = dir.file("no-7z-here");
    const std::string dated = ".20230130_001636";

    const struct {
        const char* what;
        std::string source;   // the archive to copy in
        std::string name;     // its name in the trial's folder
        std::string atBackup; // what stands at the dated backup name
        Lines extra;          // further options
        bool updated;         // else the archive keeps its bytes
        std::string line;     // a line the log must hold
    } cases[] = {
        {"a FIFO at the backup name", small, "op.miz", "fifo", {}, true, "Backup file  : '"},
        {"a link to a FIFO at the backup name",
         small,
         "op.miz",
         "link to fifo",
         {},
         true,
         "Backup file  : '"},
        {"a folder at the backup name", small, "op.miz", "folder", {}, true, "Backup file  : '"},
        {"a dangling link at the backup name",
         small,
         "op.miz",
         "dangling link",
         {},
         true,
         "Backup file  : '"},
        {"a mission over the size limit",
         bomb,
         "bomb.miz",
         "",
         {"--max-mission-size", "1M"},
         false,
         ":( The 'mission' member is 67108864 bytes, more than the limit of 1048576 bytes: it is not "
         "extracted :("},
        {"7-Zip missing",
         small,
         "op.miz",
         "",
         {"--7z", absent7z},
         false,
         "Error CreateProcess : could not start 7_zip archiving :("},
        {"a name of 243 bytes (its backup name fits)",
         small,
         std::string(239, 'n') + ".miz",
         "",
         {},
         true,
         ""},
        // The system's reason, not "Every name up to _999 is taken".
        {"a name of 244 bytes (no backup name fits)",
         small,
         std::string(240, 'n') + ".miz",
         "",
         {},
         false,
         " - ? File name too long while looking for a free backup name: '"},
        {"a name of 244 bytes, built-in engine",
         small,
         std::string(240, 'n') + ".miz",
         "",
         {"--engine", "builtin"},
         false,
         " - ? File name too long while looking for a free backup name: '"},
        {"a name of 255 bytes (no backup name fits)",
         small,
         std::string(251, 'n') + ".miz",
         "",
         {},
         false,
         ""},
    };
    int trials = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir.path() / ("s" + std::to_string(++trials));
        fs::create_directory(folder);
        const std::string archive = (folder / c.name).string();
        fs::copy_file(c.source, archive);
        const std::string original = test::readBytes(archive);
        test::setModified(archive, test::localTime(2023, 1, 30, 0, 16, 37));
        const std::string backup = archive.substr(0, archive.size() - 4) + dated;
        if (c.atBackup == "fifo") {
            ASSERT_EQ(mkfifo(backup.c_str(), 0600), 0);
        } else if (c.atBackup == "link to fifo") {
            ASSERT_EQ(mkfifo((folder / "a-fifo").c_str(), 0600), 0);
            fs::create_symlink(folder / "a-fifo", backup);
        } else if (c.atBackup == "folder") {
            fs::create_directory(backup);
        } else if (c.atBackup == "dangling link") {
            fs::create_symlink(folder / "nowhere", backup);
        }
        const bool builtIn = std::find(c.extra.begin(), c.extra.end(), "--engine") != c.extra.end();
        Lines args =
            builtIn ? Lines{"remove", "--all"} : Lines{"remove", "--all", "--7z", test::sevenZipProgram()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back(archive);
        const std::string log = dir.file("s" + std::to_string(trials) + ".log");
        const pid_t pid = spawnCli(args, log);
        ASSERT_GT(pid, 0);
        const int status = waitOrKill(pid, c.what);
        ASSERT_TRUE(WIFEXITED(status)) << test::readBytes(log);
        EXPECT_EQ(WEXITSTATUS(status), c.updated ? 0 : 1) << test::readBytes(log);
        if (!c.line.empty()) {
            EXPECT_NE(test::readBytes(log).find(c.line), std::string::npos) << test::readBytes(log);
        }
        if (c.updated) {
            EXPECT_NE(test::readBytes(archive), original);
        } else {
            EXPECT_EQ(test::readBytes(archive), original);
        }
        if (!c.atBackup.empty()) {
            EXPECT_EQ(test::readBytes(backup + "_1"), original) << test::readBytes(log);
            EXPECT_TRUE(fs::exists(fs::symlink_status(backup))); // still there, as it was
        }
        EXPECT_FALSE(fs::exists(folder / "tmp-rml-7z")) << test::readBytes(log);
        EXPECT_EQ(hiddenEntries(folder), Lines{}) << test::readBytes(log);
    }
}

// A full disk and a read-only file system, each a file system of its own
// (mounted in a mount namespace of the run's, so root only): the run fails
// with the system's reason, or 7-Zip's, and the archive keeps its bytes. The
// built-in engine extracts nothing onto the disk; a read-only file system
// stops both engines alike.
TEST(FaultMatrixFileSystems, AFullDiskOrAReadOnlyOneFailsWithItsReason)
{
    if (test::sevenZipProgram().empty())
        GTEST_SKIP() << "7zz is not installed";
    if (geteuid() != 0 || test::runProgram({"/usr/bin/unshare", "-m", "/bin/true"}) != 0)
        GTEST_SKIP() << "no mount namespace to be had (root only)";
    test::TempDir dir;
    // 3 MB of blanks pack into a few KB: the extraction fills a 1 MB disk.
    const std::string archive = test::buildArchive(
        dir.file("source.miz"), test::missionMembers(test::kEditorMission + std::string(3 << 20, ' ')));
    const std::string original = test::readBytes(archive);
    const struct {
        const char* what;
        std::string mount; // made at "$1", where the archive is copied
        Lines engine;
        std::string line; // what the report must hold
    } cases[] = {
        {"a full disk",
         "mount -t tmpfs -o size=1m tmpfs \"$1\"",
         {"--7z", test::sevenZipProgram()},
         "7-Zip could not read the archive: errno=28 : No space left on device"},
        {"a read-only file system",
         "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\"",
         {"--7z", test::sevenZipProgram()},
         "' (Read-only file system)"},
        {"a read-only file system, built-in engine",
         "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\"",
         {"--engine", "builtin"},
         "' (Read-only file system)"},
    };
    int trial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir.file("t" + std::to_string(++trial));
        fs::create_directory(folder);
        const bool tmpfs = c.mount.find("tmpfs") != std::string::npos;
        if (!tmpfs)
            fs::copy_file(archive, folder + "/op.miz");
        std::string command = "cd / && " + c.mount + " && " + (tmpfs ? "cp \"$2\" \"$1/op.miz\" && " : "") +
                              "\"$3\" remove --all";
        for (const std::string& e : c.engine)
            command += " '" + e + "'";
        command += " \"$1/op.miz\" > \"$4\" 2>&1; status=$?; cp \"$1/op.miz\" \"$4.miz\"; exit $status";
        const std::string log = dir.file("t" + std::to_string(trial) + ".log");
        const int status = test::runProgram({"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh",
                                             "-c", command, "sh", folder, archive, ZRML_CLI_PATH, log});
        EXPECT_EQ(status, 1) << test::readBytes(log);
        EXPECT_NE(test::readBytes(log).find(c.line), std::string::npos) << test::readBytes(log);
        EXPECT_EQ(test::readBytes(log + ".miz"), original);
    }
}

// The stand-in for the signal trials: the runs before the one numbered HANG_AT
// are the real 7-Zip's; from that one on each notes its process in
// "$MARKS/<n>" and then waits.
const char* const kHangingStandIn = R"(#!/bin/sh
until mkdir "$COUNTER.lock" 2>/dev/null; do sleep 0.01; done
n=$(( $(cat "$COUNTER" 2>/dev/null || echo 0) + 1 )); echo $n > "$COUNTER"
rmdir "$COUNTER.lock"
[ "$n" -ge "$HANG_AT" ] || exec "$REAL" "$@"
echo $$ > "$MARKS/$n"
exec sleep 600
)";

// Whether a process of that id still runs (not a zombie either).
bool running(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// A signal while 7-Zip runs, at each of its steps and for each kind of run:
// the tool ends the 7-Zip it started (which runs in a group of its own, out
// of the terminal's reach), every child run ends its own, the working
// folders, hidden copies and private temporary folders go, the archive keeps
// its bytes, and the tool says so in one line and exits 128 + the signal.
TEST(FaultMatrixSignals, EveryRunStopsAndCleansUp)
{
    if (test::sevenZipProgram().empty())
        GTEST_SKIP() << "7zz is not installed";
    test::TempDir dir;
    const std::string standIn = dir.file("7z-hanging");
    test::writeBytes(standIn, kHangingStandIn);
    fs::permissions(standIn, fs::perms::owner_all);
    const std::string source = test::buildArchive(dir.file("source.miz"));
    const std::string original = test::readBytes(source);
    setenv("REAL", test::sevenZipProgram().c_str(), 1);

    const struct {
        const char* what;
        Lines command; // before the 7-Zip option and the archives
        int archives;  // in one folder
        int hangAt;    // the 7-Zip run that waits (in a batch, of the first child run's)
        int signal;
        bool toGroup; // to the whole group (Ctrl+C in a terminal), else the tool alone
    } cases[] = {
        {"SIGINT during the size listing", {"remove", "--all"}, 1, 1, SIGINT, true},
        {"SIGINT during the extraction", {"remove", "--all"}, 1, 2, SIGINT, true},
        {"SIGTERM during the update", {"remove", "--all"}, 1, 4, SIGTERM, false},
        {"SIGHUP during the update's test", {"remove", "--all"}, 1, 6, SIGHUP, false},
        {"SIGINT during a list", {"list"}, 1, 2, SIGINT, true},
        {"SIGTERM during a dry run", {"remove", "--all", "--dry-run"}, 1, 4, SIGTERM, false},
        {"SIGINT to a batch's group", {"remove", "--all", "--jobs", "3"}, 3, 2, SIGINT, true},
        {"SIGTERM to a batch's parent alone", {"remove", "--all", "--jobs", "3"}, 3, 4, SIGTERM, false},
    };
    int trials = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string trial = "g" + std::to_string(++trials);
        const fs::path folder = dir.path() / trial, marks = dir.path() / (trial + ".marks"),
                       temp = dir.path() / (trial + ".tmp");
        fs::create_directories(folder);
        fs::create_directories(marks);
        fs::create_directories(temp);
        Lines args = c.command;
        args.insert(args.end(), {"--7z", standIn});
        for (int i = 0; i < c.archives; ++i) {
            const std::string archive = (folder / ("op" + std::to_string(i) + ".miz")).string();
            fs::copy_file(source, archive);
            args.push_back(archive);
        }
        // The batch's runs count their 7-Zip runs in one file, and every run
        // from that number on waits: a run that went on would finish its
        // archive before the signal came, and then rightly keep its update.
        setenv("COUNTER", (dir.path() / (trial + ".count")).c_str(), 1);
        setenv("HANG_AT", std::to_string(c.hangAt).c_str(), 1);
        setenv("MARKS", marks.c_str(), 1);
        setenv("TMPDIR", temp.c_str(), 1);
        const std::string log = dir.file(trial + ".log");
        const pid_t pid = spawnCli(args, log, true);
        unsetenv("TMPDIR");
        ASSERT_GT(pid, 0);
        // Until the 7-Zip that waits has started.
        const fs::path mark = marks / std::to_string(c.hangAt);
        for (int i = 0; i < 60000 && !fs::exists(mark); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(fs::exists(mark)) << test::readBytes(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const pid_t hanging = pid_t(std::stol(test::readBytes(mark)));
        kill(c.toGroup ? -pid : pid, c.signal);
        const int status = waitOrKill(pid, c.what);
        ASSERT_TRUE(WIFEXITED(status)) << test::readBytes(log);
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << test::readBytes(log);
        const std::string text = test::readBytes(log);
        const auto lastLine = text.substr(text.rfind('\n', text.size() - 2) + 1);
        EXPECT_NE(lastLine.find(": stopped;"), std::string::npos) << text;
        for (int i = 0; i < 2000 && running(hanging); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(running(hanging)) << "the waiting 7-Zip still runs";
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name.starts_with("op") && name.ends_with(".miz")) << name << " stayed\n" << text;
            if (name.starts_with("op") && name.ends_with(".miz")) {
                EXPECT_TRUE(test::readBytes(e.path()) == original) << name;
            }
        }
        EXPECT_TRUE(fs::is_empty(temp)) << "a private temporary folder stayed";
    }
    unsetenv("HANG_AT");
}

// A signal at some moment of built-in runs on large missions (no 7-Zip to
// wait in: the moment is the timer's): whatever the moment, the tool's
// words match what became of each archive. One that kept its bytes has no
// backup beside it; one that was updated before the stop is named and
// reported, with its backup; the tool exits 128 + the signal.
TEST(FaultMatrixSignals, BuiltInRunsSayWhatBecameOfEachArchive)
{
    if (test::sevenZipProgram().empty())
        GTEST_SKIP() << "7zz is not installed";
    test::TempDir dir;
    const std::string text = test::largeMission(24u << 20);
    const std::string source = test::buildArchive(dir.file("source.miz"), test::missionMembers(text));
    const std::string original = test::readBytes(source);

    const struct {
        const char* what;
        Lines command;
        int archives;
        int signal;
        bool toGroup;
    } cases[] = {
        {"SIGINT to a run", {"remove", "--all"}, 1, SIGINT, true},
        {"SIGHUP to a run", {"remove", "--all"}, 1, SIGHUP, false},
        {"SIGTERM to a batch's parent alone", {"remove", "--all", "--jobs", "3"}, 4, SIGTERM, false},
        {"SIGINT to a batch's group", {"remove", "--all", "--jobs", "2"}, 4, SIGINT, true},
        {"SIGTERM to a dry run's batch", {"remove", "--all", "--dry-run", "--jobs", "2"}, 3, SIGTERM, false},
    };
    int trials = 0;
    for (const auto& c : cases) {
        for (const int delayMs : {30, 250, 600}) {
            const std::string trial = std::string(c.what) + " after " + std::to_string(delayMs) + " ms";
            SCOPED_TRACE(trial);
            const fs::path folder = dir.path() / ("b" + std::to_string(++trials));
            fs::create_directories(folder);
            Lines args = c.command;
            args.insert(args.end(), {"--engine", "builtin"});
            std::vector<std::string> archives;
            for (int i = 0; i < c.archives; ++i) {
                archives.push_back((folder / ("op" + std::to_string(i) + ".miz")).string());
                fs::copy_file(source, archives.back());
                args.push_back(archives.back());
            }
            const std::string log = dir.file("b" + std::to_string(trials) + ".log");
            const pid_t pid = spawnCli(args, log, true);
            ASSERT_GT(pid, 0);
            ASSERT_TRUE(waitUntilTaken(pid, c.signal));
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            kill(c.toGroup ? -pid : pid, c.signal);
            const int status = waitOrKill(pid, trial);
            const std::string said = test::readBytes(log);
            ASSERT_TRUE(WIFEXITED(status)) << said;
            if (WEXITSTATUS(status) == 0)
                continue; // done before the signal came: nothing to say
            EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << said;
            const auto lastLine = said.substr(said.rfind('\n', said.size() - 2) + 1);
            EXPECT_NE(lastLine.find(": stopped;"), std::string::npos) << said;
            // An archive updated before the signal came was reported then;
            // one whose run saw the stop after its rename is named now.
            std::size_t updated = 0, named = 0;
            for (const std::string& archive : archives) {
                const bool kept = test::readBytes(archive) == original;
                const bool late = said.find(archive + ": updated before the stop") != std::string::npos;
                const bool reported = said.find("Mission file : '" + fs::path(archive).filename().string() +
                                                "'") != std::string::npos;
                EXPECT_TRUE(kept ? !late : late || reported) << archive << "\n" << said;
                updated += kept ? 0 : 1;
                named += late ? 1 : 0;
            }
            std::size_t backups = 0;
            for (const auto& e : fs::directory_iterator(folder)) {
                const std::string name = e.path().filename().string();
                if (name.ends_with(".miz"))
                    continue;
                EXPECT_TRUE(e.is_regular_file() && test::readBytes(e.path()) == original)
                    << name << " stayed\n"
                    << said;
                ++backups;
            }
            EXPECT_EQ(backups, updated) << "a backup for each updated archive alone\n" << said;
            EXPECT_EQ(lastLine.find("updated before the stop") != std::string::npos, named != 0) << said;
        }
    }
}

// Two runs of this program on one archive, and what earlier runs left:
// a second run while the first holds the archive says at once that it is
// busy; one file named twice in a batch (a link, a hard link) runs once at a
// time; a numbered folder of the user's is never taken for a working folder;
// a temporary file of a replacement that was killed goes with the next run.
TEST(FaultMatrixTwoRuns, RunsOnOneArchiveNeverMeet)
{
    if (test::sevenZipProgram().empty())
        GTEST_SKIP() << "7zz is not installed";
    test::TempDir dir;
    const std::string standIn = dir.file("7z-hanging");
    test::writeBytes(standIn, kHangingStandIn);
    fs::permissions(standIn, fs::perms::owner_all);
    const std::string source = test::buildArchive(dir.file("source.miz"));
    const std::string original = test::readBytes(source);
    setenv("REAL", test::sevenZipProgram().c_str(), 1);
    // The id of a process that has ended, for a killed run's leftovers.
    const pid_t gone = spawnCli({"--version"}, dir.file("gone.log"));
    waitFor(gone);

    const struct {
        const char* what;
        Lines names;                                       // archives named on the command line, in order
        std::function<void(const fs::path&)> surroundings; // made before the run
        int status;
        std::string line; // a line the output must hold
        Lines kept;       // names beside the archives that must stay as they are
    } cases[] = {
        {"a link and a hard link to an archive in one batch",
         {"op.miz", "link.miz", "hard.miz"},
         [](const fs::path& f) {
             fs::create_symlink("op.miz", f / "link.miz");
             fs::create_hard_link(f / "op.miz", f / "hard.miz");
         },
         0,
         "",
         {}},
        {"a folder of the user's at a batch's numbered working folder's name",
         {"a.miz", "b.miz"},
         [](const fs::path& f) {
             fs::rename(f / "op.miz", f / "a.miz");
             fs::copy_file(f / "a.miz", f / "b.miz");
             fs::create_directory(f / "tmp-rml-7z-2");
             test::writeBytes(f / "tmp-rml-7z-2" / "notes.txt", "the user's");
         },
         1,
         ":( 'tmp-rml-7z-2' beside the archive is no working folder of this program: it stays as it is :(",
         {"tmp-rml-7z-2"}},
        {"a killed replacement's temporary file beside the archive",
         {"op.miz"},
         [&](const fs::path& f) {
             test::writeBytes(f / (".op.miz.tmp" + std::to_string(gone) + "-0"), "half");
             test::writeBytes(f / ".op.miz.tmp-notes", "the user's");
         },
         0,
         "",
         {".op.miz.tmp-notes"}},
    };
    int trials = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir.path() / ("r" + std::to_string(++trials));
        fs::create_directory(folder);
        fs::copy_file(source, folder / "op.miz");
        c.surroundings(folder);
        Lines args = {"remove", "--all", "--jobs", "3", "--7z", test::sevenZipProgram()};
        for (const std::string& name : c.names)
            args.push_back((folder / name).string());
        const std::string log = dir.file("r" + std::to_string(trials) + ".log");
        const pid_t pid = spawnCli(args, log);
        ASSERT_GT(pid, 0);
        const int status = waitOrKill(pid, c.what);
        ASSERT_TRUE(WIFEXITED(status));
        const std::string text = test::readBytes(log);
        EXPECT_EQ(WEXITSTATUS(status), c.status) << text;
        if (!c.line.empty()) {
            EXPECT_NE(text.find(c.line), std::string::npos) << text;
        }
        // Every other file beside the archives is a whole backup.
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (std::find(c.names.begin(), c.names.end(), name) != c.names.end() ||
                std::find(c.kept.begin(), c.kept.end(), name) != c.kept.end())
                continue;
            EXPECT_TRUE(e.is_regular_file() && !e.is_symlink()) << name << " stayed\n" << text;
            EXPECT_TRUE(test::readBytes(e.path()) == original) << name << " is no whole backup\n" << text;
        }
        for (const std::string& name : c.kept)
            EXPECT_TRUE(fs::exists(folder / name)) << name;
    }

    // A second run while the first holds the archive (its extraction waits).
    const fs::path folder = dir.path() / "busy";
    fs::create_directory(folder);
    const std::string archive = (folder / "op.miz").string();
    fs::copy_file(source, archive);
    const fs::path marks = dir.path() / "busy.marks";
    fs::create_directory(marks);
    setenv("COUNTER", dir.file("busy.count").c_str(), 1);
    setenv("HANG_AT", "2", 1);
    setenv("MARKS", marks.c_str(), 1);
    const pid_t first = spawnCli({"remove", "--all", "--7z", standIn, archive}, dir.file("first.log"));
    ASSERT_GT(first, 0);
    for (int i = 0; i < 60000 && !fs::exists(marks / "2"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(fs::exists(marks / "2"));
    const pid_t second =
        spawnCli({"remove", "--all", "--7z", test::sevenZipProgram(), archive}, dir.file("second.log"));
    const int secondStatus = waitOrKill(second, "the second run");
    kill(first, SIGTERM);
    waitOrKill(first, "the first run");
    unsetenv("HANG_AT");
    const std::string text = test::readBytes(dir.file("second.log"));
    EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 1) << text;
    EXPECT_NE(text.find(":( The .miz archive is being processed by another run: it stays as it is :("),
              std::string::npos)
        << text;
    EXPECT_TRUE(test::readBytes(archive) == original);
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_EQ(e.path().filename(), "op.miz") << "stayed after both runs";

    // A killed list's private folder goes with the next list or dry run; a
    // live run's and a folder of a similar name stay.
    const fs::path temp = dir.path() / "temp";
    for (const std::string& name :
         {"zorvelt-rml-" + std::to_string(gone) + "-killed",
          "zorvelt-rml-" + std::to_string(getpid()) + "-live", std::string("zorvelt-rml-notes")}) {
        fs::create_directories(temp / name);
        test::writeBytes(temp / name / "op.miz", original);
    }
    setenv("TMPDIR", temp.c_str(), 1);
    const pid_t list = spawnCli({"list", "--7z", test::sevenZipProgram(), archive}, dir.file("list.log"));
    unsetenv("TMPDIR");
    const int listStatus = waitOrKill(list, "the list");
    EXPECT_TRUE(WIFEXITED(listStatus) && WEXITSTATUS(listStatus) == 0)
        << test::readBytes(dir.file("list.log"));
    Lines left;
    for (const auto& e : fs::directory_iterator(temp))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (Lines{"zorvelt-rml-" + std::to_string(getpid()) + "-live", "zorvelt-rml-notes"}));
}

} // namespace
} // namespace zrml
