// Whole runs, with both engines, where Windows is hard on programs: a path
// longer than the classic 260-character limit (with the leftovers of a killed
// run in it), and an archive that another program holds for a while.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/FileSystem.h"
#include "platform/ReplaceFile.h"
#include "run/MissionRun.h"
#include "run/SaveLog.h"
#include "tests/support/TestSupport.h"
#include "text/Paths.h"
#include "work/WorkFolder.h"

namespace zrml {
namespace {

namespace fs = std::filesystem;
using test::RecordingHost;

const char* engineName(ArchiveEngine e)
{
    return e == ArchiveEngine::BuiltIn ? "built-in" : "7-Zip";
}

class HardPlacesTest : public ::testing::TestWithParam<ArchiveEngine> {
protected:
    void SetUp() override
    {
        if (test::sevenZipProgram().empty())
            GTEST_SKIP() << "7zz is not installed";
    }

    // One run that neutralises the second entry of archive in folder.
    RunResult run(const std::string& folder, const std::string& archive)
    {
        state = RunState();
        state.sevenZipExe = "\"" + test::sevenZipProgram() + "\"";
        state.archiveEngine = GetParam();
        state.mizPath = archive;
        state.FLastPath = folder + test::kSep;
        host = RecordingHost();
        host.onDialog = [this](RecordingHost& h) {
            if (h.modChecks.size() > 1)
                h.modChecks[1] = true;
            if (duringDialog)
                duringDialog();
            return int(mrOk);
        };
        const RunResult result = ProcessMission(state, host, archive);
        // The run ends in the archive's folder; the checks' 7-Zip starts in a short one.
        platform::setCurrentDirectory(dir.str());
        return result;
    }

    static bool neutralised(const std::string& archive)
    {
        const auto mission = test::extractMember(archive, "mission");
        return mission && mission->find("--Bronco-OV-10A\"] = ") != std::string::npos;
    }

    test::CwdGuard cwd;
    test::TempDir dir;
    RunState state;
    RecordingHost host;
    std::function<void()> duringDialog;
};

TEST_P(HardPlacesTest, ARunBackupLogAndLeftoversOnAPathOfAbout300Characters)
{
    std::string folder = dir.str();
    for (int i = 0; folder.size() < 280; ++i)
        folder += test::kSep + "a folder name of forty characters, no. " + std::to_string(i);
    platform::createDirectories(folder);
    // What a killed run leaves beside the archive: it must not block this one.
    const std::string leftover = folder + test::kSep + "tmp-rml-7z";
    platform::createDirectories(leftover);
    std::string why;
    for (const char* name : {kWorkFolderMark, "mission"})
        ASSERT_TRUE(platform::replaceFileContents(leftover + test::kSep + name, "x", why)) << why;
    const std::string archive = folder + test::kSep + "a mission with a long name.miz";
    ASSERT_GT(archive.size(), 300u);
    test::buildArchive(archive);
    const std::string original = test::readBytes(toFsPath(archive));

    const RunResult result = run(folder, archive);
    ASSERT_EQ(result.outcome, RunResult::Outcome::Updated) << engineName(GetParam()) << ": " << result.reason;
    EXPECT_TRUE(neutralised(archive));
    ASSERT_FALSE(state.backupPath.empty());
    EXPECT_EQ(test::readBytes(toFsPath(state.backupPath)), original);
    EXPECT_FALSE(platform::directoryExists(leftover)) << "the working folder is left";

    const std::string log = folder + test::kSep + "a mission with a long name.log";
    writeLogFile(log, {"one line"});
    EXPECT_EQ(test::readBytes(toFsPath(log)), "one line\r\n");

    // The next run there finds nothing in its way.
    const RunResult again = run(folder, archive);
    EXPECT_TRUE(again.outcome == RunResult::Outcome::Updated ||
                again.outcome == RunResult::Outcome::LeftUnchanged)
        << again.reason;
    EXPECT_FALSE(platform::directoryExists(leftover));
}

#ifdef _WIN32
// Another program (a virus scanner, an indexer) opens the archive for reading
// and lets nobody write it, from the selection dialog on: a short hold is
// waited for, a long one fails with its cause, the archive and the backup as
// they were.
TEST_P(HardPlacesTest, AnArchiveHeldByAnotherProgramIsWaitedForAWhile)
{
    struct Case {
        int holdMs;
        bool updated;
    };
    for (const Case c : {Case{500, true}, Case{10000, false}}) {
        const std::string archive = dir.file("held " + std::to_string(c.holdMs) + ".miz");
        test::buildArchive(archive);
        const std::string original = test::readBytes(toFsPath(archive));
        HANDLE held = INVALID_HANDLE_VALUE;
        std::thread release;
        duringDialog = [&] {
            held = CreateFileW(windowsWidePath(archive).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
            if (c.updated)
                release = std::thread([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(c.holdMs));
                    CloseHandle(held);
                });
        };
        const RunResult result = run(dir.str(), archive);
        if (release.joinable())
            release.join();
        else if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held); // well before the ten seconds: the run has given up
        const std::string what =
            std::string(engineName(GetParam())) + ", held " + std::to_string(c.holdMs) + " ms";
        if (c.updated) {
            EXPECT_EQ(result.outcome, RunResult::Outcome::Updated) << what << ": " << result.reason;
            EXPECT_TRUE(neutralised(archive)) << what;
        } else {
            EXPECT_EQ(result.outcome, RunResult::Outcome::UpdateFailed) << what;
            EXPECT_NE(result.reason.find("another program holds it open"), std::string::npos)
                << what << ": " << result.reason;
            EXPECT_EQ(test::readBytes(toFsPath(archive)), original) << what;
        }
        if (c.updated) {
            EXPECT_FALSE(state.backupPath.empty()) << what;
        }
        if (!state.backupPath.empty()) {
            EXPECT_EQ(test::readBytes(toFsPath(state.backupPath)), original) << what;
        }
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_FALSE(entry.path().filename().string().starts_with("~"))
                << what << ": left " << entry.path();
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(BothEngines, HardPlacesTest,
                         ::testing::Values(ArchiveEngine::SevenZip, ArchiveEngine::BuiltIn),
                         [](const ::testing::TestParamInfo<ArchiveEngine>& p) {
                             return std::string(p.param == ArchiveEngine::BuiltIn ? "BuiltIn" : "SevenZip");
                         });

} // namespace
} // namespace zrml
