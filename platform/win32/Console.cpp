#include "platform/Console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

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
}

NullStdout::~NullStdout()
{
    if (saved_ < 0)
        return;
    _dup2(saved_, 1);
    _close(saved_);
    SetStdHandle(STD_OUTPUT_HANDLE, static_cast<HANDLE>(savedHandle_));
}

void setBinaryStandardOutput()
{
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

} // namespace zrml::platform
