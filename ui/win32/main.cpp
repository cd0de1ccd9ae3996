// The Windows desktop program. Everything it keeps is in its settings file:
// beside it for a portable copy, else under %APPDATA%. Its one argument is an
// optional archive to take in (desktop/Arguments.h), as "Open with", a drop on
// the exe or a shortcut with a file pass it; a wrong call is told in a box.
#include <windows.h>

#include "desktop/Arguments.h"
#include "ui/win32/Dialogs.h"
#include "ui/win32/Startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const auto arguments = zrml::desktop::parseProgramArguments(zrml::win32ui::programArguments());
    if (!arguments.error.empty()) {
        zrml::win32ui::MessageBoxes::showError(nullptr, arguments.error);
        return zrml::desktop::kUsageExitStatus;
    }
    // A window program has no console: --help and --version answer in a box.
    if (!arguments.answer.empty()) {
        zrml::win32ui::MessageBoxes::showMessage(nullptr, arguments.answer);
        return 0;
    }
    zrml::win32ui::StartupOptions options;
    options.exePath = zrml::win32ui::exePath();
    options.archive = arguments.archive;
    return zrml::win32ui::runProgram(options);
}
