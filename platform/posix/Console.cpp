#include "platform/Console.h"

#include "platform/posix/UniqueFd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace zrml::platform {

bool standardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

NullStdout::NullStdout()
{
    std::cout.flush();
    (void)std::fflush(stdout);
    const UniqueFd null(open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!null.valid())
        return;
    UniqueFd saved(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3));
    if (saved.valid() && dup2(null.get(), STDOUT_FILENO) < 0)
        saved.reset();
    saved_ = saved.release();
}

NullStdout::~NullStdout()
{
    const UniqueFd saved(saved_);
    if (!saved.valid())
        return;
    dup2(saved.get(), STDOUT_FILENO);
}

void setBinaryStandardOutput()
{
}

} // namespace zrml::platform
