#pragma once
// Start-up of the Windows desktop program: its four windows, created once
// and in order, then the message loop.
#include <windows.h>

#include <string>
#include <vector>

#include "desktop/ProgramWindows.h"
#include "ui/win32/uMainRML.h"

namespace zrml::win32ui {

using desktop::StartupOptions;

// The program's windows, made in the designed order (desktop/ProgramWindows.h).
class Program : public desktop::ProgramWindows<TfrmMainRML, TfrmAbout, TfrmInstructions, TfrmReqMods> {
public:
    explicit Program(const StartupOptions& options);
    ~Program();
};

// Common controls and the window classes' needs; once per process.
void initialiseApplication();

// One step of the message loop: the main window's key preview sees a key
// for it or one of its controls first, then the key goes on as usual.
void dispatchMessage(MSG& msg);
// Handles every message waiting now, as the loop would.
void processMessages();

// Creates the windows, shows the main window and runs the message loop
// until it closes; an archive given in the options arrives first, as a drop
// of that one file would. An error during start-up is shown in the error
// box. Always 0.
int runProgram(const StartupOptions& options);

// The program's command line after its own name, as 8-bit texts in the
// system code page.
std::vector<std::string> programArguments();

} // namespace zrml::win32ui
