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
#include <sys/stat.h>
#ifdef __linux__
#include <linux/falloc.h>
#include <sys/prctl.h>
#endif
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

namespace {

// What the child does between fork and exec, all prepared beforehand: after
// a fork in a program with threads only calls that take no lock may run.
struct ChildSetup {
    const char* program = nullptr;
    char** argv = nullptr;
    const char* outputFile = nullptr; // standard output into a new file, or
    bool outputDiscarded = false;     // to the null device; else the caller's
    int errorFd = -1;                 // standard error into this, or
    bool errorDiscarded = false;      // to the null device; else the caller's
    pid_t parent = 0;
    int report = -1; // the pipe that an exec which failed writes its errno into
};

void redirect(int fd, const char* path, int flags)
{
    const int opened = open(path, flags, 0600);
    if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
    }
}

[[noreturn]] void startChild(const ChildSetup& setup)
{
#ifdef __linux__
    // Killed with the tool, however the tool ends (SIGKILL too): 7-Zip must
    // not go on beside the next run. A tool that ended before this line
    // left it to init: it ends at once.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != setup.parent)
        _exit(127);
#endif
    // A group of its own, so that a child killed at the time limit takes
    // whatever it started with it.
    setpgid(0, 0);
    // No signal blocked and the stop signals at their default: a tool that
    // takes them in a thread of its own blocks them.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaction(s, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    redirect(STDIN_FILENO, "/dev/null", O_RDONLY);
    if (setup.outputFile)
        redirect(STDOUT_FILENO, setup.outputFile, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
    else if (setup.outputDiscarded)
        redirect(STDOUT_FILENO, "/dev/null", O_WRONLY);
    if (setup.errorFd == STDERR_FILENO)
        fcntl(STDERR_FILENO, F_SETFD, 0);
    else if (setup.errorFd >= 0)
        dup2(setup.errorFd, STDERR_FILENO);
    else if (setup.errorDiscarded)
        redirect(STDERR_FILENO, "/dev/null", O_WRONLY);
        // Like a child started without inherited handles: only the standard three
        // pass the exec (the report pipe closes with it).
#ifdef SYS_close_range
    constexpr unsigned kCloseRangeCloexec = 4; // CLOSE_RANGE_CLOEXEC, Linux 5.11 on
    if (syscall(SYS_close_range, STDERR_FILENO + 1, ~0U, kCloseRangeCloexec) != 0)
#endif
        for (int fd = STDERR_FILENO + 1, end = int(sysconf(_SC_OPEN_MAX)); fd < end && fd < 65536; ++fd)
            if (fd != setup.report)
                close(fd);
    execve(setup.program, setup.argv, environ);
    const int err = errno;
    [[maybe_unused]] const ssize_t n = write(setup.report, &err, sizeof err);
    _exit(127);
}

} // namespace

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

    // Opened here, not by the child: a file that cannot be made must not
    // keep the child from starting.
    UniqueFd errors(command.errorFile.empty()
                        ? -1
                        : open(command.errorFile.c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
#ifdef __linux__
    // The child's reason may be that the disk is full, and the file lies on
    // that disk: room for it is taken before the child can fill the disk.
    // (The file's size stays as the child writes it.)
    constexpr off_t kErrorRoom = off_t(64) * 1024;
    if (errors.valid())
        (void)fallocate(errors.get(), FALLOC_FL_KEEP_SIZE, 0, kErrorRoom);
#endif
    int reportPipe[2] = {-1, -1};
    if (pipe2(reportPipe, O_CLOEXEC) != 0)
        return result;
    const UniqueFd reportRead(reportPipe[0]);
    UniqueFd reportWrite(reportPipe[1]);
    ChildSetup setup;
    setup.program = program.c_str();
    setup.argv = argv.data();
    setup.outputFile = command.outputFile.empty() ? nullptr : command.outputFile.c_str();
    setup.outputDiscarded = g_childOutput == ChildOutput::Discarded;
    setup.errorFd = errors.get();
    setup.errorDiscarded = g_childOutput == ChildOutput::Discarded;
    setup.parent = getpid();
    setup.report = reportWrite.get();

    const pid_t pid = fork();
    if (pid == 0)
        startChild(setup);
    reportWrite.reset();
    errors.reset();
    if (pid < 0)
        return result;
    // Also here, so that the group stands before the stop could be sent to it.
    setpgid(pid, pid);
    int execError = 0;
    ssize_t got = 0;
    do {
        got = read(reportRead.get(), &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        // The program did not start: the child is gone already.
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return result;
    }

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
