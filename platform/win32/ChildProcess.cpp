#include "platform/ChildProcess.h"
#include "platform/win32/CommandLine.h"

#include <vector>

#include <windows.h>

namespace zrml::platform {

ChildResult runChild(const ChildCommand& command)
{
    ChildResult result;
    // The child must see exactly the arguments meant: a name that the child's
    // split would cut or join differently does not run.
    std::vector<std::string> meant{command.program};
    meant.insert(meant.end(), command.args.begin(), command.args.end());
    if (command.program.empty() || splitCommandLine(command.commandLine) != meant)
        return result;

    // CreateProcessA may write into the command line, so it gets a copy.
    std::vector<char> line(command.commandLine.begin(), command.commandLine.end());
    line.push_back('\0');

    // All zero but the size; the 32-bit build's record is 68 bytes, a 64-bit
    // build's is larger, so the size is taken from the type.
    STARTUPINFOA startup{};
    startup.cb = sizeof(STARTUPINFOA);
    PROCESS_INFORMATION process{};

    // A bare program name ("7z.exe" from a key without "Path") would also be
    // looked for in the current directory, which is the working folder full of
    // the archive's members: leave it out of the search.
    SetEnvironmentVariableA("NoDefaultCurrentDirectoryInExePath", "1");

    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return result;

    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) {
        result.kind = ChildResult::Kind::Exited;
        result.exitCode = code;
    } else {
        result.kind = ChildResult::Kind::NoExitCode;
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return result;
}

} // namespace zrml::platform
