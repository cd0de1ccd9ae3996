#pragma once
// ASCII-only text rules: letter case and blanks. Bytes above 127 (UTF-8
// sequences, code-page letters) are never touched.
#include <string>
#include <string_view>

namespace zrml::text {

// One character of any width with an ASCII capital letter lower-cased.
template <typename Char> constexpr Char asciiLowerChar(Char c)
{
    return c >= Char('A') && c <= Char('Z') ? Char(c - Char('A') + Char('a')) : c;
}

std::string asciiLower(std::string_view text);
std::string asciiUpper(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// What a trim takes off.
enum class Blanks {
    SpaceTab, // ' ' and '\t': the blanks of settings and registry files
    Control,  // every character with a code of 32 or less: the blanks of Lua text
};

bool isBlank(char c, Blanks blanks);
std::string_view trimLeft(std::string_view text, Blanks blanks = Blanks::SpaceTab);
std::string_view trimRight(std::string_view text, Blanks blanks = Blanks::SpaceTab);
std::string_view trim(std::string_view text, Blanks blanks = Blanks::SpaceTab);

} // namespace zrml::text
