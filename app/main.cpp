// The desktop program: no arguments, no environment; everything it keeps is
// in the settings file beside it.
#include <QCoreApplication>

#include "app/Startup.h"
#include "ui/common/GuardedApplication.h"

int main(int argc, char** argv)
{
    zrml::ui::GuardedApplication app(argc, argv);
    zrml::ui::StartupOptions options;
    options.exePath = QCoreApplication::applicationFilePath();
    return zrml::ui::runProgram(options);
}
