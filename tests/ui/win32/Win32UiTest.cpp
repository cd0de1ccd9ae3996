// The Windows desktop program through its real windows: archives go through
// the real Windows 7-Zip found through the registry, the selection dialog and
// the About and Instructions windows run their own modal loops and are
// answered with real messages, keys and drops arrive as the shell and the
// keyboard send them. Message boxes and the open dialog answer through their
// seams.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <filesystem>

#include "desktop/HelpText.h"
#include "mission/RmlScan.h"
#include "settings/IniFile.h"
#include "tests/ui/win32/Win32UiSupport.h"
#include "text/Paths.h"
#include "ui/win32/Dialogs.h"
#include "ui/win32/SpeedButton.h"
#include "ui/win32/resource.h"
#include "ui/win32/uAboutRML.h"
#include "ui/win32/uInstrRML.h"
#include "ui/win32/uReqModList.h"

namespace zrml::test {
namespace {

namespace fs = std::filesystem;
using win32ui::FileDialogs;
using win32ui::MessageBoxes;

// Compared byte for byte after a run, to show that a member other than the mission comes through
// the repacking unchanged.
const std::string kDictionary = "dictionary = {}\n";
// Two slashes and 65 dashes make 67 characters, the same length as the dashes that the log puts
// under its list heading.
const std::string kRule = "//" + std::string(65, '-');

bool enabled(HWND control)
{
    return IsWindowEnabled(control) != FALSE;
}

// Gives each test a program with its own settings and a "missions" folder under the fixture's
// temporary folder. The program is not started here, so a test can write files or settings first
// and then call shell.start().
class Win32Ui : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(folder); }

    // The tests that build archives or run a job need the real 7-Zip.
    bool have7Zip() const { return !sevenZipProgram().empty(); }

    std::string archive(const std::string& name, const std::string& mission = kEditorMission)
    {
        return buildArchive(folder, name, {{"l10n/DEFAULT/dictionary", kDictionary}, {"mission", mission}});
    }

    // The header block and lines 7 to 10 as the run writes them for an archive in `folder`.
    std::vector<std::string> header(const std::string& name, int linesRead) const
    {
        // Ten lines, which the tests compare with the start of the log. The user line is put
        // together from the account and computer at run time, so the comparison holds on whichever
        // machine runs it.
        return {kRule,
                "Program: TEST_WIN32UI.EXE - DCS: Zorvelt",
                "Version: " ZRML_PROJECT_VERSION,
                "User:    " + userAtComputer(),
                kRule,
                "",
                "Mission file : '" + name + "'",
                "Lines read   : " + std::to_string(linesRead),
                "Save path    : '" + folder + "\\'",
                "Working dir  : '" + folder + "\\tmp-rml-7z'"};
    }

    // What a finished run leaves in the window and on disk, whatever it did.
    void expectClosedUp(win32ui::TfrmMainRML& w)
    {
        EXPECT_TRUE(enabled(w.btnOpen));
        EXPECT_TRUE(enabled(w.btnSave));
        EXPECT_TRUE(enabled(w.btnClear));
        EXPECT_TRUE(w.menuItemEnabled(IDM_EXIT));
        // The caret sits on the last line, which keeps the end of the log in view: 23 lines give
        // index 22.
        EXPECT_EQ(SendMessageA(w.lstChanges, LB_GETCARETINDEX, 0, 0), w.logLineCount() - 1);
        // A run leaves the process in the archive's folder; the fixture's CwdGuard is what undoes
        // this after the test.
        EXPECT_EQ(fs::current_path(), fs::path(folder));
        EXPECT_FALSE(fs::exists(fs::path(folder) / "tmp-rml-7z"));
        EXPECT_FALSE(win32ui::busyCursor());
        EXPECT_FALSE(w.state().runActive);
    }

    std::vector<fs::path> backups() const
    {
        std::vector<fs::path> found;
        // Backups are recognised by what they are not, so no extension has to be assumed: regular
        // files that are neither ".miz" nor ".log". The comparison is case-sensitive, so an
        // archive named ".MIZ" would be counted as a backup.
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() != ".miz" && e.path().extension() != ".log" && e.is_regular_file())
                found.push_back(e.path());
        return found;
    }

    // Must stay before `folder`, whose initialiser uses its temporary folder.
    Win32Fixture shell;
    std::string folder = shell.tmp.file("missions");
};

TEST_F(Win32Ui, StartUpLogsTheSearchAndOpensAtTheDesignPlace)
{
    if (!have7Zip())
        GTEST_SKIP() << "the Windows 7-Zip is not unpacked (ZRML_7ZIP)";
    win32ui::Program& p = shell.start();
    win32ui::TfrmMainRML& w = *p.main();
    const auto log = w.logLines();
    // Four lines are expected but just the first two are compared. The size is asserted first
    // because the lines after it index into the log.
    ASSERT_EQ(log.size(), 4u) << testing::PrintToString(log);
    EXPECT_EQ(log[0], "Searching a 7-Zip installation ...");
    // The path is logged with its double quotes, inside the single quotes of the message.
    EXPECT_EQ(log[1], "Found 7-Zip exe: '\"" + sevenZipProgram() + "\"' :)");
    EXPECT_EQ(win32ui::windowText(w.Handle), "Zorvelt for DCS World");
    EXPECT_EQ(win32ui::outerLeft(w.Handle), 229);
    EXPECT_EQ(win32ui::outerTop(w.Handle), 107);
    RECT client;
    GetClientRect(w.Handle, &client);
    // The design's client area, unless the outer minimum (made for a wider
    // frame than this platform draws) asks for more.
    const int frame = win32ui::outerWidth(w.Handle) - client.right;
    // The minimum outer width is 501, so the client area gets what the frame leaves of it: a frame
    // of 16 pixels gives max(485, 485) = 485, one of 6 gives max(485, 495) = 495.
    EXPECT_EQ(client.right, std::max(485, 501 - frame));
    EXPECT_EQ(client.bottom, 414);
    EXPECT_EQ(w.state().FLastPath, "D:\\");
    EXPECT_EQ(w.statusText(), "");
    // The log's font and line height, and the hidden Info item.
    EXPECT_EQ(SendMessageA(w.lstChanges, LB_GETITEMHEIGHT, 0, 0) >= 14, true);
    // GetMenuState gives -1 for an item that is not in the menu, which tells a missing item from a
    // disabled one.
    EXPECT_EQ(GetMenuState(w.mnuMain, IDM_INFO, MF_BYCOMMAND), UINT(-1));
    EXPECT_TRUE(MessageBoxes::errors().empty());
}

