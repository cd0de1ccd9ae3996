#include "platform/ChildProcess.h"
#include "platform/Interrupt.h"
#include "platform/posix/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zrml::platform {

namespace {

bool isExecutableFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

ChildOutput g_childOutput = ChildOutput::Inherited;

// Waits for the child until the deadline: its pid when it ended (status
// filled in), 0 when the deadline came first, -1 when it cannot be waited
// for. The end is seen the moment it comes, through a descriptor of the
// process where the kernel has them (Linux 5.3 on); elsewhere by polling
// every millisecond, which a run of 7-Zip does not notice.
pid_t waitUntil(pid_t pid, int& status, std::chrono::steady_clock::time_point deadline)
{
#ifdef SYS_pidfd_open
    const UniqueFd process(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (process.valid()) {
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{process.get(), POLLIN, 0};
            const int n =
                left.count() > 0 ? poll(&ready, 1, int(std::min<long long>(left.count() + 1, 60000))) : 0;
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 && std::chrono::steady_clock::now() < deadline)
                continue;
            break;
        }
    }
#endif
    while (true) {
        const pid_t waited = waitpid(pid, &status, WNOHANG);
        if (waited != 0 && !(waited < 0 && errno == EINTR))
            return waited;
        if (std::chrono::steady_clock::now() >= deadline)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
    if (program.find('/') != std::string::npos) {
        if (program.front() == '/')
            return program;
        std::error_code ec;
        const auto cwd = std::filesystem::current_path(ec);
        return ec ? std::string() : (cwd / program).string();
    }
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/bin:/usr/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const auto end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/')
            continue;
        std::string candidate = folder + (folder.back() == '/' ? "" : "/") + program;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

// The child starts with no signal blocked and the stop signals at their
// default: a tool that takes them in a thread of its own blocks them.
static void resetSignals(posix_spawnattr_t& attributes)
{
    sigset_t none, stops;
    sigemptyset(&none);
    sigemptyset(&stops);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&stops, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stops);
}

ChildResult runChild(const ChildCommand& command)
{
    throwIfInterrupted();
    ChildResult result;
    const std::string program = findProgram(command.program);
    if (program.empty())
        return result;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const auto& a : command.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return result;
    const ScopeExit destroyActions([&actions] { posix_spawn_file_actions_destroy(&actions); });
    // A group of its own, so that a child killed at the time limit takes
    // whatever it started with it.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return result;
    const ScopeExit destroyAttributes([&attributes] { posix_spawnattr_destroy(&attributes); });
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    resetSignals(attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!command.outputFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, command.outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    else if (g_childOutput == ChildOutput::Discarded)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Opened here, not by the spawn: a file that cannot be made must not
    // keep the child from starting.
    UniqueFd errors(
        command.errorFile.empty()
            ? -1
            : open(command.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (errors.valid())
        posix_spawn_file_actions_adddup2(&actions, errors.get(), STDERR_FILENO);
    else if (g_childOutput == ChildOutput::Discarded)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Like a child started without inherited handles: only the standard three.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    errors.reset();
    if (rc != 0)
        return result;

    // Ended with its group when the tool is asked to stop.
    const InterruptibleChild stoppable(pid, InterruptibleChild::Kind::SevenZip);
    int status = 0;
    pid_t waited = 0;
    bool timedOut = false;
    if (command.timeLimitSeconds > 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(command.timeLimitSeconds);
        waited = waitUntil(pid, status, deadline);
        if (waited == 0) {
            timedOut = true;
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
        }
    }
    if (timedOut || command.timeLimitSeconds <= 0) {
        do {
            waited = waitpid(pid, &status, 0);
        } while (waited < 0 && errno == EINTR);
    }
    throwIfInterrupted();
    if (timedOut) {
        result.kind = ChildResult::Kind::TimedOut;
    } else if (waited == pid && WIFEXITED(status)) {
        result.kind = ChildResult::Kind::Exited;
        result.exitCode = std::uint32_t(WEXITSTATUS(status));
    } else {
        result.kind = ChildResult::Kind::NoExitCode;
    }
    return result;
}

} // namespace zrml::platform
