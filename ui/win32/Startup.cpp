/*
 * Brings the program up, runs its message loop and takes it down again. runProgram builds the four
 * windows as one Program object, shows the main one, hands over an archive if there is one, and
 * then feeds messages to dispatchMessage until WM_QUIT. processMessages drains the queue through
 * that same function, so key preview works alike in both.
 */
#include "ui/win32/Startup.h"

#include <commctrl.h>
#include <shellapi.h>

#include "platform/AnsiText.h"

#include "settings/IniFile.h"
#include "settings/SettingsLocation.h"
#include "ui/win32/uAboutRML.h"
#include "ui/win32/uInstrRML.h"
#include "ui/win32/uReqModList.h"

namespace zrml::win32ui {

// The three factories need the finished main window, whose handle they pass on. The first one
// refers to the caller's options, which must therefore still exist when it runs.
Program::Program(const StartupOptions& options)
    : ProgramWindows(
          {&frmMainRML, &frmAbout, &frmInstructions, &frmReqMods},
          options.settingsFile.empty() ? settingsFileOfProgram(options.exePath) : options.settingsFile,
          options.openRegistry,
          {[&](TfrmMainRML& main) { return std::make_unique<TfrmAbout>(options.exePath, main.Handle); },
           [](TfrmMainRML& main) {
               return std::make_unique<TfrmInstructions>(main.presenter().settingsFile(), main.Handle);
           },
           [](TfrmMainRML& main) { return std::make_unique<TfrmReqMods>(main.Handle); }})
{
}

// The owned windows go before their owner.
Program::~Program() = default;

void initialiseApplication()
{
    static const bool done = [] {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&icc);
        return true;
    }();
    (void)done;
}

void dispatchMessage(MSG& msg)
{
    // Keys pressed together with Alt arrive as WM_SYSKEYDOWN, so both messages are previewed.
    // Window::ShowModal has its own loop and skips this preview.
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && frmMainRML && frmMainRML->Handle &&
        (msg.hwnd == frmMainRML->Handle || IsChild(frmMainRML->Handle, msg.hwnd))) {
        const WORD key = LOWORD(msg.wParam);
        const TShiftState shift = currentShiftState();
        runGuarded([&] { frmMainRML->presenter().FormKeyDown(key, shift.ctrl, shift.alt); });
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void processMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessageA has already removed WM_QUIT, so it is posted again; otherwise the outer
        // loop would never see it and would not end.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            return;
        }
        dispatchMessage(msg);
    }
}

int runProgram(const StartupOptions& options)
{
    initialiseApplication();
    runGuarded([&] {
        Program program(options);
        program.main()->setQuitOnDestroy(true);
        ShowWindow(program.main()->Handle, SW_SHOWNORMAL);
        UpdateWindow(program.main()->Handle);
        // Guarded separately from the start-up, so that trouble with the archive does not keep the
        // loop below from running.
        if (!options.archive.empty())
            runGuarded([&] { program.main()->presenter().takeInArgument(options.archive); });
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            dispatchMessage(msg);
    });
    return 0;
}

std::vector<std::string> programArguments()
{
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return args;
    for (int i = 1; i < count; ++i)
        args.push_back(platform::toAnsi(reinterpret_cast<const char16_t*>(argv[i])));
    // One block holds the array and its strings, so a single call frees both.
    LocalFree(argv);
    return args;
}

} // namespace zrml::win32ui
