#include "platform/ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
    const auto args = splitCommandLine(commandLine);
    if (args.empty() || args.front().empty())
        return result;

    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return result;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (g_childOutput == ChildOutput::Discarded) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Like a child started without inherited handles: only the standard three.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif

    // A path with a folder runs as it is; a bare name is searched on PATH, as
    // Windows searches its program folders for one.
    pid_t pid = 0;
    const bool bare = args.front().find('/') == std::string::npos;
    const int rc = bare ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                        : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return result;

    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited == pid && WIFEXITED(status)) {
        result.kind = ChildResult::Kind::Exited;
        result.exitCode = std::uint32_t(WEXITSTATUS(status));
    } else {
        result.kind = ChildResult::Kind::NoExitCode;
    }
    return result;
}

} // namespace zrml::platform
