#pragma once
// The button pictures of the main window and the selection dialog, each with
// a normal and a disabled look.
#include <QIcon>

namespace zrml::ui {

enum class Glyph {
    Open, // the main window's speed buttons
    Save,
    Clear,
    SelectAll, // the selection dialog's buttons
    UnselectAll,
    Remove,
    Keep,
};

// Width and height of the picture in pixels.
int glyphSize(Glyph glyph);
// The picture in colour for the Normal mode and greyed for the Disabled mode.
QIcon glyphIcon(Glyph glyph);

} // namespace zrml::ui
