#include "platform/WorkerProcess.h"
#include "platform/Interrupt.h"
#include "platform/posix/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zrml::platform {

WorkerResult runWorker(const std::string& program, const std::vector<std::string>& args,
                       const std::string& folder)
{
    WorkerResult result;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // Close-on-exec, so that children started at the same time from other
    // threads do not hold this pipe open.
    int pipeFd[2];
    if (pipe2(pipeFd, O_CLOEXEC) != 0)
        return result;
    UniqueFd readEnd(pipeFd[0]), writeEnd(pipeFd[1]);
    // Standard error goes to a file without a name: read once the child has
    // ended, it needs no second reader beside the pipe's.
    std::string errorName = (std::filesystem::temp_directory_path() / "zorvelt-rml-errors-XXXXXX").string();
    const UniqueFd errors(mkostemp(errorName.data(), O_CLOEXEC));
    if (errors.valid())
        unlink(errorName.c_str());
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return result;
    const ScopeExit destroyActions([&actions] { posix_spawn_file_actions_destroy(&actions); });
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    if (errors.valid())
        posix_spawn_file_actions_adddup2(&actions, errors.get(), STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // No signal blocked in the child: it takes the stop signals itself.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return result;
    const ScopeExit destroyAttributes([&attributes] { posix_spawnattr_destroy(&attributes); });
    sigset_t none, stops;
    sigemptyset(&none);
    sigemptyset(&stops);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&stops, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    writeEnd.reset();
    if (rc != 0)
        return result;

    // Asked to stop with the tool; it removes its own working files.
    const InterruptibleChild stoppable(pid, InterruptibleChild::Kind::ChildRun);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(readEnd.get(), buffer, sizeof buffer);
        if (n > 0)
            result.output.append(buffer, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    readEnd.reset();

    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited == pid && WIFEXITED(status)) {
        result.end.kind = ChildResult::Kind::Exited;
        result.end.exitCode = std::uint32_t(WEXITSTATUS(status));
    } else {
        result.end.kind = ChildResult::Kind::NoExitCode;
    }
    if (errors.valid()) {
        ssize_t n = 0;
        for (off_t at = 0;
             (n = pread(errors.get(), buffer, sizeof buffer, at)) > 0 || (n < 0 && errno == EINTR);)
            if (n > 0) {
                result.errors.append(buffer, std::size_t(n));
                at += n;
            }
    }
    return result;
}

} // namespace zrml::platform
