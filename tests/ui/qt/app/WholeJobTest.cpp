// The whole job through the real window: a dropped or opened archive goes
// through the real 7-Zip, the selection dialog is answered with real clicks,
// and the archive, its backup and the log come out as designed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "mission/RmlScan.h"
#include "tests/ui/qt/app/ShellTestSupport.h"
#include "text/Paths.h"
#include "ui/qt/common/MessageBoxes.h"
#include "ui/qt/reqmods/uReqModList.h"

namespace zrml::test {
namespace {

namespace fs = std::filesystem;
using ui::FileDialogs;
using ui::MessageBoxes;

const std::string kDictionary = "dictionary = {}\n";
// Two slashes and 65 dashes, 67 characters in all, as wide as the plain dash line under "Required
// modules list entries:".
const std::string kRule = "//" + std::string(65, '-');

// Each test gets its own temporary folder, registry file and `missions` folder, but no program
// yet: a test calls start() itself, so that it can change the registry first.
class WholeJob : public testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp() and keeps the test body from running; writeRegistry()
        // would have no program to link to.
        if (sevenZipProgram().empty())
            GTEST_SKIP() << "7zz is not installed";
        // The recorded messages are static and outlive a test, so errors of an earlier one would
        // be counted here.
        MessageBoxes::clearRecorded();
        fs::create_directories(folder);
        shell.writeRegistry();
    }

    ui::Program& start()
    {
        ui::Program& p = shell.start();
        // A marker text: a run replaces it with "Processing ...", so finding it later proves that
        // no run began.
        p.main()->presenter().setStatusText("before the run");
        return p;
    }

    // Builds the archive in `folder` and gives its full path. A null `mission` makes an archive
    // without that member, which differs from one whose mission is empty.
    std::string archive(const std::string& name, const std::string* mission = &test::kEditorMission)
    {
        return buildArchive((fs::path(folder) / name).string(),
                            missionMembers(mission ? std::optional(*mission) : std::nullopt));
    }

    // The header block and lines 7 to 10 as the run writes them for an archive in `folder`.
    std::vector<std::string> header(const std::string& name, int linesRead) const
    {
        // Ten lines, of which the first seven don't depend on `linesRead`; a caller that doesn't
        // know the count can compare just those.
        return {kRule,
                "Program: TEST_SHELL - DCS: Zorvelt",
                "Version: " ZRML_PROJECT_VERSION,
                "User:    " + userAtComputer(),
                kRule,
                "",
                "Mission file : '" + name + "'",
                "Lines read   : " + std::to_string(linesRead),
                "Save path    : '" + folder + "/'",
                "Working dir  : '" + folder + "/tmp-rml-7z'"};
    }

    // What a finished run leaves in the window and on disk, whatever it did.
    void expectClosedUp(ui::TfrmMainRML& w)
    {
        EXPECT_TRUE(w.btnOpen->isEnabled());
        EXPECT_TRUE(w.btnSave->isEnabled());
        EXPECT_TRUE(w.btnClear->isEnabled());
        EXPECT_TRUE(w.mnuExit->isEnabled());
        // The last log line is the current one, so the user sees the outcome: with 23 lines that
        // is row 22.
        EXPECT_EQ(w.lstChanges->currentRow(), w.lstChanges->count() - 1);
        // A run leaves the current directory in the archive's folder; the fixture's CwdGuard puts
        // it back before the temporary folder is removed.
        EXPECT_EQ(fs::current_path(), fs::path(folder));
        EXPECT_FALSE(fs::exists(fs::path(folder) / "tmp-rml-7z"));
        // Override cursors stack, so null means that each wait cursor set by the run was also
        // taken off.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(w.state().runActive);
    }

    std::vector<fs::path> backups() const
    {
        // Backups are found by elimination: any regular file in `folder` that is neither .miz nor
        // .log counts. A test that puts another kind of file there can't use this. The comparison
        // is case-sensitive, so "X.MIZ" would count as well.
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() != ".miz" && e.path().extension() != ".log" && e.is_regular_file())
                found.push_back(e.path());
        return found;
    }

    // Must stay declared before `folder`, whose initialiser asks shell.tmp for its path.
    ShellFixture shell;
    std::string folder = shell.tmp.file("missions");
};

