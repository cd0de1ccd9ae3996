#pragma once
// The main window's menu, once for both programs: the two drop-downs and
// their items with captions, hints and Ctrl+Alt keys, in display order, and
// the open dialog's filter. Each program builds its menu from this table and
// hands a chosen item's command to MainPresenter::menuCommand.
#include <array>
#include <vector>

namespace zrml::desktop {

enum class MenuCommand { Open, SaveLog, Clear, Instructions, About, Info, Exit };

struct MenuItem {
    const char* name;    // as designed: mnuOpen, N1, ...
    const char* caption; // "-": a separator
    const char* hint;    // empty: none
    MenuCommand command;
    bool visible = true; // the Info item is reached by its key only
    char key = 0;        // with Ctrl+Alt (Shift not looked at); 0: none
    bool separator() const { return caption[0] == '-' && caption[1] == '\0'; }
};

struct Menu {
    const char* name;
    const char* caption;
    std::vector<MenuItem> items;
};

// Ctrl+Alt with this key shows the About window itself, as a click on the credit line does.
inline constexpr char kAboutWindowKey = 'V';

// The menu bar's drop-downs, left to right.
const std::vector<Menu>& mainMenu();
// The item of a command (the first one; a separator has none of its own).
const MenuItem& menuItem(MenuCommand command);

// The open dialog's choices, the first preselected: a display text and its pattern.
struct FileFilter {
    const char* text;
    const char* pattern;
};
inline constexpr std::array<FileFilter, 2> kOpenFilters{
    {{"DCSW mission file", "*.miz"}, {"any other file", "*.*"}}};

} // namespace zrml::desktop
