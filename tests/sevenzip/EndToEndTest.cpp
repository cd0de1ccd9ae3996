/*
 * Runs ExtractMission and UpdateArchive with the real 7-Zip on archives built here or taken from a
 * folder of real missions. ExtractMission copies the archive into a working folder beside it and
 * makes that the current directory, so the bare name "mission" below means the file in that
 * folder. UpdateArchive must follow with the same RunState, in that directory, and on success
 * leaves the backup's path in the state. Tests that loop over archives use a new folder for each
 * round and mostly step out of the working folder before it is removed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "platform/FileSystem.h"
#include "sevenzip/Causes.h"
#include "sevenzip/ExtractMission.h"
#include "sevenzip/UpdateArchive.h"
#include "tests/sevenzip/StandIns.h"
#include "text/Paths.h"
#include "work/Backup.h"

namespace zrml {
namespace {

using test::RecordingHost;
using test::TempDir;
namespace fs = std::filesystem;

const std::string kMission =
    "mission = \n{\n    [\"requiredModules\"] = \n    {\n"
    "        [\"A-4E-C\"] = \"A-4E-C\",\n    }, -- end of [\"requiredModules\"]\n}\n";

// Members are destroyed in reverse order, so cwd goes before dir, while the folder still exists.
// Keep that order when adding members.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test's body from running, so the tests need no check of
        // their own.
        if (test::sevenZipProgram().empty())
            GTEST_SKIP() << "7-Zip (7zz) is not installed";
        state.sevenZipExe = test::quotedExe(test::sevenZipProgram());
    }

    TempDir dir;
    test::CwdGuard cwd;
    RunState state;
    RecordingHost host;
};

// Names that 7-Zip would read as a switch or a list file without "--".
TEST_F(EndToEnd, ExtractNeutraliseUpdate)
{
    // The first name is the plain case to compare the odd ones with.
    std::vector<std::string> names = {"my_test_mission.miz", "-odd.miz", "@list mission.miz"};
#ifndef _WIN32
    names.push_back("with \"quote\".miz"); // a character Windows file names cannot hold
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TempDir work;
        test::Members members = test::missionMembers(kMission);
        members.push_back({"options", "options = {}\n"});
        fs::create_directory(work.path() / "missions");
        const auto archive = work.file("missions/" + name);
        // The archive is packed under a plain name and renamed afterwards, so the odd name is
        // first met by the code under test and not by the helper that builds the archive.
        fs::rename(test::buildArchive(work.file("packed.zip"), members), archive);
        // The backup is named after this time, so it must be set before the run for the name
        // checked below to be known.
        test::setModified(archive, test::localTime(2023, 1, 30, 0, 16, 37));
        const auto original = test::readBytes(archive);

        // The fixture's state still holds the last round's paths, so it starts afresh, and the
        // program set in SetUp has to be named again.
        state = RunState{};
        state.sevenZipExe = test::quotedExe(test::sevenZipProgram());
        state.FLastPath = work.file("missions") + test::kSep;
        ASSERT_EQ(ExtractMission(state, host, archive).missionFile(), "mission");
        state.slMission.loadFromFile("mission");
        ASSERT_EQ(state.slMission.line(4), "        [\"A-4E-C\"] = \"A-4E-C\",");
        // The two characters `["` become `--`, which makes the entry a Lua comment and keeps the
        // line's length.
        state.slMission.setLine(4, "        --A-4E-C\"] = \"A-4E-C\",");
        state.slMission.saveToFile("mission");
        // Read back from the disk and not composed here, so the comparison holds whatever line
        // ends saveToFile writes.
        const auto changed = test::readBytes("mission");

        ASSERT_TRUE(UpdateArchive(state, host, archive));
        // The message is evaluated only when the expectation fails, that is when the log has a
        // line, so front() is not called on an empty log.
        EXPECT_TRUE(host.log.empty()) << host.log.front();
        EXPECT_EQ(test::extractMember(archive, "mission"), changed);
        EXPECT_EQ(test::extractMember(archive, "options"), "options = {}\n");
        EXPECT_EQ(test::extractMember(archive, "l10n/DEFAULT/dictionary"), "dictionary = {}\n");
        // The time stamp replaces `.miz`. The 37 seconds set above appear as 36, as in DOS times,
        // which count in steps of two seconds.
        EXPECT_EQ(state.backupPath, ChangeFileExt(archive, ".20230130_001636"));
        EXPECT_EQ(test::readBytes(state.backupPath), original);

        // Windows removes no current directory, so the test steps out of the working folder before
        // deleting it.
        fs::current_path(work.path() / "missions");
        platform::deleteTree(state.workDir);
        EXPECT_FALSE(fs::exists(state.workDir));
    }
}

// Only the root `mission` is extracted: a `mission` in a folder, a member
// named like the archive and every other member stay in the archive, and the
// update changes the root member alone.
TEST_F(EndToEnd, OnlyTheRootMissionComesOut)
{
    const std::string name = "op.miz";
    // The second case shows that a `mission` in a folder does not stand in for one at the root.
    const struct {
        const char* what;
        bool rootMission;
    } cases[] = {{"root and folder mission", true}, {"folder mission only", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work;
        fs::create_directories(work.path() / "src/zz");
        fs::create_directories(work.path() / "src/x");
        if (c.rootMission)
            test::writeBytes(work.path() / "src/mission", kMission);
        test::writeBytes(work.path() / "src/zz/mission", "zz = {}\n");
        // 7-Zip's `e` command drops folder paths, so this member, if extracted, would land on the
        // working copy of the archive, which has the same name. In the same way `zz/mission` would
        // land on `mission`.
        test::writeBytes(work.path() / "src/x" / name, "an inner archive");
        test::writeBytes(work.path() / "src/run.sh", "#!/bin/sh\n");
        fs::create_directory(work.path() / "missions");
        const auto archive = work.file("missions/" + name);
        test::makeZip(archive, work.file("src"));

        state = RunState{};
        state.sevenZipExe = test::quotedExe(test::sevenZipProgram());
        state.FLastPath = work.file("missions") + test::kSep;
        // A new host for each case keeps one case's log lines out of the next.
        RecordingHost h;
        const std::string result = ExtractMission(state, h, archive).missionFile();
        std::vector<std::string> present;
        // The current directory is now the working folder. A directory is read in no fixed order,
        // hence the sort before the comparison.
        for (const auto& e : fs::directory_iterator(fs::current_path()))
            present.push_back(e.path().filename().string());
        std::sort(present.begin(), present.end());
        EXPECT_TRUE(h.log.empty());
        // An archive without a root mission is no fault: the result is empty and the log stays
        // empty, with only the mark and the archive's copy in the folder.
        if (!c.rootMission) {
            EXPECT_EQ(result, "");
            EXPECT_EQ(present, (std::vector<std::string>{kWorkFolderMark, name}));
            continue;
        }
        ASSERT_EQ(result, "mission");
        EXPECT_EQ(present, (std::vector<std::string>{kWorkFolderMark, "mission", name}));
        EXPECT_EQ(test::readBytes("mission"), kMission);
        // The copy still equals the archive, so the inner archive of the same name did not
        // overwrite it.
        EXPECT_EQ(test::readBytes(name), test::readBytes(archive));

        // CR LF shows that the text is packed byte for byte, with no change of line ends.
        test::writeBytes("mission", "changed\r\n");
        ASSERT_TRUE(UpdateArchive(state, h, archive));
        EXPECT_EQ(test::extractMember(archive, "mission"), "changed\r\n");
        EXPECT_EQ(test::extractMember(archive, "zz/mission"), "zz = {}\n");
        EXPECT_EQ(test::extractMember(archive, "x/" + name), "an inner archive");
        EXPECT_EQ(test::extractMember(archive, "run.sh"), "#!/bin/sh\n");
        fs::current_path(work.path());
    }
}

#ifndef _WIN32
// (Its stand-ins wrap the real 7-Zip in shell scripts.)
// A 7-Zip that exits 0 after a fault of its own, and an archive edited while
// the run works on its copy: the archive keeps its bytes (or its editor's),
// and no backup is made. Each stand-in runs the real 7-Zip, then misbehaves.
TEST_F(EndToEnd, LyingSevenZipOrEditedArchiveNeverReplacesTheArchive)
{
    const std::string real = test::sevenZipProgram();
    const std::string changedLine = kArchiveChangedLine;
    // The 2 s in this text must agree with the sevenZipTimeLimit set for each case below.
    const std::string limit = "Ooops :( 7-Zip stopped at the time limit of 2 s :(";
    const std::string checkFailed = ":( Check of the updated archive failed: ";
    const struct {
        const char* what;
        std::string onExtract; // after the real `e`
        std::string onUpdate;  // after the real `a`
        bool extracted;
        std::vector<std::string> log; // the fault's line, and the cause line after it
        std::string appended;         // what the edit added to the archive, which it keeps
        std::string onCheck = {};     // before the real `l` or `t`
    } cases[] = {
        {"extraction cut short",
         "truncate -s 50 mission",
         "",
         false,
         {kMissionMismatchLine, " - ? the extracted file is not the member that 7-Zip lists"},
         ""},
        {"update truncates the copy",
         "",
         "truncate -s -60 \"$3\"",
         true,
         {checkFailed + "it cannot be opened :(", " - ? 7-Zip's listing ended with exit code 2"},
         ""},
        {"update drops a member",
         "",
         "\"$real\" d -- \"$3\" options >/dev/null",
         true,
         {checkFailed + "its members differ from the original's :("},
         ""},
        {"update stores other text",
         "",
         "printf other > mission && \"$real\" a -- \"$3\" mission >/dev/null",
         true,
         {checkFailed + "its mission is not the saved text :("},
         ""},
        {"archive edited during the run", "", "printf ' edit' >> \"../$3\"", true, {changedLine}, " edit"},
        {"archive touched during the run",
         "",
         "touch -d '2024-02-03 04:05:06' \"../$3\"",
         true,
         {changedLine},
         ""},
        // A check that 7-Zip does not finish says so, as the extraction and the update do.
        {"listing after the extraction hangs",
         "",
         "",
         false,
         {limit, " - ? the time limit struck while 7-Zip listed the archive to check its mission"},
         "",
         "[ \"$1\" = l ] && sleep 60"},
        {"listing of the updated copy hangs",
         "",
         "touch updated",
         true,
         {limit, " - ? the time limit struck while 7-Zip listed the updated copy"},
         "",
         "[ -e updated ] && sleep 60"},
        {"test of the updated copy hangs",
         "",
         "",
         true,
         {limit, " - ? the time limit struck while 7-Zip tested the updated copy"},
         "",
         "[ \"$1\" = t ] && sleep 60"},
        {"test of the updated copy fails",
         "",
         "",
         true,
         {checkFailed + "its mission does not pass 7-Zip's test :(",
          " - ? 7-Zip's test ended with exit code 2: CRC Failed : mission"},
         "",
         "[ \"$1\" = t ] && { echo 'ERROR: CRC Failed : mission' >&2; exit 2; }"},
        // 7-Zip gone between the update and its check: "could not be started".
        {"7-Zip gone before the check",
         "",
         "rm -f \"$0\"",
         true,
         {checkFailed + "7-Zip could not be started :(",
          " - ? '<7z>' is not there: install the 7zip package"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work;
        fs::create_directories(work.path() / "src");
        test::writeBytes(work.path() / "src/mission", kMission);
        test::writeBytes(work.path() / "src/options", "options = {}\n");
        fs::create_directory(work.path() / "missions");
        const auto archive = work.file("missions/op.miz");
        test::makeZip(archive, work.file("src"));
        // A known old time makes the `touch` case a change of time alone: the bytes stay equal,
        // and the update must still be refused.
        test::setModified(archive, test::localTime(2023, 1, 30, 0, 16, 37));
        const std::string original = test::readBytes(archive);
        // For `l` and `t` the check step runs first, then exec hands over to the real 7-Zip with
        // its output and exit code intact, so the lines below are not reached. For other commands
        // the real 7-Zip runs silently, a true failure is passed on, and only after success does
        // the fault for `e` or `a` happen, followed by exit code 0. An empty step becomes `:`,
        // which does nothing.
        const std::string script =
            "real='" + real + "'\ncase \"$1\" in l|t) " + (c.onCheck.empty() ? "" : c.onCheck + "; ") +
            "exec \"$real\" \"$@\";; esac\n" + "\"$real\" \"$@\" >/dev/null || exit $?\n" +
            "case \"$1\" in\n" + "e) " + (c.onExtract.empty() ? ":" : c.onExtract) + ";;\n" + "a) " +
            (c.onUpdate.empty() ? ":" : c.onUpdate) + ";;\n" + "esac\nexit 0\n";

        state = RunState{};
        const std::string liar = test::writeScript(work, "7z-liar", script);
        state.sevenZipExe = test::quotedExe(liar);
        // Far below the 60 s that the hanging steps sleep, so the limit and not the end of the
        // sleep stops them.
        state.sevenZipTimeLimit = 2;
        state.FLastPath = work.file("missions") + test::kSep;
        RecordingHost h;
        const ExtractionResult extraction = ExtractMission(state, h, archive);
        // Must stop the case on a difference: the update below relies on a finished extraction and
        // on the current directory it leaves.
        ASSERT_EQ(extraction.extraction == MissionExtraction::Extracted, c.extracted);
        if (c.extracted) {
            // This is the saved text that the packed member is checked against; the case that
            // packs `other` fails on it.
            test::writeBytes("mission", "changed\r\n");
            EXPECT_FALSE(UpdateArchive(state, h, archive));
        }
        std::vector<std::string> log = c.log;
        // The cases are const, so the path is filled into a copy. The 4 is the length of `<7z>`.
        for (std::string& line : log)
            if (const auto at = line.find("<7z>"); at != std::string::npos)
                line.replace(at, 4, liar);
        EXPECT_EQ(h.log, log);
        // For the edited archive this is the original plus " edit": the editor's change must
        // survive, not be replaced by the updated copy.
        EXPECT_EQ(test::readBytes(archive), original + c.appended);
        // A backup would lie beside the archive and show up as a third name.
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(work.path() / "missions"))
            left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"op.miz", "tmp-rml-7z"})) << "no backup";
        fs::current_path(work.path());
    }
}
#endif

#ifndef _WIN32
// A listing that cannot be written (a full disk; here a file size limit,
// which 7-Zip also passes over with exit code 0) is told from an archive that
// cannot be opened.
TEST_F(EndToEnd, ListingThatCannotBeWrittenIsSaidSo)
{
    TempDir src;
    test::writeBytes(src.path() / "mission", "m = {}\n");
    const auto archive = dir.file("small.miz");
    test::makeZip(archive, src.str());
    // The archive must fit under the limit set below, or copying it into the working folder would
    // fail before any listing is written.
    ASSERT_LT(fs::file_size(archive), 200u);

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends a process that writes past the limit. Ignored, the write fails
    // with "File too large" instead. A child process inherits both the limit and the ignored
    // signal, so 7-Zip runs under them too.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 200; // more than the archive and its mission, less than the listing up to its members
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ExtractionResult result = ExtractMission(state, host, archive);
    // The limit holds for the whole test process, so it is lifted before the expectations write
    // any output. Put no ASSERT between setting and restoring it: a failed one returns at once and
    // would leave the limit on for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result.missionFile(), "");
    EXPECT_EQ(host.log, (std::vector<std::string>{kMissionMismatchLine,
                                                  " - ? the listing could not be written: File too large"}));
}
#endif

TEST_F(EndToEnd, EncryptedArchiveFailsWithoutWaitingForAPassword)
{
    test::writeBytes(dir.path() / "mission", kMission);
    const auto archive = dir.file("locked.miz");
    // `-tzip` names the format because `.miz` does not tell it. Running in dir stores the member
    // as plain `mission`, at the root.
    ASSERT_EQ(test::runProgram({test::sevenZipProgram(), "a", "-tzip", "-psecret", "--", archive, "mission"},
                               dir.str()),
              0);
    EXPECT_EQ(ExtractMission(state, host, archive).missionFile(), "");
    ASSERT_EQ(host.log.size(), 2u);
    // rfind with position 0 can match only at the start, so this tests a prefix. The exact code is
    // left open, and the next line excludes 0.
    EXPECT_EQ(host.log[0].rfind("Ooops :( 7-Zip exit code = ", 0), 0u) << host.log[0];
    EXPECT_NE(host.log[0], "Ooops :( 7-Zip exit code = 0 :(");
    EXPECT_EQ(host.log[1].rfind(" - ? 7-Zip could not read the archive: ", 0), 0u) << host.log[1];
}

// The real missions extract as 7-Zip itself says they do.
TEST_F(EndToEnd, RealArchivesExtractAs7ZipSays)
{
    const auto archives = test::fixtureArchives();
    if (archives.empty())
        GTEST_SKIP() << "no real mission archives: ZRML_FIXTURES is not set or its folder is absent";
    // Collected over all the archives and checked after the loop, so that a set without such an
    // archive fails the test instead of leaving a branch below untried.
    bool sawFailure = false;   // the damaged archive
    bool sawNoMission = false; // the archive without `mission`
    for (const auto& source : archives) {
        SCOPED_TRACE(source.filename().string());
        TempDir work;
        const auto archive = work.file(source.filename().string());
        // Works on a copy, because the working folder is made beside the archive and must not
        // appear among the fixtures.
        fs::copy_file(source, archive);

        TempDir direct;
        // The reference run: 7-Zip extracts the whole archive into a folder of its own, and its
        // exit code and `mission` are what ExtractMission must agree with.
        const int code =
            test::runProgram({test::sevenZipProgram(), "e", "-y", "-o" + direct.str(), "--", archive});
        const bool hasMission = fs::exists(direct.path() / "mission");

        RecordingHost h;
        const std::string result = ExtractMission(state, h, archive).missionFile();
        sawFailure |= code != 0;
        // An absent mission counts only after exit code 0; after a failure it says nothing about
        // the archive's contents.
        sawNoMission |= code == 0 && !hasMission;
        if (code != 0) {
            EXPECT_EQ(result, "");
            // A damaged archive: 7-Zip's own reason follows its exit code.
            ASSERT_EQ(h.log.size(), 2u);
            EXPECT_EQ(h.log[0], "Ooops :( 7-Zip exit code = " + std::to_string(code) + " :(");
            EXPECT_EQ(h.log[1].rfind(" - ? 7-Zip could not read the archive: ", 0), 0u) << h.log[1];
            // Longer than the bare prefix means that a reason really follows the colon.
            EXPECT_GT(h.log[1].size(), std::string(" - ? 7-Zip could not read the archive: ").size());
        } else {
            EXPECT_EQ(result, hasMission ? "mission" : "");
            EXPECT_TRUE(h.log.empty());
            if (hasMission) {
                EXPECT_EQ(test::readBytes("mission"), test::readBytes(direct.path() / "mission"));
            }
        }
        fs::current_path(work.path());
    }
    EXPECT_TRUE(sawFailure);
    EXPECT_TRUE(sawNoMission);
}

TEST_F(EndToEnd, RealArchiveIsUpdated)
{
    const auto archives = test::fixtureArchives();
    const auto it = std::find_if(archives.begin(), archives.end(), [](const fs::path& p) {
        return p.filename().string().find("Persian_Gulf_A-4E-C") != std::string::npos;
    });
    // Also covers an empty set of archives, for which find_if returns end().
    if (it == archives.end())
        GTEST_SKIP() << "the real mission archives are absent (ZRML_FIXTURES)";
    // The space in the name also tests that the path is quoted on the way to 7-Zip.
    const auto archive = dir.file("Persian Gulf.miz");
    fs::copy_file(*it, archive);
    // copy_file can carry over a fixture's read-only mode, so write permission is added to the
    // copy.
    fs::permissions(archive, fs::perms::owner_write, fs::perm_options::add);
    const auto original = test::readBytes(archive);
    state.FLastPath = dir.str() + test::kSep;

    ASSERT_EQ(ExtractMission(state, host, archive).missionFile(), "mission");
    const auto members = {"options", "warehouses", "theatre", "l10n/DEFAULT/dictionary"};
    // Optional, so a member that cannot be extracted before the update is expected to be so
    // afterwards as well.
    std::vector<std::optional<std::string>> before;
    for (const auto* m : members)
        before.push_back(test::extractMember(archive, m));
    state.slMission.loadFromFile("mission");
    // A Lua comment at the end of the first line changes the bytes of the mission but not its
    // meaning.
    state.slMission.setLine(0, std::string(state.slMission.line(0)) + " -- touched");
    state.slMission.saveToFile("mission");
    ASSERT_TRUE(UpdateArchive(state, host, archive));
    EXPECT_EQ(test::extractMember(archive, "mission"), test::readBytes("mission"));
    // Steps through `before` in the order it was filled. The increment inside EXPECT_EQ is sound
    // because the macro evaluates each argument once.
    std::size_t i = 0;
    for (const auto* m : members)
        EXPECT_EQ(test::extractMember(archive, m), before[i++]) << m;
    // The backup must hold the bytes from before the update, not those of the new archive.
    EXPECT_EQ(test::readBytes(state.backupPath), original);
}

} // namespace
} // namespace zrml