TEST_F(WholeJob, DroppedArchiveIsNeutralisedBackedUpAndLoggedLineByLine)
{
    ui::Program& p = start();
    ui::TfrmMainRML& w = *p.main();
    const std::string miz = archive("my_test_mission.miz");
    const std::string original = readBytes(miz);
    bool disabledDuringRun = false;
    // Runs while dropFiles() below is still blocked in the dialog, which is the one moment to see
    // the window in its busy state. Row 1 is the second entry, Bronco-OV-10A, so A-4E-C has to
    // survive.
    const auto shown = answerDialogWith(*p.reqMods(), [&] {
        disabledDuringRun = !w.btnOpen->isEnabled() && !w.btnSave->isEnabled() && !w.btnClear->isEnabled() &&
                            !w.mnuExit->isEnabled() && w.mnuOpen->isEnabled();
        EXPECT_EQ(w.statusText(), "Processing 'my_test_mission.miz' ...");
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        clickCheckBox(*p.reqMods(), 1);
        QTest::mouseClick(p.reqMods()->btnRemoveSelected, Qt::LeftButton);
    });

    dropFiles(w, {miz});

    EXPECT_TRUE(*shown);
    EXPECT_TRUE(disabledDuringRun);
    std::vector<std::string> expected = header("my_test_mission.miz", 9);
    for (const std::string& line : {
             std::string(""),
             std::string("Required modules list entries:"),
             std::string(67, '-'),
             std::string("Found '[\"A-4E-C\"] = \"A-4E-C\",' on line 5"),
             std::string("Found '[\"Bronco-OV-10A\"] = \"Bronco-OV-10A\",' on line 6"),
             std::string(""),
             std::string("Neutralized: --Bronco-OV-10A\"] = \"Bronco-OV-10A\","),
             std::string(""),
             std::string("New mission file with changes: 'mission'"),
             std::string(""),
             std::string("Updated .miz file with modified 'mission' :)"),
             std::string(""),
             std::string(""),
         })
        expected.push_back(line);
    // The whole log is compared, 10 header lines and 13 of the run, so an extra, missing or
    // reordered line fails.
    EXPECT_EQ(logLines(w), expected);
    EXPECT_EQ(w.statusText(), "Processing 'my_test_mission.miz' ... done");
    EXPECT_EQ(w.state().mizPath, miz);
    EXPECT_EQ(w.state().FLastPath, folder + "/");
    expectClosedUp(w);

    const auto mission = extractMember(miz, "mission");
    ASSERT_TRUE(mission);
    // The leading [" is overwritten by two dashes, which makes the line a Lua comment of the same
    // length; indentation and CRLF stay as they were.
    EXPECT_NE(mission->find("        --Bronco-OV-10A\"] = \"Bronco-OV-10A\",\r\n"), std::string::npos);
    EXPECT_NE(mission->find("        [\"A-4E-C\"] = \"A-4E-C\",\r\n"), std::string::npos);
    EXPECT_EQ(extractMember(miz, "l10n/DEFAULT/dictionary"), kDictionary);
    ASSERT_EQ(backups().size(), 1u);
    EXPECT_EQ(backups()[0].string(), w.state().backupPath);
    // stem() drops only the last extension, so the backup carries the archive's name plus one
    // extension of its own.
    EXPECT_EQ(backups()[0].stem(), "my_test_mission");
    EXPECT_EQ(readBytes(backups()[0]), original);
    EXPECT_TRUE(MessageBoxes::errors().isEmpty());
}

