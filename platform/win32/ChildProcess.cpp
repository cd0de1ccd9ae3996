#include "platform/ChildProcess.h"

#include <vector>

#include <windows.h>

namespace zrml::platform {

namespace {
ChildOutput g_childOutput = ChildOutput::Inherited;
} // namespace

void setChildOutput(ChildOutput output)
{
    g_childOutput = output;
}

ChildResult runCommandLine(const std::string& commandLine)
{
    ChildResult result;
    // CreateProcessA may write into the command line, so it gets a copy.
    std::vector<char> line(commandLine.begin(), commandLine.end());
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

    // A console child of a program without a console would get a console
    // window of its own; a discarded output needs none.
    const DWORD flags = g_childOutput == ChildOutput::Discarded ? CREATE_NO_WINDOW : 0;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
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
