/*
 * Checks that the outer setters and getters count a window's frame, which Qt's own size() leaves
 * out, and that a size below the minimum is raised to it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include "ui/qt/common/WindowGeometry.h"

namespace zrml::ui {
namespace {

TEST(WindowGeometry, OuterValuesIncludeTheFrameOfAShownWindow)
{
    QWidget w;
    w.resize(400, 300);
    w.move(50, 60);
    w.show();
    // The frame is known only once the window is shown and its events are handled.
    QCoreApplication::processEvents();
    const int frameW = w.frameGeometry().width() - w.width();
    const int frameH = w.frameGeometry().height() - w.height();
    ASSERT_GT(frameW, 0) << "the offscreen platform gives windows a frame";
    EXPECT_EQ(outerWidth(w), 400 + frameW);
    EXPECT_EQ(outerHeight(w), 300 + frameH);
    EXPECT_EQ(outerLeft(w), 50);
    EXPECT_EQ(outerTop(w), 60);

    setOuterTop(w, 30);
    setOuterLeft(w, 1200);
    setOuterHeight(w, 250);
    setOuterWidth(w, 333);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.frameGeometry(), QRect(1200, 30, 333, 250));
    // The client area gets what the frame leaves: with a frame 4 wide, 333 outside are 329 inside.
    EXPECT_EQ(w.size(), QSize(333 - frameW, 250 - frameH));
}

TEST(WindowGeometry, SizeBelowTheMinimumIsRaisedToIt)
{
    QWidget w;
    w.setMinimumSize(200, 100);
    w.resize(400, 300);
    w.show();
    QCoreApplication::processEvents();
    setOuterHeight(w, 0);
    setOuterWidth(w, -5);
    EXPECT_EQ(w.size(), QSize(200, 100));
}

} // namespace
} // namespace zrml::ui
