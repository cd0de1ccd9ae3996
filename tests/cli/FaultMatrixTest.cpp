// The whole tool under faults, on real missions: a 7-Zip that fails, lies
// (exit 0 after a truncation), hangs or is killed at each of its runs, and
// the tool itself killed at random moments. After every trial the original
// archive is in the archive or in a backup beside it, and an updated archive
// holds every other member unchanged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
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

pid_t spawnCli(const Lines& args, const std::string& log)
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
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

class FaultMatrix : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::sevenZipProgram().empty())
            GTEST_SKIP() << "7zz is not installed";
        const auto dir = test::fixturesDir();
        if (!dir)
            GTEST_SKIP() << "real archives are absent (ZRML_FIXTURES not set)";
        for (const char* name : kFixtures)
            if (fs::exists(*dir / name))
                fixtures.push_back(*dir / name);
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

// The stand-in counts its runs (extraction, its listing, the update, the
// update's listing and test) and at run number FAULT_AT does FAULT_KIND;
// every other run is the real 7-Zip's.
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
            for (int at = 1; at <= 5; ++at) {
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
                // copy it passed is sound, and the update goes through.)
                const bool harmless = std::string(kind) == "lie" && at == 5;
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

} // namespace
} // namespace zrml
