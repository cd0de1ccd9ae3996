#include "platform/ChildProcess.h"
#include "platform/Interrupt.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WidePath.h"

#include <algorithm>
#include <vector>

#include <windows.h>

namespace zrml::platform {
namespace {

// A handle that the child may inherit; closed with the object.
class InheritableHandle {
public:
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
        HANDLE copy = nullptr;
        if (own && own != INVALID_HANDLE_VALUE &&
            DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                            DUPLICATE_SAME_ACCESS)) {
            h_.reset(copy);
            return;
        }
        h_.reset(nul(nulAccess));
    }
    void openNul(DWORD access) { h_.reset(nul(access)); }
    // A new file (replacing an old one of that name).
    bool openNew(const std::string& name)
    {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        // Shared for deletion: the caller removes the file at once, while
        // Wine may let the ended child hold its copy of the handle a moment.
        const HANDLE h =
            CreateFileW(widePath(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        h_.reset(h);
        return h_.valid();
    }
    HANDLE get() const { return h_.get(); }
    void close() { h_.reset(); }

private:
    UniqueHandle h_;
};

} // namespace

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
    const DWORD a = GetFileAttributesW(widePath(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

constexpr LONGLONG kErrorRoom = 64 * 1024;

bool seek(HANDLE file, LONGLONG to)
{
    LARGE_INTEGER at{};
    at.QuadPart = to;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != FALSE;
}

bool takeRoom(HANDLE file)
{
    const bool taken = seek(file, kErrorRoom) && SetEndOfFile(file);
    return seek(file, 0) && taken;
}

void cutToWritten(HANDLE file)
{
    LARGE_INTEGER at{};
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &at, FILE_CURRENT) || !SetEndOfFile(file)) {
        // Better nothing than a reason followed by the room's zeros.
        seek(file, 0);
        SetEndOfFile(file);
    }
}

ChildOutput g_childOutput = ChildOutput::Inherited;

// The current directory for a child: empty (its parent's) while that is short
// enough for CreateProcess, else its short name (ASCII), else empty.
std::string childFolder()
{
    std::wstring current(GetCurrentDirectoryW(0, nullptr), L'\0');
    const DWORD n = GetCurrentDirectoryW(DWORD(current.size()), current.data());
    if (n == 0 || n >= current.size() || n < MAX_PATH - 1)
        return {};
    current.resize(n);
    const std::wstring longForm = current.starts_with(L"\\\\?\\") ? current : L"\\\\?\\" + current;
    std::wstring shortForm(longForm.size() + 1, L'\0');
    const DWORD m = GetShortPathNameW(longForm.c_str(), shortForm.data(), DWORD(shortForm.size()));
    if (m == 0 || m >= shortForm.size())
        return {};
    shortForm.resize(m);
    if (shortForm.starts_with(L"\\\\?\\"))
        shortForm.erase(0, 4);
    if (shortForm.size() >= MAX_PATH - 1)
        return {};
    std::string narrow;
    for (const wchar_t c : shortForm) {
        if (c > 0x7f)
            return {};
        narrow.push_back(char(c));
    }
    return narrow;
}

bool transientStartFailure(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
    case ERROR_ACCESS_DENIED:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
        return false;
    default:
        return true;
    }
}

} // namespace

void setChildOutput(ChildOutput output)
{
    g_childOutput = output;
}

ChildOutput childOutput()
{
    return g_childOutput;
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
    throwIfInterrupted();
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
    // Its output goes into the file asked for, or where the caller's goes
    // (or to NUL, when the caller discards it).
    InheritableHandle input;
    InheritableHandle output;
    InheritableHandle error;
    input.openNul(GENERIC_READ);
    const bool discarded = g_childOutput == ChildOutput::Discarded;
    if (!command.outputFile.empty()) {
        if (!output.openNew(command.outputFile))
            return result;
    } else if (discarded) {
        output.openNul(GENERIC_WRITE);
    } else {
        output.openStd(STD_OUTPUT_HANDLE, GENERIC_WRITE);
    }
    // A file that cannot be made must not keep the child from starting.
    const bool errorCaught = !command.errorFile.empty() && error.openNew(command.errorFile);
    // The child's reason may be that the disk is full, and the file lies on
    // that disk: room for it is taken before the child can fill the disk, and
    // the file cut back to what the child wrote once it has ended (the child
    // writes through the same file position).
    const bool errorRoom = errorCaught && takeRoom(error.get());
    if (!errorCaught && discarded)
        error.openNul(GENERIC_WRITE);
    else if (!errorCaught)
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
    // reaches it); from a window program, or with its output discarded, it
    // gets no console window of its own. It starts suspended, to join a job
    // before it can start children of its own: at the time limit the job
    // ends them all.
    DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED;
    if (!GetConsoleWindow() || g_childOutput == ChildOutput::Discarded)
        flags |= CREATE_NO_WINDOW;
    // A child cannot start in a current directory of MAX_PATH or more (the
    // working folder beside an archive on a long path): it starts in the same
    // folder under its short (8.3) name, where the volume keeps them.
    const std::string narrowFolder = childFolder();
    BOOL started = FALSE;
    for (int attempt = 0; listed && !started && attempt < 3; ++attempt) {
        started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                 narrowFolder.empty() ? nullptr : narrowFolder.c_str(), &startup.StartupInfo,
                                 &process);
        // Under Wine a start right after another one's end fails now and then
        // for no reason of its own: that is tried again; a missing or bad
        // program is not.
        if (!started && !transientStartFailure(GetLastError()))
            break;
        if (!started)
            Sleep(50);
    }
    DeleteProcThreadAttributeList(list);
    if (!started)
        return result;
    const OwnedProcess owned(process);
    // The job ends 7-Zip with everything it started when its last handle
    // closes: when the tool itself ends, however it ends.
    UniqueHandle job(CreateJobObjectA(nullptr, nullptr));
    if (job.valid()) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    const bool inJob = job.valid() && AssignProcessToJobObject(job.get(), process.hProcess);
    const InterruptibleChild stoppable(inJob ? job.get() : process.hProcess,
                                       InterruptibleChild::Kind::SevenZip);
    ResumeThread(process.hThread);

    const DWORD limit = command.timeLimitSeconds > 0 ? DWORD(command.timeLimitSeconds) * 1000 : INFINITE;
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, limit) == WAIT_TIMEOUT) {
        if (!inJob || !TerminateJobObject(job.get(), 1))
            TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        result.kind = ChildResult::Kind::TimedOut;
    } else if (GetExitCodeProcess(process.hProcess, &code)) {
        result.kind = ChildResult::Kind::Exited;
        result.exitCode = code;
    } else {
        result.kind = ChildResult::Kind::NoExitCode;
    }
    job.reset();
    throwIfInterrupted();
    // The caller reads and removes the files at once; an ended child may
    // still hold them a moment under Wine. Wait (two seconds at most) until
    // each can be opened alone.
    const auto waitAlone = [](InheritableHandle& handle, const std::string& name) {
        handle.close();
        for (int attempt = 0; attempt < 200; ++attempt) {
            const UniqueHandle alone(CreateFileW(widePath(name).c_str(), GENERIC_READ, 0, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (alone.valid())
                break;
            if (GetLastError() != ERROR_SHARING_VIOLATION)
                break;
            Sleep(10);
        }
    };
    if (errorRoom)
        cutToWritten(error.get());
    if (!command.outputFile.empty())
        waitAlone(output, command.outputFile);
    if (errorCaught)
        waitAlone(error, command.errorFile);
    return result;
}

} // namespace zrml::platform
