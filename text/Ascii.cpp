/*
 * Letter case and blanks by plain byte comparison, whatever the locale; the trims give views into
 * the caller's characters, so that text must outlive the result.
 */
#include "text/Ascii.h"

namespace zrml::text {

bool isBlank(char c, Blanks blanks)
{
    // The cast matters where char is signed: the byte 0xE9 would be negative there, pass as 32 or
    // less, and be trimmed off as a blank.
    return blanks == Blanks::Control ? static_cast<unsigned char>(c) <= 32 : c == ' ' || c == '\t';
}

std::string asciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = asciiLowerChar(c);
    return out;
}

std::string asciiUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLowerChar(a[i]) != asciiLowerChar(b[i]))
            return false;
    return true;
}

std::string_view trimLeft(std::string_view text, Blanks blanks)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i], blanks))
        ++i;
    return text.substr(i);
}

std::string_view trimRight(std::string_view text, Blanks blanks)
{
    std::size_t n = text.size();
    // A text of blanks alone stops at n = 0 and gives an empty view.
    while (n > 0 && isBlank(text[n - 1], blanks))
        --n;
    return text.substr(0, n);
}

std::string_view trim(std::string_view text, Blanks blanks)
{
    return trimRight(trimLeft(text, blanks), blanks);
}

} // namespace zrml::text
