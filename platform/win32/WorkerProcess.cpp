#include "platform/WorkerProcess.h"
#include "platform/Interrupt.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/UniqueHandle.h"

#include <mutex>
#include <vector>

#include <windows.h>

namespace zrml::platform {

namespace {

// One argument as the C runtime's start-up code splits it back: quoted, with
// the backslashes before a quote (and before the closing quote) doubled.
std::string quote(const std::string& arg)
{
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

} // namespace

WorkerResult runWorker(const std::string& program, const std::vector<std::string>& args,
                       const std::string& folder)
{
    WorkerResult result;
    std::string commandLine = "\"" + program + "\"";
    for (const std::string& a : args)
        commandLine += " " + quote(a);
    std::vector<std::string> meant{program};
    meant.insert(meant.end(), args.begin(), args.end());
    if (program.empty() || splitCommandLine(commandLine) != meant)
        return result;

    // The pipe's write end must be inherited by this child only: children
    // started at the same moment from other threads would hold it open too.
    static std::mutex starting;
    std::unique_lock<std::mutex> lock(starting);
    SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof inherit;
    inherit.bInheritHandle = TRUE;
    HANDLE pipeRead = nullptr, pipeWrite = nullptr;
    if (!CreatePipe(&pipeRead, &pipeWrite, &inherit, 0))
        return result;
    UniqueHandle readEnd(pipeRead), writeEnd(pipeWrite);
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    UniqueHandle nul(CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr));
    // Standard error goes to a temporary file that goes when it is closed.
    char tempDir[MAX_PATH + 1] = {};
    char tempName[MAX_PATH + 1] = {};
    UniqueHandle errors;
    if (GetTempPathA(sizeof tempDir, tempDir) && GetTempFileNameA(tempDir, "zrm", 0, tempName))
        errors.reset(CreateFileA(tempName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherit, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul.valid() ? nul.get() : INVALID_HANDLE_VALUE;
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = errors.valid() ? errors.get() : GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    const BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                                   &startup, &started);
    writeEnd.reset();
    nul.reset();
    lock.unlock();
    if (!ok)
        return result;
    const OwnedProcess process(started);

    // It shares the console and gets Ctrl+C itself; a stop asked otherwise ends it.
    const InterruptibleChild stoppable(process.process.get(), InterruptibleChild::Kind::ChildRun);
    char buffer[1 << 16];
    DWORD got = 0;
    while (ReadFile(readEnd.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        result.output.append(buffer, got);
    readEnd.reset();

    WaitForSingleObject(process.process.get(), INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.process.get(), &code)) {
        result.end.kind = ChildResult::Kind::Exited;
        result.end.exitCode = code;
    } else {
        result.end.kind = ChildResult::Kind::NoExitCode;
    }
    if (errors.valid()) {
        SetFilePointer(errors.get(), 0, nullptr, FILE_BEGIN);
        while (ReadFile(errors.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
            result.errors.append(buffer, got);
    }
    return result;
}

} // namespace zrml::platform