TEST_F(WholeJob, EveryRealArchiveWithEntriesLosesAllOfThemThroughTheWindow)
{
    const auto archives = fixtureArchives();
    if (archives.empty())
        GTEST_SKIP() << "no real missions: ZRML_FIXTURES is not set or its folder is absent";
    ui::Program& p = start();
    ui::TfrmMainRML& w = *p.main();
    int withEntries = 0;
    for (const fs::path& real : archives) {
        SCOPED_TRACE(real.filename().string());
        const auto member = extractMember(real.string(), "mission");
        if (!member)
            continue;
        MissionText before;
        before.loadFromBytes(*member);
        // The expected numbers come from scanning the untouched archive directly, so the window's
        // list and log are checked against a count not taken from the window.
        const auto entries = rml::activeEntries(before);
        if (entries.empty())
            continue;
        // Counted so that the test can't pass by skipping every archive.
        ++withEntries;
        const std::string miz = (fs::path(folder) / real.filename()).string();
        fs::copy_file(real, miz, fs::copy_options::overwrite_existing);
        // The shared copies are read-only; a user's own archive is not.
        fs::permissions(miz, fs::perms::owner_write, fs::perm_options::add);
        const std::string original = readBytes(miz);

        // Armed anew for each archive, because a timer answers one dialog and is then gone.
        const auto shown = answerDialogWith(*p.reqMods(), [&] {
            EXPECT_EQ(p.reqMods()->model().count(), int(entries.size()));
            QTest::mouseClick(p.reqMods()->btnSelectAll, Qt::LeftButton);
            QTest::mouseClick(p.reqMods()->btnRemoveSelected, Qt::LeftButton);
        });
        dropFiles(w, {miz});
        EXPECT_TRUE(*shown);

        const std::vector<std::string> log = logLines(w);
        const std::vector<std::string> head = header(real.filename().string(), int(before.count()));
        // Makes sure that the head and the three closing lines are both there and don't overlap,
        // and that the iterators below stay in range.
        ASSERT_GE(log.size(), head.size() + 3);
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + long(head.size())), head);
        int found = 0;
        for (const std::string& line : log)
            found += line.rfind("Found '", 0) == 0;
        EXPECT_EQ(found, int(entries.size()));
        EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
                  (std::vector<std::string>{"Updated .miz file with modified 'mission' :)", "", ""}))
            << testing::PrintToString(log);
        expectClosedUp(w);

        const auto after = extractMember(miz, "mission");
        ASSERT_TRUE(after);
        MissionText changed;
        changed.loadFromBytes(*after);
        EXPECT_TRUE(rml::activeEntries(changed).empty());
        // No active entry may be left, and as many neutralised ones must appear as were active
        // before: entries are commented out, not deleted. An archive that already held neutralised
        // entries would break this equality.
        EXPECT_EQ(rml::neutralisedEntries(changed).size(), entries.size());
        EXPECT_EQ(readBytes(w.state().backupPath), original);
        // Each archive and its backup are removed before the next one, so copies don't pile up in
        // the temporary folder.
        fs::remove(miz);
        fs::remove(w.state().backupPath);
    }
    EXPECT_GT(withEntries, 0) << "no real archive with entries was found";
}

TEST_F(WholeJob, OutcomesThatLeaveTheArchiveAsItWas)
{
    // `tail` holds the closing log lines only, since what comes before them differs from case to
    // case.
    struct Case {
        const char* name;
        bool withMission;
        bool failUpdate;
        const char* answer; // "keep", "remove", or "" when the dialog must not show
        std::vector<std::string> tail;
        const char* status;
    };
    const std::vector<Case> cases = {
        {"the user leaves the list unchanged",
         true,
         false,
         "keep",
         {"No changes made.", "", ""},
         "Processing 'job.miz' ... done"},
        {"no mission member: an empty text",
         false,
         false,
         "",
         {"Lines read   : 0", "Save path    : '" + folder + "/'",
          "Working dir  : '" + folder + "/tmp-rml-7z'", "Ooops :( empty mission?!", ""},
         "Ooops :( empty mission?! done"},
        {"the update fails",
         true,
         true,
         "remove",
         {std::string(60, '^'), " - ? 7-Zip could not update the copy", "Archive update failed :(", "", ""},
         "Processing 'job.miz' ... done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets up its own 7z.exe before its program starts; failUpdate swaps the link
        // for the failing script.
        shell.writeRegistry(c.failUpdate);
        ui::Program& p = start();
        ui::TfrmMainRML& w = *p.main();
        const std::string miz = archive("job.miz", c.withMission ? &test::kEditorMission : nullptr);
        const std::string original = readBytes(miz);
        const auto shown = answerDialogWith(*p.reqMods(), [&] {
            if (std::string(c.answer) == "keep") {
                QTest::mouseClick(p.reqMods()->btnDoNotChange, Qt::LeftButton);
            } else {
                QTest::mouseClick(p.reqMods()->btnSelectAll, Qt::LeftButton);
                QTest::mouseClick(p.reqMods()->btnRemoveSelected, Qt::LeftButton);
            }
        });

        dropFiles(w, {miz});

        // Looks at the first character: "" starts with the terminator and expects no dialog, while
        // "keep" and "remove" expect one.
        EXPECT_EQ(*shown, *c.answer != '\0');
        const std::vector<std::string> log = logLines(w);
        ASSERT_GE(log.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(log.end() - long(c.tail.size()), log.end()), c.tail);
        // The 0 is a filler. Only the first seven lines are compared, and "Lines read" is the
        // eighth.
        const std::vector<std::string> head = header("job.miz", 0);
        ASSERT_GE(log.size(), 7u);
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 7),
                  std::vector<std::string>(head.begin(), head.begin() + 7));
        EXPECT_EQ(w.statusText(), c.status);
        expectClosedUp(w);
        EXPECT_EQ(readBytes(miz), original);
        // After a failed update a backup may remain, so its absence is demanded only of the other
        // cases. Whatever is there is removed below.
        if (!c.failUpdate) {
            EXPECT_TRUE(backups().empty());
        }
        for (const fs::path& b : backups())
            fs::remove(b);
        fs::remove(miz);
        // Ends this program before the next start(). `p` and `w` dangle from here on. In the case
        // without a dialog this also ends the timer that is still polling, as it belongs to the
        // dialog.
        shell.stop();
    }
}

