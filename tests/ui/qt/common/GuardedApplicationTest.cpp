/*
 * Checks that an exception leaving an event handler becomes an error box while the event loop runs
 * on, and that a prepared file name answers the open dialog without showing one.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <stdexcept>

#include "ui/qt/common/MessageBoxes.h"

namespace zrml::ui {
namespace {

class Thrower : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Cannot open file 'mission'");
        return QObject::event(e);
    }
};

TEST(GuardedApplication, ErrorLeavingAHandlerIsShownAndTheLoopGoesOn)
{
    MessageBoxes::clearRecorded();
    Thrower thrower;
    bool laterEventRan = false;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    // Runs only if the loop outlives the exception thrown by the posted event.
    QTimer::singleShot(0, [&] { laterEventRan = true; });
    // Without this the loop would never end.
    QTimer::singleShot(10, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    ASSERT_EQ(MessageBoxes::errors().size(), 1);
    EXPECT_EQ(MessageBoxes::errors().front(), "Cannot open file 'mission'");
    EXPECT_TRUE(laterEventRan);
}

TEST(FileDialogs, NextAnswerIsGivenWithoutADialog)
{
    FileDialogs::setNextFileName("/tmp/a.miz");
    EXPECT_EQ(FileDialogs::getOpenFileName(nullptr, "Open a 'mission' file", "x|*.miz"), "/tmp/a.miz");
    EXPECT_EQ(FileDialogs::lastTitle(), "Open a 'mission' file");
    // An empty answer is what a cancelled dialog gives.
    FileDialogs::setNextFileName({});
    EXPECT_TRUE(FileDialogs::getOpenFileName(nullptr, "t", "f").isEmpty());
}

} // namespace
} // namespace zrml::ui
