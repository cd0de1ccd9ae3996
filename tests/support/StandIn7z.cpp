// A stand-in for the 7-Zip console program, the same small program on every
// platform. A test copies it under the name it wants and writes the steps it
// is to take into a file of the same name with ".steps" added (see
// StandIn.h). Steps, one per line:
//   write FILE TEXT    writes TEXT into FILE (in the current directory); a
//                      FILE of $N names the Nth argument
//   record FILE        writes the current directory, then each argument, one per line
//   complain TEXT      writes TEXT and a line break on standard error
//   stdin              exits with 5 when a byte can be read from standard input
//   open N NAME        exits with 9 when descriptor (POSIX) or handle (Windows)
//                      N is open (on Windows: on a file whose name ends in NAME)
//   checks             answers the run's checks as a sound 7-Zip would for an
//                      archive holding just `mission`: the listing (`l`) names
//                      it with the size of the file `mission` where it runs,
//                      the test (`t`) passes; other commands go on to the next step
//   sleep N            waits N seconds
//   spawn NAME FILE    starts the program NAME of its own folder (not waiting
//                      for it) and writes its process id into FILE
//   exit N             ends with exit code N
//   kill               ends abnormally: SIGKILL on POSIX; on Windows
//                      TerminateProcess with 0xC000013A, as Ctrl+C ends a console program
// Without an exit step it ends with 0.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::filesystem::path ownFile()
{
#ifdef _WIN32
    wchar_t name[32768];
    const DWORD n = GetModuleFileNameW(nullptr, name, DWORD(std::size(name)));
    return std::filesystem::path(std::wstring(name, n));
#else
    return std::filesystem::read_symlink("/proc/self/exe");
#endif
}

[[noreturn]] void killSelf()
{
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 0xC000013A);
#else
    std::raise(SIGKILL);
#endif
    std::abort();
}

bool isOpen(long long n, const std::string& name)
{
#ifdef _WIN32
    // A handle value of the parent's may name one of this program's own handles.
    const auto h = reinterpret_cast<HANDLE>(static_cast<intptr_t>(n));
    wchar_t path[32768];
    const DWORD length = GetFinalPathNameByHandleW(h, path, DWORD(std::size(path)), 0);
    if (length == 0 || length >= std::size(path))
        return false;
    const std::wstring found(path, length);
    const std::wstring wanted(name.begin(), name.end());
    return found.size() >= wanted.size() &&
           found.compare(found.size() - wanted.size(), wanted.size(), wanted) == 0;
#else
    (void)name;
    return fcntl(int(n), F_GETFD) != -1;
#endif
}

bool readsAByte()
{
#ifdef _WIN32
    char c = 0;
    DWORD got = 0;
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    return in && in != INVALID_HANDLE_VALUE && ReadFile(in, &c, 1, &got, nullptr) && got == 1;
#else
    char c = 0;
    return read(0, &c, 1) == 1;
#endif
}

void writeFile(const std::string& name, const std::string& text)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
}

// Starts program without waiting; gives its process id, or 0.
unsigned long spawn(const std::filesystem::path& program)
{
#ifdef _WIN32
    std::wstring line = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return 0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
#else
    const std::string name = program.string();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(name.c_str(), name.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid > 0 ? static_cast<unsigned long>(pid) : 0;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv, argv + argc);
    auto stepsFile = ownFile();
    stepsFile += ".steps";
    std::ifstream steps(stepsFile, std::ios::binary);
    if (!steps) {
        std::fprintf(stderr, "stand-in: no steps in %s\n", stepsFile.string().c_str());
        return 101;
    }
    std::string line;
    while (std::getline(steps, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "write" || verb == "record") {
            std::string name;
            in >> name;
            if (name.size() > 1 && name[0] == '$') {
                const auto index = std::size_t(std::stoul(name.substr(1)));
                name = index < args.size() ? args[index] : "";
            }
            std::string text;
            if (verb == "write") {
                std::getline(in >> std::ws, text);
            } else {
                text = std::filesystem::current_path().string() + "\n";
                for (std::size_t i = 1; i < args.size(); ++i)
                    text += args[i] + "\n";
            }
            writeFile(name, text);
        } else if (verb == "complain") {
            std::string text;
            std::getline(in >> std::ws, text);
            std::fprintf(stderr, "%s\n", text.c_str());
        } else if (verb == "stdin") {
            if (readsAByte())
                return 5;
        } else if (verb == "open") {
            long long n = 0;
            std::string name;
            in >> n >> name;
            if (isOpen(n, name))
                return 9;
        } else if (verb == "checks") {
            const std::string command = args.size() > 1 ? args[1] : "";
            if (command == "l") {
                std::error_code ec;
                const auto size = std::filesystem::file_size("mission", ec);
                std::printf("----------\nPath = mission\nFolder = -\nSize = %llu\n\n",
                            static_cast<unsigned long long>(ec ? 0 : size));
                return 0;
            }
            if (command == "t")
                return 0;
        } else if (verb == "spawn") {
            std::string name, file;
            in >> name >> file;
            writeFile(file, std::to_string(spawn(ownFile().parent_path() / name)) + "\n");
        } else if (verb == "sleep") {
            unsigned seconds = 0;
            in >> seconds;
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
        } else if (verb == "exit") {
            unsigned long code = 0;
            in >> code;
            return int(code);
        } else if (verb == "kill") {
            killSelf();
        } else if (!verb.empty()) {
            std::fprintf(stderr, "stand-in: unknown step '%s'\n", verb.c_str());
            return 102;
        }
    }
    return 0;
}
