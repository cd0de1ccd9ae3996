#pragma once
// Start-up of the desktop program: its four windows, created once and in
// order, then the event loop.
#include <string>

#include "desktop/ProgramWindows.h"
#include "ui/qt/main/uMainRML.h"

namespace zrml::ui {

using desktop::StartupOptions;

// The program's windows, made in the designed order (desktop/ProgramWindows.h).
class Program : public desktop::ProgramWindows<TfrmMainRML, TfrmAbout, TfrmInstructions, TfrmReqMods> {
public:
    explicit Program(const StartupOptions& options);
    ~Program();
};

// Once the event loop runs, hands the archive to the main window as a drop of
// that one file: same checks, same run, same log.
void takeInArchiveWhenRunning(TfrmMainRML& main, const std::string& archive);

// Creates the windows, shows the main window and runs the event loop until it
// closes; an archive given in the options arrives first, as a drop of that one
// file would. An error during start-up is shown in the error box. Always 0.
int runProgram(const StartupOptions& options);

} // namespace zrml::ui
