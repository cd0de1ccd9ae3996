// main() of the GUI test programs: one application object for all tests,
// message boxes answered without a person, and Qt's own user settings (the
// file dialog's) in a scratch folder instead of the home folder.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "ui/qt/common/GuardedApplication.h"
#include "ui/qt/common/MessageBoxes.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the cases (ctest does, to register each) needs no application.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    zrml::ui::GuardedApplication app(argc, argv);
    zrml::ui::MessageBoxes::setTestMode(true);
    QTemporaryDir qtSettings;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, qtSettings.path());
    return RUN_ALL_TESTS();
}
