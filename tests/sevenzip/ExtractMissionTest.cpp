#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "platform/FileSystem.h"

#include "sevenzip/Causes.h"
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
        return test::quotedExe(test::writeStandIn(dir, "7z-" + std::to_string(++scripts),
                                                  std::string(test::kAnswersChecks) + steps));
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
    EXPECT_EQ(state.sevenZipArgs, " e -y -- \"my_test_mission.miz\" mission");
    EXPECT_EQ(fs::current_path(), fs::path(dir.file("m/tmp-rml-7z")));
    EXPECT_EQ(test::readBytes(workDir() + "my_test_mission.miz"), "archive bytes");
    EXPECT_EQ(test::readBytes(archive), "archive bytes");
}

TEST_F(ExtractMissionTest, NumberedSlotWorksBesideAnotherRunsFolder)
{
    // Another run of the same folder is under way in tmp-rml-7z.
    fs::create_directories(dir.file("m/tmp-rml-7z"));
    test::writeBytes(dir.file("m/tmp-rml-7z/mission"), "the other run's text");
    state.workFolderSlot = 1;
    EXPECT_EQ(ExtractMission(state, host, archive).missionFile(), "mission");
    EXPECT_EQ(state.workDir, (dir.path() / "m" / "tmp-rml-7z-2").string() + test::kSep);
    EXPECT_EQ(fs::current_path(), fs::path(dir.file("m/tmp-rml-7z-2")));
    EXPECT_EQ(test::readBytes(dir.file("m/tmp-rml-7z/mission")), "the other run's text");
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
    const std::string missing = missingProgramCause(dir.file("no-such-7z"));
    const struct {
        const char* what;
        std::string exe;
        std::string result;
        Lines log;
        std::string reason; // what a report says of it
    } cases[] = {
        // A 7-Zip that is not there says so, with what to do.
        {"not started",
         test::quotedExe(dir.file("no-such-7z")),
         "invalid",
         {"Error CreateProcess : could not start 7_zip archiving :(", " - ? " + missing},
         "processing cancelled: Error CreateProcess : could not start 7_zip archiving :( - ? " + missing},
        {"empty executable",
         "",
         "invalid",
         {"Error CreateProcess : could not start 7_zip archiving :(", " - ? no 7-Zip program is named"},
         "processing cancelled: Error CreateProcess : could not start 7_zip archiving :( - ? no 7-Zip "
         "program is "
         "named"},
#ifdef _WIN32
        // Killed, a Windows program still has an exit code.
        {"killed",
         standIn("write mission x\nkill"),
         "",
         {"Ooops :( 7-Zip exit code = -1073741510 :(", " - ? 7-Zip could not read the archive"},
         "7-Zip failure: Ooops :( 7-Zip exit code = -1073741510 :( - ? 7-Zip could not read the archive"},
#else
        {"no exit code",
         standIn("write mission x\nkill"),
         "invalid",
         {":( GetExitCodeProcess failure :(", " - ? 7-Zip ended without an exit code: it was killed"},
         "processing cancelled: :( GetExitCodeProcess failure :( - ? 7-Zip ended without an exit code: it "
         "was "
         "killed"},
#endif
        {"exit code 1",
         standIn("write mission x\nexit 1"),
         "",
         {"Ooops :( 7-Zip exit code = 1 :(", " - ? 7-Zip could not read the archive"},
         "7-Zip failure: Ooops :( 7-Zip exit code = 1 :( - ? 7-Zip could not read the archive"},
        // 7-Zip's own reason, from its standard error, without its headings.
        {"exit code 2",
         standIn("complain\ncomplain ERROR: my_test_mission.miz\ncomplain Cannot open the file as "
                 "archive\nexit 2"),
         "",
         {"Ooops :( 7-Zip exit code = 2 :(",
          " - ? 7-Zip could not read the archive: Cannot open the file as archive"},
         "7-Zip failure: Ooops :( 7-Zip exit code = 2 :( - ? 7-Zip could not read the archive: Cannot open "
         "the file "
         "as archive"},
        {"no mission", standIn("write options x"), "", {}, "no mission member in the archive"},
#ifndef _WIN32
        // A link is not the member's text: the scan would read and write its target.
        {"mission is a link",
         test::quotedExe(test::writeScript(dir, "7z-link",
                                           std::string(test::kAnswersShellChecks) +
                                               "printf x > ../secret; ln -s ../secret mission")),
         "",
         {},
         "no mission member in the archive"},
#endif
        {"hangs",
         standIn("write mission x\nsleep 600"),
         "",
         {"Ooops :( 7-Zip stopped at the time limit of 1 s :("},
         "7-Zip failure: Ooops :( 7-Zip stopped at the time limit of 1 s :("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost h;
        state.sevenZipExe = c.exe;
        state.sevenZipTimeLimit = 1;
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
    ASSERT_EQ(host.log.size(), 2u);
    EXPECT_EQ(host.log[0], "Error: Working directory creation failure");
    test::expectStepCause(host.log[1], "Not a directory", "making the working folder",
                          dir.file("m/plain/tmp-rml-7z") + kPathSep);

    // The archive is missing (deleted or renamed since it was chosen):
    // copying it in fails, and the system's message names the path.
    host.log.clear();
    EXPECT_EQ(ExtractMission(state, host, dir.file("m/absent.miz")).missionFile(), "invalid");
    ASSERT_EQ(host.log.size(), 2u);
    EXPECT_EQ(host.log[0], ":( Unsolicited error during processing :(");
    test::expectStepCause(host.log[1], "No such file or directory",
                          "copying the archive into the working folder", dir.file("m/absent.miz"));

    // Something at the working folder's name that is not a folder is never
    // deleted, and the run does not take it for its folder: the creation is
    // refused, which cancels the run without a line of its own.
    for (const char* nested : {"m/a.miz", "m/deeper/b.miz"}) {
        SCOPED_TRACE(nested);
        host.log.clear();
        const fs::path taken = fs::path(dir.file(nested)).parent_path() / "tmp-rml-7z";
        fs::current_path(dir.path()); // (Windows removes no current directory)
        fs::remove_all(taken);        // an earlier step made the folder
        fs::create_directories(taken.parent_path());
        test::writeBytes(taken.string(), "someone's file");
        const ExtractionResult result = ExtractMission(state, host, dir.file(nested));
        EXPECT_EQ(result.missionFile(), "invalid");
        // No line of its own: the run writes the cause after its "Processing cancelled".
        const std::string cause = "the working folder cannot be made: '" + taken.string() + kPathSep + "'";
        EXPECT_EQ(result.reason, "processing cancelled: the working folder cannot be made - ? " + cause);
        EXPECT_EQ(result.cause, cause);
        EXPECT_FALSE(result.causeLogged);
        EXPECT_TRUE(host.log.empty());
        EXPECT_EQ(test::readBytes(taken.string()), "someone's file");
        fs::remove(taken);
    }

#ifndef _WIN32
    // A folder the system refuses to create, even for root. (Under Wine the
    // Linux root is drive Z:, where /sys names a folder one may not write.)
    if (fs::is_directory("/sys/kernel")) {
        host.log.clear();
        EXPECT_EQ(ExtractMission(state, host, "/sys/kernel/zrml-none/m.miz").missionFile(), "invalid");
        EXPECT_TRUE(host.log.empty());
    }
#endif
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
    EXPECT_EQ(left, (std::vector<std::string>{kWorkFolderMark, "extracted", "my_test_mission.miz"}));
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

// The working folder is made afresh or not at all, and entered only when it
// is the very folder made for this run: never through a link, never another
// folder put in its place.
TEST_F(ExtractMissionTest, WorkingFolderIsMadeAndEnteredSafely)
{
    fs::create_directory(dir.path() / "elsewhere");
    const std::string at = dir.file("m/fresh");
    const struct {
        const char* what;
        std::function<void()> plant;
    } before[] = {
#ifndef _WIN32
        // (Wine makes no links.)
        {"a link to a folder", [&] { fs::create_directory_symlink(dir.path() / "elsewhere", at); }},
        {"a dangling link", [&] { fs::create_symlink(dir.file("nowhere"), at); }},
#endif
        {"a file", [&] { test::writeBytes(at, "x"); }},
        {"a folder", [&] { fs::create_directory(at); }},
    };
    for (const auto& c : before) {
        SCOPED_TRACE(std::string("before the creation: ") + c.what);
        c.plant();
        EXPECT_THROW(platform::createNewDirectory(at), platform::FileError);
        fs::remove_all(at);
    }

    const struct {
        const char* what;
        std::function<void()> swap; // after the creation, before the entry
        bool entered;
    } after[] = {
        {"nothing", [] {}, true},
#ifndef _WIN32
        {"a link to the folder made",
         [&] {
             fs::rename(at, dir.file("m/moved"));
             fs::create_directory_symlink(dir.file("m/moved"), at);
         },
         false},
#endif
        {"another folder",
         [&] {
             fs::rename(at, dir.file("m/moved"));
             fs::create_directory(at);
         },
         false},
    };
    for (const auto& c : after) {
        SCOPED_TRACE(std::string("after the creation: ") + c.what);
        test::CwdGuard back;
        const auto made = platform::createNewDirectory(at);
        ASSERT_TRUE(made);
#ifndef _WIN32
        EXPECT_EQ(test::modeBits(at) & 077, 0u) << "open to the user alone";
#endif
        c.swap();
        bool entered = true;
        try {
            platform::enterOwnDirectory(at, *made);
        } catch (const platform::FileError&) {
            entered = false;
        }
        EXPECT_EQ(entered, c.entered);
        EXPECT_EQ(fs::current_path() == fs::path(at), c.entered);
        fs::current_path(dir.path()); // Windows removes no current directory
        fs::remove_all(at);
        fs::remove_all(dir.file("m/moved"));
    }
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
}

// A link planted at the working folder's name during the run: the run stays
// in its own folder, and nothing lands in the link's target.
#ifndef _WIN32
TEST_F(ExtractMissionTest, FolderSwappedForALinkDuringTheRun)
{
    fs::create_directory(dir.path() / "elsewhere");
    state.sevenZipExe = test::quotedExe(
        test::writeScript(dir, "7z-swap",
                          std::string(test::kAnswersShellChecks) +
                              "mv ../tmp-rml-7z ../moved && ln -s ../elsewhere ../tmp-rml-7z && "
                              "printf 'mission text' > mission"));
    EXPECT_EQ(ExtractMission(state, host, archive).missionFile(), "mission");
    EXPECT_EQ(fs::current_path(), fs::path(dir.file("m/moved")));
    EXPECT_EQ(test::readBytes("my_test_mission.miz"), "archive bytes");
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
}
#endif

#ifndef _WIN32
// (Windows has neither FIFOs nor /dev/zero.)
// A FIFO or a device named like an archive is not waited on nor read for ever.
TEST_F(ExtractMissionTest, ArchiveThatIsNoFileIsRefusedAtOnce)
{
    const std::string fifo = dir.file("m/pipe.miz");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = dir.file("m/zero.miz");
    fs::create_symlink("/dev/zero", device);
    for (const std::string& path : {fifo, device}) {
        SCOPED_TRACE(path);
        RecordingHost h;
        EXPECT_EQ(ExtractMission(state, h, path).missionFile(), "invalid");
        EXPECT_EQ(h.log,
                  (Lines{":( Unsolicited error during processing :(",
                         " - ? Not a regular file while copying the archive into the working folder: '" +
                             path + "'"}));
    }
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
