#include "platform/AnsiText.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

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

std::string upperCaseAnsi(std::string_view text)
{
    // The letters of the whole of Unicode, whatever locale the process runs
    // in; a character outside the basic plane stays as it is.
    static const locale_t unicode = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        return l ? l : newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    }();
    std::u16string wide = fromAnsi(text);
    for (char16_t& c : wide)
        if (c < 0xD800 || c > 0xDFFF)
            c = char16_t(unicode ? towupper_l(wint_t(c), unicode) : std::towupper(wint_t(c)));
    return toAnsi(wide);
}

} // namespace zrml::platform
