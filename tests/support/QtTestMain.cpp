// main() of the GUI test programs: one application object for all tests, and
// message boxes answered without a person.
#include <gtest/gtest.h>

#include "ui/common/GuardedApplication.h"
#include "ui/common/MessageBoxes.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    zrml::ui::GuardedApplication app(argc, argv);
    zrml::ui::MessageBoxes::setTestMode(true);
    return RUN_ALL_TESTS();
}
