// The same runs on both engines, each handed to the run through the engine
// interface: the outcome, what happens to the archive and its backup, and
// the lines that both write, in their order. Where the engines differ, the
// case names each one's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "builtin/BuiltInEngine.h"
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
        RecordingHost host;
        host.onDialog = [&](RecordingHost& h) {
            if (c.duringScan)
                c.duringScan(archive);
            return RecordingHost::checkAll(h);
        };
        const RunResult result = ProcessMission(state, host, archive, engine);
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
        } else if (!c.duringScan) {
            EXPECT_EQ(test::readBytes(archive), original);
            EXPECT_EQ(left.size(), c.backupStays ? 2u : 1u) << "no working folder, a backup only when made";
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
                 // Saved over in place, as an editor does: Windows lets no one
                 // delete a file that the run holds open.
                 const test::TempDir side;
                 const std::string newer = test::buildArchive(side.file("newer.miz"),
                                                              test::missionMembers("someone's newer work\n"));
                 test::writeBytes(archive, test::readBytes(newer));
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
