// The desktop program. It reads Qt's own command-line options (-platform,
// -style, ...) and environment (QT_* variables, DISPLAY or WAYLAND_DISPLAY,
// the locale) as every Qt program does, the settings file
// (settings/SettingsLocation.h) and, for the settings' place, XDG_CONFIG_HOME
// and HOME; its one argument of its own is an optional archive to take in
// (desktop/Arguments.h), besides --help and --version. ZRML_7ZIP_CONSOLE keeps 7-Zip's console report on the
// terminal (see docs/manual.md); 7-Zip gets the environment and searches PATH
// for a bare program name.
#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/Arguments.h"
#include "platform/AnsiText.h"
#include "platform/ChildProcess.h"
#include "platform/ProgramFile.h"
#include "ui/qt/app/Startup.h"
#include "ui/qt/common/CodePageText.h"
#include "ui/qt/common/GuardedApplication.h"
#include "verinfo/uAppVerInfo.h"

namespace {

// The version of the program's own version resource, as the About box shows it.
std::string ownVersion()
{
    try {
        const TAppVerInfo info(zrml::platform::programFile());
        const std::string version = zrml::platform::toAnsi(info.GetFileVersion(info.GetTranslation()));
        return version.empty() ? "unknown" : version;
    } catch (const std::exception&) {
        return "unknown";
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Before the application object opens the display: a wrong call, --help
    // and --version need none.
    const auto early = zrml::desktop::parseProgramArguments(
        zrml::desktop::withoutToolkitOptions(std::vector<std::string>(argv + 1, argv + argc)), ownVersion);
    if (!early.answer.empty()) {
        (void)std::fputs(early.answer.c_str(), stdout);
        return 0;
    }
    if (!early.error.empty()) {
        std::fprintf(stderr, "%s\n", early.error.c_str());
        return zrml::desktop::kUsageExitStatus;
    }
    zrml::ui::GuardedApplication app(argc, argv);
    // The application object has taken out the options that are Qt's.
    const auto arguments =
        zrml::desktop::parseProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "%s\n", arguments.error.c_str());
        return zrml::desktop::kUsageExitStatus;
    }
    // The log is the user's report; 7-Zip's own goes to the terminal on request only.
    if (qEnvironmentVariableIsEmpty("ZRML_7ZIP_CONSOLE"))
        zrml::platform::setChildOutput(zrml::platform::ChildOutput::Discarded);
    zrml::ui::StartupOptions options;
    options.exePath = zrml::ui::toCodePage(QCoreApplication::applicationFilePath());
    options.archive = arguments.archive;
    return zrml::ui::runProgram(options);
}
