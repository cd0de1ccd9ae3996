// The Windows desktop program: no arguments. Everything it keeps is in its
// settings file: beside it for a portable copy, else under %APPDATA%.
#include <windows.h>

#include "ui/win32/Dialogs.h"
#include "ui/win32/Startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    zrml::win32ui::StartupOptions options;
    options.exePath = zrml::win32ui::exePath();
    return zrml::win32ui::runProgram(options);
}
