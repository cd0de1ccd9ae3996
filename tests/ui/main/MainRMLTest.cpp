/*
 * Drives the main window and its selection dialog inside the test process, by real button clicks,
 * direct calls and the host interface that a run uses. What the window did is read back from its
 * log list, its run state, the files it wrote and the message boxes, which are recorded instead of
 * shown. That record outlives a single window, so it has to be cleared before each check that
 * counts boxes. Calls that block in a modal dialog need their answer queued beforehand.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFontInfo>
#include <QListWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/RegFile.h"
#include "run/EngineSetting.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipFixture.h"
#include "text/Paths.h"
#include "ui/common/MessageBoxes.h"
#include "ui/main/uMainRML.h"
#include "ui/reqmods/uReqModList.h"

namespace zrml::ui {
namespace {

using test::TempDir;

// Copies the log out as UTF-8 strings, top line first, so that a test can compare the whole log at
// once, blank lines included.
std::vector<std::string> logLines(const TfrmMainRML& w)
{
    std::vector<std::string> lines;
    for (int i = 0; i < w.lstChanges->count(); ++i)
        lines.push_back(w.lstChanges->item(i)->text().toStdString());
    return lines;
}

class MainWindowTest : public testing::Test {
protected:
    // The recorded boxes are static and would otherwise carry over from the test before.
    void SetUp() override { MessageBoxes::clearRecorded(); }
    TempDir tmp;
    // The window is built with a pointer to the dialog, so the dialog must be declared first; it
    // is then also destroyed last of the two.
    TfrmReqMods dialog;
    TfrmMainRML window{&dialog};
};

TEST_F(MainWindowTest, TheBuiltInEngineKeyLetsTheWindowRunWithoutAnySevenZip)
{
    // No 7-Zip on this machine: the search names the key, unless it is set,
    // and with it set a run reads the archive without 7-Zip.
    const std::string reg = tmp.file("registry.reg");
    // The registry file holds its header and no key, so the search for 7-Zip finds nothing,
    // whatever is installed on the machine.
    test::writeBytes(reg, "Windows Registry Editor Version 5.00\r\n");
    const struct {
        const char* settings;
        bool builtIn;
    } cases[] = {{"", false}, {"[ENGINE]\r\nBuiltIn=0\r\n", false}, {"[engine]\r\nbuiltin = 1\r\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        TfrmReqMods mods;
        // Each case needs a new window, because the start-up lines are compared as the complete
        // log.
        TfrmMainRML w{&mods};
        const std::string ini = tmp.file("zorvelt-rml.ini");
        test::writeBytes(ini, c.settings);
        // The settings file and the registry opener have to be in place before FormCreate, as the
        // log is compared right after it.
        w.setSettingsFile(ini);
        w.setRegistryOpener([reg] { return platform::openRegistryFile(reg); });
        w.FormCreate();
        const std::vector<std::string> hinted = {"Searching a 7-Zip installation ...",
                                                 "Error: HKLM\\SOFTWARE\\7-Zip not found :(",
                                                 missing7ZipHint(ini), ""};
        const std::vector<std::string> plain = {"Searching a 7-Zip installation ...",
                                                "Error: HKLM\\SOFTWARE\\7-Zip not found :(", ""};
        EXPECT_EQ(logLines(w), c.builtIn ? plain : hinted);

        const std::string archive = tmp.file("plain.miz");
        // The three rounds share one temporary folder, so the archive of the round before is
        // removed first.
        std::filesystem::remove(archive);
        test::writeBytes(archive,
                         test::zipBytes(test::archiveOf({test::member("mission", "mission = {}\n")})));
        w.state().mizPath = archive;
        w.state().FLastPath = tmp.str() + test::kSep;
        w.ProcessMission(archive);
        const auto lines = logLines(w);
        // The member has one line, so this log line proves that the archive was really read.
        // Comparing with builtIn also demands that the line is absent in the two cases without the
        // key.
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "Lines read   : 1") != lines.end(), c.builtIn);
    }
}

TEST_F(MainWindowTest, SaveLogWritesEveryLineInTheCodePageWithCrLfAndNoMark)
{
    struct Case {
        const char* name;
        std::string archive; // empty: no archive chosen yet
        std::vector<std::string> lines;
        int saves;
    };
    const std::vector<Case> cases = {
        {"header lines, non-ASCII kept",
         "Straße Ωmega.miz",
         {"Zorvelt RML     : 2.1", "", "Üser : pilot"},
         1},
        {"empty log", "empty.miz", {}, 1},
        {"saved twice", "twice.miz", {"first"}, 2},
        {"no archive chosen: \".log\" in the current folder", "", {"x"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        test::CwdGuard cwd;
        // With no archive chosen the log name is the bare \".log\", which resolves against the
        // current folder; this keeps it inside the temporary one.
        std::filesystem::current_path(dir.path());
        MessageBoxes::clearRecorded();
        window.clearLog();
        window.state().mizPath = c.archive.empty() ? std::string() : dir.file(c.archive);
        const std::string logName = c.archive.empty() ? ".log" : ChangeFileExt(dir.file(c.archive), ".log");
        // The message quotes the name as the window uses it, while the test reads the file by its
        // full path. The two differ only when no archive is chosen.
        const std::string logFile = c.archive.empty() ? dir.file(".log") : logName;
        test::writeBytes(logFile, std::string(4000, 'x')); // an older, longer log is replaced

        for (const std::string& line : c.lines)
            window.addLogLine(line);
        std::string expected;
        for (const std::string& line : c.lines)
            expected += line + "\r\n";
        const std::string message = "Log saved to '" + logName + "'.";
        for (int i = 0; i < c.saves; ++i) {
            QTest::mouseClick(window.btnSave, Qt::LeftButton);
            // Each save logs its confirmation and a blank line before it writes, so the file
            // contains its own message. Saved twice, the log \"first\" gives that line, then
            // message and blank line two times, since the second save writes the first one's lines
            // again.
            expected += message + "\r\n\r\n";
        }

        // The comparison is exact, so a byte order mark in front or a rest of the 4000 old bytes
        // would fail it.
        EXPECT_EQ(test::readBytes(logFile), expected);
        EXPECT_EQ(MessageBoxes::messages(), QStringList(c.saves, QString::fromStdString(message)));
        EXPECT_TRUE(MessageBoxes::errors().isEmpty());
        // The newest line is the current row, which holds only if the log moves its selection
        // along as lines are added.
        EXPECT_EQ(window.lstChanges->currentRow(), window.lstChanges->count() - 1);
    }
}

TEST_F(MainWindowTest, FailedSaveShowsTheErrorKeepsTheTwoLinesAndConfirmsNothing)
{
    // Tests run as root, so file rights do not stop a write: a folder stands in
    // the log's place, or the archive's "folder" is a file.
    std::filesystem::create_directory(tmp.file("folder.log"));
    test::writeBytes(tmp.file("plain"), "not a folder");
    // The first name leads to folder.log, which is a directory; the second to plain/inner.log,
    // whose parent is a regular file. Neither can be opened for writing, whatever the user's
    // rights.
    for (const std::string& archive : {tmp.file("folder.miz"), tmp.file("plain") + "/inner.miz"}) {
        SCOPED_TRACE(archive);
        MessageBoxes::clearRecorded();
        window.clearLog();
        window.addLogLine("before");
        window.state().mizPath = archive;
        const std::string logName = ChangeFileExt(archive, ".log");

        // Called directly, the handler lets the exception out. The click further down takes the
        // same failure through the guard, which turns it into an error box.
        EXPECT_THROW(window.btnSaveClick(), std::runtime_error);
        // The log starts afresh so that lines from the direct call do not mix with those of the
        // click.
        window.clearLog();
        window.addLogLine("before");
        QTest::mouseClick(window.btnSave, Qt::LeftButton); // through the error guard

        // The confirmation lines are already in the log when the write fails, and they are not
        // taken back.
        EXPECT_EQ(logLines(window),
                  (std::vector<std::string>{"before", "Log saved to '" + logName + "'.", ""}));
        // The boxes were not cleared between the two attempts, so a count of one also shows that
        // the direct call recorded none. The assertion stops the test before front() could be
        // called on an empty list.
        ASSERT_EQ(MessageBoxes::errors().size(), 1);
        EXPECT_TRUE(MessageBoxes::errors().front().contains(QString::fromStdString(logName)))
            << MessageBoxes::errors().front().toStdString();
        EXPECT_TRUE(MessageBoxes::messages().isEmpty());
    }
}

TEST_F(MainWindowTest, ClearEmptiesTheRunsListsAndLeavesStatusAndPaths)
{
    // This is a reference to the window's own state, so the checks after the click see what the
    // click changed.
    RunState& s = window.state();
    s.slMission.addLine("mission = {");
    s.slRmlLineIndex = {"3", "4"};
    s.backupPath = "/m/a.20240101_120000";
    s.mizPath = "/m/a.miz";
    s.FLastPath = "/m/";
    s.missionFile = "mission";
    s.workDir = "/m/tmp-rml-7z/";
    window.addModItem("A-4E-C");
    window.addLogLine("line");
    window.setStatusText("Processing 'a.miz' ... done");

    QTest::mouseClick(window.btnClear, Qt::LeftButton);

    EXPECT_TRUE(s.slMission.empty());
    EXPECT_EQ(window.logLineCount(), 0);
    EXPECT_TRUE(s.slRmlLineIndex.empty());
    EXPECT_EQ(dialog.count(), 0);
    // The backup path belongs to the finished run and goes, while the paths that name the archive
    // and its folders stay for the next one.
    EXPECT_EQ(s.backupPath, "");
    EXPECT_EQ(s.mizPath, "/m/a.miz");
    EXPECT_EQ(s.FLastPath, "/m/");
    EXPECT_EQ(s.missionFile, "mission");
    EXPECT_EQ(s.workDir, "/m/tmp-rml-7z/");
    EXPECT_EQ(window.statusText(), "Processing 'a.miz' ... done");
}

TEST_F(MainWindowTest, StatusLineKeepsItsTextThroughStatusTips)
{
    window.show();
    window.setStatusText("Processing 'Müde.miz' ...");
    // Qt sends a tip when the mouse enters a menu item and an empty one when it leaves. Either
    // could replace or wipe the status text, so both are sent, and sendEvent delivers them before
    // it returns.
    QStatusTipEvent tip(QStringLiteral("Leave this utility"));
    QCoreApplication::sendEvent(&window, &tip);
    QStatusTipEvent noTip{QString()};
    QCoreApplication::sendEvent(&window, &noTip);
    EXPECT_EQ(window.statusText(), "Processing 'Müde.miz' ...");
}

TEST_F(MainWindowTest, LogIsMonospacedMultiSelectAndTakesLinesAsTheyAre)
{
    // QFontInfo tells about the font really in use, not the one asked for.
    EXPECT_TRUE(QFontInfo(window.lstChanges->font()).fixedPitch());
    EXPECT_EQ(window.lstChanges->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The free function AddLogLine finds its window through this global pointer, which is reset
    // afterwards because the window dies with the test.
    frmMainRML = &window;
    AddLogLine("  Name    : Ä-4E-C");
    AddLogLine("");
    frmMainRML = nullptr;
    EXPECT_EQ(logLines(window), (std::vector<std::string>{"  Name    : Ä-4E-C", ""}));
}

TEST_F(MainWindowTest, RunControlsSwitchTheirWidgets)
{
    struct Case {
        RunControl control;
        std::function<bool()> enabled;
    };
    const std::vector<Case> cases = {
        {RunControl::Exit, [&] { return window.mnuExit->isEnabled(); }},
        {RunControl::Open, [&] { return window.btnOpen->isEnabled(); }},
        {RunControl::Clear, [&] { return window.btnClear->isEnabled(); }},
        {RunControl::Save, [&] { return window.btnSave->isEnabled(); }},
    };
    for (const Case& c : cases) {
        window.setControlEnabled(c.control, false);
        int disabled = 0;
        // Counting over all four controls catches a switch that disables a second widget as well;
        // the check on c itself catches one that disables the wrong widget.
        for (const Case& other : cases)
            disabled += other.enabled() ? 0 : 1;
        EXPECT_FALSE(c.enabled());
        EXPECT_EQ(disabled, 1);
        // Without switching it back on, the next round would count two disabled widgets.
        window.setControlEnabled(c.control, true);
        EXPECT_TRUE(c.enabled());
    }
}

TEST_F(MainWindowTest, SelectionDialogIsReachedThroughTheHost)
{
    RunHost& host = window;
    host.addModItem("A-4E-C");
    host.addModItem("Hercules");
    // showModDialog blocks in its own event loop, so the answer is queued first and runs inside
    // that loop. Queued after the call, it would never be reached.
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(dialog.btnSelectAll, Qt::LeftButton);
        QTest::mouseClick(dialog.btnRemoveSelected, Qt::LeftButton);
    });
    EXPECT_EQ(host.showModDialog(), mrOk);
    // The items and their check marks must outlast the closed dialog, since the run reads them
    // afterwards through the host.
    ASSERT_EQ(host.modItemCount(), 2);
    EXPECT_TRUE(host.modItemChecked(0));
    EXPECT_TRUE(host.modItemChecked(1));
    host.clearModItems();
    EXPECT_EQ(host.modItemCount(), 0);
}

} // namespace
} // namespace zrml::ui
