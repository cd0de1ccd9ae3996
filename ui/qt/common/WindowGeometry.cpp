#include "ui/qt/common/WindowGeometry.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace zrml::ui {

namespace {

// Frame margins as far as the platform knows them; zero before a window
// has its native window, and always under a platform without frames.
QMargins frameMargins(const QWidget& w)
{
    const QRect frame = w.frameGeometry();
    const QRect client = w.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

void setOuter(QWidget& w, int left, int top, int width, int height)
{
    if (left == outerLeft(w) && top == outerTop(w) && width == outerWidth(w) && height == outerHeight(w))
        return;
    const QMargins m = frameMargins(w);
    w.setGeometry(left + m.left(), top + m.top(), width - m.left() - m.right(),
                  height - m.top() - m.bottom());
}

// The frame that the window manager gives the program's windows, from one
// that it has framed already; null when none is framed.
QMargins knownFrame(const QWidget& except)
{
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &except && other->isVisible() && !frameMargins(*other).isNull())
            return frameMargins(*other);
    return {};
}

} // namespace

int outerTop(const QWidget& window)
{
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

desktop::OuterRect outerRect(const QWidget& w)
{
    return {outerLeft(w), outerTop(w), outerWidth(w), outerHeight(w)};
}

std::vector<desktop::OuterRect> screenWorkAreas()
{
    std::vector<desktop::OuterRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->availableGeometry();
        areas.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    return areas;
}

std::pair<std::optional<int>, std::optional<int>> placeWindow(QWidget& w, const desktop::SavedGeometry& g)
{
    if (!frameMargins(w).isNull()) {
        if (g.top)
            setOuterTop(w, *g.top);
        if (g.left)
            setOuterLeft(w, *g.left);
        if (g.height)
            setOuterHeight(w, *g.height);
        if (g.width)
            setOuterWidth(w, *g.width);
        return {g.width, g.height};
    }
    // A native window not framed yet takes the frame of one that is: under
    // X the window manager frames a window only after its showing, and a
    // client area put where the frame belongs would move the window by the
    // frame at every start. The window's OuterSizeKeeper puts the outer sizes
    // right once its own frame is known.
    const QMargins m = w.testAttribute(Qt::WA_WState_Created) ? knownFrame(w) : QMargins();
    if (!m.isNull()) {
        const QRect client = w.geometry();
        w.setGeometry(g.left ? *g.left + m.left() : client.x(), g.top ? *g.top + m.top() : client.y(),
                      g.width ? *g.width - m.left() - m.right() : client.width(),
                      g.height ? *g.height - m.top() - m.bottom() : client.height());
        return {g.width, g.height};
    }
    // A window without its native window yet is placed by move(): Qt takes
    // that as the frame's place once the frame exists; resize() keeps that
    // pending place.
    if (g.top)
        w.move(w.x(), *g.top);
    if (g.left)
        w.move(*g.left, w.y());
    if (g.height)
        w.resize(w.width(), *g.height);
    if (g.width)
        w.resize(*g.width, w.height());
    return {g.width, g.height};
}

OuterSizeKeeper::OuterSizeKeeper(QWidget* window, QSize minOuter, QSize assumedFrame)
    : QObject(window), window_(window), minOuter_(minOuter),
      assumedFrame_(assumedFrame.expandedTo(QSize(0, 0)))
{
    if (minOuter.isValid())
        window->setMinimumSize((minOuter - assumedFrame_).expandedTo(QSize(0, 0)));
    window->installEventFilter(this);
}

desktop::OuterRect OuterSizeKeeper::outerRect() const
{
    if (!window_)
        return {};
    if (done_ || !frameMargins(*window_).isNull())
        return ui::outerRect(*window_);
    return {window_->x(), window_->y(), width_.value_or(window_->width() + assumedFrame_.width()),
            height_.value_or(window_->height() + assumedFrame_.height())};
}

void OuterSizeKeeper::setOuterSize(std::optional<int> width, std::optional<int> height)
{
    width_ = width;
    height_ = height;
}

bool OuterSizeKeeper::eventFilter(QObject*, QEvent* event)
{
    if (done_)
        return false;
    // The frame may come with the showing, or later from the window manager.
    if (event->type() == QEvent::Show)
        applyOnceFramed();
    else if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { applyOnceFramed(); });
    return false;
}

void OuterSizeKeeper::applyOnceFramed()
{
    if (done_ || !window_ || !window_->isVisible())
        return;
    const QSize frame = window_->frameGeometry().size() - window_->geometry().size();
    if (frame.width() == 0 && frame.height() == 0)
        return;
    done_ = true;
    if (minOuter_.isValid())
        window_->setMinimumSize((minOuter_ - frame).expandedTo(QSize(0, 0)));
    if (height_)
        setOuterHeight(*window_, *height_);
    if (width_)
        setOuterWidth(*window_, *width_);
    window_->removeEventFilter(this);
}

} // namespace zrml::ui
