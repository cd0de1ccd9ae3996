// The main window as the program starts it: start-up, menu, shortcuts, the
// settings it reads and writes, closing, and drops that start no run.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <filesystem>

#include "platform/RegFile.h"
#include "settings/IniFile.h"
#include "tests/ui/qt/app/ShellTestSupport.h"
#include "ui/qt/common/CodePageText.h"
#include "ui/qt/common/MessageBoxes.h"
#include "ui/qt/common/WindowGeometry.h"
#include "ui/qt/help/uAboutRML.h"
#include "ui/qt/help/uInstrRML.h"
#include "ui/qt/reqmods/uReqModList.h"

namespace zrml::test {
namespace {

namespace fs = std::filesystem;
using ui::MessageBoxes;

// Fixture for the tests of the whole program. gtest builds a new one for each test, so the
// temporary folder, the settings file and the program in it are not shared. A test that needs
// stored settings or its own registry content writes those files before it starts the program.
class Window : public testing::Test {
protected:
    void SetUp() override
    {
        // The recorded boxes are held statically and outlive a test. Without this, a count such as
        // one error box would include the boxes of earlier tests.
        MessageBoxes::clearRecorded();
        // Without 7-Zip on the machine no registry entry is written, and the search then has to
        // end in the "not found" line that searchLines() gives for the same condition.
        if (!sevenZipProgram().empty())
            shell.writeRegistry();
    }
    ShellFixture shell;
};

// Gives the log that a start leaves behind. It asks sevenZipProgram() just as SetUp() does, so the
// expected lines and the prepared registry follow the machine together. The empty string at the
// end is an empty last log line and counts in the comparison.
std::vector<std::string> searchLines(const ShellFixture& shell)
{
    if (sevenZipProgram().empty())
        return {"Searching a 7-Zip installation ...", "Error: HKLM\\SOFTWARE\\7-Zip not found :(", ""};
    return {"Searching a 7-Zip installation ...",
            "Found 7-Zip exe: '\"" + shell.sevenZipFolder + "7z.exe\"' :)",
            "Now you can drag'n'drop a .miz archive here >>", ""};
}

TEST_F(Window, FirstStartWithoutSettingsUsesTheDesignAndWritesAllThreeSectionsAtClose)
{
    ui::Program& p = shell.start();
    ui::TfrmMainRML& w = *p.main();

    EXPECT_EQ(logLines(w), searchLines(shell));
    EXPECT_EQ(ui::outerLeft(w), 229);
    EXPECT_EQ(ui::outerTop(w), 107);
    // The outer minimum of 501 wins over a client of 485 when the frame is narrow.
    EXPECT_EQ(ui::outerWidth(w), std::max(501, 485 + ui::outerWidth(w) - w.width()));
    // minimumWidth() measures the client area, so the frame is taken off the outer minimum: a
    // frame 6 wide in total leaves 495.
    EXPECT_EQ(w.minimumWidth(), 501 - (ui::outerWidth(w) - w.width()));
    // Both bottoms are in the coordinates of the main window and both are one less than the edge,
    // so their difference is exact. A menu bar 22 high has bottom 21 and an area of 392 below it
    // has bottom 413; the difference of 392 and a status bar of 22 make 414.
    EXPECT_EQ(w.centralWidget()->geometry().bottom() - w.menuBar()->geometry().bottom() +
                  w.statusBar()->height(),
              414);
    EXPECT_EQ(w.state().FLastPath, "D:\\");
    EXPECT_TRUE(w.acceptDrops());
    EXPECT_EQ(w.statusText(), "");
    // Starting only reads the settings; the file first appears when the window closes.
    EXPECT_FALSE(fs::exists(shell.settingsFile));

    // Read before the close, so that the stored value is compared with the place the dialog had
    // while the program ran.
    const int dialogTop = ui::outerTop(*p.reqMods());
    w.close();
    EXPECT_FALSE(w.acceptDrops());
    const TIniFile ini(shell.settingsFile);
    // The default of -1 marks a missing key, which therefore cannot pass for the expected 107.
    EXPECT_EQ(ini.ReadInteger("MAIN", "Top", -1), 107);
    EXPECT_EQ(ini.ReadInteger("MAIN", "Left", -1), 229);
    EXPECT_EQ(ini.ReadInteger("MAIN", "Width", -1), ui::outerWidth(w));
    EXPECT_EQ(ini.ReadInteger("MAIN", "Height", -1), ui::outerHeight(w));
    EXPECT_EQ(ini.ReadInteger("MODS", "Top", -1), dialogTop);
    EXPECT_EQ(ini.ReadString("PATH", "LastPath", ""), "D:\\");
    // Sections in the order they are written.
    const std::string text = readBytes(shell.settingsFile);
    EXPECT_LT(text.find("[MAIN]"), text.find("[MODS]"));
    EXPECT_LT(text.find("[MODS]"), text.find("[PATH]"));
}

TEST_F(Window, ErrorDuringStartUpIsShownAndTheProgramEndsWithZero)
{
    // A "Path" that is no text makes the 7-Zip search raise in FormCreate.
    writeBytes(shell.registryFile, "Windows Registry Editor Version 5.00\r\n\r\n"
                                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\7-Zip]\r\n"
                                   "\"Path\"=dword:00000001\r\n");
    ui::StartupOptions options;
    options.exePath = zrml::ui::toCodePage(QCoreApplication::applicationFilePath());
    options.settingsFile = shell.settingsFile;
    const std::string reg = shell.registryFile;
    // The lambda holds its own copy of the path, as the options carry it into runProgram(), which
    // calls it during start-up.
    options.openRegistry = [reg] { return platform::openRegistryFile(reg); };
    // Should the error not come, the event loop must not wait for a person.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::quit(); });
    guard.start(2000);

