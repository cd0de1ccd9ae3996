#include <gtest/gtest.h>

#include <algorithm>

#include "sevenzip/ExtractMission.h"
#include "tests/sevenzip/StandIns.h"

namespace zrml {
namespace {

using test::RecordingHost;
using test::TempDir;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class ExtractMissionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(dir.path() / "m");
        archive = dir.file("m/my_test_mission.miz");
        test::writeBytes(archive, "archive bytes");
        // Stands in for a good extraction: writes `mission` where it runs.
        state.sevenZipExe = standIn("write mission mission text");
    }

    std::string standIn(const std::string& steps)
    {
        return test::quotedExe(test::writeStandIn(dir, "7z-" + std::to_string(++scripts), steps));
    }

    std::string workDir() const { return (dir.path() / "m" / "tmp-rml-7z").string() + test::kSep; }

    TempDir dir;
    test::CwdGuard cwd;
    std::string archive;
    RunState state;
    RecordingHost host;
    int scripts = 0;
};

TEST_F(ExtractMissionTest, GoodExtraction)
{
    state.FMissionExtracted = false;
    EXPECT_EQ(ExtractMission(state, host, archive).missionFile(), "mission");
    EXPECT_TRUE(state.FMissionExtracted);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(state.workDir, workDir());
    EXPECT_EQ(state.mizName, "my_test_mission.miz");
    EXPECT_EQ(state.sevenZipArgs, " e -y -- \"my_test_mission.miz\"");
    EXPECT_EQ(fs::current_path(), fs::path(dir.file("m/tmp-rml-7z")));
    EXPECT_EQ(test::readBytes(workDir() + "my_test_mission.miz"), "archive bytes");
    EXPECT_EQ(test::readBytes(archive), "archive bytes");
}

TEST_F(ExtractMissionTest, ExtensionIsTestedWithoutLetterCase)
{
    const auto upper = dir.file("m/MY_MISSION.MIZ");
    test::writeBytes(upper, "x");
    EXPECT_EQ(ExtractMission(state, host, upper).missionFile(), "mission");

    for (const char* name : {"my_mission.zip", "my_mission", "my_mission.miz.bak"}) {
        SCOPED_TRACE(name);
        state.FMissionExtracted = true;
        state.workDir = "untouched";
        EXPECT_EQ(ExtractMission(state, host, dir.file(std::string("m/") + name)).missionFile(), "invalid");
        EXPECT_FALSE(state.FMissionExtracted);
        EXPECT_EQ(state.workDir, "untouched");
    }
    EXPECT_TRUE(host.log.empty());
}

