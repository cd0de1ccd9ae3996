#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/InstructionsPresenter.h"
#include "desktop/MainPresenter.h"
#include "desktop/WindowDesign.h"
#include "platform/AnsiText.h"
#include "settings/IniFile.h"
#include "tests/desktop/FakeMainView.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipFixture.h"

namespace zrml {
namespace {

namespace fs = std::filesystem;
using desktop::OuterRect;

// An Instructions window without a toolkit: it records where it is put.
class FakeInstructions : public desktop::InstructionsView {
public:
    OuterRect outerGeometry() const override { return rect; }
    void placeWindow(const desktop::SavedGeometry& g) override
    {
        ++placements;
        rect = desktop::applied(g, rect);
    }
    std::vector<OuterRect> workAreas() const override { return {{0, 0, 1920, 1040}}; }
    void hideWindow() override { ++hides; }
    void showErrorBox(const std::string& text) override { errors.push_back(text); }

    OuterRect rect{268, 160, 601, 440};
    int placements = 0;
    int hides = 0;
    std::vector<std::string> errors;
};

class InstructionsPresenterTest : public testing::Test {
protected:
    test::TempDir dir;
    std::string file = dir.file("zorvelt-rml.ini");
    FakeInstructions view;
    desktop::InstructionsPresenter presenter{view, file};
};

TEST_F(InstructionsPresenterTest, FirstShowingKeepsTheDesignAndClosingWritesAllFourKeysInOrder)
{
    presenter.FormShow();
    EXPECT_EQ(view.placements, 0);
    view.rect = {12, 34, 700, 500};
    EXPECT_TRUE(presenter.closeRequested());
    EXPECT_EQ(view.hides, 1);
    EXPECT_EQ(test::readBytes(file), "[INSTR]\r\nTop=34\r\nLeft=12\r\nHeight=500\r\nWidth=700\r\n");

    // The next showing, also after a restart, puts it back there.
    FakeInstructions restarted;
    desktop::InstructionsPresenter again{restarted, file};
    again.FormShow();
    EXPECT_EQ(restarted.rect, (OuterRect{12, 34, 700, 500}));
}

TEST_F(InstructionsPresenterTest, SavedValuesApplyOneByOne)
{
    const struct {
        const char* section;
        OuterRect shown;
    } cases[] = {
        // A width that is no number keeps the window's own; the others apply.
        {"Top=0x64\r\nLeft=-40\r\nHeight=450\r\nWidth=wide\r\n", {-40, 100, 601, 450}},
        // A place on a screen that has gone is moved onto the one that is there.
        {"Top=200\r\nLeft=3000\r\nHeight=450\r\nWidth=600\r\n", {1320, 200, 600, 450}},
        {"Height=300\r\n", {268, 160, 601, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        test::writeBytes(file, std::string("[INSTR]\r\n") + c.section);
        FakeInstructions v;
        desktop::InstructionsPresenter p{v, file};
        p.FormShow();
        EXPECT_EQ(v.rect, c.shown);
    }
}

TEST_F(InstructionsPresenterTest, UnwritableSettingsStillHideTheWindowAndAreToldOnce)
{
    fs::create_directory(file);
    EXPECT_FALSE(presenter.closeRequested());
    EXPECT_FALSE(presenter.closeRequested());
    EXPECT_EQ(view.hides, 2);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_NE(view.errors.front().find(file), std::string::npos) << view.errors.front();
}

// A font wider than the design's must never run a caption into its value,
// at any scale.
TEST(AboutLayout, ValuesStartAfterTheWidestCaption)
{
    const auto scaled = [](int v) { return v * 3 / 2; };
    const struct {
        int captionText;
        desktop::PixelScale px;
        int valueLeft;
    } cases[] = {
        {55, desktop::designPixels, 240}, // the design's font: its own column
        {66, desktop::designPixels, 244},
        {90, scaled, 360},
        {110, scaled, 377},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.captionText);
        const desktop::AboutLayout l = desktop::aboutLayout(c.captionText, c.px);
        const auto& label1 = l.labels[int(desktop::AboutLabelId::Label1)];
        const auto& fileName = l.labels[int(desktop::AboutLabelId::FileName)];
        EXPECT_EQ(std::string(label1.designText), "Executable:");
        EXPECT_GE(label1.rect.width, c.captionText);
        EXPECT_EQ(fileName.rect.left, c.valueLeft);
        EXPECT_GE(fileName.rect.left - (label1.rect.left + c.captionText), c.px(6));
        // Every value ends where the text column ends.
        EXPECT_EQ(fileName.rect.left + fileName.rect.width, c.px(462));
        EXPECT_EQ(fileName.rect.top, label1.rect.top);
    }
}

// The program's name is upper-cased alike in the log's header and in the
// About facts, letters beyond ASCII included.
TEST(ProgramName, IsUpperCasedAlikeInTheLogAndTheAboutMessage)
{
    test::TempDir dir;
    test::CwdGuard cwd;
    test::FakeMainView view;
    desktop::ReqModsModel reqMods;
    test::FakeFacts facts;
    facts.fileName = platform::toAnsi(u"z\u00f6rvelt.exe");
    const std::string upper = platform::toAnsi(u"Z\u00d6RVELT.EXE");
    desktop::MainPresenter presenter{view};
    view.presenter = &presenter;
    presenter.setReqMods(&reqMods);
    presenter.setProgramFacts(&facts);
    const std::string ini = dir.file("zorvelt-rml.ini");
    test::writeBytes(ini, "[ENGINE]\r\nBuiltIn=1\r\n");
    presenter.setSettingsFile(ini);
    presenter.setRegistryOpener([] { return std::make_unique<test::FakeRegistry>(u"", false); });
    presenter.FormCreate();

    const std::string archive = dir.file("plain.miz");
    test::writeBytes(archive, test::zipBytes(test::archiveOf({test::member("mission", "mission = {}\n")})));
    presenter.state().mizPath = archive;
    presenter.ProcessMission(archive);
    EXPECT_NE(std::find(view.log.begin(), view.log.end(), "Program: " + upper + " - DCS: Zorvelt"),
              view.log.end());

    presenter.mnuAboutClick();
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages.front().rfind("Program: " + upper + " - DCS: Zorvelt\n", 0), 0u)
        << view.messages.front();
}

} // namespace
} // namespace zrml
