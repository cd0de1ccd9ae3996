/*
 * Reads and sets a window's place and size with the frame counted in. The getters take Qt's frame
 * values; each setter fills in the other three from them and hands all four to setOuter, which
 * takes off the frame margins before it calls setGeometry.
 */
#include "ui/common/WindowGeometry.h"

#include <QMargins>
#include <QWidget>

namespace zrml::ui {

namespace {

// Frame margins as far as the platform knows them; zero before a window
// has its native window, and always under a platform without frames.
QMargins frameMargins(const QWidget& w)
{
    const QRect frame = w.frameGeometry();
    const QRect client = w.geometry();
    // QRect's right() and bottom() lie one pixel inside the edge, in both rectangles alike, so the
    // differences are still the margins.
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

void setOuter(QWidget& w, int left, int top, int width, int height)
{
    if (left == outerLeft(w) && top == outerTop(w) && width == outerWidth(w) && height == outerHeight(w))
        return;
    const QMargins m = frameMargins(w);
    // With 8-pixel side borders, left 100 and width 400 become a client area at 108, 384 wide.
    w.setGeometry(left + m.left(), top + m.top(), width - m.left() - m.right(),
                  height - m.top() - m.bottom());
}

} // namespace

int outerTop(const QWidget& window)
{
    // For a window, y() counts the frame, unlike geometry().y().
    return window.y();
}

int outerLeft(const QWidget& window)
{
    return window.x();
}

int outerHeight(const QWidget& window)
{
    return window.frameGeometry().height();
}

int outerWidth(const QWidget& window)
{
    return window.frameGeometry().width();
}

void setOuterTop(QWidget& window, int top)
{
    setOuter(window, outerLeft(window), top, outerWidth(window), outerHeight(window));
}

void setOuterLeft(QWidget& window, int left)
{
    setOuter(window, left, outerTop(window), outerWidth(window), outerHeight(window));
}

void setOuterHeight(QWidget& window, int height)
{
    setOuter(window, outerLeft(window), outerTop(window), outerWidth(window), height);
}

void setOuterWidth(QWidget& window, int width)
{
    setOuter(window, outerLeft(window), outerTop(window), width, outerHeight(window));
}

} // namespace zrml::ui