TEST_F(ExtractMissionTest, OutcomesOfThe7ZipRun)
{
    const struct {
        const char* what;
        std::string exe;
        std::string result;
        Lines log;
        std::string reason; // what a report says of it
    } cases[] = {
        {"not started",
         test::quotedExe(dir.file("no-such-7z")),
         "invalid",
         {"Error CreateProcess : could not start 7_zip archiving :("},
         "processing cancelled: Error CreateProcess : could not start 7_zip archiving :("},
        {"empty executable",
         "",
         "invalid",
         {"Error CreateProcess : could not start 7_zip archiving :("},
         "processing cancelled: Error CreateProcess : could not start 7_zip archiving :("},
#ifdef _WIN32
        // Killed, a Windows program still has an exit code.
        {"killed",
         standIn("write mission x\nkill"),
         "",
         {"Ooops :( 7-Zip exit code = -1073741510 :("},
         "7-Zip failure: Ooops :( 7-Zip exit code = -1073741510 :("},
#else
        {"no exit code",
         standIn("write mission x\nkill"),
         "invalid",
         {":( GetExitCodeProcess failure :("},
         "processing cancelled: :( GetExitCodeProcess failure :("},
#endif
        {"exit code 1",
         standIn("write mission x\nexit 1"),
         "",
         {"Ooops :( 7-Zip exit code = 1 :("},
         "7-Zip failure: Ooops :( 7-Zip exit code = 1 :("},
        {"exit code 2",
         standIn("exit 2"),
         "",
         {"Ooops :( 7-Zip exit code = 2 :("},
         "7-Zip failure: Ooops :( 7-Zip exit code = 2 :("},
        {"no mission", standIn("write options x"), "", {}, "no mission member in the archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost h;
        state.sevenZipExe = c.exe;
        const ExtractionResult result = ExtractMission(state, h, archive);
        EXPECT_EQ(result.missionFile(), c.result);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_FALSE(state.FMissionExtracted);
        EXPECT_EQ(h.log, c.log);
        EXPECT_TRUE(fs::is_directory(workDir())); // left in place after a failure
        EXPECT_EQ(test::readBytes(archive), "archive bytes");
    }
}

TEST_F(ExtractMissionTest, FolderFailures)
{
    // A file where a folder should be: the working folder cannot be named.
    test::writeBytes(dir.file("m/plain"), "x");
    EXPECT_EQ(ExtractMission(state, host, dir.file("m/plain/inner.miz")).missionFile(), "invalid");
    EXPECT_EQ(host.log, Lines{"Error: Working directory creation failure"});

    // The archive is missing: copying it in fails.
    host.log.clear();
    EXPECT_EQ(ExtractMission(state, host, dir.file("m/absent.miz")).missionFile(), "invalid");
    EXPECT_EQ(host.log, Lines{":( Unsolicited error during processing :("});

    // A folder the system refuses to create, even for root.
    if (fs::is_directory("/sys/kernel")) {
        host.log.clear();
        EXPECT_EQ(ExtractMission(state, host, "/sys/kernel/zrml-none/m.miz").missionFile(), "invalid");
        EXPECT_TRUE(host.log.empty());
    }
}

TEST_F(ExtractMissionTest, LeftOverFolderIsEmptiedReadOnlyEntriesIncluded)
{
    fs::create_directories(workDir() + "sub/deeper");
    for (const char* f : {"my_test_mission.miz", "mission", "sub/deeper/old"}) {
        test::writeBytes(workDir() + f, "old");
        fs::permissions(workDir() + f, fs::perms::owner_read);
    }
    fs::permissions(workDir() + "sub/deeper", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(workDir() + "sub", fs::perms::owner_read | fs::perms::owner_exec);

    state.sevenZipExe = standIn("write extracted new");
    EXPECT_EQ(ExtractMission(state, host, archive).missionFile(), "");
    EXPECT_TRUE(host.log.empty());
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(workDir()))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"extracted", "my_test_mission.miz"}));
}

#ifndef _WIN32
// Wine can make no symbolic links or junctions, so these have no Windows twin.
TEST_F(ExtractMissionTest, WorkingFolderThatIsALinkIsRemovedAsALink)
{
    fs::create_directory(dir.path() / "elsewhere");
    test::writeBytes(dir.file("elsewhere/precious"), "keep");
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.file("m/tmp-rml-7z"));

    EXPECT_EQ(ExtractMission(state, host, archive).missionFile(), "mission");
    EXPECT_FALSE(fs::is_symlink(dir.file("m/tmp-rml-7z")));
    EXPECT_TRUE(fs::is_directory(workDir()));
    EXPECT_EQ(test::readBytes(dir.file("elsewhere/precious")), "keep");
    EXPECT_FALSE(fs::exists(dir.file("elsewhere/mission")));
}

TEST_F(ExtractMissionTest, LinksInsideTheOldFolderAreNotFollowed)
{
    fs::create_directory(dir.path() / "elsewhere");
    test::writeBytes(dir.file("elsewhere/precious"), "keep");
    fs::create_directory(workDir());
    fs::create_directory_symlink(dir.path() / "elsewhere", workDir() + "dirlink");
    fs::create_symlink(dir.file("elsewhere/precious"), workDir() + "filelink");

    EXPECT_EQ(ExtractMission(state, host, archive).missionFile(), "mission");
    EXPECT_FALSE(fs::exists(fs::symlink_status(workDir() + "dirlink")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(workDir() + "filelink")));
    EXPECT_EQ(test::readBytes(dir.file("elsewhere/precious")), "keep");
}
#endif

TEST_F(ExtractMissionTest, ReadOnlyArchiveGivesAWritableWorkingCopy)
{
    fs::permissions(archive, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(ExtractMission(state, host, archive).missionFile(), "mission");
#ifdef _WIN32
    // Windows knows only the read-only attribute, which the C runtime shows as 0444.
    EXPECT_EQ(test::modeBits(workDir() + "my_test_mission.miz"), 0666u);
    EXPECT_EQ(test::modeBits(archive), 0444u);
#else
    EXPECT_EQ(test::modeBits(workDir() + "my_test_mission.miz"), 0640u);
    EXPECT_EQ(test::modeBits(archive), 0440u);
#endif
}

} // namespace
} // namespace zrml
