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
    return settingsFileOfProgram(toCodePage(options.exePath));
}

} // namespace

Program::Program(const StartupOptions& options)
{
    const std::string settings = settingsFileOf(options);

    main_ = std::make_unique<TfrmMainRML>();
    frmMainRML = main_.get();
    main_->presenter().setSettingsFile(settings);
    if (options.openRegistry)
        main_->presenter().setRegistryOpener(options.openRegistry);
    main_->presenter().FormCreate();

    about_ = std::make_unique<TfrmAbout>(options.exePath);
    frmAbout = about_.get();
    main_->setAboutWindow(about_.get());

    instructions_ = std::make_unique<TfrmInstructions>(settings);
    frmInstructions = instructions_.get();
    main_->setInstructionsWindow(instructions_.get());

    reqMods_ = std::make_unique<TfrmReqMods>();
    frmReqMods = reqMods_.get();
    main_->setReqModsDialog(reqMods_.get());
}

Program::~Program()
{
    if (frmReqMods == reqMods_.get())
        frmReqMods = nullptr;
    if (frmInstructions == instructions_.get())
        frmInstructions = nullptr;
    if (frmAbout == about_.get())
        frmAbout = nullptr;
    main_->setReqModsDialog(nullptr);
    main_->setAboutWindow(nullptr);
    main_->setInstructionsWindow(nullptr);
    reqMods_.reset();
    instructions_.reset();
    about_.reset();
    main_.reset();
}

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
