#include "ui/qt/common/WindowGeometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "settings/IniFile.h"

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
    // Before its first showing a window is placed by move(), which Qt takes as
    // the frame's place once the frame exists.
    const bool framed = w.testAttribute(Qt::WA_WState_Created);
    if (g.top)
        framed ? setOuterTop(w, *g.top) : w.move(w.x(), *g.top);
    if (g.left)
        framed ? setOuterLeft(w, *g.left) : w.move(*g.left, w.y());
    // resize() keeps the pending frame place that setGeometry() would drop.
    if (g.height)
        framed ? setOuterHeight(w, *g.height) : w.resize(w.width(), *g.height);
    if (g.width)
        framed ? setOuterWidth(w, *g.width) : w.resize(*g.width, w.height());
    return {g.width, g.height};
}

std::pair<std::optional<int>, std::optional<int>> readGeometry(const TIniFile& ini, const char* section,
                                                               QWidget& w)
{
    return placeWindow(w, desktop::restoredGeometry(ini, section, outerRect(w), screenWorkAreas()));
}

void writeGeometry(TIniFile& ini, const char* section, const QWidget& w)
{
    ini.WriteInteger(section, "Top", outerTop(w));
    ini.WriteInteger(section, "Left", outerLeft(w));
    ini.WriteInteger(section, "Height", outerHeight(w));
    ini.WriteInteger(section, "Width", outerWidth(w));
}

OuterSizeKeeper::OuterSizeKeeper(QWidget* window, QSize minOuter, int assumedFrameWidth)
    : QObject(window), window_(window), minOuter_(minOuter)
{
    if (minOuter.isValid())
        window->setMinimumSize(minOuter - QSize(assumedFrameWidth, 0));
    window->installEventFilter(this);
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
