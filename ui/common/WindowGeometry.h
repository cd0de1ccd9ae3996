#pragma once
// A window's outer geometry: the frame with title bar and borders, as the
// settings file keeps it. Qt's geometry() is the client area inside the frame,
// so these helpers add or take off the frame's margins.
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

} // namespace zrml::ui
