#include <iostream>

#include "cli/Commands.h"
#include "cli/Version.h"
#include "platform/Interrupt.h"
#include "text/Paths.h"

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv)
{
    // Before any thread: Ctrl+C and the like end the 7-Zip runs and let each
    // run remove its working files.
    zrml::platform::watchForInterrupts();
    std::ios::sync_with_stdio(false);
#ifdef _WIN32
    // argv[0] is what the user typed (with or without ".exe"); the name is the
    // program file's own, as the window's About box shows it. The console shows
    // the tool's UTF-8 text as it is.
    char own[MAX_PATH * 4] = {};
    const DWORD n = GetModuleFileNameA(nullptr, own, DWORD(sizeof own));
    std::string exeName = n > 0 && n < sizeof own ? zrml::ExtractFileName(std::string(own, n)) : "";
    SetConsoleOutputCP(CP_UTF8);
#else
    std::string exeName = argc > 0 && argv[0] ? zrml::ExtractFileName(argv[0]) : "";
#endif
    if (exeName.empty())
        exeName = zrml::cli::kProgramName;
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return zrml::cli::runCli(exeName, args, std::cout, std::cerr);
}
