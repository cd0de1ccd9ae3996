#pragma once
// The pictures of the speed buttons (a normal and a disabled look each) and
// of the About window, drawn with GDI in the shapes and colours of the Linux
// window's pictures.
#include <windows.h>

namespace zrml::win32ui {

enum class Glyph {
    Open,        // main window, 20 x 20
    Save,        // main window, 20 x 20
    Clear,       // main window, 20 x 20
    SelectAll,   // selection dialog, 16 x 16
    UnselectAll, // selection dialog, 16 x 16
    Remove,      // selection dialog, 16 x 16
    Keep,        // selection dialog, 16 x 16
};

// The glyph's edge length in design pixels.
int glyphSize(Glyph glyph);
// Draws the glyph with its top left corner at (left, top), in screen pixels.
void drawGlyph(HDC dc, Glyph glyph, int left, int top, bool enabled);

// The About window's picture, 149 x 193 design pixels: a delta-wing jet
// climbing through a night sky.
HBITMAP makeJetPicture();

// The drag cursor of the main window's log: an arrow above a small box.
HCURSOR makeDragCursor();

} // namespace zrml::win32ui