    // quit() ends an event loop with 0 as well, so this result alone would not tell a shown error
    // from the guard's timeout. The count of error boxes on the next line does.
    EXPECT_EQ(ui::runProgram(options), 0);
    EXPECT_EQ(MessageBoxes::errors().size(), 1);
    // The global pointer to the main window must not be left pointing at a window that failed in
    // its creation.
    EXPECT_EQ(ui::frmMainRML, nullptr);
}

TEST_F(Window, StoredValuesComeBackAndAreWrittenBackAsTheyWere)
{
    // Sections and keys are found whatever their case, and numbers may be hexadecimal: $32 is 3 *
    // 16 + 2 = 50, and 0x1F4 is 256 + 15 * 16 + 4 = 500. Those are the left edge and the height
    // expected below.
    writeBytes(shell.settingsFile, "[main]\r\ntop=40\r\nLEFT=$32\r\nHeight=0x1F4\r\nWidth=640\r\n"
                                   "[MODS]\r\nTop=70\r\nLeft=80\r\nHeight=400\r\nWidth=420\r\n"
                                   "[PATH]\r\nLastPath=/srv/missions/\r\n"
                                   "[INSTR]\r\nTop=11\r\nLeft=12\r\nHeight=300\r\nWidth=500\r\n");
    ui::Program& p = shell.start();
    ui::TfrmMainRML& w = *p.main();
    EXPECT_EQ(ui::outerTop(w), 40);
    EXPECT_EQ(ui::outerLeft(w), 50);
    EXPECT_EQ(ui::outerHeight(w), 500);
    EXPECT_EQ(ui::outerWidth(w), 640);
    EXPECT_EQ(w.state().FLastPath, "/srv/missions/");
    // The dialog was given its place when the main window was first shown.
    EXPECT_EQ(ui::outerTop(*p.reqMods()), 70);
    EXPECT_EQ(ui::outerWidth(*p.reqMods()), 420);

    w.mnuExit->trigger(); // the dialog was never shown
    const TIniFile ini(shell.settingsFile);
    // Values are compared as numbers, so this fixes what is stored and not how it is spelt. The
    // INSTR entry belongs to a window that this test never opens: its stored place has to survive
    // the writing of the other sections.
    for (const auto& [section, key, value] : std::vector<std::tuple<const char*, const char*, int>>{
             {"MAIN", "Top", 40},
             {"MAIN", "Left", 50},
             {"MAIN", "Height", 500},
             {"MAIN", "Width", 640},
             {"MODS", "Top", 70},
             {"MODS", "Left", 80},
             {"MODS", "Height", 400},
             {"MODS", "Width", 420},
             {"INSTR", "Top", 11},
         })
        EXPECT_EQ(ini.ReadInteger(section, key, -1), value) << section << "/" << key;
    EXPECT_EQ(ini.ReadString("PATH", "LastPath", ""), "/srv/missions/");

    // The next start finds the window where this one left it.
    shell.stop();
    // The fixture keeps the path of its settings file over a stop, so this start reads what the
    // last close wrote.
    ui::Program& again = shell.start();
    EXPECT_EQ(ui::outerHeight(*again.main()), 500);
    EXPECT_EQ(ui::outerLeft(*again.main()), 50);
}

TEST_F(Window, EveryWayOfClosingWritesTheSettingsOnce)
{
    // The close box goes through the native window handle, as a window manager would ask for it,
    // while the other two start in the program itself. All must end in the same single write.
    const std::vector<std::pair<const char*, std::function<void(ui::TfrmMainRML&)>>> ways = {
        {"Exit item", [](ui::TfrmMainRML& w) { w.mnuExit->trigger(); }},
        {"close box", [](ui::TfrmMainRML& w) { w.windowHandle()->close(); }},
        {"close()", [](ui::TfrmMainRML& w) { w.close(); }},
    };
    for (const auto& [name, closeIt] : ways) {
        SCOPED_TRACE(name);
        // Removing a file that does not exist is no error, so this also works in the first round.
        // It keeps the file of one round from satisfying the next.
        fs::remove(shell.settingsFile);
        ui::Program& p = shell.start();
        // The name of the way is part of the path, for example "/by/close box/", so the value read
        // back can only come from this round.
        p.main()->state().FLastPath = "/by/" + std::string(name) + "/";
        closeIt(*p.main());
        EXPECT_FALSE(p.main()->isVisible());
        EXPECT_EQ(TIniFile(shell.settingsFile).ReadString("PATH", "LastPath", ""),
                  "/by/" + std::string(name) + "/");
        // Once closed, the window writes nothing more.
        fs::remove(shell.settingsFile);
        // The file was removed just before, so a second write would show up as its return.
        p.main()->close();
        EXPECT_FALSE(fs::exists(shell.settingsFile));
        shell.stop();
    }
}

TEST_F(Window, UnwritableSettingsFileStillClosesAndNamesTheFileOnce)
{
    // The missing folder makes the write fail for every user, root included, whom a read-only file
    // would not stop. The path is changed before the start because the program takes it over
    // there.
    shell.settingsFile = shell.tmp.file("no-such-folder/zorvelt-rml.ini");
    ui::Program& p = shell.start();
    p.main()->mnuExit->trigger();
    EXPECT_FALSE(p.main()->isVisible());
    EXPECT_FALSE(p.main()->acceptDrops());
    // ASSERT ends the test here if there is no box, since the next line reads element 0.
    ASSERT_EQ(MessageBoxes::errors().size(), 1);
    EXPECT_TRUE(MessageBoxes::errors()[0].contains(QString::fromStdString(shell.settingsFile)))
        << MessageBoxes::errors()[0].toStdString();
}

TEST_F(Window, MenuButtonsAndCreditLookAsDesigned)
{
    ui::Program& p = shell.start();
    ui::TfrmMainRML& w = *p.main();
    EXPECT_EQ(w.windowTitle(), "Zorvelt for DCS World");

    struct Item {
        QAction* action;
        const char* caption;
        const char* hint;
    };
    // The order of these lists is the order in the menu, as the loop below compares action by
    // action. An empty hint means that the tool tip is not checked: Qt gives the caption when none
    // was set, so it would not read back as empty.
    const std::vector<Item> file = {{w.mnuOpen, "Open", "Open a DCS mission file (.miz)"},
                                    {w.N1, "", ""},
                                    {w.mnuSaveLog, "Save log", "Save log to file"},
                                    {w.mnuClear, "Clear", "Clear all"}};
    const std::vector<Item> help = {{w.mnuInstructions, "Instructions", "How to use this utility"},
                                    {w.mnuAbout, "About", "Version info"},
                                    {w.mnuInfo, "Info", ""},
                                    {w.mnuExit, "Exit", "Leave this utility"}};
    const QList<QAction*> bar = w.menuBar()->actions();
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0]->text(), "File");
    EXPECT_EQ(bar[1]->text(), "Help");
    for (const auto& [menu, items] : {std::pair{w.mnuFile, file}, std::pair{w.mnuHelp, help}}) {
        // Qt menus show no tool tips of their actions unless this is switched on, so without it
        // the hints would be set but never seen.
        EXPECT_TRUE(menu->toolTipsVisible());
        // actions() also lists hidden entries, so the invisible Info item counts among the four of
        // the Help menu.
        ASSERT_EQ(menu->actions().size(), qsizetype(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(menu->actions()[qsizetype(i)], items[i].action);
            EXPECT_EQ(items[i].action->text(), items[i].caption);
            if (*items[i].hint) {
                EXPECT_EQ(items[i].action->toolTip(), items[i].hint);
            }
        }
    }
    EXPECT_TRUE(w.N1->isSeparator());
    EXPECT_FALSE(w.mnuInfo->isVisible());

    for (QToolButton* b : {w.btnOpen, w.btnSave, w.btnClear}) {
        EXPECT_TRUE(b->autoRaise());
        EXPECT_EQ(b->size(), QSize(25, 25));
        // The two states are compared as images, pixel by pixel, at the same size.
        const QImage on = b->icon().pixmap(20, 20, QIcon::Normal).toImage();
        const QImage off = b->icon().pixmap(20, 20, QIcon::Disabled).toImage();
        EXPECT_FALSE(on.isNull());
        EXPECT_NE(on, off) << "a disabled button needs its own look";
    }
    EXPECT_EQ(w.lstChanges->cursor().shape(), Qt::DragMoveCursor);
    w.addLogLine("x");
    EXPECT_EQ(w.lstChanges->sizeHintForRow(0), 14);
    EXPECT_EQ(w.pnlSpecialControls->height(), 50);
    EXPECT_EQ(w.pnlSpecialControls->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(w.lblTarvosk->cursor().shape(), Qt::WhatsThisCursor);
    // Only the horizontal flag is tested; the alignment may hold a vertical one besides.
    EXPECT_TRUE(w.lblTarvosk->alignment() & Qt::AlignRight);
}

TEST_F(Window, ControlsKeepToTheirEdgesAndTheWindowHasAMinimumSize)
{
    ui::Program& p = shell.start();
    ui::TfrmMainRML& w = *p.main();
    // The first size is above the minimum and the second below it in both directions. Asking for
    // 300 x 200 has to give a window raised to the minimum, and the controls must keep their
    // margins there too.
    for (const QSize size : {QSize(900, 700), QSize(300, 200)}) {
        SCOPED_TRACE(size.width());
        w.resize(size);
        // Lets the resize and layout events run; the positions read below could otherwise be those
        // of the former size.
        QApplication::processEvents();
        EXPECT_GE(ui::outerWidth(w), 501);
        EXPECT_GE(ui::outerHeight(w), 401);
        const QWidget* area = w.centralWidget();
        // right() is the last column inside a rectangle. In an area 900 wide it is 895 here, which
        // leaves columns 896 to 899 free: a margin of 4, the same as at the top.
        EXPECT_EQ(w.btnClear->geometry().right(), area->width() - 5);
        EXPECT_EQ(w.btnClear->y(), 4);
        EXPECT_LT(w.btnSave->x(), w.btnClear->x());
        EXPECT_LT(w.btnOpen->x(), w.btnSave->x());
        // Flush with the lower edge, since bottom() is the last row inside: for a height of 600 it
        // is 599.
        EXPECT_EQ(w.pnlSpecialControls->geometry().bottom(), area->height() - 1);
        EXPECT_EQ(w.pnlSpecialControls->width(), area->width());
        // Four free rows lie between the list and the panel: with the panel at 600 the list ends
        // in row 595.
        EXPECT_EQ(w.lstChanges->geometry().bottom() + 5, w.pnlSpecialControls->y());
        EXPECT_EQ(w.lstChanges->width(), area->width() - 8);
        // By the same reckoning 8 columns stay free to the right of the label.
        EXPECT_EQ(w.lblTarvosk->geometry().right(), w.pnlSpecialControls->width() - 9);
    }
}

// Presses a key at the focused control; gives whether the About window came
// up (it is closed again with its OK button).
bool aboutShownBy(ui::Program& p, int key, Qt::KeyboardModifiers modifiers)
{
    // The key press does not return while a modal About window is up. The timer goes on firing
    // inside that window's own loop, notes that it is visible and closes it, which lets the key
    // press return. A key that opens nothing leaves this false.
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (p.about()->isVisible()) {
            shown = true;
            QTest::mouseClick(p.about()->Button1, Qt::LeftButton);
        }
    });
    poll.start(5);
    // Falls back to the main window when nothing has the focus, as keyClick() needs a widget to
    // send to.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : p.main();
    QTest::keyClick(target, Qt::Key(key), modifiers);
    return shown;
}

