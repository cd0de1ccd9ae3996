#pragma once
// Where the main window's controls stand in its client area (below the menu
// bar, above the status line), the same in both programs: the three speed
// buttons at the top right, the log, the panel at the bottom and, on it, the
// credit line as wide as its text at the right, so that only a click on the
// text opens the About window. Also the window's design place and sizes.
#include <functional>

#include "desktop/DesktopSettings.h"

namespace zrml::desktop {

inline constexpr int kMainDesignLeft = 229;
inline constexpr int kMainDesignTop = 107;
inline constexpr int kMainDesignClientWidth = 485;
inline constexpr int kMainDesignClientHeight = 414; // below the menu bar
inline constexpr int kMainMinOuterWidth = 501;
inline constexpr int kMainMinOuterHeight = 401;

// A control's place: left, top, width, height (the credit line relative to the panel).
struct MainLayout {
    OuterRect open, save, clear, log, panel, credit;
};

// px turns design pixels (96 dots per inch) into the window's own; the
// identity where the toolkit scales by itself.
MainLayout mainLayout(
    int clientWidth, int clientHeight, int creditTextWidth,
    const std::function<int(int)>& px = [](int v) { return v; });

} // namespace zrml::desktop
