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
namespace zrml {
class TIniFile;
} // namespace zrml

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
// value keeps the window's own. Gives the sizes put (for an OuterSizeKeeper
// of a window not yet shown).
std::pair<std::optional<int>, std::optional<int>> placeWindow(QWidget& window,
                                                              const desktop::SavedGeometry& geometry);
// Reads a settings section's geometry into a window, moved onto a screen
// that is there (desktop::restoredGeometry); gives the sizes the file held.
std::pair<std::optional<int>, std::optional<int>> readGeometry(const TIniFile& ini, const char* section,
                                                               QWidget& window);
// Writes the window's outer Top, Left, Height and Width into a section.
void writeGeometry(TIniFile& ini, const char* section, const QWidget& window);

// The settings keep outer geometry (frame included), but a window that was
// never shown has no frame yet, and Qt takes a size given then as the client
// size. Once the frame is known after the first showing, the outer sizes and
// the outer minimum are put in place.
class OuterSizeKeeper : public QObject {
public:
    // minOuter may be invalid (no minimum); until the frame is known, a frame
    // of assumedFrameWidth pixels is taken off the minimum width.
    OuterSizeKeeper(QWidget* window, QSize minOuter, int assumedFrameWidth);
    void setOuterSize(std::optional<int> width, std::optional<int> height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyOnceFramed();

    QPointer<QWidget> window_;
    QSize minOuter_;
    std::optional<int> width_;
    std::optional<int> height_;
    bool done_ = false;
};

} // namespace zrml::ui
