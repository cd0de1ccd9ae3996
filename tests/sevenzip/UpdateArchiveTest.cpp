#include <gtest/gtest.h>

#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "platform/FileSystem.h"
#ifdef _WIN32
#include <windows.h>

#include "platform/win32/SystemMessage.h"
#endif

#include "sevenzip/Causes.h"
#include "sevenzip/ExtractMission.h"
#include "sevenzip/UpdateArchive.h"
#include "tests/sevenzip/StandIns.h"
#include "work/Backup.h"

namespace zrml {
namespace {

using test::RecordingHost;
using test::TempDir;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Six lines: a rule, the line with the code, three guesses and a closing rule. The code is passed
// as text, so a negative Windows code such as -1073741510 goes in unchanged. Callers append the
// actual cause after the closing rule.
Lines exitCodeBlock(const std::string& code)
{
    return {std::string(60, 'v'),
            "Ooops :( 7-Zip exit code = " + code + " :(",
            " - ? .miz archive open in 7-Zip",
            " - ? readonly .miz archive",
            " - ? locked files",
            std::string(60, '^')};
}

// The heading plus the six lines for exit code 0, seven in all: 7-Zip itself succeeded and a later
// step of the update failed.
Lines updateFailureBlock()
{
    Lines lines{"Error during archive update :("};
    for (auto& l : exitCodeBlock("0"))
        lines.push_back(l);
    return lines;
}

// The design's block with the guesses, then the line that says what happened.
Lines updateFailureBlock(const std::string& cause)
{
    Lines lines = updateFailureBlock();
    lines.push_back(" - ? " + cause);
    return lines;
}

// The same for a step whose error carries the system's message.
void expectUpdateFailure(const Lines& log, const std::string& posixMessage, const std::string& doing,
                         const std::string& path)
{
    // The log must hold the seven lines of the block and one cause, eight in all. ASSERT leaves
    // the helper on another size, so the end() - 1 and back() below never meet an empty log.
    ASSERT_EQ(log.size(), updateFailureBlock().size() + 1) << ::testing::PrintToString(log);
    EXPECT_EQ(Lines(log.begin(), log.end() - 1), updateFailureBlock());
    test::expectStepCause(log.back(), posixMessage, doing, path);
}

// Every test gets a folder of its own with the archive in `m` and a state that has already been
// through one extraction.
class UpdateArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { prepare("my_test_mission.miz"); }

    // An archive last written on 30 January 2023 at 00:16:37, extracted by a
    // stand-in; the update's stand-in writes "updated" into the copy ($3).
    void prepare(const std::string& name)
    {
        // An existing folder is no error here, so a test may call prepare again for another name
        // or another round.
        fs::create_directories(dir.path() / "m");
        archive = dir.file("m/" + name);
        test::writeBytes(archive, "original");
        // The time is set after the write, which would otherwise stamp the file with the current
        // time, and before the extraction, after which a new time would count as an edit.
        test::setModified(archive, test::localTime(2023, 1, 30, 0, 16, 37));
        // A fresh state drops what an earlier round left in it, such as its backupPath.
        state = RunState{};
        state.FLastPath = dir.file("m") + test::kSep;
        // The first word after `write` is the file and the rest its content: this makes a file
        // `mission` holding "mission text".
        state.sevenZipExe = standIn("write mission mission text");
        ASSERT_EQ(ExtractMission(state, host, archive).missionFile(), "mission");
        // The update runs 7-Zip with `a -- "my_test_mission.miz" mission`, so $3 is the archive
        // name. The swap has to wait until the extraction is done, which needs the other steps.
        state.sevenZipExe = standIn("write $3 updated");
    }

    std::string standIn(const std::string& steps)
    {
        return test::quotedExe(test::writeStandIn(dir, "7z-" + std::to_string(++scripts),
                                                  std::string(test::kAnswersChecks) + steps));
    }

