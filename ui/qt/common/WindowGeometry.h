#pragma once
// A window's outer geometry: the frame with title bar and borders, as the
// settings file keeps it. Qt's geometry() is the client area inside the frame,
// so these helpers add or take off the frame's margins.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <optional>
#include <utility>
#include <vector>

#include "desktop/DesktopSettings.h"

class QWidget;

namespace zrml::ui {

int outerTop(const QWidget& window);
int outerLeft(const QWidget& window);
int outerHeight(const QWidget& window);
int outerWidth(const QWidget& window);

// Each puts one value in place and keeps the other three. A value equal to the
// current one changes nothing, so a missing setting leaves the window alone.
// Sizes below the window's minimum size are raised to it.
void setOuterTop(QWidget& window, int top);
void setOuterLeft(QWidget& window, int left);
void setOuterHeight(QWidget& window, int height);
void setOuterWidth(QWidget& window, int width);

desktop::OuterRect outerRect(const QWidget& window);
// The screens' areas that windows may take (without panels and task bars).
std::vector<desktop::OuterRect> screenWorkAreas();

// Puts Top, Left, Height and Width into a window, in this order; a missing
// value keeps the window's own. Gives the sizes put, for the window's
// OuterSizeKeeper: a window not yet framed takes them as its client size.
std::pair<std::optional<int>, std::optional<int>> placeWindow(QWidget& window,
                                                              const desktop::SavedGeometry& geometry);

// The settings keep outer geometry (frame included), but a window that was
// never shown has no frame yet, and Qt takes a size given then as the client
// size. Once the frame is known after the first showing, the outer sizes and
// the outer minimum are put in place.
class OuterSizeKeeper : public QObject {
public:
    // minOuter may be invalid (no minimum). Until the frame is known, a frame
    // of assumedFrame is taken off the minimum and added to the client size.
    OuterSizeKeeper(QWidget* window, QSize minOuter, QSize assumedFrame);
    void setOuterSize(std::optional<int> width, std::optional<int> height);
    // The window's outer geometry; before its frame is known, the sizes to
    // come, or its client size with the assumed frame.
    desktop::OuterRect outerRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyOnceFramed();

    QPointer<QWidget> window_;
    QSize minOuter_;
    QSize assumedFrame_;
    std::optional<int> width_;
    std::optional<int> height_;
    bool done_ = false;
};

} // namespace zrml::ui