TEST_F(Win32Ui, DroppedArchiveIsNeutralisedBackedUpAndLoggedLineByLine)
{
    if (!have7Zip())
        GTEST_SKIP() << "the Windows 7-Zip is not unpacked (ZRML_7ZIP)";
    win32ui::Program& p = shell.start();
    win32ui::TfrmMainRML& w = *p.main();
    w.presenter().setStatusText("before the run");
    const std::string miz = archive("my_test_mission.miz");
    // Read before the drop, since the run rewrites the archive in place; the backup is compared
    // with these bytes.
    const std::string original = readBytes(miz);
    bool disabledDuringRun = false;
    std::string statusDuringRun;
    bool busyDuringRun = false;
    // Held by a pointer so that it can be ended before `again` is armed on the same dialog. With
    // both alive, each would answer the second showing.
    auto answer = std::make_unique<ModalAnswer>(*p.reqMods(), [&] {
        // The values are taken while the dialog is up and checked after the run. The Open menu
        // item is the exception that stays enabled, although the main window itself is disabled
        // under the modal dialog.
        disabledDuringRun = !enabled(w.btnOpen) && !enabled(w.btnSave) && !enabled(w.btnClear) &&
                            !w.menuItemEnabled(IDM_EXIT) && w.menuItemEnabled(IDM_OPEN) && !enabled(w.Handle);
        statusDuringRun = w.statusText();
        busyDuringRun = win32ui::busyCursor();
        EXPECT_EQ(p.reqMods()->model().count(), 2);
        EXPECT_EQ(p.reqMods()->itemText(1), "Bronco-OV-10A");
        // Disabled on the first showing and enabled by the first tick; the second showing further
        // down starts differently.
        EXPECT_FALSE(enabled(p.reqMods()->btnRemoveSelected));
        clickCheckBox(*p.reqMods(), 1);
        EXPECT_TRUE(enabled(p.reqMods()->btnRemoveSelected));
        click(p.reqMods()->btnRemoveSelected);
    });

    // Returns when the whole run is over: the pump handles the drop, the run opens the dialog, and
    // the answer's timer ticks inside the dialog's loop. What follows therefore sees the finished
    // state.
    dropFiles(w, {miz});

    EXPECT_EQ(answer->shows(), 1);
    answer.reset();
    EXPECT_TRUE(disabledDuringRun);
    EXPECT_EQ(statusDuringRun, "Processing 'my_test_mission.miz' ...");
    EXPECT_TRUE(busyDuringRun);
    std::vector<std::string> expected = header("my_test_mission.miz", 9);
    // Neutralising overwrites the two characters [" with --, which turns the entry into a Lua
    // comment without changing its length: ["Bronco-OV-10A"] becomes --Bronco-OV-10A"]. The log
    // shows the line after that change.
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
    EXPECT_EQ(w.logLines(), expected);
    EXPECT_EQ(w.statusText(), "Processing 'my_test_mission.miz' ... done");
    EXPECT_EQ(w.state().mizPath, miz);
    EXPECT_EQ(w.state().FLastPath, folder + "\\");
    expectClosedUp(w);

    const auto mission = extractMember(miz, "mission");
    ASSERT_TRUE(mission);
    // The indent of eight spaces and the CRLF line end survive the change; the entry that was not
    // ticked, checked next, keeps its brackets.
    EXPECT_NE(mission->find("        --Bronco-OV-10A\"] = \"Bronco-OV-10A\",\r\n"), std::string::npos);
    EXPECT_NE(mission->find("        [\"A-4E-C\"] = \"A-4E-C\",\r\n"), std::string::npos);
    EXPECT_EQ(extractMember(miz, "l10n/DEFAULT/dictionary"), kDictionary);
    // Asserted, because backups()[0] is read right after it.
    ASSERT_EQ(backups().size(), 1u);
    EXPECT_EQ(backups()[0].string(), w.state().backupPath);
    EXPECT_EQ(backups()[0].stem(), "my_test_mission");
    EXPECT_EQ(readBytes(backups()[0]), original);
    EXPECT_TRUE(MessageBoxes::errors().empty());

    // The next show starts with the button as the dialog last closed: enabled.
    bool staleEnabled = false;
    // Nothing is ticked in this showing, so the enabled state can only come from the one before.
    ModalAnswer again(*p.reqMods(), [&] {
        staleEnabled = enabled(p.reqMods()->btnRemoveSelected);
        click(p.reqMods()->btnRemoveSelected); // nothing checked: changes nothing
    });
    dropFiles(w, {archive("second.miz")});
    EXPECT_EQ(again.shows(), 1);
    EXPECT_TRUE(staleEnabled);
    const auto log = w.logLines();
    ASSERT_GE(log.size(), 3u);
    // Two empty lines close the log of a run, so its outcome stands third from the end.
    EXPECT_EQ(log[log.size() - 3], "No changes made.");
}

