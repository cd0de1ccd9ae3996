/*
 * Drives the main window through button clicks and presenter calls, then checks the log list, the
 * status line, the message boxes and the saved log file. The fixture builds a new window and
 * selection dialog for each test, and tests prepare a run by writing straight into the window's
 * RunState. Message boxes are normally recorded instead of shown, and that record is shared by the
 * tests, so it is emptied before each one. Where a real modal box or dialog appears, the steps
 * that answer it are queued beforehand, because the call that shows it blocks.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "text/Paths.h"
#include "ui/qt/common/MessageBoxes.h"
#include "ui/qt/main/uMainRML.h"
#include "ui/qt/reqmods/uReqModList.h"

namespace zrml::ui {
namespace {

using test::TempDir;

std::vector<std::string> logLines(const TfrmMainRML& w)
{
    std::vector<std::string> lines;
    for (int i = 0; i < w.lstChanges->count(); ++i)
        lines.push_back(w.lstChanges->item(i)->text().toStdString());
    return lines;
}

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override { MessageBoxes::clearRecorded(); }
    TempDir tmp;
    // Declared before the window, which receives its address: members are built in this order and
    // destroyed in reverse, so the dialog outlives the window.
    TfrmReqMods dialog;
    TfrmMainRML window{&dialog};
};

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
        // With no archive chosen the log name is the bare ".log", which is resolved against the
        // current folder, so that folder has to be the temporary one.
        std::filesystem::current_path(dir.path());
        MessageBoxes::clearRecorded();
        window.clearLog();
        window.state().mizPath = c.archive.empty() ? std::string() : dir.file(c.archive);
        // logName is the name the window reports, logFile the path the test reads back. They
        // differ only without an archive: ".log" is reported, while the test opens it by its full
        // path.
        const std::string logName = c.archive.empty() ? ".log" : ChangeFileExt(dir.file(c.archive), ".log");
        const std::string logFile = c.archive.empty() ? dir.file(".log") : logName;
        test::writeBytes(logFile, std::string(4000, 'x')); // an older, longer log is replaced

        for (const std::string& line : c.lines)
            window.addLogLine(line);
        // Built from the same bytes that were passed to addLogLine, so "Straße"-like text must
        // arrive unchanged, each line must end in CR LF, and nothing may precede the first line.
        std::string expected;
        for (const std::string& line : c.lines)
            expected += line + "\r\n";
        const std::string message = "Log saved to '" + logName + "'.";
        for (int i = 0; i < c.saves; ++i) {
            QTest::mouseClick(window.btnSave, Qt::LeftButton);
            // A save adds its message and an empty line to the log before writing, so the file
            // holds its own confirmation. Saved twice, "first" is followed by message, empty line,
            // message, empty line.
            expected += message + "\r\n\r\n";
        }

        EXPECT_EQ(test::readBytes(logFile), expected);
        EXPECT_EQ(MessageBoxes::messages(), QStringList(c.saves, QString::fromStdString(message)));
        EXPECT_TRUE(MessageBoxes::errors().isEmpty());
        // After a save the last row, the empty line just added, is the current one.
        EXPECT_EQ(window.lstChanges->currentRow(), window.lstChanges->count() - 1);
    }
}

TEST_F(MainWindowTest, FailedSaveShowsTheErrorKeepsTheTwoLinesAndConfirmsNothing)
{
    // Tests run as root, so file rights do not stop a write: a folder stands in
    // the log's place, or the archive's "folder" is a file.
    std::filesystem::create_directory(tmp.file("folder.log"));
    test::writeBytes(tmp.file("plain"), "not a folder");
    for (const std::string& archive : {tmp.file("folder.miz"), tmp.file("plain") + "/inner.miz"}) {
        SCOPED_TRACE(archive);
        MessageBoxes::clearRecorded();
        window.clearLog();
        window.addLogLine("before");
        window.state().mizPath = archive;
        const std::string logName = ChangeFileExt(archive, ".log");

        // Called directly, the presenter lets the exception out. The button click further down
        // takes the same path through the guard, which turns the exception into an error box.
        EXPECT_THROW(window.presenter().btnSaveClick(), std::runtime_error);
        // The direct call has already added its two lines, so the log is reset before the click is
        // checked.
        window.clearLog();
        window.addLogLine("before");
        QTest::mouseClick(window.btnSave, Qt::LeftButton); // through the error guard

        // The two lines go into the log before the write is tried, so they remain when it fails.
        EXPECT_EQ(logLines(window),
                  (std::vector<std::string>{"before", "Log saved to '" + logName + "'.", ""}));
        ASSERT_EQ(MessageBoxes::errors().size(), 1);
        EXPECT_TRUE(MessageBoxes::errors().front().contains(QString::fromStdString(logName)))
            << MessageBoxes::errors().front().toStdString();
        EXPECT_TRUE(MessageBoxes::messages().isEmpty());
    }
}

TEST_F(MainWindowTest, ClearEmptiesTheRunsListsAndLeavesStatusAndPaths)
{
    // A reference to the window's own state, so the checks after the click see what Clear did to
    // it.
    RunState& s = window.state();
    s.slMission.addLine("mission = {");
    s.slRmlLineIndex = {"3", "4"};
    s.backupPath = "/m/a.20240101_120000";
    s.mizPath = "/m/a.miz";
    s.FLastPath = "/m/";
    s.missionFile = "mission";
    s.workDir = "/m/tmp-rml-7z/";
    window.presenter().addModItem("A-4E-C");
    window.addLogLine("line");
    window.presenter().setStatusText("Processing 'a.miz' ... done");

    QTest::mouseClick(window.btnClear, Qt::LeftButton);

    EXPECT_TRUE(s.slMission.empty());
    EXPECT_EQ(window.logLineCount(), 0);
    EXPECT_TRUE(s.slRmlLineIndex.empty());
    EXPECT_EQ(dialog.model().count(), 0);
    // Of the paths set above only the backup path is reset. As mizPath stays, a later save would
    // still go to /m/a.log.
    EXPECT_EQ(s.backupPath, "");
    EXPECT_EQ(s.mizPath, "/m/a.miz");
    EXPECT_EQ(s.FLastPath, "/m/");
    EXPECT_EQ(s.missionFile, "mission");
    EXPECT_EQ(s.workDir, "/m/tmp-rml-7z/");
    EXPECT_EQ(window.statusText(), "Processing 'a.miz' ... done");
}

TEST_F(MainWindowTest, CreditLineIsAsWideAsItsTextAtTheRight)
{
    for (const int width : {485, 900}) {
        window.resize(width, 440);
        window.show();
        QCoreApplication::processEvents();
        SCOPED_TRACE(width);
        EXPECT_EQ(window.lblTarvosk->width(), window.lblTarvosk->sizeHint().width());
        // QRect::right() is left + width - 1, so 1 is added to get the true edge, which must lie 8
        // pixels inside the panel at both widths.
        EXPECT_EQ(window.lblTarvosk->geometry().right() + 1, window.pnlSpecialControls->width() - 8);
    }
}

TEST_F(MainWindowTest, StatusLineKeepsItsTextThroughStatusTips)
{
    window.show();
    window.presenter().setStatusText("Processing 'Müde.miz' ...");
    // QMainWindow answers a status tip by showing it in the status bar, and an empty tip removes
    // it again. Neither may replace the run's text.
    QStatusTipEvent tip(QStringLiteral("Leave this utility"));
    QCoreApplication::sendEvent(&window, &tip);
    QStatusTipEvent noTip{QString()};
    QCoreApplication::sendEvent(&window, &noTip);
    EXPECT_EQ(window.statusText(), "Processing 'Müde.miz' ...");
}

// A mission's name is never read as markup: the status line and the boxes
// show it as it is; only the version table is laid out as a table.
TEST_F(MainWindowTest, TextsAreShownAsPlainText)
{
    const std::string name = "Processing 'x<b>bold.miz' ...";
    window.presenter().setStatusText(name);
    // Found by object name, so renaming the label breaks this lookup.
    const auto* status = window.barStatus->findChild<QLabel*>(QStringLiteral("lblStatusText"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    EXPECT_EQ(status->text().toStdString(), name);

    // Turns recording off so that real boxes open and their text format can be read.
    MessageBoxes::setTestMode(false);
    std::vector<std::pair<QString, Qt::TextFormat>> shown;
    const auto answer = [&] {
        // Must be queued before each box is opened: the timer fires inside that box's own event
        // loop, notes its text and format, and accepts it so that the blocked call returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            shown.emplace_back(box->text(), box->textFormat());
            box->accept();
        });
    };
    answer();
    window.showMessage(name);
    answer();
    window.showErrorBox(name);
    answer();
    window.showTable({{"Executable:", "x<b>bold.miz", false, "\t"}});
    // The mode is shared by the tests, so it is switched back before the checks; a failing
    // assertion could otherwise leave it off.
    MessageBoxes::setTestMode(true);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], std::pair(QString::fromStdString(name), Qt::PlainText));
    EXPECT_EQ(shown[1], std::pair(QString::fromStdString(name), Qt::PlainText));
    EXPECT_EQ(shown[2].second, Qt::RichText);
    // The table is rich text, so its cells have to be escaped: "<b>" must appear as "&lt;b&gt;" in
    // the source of the box.
    EXPECT_TRUE(shown[2].first.contains("x&lt;b&gt;bold.miz")) << shown[2].first.toStdString();
}

TEST_F(MainWindowTest, LogIsMonospacedMultiSelectAndTakesLinesAsTheyAre)
{
    EXPECT_TRUE(QFontInfo(window.lstChanges->font()).fixedPitch());
    EXPECT_EQ(window.lstChanges->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The free function AddLogLine reaches the window through this global pointer. It is reset
    // afterwards because the window is destroyed with the fixture.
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
        window.presenter().setControlEnabled(c.control, false);
        int disabled = 0;
        // Counting over all four widgets shows that the switch turned off its own widget and no
        // other. Each pass enables its control again, so the next count starts from zero.
        for (const Case& other : cases)
            disabled += other.enabled() ? 0 : 1;
        EXPECT_FALSE(c.enabled());
        EXPECT_EQ(disabled, 1);
        window.presenter().setControlEnabled(c.control, true);
        EXPECT_TRUE(c.enabled());
    }
}

TEST_F(MainWindowTest, SelectionDialogIsReachedThroughTheHost)
{
    // Uses the presenter through the RunHost interface alone, so this covers the calls by which a
    // run fills, shows and reads the dialog.
    RunHost& host = window.presenter();
    host.addModItem("A-4E-C");
    host.addModItem("Hercules");
    // Queued first because showModDialog() blocks until a button closes the dialog.
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(dialog.btnSelectAll, Qt::LeftButton);
        QTest::mouseClick(dialog.btnRemoveSelected, Qt::LeftButton);
    });
    EXPECT_EQ(host.showModDialog(), mrOk);
    // The items and their checks outlive the closed dialog until clearModItems() is called, which
    // lets a run read the choice afterwards.
    ASSERT_EQ(host.modItemCount(), 2);
    EXPECT_TRUE(host.modItemChecked(0));
    EXPECT_TRUE(host.modItemChecked(1));
    host.clearModItems();
    EXPECT_EQ(host.modItemCount(), 0);
}

} // namespace
} // namespace zrml::ui
