#include "platform/win32/WidePath.h"

#include <windows.h>

#include "text/Utf.h"

namespace zrml::platform {

namespace {

// CreateDirectoryW's limit: MAX_PATH less room for an 8.3 file name.
constexpr std::size_t kPlainPathLimit = MAX_PATH - 12;

bool isSep(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

} // namespace

std::wstring widePath(const std::string& path)
{
    std::wstring wide;
    wide.reserve(path.size());
    text::utf8ToUtf16Units(path, [&](char16_t u) { wide.push_back(wchar_t(u)); }, false);
    if (wide.size() < kPlainPathLimit || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\"))
        return wide;
    // The "\\?\" form takes no "/", "." or "..": the full path first.
    std::wstring full(wide.size() + MAX_PATH, L'\0');
    DWORD n = GetFullPathNameW(wide.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (n >= full.size()) {
        full.resize(n);
        n = GetFullPathNameW(wide.c_str(), DWORD(full.size()), full.data(), nullptr);
    }
    if (n == 0 || n >= full.size())
        return wide;
    full.resize(n);
    if (full.size() > 2 && isSep(full[0]) && isSep(full[1]))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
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