// Records the keys that reach a control.
class KeyRecorder : public QObject {
public:
    // Keys in the order they arrived, without the modifier keys themselves.
    std::vector<int> keys;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        // QTest also presses the modifiers as keys of their own: Ctrl+Alt+V arrives as Control,
        // Alt and V, of which only V is kept.
        if (key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Shift)
            keys.push_back(key);
        // False lets the event go on to the control. True would swallow the key and so change the
        // very behaviour that is being watched.
        return false;
    }
};

TEST_F(Window, ShortcutsNeedCtrlAndAltIgnoreShiftAndPassTheKeyOn)
{
    ui::Program& p = shell.start();
    ui::TfrmMainRML& w = *p.main();
    w.activateWindow();
    // A widget gets the application's focus only in an active window, so the test cannot go on
    // without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.lstChanges->setFocus();
    KeyRecorder recorder;
    // The recorder is destroyed at the end of the test body, before the fixture ends the program.
    // Qt takes a destroyed object out of the filters by itself.
    w.lstChanges->installEventFilter(&recorder);

    const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    // The first two cases differ only in Shift and both open the window. Each of the others lacks
    // Ctrl or Alt and must open nothing.
    for (const Case& c :
         std::vector<Case>{{"Ctrl+Alt+V", ctrlAlt, true},
                           {"Ctrl+Alt+Shift+V", ctrlAlt | Qt::ShiftModifier, true},
                           {"Alt+V", Qt::AltModifier, false},
                           {"Ctrl+V", Qt::ControlModifier, false},
                           {"Ctrl+Shift+V", Qt::ControlModifier | Qt::ShiftModifier, false}}) {
        SCOPED_TRACE(c.name);
        // The About window took the focus while it was up.
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.lstChanges->setFocus();
        // Drops the key of the case before, since the check below expects exactly one.
        recorder.keys.clear();
        EXPECT_EQ(aboutShownBy(p, Qt::Key_V, c.modifiers), c.opens);
        EXPECT_EQ(recorder.keys, std::vector<int>{Qt::Key_V}) << "the key reaches the focused control once";
    }
    // Ctrl+Alt+V brings up the About window itself, so no message box may have been recorded so
    // far.
    EXPECT_TRUE(MessageBoxes::messages().isEmpty());

    // In test mode a message box is recorded and not shown, so this key press returns at once and
    // needs no timer to close anything.
    QTest::keyClick(w.lstChanges, Qt::Key_A, ctrlAlt);
    ASSERT_EQ(MessageBoxes::messages().size(), 1);
    EXPECT_EQ(MessageBoxes::messages()[0], QString::fromStdString(desktop::programInfoMessage(*p.about())));
    EXPECT_EQ(MessageBoxes::lastParent(), &w) << "the box stands over the main window, not the hidden About";

    // The Info item is hidden, yet its shortcut shows the version information.
    QTest::keyClick(w.lstChanges, Qt::Key_I, ctrlAlt | Qt::ShiftModifier);
    ASSERT_EQ(MessageBoxes::messages().size(), 2);
    // The box shows the table form of the text, not the raw message with its tabs and carriage
    // returns.
    EXPECT_EQ(MessageBoxes::messages()[1],
              ui::versionInfoDisplayText(desktop::versionInfoMessage(*p.about())));
    EXPECT_EQ(MessageBoxes::lastParent(), &w);
    EXPECT_FALSE(w.mnuInfo->isVisible());

    // A letter without a shortcut: the count of messages has to stay at two and no error may
    // appear.
    QTest::keyClick(w.lstChanges, Qt::Key_Q, ctrlAlt);
    EXPECT_EQ(MessageBoxes::messages().size(), 2);
    EXPECT_TRUE(MessageBoxes::errors().isEmpty());
}

