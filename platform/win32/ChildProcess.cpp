#include "platform/ChildProcess.h"
#include "platform/win32/CommandLine.h"

#include <vector>

#include <windows.h>

namespace zrml::platform {
namespace {

// A handle that the child may inherit; closed with the object.
class InheritableHandle {
public:
    InheritableHandle() = default;
    ~InheritableHandle()
    {
        if (h_)
            CloseHandle(h_);
    }
    InheritableHandle(const InheritableHandle&) = delete;
    InheritableHandle& operator=(const InheritableHandle&) = delete;

    static HANDLE nul(DWORD access)
    {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const HANDLE h = CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return h == INVALID_HANDLE_VALUE ? nullptr : h;
    }

    // The caller's own standard handle, or NUL where it has none (a window program).
    void openStd(DWORD which, DWORD nulAccess)
    {
        const HANDLE own = GetStdHandle(which);
        if (own && own != INVALID_HANDLE_VALUE &&
            DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &h_, 0, TRUE,
                            DUPLICATE_SAME_ACCESS))
            return;
        h_ = nul(nulAccess);
    }
    void openNul(DWORD access) { h_ = nul(access); }
    HANDLE get() const { return h_; }

private:
    HANDLE h_ = nullptr;
};

} // namespace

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

    // 7-Zip asks for a password even with -y: its standard input is NUL, so
    // that it reads an end at once instead of waiting on the user's console.
    // Its output goes where the caller's goes.
    InheritableHandle input;
    InheritableHandle output;
    InheritableHandle error;
    input.openNul(GENERIC_READ);
    output.openStd(STD_OUTPUT_HANDLE, GENERIC_WRITE);
    error.openStd(STD_ERROR_HANDLE, GENERIC_WRITE);
    std::vector<HANDLE> handles;
    for (HANDLE h : {input.get(), output.get(), error.get()})
        if (h)
            handles.push_back(h);

    // Only these three are inherited, never another handle the caller holds.
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<unsigned char> listBuffer(listSize);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBuffer.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &listSize))
        return result;
    const bool listed = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                                  handles.size() * sizeof(HANDLE), nullptr, nullptr);

    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.get();
    startup.StartupInfo.hStdOutput = output.get();
    startup.StartupInfo.hStdError = error.get();
    startup.lpAttributeList = list;
    PROCESS_INFORMATION process{};

    // A bare program name ("7z.exe" from a key without "Path") would also be
    // looked for in the current directory, which is the working folder full of
    // the archive's members: leave it out of the search.
    SetEnvironmentVariableA("NoDefaultCurrentDirectoryInExePath", "1");

    // From a console the child shares it (its output appears there and Ctrl+C
    // reaches it); from a window program it gets no console window of its own.
    DWORD flags = EXTENDED_STARTUPINFO_PRESENT;
    if (!GetConsoleWindow())
        flags |= CREATE_NO_WINDOW;
    const BOOL started = listed && CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, flags,
                                                  nullptr, nullptr, &startup.StartupInfo, &process);
    DeleteProcThreadAttributeList(list);
    if (!started)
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
