// The desktop program. It takes no arguments of its own and keeps what it
// remembers in the settings file beside it. Qt reads, as in every Qt program,
// its own command-line options (-platform, -style, -display, ...) and its
// environment (QT_* variables, DISPLAY or WAYLAND_DISPLAY, XDG_* folders, the
// locale); 7-Zip gets the environment and searches PATH for a bare program
// name. The program itself reads one variable: ZRML_7ZIP_CONSOLE, which keeps
// 7-Zip's console report on the terminal (see the README).
#include <QCoreApplication>

#include "app/Startup.h"
#include "platform/ChildProcess.h"
#include "ui/common/GuardedApplication.h"

int main(int argc, char** argv)
{
    zrml::ui::GuardedApplication app(argc, argv);
    // The log is the user's report; 7-Zip's own goes to the terminal on request only.
    if (qEnvironmentVariableIsEmpty("ZRML_7ZIP_CONSOLE"))
        zrml::platform::setChildOutput(zrml::platform::ChildOutput::Discarded);
    zrml::ui::StartupOptions options;
    options.exePath = QCoreApplication::applicationFilePath();
    return zrml::ui::runProgram(options);
}