// Real modal windows (message boxes included) run their own loops here. On a
// real display the window manager gives the focus back to the main window
// only after the modal loop has ended, so the same key press then finds no
// focus widget on its way up to the main window: the closing step below
// takes the focus away to show that, as X with openbox does.
TEST_F(Window, EachShortcutOpensItsWindowOnceThoughTheModalLoopTookTheFocus)
{
    ui::Program& p = shell.start();
    ui::TfrmMainRML& w = *p.main();
    // From here on boxes are really shown and block until they are closed. The switch is static,
    // so it is set back at the end for the tests that follow.
    MessageBoxes::setTestMode(false);
    const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    for (const auto& [name, key] : std::vector<std::pair<const char*, Qt::Key>>{
             {"Ctrl+Alt+A", Qt::Key_A}, {"Ctrl+Alt+I", Qt::Key_I}, {"Ctrl+Alt+V", Qt::Key_V}}) {
        SCOPED_TRACE(name);
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.lstChanges->setFocus();
        int shown = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Finds whichever modal window is up, so one handler serves the two message boxes and
            // the About window alike.
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            // Counts showings and not timer ticks, because the window is closed within the same
            // tick in which it was counted.
            ++shown;
            QTest::keyClick(modal, Qt::Key_Return); // OK, as a user closes it
            // Reached with a visible window only if Return did not close it; the About window then
            // gets a click on its own button.
            if (modal->isVisible())
                QTest::mouseClick(p.about()->Button1, Qt::LeftButton);
            if (QWidget* focus = QApplication::focusWidget())
                focus->clearFocus();
        });
        poll.start(5);
        // Returns only after the modal loop has ended, by which time the timer has closed the
        // window and taken the focus away.
        QTest::keyClick(w.lstChanges, key, ctrlAlt);
        // A second showing would come from the same key press, at once.
        QTest::qWait(50);
        // Stopped before the count is judged, so that no further tick can change it.
        poll.stop();
        EXPECT_EQ(shown, 1);
    }
    MessageBoxes::setTestMode(true);
    EXPECT_TRUE(MessageBoxes::errors().isEmpty());
}