TEST_F(Win32Ui, OpenSelectAllAndDoNotChangeThroughTheMenuAndButtons)
{
    if (!have7Zip())
        GTEST_SKIP() << "the Windows 7-Zip is not unpacked (ZRML_7ZIP)";
    win32ui::Program& p = shell.start();
    win32ui::TfrmMainRML& w = *p.main();
    const std::string miz = archive("Opened Mission.miz");
    const std::string original = readBytes(miz);

    // Do Not Change: the list goes empty, the archive stays, no backup.
    {
        // The block ends this answer before the next one is armed on the same dialog.
        ModalAnswer answer(*p.reqMods(), [&] {
            // A second archive while the run holds the first is refused.
            dropFiles(w, {folder + "\\other.miz"});
            // The drop inside the answer is pumped within the dialog's loop, while the first run
            // is still on the stack. "other.miz" does not exist either, so the unchanged path
            // shows that the drop was turned away and not merely failed later.
            EXPECT_EQ(w.state().mizPath, miz);
            click(p.reqMods()->btnSelectAll);
            EXPECT_TRUE(p.reqMods()->model().checked(0) && p.reqMods()->model().checked(1));
            click(p.reqMods()->btnDoNotChange);
        });
        // Set before the command, because the open dialog asks its seam for the name while the
        // command is being handled.
        FileDialogs::setNextFileName(miz);
        menuCommand(w, IDM_OPEN);
        EXPECT_EQ(answer.shows(), 1);
    }
    EXPECT_EQ(FileDialogs::lastTitle(), "Open a 'mission' file");
    // The length is given because the filter contains NULs and a string built from the bare
    // literal would stop at the first: 17 + 1, 5 + 1, 14 + 1 and 3 + 1 make 43.
    EXPECT_EQ(FileDialogs::lastFilter(), std::string("DCSW mission file\0*.miz\0any other file\0*.*\0", 43));
    EXPECT_EQ(p.reqMods()->model().count(), 0);
    EXPECT_EQ(readBytes(miz), original);
    EXPECT_TRUE(backups().empty());
    auto log = w.logLines();
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 10), header("Opened Mission.miz", 9));
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"No changes made.", "", ""}));
    expectClosedUp(w);

    // Select All and Remove Selected through the Open speed button.
    {
        // The first run left the archive unchanged, so the same file offers both entries again.
        ModalAnswer answer(*p.reqMods(), [&] {
            click(p.reqMods()->btnSelectAll);
            click(p.reqMods()->btnRemoveSelected);
        });
        FileDialogs::setNextFileName(miz);
        click(w.btnOpen);
        EXPECT_EQ(answer.shows(), 1);
    }
    const auto mission = extractMember(miz, "mission");
    ASSERT_TRUE(mission);
    EXPECT_NE(mission->find("        --A-4E-C\"] = \"A-4E-C\",\r\n"), std::string::npos);
    EXPECT_NE(mission->find("        --Bronco-OV-10A\"] = \"Bronco-OV-10A\",\r\n"), std::string::npos);
    // One in total: the run that changed nothing made none.
    EXPECT_EQ(backups().size(), 1u);
    log = w.logLines();
    EXPECT_EQ(log[log.size() - 3], "Updated .miz file with modified 'mission' :)");

    // A cancelled dialog changes nothing.
    const auto before = w.logLines();
    FileDialogs::setNextFileName("");
    click(w.btnOpen);
    EXPECT_EQ(w.logLines(), before);
}

TEST_F(Win32Ui, EveryRealArchiveWithEntriesLosesThemThroughTheWindow)
{
    if (!have7Zip())
        GTEST_SKIP() << "the Windows 7-Zip is not unpacked (ZRML_7ZIP)";
    const auto archives = fixtureArchives();
    if (archives.empty())
        GTEST_SKIP() << "no real missions: ZRML_FIXTURES is not set or its folder is absent";
    win32ui::Program& p = shell.start();
    win32ui::TfrmMainRML& w = *p.main();
    int withEntries = 0;
    for (const fs::path& real : archives) {
        SCOPED_TRACE(real.filename().string());
        const auto member = extractMember(real.string(), "mission");
        // Archives without a mission member or without active entries are passed over, since this
        // test is about entries that can be removed.
        if (!member)
            continue;
        MissionText before;
        before.loadFromBytes(*member);
        const auto entries = rml::activeEntries(before);
        if (entries.empty())
            continue;
        ++withEntries;
        const std::string miz = (fs::path(folder) / real.filename()).string();
        // The run works on a copy, so the real archive is not changed.
        fs::copy_file(real, miz, fs::copy_options::overwrite_existing);
        // A copy can inherit the read-only attribute of its source, and the run has to replace the
        // file.
        fs::permissions(miz, fs::perms::owner_write, fs::perm_options::add);

        ModalAnswer answer(*p.reqMods(), [&] {
            // The dialog must list as many entries as the scanner finds in the same bytes without
            // any window.
            EXPECT_EQ(p.reqMods()->model().count(), int(entries.size()));
            click(p.reqMods()->btnSelectAll);
            click(p.reqMods()->btnRemoveSelected);
        });
        dropFiles(w, {miz});
        EXPECT_EQ(answer.shows(), 1);
        const auto log = w.logLines();
        const auto head = header(real.filename().string(), int(before.count()));
        // Guards the iterator arithmetic below, which needs the header and three closing lines.
        ASSERT_GE(log.size(), head.size() + 3);
        // The same window takes one archive after another, yet the log begins with the new header
        // each time: a run starts with an emptied log.
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + long(head.size())), head);
        EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
                  (std::vector<std::string>{"Updated .miz file with modified 'mission' :)", "", ""}));
        expectClosedUp(w);
        const auto after = extractMember(miz, "mission");
        ASSERT_TRUE(after);
        MissionText changed;
        changed.loadFromBytes(*after);
        // The rewritten mission is scanned afresh, so the check does not depend on how the removed
        // entries are marked.
        EXPECT_TRUE(rml::activeEntries(changed).empty());
    }
    // Without this the test would pass when each archive had been skipped.
    EXPECT_GT(withEntries, 0);
}

