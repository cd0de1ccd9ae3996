#pragma once
// Speed buttons: owner-drawn buttons that never take the keyboard focus and
// show a picture with a normal and a disabled look. A flat one shows its edge
// only while the mouse is over it; the others always look raised.
#include <windows.h>

#include "ui/win32/Glyphs.h"

namespace zrml::win32ui {

// The picture stands left of the caption (margin 7, spacing 7), or in the
// middle of a button without caption. Sizes and positions in screen pixels.
HWND createSpeedButton(HWND parent, int id, const char* caption, Glyph glyph, bool flat, int left, int top,
                       int width, int height);

// Where a speed button with a caption puts its picture and its caption: the
// picture 7 pixels in, the caption 7 beyond it, as long as the caption then
// ends inside the button's edge; otherwise the two move left together (never
// onto the edge), so that no letter of the caption is cut.
struct SpeedButtonLayout {
    int glyphLeft;
    RECT text;
};
SpeedButtonLayout speedButtonLayout(const RECT& button, int glyphSize, int captionWidth, bool pressed);
// The width of a button's caption in its font.
int captionWidth(HWND button);

// Draws a speed button; the parent calls it for WM_DRAWITEM. False for
// another kind of control.
bool drawSpeedButton(const DRAWITEMSTRUCT& item);

// True when a click notification comes from an enabled button: a disabled
// speed button does not click, however the message came.
bool clickAllowed(HWND button);

} // namespace zrml::win32ui
