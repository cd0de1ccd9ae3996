#include "desktop/MainMenu.h"

#include "desktop/HelpText.h"

namespace zrml::desktop {

const std::vector<Menu>& mainMenu()
{
    using C = MenuCommand;
    static const std::vector<Menu> menus = {
        {"mnuFile",
         "File",
         {
             {"mnuOpen", "Open", kOpenHint, C::Open},
             {"N1", "-", "", C::Open},
             {"mnuSaveLog", "Save log", "Save log to file", C::SaveLog},
             {"mnuClear", "Clear", kClearHint, C::Clear},
         }},
        {"mnuHelp",
         "Help",
         {
             {"mnuInstructions", "Instructions", "How to use this utility", C::Instructions},
             {"mnuAbout", "About", "Version info", C::About, true, 'A'},
             {"mnuInfo", "Info", "", C::Info, false, 'I'},
             {"mnuExit", "Exit", "Leave this utility", C::Exit},
         }},
    };
    return menus;
}

const MenuItem& menuItem(MenuCommand command)
{
    for (const Menu& menu : mainMenu())
        for (const MenuItem& item : menu.items)
            if (!item.separator() && item.command == command)
                return item;
    return mainMenu().front().items.front();
}

} // namespace zrml::desktop
