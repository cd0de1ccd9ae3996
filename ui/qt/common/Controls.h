#pragma once
// Small makers of the main window's controls, and what a drop names.
#include <vector>

#include "desktop/MainPresenter.h"
#include "ui/qt/common/Glyphs.h"

class QAction;
class QMenu;
class QMimeData;
class QToolButton;
class QWidget;

namespace zrml::ui {

// A flat 25 x 25 speed button with a picture and a hint, which never takes the focus.
QToolButton* makeFlatSpeedButton(QWidget* parent, const char* name, const char* hint, Glyph glyph);
// A menu item with its hint as tool tip and status tip (none when the hint is empty).
QAction* addMenuItem(QMenu* menu, const char* caption, const char* hint);

// Every name of a drop in the system code page: a local file's path, or a
// link's text for one that names no local file.
std::vector<desktop::DroppedName> droppedNames(const QMimeData* data);

} // namespace zrml::ui
