#include "platform/Console.h"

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
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return;
    saved_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0 && dup2(null, STDOUT_FILENO) < 0) {
        close(saved_);
        saved_ = -1;
    }
    close(null);
}

NullStdout::~NullStdout()
{
    if (saved_ < 0)
        return;
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
}

void setBinaryStandardOutput()
{
}

} // namespace zrml::platform
