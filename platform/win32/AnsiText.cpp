#include "platform/AnsiText.h"

#include <windows.h>

#include "text/Utf.h"

namespace zrml::platform {

std::string toAnsi(std::u16string_view text)
{
    // The UTF-8 code page (the program's own, through its manifest) goes
    // through the program's one codec: WideCharToMultiByte takes no default
    // character there and would write U+FFFD for a lone surrogate.
    if (GetACP() == CP_UTF8)
        return text::utf16ToUtf8(text, text::LoneSurrogate::Replace);
    if (text.empty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = int(text.size());
    const int n = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, "?", nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, wide, length, out.data(), n, "?", nullptr);
    return out;
}

std::u16string fromAnsi(std::string_view text)
{
    if (GetACP() == CP_UTF8)
        return text::utf8ToUtf16(text);
    if (text.empty())
        return {};
    const int length = int(text.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), length, out.data(), n);
    return std::u16string(out.begin(), out.end());
}

std::string upperCaseAnsi(std::string_view text)
{
    std::u16string wide = fromAnsi(text);
    if (!wide.empty())
        CharUpperBuffW(reinterpret_cast<wchar_t*>(wide.data()), DWORD(wide.size()));
    return toAnsi(wide);
}

} // namespace zrml::platform
