#include "platform/AnsiText.h"

#include <windows.h>

namespace zrml::platform {

std::string toAnsi(std::u16string_view text)
{
    if (text.empty())
        return {};
    // The UTF-8 code page takes no default character (the call fails with
    // one) and writes U+FFFD for the one thing it cannot encode, a lone
    // surrogate; that becomes '?' as in every other code page.
    std::u16string checked;
    const bool utf8 = GetACP() == CP_UTF8;
    if (utf8) {
        checked.assign(text);
        for (std::size_t i = 0; i < checked.size(); ++i) {
            const char16_t c = checked[i];
            const bool high = c >= 0xD800 && c <= 0xDBFF;
            if (high && i + 1 < checked.size() && checked[i + 1] >= 0xDC00 && checked[i + 1] <= 0xDFFF)
                ++i;
            else if (c >= 0xD800 && c <= 0xDFFF)
                checked[i] = u'?';
        }
        text = checked;
    }
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = int(text.size());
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