TEST_F(WholeJob, OpenDialogHandsItsFileToTheRunUnexamined)
{
    ui::Program& p = start();
    ui::TfrmMainRML& w = *p.main();
    const std::string notes = (fs::path(folder) / "notes.zip").string();
    writeBytes(notes, "not an archive");
    // Taken before the cancelled Open, which must leave the log exactly as it was.
    const std::vector<std::string> startLog = logLines(w);

    FileDialogs::setNextFileName(QString()); // the user cancels
    QTest::mouseClick(w.btnOpen, Qt::LeftButton);
    EXPECT_EQ(FileDialogs::lastTitle(), "Open a 'mission' file");
    EXPECT_EQ(FileDialogs::lastFilter(), "DCSW mission file (*.miz);;any other file (*.*)");
    EXPECT_EQ(logLines(w), startLog);
    EXPECT_EQ(w.state().mizPath, "");

    FileDialogs::setNextFileName(QString::fromStdString(notes));
    w.mnuOpen->trigger();
    // The window's log says why: only .miz archives are taken.
    EXPECT_EQ(logLines(w),
              (std::vector<std::string>{":( Processing cancelled :(",
                                        " - ? only .miz archives are taken, not 'notes.zip'", ""}));
    // The path and its folder are taken over even though the file is then refused, whereas the
    // status text keeps the marker from start().
    EXPECT_EQ(w.state().mizPath, notes);
    EXPECT_EQ(w.state().FLastPath, folder + "/");
    EXPECT_EQ(w.statusText(), "before the run");
    EXPECT_TRUE(w.btnOpen->isEnabled());
    // The refusal replaces the log with three lines, so the last row is 2.
    EXPECT_EQ(w.lstChanges->currentRow(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Through the dialog, an archive makes the same run as a drop.
    const std::string miz = archive("opened.miz");
    FileDialogs::setNextFileName(QString::fromStdString(miz));
    const auto shown = answerDialogWith(*p.reqMods(), [&] {
        QTest::mouseClick(p.reqMods()->btnSelectAll, Qt::LeftButton);
        QTest::mouseClick(p.reqMods()->btnRemoveSelected, Qt::LeftButton);
    });
    QTest::mouseClick(w.btnOpen, Qt::LeftButton);
    EXPECT_TRUE(*shown);
    EXPECT_EQ(logLines(w).back(), "");
    // The success line is third from the end, followed by two empty lines.
    EXPECT_EQ(logLines(w)[logLines(w).size() - 3], "Updated .miz file with modified 'mission' :)");
    expectClosedUp(w);
}

TEST_F(WholeJob, SecondArchiveDuringARunIsRefusedWithoutTouchingItsPaths)
{
    ui::Program& p = start();
    ui::TfrmMainRML& w = *p.main();
    const std::string miz = archive("first.miz");
    const std::string other = archive("second.miz");
    // A different folder, so that a second archive wrongly taken over would show in FLastPath as
    // well as in mizPath.
    fs::create_directories(shell.tmp.file("elsewhere"));
    const std::string elsewhere = shell.tmp.file("elsewhere/third.miz");
    fs::copy_file(other, elsewhere);

    const auto shown = answerDialogWith(*p.reqMods(), [&] {
        // The menu's Open stays enabled during a run, and drops still arrive.
        FileDialogs::setNextFileName(QString::fromStdString(elsewhere));
        // These calls are nested in the first run, whose dropFiles() has not returned yet. Each
        // must come back without starting a run or opening a second dialog.
        w.mnuOpen->trigger();
        dropFiles(w, {elsewhere});
        // A drop without files must be harmless during a run too.
        dropFiles(w, {});
        EXPECT_EQ(w.state().mizPath, miz);
        EXPECT_EQ(w.state().FLastPath, folder + "/");
        EXPECT_EQ(w.statusText(), "Processing 'first.miz' ...");
        FileDialogs::setNextFileName(QString()); // the refused Open never asked
        QTest::mouseClick(p.reqMods()->btnSelectAll, Qt::LeftButton);
        QTest::mouseClick(p.reqMods()->btnRemoveSelected, Qt::LeftButton);
    });
    dropFiles(w, {miz});

    EXPECT_TRUE(*shown);
    EXPECT_EQ(logLines(w)[logLines(w).size() - 3], "Updated .miz file with modified 'mission' :)");
    // The refused archive still has its original mission, and no working folder was made beside
    // it.
    EXPECT_EQ(extractMember(elsewhere, "mission"), test::kEditorMission);
    EXPECT_FALSE(fs::exists(shell.tmp.file("elsewhere/tmp-rml-7z")));
    expectClosedUp(w);
}

TEST_F(WholeJob, DropTakesTheWholeOfALongNameAndIgnoresTheExtensionsCase)
{
    ui::Program& p = start();
    ui::TfrmMainRML& w = *p.main();
    std::string deep = folder;
    // Many short folder names, because file systems also limit the length of a single name. Each
    // pass adds 26 characters, so `deep` ends at 300 or more and the full name at 309 or more.
    while (deep.size() < 300)
        deep += "/a-rather-long-folder-name";
    fs::create_directories(deep);
    const std::string miz = archive("LOUD.MIZ");
    const std::string longName = deep + "/LOUD.MIZ";
    // Built under the short path and then moved, so that only the drop and the run have to cope
    // with the long one.
    fs::rename(miz, longName);
    ASSERT_GT(longName.size(), 259u);
    const auto shown = answerDialogWith(
        *p.reqMods(), [&] { QTest::mouseClick(p.reqMods()->btnDoNotChange, Qt::LeftButton); });

    dropFiles(w, {longName});

    EXPECT_TRUE(*shown);
    EXPECT_EQ(w.state().mizPath, longName);
    EXPECT_EQ(w.state().FLastPath, deep + "/");
    // Checked by hand instead of with expectClosedUp(), which expects the current directory to be
    // `folder`.
    EXPECT_EQ(fs::current_path(), fs::path(deep));
    EXPECT_FALSE(fs::exists(fs::path(deep) / "tmp-rml-7z"));
}

TEST_F(WholeJob, DuringARunTheWindowCannotBeClosed)
{
    ui::Program& p = start();
    ui::TfrmMainRML& w = *p.main();
    const std::string miz = archive("held.miz");
    // Starts false, so the test also fails if the answer never runs.
    bool stayed = false;
    const auto shown = answerDialogWith(*p.reqMods(), [&] {
        // The close box and Alt+F4 come as a close event, Exit through its item.
        w.close();
        w.mnuExit->trigger();
        stayed = w.isVisible();
        QTest::mouseClick(p.reqMods()->btnDoNotChange, Qt::LeftButton);
    });
    dropFiles(w, {miz});
    EXPECT_TRUE(*shown);
    EXPECT_TRUE(stayed);
    // Closing writes the settings file, so its absence shows that neither attempt got that far,
    // and that start-up doesn't create it either.
    EXPECT_FALSE(fs::exists(shell.settingsFile)) << "nothing written while the run held the window";
    // close() gives true only if the window accepted the event: once the run is over the same call
    // works and the settings are saved.
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(fs::exists(shell.settingsFile));
}

} // namespace
} // namespace zrml::test