    // The expected backup path, spelled out instead of computed by the code under test: the
    // extension gives way to the last-write time, whose seconds round down to an even number, 37
    // to 36.
    std::string backup() const { return dir.file("m/my_test_mission.20230130_001636"); }

    void expectUnchanged() { EXPECT_EQ(test::readBytes(archive), "original"); }

    // Members are destroyed in reverse order, so cwd goes before dir, while the temporary folder
    // still exists.
    TempDir dir;
    test::CwdGuard cwd;
    std::string archive;
    RunState state;
    RecordingHost host;
    int scripts = 0;
};

TEST_F(UpdateArchiveTest, BacksUpThenReplacesTheArchive)
{
#ifdef _WIN32
    ASSERT_TRUE(SetFileAttributesA(archive.c_str(), FILE_ATTRIBUTE_HIDDEN));
#else
    // This is mode 0640, which a newly created file would not get under the common umask 022
    // (0644), so the check below shows that the mode was carried over. Changing it after the
    // extraction must not count as an edit of the archive.
    fs::permissions(archive, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
    EXPECT_TRUE(UpdateArchive(state, host, archive));
    // A plain success says nothing. The same host served the extraction in prepare, so that must
    // have been silent too.
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(state.sevenZipArgs, " a -- \"my_test_mission.miz\" mission");
    EXPECT_EQ(state.backupPath, backup());
    EXPECT_EQ(test::readBytes(backup()), "original");
    EXPECT_EQ(test::readBytes(archive), "updated");
#ifdef _WIN32
    EXPECT_TRUE(GetFileAttributesA(archive.c_str()) & FILE_ATTRIBUTE_HIDDEN); // its attributes stay
#else
    EXPECT_EQ(test::modeBits(archive), 0640u);
#endif
    // The replacement leaves no temporary file beside the archive.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path() / "m"))
        names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order. Sorted, the backup comes first, since '2' is less
    // than 'm' after the shared "my_test_mission.".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Lines{"my_test_mission.20230130_001636", "my_test_mission.miz", "tmp-rml-7z"}));
}

TEST_F(UpdateArchiveTest, NothingHappensWithoutAnExtractedMission)
{
    state.FMissionExtracted = false;
    // A marker: if it survives, the update gave up before it composed any 7-Zip arguments.
    state.sevenZipArgs = "before";
    EXPECT_FALSE(UpdateArchive(state, host, archive));
    EXPECT_EQ(state.sevenZipArgs, "before");
    EXPECT_TRUE(host.log.empty());
    expectUnchanged();
}

TEST_F(UpdateArchiveTest, FailedRunsLeaveArchiveAndNoBackup)
{
    // Takes the block by value, so the cause is added to a copy of the lines.
    const auto with = [](Lines lines, const std::string& cause) {
        lines.push_back(" - ? " + cause);
        return lines;
    };
    // The text comes from the program's own helper, so the row below checks where the cause is
    // placed rather than its wording.
    const std::string missing = missingProgramCause(dir.file("no-such-7z"));
    // One row for each way a 7-Zip run can end badly. Several rows write "updated" into the copy
    // before they fail, which shows that a changed copy does not reach the archive unless 7-Zip
    // ended well.
    const struct {
        const char* what;
        std::string exe;
        Lines log;
        std::string reason; // what a report says of it: 7-Zip's exit code too
    } cases[] = {
        {"not started",
         test::quotedExe(dir.file("no-such-7z")),
         {"Error CreateProcess : could not start 7-Zip archiving :(", " - ? " + missing},
         "7-Zip failure: Error CreateProcess : could not start 7-Zip archiving :( - ? " + missing},
#ifdef _WIN32
        // Killed, a Windows program still has an exit code.
        {"killed", standIn("write $3 updated\nkill"),
         with(exitCodeBlock("-1073741510"), "7-Zip could not update the copy"),
         "7-Zip failure: Ooops :( 7-Zip exit code = -1073741510 :( - ? 7-Zip could not update the copy"},
#else
        {"no exit code",
         standIn("write $3 updated\nkill"),
         {":( GetExitCodeProcess failure :(", " - ? 7-Zip ended without an exit code: it was killed"},
         "7-Zip failure: :( GetExitCodeProcess failure :( - ? 7-Zip ended without an exit code: it was "
         "killed"},
#endif
        {"exit code 1", standIn("write $3 updated\nexit 1"),
         with(exitCodeBlock("1"), "7-Zip could not update the copy"),
         "7-Zip failure: Ooops :( 7-Zip exit code = 1 :( - ? 7-Zip could not update the copy"},
        // After the design's three guesses, 7-Zip's own reason.
        {"exit code 2 with a reason",
         standIn("complain ERROR: There is not enough space on the disk\nexit 2"),
         with(exitCodeBlock("2"), "7-Zip could not update the copy: There is not enough space on the disk"),
         "7-Zip failure: Ooops :( 7-Zip exit code = 2 :( - ? 7-Zip could not update the copy: There is not "
         "enough "
         "space on the disk"},
        {"exit code 255", standIn("exit 255"), with(exitCodeBlock("255"), "7-Zip could not update the copy"),
         "7-Zip failure: Ooops :( 7-Zip exit code = 255 :( - ? 7-Zip could not update the copy"},
        {"hangs",
         standIn("write $3 updated\nsleep 600"),
         {"Ooops :( 7-Zip stopped at the time limit of 1 s :("},
         "7-Zip failure: Ooops :( 7-Zip stopped at the time limit of 1 s :("},
    };
    // The rows share one extraction: a failed update has to leave the state and the archive fit
    // for the next attempt.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost h;
        state.sevenZipExe = c.exe;
        state.sevenZipTimeLimit = 1;
        std::string reason;
        EXPECT_FALSE(UpdateArchive(state, h, archive, &reason));
        EXPECT_EQ(h.log, c.log);
        // The reason is one line: a prefix, the heading or exit code line, and the cause where
        // there is one. The frame and the three guesses appear in the log alone.
        EXPECT_EQ(reason, c.reason);
        expectUnchanged();
        EXPECT_FALSE(fs::exists(backup()));
    }
}

TEST_F(UpdateArchiveTest, BackupNameFromTheLastWriteTime)
{
    // The rows sit on both edges of the range: the first second of 1980 and the last of 2107 still
    // give a stamp (59 becomes 58), while one second before or after gives an empty one.
    const struct {
        std::time_t time;
        const char* stamp;
    } cases[] = {
        {test::localTime(2023, 1, 30, 0, 16, 37), ".20230130_001636"}, // odd seconds round down
        {test::localTime(2023, 1, 30, 0, 16, 36), ".20230130_001636"},
        {test::localTime(1980, 1, 1, 0, 0, 0), ".19800101_000000"},
        {test::localTime(2107, 12, 31, 23, 59, 59), ".21071231_235958"},
        {test::localTime(1979, 12, 31, 23, 59, 59), ""},
        {test::localTime(2108, 1, 1, 0, 0, 0), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        // localTime takes the fields as local time, so the expected stamp is local time as well,
        // not UTC.
        test::setModified(archive, c.time);
        EXPECT_EQ(backupStamp(archive), c.stamp);
    }
    // A file that does not exist also gives an empty stamp instead of an exception.
    EXPECT_EQ(backupStamp(dir.file("m/absent.miz")), "");
}

TEST_F(UpdateArchiveTest, ExtensionIsReplacedWhateverItsCase)
{
    // Starts over with a new state for this name. The stem keeps its capitals in the backup's
    // name; just the ".MIZ" is cut off.
    prepare("MY_MISSION.MIZ");
    EXPECT_TRUE(UpdateArchive(state, host, archive));
    EXPECT_EQ(state.backupPath, dir.file("m/MY_MISSION.20230130_001636"));
    EXPECT_EQ(test::readBytes(state.backupPath), "original");
}

TEST_F(UpdateArchiveTest, ArchiveWithoutStampIsLeftAlone)
{
    // Both dates lie months outside the range, so no time zone can shift them into it.
    for (const auto t : {test::localTime(1975, 6, 1, 12, 0, 0), test::localTime(2110, 6, 1, 12, 0, 0)}) {
        RecordingHost h;
        // Set before the extraction: a change after it would be someone's edit.
        test::setModified(archive, t);
        state.sevenZipExe = standIn("write mission mission text");
        ASSERT_EQ(ExtractMission(state, h, archive).missionFile(), "mission");
        state.sevenZipExe = standIn("write $3 updated");
        // The extraction above works without a stamp. It is the update that refuses, since it
        // could not name a backup, and without a backup the archive is not replaced.
        EXPECT_FALSE(UpdateArchive(state, h, archive));
        EXPECT_EQ(h.log,
                  updateFailureBlock("the archive's last-write time cannot be read: another program holds it "
                                     "open, or the time lies outside 1980-2107: '" +
                                     archive + "'"));
        expectUnchanged();
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir.path() / "m"))
        files.push_back(e.path().filename());
    EXPECT_EQ(files.size(), 2u); // the archive and the working folder
}

TEST_F(UpdateArchiveTest, ArchiveGoneBeforeItsTimeIsRead)
{
    // Removed after the extraction, so the update starts with a state that still promises an
    // archive. The cause must name the missing file, not an unreadable time.
    fs::remove(archive);
    std::string reason;
    EXPECT_FALSE(UpdateArchive(state, host, archive, &reason));
    EXPECT_EQ(host.log, updateFailureBlock("the archive is gone: '" + archive + "'"));
    EXPECT_EQ(reason, "Error during archive update :( - ? the archive is gone: '" + archive + "'");
    // The updated copy must not be put where the archive used to be.
    EXPECT_FALSE(fs::exists(archive));
}

TEST_F(UpdateArchiveTest, WritableBackupOfTheSameNameIsReplaced)
{
    test::writeBytes(backup(), "original"); // the archive's bytes: nothing is lost
    EXPECT_TRUE(UpdateArchive(state, host, archive));
    // The dated name itself is not worth a log line; a "Backup file" line appears when the backup
    // had to take a variant such as _1.
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(host.errorBoxes.empty());
    EXPECT_EQ(test::readBytes(backup()), "original");
    EXPECT_EQ(test::readBytes(archive), "updated");
}

// A read-only file of the archive's bytes at the dated name (the backup of a
// run on the read-only archive, tried again after the archive was made
// writable) is the backup already: kept, neither deleted nor copied again.
TEST_F(UpdateArchiveTest, ReadOnlyBackupOfTheArchivesBytesIsKept)
{
    test::writeBytes(backup(), "original");
    fs::permissions(backup(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The bytes alone could not tell a kept file from a fresh copy of the same content. Comparing
    // the identity before and after can.
    const auto before = platform::fileIdentity(backup());
    EXPECT_TRUE(UpdateArchive(state, host, archive));
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(host.errorBoxes.empty());
    EXPECT_EQ(state.backupPath, backup());
    EXPECT_EQ(test::readBytes(backup()), "original");
    EXPECT_EQ(platform::fileIdentity(backup()), before);
    EXPECT_EQ(test::readBytes(archive), "updated");
}

// Whatever stands at the dated name that is not a regular file of the
// archive's bytes keeps its place, unopened (a FIFO there would block any
// reader); the backup takes the first free variant and the log names it.
TEST_F(UpdateArchiveTest, OtherEntriesAtTheBackupNameAreKept)
{
    // What a name holds: bytes for a file, or one of the markers below.
    const std::string folder = "<folder>", dangling = "<dangling link>", fifo = "<fifo>",
                      linkToFifo = "<link to a fifo>", linkToOriginal = "<link to the archive's bytes>";
    // Each row fills the names in order and expects the backup at the first one that is free or
    // already holds the archive's bytes in a regular file. With "older backup" at the dated name
    // and "another" at _1, it goes to _2; with "original" at _1, that name serves. A link does not
    // count, even when its target has the right bytes.
    const struct {
        const char* what;
        Lines taken; // at the dated name, then at _1, _2, ...
        bool readOnly;
        std::string expected; // where the backup goes
    } cases[] = {
        {"an older backup of other bytes", {"older backup"}, false, "_1"},
        {"the user's own read-only file", {"my notes"}, true, "_1"},
        {"two names taken", {"older backup", "another"}, false, "_2"},
        {"a variant holds the archive's bytes", {"older backup", "original"}, true, "_1"},
        {"a folder", {folder}, false, "_1"},
#ifndef _WIN32
        {"a dangling link", {dangling}, false, "_1"},
        {"a FIFO", {fifo}, false, "_1"},
        {"a link to a FIFO", {linkToFifo, fifo}, false, "_2"},
        {"a link to a file of the archive's bytes", {linkToOriginal}, false, "_1"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous row replaced the archive, so its bytes, its time and the state are set up
        // anew. The same time gives the same dated name in every row.
        prepare("my_test_mission.miz");
        const std::string elsewhere = dir.file("elsewhere");
        test::writeBytes(elsewhere, "original");
        for (std::size_t i = 0; i < c.taken.size(); ++i) {
            // Index 0 is the dated name itself, 1 is _1 and so on.
            const std::string name = backupName(backup(), int(i));
            fs::remove_all(name);
            if (c.taken[i] == folder) {
                fs::create_directory(name);
#ifndef _WIN32
            } else if (c.taken[i] == dangling) {
                fs::create_symlink(dir.file("nowhere"), name);
            } else if (c.taken[i] == fifo) {
                ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
            } else if (c.taken[i] == linkToFifo) {
                // The link points to the next name, where the following round creates the FIFO. A
                // symbolic link may be made before its target exists.
                fs::create_symlink(backupName(backup(), int(i + 1)), name);
            } else if (c.taken[i] == linkToOriginal) {
                fs::create_symlink(elsewhere, name);
#endif
            } else {
                test::writeBytes(name, c.taken[i]);
                // The read-only flag is for files of other bytes. A variant that holds "original"
                // stays writable, even in a read-only row.
                if (c.readOnly && c.taken[i] != "original")
                    fs::permissions(name, fs::perms::owner_read);
            }
        }
        RecordingHost h;
        EXPECT_TRUE(UpdateArchive(state, h, archive));
        EXPECT_EQ(state.backupPath, backup() + c.expected);
        EXPECT_EQ(h.log, (Lines{"Backup file  : '" + backup() + c.expected + "'"}));
        EXPECT_EQ(test::readBytes(state.backupPath), "original");
        EXPECT_EQ(test::readBytes(archive), "updated");
        for (std::size_t i = 0; i < c.taken.size(); ++i) {
            const std::string name = backupName(backup(), int(i));
            // In the row where a variant holds the archive's bytes, one of the taken names is the
            // backup itself, which was checked above.
            if (name == state.backupPath)
                continue;
            // symlink_status looks at the entry and not at its target, so a dangling link is still
            // reported as a link.
            const auto kind = fs::symlink_status(name).type();
            if (c.taken[i] == folder)
                EXPECT_EQ(kind, fs::file_type::directory);
            else if (c.taken[i] == fifo)
                EXPECT_EQ(kind, fs::file_type::fifo);
            else if (c.taken[i] == dangling || c.taken[i] == linkToFifo || c.taken[i] == linkToOriginal)
                EXPECT_EQ(kind, fs::file_type::symlink);
            else
                EXPECT_EQ(test::readBytes(name), c.taken[i]);
        }
        EXPECT_EQ(test::readBytes(elsewhere), "original");
        // One name more than was taken, since the backup may have landed just after them: with one
        // name taken, the dated name and _1 are cleared. A leftover would push the next row's
        // backup further along.
        for (std::size_t i = 0; i <= c.taken.size(); ++i) {
            const std::string name = backupName(backup(), int(i));
            std::error_code ec;
            // Gives back the right to write so that read-only files can be removed. nofollow keeps
            // a link's target as it is, and ec absorbs the error for a name that does not exist or
            // a link whose mode cannot be set.
            fs::permissions(name, fs::perms::owner_all,
                            fs::perm_options::replace | fs::perm_options::nofollow, ec);
            fs::remove_all(name);
        }
    }
}

// An edit of the archive while its backup is copied: the other program's
// bytes stay, and the copy, which is neither state, never stays as a backup.
#ifndef _WIN32
TEST_F(UpdateArchiveTest, ArchiveChangedDuringTheBackupCopyLeavesNoBackup)
{
    // A large archive, appended to from another thread while the copy runs.
    const std::string big(32 << 20, 'o');
    // 32 MiB make the copy last long enough for the other thread to find it under way.
    test::writeBytes(archive, big);
    test::setModified(archive, test::localTime(2023, 1, 30, 0, 16, 37));
    // The archive was rewritten after the extraction. Recording its new identity makes the
    // thread's edit the one change that the update can notice.
    state.archiveIdentity = platform::fileIdentity(archive);
    std::atomic<bool> stop{false};
    // The stop flag ends the wait if the update returns without having started a copy. It is
    // atomic because both threads use it.
    std::thread editor([&] {
        // Waits until the copy has begun (its hidden file in the working
        // folder) or has just ended (the backup's name).
        while (!stop && !fs::exists(backup())) {
            bool copying = false;
            for (const auto& e : fs::directory_iterator(state.workDir))
                copying = copying || e.path().filename().string().front() == '.';
            if (copying)
                break;
        }
        // Append mode keeps the existing bytes, so the final content must be the large text
        // followed by the edit.
        std::FILE* f = std::fopen(archive.c_str(), "ab");
        std::fputs("the other program's edit", f);
        std::fclose(f);
    });
    // The result is stored and checked after the join: destroying a thread that is still joinable
    // would terminate the program.
    const bool updated = UpdateArchive(state, host, archive);
    stop = true;
    editor.join();
    EXPECT_FALSE(updated);
    EXPECT_EQ(host.log, (Lines{kArchiveChangedLine}));
    EXPECT_EQ(test::readBytes(archive), big + "the other program's edit");
    // Only the archive and the working folder may remain, which rules out a backup at the dated
    // name and at any variant.
    for (const auto& e : fs::directory_iterator(dir.path() / "m"))
        EXPECT_TRUE(e.path().filename() == "my_test_mission.miz" || e.path().filename() == "tmp-rml-7z")
            << e.path();
}
#endif

// Two runs within one two-second slot, and op.miz beside op.MIZ of the same
// time: every original stays in a backup of its own.
TEST_F(UpdateArchiveTest, RunsThatShareOneBackupNameLoseNothing)
{
    EXPECT_TRUE(UpdateArchive(state, host, archive));
    // The first run left "updated" in the archive. Second 36 falls into the same slot as 37
    // before, so the second run arrives at a dated name that already holds "original" and has to
    // take _1.
    test::setModified(archive, test::localTime(2023, 1, 30, 0, 16, 36));
    state.sevenZipExe = standIn("write mission mission text");
    test::CwdGuard back;
    ASSERT_EQ(ExtractMission(state, host, archive).missionFile(), "mission");
    state.sevenZipExe = standIn("write $3 updated twice");
    RecordingHost second;
    EXPECT_TRUE(UpdateArchive(state, second, archive));
    EXPECT_EQ(second.log, (Lines{"Backup file  : '" + backup() + "_1'"}));
    EXPECT_EQ(test::readBytes(backup()), "original");
    EXPECT_EQ(test::readBytes(backup() + "_1"), "updated");
    EXPECT_EQ(test::readBytes(archive), "updated twice");

    // The same archive name in other letter case, in the same folder.
    const std::string upper = dir.file("m/my_test_mission.MIZ");
    // Without its extension this name equals the first one, and the time gives the same stamp. The
    // dated name and _1 hold other bytes by now, so the third original goes to _2.
    test::writeBytes(upper, "upper original");
    test::setModified(upper, test::localTime(2023, 1, 30, 0, 16, 37));
    state.sevenZipExe = standIn("write mission mission text");
    ASSERT_EQ(ExtractMission(state, host, upper).missionFile(), "mission");
    state.sevenZipExe = standIn("write $3 updated");
    EXPECT_TRUE(UpdateArchive(state, host, upper));
    EXPECT_EQ(state.backupPath, backup() + "_2");
    EXPECT_EQ(test::readBytes(backup() + "_2"), "upper original");
    EXPECT_EQ(test::readBytes(backup()), "original");
    EXPECT_EQ(test::readBytes(backup() + "_1"), "updated");
}

TEST_F(UpdateArchiveTest, ReadOnlyArchiveIsBackedUpButNotReplaced)
{
    // The backup is made before the replacement is tried, so it exists although the update fails.
    // On POSIX a rename needs rights on the folder, not on the file, so the refusal has to come
    // from a check of the archive itself.
    fs::permissions(archive, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(UpdateArchive(state, host, archive));
    expectUpdateFailure(host.log, "Permission denied", "replacing the archive", archive);
    expectUnchanged();
    EXPECT_EQ(test::readBytes(backup()), "original");
}

#ifndef _WIN32
// A backup that cannot be written whole (a full disk; here a file size limit
// that the archive passes and 7-Zip's small files do not) names the system's
// message and the backup after the design's block; nothing stays at its name.
TEST_F(UpdateArchiveTest, BackupThatCannotBeWrittenSaysWhy)
{
    const std::string big(100000, 'x');
    test::writeBytes(archive, big);
    test::setModified(archive, test::localTime(2023, 1, 30, 0, 16, 37));
    // The archive has new content, so the state starts over and the extraction runs again, before
    // the size limit is in force.
    state = RunState{};
    state.FLastPath = dir.file("m") + test::kSep;
    state.sevenZipExe = standIn("write mission mission text");
    ASSERT_EQ(ExtractMission(state, host, archive).missionFile(), "mission");
    state.sevenZipExe = standIn("write $3 updated");
    host.log.clear();

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process. Ignored, the write that passes the limit fails with
    // an error instead, which the update can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Just the soft limit drops, to a tenth of the archive's 100000 bytes. The hard limit stays,
    // so the old value can be restored without privileges.
    small.rlim_cur = 10000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string reason;
    const bool updated = UpdateArchive(state, host, archive, &reason);
    // Limit and handler are put back before the checks, so that neither affects the test's own
    // output or the tests after it.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(updated);
    expectUpdateFailure(host.log, "File too large", "writing the backup", backup());
    EXPECT_EQ(reason, "Error during archive update :( - ? File too large while writing the backup: '" +
                          backup() + "'");
    EXPECT_EQ(test::readBytes(archive), big);
    EXPECT_FALSE(fs::exists(backup()));
}
#endif

#ifndef _WIN32
// Wine can make no symbolic links, so this has no Windows twin.
TEST_F(UpdateArchiveTest, ArchiveReachedThroughALinkIsReplacedInItsPlace)
{
    // The archive's folder entry is a link to the real file elsewhere.
    fs::create_directory(dir.path() / "real");
    const auto real = dir.file("real/stored.miz");
    // The rename keeps the file's bytes and its last-write time, so the archive still counts as
    // the one that was extracted.
    fs::rename(archive, real);
    fs::create_symlink(real, archive);
    EXPECT_TRUE(UpdateArchive(state, host, archive));
    // Renaming the new file onto the link would replace the link and leave the stored file old.
    // Both this check and the next are needed to see that the target was replaced. The backup
    // still goes beside the link, in `m`.
    EXPECT_TRUE(fs::is_symlink(archive));
    EXPECT_EQ(test::readBytes(real), "updated");
    EXPECT_EQ(test::readBytes(backup()), "original");
}
#endif

// The copy that makes a backup (and the working copy) lands whole or not at
// all, never over an existing file, and leaves no hidden part behind.
TEST(CopyFileNew, WholeOrNotAtAllNeverOver)
{
    TempDir dir;
    const std::string source = dir.file("a.miz");
    // 300003 bytes with a distinct tail: a copy that was cut short would lack the "end".
    test::writeBytes(source, std::string(300000, 'x') + "end");
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    test::setModified(source, test::localTime(2023, 1, 30, 0, 16, 36));
#ifndef _WIN32
    // Opening a FIFO to read blocks until somebody writes to it, so the copy has to turn it down
    // without waiting.
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
#endif
    test::writeBytes(dir.file("taken"), "someone's");

    const struct {
        const char* what;
        std::string from, to;
        bool copies;
    } cases[] = {
        {"a new name", source, dir.file("a.20230130_001636"), true},
        {"a name taken", source, dir.file("taken"), false},
#ifndef _WIN32
        {"a FIFO as the source", dir.file("pipe"), dir.file("from-pipe"), false},
#endif
        {"a missing source", dir.file("absent"), dir.file("from-absent"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool copied = true;
        try {
            // Refusal is reported by FileError. Another kind of exception is not caught here and
            // fails the test.
            platform::copyFileNew(c.from, c.to);
        } catch (const platform::FileError&) {
            copied = false;
        }
        EXPECT_EQ(copied, c.copies);
    }
    EXPECT_EQ(test::readBytes(dir.file("a.20230130_001636")), test::readBytes(source));
#ifndef _WIN32
    EXPECT_EQ(test::modeBits(dir.file("a.20230130_001636")), 0640u); // (Windows has no mode bits)
#endif
    // The stamp is used to compare times: the copy must carry the source's last-write time, or its
    // stamp would show the present.
    EXPECT_EQ(backupStamp(dir.file("a.20230130_001636")), ".20230130_001636");
    EXPECT_EQ(test::readBytes(dir.file("taken")), "someone's");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    // The exact list also shows that the refused copies created no target and that no hidden
    // temporary file remains.
    std::sort(names.begin(), names.end());
#ifdef _WIN32
    EXPECT_EQ(names, (Lines{"a.20230130_001636", "a.miz", "taken"}));
#else
    EXPECT_EQ(names, (Lines{"a.20230130_001636", "a.miz", "pipe", "taken"}));
#endif
}

// In a folder that everyone may write, another user could rename a file over
// the archive; the replacement asks for the user's own right to write it.
#ifndef _WIN32
TEST(ReplaceFile, NeedsTheRunningUsersWriteAccess)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another owner";
    TempDir dir;
    // With write access for all on the folder, a plain rename over root's file would succeed for
    // the child. The archive's own mode, 0644, is what has to stop it.
    fs::permissions(dir.path(), fs::perms::all);
    const std::string archive = dir.file("root.miz"), updated = dir.file("updated.miz");
    test::writeBytes(archive, "root's archive");
    fs::permissions(archive, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);
    test::writeBytes(updated, "someone else's");
    fs::permissions(updated, fs::perms::all);

    // A process that has given up root cannot take it back, so a child does so and the parent
    // keeps its rights for the checks and the cleanup.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user is no longer root, setgid would be refused.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        // _exit skips destructors and exit handlers, so the child does not remove the temporary
        // folder or report test results of its own. Its exit code carries the outcome: 0 if
        // replaceFile refused.
        try {
            platform::replaceFile(updated, archive);
            _exit(1);
        } catch (const platform::FileError&) {
            _exit(0);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced, 3: could not become nobody";
    EXPECT_EQ(test::readBytes(archive), "root's archive");
    struct stat st {};
    ASSERT_EQ(stat(archive.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
}
#endif

} // namespace
} // namespace zrml
