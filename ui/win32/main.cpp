// The Windows desktop program: no arguments, no environment; everything it
// keeps is in the settings file beside it.
#include <windows.h>

#include "ui/win32/Dialogs.h"
#include "ui/win32/Startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    zrml::win32ui::StartupOptions options;
    options.exePath = zrml::win32ui::exePath();
    return zrml::win32ui::runProgram(options);
}
