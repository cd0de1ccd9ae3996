/*
 * Drives the main window's presenter through its public calls and checks three outcomes: what a
 * fake view records, the presenter's state, and the files in a temporary folder. The fixture wires
 * the presenter to fakes; most tests then call FormCreate, which reads the settings file, so that
 * file has to be written first. An Open, a drop or an argument starts a run, which halts at the
 * view's onReqMods callback, where the test plays the user and returns a dialog result. Tests that
 * need a real 7-Zip skip themselves on a machine without one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/MainPresenter.h"
#include "desktop/ReqModsModel.h"
#include "platform/AnsiText.h"
#include "settings/IniFile.h"
#include "sevenzip/Locator.h"
#include "tests/desktop/FakeMainView.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipFixture.h"

namespace zrml {
namespace {

namespace fs = std::filesystem;
using desktop::GeometryOf;
using desktop::OuterRect;

// The member order matters. The presenter holds a reference to the view and pointers to reqMods
// and facts, so it is declared after them and is destroyed before them.
class MainPresenterTest : public testing::Test {
public:
    // Wires the parts together but does not call FormCreate. A test can therefore still write the
    // settings file or swap the registry opener before the start-up reads either.
    MainPresenterTest()
    {
        view.presenter = &presenter;
        presenter.setReqMods(&reqMods);
        presenter.setProgramFacts(&facts);
        presenter.setSettingsFile(dir.file("zorvelt-rml.ini"));
        // The false makes the fake registry behave as if the 7-Zip key were absent, so results do
        // not depend on what is installed on the machine.
        presenter.setRegistryOpener([] { return std::make_unique<test::FakeRegistry>(u"", false); });
    }

    // Starts the window without a 7-Zip in the registry, then hands it this
    // machine's 7-Zip, as a found one would be.
    bool startWithSevenZip()
    {
        presenter.FormCreate();
        presenter.FormShow();
        // The window is already created and shown when this gives false; the caller is expected to
        // skip its test.
        if (test::sevenZipProgram().empty())
            return false;
        // The path carries its own double quotes, the form the registry search stores too. It is
        // set after FormCreate because the search there leaves the field empty.
        presenter.state().sevenZipExe = "\"" + test::sevenZipProgram() + "\"";
        return true;
    }

    // Builds the archive in the temporary folder and returns its full path, ready to be handed to
    // an intake.
    std::string archive(const std::string& name) { return test::buildArchive(dir.file(name)); }

    test::TempDir dir;
    test::CwdGuard cwd; // restored before dir goes
    test::FakeMainView view;
    desktop::ReqModsModel reqMods;
    test::FakeFacts facts;
    desktop::MainPresenter presenter{view};
};

// FormCreate alone runs the search; no FormShow is needed. The five log lines checked here are
// also the count that DropRules relies on to show that no run was started.
TEST_F(MainPresenterTest, StartUpWithout7ZipLogsTheSearchAndKeepsTheDefaults)
{
    presenter.FormCreate();
    // The design's line, then what to do.
    EXPECT_EQ(view.log,
              (std::vector<std::string>{
                  "Searching a 7-Zip installation ...", "Error: HKLM\\SOFTWARE\\7-Zip not found :(",
                  " - ? " + missingKeyCause(""), desktop::missing7ZipHint(dir.file("zorvelt-rml.ini")), ""}));
    // The cause is kept in the state as well as logged.
    EXPECT_EQ(presenter.state().sevenZipSearchCause, missingKeyCause(""));
    EXPECT_EQ(presenter.state().sevenZipExe, "");
    EXPECT_EQ(presenter.state().FLastPath, "D:\\");
    EXPECT_EQ(view.events, std::vector<std::string>{"drops:on"});
    // An OuterRect reads left, top, width, height: the window is at 229 from the left and 107 from
    // the top, 501 wide and 460 high.
    EXPECT_EQ(view.geometry[GeometryOf::Main], (OuterRect{229, 107, 501, 460}));
}

// Each case gets its own view and presenter, because the engine is chosen in FormCreate from the
// settings present at that moment. The last case also shows that section and key names match in
// any case and that blanks around the equals sign are accepted.
TEST_F(MainPresenterTest, TheBuiltInEngineKeyLetsTheWindowRunWithoutAnySevenZip)
{
    // No 7-Zip here: the search names the key unless it is set, and with it
    // set a run reads the archive without 7-Zip.
    const struct {
        const char* settings;
        bool builtIn;
    } cases[] = {{"", false}, {"[ENGINE]\r\nBuiltIn=0\r\n", false}, {"[engine]\r\nbuiltin = 1\r\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        test::FakeMainView v;
        desktop::MainPresenter p{v};
        v.presenter = &p;
        p.setReqMods(&reqMods);
        p.setProgramFacts(&facts);
        const std::string ini = dir.file("engine.ini");
        test::writeBytes(ini, c.settings);
        p.setSettingsFile(ini);
        p.setRegistryOpener([] { return std::make_unique<test::FakeRegistry>(u"", false); });
        p.FormCreate();
        const bool hinted =
            std::find(v.log.begin(), v.log.end(), desktop::missing7ZipHint(ini)) != v.log.end();
        // The hint that names the settings file appears exactly when the built-in engine is off.
        EXPECT_EQ(hinted, !c.builtIn);
        EXPECT_EQ(p.state().archiveEngine, c.builtIn ? ArchiveEngine::BuiltIn : ArchiveEngine::SevenZip);

        const std::string archive = dir.file("plain.miz");
        // Each case starts from a newly written archive, so nothing an earlier round did to it can
        // affect the result.
        fs::remove(archive);
        test::writeBytes(archive,
                         test::zipBytes(test::archiveOf({test::member("mission", "mission = {}\n")})));
        // ProcessMission is called directly here, so the test fills in the two fields an intake
        // would have set: the archive's path and its folder, which ends in a separator.
        p.state().mizPath = archive;
        p.state().FLastPath = dir.str() + test::kSep;
        p.ProcessMission(archive);
        // The member holds a single line of text, so a run that managed to read it logs a count of
        // 1. Without 7-Zip and without the key, that line never appears.
        EXPECT_EQ(std::find(v.log.begin(), v.log.end(), "Lines read   : 1") != v.log.end(), c.builtIn);
    }
}

// The largest mission a run extracts, from [LIMITS] MaxMissionMiB; anything
// but a whole number of MiB from 1 to 1048576 keeps the default of 1 GiB.
TEST_F(MainPresenterTest, MissionSizeLimitComesFromTheSettings)
{
    // The limit is held in bytes: 512 MiB is 512 shifted left by 20, or 536870912, and the largest
    // accepted value, 1048576 MiB, is 1 shifted left by 40. One more, 1048577, falls back to the
    // default instead of being cut down to the maximum.
    const struct {
        const char* value; // nullptr: no such line
        std::uint64_t limit;
    } cases[] = {
        {nullptr, kMissionSizeLimit}, {"512", 512ull << 20},     {"1048576", 1ull << 40},
        {"0", kMissionSizeLimit},     {"-5", kMissionSizeLimit}, {"1048577", kMissionSizeLimit},
        {"lots", kMissionSizeLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        // Without a value the settings file is still written, but empty.
        test::writeBytes(dir.file("zorvelt-rml.ini"),
                         c.value ? std::string("[LIMITS]\r\nMaxMissionMiB=") + c.value + "\r\n" : "");
        test::FakeMainView v;
        desktop::MainPresenter p{v};
        p.setSettingsFile(dir.file("zorvelt-rml.ini"));
        p.FormCreate();
        EXPECT_EQ(p.state().missionSizeLimit, c.limit);
    }
}

// The registry's folder ends in a backslash, and the program name is appended without doubling it.
// The double quotes belong to the stored value, so the log line shows them inside its own single
// quotes.
TEST_F(MainPresenterTest, FoundSevenZipIsQuotedFromThePathValue)
{
    // Replaces the fixture's opener before FormCreate, which is where the search takes place.
    presenter.setRegistryOpener([] { return std::make_unique<test::FakeRegistry>(u"C:\\Tools\\7-Zip\\"); });
    presenter.FormCreate();
    EXPECT_EQ(presenter.state().sevenZipExe, "\"C:\\Tools\\7-Zip\\7z.exe\"");
    EXPECT_EQ(view.log.at(1), "Found 7-Zip exe: '\"C:\\Tools\\7-Zip\\7z.exe\"' :)");
}

// The three ways of taking in an archive must lead to the same run, so every case shares one set
// of checks. Each uses its own archive, since a run rewrites the one it is given.
TEST_F(MainPresenterTest, RunByOpenDropOrArgumentNeutralisesTheTickedEntries)
{
    if (!startWithSevenZip())
        GTEST_SKIP() << "no 7-Zip on this machine";
    struct Case {
        const char* name;
        std::function<void(MainPresenterTest&, const std::string&)> intake;
    };
    // For Open, nextFile is the file the fake dialog will hand back, so it is set before the
    // click; the comma operator guarantees that order.
    const std::vector<Case> cases = {
        {"Open",
         [](MainPresenterTest& t, const std::string& a) { t.view.nextFile = a, t.presenter.btnOpenClick(); }},
        {"drop",
         [](MainPresenterTest& t, const std::string& a) {
             t.presenter.filesDropped({{a, true}});
         }},
        {"argument", [](MainPresenterTest& t, const std::string& a) { t.presenter.takeInArgument(a); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string miz = archive(std::string(c.name) + ".MIZ");
        // The start-up has already recorded an event, and each round adds more; clearing them lets
        // the exact list below describe one run.
        view.events.clear();
        // Called in the middle of the run, when the dialog would be open. It checks that Open and
        // Exit are disabled, then ticks both entries and returns the model's own answer, as a
        // click on the remove button would.
        view.onReqMods = [&] {
            EXPECT_FALSE(view.enabled[RunControl::Open]);
            EXPECT_FALSE(view.enabled[RunControl::Exit]);
            EXPECT_EQ(reqMods.count(), 2);
            reqMods.selectAll();
            return reqMods.removeSelected();
        };
        c.intake(*this, miz);

        EXPECT_EQ(presenter.state().mizPath, miz);
        EXPECT_EQ(presenter.state().FLastPath, dir.str() + test::kSep);
        EXPECT_EQ(view.status, "Processing '" + std::string(c.name) + ".MIZ' ... done");
        EXPECT_EQ(view.events, (std::vector<std::string>{"busy", "reqmods", "idle"}));
        // The run disabled controls on its way in, so they are checked again here: leaving one
        // disabled would lock the user out after a single run.
        for (const RunControl control :
             {RunControl::Exit, RunControl::Open, RunControl::Clear, RunControl::Save})
            EXPECT_TRUE(view.enabled[control]);
        // The mission is read back out of the archive, which proves that the change was packed and
        // not merely made in the working copy. Neutralising turns the opening bracket and quote of
        // an entry into two dashes.
        const auto mission = test::extractMember(miz, "mission");
        ASSERT_TRUE(mission);
        EXPECT_NE(mission->find("--A-4E-C\"] = \"A-4E-C\","), std::string::npos) << *mission;
        EXPECT_NE(mission->find("--Bronco-OV-10A\"]"), std::string::npos);
        EXPECT_FALSE(presenter.state().backupPath.empty());
        EXPECT_TRUE(view.errors.empty());
    }
    // The next Open starts in the folder of the last archive.
    view.nextFile.clear();
    // With nextFile emptied, this Open names no archive; what matters is the folder and title the
    // presenter asked for.
    presenter.btnOpenClick();
    EXPECT_EQ(view.openRequests.back().folder, dir.str() + test::kSep);
    EXPECT_EQ(view.openRequests.back().title, "Open a 'mission' file");
}

// A drop is accepted when it holds exactly one name and that name is a file; the flag beside each
// name is true for a file and false for a link. No case uses a mission file, so the test needs no
// 7-Zip.
TEST_F(MainPresenterTest, DropRules)
{
    presenter.FormCreate();
    const std::string other = dir.file("notes.txt");
    test::writeBytes(other, "x");
    struct Case {
        const char* name;
        std::vector<desktop::DroppedName> names;
        std::string status;  // after the drop
        std::string mizPath; // after the drop
    };
    // Two files are refused even when both are the same file, and one link among the names is
    // enough to refuse the whole drop.
    const std::vector<Case> cases = {
        {"no name", {}, desktop::kDropFailure, ""},
        {"two files", {{other, true}, {other, true}}, desktop::kDropFailure, ""},
        {"a file and a link",
         {{other, true}, {"https://example.org/a.miz", false}},
         desktop::kDropFailure,
         ""},
        {"one link", {{"https://example.org/a.miz", false}}, desktop::kDropFailure, ""},
        {"another file becomes the current file", {{other, true}}, "", other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.status.clear();
        // Cleared in each round, so that a refused drop has to leave it empty to pass.
        presenter.state().mizPath.clear();
        presenter.filesDropped(c.names);
        EXPECT_EQ(view.status, c.status);
        EXPECT_EQ(presenter.state().mizPath, c.mizPath);
    }
    // The folder comes from the last case, the one drop that was accepted.
    EXPECT_EQ(presenter.state().FLastPath, dir.str() + test::kSep);
    EXPECT_TRUE(view.log.size() == 5) << "no run started: only the start-up's five lines";
}

// The extension has to end the whole path: a folder named a.miz does not count, nor does a bare
// miz without its dot. The escaped bytes are the UTF-8 form of the dotted capital I, which must
// not be taken for an ASCII i.
TEST_F(MainPresenterTest, MissionFileTestIsTheExtensionInAnyAsciiCase)
{
    for (const char* yes : {"a.miz", "a.MIZ", "a.Miz", "/x.y/b.c.miz", "C:\\m\\b.miZ"})
        EXPECT_TRUE(desktop::isMissionFile(yes)) << yes;
    for (const char* no : {"a.mizz", "a.zip", "miz", "a.miz/b", "a.miz.bak", "a.m\xC4\xB0z", ""})
        EXPECT_FALSE(desktop::isMissionFile(no)) << no;
}

// The callback below runs while the run is waiting at its dialog, so each call made in it reaches
// a busy presenter.
TEST_F(MainPresenterTest, DuringARunEveryIntakeAndEveryCloseIsRefused)
{
    if (!startWithSevenZip())
        GTEST_SKIP() << "no 7-Zip on this machine";
    const std::string miz = archive("running.miz");
    const std::string second = archive("second.miz");
    view.onReqMods = [&] {
        view.nextFile = second;
        presenter.btnOpenClick();
        presenter.filesDropped({{second, true}});
        presenter.takeInArgument(second);
        EXPECT_FALSE(presenter.closeRequested());
        // The changed position acts as a marker: the settings file must not appear during the run,
        // and the close after the run must write 300.
        view.geometry[GeometryOf::Main].left = 300; // would be written by a close
        presenter.mnuExitClick();
        // Cancelling lets the run end without a change to the mission.
        return int(mrCancel);
    };
    presenter.takeInArgument(miz);

    // Five acts were refused: Open, the drop, the argument, the direct close request and Exit.
    EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "beep"), 5);
    EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "kept"), 1);
    EXPECT_EQ(presenter.state().mizPath, miz);
    // Open is refused before the file dialog is asked for, not after the user has picked a file.
    EXPECT_TRUE(view.openRequests.empty());
    EXPECT_FALSE(fs::exists(dir.file("zorvelt-rml.ini"))) << "nothing written while the run held the window";

    // Once the run has ended, the window closes and writes its settings once.
    EXPECT_TRUE(presenter.closeRequested());
    // The default of -1 would show up here if the key had not been written.
    EXPECT_EQ(TIniFile(dir.file("zorvelt-rml.ini")).ReadInteger("MAIN", "Left", -1), 300);
    // A second close still succeeds but writes nothing, so the file keeps 300 and not 400.
    view.geometry[GeometryOf::Main].left = 400;
    EXPECT_TRUE(presenter.closeRequested());
    EXPECT_EQ(TIniFile(dir.file("zorvelt-rml.ini")).ReadInteger("MAIN", "Left", -1), 300);
    EXPECT_EQ(TIniFile(dir.file("zorvelt-rml.ini")).ReadString("PATH", "LastPath", ""),
              dir.str() + test::kSep);
}

// The error is provoked from inside the dialog callback, after the archive has been unpacked, so
// the run has to fail at a later step.
TEST_F(MainPresenterTest, AnErrorThatStopsTheRunIsShownInTheErrorBoxAfterItsLogLine)
{
    if (!startWithSevenZip())
        GTEST_SKIP() << "no 7-Zip on this machine";
    const std::string miz = archive("gone.miz");
    // The archive's folder is gone by the time the run goes back to it.
    view.onReqMods = [&] {
        presenter.state().FLastPath = dir.file("gone") + test::kSep;
        return int(mrCancel);
    };
    std::vector<std::string> logAtBox;
    // Copies the log at the moment the box is open. Looking at view.log after the run could not
    // tell which lines came before the box.
    view.duringModal = [&] { logAtBox = view.log; };
    presenter.takeInArgument(miz);

    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_FALSE(view.errors.front().empty());
    // The box and the log must carry the same message, so the expected line is built from the
    // box's text.
    const std::string line = ":( Processing stopped: " + view.errors.front() + " :(";
    ASSERT_FALSE(logAtBox.empty());
    EXPECT_EQ(logAtBox.back(), "") << "the box comes after the run's last line";
    EXPECT_NE(std::find(logAtBox.begin(), logAtBox.end(), line), logAtBox.end());
    // A stopped run still ends its status line with done.
    EXPECT_EQ(view.status, "Processing 'gone.miz' ... done");
}

TEST_F(MainPresenterTest, CtrlAltKeysShowTheHelpMessagesAndTheAboutWindow)
{
    struct Case {
        int key;
        bool ctrl, alt;
        int messages, tables, abouts;
    };
    const std::vector<Case> cases = {
        {'A', true, true, 1, 0, 0},  {'I', true, true, 0, 1, 0},  {'V', true, true, 0, 0, 1},
        {'V', false, true, 0, 0, 0}, {'V', true, false, 0, 0, 0}, {'X', true, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.key)) + (c.ctrl ? " ctrl" : "") + (c.alt ? " alt" : ""));
        // The fake view collects across calls, so it is emptied for each key to make the counts
        // those of one key press.
        view.messages.clear();
        view.tables.clear();
        view.events.clear();
        presenter.FormKeyDown(c.key, c.ctrl, c.alt);
        EXPECT_EQ(int(view.messages.size()), c.messages);
        EXPECT_EQ(int(view.tables.size()), c.tables);
        EXPECT_EQ(int(std::count(view.events.begin(), view.events.end(), "about")), c.abouts);
    }
    presenter.FormKeyDown('A', true, true);
    EXPECT_EQ(view.messages.back(),
              "Program: ZORVELT-RML.EXE - DCS: Zorvelt\nVersion: " ZRML_PROJECT_VERSION "\nUser: "
              "pilot@hangar\n\nAutomated RML configuration using 7-Zip tool.");
    presenter.FormKeyDown('I', true, true);
    const auto& rows = view.tables.back();
    // Stops the test here if the count is wrong, because the rows are read by index up to 9 below.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_TRUE(rows[0].wholeRow);
    EXPECT_EQ(rows[0].caption, "Program Version Information:");
    EXPECT_EQ(rows[2].caption, "Product:");
    EXPECT_EQ(rows[2].value, "") << "the product line ends with its tab";
    EXPECT_EQ(rows[6].caption, "Version:");
    EXPECT_EQ(rows[6].tabs, "\t\t");
    EXPECT_EQ(rows[6].value, ZRML_PROJECT_VERSION);
    EXPECT_EQ(rows[9].value, "Z.");
}

// A saved place is kept while the middle of the title bar lies on some screen; otherwise the
// window is moved fully onto one. Keys missing from the section take the design values.
TEST_F(MainPresenterTest, RestoredGeometryIsMovedOntoAVisibleScreen)
{
    struct Case {
        const char* name;
        std::string section; // the MAIN section's lines
        std::vector<OuterRect> screens;
        OuterRect expected;
    };
    // The width of 501 explains most numbers. Left=600 puts the title bar's middle near 850,
    // beyond a screen 800 wide, so the window moves to 800 - 501 = 299. Left=1800 puts it near
    // 2050, on the second screen, so it stays although it spans both. A screen's own top counts
    // too: with a task bar of 40, a Top of 10 becomes 40.
    const std::vector<Case> cases = {
        {"no values: the design place", "", {{0, 0, 800, 600}}, {229, 107, 501, 460}},
        {"on screen: as saved",
         "Top=40\r\nLeft=50\r\nHeight=500\r\nWidth=640\r\n",
         {{0, 0, 800, 600}},
         {50, 40, 640, 500}},
        {"a screen that has gone", "Top=100\r\nLeft=2500\r\n", {{0, 0, 1920, 1040}}, {1419, 100, 501, 460}},
        {"above and left of the screen", "Top=-300\r\nLeft=-900\r\n", {{0, 0, 1920, 1040}}, {0, 0, 501, 460}},
        {"larger than the screen", "Height=2000\r\nWidth=3000\r\n", {{0, 0, 1024, 738}}, {0, 0, 1024, 738}},
        {"on the second screen",
         "Left=2000\r\n",
         {{0, 0, 1920, 1040}, {1920, 0, 1280, 984}},
         {2000, 107, 501, 460}},
        {"across two screens: as saved",
         "Left=1800\r\n",
         {{0, 0, 1920, 1040}, {1920, 0, 1280, 984}},
         {1800, 107, 501, 460}},
        {"partly left of the screen, title bar in reach: as saved",
         "Left=-40\r\n",
         {{0, 0, 800, 600}},
         {-40, 107, 501, 460}},
        {"title bar above the screen", "Top=-20\r\n", {{0, 0, 800, 600}}, {229, 0, 501, 460}},
        {"title bar's middle right of the screen", "Left=600\r\n", {{0, 0, 800, 600}}, {299, 107, 501, 460}},
        {"beside every screen: onto the first",
         "Left=-3000\r\n",
         {{0, 0, 800, 600}, {-1280, 0, 1280, 1024}},
         {0, 107, 501, 460}},
        {"on a screen left of the first",
         "Left=-1000\r\n",
         {{0, 0, 800, 600}, {-1280, 0, 1280, 1024}},
         {-1000, 107, 501, 460}},
        {"a task bar at the top", "Top=10\r\n", {{0, 40, 800, 560}}, {229, 40, 501, 460}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeMainView v;
        v.screens = c.screens;
        desktop::MainPresenter p(v);
        p.setRegistryOpener([] { return std::make_unique<test::FakeRegistry>(u"", false); });
        p.setSettingsFile(dir.file("geometry.ini"));
        test::writeBytes(dir.file("geometry.ini"), "[MAIN]\r\n" + c.section);
        p.FormCreate();
        EXPECT_EQ(v.geometry[GeometryOf::Main], c.expected);
    }
}

// FormCreate leaves the dialog at its design place, and the first FormShow reads the MODS section.
// Left=80 fits and is kept; Top=5000 is pulled up to 1040 - 331 = 709, so that the dialog's lower
// edge meets the screen's.
TEST_F(MainPresenterTest, TheDialogsGeometryComesWithTheFirstShowingAndIsClampedToo)
{
    test::writeBytes(dir.file("zorvelt-rml.ini"), "[MODS]\r\nTop=5000\r\nLeft=80\r\n");
    presenter.FormCreate();
    EXPECT_EQ(view.geometry[GeometryOf::ReqMods], (OuterRect{584, 291, 351, 331}));
    presenter.FormShow();
    EXPECT_EQ(view.geometry[GeometryOf::ReqMods], (OuterRect{80, 1040 - 331, 351, 331}));
    // Stands for the user moving the dialog; reading the settings again would put it back to 709.
    view.geometry[GeometryOf::ReqMods].top = 10;
    presenter.FormShow();
    EXPECT_EQ(view.geometry[GeometryOf::ReqMods].top, 10) << "only the first showing reads it";
}

// FormCreate is not called, so the event list holds nothing from a start-up. Exit turns file drops
// off before the window closes, and the settings are written on the way.
TEST_F(MainPresenterTest, HelpItemsExitAndCreditLineReachTheirWindows)
{
    presenter.mnuInstructionsClick();
    presenter.lblTarvoskClick();
    presenter.mnuExitClick();
    EXPECT_EQ(view.events, (std::vector<std::string>{"instructions", "about", "drops:off", "closed"}));
    EXPECT_TRUE(fs::exists(dir.file("zorvelt-rml.ini")));
}

// FormClose gives false each time the settings cannot be written. The error box appears for the
// first failure, while drops are turned off on both calls.
TEST_F(MainPresenterTest, AnUnwritableSettingsFileIsToldOnceAndTheWindowStillCloses)
{
    fs::create_directory(dir.file("zorvelt-rml.ini")); // a folder where the file should be
    EXPECT_FALSE(presenter.FormClose());
    EXPECT_FALSE(presenter.FormClose());
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_NE(view.errors.front().find("zorvelt-rml.ini"), std::string::npos) << view.errors.front();
    EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "drops:off"), 2);
}

} // namespace
} // namespace zrml
