#include "ui/qt/app/Startup.h"

#include <QApplication>
#include <QTimer>

#include "settings/SettingsLocation.h"
#include "ui/qt/common/CodePageText.h"
#include "ui/qt/common/GuardedApplication.h"
#include "ui/qt/help/uAboutRML.h"
#include "ui/qt/help/uInstrRML.h"
#include "ui/qt/reqmods/uReqModList.h"

namespace zrml::ui {

namespace {

std::string settingsFileOf(const StartupOptions& options)
{
    if (!options.settingsFile.empty())
        return options.settingsFile;
    return settingsFileOfProgram(options.exePath);
}

} // namespace

Program::Program(const StartupOptions& options)
    : ProgramWindows(
          {&frmMainRML, &frmAbout, &frmInstructions, &frmReqMods}, settingsFileOf(options),
          options.openRegistry,
          {[&](TfrmMainRML&) { return std::make_unique<TfrmAbout>(fromCodePage(options.exePath)); },
           [&](TfrmMainRML& main) {
               return std::make_unique<TfrmInstructions>(main.presenter().settingsFile());
           },
           [](TfrmMainRML&) { return std::make_unique<TfrmReqMods>(); }})
{
}

Program::~Program() = default;

void takeInArchiveWhenRunning(TfrmMainRML& main, const std::string& archive)
{
    TfrmMainRML* window = &main;
    QTimer::singleShot(
        0, window, [window, archive] { runGuarded([&] { window->presenter().takeInArgument(archive); }); });
}

int runProgram(const StartupOptions& options)
{
    runGuarded([&] {
        Program program(options);
        TfrmMainRML* main = program.main();
        main->show();
        if (!options.archive.empty())
            takeInArchiveWhenRunning(*main, options.archive);
        QApplication::exec();
    });
    return 0;
}

} // namespace zrml::ui
