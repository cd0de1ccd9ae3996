// The same runs on both engines, each handed to the run through the engine
// interface: the outcome, what happens to the archive and its backup, and
// the lines that both write, in their order. Where the engines differ, the
// case names each one's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>

#include "builtin/BuiltInEngine.h"
#include "platform/Interrupt.h"
#include "run/MissionRun.h"
#include "sevenzip/Causes.h"
#include "sevenzip/SevenZipEngine.h"
#include "tests/support/TestSupport.h"
#include "work/Backup.h"
#include "work/Causes.h"

namespace zrml {
namespace {

namespace fs = std::filesystem;
using test::RecordingHost;
using Outcome = RunResult::Outcome;

struct EngineCase {
    const char* name = "";
    Outcome outcome = Outcome::Updated;
    bool replaced = false;    // the archive holds the updated copy, and the backup the original
    bool backupStays = false; // not replaced, but the backup was made and stays
    // Lines the log holds in this order (others may stand between them).
    std::vector<std::string> lines = {};
    // Each engine's own lines, in order, and lines it must not write.
    std::vector<std::string> sevenZipLines = {};
    std::vector<std::string> builtInLines = {};
    std::vector<std::string> builtInNever = {};
    // What the case changes: the archive's name and members, the state, the
    // dialog's answer (it may change the world under the run).
    std::string archiveName = "op.miz";
    std::optional<std::string> mission = test::kEditorMission;
    std::function<void(RunState&, const std::string& archive)> prepare = {};
    std::function<void(const std::string& archive)> duringScan = {};
    bool editsArchive = false; // duringScan writes the archive anew
    // Called once the engine has checked its copy, before the backup.
    std::function<void()> afterCheck = {};
    // Called for each line the run logs.
    std::function<void(const std::string& line)> onLine = {};
};

// The engine under test, with a step of the case's own after its check.
class CheckedHook : public Engine {
public:
    CheckedHook(Engine& engine, std::function<void()> after) : engine_(engine), after_(std::move(after)) {}
    ExtractionResult extractMission(RunState& state, RunHost& host, const std::string& archivePath) override
    {
        return engine_.extractMission(state, host, archivePath);
    }
    bool writeCopy(RunState& state, RunHost& host, const std::string& archivePath,
                   std::string* reason) override
    {
        return engine_.writeCopy(state, host, archivePath, reason);
    }
    bool checkCopy(RunState& state, RunHost& host, const std::string& archivePath,
                   std::string* reason) override
    {
        const bool ok = engine_.checkCopy(state, host, archivePath, reason);
        if (after_)
            after_();
        return ok;
    }
    std::vector<std::string> updateErrorLines() const override { return engine_.updateErrorLines(); }

private:
    Engine& engine_;
    std::function<void()> after_;
};

class WatchingHost : public RecordingHost {
public:
    std::function<void(const std::string&)> onLine;
    void addLogLine(const std::string& line) override
    {
        RecordingHost::addLogLine(line);
        if (onLine)
            onLine(line);
    }
};

// Whether want appears in log in its order.
bool inOrder(const std::vector<std::string>& log, const std::vector<std::string>& want)
{
    auto at = log.begin();
    for (const std::string& line : want) {
        at = std::find(at, log.end(), line);
        if (at == log.end())
            return false;
        ++at;
    }
    return true;
}

std::string joined(const std::vector<std::string>& log)
{
    std::string all;
    for (const std::string& line : log)
        all += line + "\n";
    return all;
}

// The dated backup's name of the archive as it is now.
std::string datedName(const std::string& archive)
{
    return archive.substr(0, archive.size() - 4) + backupStamp(archive);
}

class EnginesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::sevenZipProgram().empty())
            GTEST_SKIP() << "7zz is not installed";
    }

    void run(const EngineCase& c, Engine& engine, bool builtIn)
    {
        SCOPED_TRACE(std::string(c.name) + (builtIn ? " (built-in)" : " (7-Zip)"));
        const test::CwdGuard cwd;
        const test::TempDir dir;
        const std::string archive =
            test::buildArchive(dir.file(c.archiveName), test::missionMembers(c.mission));
        const std::string original = test::readBytes(archive);
        RunState state;
        state.sevenZipExe = "\"" + test::sevenZipProgram() + "\"";
        state.mizPath = archive;
        state.FLastPath = dir.str() + test::kSep;
        if (c.prepare)
            c.prepare(state, archive);
        WatchingHost host;
        host.onLine = c.onLine;
        host.onDialog = [&](RecordingHost& h) {
            if (c.duringScan)
                c.duringScan(archive);
            return RecordingHost::checkAll(h);
        };
        CheckedHook hooked(engine, c.afterCheck);
        const RunResult result = ProcessMission(state, host, archive, hooked);
        platform::clearInterrupt();
        fs::permissions(archive, fs::perms::owner_write, fs::perm_options::add);

        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(inOrder(host.log, c.lines)) << joined(host.log);
        EXPECT_TRUE(inOrder(host.log, builtIn ? c.builtInLines : c.sevenZipLines)) << joined(host.log);
        for (const std::string& line : builtIn ? c.builtInNever : std::vector<std::string>{}) {
            EXPECT_EQ(std::find(host.log.begin(), host.log.end(), line), host.log.end()) << line;
        }
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.str()))
            left.push_back(entry.path().filename().string());
        if (c.replaced) {
            EXPECT_NE(test::readBytes(archive), original);
            EXPECT_EQ(test::readBytes(result.backupPath), original);
            EXPECT_EQ(left.size(), 2u) << "the archive and its backup alone";
        } else if (!c.editsArchive) {
            EXPECT_EQ(test::readBytes(archive), original);
            const std::size_t others = c.prepare && c.onLine ? 1 : 0; // a file of the case's own
            EXPECT_EQ(left.size(), (c.backupStays ? 2u : 1u) + others)
                << "no working folder, a backup only when made";
            if (c.backupStays) {
                EXPECT_EQ(test::readBytes(state.backupPath), original);
            }
        }
    }
};

