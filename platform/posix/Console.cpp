#include "platform/Console.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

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
    std::fflush(stdout);
#ifdef _WIN32
    // A child started by CreateProcess takes its standard output from the
    // process's standard handle, not from descriptor 1: point both at NUL.
    const int null = _open("NUL", _O_WRONLY);
    if (null < 0)
        return;
    savedHandle_ = GetStdHandle(STD_OUTPUT_HANDLE);
    saved_ = _dup(1);
    if (saved_ >= 0 && _dup2(null, 1) == 0) {
        SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
    } else if (saved_ >= 0) {
        _close(saved_);
        saved_ = -1;
    }
    _close(null);
#else
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return;
    saved_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0 && dup2(null, STDOUT_FILENO) < 0) {
        close(saved_);
        saved_ = -1;
    }
    close(null);
#endif
}

NullStdout::~NullStdout()
{
    if (saved_ < 0)
        return;
#ifdef _WIN32
    _dup2(saved_, 1);
    _close(saved_);
    SetStdHandle(STD_OUTPUT_HANDLE, savedHandle_);
#else
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
#endif
}

void setBinaryStandardOutput()
{
}

} // namespace zrml::platform