// Every menu item with a hint shows it beside the item while it is
// highlighted, and the tip goes with the menu.
TEST_F(Win32Ui, MenuItemsShowTheirHints)
{
    win32ui::TfrmMainRML& w = *shell.start().main();
    const struct {
        int id;
        // Position of the drop-down in the menu bar, for GetSubMenu.
        int menu;
        const char* hint;
    } cases[] = {
        {IDM_OPEN, 0, "Open a DCS mission file (.miz)"},
        {IDM_SAVELOG, 0, "Save log to file"},
        {IDM_CLEAR, 0, "Clear all"},
        {IDM_INSTRUCTIONS, 1, "How to use this utility"},
        {IDM_ABOUT, 1, "Version info"},
        {IDM_EXIT, 1, "Leave this utility"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        // The message Windows sends as the highlight moves: the item's id in the low word, its
        // flags in the high word and the menu it belongs to in lParam.
        SendMessageA(w.Handle, WM_MENUSELECT, MAKEWPARAM(c.id, MF_HILITE),
                     reinterpret_cast<LPARAM>(GetSubMenu(w.mnuMain, c.menu)));
        EXPECT_EQ(w.menuHint(), c.hint);
    }
    // The drop-down itself and the closed menu show none.
    SendMessageA(w.Handle, WM_MENUSELECT, MAKEWPARAM(1, MF_HILITE | MF_POPUP),
                 reinterpret_cast<LPARAM>(w.mnuMain));
    EXPECT_EQ(w.menuHint(), "");
    // Brings a hint back first; it is already empty here, so the check after the closing message
    // would otherwise prove nothing.
    SendMessageA(w.Handle, WM_MENUSELECT, MAKEWPARAM(IDM_OPEN, MF_HILITE),
                 reinterpret_cast<LPARAM>(GetSubMenu(w.mnuMain, 0)));
    // Flags of 0xFFFF together with a null menu are how Windows reports that the menu has closed.
    SendMessageA(w.Handle, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(w.menuHint(), "");
}

// The drop handle is released after the run that the drop started, not before.
TEST_F(Win32Ui, DropIsReleasedAfterItsRun)
{
    writeBytes(shell.settingsFile, "[ENGINE]\r\nBuiltIn=1\r\n");
    win32ui::Program& p = shell.start();
    const std::string miz = archive("held.miz");
    // Made here and posted by hand rather than through dropFiles, because the test needs the
    // handle to ask about its memory during and after the run.
    const HGLOBAL drop = makeDrop({miz});
    bool heldDuringRun = false;
    {
        ModalAnswer answer(*p.reqMods(), [&] {
            // GlobalSize gives 0 for a handle that has been freed, so a size other than 0 means
            // the drop still exists while the run waits in the dialog.
            heldDuringRun = p.main()->state().runActive && GlobalSize(drop) != 0;
            click(p.reqMods()->btnDoNotChange);
        });
        PostMessageA(p.main()->Handle, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
        pump();
        EXPECT_EQ(answer.shows(), 1);
    }
    EXPECT_TRUE(heldDuringRun) << "the drop is the shell's until its run is over";
    EXPECT_EQ(GlobalSize(drop), 0u) << "released once the run is over";
}

TEST_F(Win32Ui, DropRules)
{
    if (!have7Zip())
        GTEST_SKIP() << "the Windows 7-Zip is not unpacked (ZRML_7ZIP)";
    win32ui::Program& p = shell.start();
    win32ui::TfrmMainRML& w = *p.main();
    const std::string text = (fs::path(folder) / "notes.txt").string();
    writeBytes(text, "not a mission");
    const std::string miz = archive("CAPS.MIZ");
    // A folder that carries the archive extension: it passes the check of the name and fails in
    // the run.
    fs::create_directories(fs::path(folder) / "folder.miz");
    const std::string failure = "Drop failure! Select one 'mission' file!";

    // One drop and what it must leave behind. Two files are refused and leave the path empty, a
    // text file sets the path but starts no run, an extension in capitals counts as an archive,
    // and the folder starts a run that is cancelled.
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string status;      // after the drop
        std::string mizPath;     // after the drop
        std::string lastLogLine; // empty: the log is as before
        bool dialog;
    } cases[] = {
        {"two files", {text, miz}, failure, "", "", false},
        {"one text file", {text}, "before", text, "", false},
        {"capital extension", {miz}, "Processing 'CAPS.MIZ' ... done", miz, "", true},
        {"a folder named .miz",
         {folder + "\\folder.miz"},
         "before",
         folder + "\\folder.miz",
         ":( Processing cancelled :(",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Path and status are reset for each case, so that a value left by the one before cannot
        // satisfy the checks.
        w.state().mizPath.clear();
        w.presenter().setStatusText("before");
        const auto logBefore = w.logLines();
        // Armed even where no dialog is expected: one that opened by mistake would be closed and
        // counted instead of holding the test up.
        ModalAnswer answer(*p.reqMods(), [&] { click(p.reqMods()->btnDoNotChange); });
        dropFiles(w, c.files);
        EXPECT_EQ(w.statusText(), c.status);
        EXPECT_EQ(w.state().mizPath, c.mizPath);
        EXPECT_EQ(answer.shows(), c.dialog ? 1 : 0);
        const auto log = w.logLines();
        if (c.dialog) {
            EXPECT_NE(log, logBefore);
        } else if (c.lastLogLine.empty()) {
            EXPECT_EQ(log, logBefore);
        } else {
            ASSERT_GE(log.size(), 2u);
            // An empty line follows the message, which puts it second from the end.
            EXPECT_EQ(log[log.size() - 2], c.lastLogLine);
        }
        // The last folder is remembered whenever the path is set, even for the text file that
        // starts no run.
        if (!c.mizPath.empty()) {
            EXPECT_EQ(w.state().FLastPath, folder + "\\");
        }
    }

    // A name beyond ASCII in a folder beyond ASCII, in UTF-16 as Explorer
    // drops it: the run takes it as it is and makes no folder of its own.
    const std::string wideFolder = folder + "\\DCS Missionen \xc3\x9c"
                                            "bung";
    fs::create_directories(toFsPath(wideFolder));
    // The literals are split before "bung" because a hex escape takes in the hex digits that
    // follow it, and b is one. The bytes are UTF-8; the last character before ".miz" takes four of
    // them and becomes a surrogate pair in UTF-16.
    const std::string wideMiz = wideFolder +
                                "\\\xd0\x9c\xd0\xb8\xd1\x81\xd1\x81\xd0\xb8\xd1\x8f \xe2\x80\x93 \xc3\x9c"
                                "bung \xf0\x9f\x9a\x80.miz";
    fs::copy_file(toFsPath(miz), toFsPath(wideMiz));
    {
        ModalAnswer answer(*p.reqMods(), [&] { click(p.reqMods()->btnDoNotChange); });
        dropFilesWide(w, {wideMiz});
        EXPECT_EQ(answer.shows(), 1);
        EXPECT_EQ(w.state().mizPath, wideMiz);
        // The + 1 skips the backslash after the folder, leaving the bare file name.
        EXPECT_EQ(w.statusText(), "Processing '" + wideMiz.substr(wideFolder.size() + 1) + "' ... done");
        std::size_t folders = 0;
        for (const auto& entry : fs::directory_iterator(toFsPath(folder)))
            folders += entry.is_directory() ? 1u : 0u;
        EXPECT_EQ(folders, 2u) << "folder.miz and the mission's folder only";
    }

    // Save log after the ignored text file goes beside it, named after it.
    dropFiles(w, {text});
    // The path was set by the drop alone, so saving needs no run before it: the log gets the
    // path's folder and name, with the extension changed.
    click(w.btnSave);
    EXPECT_TRUE(fs::exists(fs::path(folder) / "notes.log"));
}

TEST_F(Win32Ui, ShortcutsActOnceWithCtrlAndAltAndPassTheKeyOn)
{
    win32ui::Program& p = shell.start();
    win32ui::TfrmMainRML& w = *p.main();
    int keysAtList = 0;
    // Placed in front of the list's own window procedure to count the key presses that reach it,
    // then passes each message on. It captures nothing, so it converts to a plain function
    // pointer; the counter arrives through `data`.
    const auto counter = [](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) -> LRESULT {
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN)
            ++*reinterpret_cast<int*>(data);
        return DefSubclassProc(h, m, wp, lp);
    };
    SetWindowSubclass(w.lstChanges, counter, 1, reinterpret_cast<DWORD_PTR>(&keysAtList));
    // Lives for the whole test, so its count is a running total, and `aboutShows` adds up the
    // expected showings to match.
    ModalAnswer about(*p.about(), [&] { click(p.about()->Button1); });

    // Ctrl and Alt are both required and Shift makes no difference. Alt alone, Ctrl alone and a
    // letter without a shortcut must trigger nothing, yet the key still has to arrive at the list.
    struct Case {
        const char* what;
        WORD key;
        bool ctrl, alt, shift;
        int messages; // boxes shown
        int aboutShows;
    } cases[] = {
        {"Ctrl+Alt+A", 'A', true, true, false, 1, 0},   {"Ctrl+Alt+I", 'I', true, true, false, 1, 0},
        {"Ctrl+Alt+V", 'V', true, true, false, 0, 1},   {"Ctrl+Alt+Shift+V", 'V', true, true, true, 0, 1},
        {"Alt+V", 'V', false, true, false, 0, 0},       {"Ctrl+V", 'V', true, false, false, 0, 0},
        {"Ctrl+Shift+V", 'V', true, false, true, 0, 0}, {"Ctrl+Alt+X", 'X', true, true, false, 0, 0},
    };
    int aboutShows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxes::clearRecorded();
        const int keysBefore = keysAtList;
        pressKey(w.lstChanges, c.key, c.ctrl, c.alt, c.shift);
        EXPECT_EQ(int(MessageBoxes::messages().size()), c.messages);
        aboutShows += c.aboutShows;
        EXPECT_EQ(about.shows(), aboutShows);
        // Exactly one more: a shortcut neither swallows its key nor delivers it twice.
        EXPECT_EQ(keysAtList, keysBefore + 1); // the key went on to the focused control
    }
    // Done while `keysAtList` still exists, because the window lives on until the fixture ends.
    // Windows finds the entry by the same function and id as were given when it was set.
    RemoveWindowSubclass(w.lstChanges, counter, 1);

    // The two messages, as MessageBoxA gets them.
    MessageBoxes::clearRecorded();
    pressKey(w.lstChanges, 'A', true, true, false);
    pressKey(w.lstChanges, 'I', true, true, false);
    ASSERT_EQ(MessageBoxes::messages().size(), 2u);
    EXPECT_EQ(MessageBoxes::messages()[0],
              "Program: TEST_WIN32UI.EXE - DCS: Zorvelt\nVersion: " ZRML_PROJECT_VERSION "\nUser: " +
                  userAtComputer() + "\n\nAutomated RML configuration using 7-Zip tool.");
    const std::string info = MessageBoxes::messages()[1];
    // Both texts are made by the same function from the About window's labels; the checks after it
    // pin down the form.
    EXPECT_EQ(info, desktop::versionInfoMessage(*p.about()));
    // The lines of this text are separated by carriage returns alone, unlike the first message,
    // which uses line feeds.
    EXPECT_EQ(info.find('\n'), std::string::npos);
    // Searching backwards from position 0 can match at the start only, so a result of 0 means
    // "begins with".
    EXPECT_EQ(info.rfind(
                  "Program Version Information:\r\rProduct:\t\rDescription:\tModification of a DCS World", 0),
              0u);
    // The name is in lower case here, while the first message shows it in capitals.
    EXPECT_NE(info.find("\rExecutable:\ttest_win32ui.exe\r"), std::string::npos);
    EXPECT_NE(info.find("\rVersion:\t\t" ZRML_PROJECT_VERSION "\r"), std::string::npos);

    // The speed buttons never take the focus.
    SetFocus(w.lstChanges);
    click(w.btnClear);
    EXPECT_EQ(GetFocus(), w.lstChanges);
    EXPECT_EQ(w.logLineCount(), 0);

    // The credit label opens the About window too.
    SendMessageA(w.Handle, WM_COMMAND, MAKEWPARAM(IDC_LBLTARVOSK, STN_CLICKED),
                 reinterpret_cast<LPARAM>(w.lblTarvosk));
    EXPECT_EQ(about.shows(), aboutShows + 1);
}

TEST_F(Win32Ui, SaveLogWritesEveryLineBesideTheArchiveAndReportsFailures)
{
    win32ui::Program& p = shell.start();
    win32ui::TfrmMainRML& w = *p.main();
    const std::string text = (fs::path(folder) / "my_test_mission.txt").string();
    writeBytes(text, "x");
    dropFiles(w, {text}); // sets the archive path only
    // Taken after the drop and used as the base of the expected file, so the test does not depend
    // on what the search for 7-Zip logged.
    const auto start = w.logLines();
    const std::string logFile = folder + "\\my_test_mission.log";
    const std::string message = "Log saved to '" + logFile + "'.";

    click(w.btnSave);
    menuCommand(w, IDM_SAVELOG);
    std::string expected;
    for (const auto& line : start)
        expected += line + "\r\n";
    // The message is added to the log before the file is written, so each file contains its own.
    // The second save writes the whole log over the first file, and therefore the message and its
    // empty line appear twice.
    expected += message + "\r\n\r\n" + message + "\r\n\r\n";
    EXPECT_EQ(readBytes(logFile), expected);
    EXPECT_EQ(MessageBoxes::messages(), (std::vector<std::string>{message, message}));
    EXPECT_EQ(SendMessageA(w.lstChanges, LB_GETCARETINDEX, 0, 0), w.logLineCount() - 1);

    // A file that cannot be made (its folder is gone): the error box, the two
    // lines stay, no confirmation, and the program goes on.
    MessageBoxes::clearRecorded();
    // The folder "gone" is never made. The drop sets the path all the same, and the failure comes
    // when the log file is to be opened.
    const std::string gone = folder + "\\gone\\x.txt";
    dropFiles(w, {gone});
    click(w.btnSave);
    // Asserted, since the next line reads the first error.
    ASSERT_EQ(MessageBoxes::errors().size(), 1u);
    EXPECT_NE(MessageBoxes::errors()[0].find(folder + "\\gone\\x.log"), std::string::npos);
    EXPECT_TRUE(MessageBoxes::messages().empty());
    const auto log = w.logLines();
    // Second from the end because an empty line follows it: the message was logged before the file
    // turned out to be impossible to make.
    EXPECT_EQ(log[log.size() - 2], "Log saved to '" + folder + "\\gone\\x.log'.");

    // Clear empties the log but keeps the status line.
    w.presenter().setStatusText("kept");
    menuCommand(w, IDM_CLEAR);
    EXPECT_EQ(w.logLineCount(), 0);
    EXPECT_EQ(w.statusText(), "kept");
}

TEST_F(Win32Ui, SettingsRoundTripAndOneClosingPath)
{
    {
        win32ui::Program& p = shell.start();
        win32ui::TfrmMainRML& w = *p.main();
        // Smaller than the minimum is refused; the controls follow the size.
        win32ui::setOuterRect(w.Handle, 10, 20, 100, 100);
        // Asked for 100 by 100, the window stops at its minimum outer size of 501 by 401.
        EXPECT_EQ(win32ui::outerWidth(w.Handle), 501);
        EXPECT_EQ(win32ui::outerHeight(w.Handle), 401);
        win32ui::setOuterRect(w.Handle, 30, 40, 700, 600);
        RECT list, client;
        GetWindowRect(w.lstChanges, &list);
        GetClientRect(w.Handle, &client);
        // The list stays 8 pixels narrower than the client area after the resize, so it has
        // followed the window.
        EXPECT_EQ(list.right - list.left, client.right - 8);
        win32ui::setOuterRect(p.reqMods()->Handle, 50, 60, 100, 100);
        // The dialog has a minimum of its own, 351 by 331, and it applies while the dialog is
        // hidden too.
        EXPECT_EQ(win32ui::outerWidth(p.reqMods()->Handle), 351);
        EXPECT_EQ(win32ui::outerHeight(p.reqMods()->Handle), 331);
        win32ui::setOuterRect(p.reqMods()->Handle, 50, 60, 400, 420);
        w.state().FLastPath = "C:\\Missions\\";
        // Exit is the one way out; the menu item while a run holds it is disabled.
        menuCommand(w, IDM_EXIT);
        // The handle is cleared once the window is destroyed, so a null here means that the
        // command closed it.
        EXPECT_EQ(w.Handle, nullptr);
        // Ends the first program before the file is read and before start() builds the next one on
        // the same settings.
        shell.stop();
    }
    const TIniFile ini(shell.settingsFile);
    // The default of -1 differs from the expected values, so a key that was never written fails
    // the check.
    EXPECT_EQ(ini.ReadInteger("MAIN", "Left", -1), 30);
    EXPECT_EQ(ini.ReadInteger("MAIN", "Top", -1), 40);
    EXPECT_EQ(ini.ReadInteger("MAIN", "Width", -1), 700);
    EXPECT_EQ(ini.ReadInteger("MAIN", "Height", -1), 600);
    EXPECT_EQ(ini.ReadInteger("MODS", "Left", -1), 50);
    EXPECT_EQ(ini.ReadInteger("MODS", "Height", -1), 420);
    EXPECT_EQ(ini.ReadString("PATH", "LastPath", ""), "C:\\Missions\\");

    // Restart: the same places and sizes come back; a hexadecimal height reads.
    TIniFile(shell.settingsFile).WriteString("MAIN", "Height", "0x1F4");
    {
        win32ui::Program& p = shell.start();
        EXPECT_EQ(win32ui::outerLeft(p.main()->Handle), 30);
        // 0x1F4 is 1 * 256 + 15 * 16 + 4 = 500, which replaces the 600 saved by the first program.
        EXPECT_EQ(win32ui::outerHeight(p.main()->Handle), 500);
        EXPECT_EQ(win32ui::outerWidth(p.reqMods()->Handle), 400);
        EXPECT_EQ(win32ui::outerTop(p.reqMods()->Handle), 60);
        EXPECT_EQ(p.main()->state().FLastPath, "C:\\Missions\\");
        // The close box takes the same path.
        win32ui::setOuterRect(p.main()->Handle, 31, 41, 600, 500);
        PostMessageA(p.main()->Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        pump();
        EXPECT_EQ(p.main()->Handle, nullptr);
        shell.stop();
    }
    // 31 instead of the earlier 30 shows that closing by the close box writes the settings as the
    // Exit item does.
    EXPECT_EQ(TIniFile(shell.settingsFile).ReadInteger("MAIN", "Left", -1), 31);
}

TEST_F(Win32Ui, AboutAndInstructionsWindowsShowTheirTexts)
{
    win32ui::Program& p = shell.start();
    win32ui::TfrmAbout& a = *p.about();
    EXPECT_EQ(win32ui::windowText(a.Handle), "About test_win32ui");
    EXPECT_EQ(win32ui::windowText(a.lblVersion), ZRML_PROJECT_VERSION);
    EXPECT_EQ(win32ui::windowText(a.lblProductname), "");
    EXPECT_EQ(win32ui::windowText(a.lblFilename), "test_win32ui.exe");
    EXPECT_EQ(win32ui::windowText(a.lblDescription), "Modification of a DCS World mission file (.miz) in "
                                                     "order to modify the Required Modules List (RML).");
    EXPECT_EQ(win32ui::windowText(a.Label1), "Executable:");
    // Each caption's text ends a gap before its value, in the font as drawn.
    for (const auto& [caption, value] : {std::pair{a.Label1, a.lblFilename},
                                         {a.Label2, a.lblVersion},
                                         {a.Label3, a.lblDate},
                                         {a.Label4, a.lblAuthor}}) {
        SCOPED_TRACE(win32ui::windowText(caption));
        const RECT c = win32ui::outerRect(caption), v = win32ui::outerRect(value);
        // Measured from where the text of the caption ends, not from the edge of its control. With
        // a caption at 10 whose text is 60 wide, and a px(6) of 6, the value may start at 76 or
        // later.
        EXPECT_GE(v.left - (c.left + win32ui::textWidth(caption)), win32ui::px(6));
        EXPECT_EQ(c.top, v.top);
    }
    EXPECT_EQ(win32ui::windowText(a.lblDate), a.ExeDateText());
    EXPECT_FALSE(a.ExeDateText().empty());
    // Without a system menu the window has no close box, so the OK button is the way out.
    EXPECT_EQ(GetWindowLongA(a.Handle, GWL_STYLE) & WS_SYSMENU, 0);

    // Escape leaves the About window open; OK closes it.
    bool stayedOpen = false;
    {
        ModalAnswer answer(a, [&] {
            // The key is posted and pumped inside the dialog's loop, so the visibility read next
            // already reflects its effect.
            pressKey(a.Button1, VK_ESCAPE, false, false, false);
            stayedOpen = IsWindowVisible(a.Handle) != FALSE;
            click(a.Button1);
        });
        pressKey(p.main()->lstChanges, 'V', true, true, false);
        EXPECT_EQ(answer.shows(), 1);
    }
    EXPECT_TRUE(stayedOpen);

    // The Instructions window: 39 lines, shown from the Help menu, closed by
    // its close box; its place is kept in section INSTR.
    win32ui::TfrmInstructions& instr = *p.instructions();
    std::vector<std::string> lines;
    {
        const std::string text = win32ui::windowText(instr.lstInstructions);
        std::size_t from = 0;
        // Cuts at each CRLF and goes on two bytes after it. The text behind the last break has no
        // end mark and is added after the loop, so 38 breaks give 39 lines.
        for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
            lines.push_back(text.substr(from, at - from));
        lines.push_back(text.substr(from));
    }
    ASSERT_EQ(lines.size(), 39u);
    EXPECT_EQ(lines[0], "ZORVELT Utility (V2) for DCS World");
    EXPECT_EQ(lines[11], std::string(71, '='));
    EXPECT_EQ(lines[13], std::string(71, '-'));
    EXPECT_EQ(lines[31].rfind(" Take note that removal means deactivation", 0), 0u);
    EXPECT_EQ(lines[34].rfind("Take note that a backup file", 0), 0u);
    EXPECT_NE(GetWindowLongA(instr.lstInstructions, GWL_STYLE) & ES_READONLY, 0);
    EXPECT_EQ(GetWindowLongA(instr.lstInstructions, GWL_STYLE) & WS_HSCROLL, 0);

    // Written while the program is running: the window reads its section when it is shown, not at
    // start-up. The width is no number and must fall back to the default, while the left edge must
    // be taken over.
    TIniFile(shell.settingsFile).WriteString("INSTR", "Width", "wide");
    TIniFile(shell.settingsFile).WriteInteger("INSTR", "Left", 300);
    RECT shown{};
    {
        ModalAnswer answer(instr, [&] {
            // Read during the showing, because this is the rectangle that closing saves.
            shown = win32ui::outerRect(instr.Handle);
            pressKey(instr.lstInstructions, VK_ESCAPE, false, false, false);
            PostMessageA(instr.Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        menuCommand(*p.main(), IDM_INSTRUCTIONS);
        EXPECT_EQ(answer.shows(), 1);
    }
    EXPECT_EQ(shown.left, 300);
    // No Top was written, so the default place applies.
    EXPECT_EQ(shown.top, 160);
    const TIniFile ini(shell.settingsFile);
    EXPECT_EQ(ini.ReadInteger("INSTR", "Left", -1), 300);
    // Closing replaces the unreadable "wide" with the width the window really had.
    EXPECT_EQ(ini.ReadInteger("INSTR", "Width", -1), shown.right - shown.left);
    EXPECT_FALSE(IsWindowVisible(instr.Handle));
}

TEST_F(Win32Ui, UnreadableVersionResourceIsShownAndTheLabelsKeepTheirNames)
{
    const std::string plain = shell.tmp.file("plain.exe");
    writeBytes(plain, "not a program");
    // The About window is made alone, on a file without a version resource and without starting
    // the program. One error is recorded, and the labels go on showing their own names.
    win32ui::TfrmAbout a(plain);
    ASSERT_EQ(MessageBoxes::errors().size(), 1u);
    // The title still names the running test program, not the file that was passed in.
    EXPECT_EQ(win32ui::windowText(a.Handle), "About test_win32ui");
    EXPECT_EQ(win32ui::windowText(a.lblVersion), "lblVersion");
    EXPECT_NE(desktop::programInfoMessage(a).find("\nVersion: lblVersion\n"), std::string::npos);
}

TEST_F(Win32Ui, CheckListFollowsMouseAndSpaceAsDesigned)
{
    // No program is started and the dialog is shown without a modal loop, so it can be clicked
    // step by step and its result read in between.
    win32ui::TfrmReqMods d(nullptr);
    // The repeated name is intended: the model keeps both as separate rows, and further down each
    // is ticked by its row.
    for (const char* name : {"A-4E-C", "Bronco-OV-10A", "A-4E-C"})
        d.model().add(name);
    ShowWindow(d.Handle, SW_SHOW);
    pump();
    EXPECT_EQ(d.model().count(), 3);

    clickCheckBox(d, 0);
    EXPECT_TRUE(d.model().checked(0));
    EXPECT_TRUE(enabled(d.btnRemoveSelected));
    clickCheckBox(d, 0);
    EXPECT_FALSE(d.model().checked(0));
    EXPECT_FALSE(enabled(d.btnRemoveSelected));

    // A click on the name selects only; the space bar toggles without the button.
    RECT r{};
    SendMessageA(d.chkReqMods, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    // Five pixels from the right edge of the row, well away from the check box at its other end.
    clickAt(d.chkReqMods, {r.right - 5, (r.top + r.bottom) / 2});
    EXPECT_FALSE(d.model().checked(1));
    EXPECT_EQ(SendMessageA(d.chkReqMods, LB_GETCURSEL, 0, 0), 1);
    SetFocus(d.chkReqMods);
    PostMessageA(d.chkReqMods, WM_CHAR, VK_SPACE, 0);
    pump();
    EXPECT_TRUE(d.model().checked(1));
    // The tick set by the space bar does not go through the code that enables the button, so the
    // button stays disabled with a row checked.
    EXPECT_FALSE(enabled(d.btnRemoveSelected));

    // Unselect All; a disabled Remove Selected does not click.
    click(d.btnUnselectAll);
    EXPECT_FALSE(d.model().checked(1));
    // BM_CLICK on a disabled button does nothing, so the result remains 0.
    click(d.btnRemoveSelected);
    EXPECT_EQ(d.modalResult(), 0);
    // Two of three checked: result 1, both checks readable.
    clickCheckBox(d, 0);
    clickCheckBox(d, 2);
    click(d.btnRemoveSelected);
    EXPECT_EQ(d.modalResult(), 1);
    // The ticks outlast the closing click, which is what lets a caller read the choice after the
    // dialog has finished.
    EXPECT_TRUE(d.model().checked(0) && !d.model().checked(1) && d.model().checked(2));
    EXPECT_EQ(GetWindowLongA(d.Handle, GWL_STYLE) & WS_SYSMENU, 0);
    EXPECT_EQ(win32ui::windowText(d.Handle), "RML Configuration");
}

TEST_F(Win32Ui, ButtonCaptionsCreditLineAndListLinesShowTheirWholeTexts)
{
    win32ui::Program& p = shell.start();
    win32ui::TfrmMainRML& w = *p.main();
    win32ui::TfrmReqMods& d = *p.reqMods();

    // Every caption ends inside its button's edge, enabled or not, pressed or
    // not, and in a button made narrower than its caption needs.
    for (HWND b : {d.btnSelectAll, d.btnUnselectAll, d.btnRemoveSelected, d.btnDoNotChange}) {
        const std::string caption = win32ui::windowText(b);
        const int width = win32ui::captionWidth(b);
        RECT r{};
        GetClientRect(b, &r);
        // Each caption is laid out twice, in the button as it is and in a narrower one. At a scale
        // of 1 a caption 80 wide gives 80 + 16 + 7 + 8 = 111: picture, gap and a small rest.
        for (const RECT& button :
             {r, RECT{0, 0, width + win32ui::px(16) + win32ui::px(7) + win32ui::px(8), r.bottom}})
            for (const bool pressed : {false, true}) {
                SCOPED_TRACE(caption + (pressed ? ", pressed" : "") + ", width " +
                             std::to_string(button.right));
                const auto layout = win32ui::speedButtonLayout(button, win32ui::px(16), width, pressed);
                EXPECT_GE(layout.glyphLeft, button.left + 2);
                // The text must not begin before the 16-unit picture ends, and the next check
                // keeps it two pixels inside the right edge.
                EXPECT_GE(layout.text.left, layout.glyphLeft + win32ui::px(16));
                EXPECT_LE(layout.text.left + width, button.right - 2);
                EXPECT_GE(layout.text.right, layout.text.left + width);
            }
    }

    // The credit line is as wide as its text, at the right of its panel: a
    // click beside the text is no click on it.
    RECT panel{}, label{};
    GetClientRect(w.pnlSpecialControls, &panel);
    GetWindowRect(w.lblTarvosk, &label);
    // Two points, so both corners of the rectangle are turned from screen coordinates into those
    // of the panel, where they can be compared with its client area.
    MapWindowPoints(nullptr, w.pnlSpecialControls, reinterpret_cast<POINT*>(&label), 2);
    EXPECT_EQ(label.right - label.left, win32ui::textWidth(w.lblTarvosk));
    EXPECT_EQ(label.right, panel.right - win32ui::px(8));
    // Makes sure that the click at px(12) below really lands beside the label and not on it.
    EXPECT_GT(label.left, win32ui::px(8) + 20);
    ModalAnswer about(*p.about(), [&] { click(p.about()->Button1); });
    clickAt(w.pnlSpecialControls, {win32ui::px(12), (label.top + label.bottom) / 2});
    EXPECT_EQ(about.shows(), 0);
    // The click opens the About window and returns only after the answer has closed it, so the
    // count can be checked at once.
    clickAt(w.lblTarvosk, {2, (label.bottom - label.top) / 2});
    EXPECT_EQ(about.shows(), 1);

    // Lines come back as they went in: no NUL bytes after a line whose
    // length in bytes differs from its length in characters.
    w.clearLog();
    // In UTF-8 the first line has 16 characters in 21 bytes: three letters take two bytes each and
    // the dash takes three. The empty line checks that a length of zero survives as well.
    const std::vector<std::string> lines = {"Straße Ωmega – ü", "", "plain"};
    for (const std::string& line : lines)
        w.addLogLine(line);
    EXPECT_EQ(w.logLines(), lines);
    d.model().add("Ä-4E-C");
    // The dialog's list is asked for its text too, since it stores its lines separately from the
    // log.
    EXPECT_EQ(d.itemText(d.model().count() - 1), "Ä-4E-C");
}

TEST_F(Win32Ui, DuringARunTheWindowCannotBeClosed)
{
    if (!have7Zip())
        GTEST_SKIP() << "the Windows 7-Zip is not unpacked (ZRML_7ZIP)";
    win32ui::Program& p = shell.start();
    win32ui::TfrmMainRML& w = *p.main();
    const std::string miz = archive("held.miz");
    bool stayed = false;
    ModalAnswer answer(*p.reqMods(), [&] {
        // Sent, not posted, so both attempts have been handled before `stayed` is read and before
        // the dialog is answered.
        SendMessageA(w.Handle, WM_CLOSE, 0, 0); // the close box, Alt+F4
        SendMessageA(w.Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        stayed = IsWindow(w.Handle) && IsWindowVisible(w.Handle);
        click(p.reqMods()->btnDoNotChange);
    });
    dropFiles(w, {miz});
    EXPECT_EQ(answer.shows(), 1);
    EXPECT_TRUE(stayed);
    // Closing the window is what writes the settings, so a missing file shows that no part of the
    // closing took place.
    EXPECT_FALSE(fs::exists(shell.settingsFile)) << "nothing written while the run held the window";
    EXPECT_EQ(w.statusText(), "Processing 'held.miz' ... done");
    // The same message as during the run, now accepted: the refusal ended with the run.
    SendMessageA(w.Handle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(fs::exists(shell.settingsFile));
}

} // namespace
} // namespace zrml::test
