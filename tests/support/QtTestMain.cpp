// main() of the GUI test programs: one application object for all tests, and
// message boxes answered without a person.
#include <gtest/gtest.h>

#include "ui/common/GuardedApplication.h"
#include "ui/common/MessageBoxes.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the cases (ctest does, to register each) needs no application.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    zrml::ui::GuardedApplication app(argc, argv);
    zrml::ui::MessageBoxes::setTestMode(true);
    return RUN_ALL_TESTS();
}
