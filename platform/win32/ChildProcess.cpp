#include "platform/ChildProcess.h"
#include "platform/win32/CommandLine.h"

#include <algorithm>
#include <vector>

#include <windows.h>

namespace zrml::platform {

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool isAbsolute(const std::string& path)
{
    return (path.size() >= 3 && path[1] == ':' && isSeparator(path[2])) ||
           (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]));
}

bool isFile(const std::string& path)
{
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

ChildOutput g_childOutput = ChildOutput::Inherited;

} // namespace

void setChildOutput(ChildOutput output)
{
    g_childOutput = output;
}

std::string findProgram(const std::string& program)
{
    if (program.empty())
        return {};
    if (program.find_first_of("\\/:") != std::string::npos) {
        char full[MAX_PATH + 1];
        const DWORD n = GetFullPathNameA(program.c_str(), sizeof full, full, nullptr);
        return n > 0 && n < sizeof full ? std::string(full, n) : std::string();
    }
    const std::string name = program.find('.') == std::string::npos ? program + ".exe" : program;
    std::vector<std::string> folders;
    char self[MAX_PATH + 1];
    const DWORD selfLength = GetModuleFileNameA(nullptr, self, sizeof self);
    if (selfLength > 0 && selfLength < sizeof self) {
        std::string s(self, selfLength);
        folders.push_back(s.substr(0, s.find_last_of("\\/")));
    }
    char buffer[MAX_PATH + 1];
    UINT n = GetSystemDirectoryA(buffer, sizeof buffer);
    if (n > 0 && n < sizeof buffer)
        folders.emplace_back(buffer, n);
    n = GetWindowsDirectoryA(buffer, sizeof buffer);
    if (n > 0 && n < sizeof buffer)
        folders.emplace_back(buffer, n);
    const DWORD pathLength = GetEnvironmentVariableA("PATH", nullptr, 0);
    if (pathLength > 0) {
        std::string path(pathLength, '\0');
        path.resize(GetEnvironmentVariableA("PATH", path.data(), pathLength));
        for (std::size_t start = 0; start <= path.size();) {
            const auto end = std::min(path.find(';', start), path.size());
            std::string folder = path.substr(start, end - start);
            start = end + 1;
            if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
                folder = folder.substr(1, folder.size() - 2);
            if (isAbsolute(folder))
                folders.push_back(folder);
        }
    }
    for (const std::string& folder : folders) {
        const std::string candidate = folder + (isSeparator(folder.back()) ? "" : "\\") + name;
        if (isFile(candidate))
            return candidate;
    }
    return {};
}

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

    // Standard output into a file: the one handle the child inherits.
    HANDLE output = INVALID_HANDLE_VALUE;
    if (!command.outputFile.empty()) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        output = CreateFileA(command.outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output == INVALID_HANDLE_VALUE)
            return result;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = output;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    // A console child of a program without a console would get a console
    // window of its own; a discarded output needs none.
    const DWORD flags = g_childOutput == ChildOutput::Discarded ? CREATE_NO_WINDOW : 0;
    const BOOL started =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, output != INVALID_HANDLE_VALUE, flags, nullptr,
                       nullptr, &startup, &process);
    if (output != INVALID_HANDLE_VALUE)
        CloseHandle(output);
    if (!started)
        return result;

    const DWORD limit = command.timeLimitSeconds > 0 ? DWORD(command.timeLimitSeconds) * 1000 : INFINITE;
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, limit) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        result.kind = ChildResult::Kind::TimedOut;
    } else if (GetExitCodeProcess(process.hProcess, &code)) {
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
