/*
 * Drives ProcessMission from start to end on small archives in a temporary folder and checks the
 * RunResult it returns, what the RecordingHost saw (log, status, controls, dialog) and what lies
 * on disk afterwards. A test lays out the file, enters its path and folder in the RunState, and
 * then starts the run. Tests steer a run through onDialog, which plays the user's answer, or
 * through a ScanStep passed as fourth argument in place of the usual scan. A run changes the
 * process's current folder, so that is state the tests share and have to look after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/RegFile.h"
#include "run/MissionRun.h"
#include "sevenzip/Locator.h"
#include "tests/support/TestSupport.h"

namespace zrml {
namespace {

namespace fs = std::filesystem;
using test::RecordingHost;

// GoogleTest makes a new fixture for each test, so state, host and folder start fresh. A test with
// several runs either reuses them on purpose or makes its own RunState and host for each run.
class MissionRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once and GoogleTest then leaves out the test body, so a
        // machine without 7-Zip reports skipped tests and not failed ones.
        if (test::sevenZipProgram().empty())
            GTEST_SKIP() << "7zz is not installed";
        // The path goes in quotes because it may hold spaces; the table in
        // CancelledRunsRemoveTheirWorkingFolder quotes its programs the same way.
        state.sevenZipExe = "\"" + test::sevenZipProgram() + "\"";
    }

    // <dir>/<name> holding `mission` (when given) and one more member.
    std::string buildArchive(const std::string& name,
                             const std::optional<std::string>& mission = test::kEditorMission)
    {
        // Passing std::nullopt leaves the mission member out, which is how the test for an archive
        // without a mission gets its file; without the argument the editor's sample text goes in.
        return test::buildArchive(dir.file(name), test::missionMembers(mission));
    }

    // Has to come before ProcessMission, which is given the path once more as an argument.
    void intake(const std::string& archive)
    {
        state.mizPath = archive;
        // The folder carries its trailing separator: the log prints it as it stands after "Save
        // path".
        state.FLastPath = dir.str() + test::kSep;
    }

    // A run leaves the process in the archive's folder, so the starting folder is kept here; the
    // loop over cancelled runs goes back to it through saved().
    test::CwdGuard cwd;
    test::TempDir dir;
    RunState state;
    RecordingHost host;
};

// Started with a file, the program runs at once and the run's Clear removes
// the start-up's lines: the run's failure line says again why 7-Zip is missing.
TEST_F(MissionRunTest, RunWithout7ZipRepeatsTheStartUpsCause)
{
    // A registry file with its header and no keys gives the search nothing to find, whatever is
    // installed on the machine running the test.
    test::writeBytes(dir.file("registry.reg"), "Windows Registry Editor Version 5.00\n\n");
    const auto registry = platform::openRegistryFile(dir.file("registry.reg"));
    // Replaces the working program that SetUp entered. The search also leaves its cause in the
    // state, and the run reads it from there, since the log lines of the search will be gone by
    // then.
    state.sevenZipExe = Find7Zip(host, *registry, nullptr, &state.sevenZipSearchCause);
    ASSERT_EQ(state.sevenZipExe, "");
    // The cause is the third line logged. Its first five characters, the length of the " - ? "
    // lead, are cut off so that the rest can be set behind the run's own wording; at() throws if
    // the search logged fewer lines.
    const std::string startUpCause = host.log.at(2).substr(5);

    const std::string archive = buildArchive("started-with.miz");
    intake(archive);
    const RunResult result = ProcessMission(state, host, archive);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Cancelled);
    EXPECT_EQ(host.log, (std::vector<std::string>{"Error CreateProcess : could not start 7_zip archiving :(",
                                                  " - ? no 7-Zip at start-up: " + startUpCause,
                                                  ":( Processing cancelled :(", ""}));
    // The reason is the same story on one line: the error and its cause joined by " - ? ", behind
    // "processing cancelled: ".
    EXPECT_EQ(result.reason,
              "processing cancelled: Error CreateProcess : could not start 7_zip archiving :( - ? "
              "no 7-Zip at start-up: " +
                  startUpCause);
}

TEST_F(MissionRunTest, WholeJobLogsHeaderScanAndUpdateThenCleansUp)
{
    const std::string archive = buildArchive("my_test_mission.miz");
    const std::string original = test::readBytes(archive);
    intake(archive);
    // Leftovers of an earlier run: the full comparison of log and status below fails if the run
    // does not replace them.
    host.status = "old status";
    host.log = {"Searching a 7-Zip installation ..."};
    host.onDialog = [](RecordingHost& h) {
        h.modChecks[1] = true;
        return int(mrOk);
    };

    const RunResult result = ProcessMission(state, host, archive);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Updated);
    EXPECT_EQ(result.reason, "");
    EXPECT_EQ(result.backupPath, state.backupPath);

    // The whole log in order, blank lines included, so a line added, dropped or moved anywhere in
    // the run shows up here. Other tests count on this layout, for instance on index 7 being
    // "Lines read" and on the two blank lines at the end.
    const std::vector<std::string> expected = {
        "//-----------------------------------------------------------------",
        "Program: ZORVELT-RML - DCS: Zorvelt",
        "Version: " ZRML_PROJECT_VERSION,
        "User:    pilot@hangar",
        "//-----------------------------------------------------------------",
        "",
        "Mission file : 'my_test_mission.miz'",
        "Lines read   : 9",
        "Save path    : '" + dir.str() + test::kSep + "'",
        "Working dir  : '" + dir.str() + test::kSep + "tmp-rml-7z'",
        "",
        "Required modules list entries:",
        std::string(67, '-'),
        "Found '[\"A-4E-C\"] = \"A-4E-C\",' on line 5",
        "Found '[\"Bronco-OV-10A\"] = \"Bronco-OV-10A\",' on line 6",
        "",
        "Neutralized: --Bronco-OV-10A\"] = \"Bronco-OV-10A\",",
        "",
        "New mission file with changes: 'mission'",
        "",
        "Updated .miz file with modified 'mission' :)",
        "",
        "",
    };
    EXPECT_EQ(host.log, expected);
    // Lines are counted from zero: with the 23 lines above, the current line is 22, the blank one
    // at the end.
    EXPECT_EQ(host.currentLine, int(expected.size()) - 1);
    EXPECT_EQ(host.status, "Processing 'my_test_mission.miz' ... done");
    EXPECT_EQ(host.busyChanges, (std::vector<std::string>{"busy", "idle"}));
    // The controls come back in the reverse of the order in which they were switched off, so Exit
    // is the first to go and the last to return.
    EXPECT_EQ(host.controlEvents, (std::vector<std::string>{"Exit:off", "Open:off", "Clear:off", "Save:off",
                                                            "Save:on", "Clear:on", "Open:on", "Exit:on"}));
    // The run steps out of its working folder before removing it and stays in the archive's
    // folder; it does not go back to where the process started.
    EXPECT_EQ(fs::current_path(), dir.path());
    EXPECT_FALSE(fs::exists(dir.path() / "tmp-rml-7z"));
    EXPECT_FALSE(state.runActive);

    // Stops the test here if no backup was named, as the next line reads the file at that path.
    ASSERT_FALSE(state.backupPath.empty());
    // The backup holds the archive as it was before the update, byte for byte.
    EXPECT_EQ(test::readBytes(state.backupPath), original);
    const auto mission = test::extractMember(archive, "mission");
    ASSERT_TRUE(mission);
    // Neutralizing overwrites the two characters [" with --, which starts a comment in Lua. The
    // line keeps its length, its indent and its CRLF, and the rest of the entry stays readable
    // behind the dashes.
    EXPECT_NE(mission->find("        --Bronco-OV-10A\"] = \"Bronco-OV-10A\",\r\n"), std::string::npos);
    EXPECT_NE(mission->find("        [\"A-4E-C\"] = \"A-4E-C\",\r\n"), std::string::npos);
    // A member the run has no business with comes out of the updated archive with the same
    // content.
    EXPECT_EQ(test::extractMember(archive, "l10n/DEFAULT/dictionary"), "dictionary = {}\n");
}

TEST_F(MissionRunTest, TextIsReleasedBeforeTheUpdateOnlyWhenAsked)
{
    // The window keeps the changed text until the next Clear; the tool lets
    // it go once saved, so that 7-Zip packs without a copy held beside it.
    for (const bool release : {false, true}) {
        SCOPED_TRACE(release);
        // A bool turns into "0" or "1" here, so the two rounds work on m0.miz and m1.miz and the
        // second does not meet an archive the first has already changed.
        const std::string archive = buildArchive("m" + std::to_string(release) + ".miz");
        // A new state for each round, so the line count checked below can come from this run
        // alone.
        RunState run;
        run.sevenZipExe = state.sevenZipExe;
        run.mizPath = archive;
        run.FLastPath = dir.str() + "/";
        run.releaseTextOnceSaved = release;
        RecordingHost h;
        h.onDialog = [](RecordingHost& d) {
            d.modChecks[0] = true;
            return int(mrOk);
        };
        ProcessMission(run, h, archive);
        // A finished run ends with two blank lines, which puts the result line third from the end.
        EXPECT_EQ(h.log[h.log.size() - 3], "Updated .miz file with modified 'mission' :)");
        // Nine is the number of lines the sample mission has; after a release the list is empty,
        // though the run has succeeded.
        EXPECT_EQ(run.slMission.count(), release ? 0u : 9u);
        // Shows that letting the text go early loses nothing: the archive holds the change in both
        // rounds.
        EXPECT_NE(test::extractMember(archive, "mission")->find("--A-4E-C"), std::string::npos);
    }
}

#ifndef _WIN32
// (Wine makes no links.)
TEST_F(MissionRunTest, ArchiveInALinkedFolderNamesTheWorkingFolderAsTheSavePathDoes)
{
    const std::string archive = buildArchive("linked.miz");
    // The link points back at the folder it lies in, so the same archive can be reached by two
    // names, with and without "link".
    fs::create_directory_symlink(dir.path(), dir.path() / "link");
    const std::string linked = (dir.path() / "link" / "linked.miz").string();
    // Set by hand and not through intake(), which would enter the folder's real name in place of
    // the linked one.
    state.mizPath = linked;
    state.FLastPath = (dir.path() / "link").string() + "/";
    host.onDialog = [](RecordingHost&) { return int(mrCancel); };

    EXPECT_EQ(ProcessMission(state, host, linked).outcome, RunResult::Outcome::LeftUnchanged);

    // Gives the first log line that begins with the text, or an empty string if there is none, so
    // a missing line fails the comparison and shows what was expected.
    const auto line = [&](const std::string& start) {
        for (const std::string& l : host.log)
            if (l.rfind(start, 0) == 0)
                return l;
        return std::string();
    };
    EXPECT_EQ(line("Save path"), "Save path    : '" + dir.str() + "/link/'");
    // On POSIX systems the current folder is reported with its links resolved. A run that printed
    // that would name the folder without "link" and disagree with the save path one line above.
    EXPECT_EQ(line("Working dir"), "Working dir  : '" + dir.str() + "/link/tmp-rml-7z'");
    // Looked for under the real name, which is the same place as the one under the link.
    EXPECT_FALSE(fs::exists(dir.path() / "tmp-rml-7z"));
}
#endif

TEST_F(MissionRunTest, OtherExtensionIsCancelledWithoutTouchingAnything)
{
    const std::string file = dir.file("notes.zip");
    test::writeBytes(file, "not an archive");
    intake(file);
    // The status of an earlier run has to survive, while the old log line is cleared: the refusal
    // comes before the run sets a status of its own.
    host.status = "Processing 'x.miz' ... done";
    host.log = {"old line"};
    const fs::path before = fs::current_path();

    const RunResult result = ProcessMission(state, host, file);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Cancelled);
    EXPECT_EQ(result.reason, "not a .miz archive - ? only .miz archives are taken, not 'notes.zip'");
    EXPECT_TRUE(result.failed());

    // The cause follows the cancel line, the last line stays empty and current.
    EXPECT_EQ(host.log, (std::vector<std::string>{":( Processing cancelled :(",
                                                  " - ? only .miz archives are taken, not 'notes.zip'", ""}));
    EXPECT_EQ(host.currentLine, 2);
    EXPECT_EQ(host.status, "Processing 'x.miz' ... done");
    // The controls are not touched, unlike the busy state below, which is switched on and off
    // again even for a refused file.
    EXPECT_TRUE(host.controlEvents.empty());
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(host.busyChanges, (std::vector<std::string>{"busy", "idle"}));
}

// A cancelled run made the working folder and copied the archive in: the
// copy is no use to anyone and goes with the folder, in the tool and in both
// windows alike. A folder the run did not make stays.
TEST_F(MissionRunTest, CancelledRunsRemoveTheirWorkingFolder)
{
#ifndef _WIN32
    // (A stand-in that kills itself needs POSIX.)
    const std::string killed = dir.file("7z-killed");
    // The shell kills itself with signal 9, so the process ends without an exit code to fetch,
    // which is the failure this case expects in the log.
    test::writeBytes(killed, "#!/bin/sh\nkill -9 $$\n");
    fs::permissions(killed, fs::perms::owner_all);
#endif
    // The cases stop the run at different points: the program cannot be started, it dies while
    // running, or the working folder cannot be made because a file has its name.
    const struct {
        const char* what;
        std::string sevenZip; // quoted; empty: none found
        bool fileAtTheName;   // a file of the user's named tmp-rml-7z
        // Left empty where the case does not check for a line in the log.
        std::string line;
    } cases[] = {
        {"7-Zip missing", "\"" + dir.file("absent-7z") + "\"", false,
         "Error CreateProcess : could not start 7_zip archiving :("},
#ifndef _WIN32
        {"7-Zip killed", "\"" + killed + "\"", false, ":( GetExitCodeProcess failure :("},
#endif
        {"a file of the user's at the folder's name", state.sevenZipExe, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = buildArchive("cancelled.miz");
        // remove_all takes a file or a folder and does not mind if there is neither, so each case
        // starts with the name free.
        fs::remove_all(dir.path() / "tmp-rml-7z");
        if (c.fileAtTheName)
            test::writeBytes(dir.path() / "tmp-rml-7z", "the user's");
        intake(archive);
        // A copy, so that the case's program and whatever the run enters do not reach the next
        // case.
        RunState run = state;
        run.sevenZipExe = c.sevenZip;
        RecordingHost h;
        EXPECT_EQ(ProcessMission(run, h, archive).outcome, RunResult::Outcome::Cancelled);
        if (!c.line.empty()) {
            EXPECT_NE(std::find(h.log.begin(), h.log.end(), c.line), h.log.end());
        }
        if (c.fileAtTheName) {
            // A name that was taken before the run is left alone, content included.
            EXPECT_EQ(test::readBytes(dir.path() / "tmp-rml-7z"), "the user's");
        } else {
            EXPECT_EQ(fs::current_path(), dir.path()); // out of the folder, which is gone
            EXPECT_FALSE(fs::exists(dir.path() / "tmp-rml-7z"));
        }
        // Back to the starting folder, so that each case begins from the same place and not from
        // where the last run ended.
        fs::current_path(cwd.saved());
    }
}

TEST_F(MissionRunTest, ArchiveWithoutMissionGoesOnWithAnEmptyText)
{
    // No mission member goes in, so there is nothing to extract and the list of lines stays empty.
    const std::string archive = buildArchive("empty.miz", std::nullopt);
    const std::string original = test::readBytes(archive);
    intake(archive);

    const RunResult result = ProcessMission(state, host, archive);
    EXPECT_EQ(result.outcome, RunResult::Outcome::NotExtracted);
    EXPECT_EQ(result.reason, "no mission member in the archive");
    EXPECT_TRUE(result.failed());

    ASSERT_GE(host.log.size(), 12u);
    EXPECT_EQ(host.log[7], "Lines read   : 0");
    // In a full run index 10 is the blank line after the header; here the message takes its place
    // and the module list is not begun.
    EXPECT_EQ(host.log[10], "Ooops :( empty mission?!");
    EXPECT_EQ(host.log[11], "");
    EXPECT_EQ(host.log.size(), 12u);
    EXPECT_EQ(host.status, "Ooops :( empty mission?! done");
    // With no lines to scan the user is not asked at all.
    EXPECT_EQ(host.dialogShows, 0);
    EXPECT_EQ(test::readBytes(archive), original);
    EXPECT_FALSE(fs::exists(dir.path() / "tmp-rml-7z"));
}

// No onDialog is set, so the host's default answer applies; the run must treat it as a choice to
// leave the list alone, which is an ending in its own right and no failure.
TEST_F(MissionRunTest, LeavingTheListUnchangedDoesNotTouchTheArchive)
{
    const std::string archive = buildArchive("keep.miz");
    const std::string original = test::readBytes(archive);
    intake(archive);

    const RunResult result = ProcessMission(state, host, archive);
    EXPECT_EQ(result.outcome, RunResult::Outcome::LeftUnchanged);
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(result.backupPath, "");

    // The last four lines: the blank one after the list, the message, and the two blank lines that
    // close a run.
    const std::vector<std::string> tail(host.log.end() - 4, host.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"", "No changes made.", "", ""}));
    EXPECT_EQ(test::readBytes(archive), original);
    EXPECT_TRUE(state.backupPath.empty());
    EXPECT_FALSE(fs::exists(dir.path() / "tmp-rml-7z"));
    EXPECT_EQ(host.status, "Processing 'keep.miz' ... done");
}

TEST_F(MissionRunTest, OutcomeDoesNotHangOnTheLogsWording)
{
    // A text without entries has nothing to change; a run whose log a host
    // rewords still ends as it did.
    const std::string noEntries = "mission = {}\n";
    const std::string archive = buildArchive("plain.miz", noEntries);
    intake(archive);
    // Differs from LeftUnchanged: here the text offers no entry to choose, there the user changed
    // none.
    EXPECT_EQ(ProcessMission(state, host, archive).outcome, RunResult::Outcome::NothingToChange);

    const std::string changed = buildArchive("worded.miz");
    // The same state and host serve a second run, so nothing left by the first may get in its way.
    intake(changed);
    host.onDialog = RecordingHost::checkAll;
    // Does the real scan, then wipes the log and passes the scan's answer on. The run can learn of
    // the change from the returned bool alone, so an outcome read back from log lines would come
    // out wrong here.
    const ScanStep reworded = [](RunState& s, RunHost& h) {
        const bool result = CheckMods(s, h);
        h.clearLog();
        return result;
    };
    const RunResult result = ProcessMission(state, host, changed, reworded);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Updated);
    EXPECT_FALSE(result.backupPath.empty());
    EXPECT_TRUE(fs::exists(result.backupPath));
}

TEST_F(MissionRunTest, FailedUpdateIsReportedAndTheRunCloses)
{
    const std::string archive = buildArchive("locked.miz");
    intake(archive);
    host.onDialog = RecordingHost::checkAll;
    // A working copy that 7-Zip cannot write: the update run fails.
    const ScanStep scanThenBlock = [](RunState& s, RunHost& h) {
        // The real scan comes first and its answer is returned, so the run takes the mission as
        // changed and goes on to the update.
        const bool changed = CheckMods(s, h);
        fs::remove(s.mizName);
        // A folder now stands at the name of the working copy, so 7-Zip finds no file there to
        // write.
        fs::create_directory(s.mizName);
        return changed;
    };

    const RunResult result = ProcessMission(state, host, archive, scanThenBlock);
    EXPECT_EQ(result.outcome, RunResult::Outcome::UpdateFailed);
    // The report names 7-Zip's exit code and its own reason.
    EXPECT_EQ(
        result.reason.rfind("archive update failed: 7-Zip failure: Ooops :( 7-Zip exit code = 2 :( - ? 7-Zip "
                            "could not update the copy",
                            0),
        0u)
        << result.reason;
    EXPECT_EQ(result.backupPath, "");

    const auto failed = std::find(host.log.begin(), host.log.end(), "Archive update failed :(");
    ASSERT_NE(failed, host.log.end());
    // Counted from the failure line itself: that line, a blank one, and the closing blank one make
    // 3.
    EXPECT_EQ(host.log.end() - failed, 3); // its empty line and the run's last line
    // Even after a failed update the controls are given back to the user.
    EXPECT_EQ(host.controlEvents.back(), "Exit:on");
    EXPECT_FALSE(fs::exists(dir.path() / "tmp-rml-7z"));
}

TEST_F(MissionRunTest, ErrorInAStepEndsTheRunEarlyButClosesIt)
{
    const std::string archive = buildArchive("broken.miz");
    const std::string original = test::readBytes(archive);
    intake(archive);
    // The return type is spelled out because the body only throws; the compiler would otherwise
    // deduce void, which does not fit a step that answers with a bool.
    const ScanStep failing = [](RunState&, RunHost&) -> bool {
        throw std::runtime_error("Cannot create file 'mission': Permission denied");
    };

    const RunResult result = ProcessMission(state, host, archive, failing);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Stopped);
    // The exception's text is set between ":( Processing stopped: " and " :(", and the log gets
    // the same line.
    EXPECT_EQ(result.reason, ":( Processing stopped: Cannot create file 'mission': Permission denied :(");

    ASSERT_GE(host.log.size(), 2u);
    EXPECT_EQ(host.log[host.log.size() - 2],
              ":( Processing stopped: Cannot create file 'mission': Permission denied :(");
    EXPECT_EQ(host.log.back(), "");
    EXPECT_EQ(host.status, "Processing 'broken.miz' ... done");
    // Four controls switched off and four back on, as in the complete run.
    EXPECT_EQ(host.controlEvents.size(), 8u);
    EXPECT_EQ(host.busyChanges.back(), "idle");
    EXPECT_EQ(fs::current_path(), dir.path());
    EXPECT_FALSE(fs::exists(dir.path() / "tmp-rml-7z"));
    EXPECT_EQ(test::readBytes(archive), original);
    // If the flag stayed set, the next run would be refused as Busy.
    EXPECT_FALSE(state.runActive);
}

// The scan holds only the table's lines and saves by rewriting the extracted
// file: a file changed under the run (here while the dialog is open) is not
// saved as a mix of the two, and the archive stays as it was.
TEST_F(MissionRunTest, MissionChangedUnderTheRunIsNotSaved)
{
    const std::string archive = buildArchive("edited.miz");
    const std::string original = test::readBytes(archive);
    intake(archive);
    host.onDialog = [](RecordingHost& h) {
        h.modChecks[0] = true;
        // The bare name works because the current folder is the working folder while the dialog is
        // open, so this is the extracted file itself.
        std::string text = test::readBytes("mission");
        // Turns "Bronco" into "BXonco". The length stays the same, so comparing file sizes would
        // not notice it, and the edit lies in a different entry from the one ticked above.
        text[text.find("Bronco") + 1] = 'X';
        test::writeBytes("mission", text);
        return int(mrOk);
    };

    const RunResult result = ProcessMission(state, host, archive);
    EXPECT_EQ(result.outcome, RunResult::Outcome::Stopped);
    EXPECT_EQ(result.reason, ":( Processing stopped: The file 'mission' has changed since it was read :(");
    EXPECT_EQ(test::readBytes(archive), original);
    // The run stops while saving the mission, before a backup is made.
    EXPECT_TRUE(state.backupPath.empty());
    EXPECT_FALSE(fs::exists(dir.path() / "tmp-rml-7z"));
}

TEST_F(MissionRunTest, SecondRunWhileOneIsActiveIsRefused)
{
    const std::string archive = buildArchive("one.miz");
    intake(archive);
    bool refused = false;
    // Starts a second run from inside the first, on the same state and host, as a click in the
    // window could while the dialog waits. If it were let in, it would open the dialog again from
    // within itself.
    host.onDialog = [&](RecordingHost& h) {
        refused = ProcessMission(state, h, archive).outcome == RunResult::Outcome::Busy;
        return int(mrCancel);
    };

    EXPECT_EQ(ProcessMission(state, host, archive).outcome, RunResult::Outcome::LeftUnchanged);

    // Also proves that the dialog was reached, as the flag starts out false.
    EXPECT_TRUE(refused);
    EXPECT_EQ(host.dialogShows, 1);
    // The refused call neither cleared the log nor added an ending of its own; the first run
    // finished normally after it.
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "No changes made."), 1);
}

} // namespace
} // namespace zrml
