#include "platform/Console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

#include "platform/win32/UniqueHandle.h"

namespace zrml::platform {

bool standardErrorIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

NullStdout::NullStdout()
{
    std::cout.flush();
    std::fflush(stdout);
    // A child started by CreateProcess takes its standard output from the
    // process's standard handle, not from descriptor 1: point both at NUL.
    const UniqueCrtFd null(_open("NUL", _O_WRONLY));
    if (!null.valid())
        return;
    savedHandle_ = GetStdHandle(STD_OUTPUT_HANDLE);
    UniqueCrtFd saved(_dup(1));
    if (saved.valid() && _dup2(null.get(), 1) == 0) {
        SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
        saved_ = saved.release();
    }
}

NullStdout::~NullStdout()
{
    UniqueCrtFd saved(saved_);
    if (!saved.valid())
        return;
    _dup2(saved.get(), 1);
    saved.reset();
    SetStdHandle(STD_OUTPUT_HANDLE, static_cast<HANDLE>(savedHandle_));
}

void setBinaryStandardOutput()
{
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

} // namespace zrml::platform
