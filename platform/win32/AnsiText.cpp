#include "platform/AnsiText.h"

#include <windows.h>

namespace zrml::platform {

std::string toAnsi(std::u16string_view text)
{
    if (text.empty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = int(text.size());
    // The UTF-8 code page takes no default character (the call fails with one):
    // it writes U+FFFD for what it cannot encode, a lone surrogate.
    const bool utf8 = GetACP() == CP_UTF8;
    const char* defaultChar = utf8 ? nullptr : "?";
    const int n = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, defaultChar, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, wide, length, out.data(), n, defaultChar, nullptr);
    return out;
}

std::u16string fromAnsi(std::string_view text)
{
    if (text.empty())
        return {};
    const int length = int(text.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), length, out.data(), n);
    return std::u16string(out.begin(), out.end());
}

} // namespace zrml::platform
