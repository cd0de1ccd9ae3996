#include "platform/AnsiText.h"

#include "text/Utf.h"

namespace zrml::platform {

// Linux uses UTF-8 as its ANSI code page.
std::string toAnsi(std::u16string_view text)
{
    return text::utf16ToUtf8(text, text::LoneSurrogate::Replace);
}

std::u16string fromAnsi(std::string_view text)
{
    return text::utf8ToUtf16(text);
}

} // namespace zrml::platform