TEST_F(EnginesTest, SameRunCasesOnBothEngines)
{
    const std::string updated = "Updated .miz file with modified 'mission' :)";
    const std::string failed = "Archive update failed :(";
    const std::string stopLine = ":( Processing stopped: interrupted by SIGTERM :(";
    const std::string noEntries = "mission = \n{\n    [\"date\"] = {},\n}\n";
    const EngineCase cases[] = {
        {.name = "entries removed",
         .outcome = Outcome::Updated,
         .replaced = true,
         .lines = {"Mission file : 'op.miz'", updated}},
        {.name = "no entries",
         .outcome = Outcome::NothingToChange,
         .lines = {"Mission file : 'op.miz'"},
         .builtInNever = {updated},
         .mission = noEntries},
        {.name = "no mission member",
         .outcome = Outcome::NotExtracted,
         .lines = {"Ooops :( empty mission?!"},
         .mission = std::nullopt},
        {.name = "not a .miz archive",
         .outcome = Outcome::Cancelled,
         .lines = {":( Processing cancelled :(", causeLine(notMizCause("op.zip"))},
         .archiveName = "op.zip"},
        {.name = "mission over the size limit",
         .outcome = Outcome::Cancelled,
         .lines = {missionTooLargeLine(test::kEditorMission.size(), 16), ":( Processing cancelled :("},
         .prepare = [](RunState& s, const std::string&) { s.missionSizeLimit = 16; }},
        {.name = "archive edited during the scan",
         .outcome = Outcome::UpdateFailed,
         .lines = {kArchiveChangedLine, failed},
         .duringScan =
             [](const std::string& archive) {
                 // Written in place, as an editor saves (Windows lets no
                 // program rename over the archive the run holds).
                 const std::string newer = test::buildArchive(archive + ".newer.zip",
                                                              test::missionMembers("someone's newer work\n"));
                 test::writeBytes(archive, test::readBytes(newer));
                 std::filesystem::remove(newer);
             },
         .editsArchive = true},
        // The user's stop (Ctrl+C, SIGTERM, SIGHUP): at every point before
        // the rename the archive keeps its bytes and no backup stays.
        {.name = "stop during the scan",
         .outcome = Outcome::Stopped,
         .lines = {stopLine},
         .builtInNever = {failed},
         .duringScan = [](const std::string&) { platform::requestInterrupt(SIGTERM); }},
        {.name = "stop after the copy's check",
         .outcome = Outcome::Stopped,
         .lines = {stopLine},
         .afterCheck = [] { platform::requestInterrupt(SIGTERM); }},
        {.name = "stop after the backup, before the rename",
         .outcome = Outcome::Stopped,
         .lines = {stopLine},
         .prepare =
             [](RunState&, const std::string& archive) {
                 test::writeBytes(datedName(archive), "someone's file");
             },
         .onLine =
             [](const std::string& line) {
                 if (line.starts_with("Backup file  : "))
                     platform::requestInterrupt(SIGTERM);
             }},
        // The backup is made; the replacement is refused. Only the 7-Zip
        // path writes its block of guesses: no 7-Zip ran in the built-in one.
        {.name = "read-only archive",
         .outcome = Outcome::UpdateFailed,
         .backupStays = true,
         .lines = {"Error during archive update :(", failed},
         .sevenZipLines = exitCodeBlock(0),
         .builtInNever = {exitCodeLine(0), " - ? .miz archive open in 7-Zip"},
         .prepare =
             [](RunState&, const std::string& archive) {
                 fs::permissions(archive,
                                 fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                                 fs::perm_options::remove);
             }},
    };
    for (const EngineCase& c : cases) {
        SevenZipEngine sevenZip;
        run(c, sevenZip, false);
        BuiltInEngine builtIn;
        run(c, builtIn, true);
    }
}

} // namespace
} // namespace zrml
