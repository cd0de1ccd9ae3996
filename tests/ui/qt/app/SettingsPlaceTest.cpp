// The settings file as the running program places it, and a place that cannot
// be written: every window that writes there fails, the user hears of it once.
#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>
#include <filesystem>

#include "tests/ui/qt/app/ShellTestSupport.h"
#include "ui/qt/common/MessageBoxes.h"
#include "ui/qt/help/uInstrRML.h"

namespace zrml::test {
namespace {

namespace fs = std::filesystem;
using ui::MessageBoxes;

TEST(SettingsPlace, AnUnwritablePlaceIsReportedOnceForAllWindowsThatWriteThere)
{
    MessageBoxes::clearRecorded();
    ShellFixture shell;
    shell.settingsFile = shell.tmp.file("no-such-folder/zorvelt-rml.ini");
    ui::Program& p = shell.start();
    for (int i = 0; i < 2; ++i) {
        QTimer::singleShot(20, [&] { p.instructions()->close(); });
        p.main()->mnuInstructions->trigger();
    }
    p.main()->mnuExit->trigger();

    EXPECT_FALSE(p.main()->isVisible());
    EXPECT_FALSE(p.instructions()->isVisible());
    ASSERT_EQ(MessageBoxes::errors().size(), 1) << "two Instructions closes and the main close fail alike";
    EXPECT_TRUE(MessageBoxes::errors()[0].contains(QString::fromStdString(shell.settingsFile)))
        << MessageBoxes::errors()[0].toStdString();
    EXPECT_FALSE(fs::exists(shell.tmp.file("no-such-folder")));
}

} // namespace
} // namespace zrml::test
