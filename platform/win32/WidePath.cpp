#include "platform/win32/WidePath.h"

#include <windows.h>

#include "text/Paths.h"
#include "text/Utf.h"

namespace zrml::platform {

std::wstring widePath(const std::string& path)
{
    return windowsWidePath(path);
}

std::string narrowName(const wchar_t* name)
{
    std::string out;
    std::size_t n = 0;
    while (name[n] != L'\0')
        ++n;
    text::appendUtf16AsUtf8(
        out, n, [&](std::size_t i) { return char32_t(char16_t(name[i])); }, text::LoneSurrogate::Replace);
    return out;
}

bool isBusyFileError(unsigned long code)
{
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

void pauseForBusyFile(int round)
{
    const DWORD pause = round < 5 ? DWORD(10) << round : 250;
    Sleep(pause);
}

} // namespace zrml::platform