// The real open dialog, shown by the Open button: its folder, its filter's
// names, and where typed keys go. Escape cancels it.
struct OpenDialogSeen {
    // Also tells the timer that the dialog has been dealt with. False after the call means that no
    // dialog came up.
    bool shown = false;
    QString folder;
    QStringList filterNames;
    // Filled in only when the focus was not moved to the folder list first.
    bool typingReachesFileName = false;
};

// Clicks the Open button and questions the dialog from a timer, because the click returns only
// when the dialog is closed. That is also why the handler may write to a local variable: it is
// still alive while the dialog runs.
OpenDialogSeen openDialogOf(ui::TfrmMainRML& w, bool wanderFirst)
{
    OpenDialogSeen seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Later ticks can still come before the dialog is gone. They must not type or collect the
        // filter names a second time.
        if (!dialog || seen.shown)
            return;
        // Lets the dialog finish coming up, so that its folder and focus are settled before they
        // are read.
        QApplication::processEvents();
        seen.shown = true;
        seen.folder = dialog->directory().absolutePath();
        // These object names belong to Qt's own dialog widgets. A native dialog has no such
        // children, and the lists and flags then stay empty or false.
        if (auto* types = dialog->findChild<QComboBox*>("fileTypeCombo"))
            for (int i = 0; i < types->count(); ++i)
                seen.filterNames << types->itemText(i);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (wanderFirst) {
            // The user clicks into the folder list, which then has the focus.
            if (auto* list = dialog->findChild<QAbstractItemView*>("listView"))
                list->setFocus();
        } else if (QWidget* focus = QApplication::focusWidget()) {
            // The letters go to whatever has the focus and not straight to the file name field;
            // only so does the result say where a user's typing would land.
            QTest::keyClicks(focus, "mission");
            seen.typingReachesFileName = name && name->text() == "mission";
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll.start(5);
    // A prepared answer left by an earlier test would be returned in place of a dialog.
    ui::FileDialogs::clearNextFileName();
    ui::MessageBoxes::setTestMode(false);
    QTest::mouseClick(w.btnOpen, Qt::LeftButton);
    ui::MessageBoxes::setTestMode(true);
    return seen;
}

TEST_F(Window, OpenDialogStartsInTheLastArchivesFolderNamesItsFiltersAsDesignedAndTakesTyping)
{
    const fs::path missions = shell.tmp.path() / "missions";
    const fs::path other = shell.tmp.path() / "other";
    fs::create_directories(missions);
    fs::create_directories(other);
    // The stored folder ends in a slash, while the dialog reports its folder without one, which is
    // why the comparisons below use the plain path.
    writeBytes(shell.settingsFile, "[PATH]\r\nLastPath=" + missions.string() + "/\r\n");
    ui::Program& p = shell.start();
    ui::TfrmMainRML& w = *p.main();

    // As stored by the last program run, and wherever the user wandered inside
    // the dialog before cancelling it.
    EXPECT_EQ(openDialogOf(w, true).folder, QString::fromStdString(missions.string()));
    // The dialog before this one was cancelled with the focus in its folder list. Typing must
    // still reach the file name in a new one.
    const OpenDialogSeen seen = openDialogOf(w, false);
    EXPECT_EQ(seen.folder, QString::fromStdString(missions.string()));
    EXPECT_EQ(seen.filterNames, QStringList({"DCSW mission file", "any other file"}));
    EXPECT_TRUE(seen.typingReachesFileName);
    EXPECT_EQ(w.state().mizPath, "") << "a cancelled dialog changes nothing";

    // A file dropped elsewhere moves the dialog's folder along.
    writeBytes(other / "notes.txt", "text");
    // A text file starts no run, yet its folder is recorded as the last path, and the next dialog
    // has to open there.
    dropFiles(w, {(other / "notes.txt").string()});
    EXPECT_EQ(openDialogOf(w, false).folder, QString::fromStdString(other.string()));

    // A stored folder that is not there leaves the choice to the platform.
    w.state().FLastPath = "D:\\";
    // An empty answer stands for a cancelled dialog. No window appears, but FileDialogs still
    // keeps the folder and title it was called with for the checks below.
    ui::FileDialogs::setNextFileName({});
    w.presenter().btnOpenClick();
    EXPECT_EQ(ui::FileDialogs::lastFolder(), "");
    EXPECT_EQ(ui::FileDialogs::lastTitle(), "Open a 'mission' file");
}

TEST_F(Window, HelpItemsAndCreditLabelOpenTheirWindows)
{
    ui::Program& p = shell.start();
    ui::TfrmMainRML& w = *p.main();

    bool aboutShown = false;
    // Set up before the click, since the click blocks in the modal loop and the timer has to fire
    // inside it.
    QTimer::singleShot(20, [&] {
        aboutShown = p.about()->isVisible();
        QTest::mouseClick(p.about()->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(w.lblTarvosk, Qt::LeftButton);
    EXPECT_TRUE(aboutShown);

    bool instructionsShown = false;
    QTimer::singleShot(20, [&] {
        instructionsShown = p.instructions()->isVisible();
        EXPECT_EQ(p.instructions()->lstInstructions->document()->blockCount(), 39);
        p.instructions()->close();
    });
    w.mnuInstructions->trigger();
    EXPECT_TRUE(instructionsShown);
    // Closing the instructions window stores its own place at once; the main window is still open
    // at this point.
    EXPECT_EQ(TIniFile(shell.settingsFile).ReadInteger("INSTR", "Left", -1),
              ui::outerLeft(*p.instructions()));

    // The menu item gives the program information as a message box, unlike the label, which opens
    // the About window.
    w.mnuAbout->trigger();
    ASSERT_EQ(MessageBoxes::messages().size(), 1);
    // Only the beginning is compared, because the user and computer named after it differ from
    // machine to machine.
    EXPECT_TRUE(MessageBoxes::messages()[0].startsWith(
        "Program: TEST_SHELL - DCS: Zorvelt\nVersion: " ZRML_PROJECT_VERSION));
}

TEST_F(Window, EscapeClosesNoneOfTheSecondaryWindowsTheirDesignedWayDoes)
{
    ui::Program& p = shell.start();
    p.reqMods()->model().add("A-4E-C");
    struct Case {
        const char* name;
        QDialog* window;
        std::function<void()> closeAsDesigned;
    };
    // About appears twice, as both the click and the Enter key have to work. Every round opens its
    // window anew with exec().
    for (const Case& c : std::vector<Case>{
             {"Instructions: close box", p.instructions(),
              [&] { p.instructions()->windowHandle()->close(); }},
             {"About: OK button", p.about(), [&] { QTest::mouseClick(p.about()->Button1, Qt::LeftButton); }},
             {"About: Enter presses OK", p.about(), [&] { QTest::keyClick(p.about(), Qt::Key_Return); }},
             {"selection dialog: Do Not Change", p.reqMods(),
              [&] { QTest::mouseClick(p.reqMods()->btnDoNotChange, Qt::LeftButton); }},
         }) {
        SCOPED_TRACE(c.name);
        bool openAfterEscape = false;
        QTimer::singleShot(20, [&] {
            QWidget* focus = QApplication::focusWidget();
            // Escape goes to the focused control, where a user's key would arrive, but only if
            // that control is in the window under test. Otherwise the window itself gets it.
            QTest::keyClick(focus && focus->window() == c.window ? focus : c.window, Qt::Key_Escape);
            openAfterEscape = c.window->isVisible();
            c.closeAsDesigned();
        });
        QTimer guard; // never wait for a person, whatever happens
        guard.setSingleShot(true);
        // Ends exec() if the designed way did not close the window, so that the test fails and
        // does not hang.
        QObject::connect(&guard, &QTimer::timeout, [&] { c.window->done(-1); });
        guard.start(2000);
        c.window->exec();
        EXPECT_TRUE(openAfterEscape);
        // A single-shot timer is no longer active once it has fired, so an active one shows that
        // the window closed without its help.
        EXPECT_TRUE(guard.isActive()) << "closed in the designed way";
        EXPECT_FALSE(c.window->isVisible());
    }
}

TEST_F(Window, DropsThatStartNoRun)
{
    ui::Program& p = shell.start();
    ui::TfrmMainRML& w = *p.main();
    const std::string notes = shell.tmp.file("notes.txt");
    const std::string miz = shell.tmp.file("a.miz");
    writeBytes(notes, "text");
    writeBytes(miz, "zip");
    // Taken after the start, so the search lines are included and any line that a drop adds makes
    // a difference.
    const std::vector<std::string> startLog = logLines(w);

    struct Case {
        const char* name;
        std::vector<std::string> files;
    };
    // Links count as dropped items: an archive together with a link is refused in either order,
    // although only one of them is a file on this machine.
    for (const Case& c : std::vector<Case>{{"no file, only a link", {"https://example.com/a.miz"}},
                                           {"a text and an archive", {notes, miz}},
                                           {"an archive and a link", {miz, "https://example.com/b.miz"}},
                                           {"a link and an archive", {"https://example.com/b.miz", miz}}}) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the message is known to come from this drop and not from
        // the one before.
        w.presenter().setStatusText("");
        dropFiles(w, c.files);
        EXPECT_EQ(w.statusText(), "Drop failure! Select one 'mission' file!");
        EXPECT_EQ(w.state().mizPath, "");
        EXPECT_EQ(w.state().FLastPath, "D:\\");
        EXPECT_EQ(logLines(w), startLog);
    }

    // A marker text: a single file has to be taken over without touching the status line.
    w.presenter().setStatusText("quiet");
    dropFiles(w, {notes});
    // One local file is recorded as the chosen path and its folder as the last one, even though it
    // is no archive and starts no run.
    EXPECT_EQ(w.state().mizPath, notes);
    EXPECT_EQ(w.state().FLastPath, shell.tmp.str() + "/");
    EXPECT_EQ(w.statusText(), "quiet");
    EXPECT_EQ(logLines(w), startLog);

    // A run in progress refuses the next drop before it changes anything.
    w.state().runActive = true;
    dropFiles(w, {miz});
    // An empty drop during a run is ignored as well: not even the failure text may replace the
    // marker.
    dropFiles(w, {});
    w.state().runActive = false;
    EXPECT_EQ(w.state().mizPath, notes);
    EXPECT_EQ(w.statusText(), "quiet");

    // The recorded folder is what the settings file keeps at the end.
    w.close();
    // The refused drops came from the same folder or from none, so the folder of the text file is
    // still the one to be stored.
    EXPECT_EQ(TIniFile(shell.settingsFile).ReadString("PATH", "LastPath", ""), shell.tmp.str() + "/");
}

// The program takes no arguments of its own, but Qt reads its usual options
// and variables in it, as the start-up comment and docs/manual.md say: a platform
// that does not exist, named either way, stops it with Qt's own message.
TEST(Program, QtReadsItsOwnOptionsAndVariables)
{
    TempDir dir;
    struct Case {
        const char* how;
        QStringList args;
        QString variable;
    };
    // In the second case the variable names a platform that exists, so the failure can only come
    // from the option, which takes precedence over the variable.
    for (const Case& c :
         std::vector<Case>{{"QT_QPA_PLATFORM", {}, "zrml-no-such-platform"},
                           {"-platform", {"-platform", "zrml-no-such-platform"}, "offscreen"}}) {
        SCOPED_TRACE(c.how);
        QProcess program;
        // The rest of the environment is passed on unchanged, as the program may need it to find
        // its libraries; only the platform variable is replaced.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", c.variable);
        program.setProcessEnvironment(env);
        // Anything the program might write to its working folder goes away with the temporary one.
        program.setWorkingDirectory(QString::fromStdString(dir.str()));
        program.start(QStringLiteral(ZRML_PROGRAM), c.args);
        ASSERT_TRUE(program.waitForFinished(30000));
        // Qt aborts when it finds no platform, which counts as a crash and not as an exit code.
        // Either a crash or a code other than 0 is accepted here.
        EXPECT_FALSE(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0);
        // The quoted name in the output shows that it was this setting that stopped the program
        // and not some other failure.
        EXPECT_TRUE(program.readAllStandardError().contains("\"zrml-no-such-platform\""));
    }
}

} // namespace
} // namespace zrml::test
