// The desktop program. It reads Qt's own command-line options and QT_*
// variables as every Qt program does, the settings file (settings/SettingsLocation.h)
// and, for the settings' place, XDG_CONFIG_HOME and HOME; its one argument of
// its own is an optional archive to take in (app/Arguments.h).
#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Arguments.h"
#include "app/Startup.h"
#include "ui/common/GuardedApplication.h"

int main(int argc, char** argv)
{
    zrml::ui::GuardedApplication app(argc, argv);
    // The application object has taken out the options that are Qt's.
    const auto arguments = zrml::ui::parseProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "%s\n", arguments.error.c_str());
        return zrml::ui::kUsageExitStatus;
    }
    zrml::ui::StartupOptions options;
    options.exePath = QCoreApplication::applicationFilePath();
    options.archive = arguments.archive;
    return zrml::ui::runProgram(options);
}
