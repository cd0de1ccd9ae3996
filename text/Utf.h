#pragma once
// The one UTF-8/UTF-16 codec of the program.
//
// Lone surrogates: a UTF-16 unit of D800..DFFF that pairs with nothing has no
// UTF-8 form. Where a text must come back unit for unit (a UTF-16 mission
// file, edited as UTF-8 and saved again) it is kept in its own three-byte
// form (as WTF-8 writes it) and decoded back with surrogates allowed; where a
// text goes out to the system it becomes '?', the code page's default
// character, as the system's own conversion does.
#include <cstddef>
#include <string>
#include <string_view>

namespace zrml::text {

enum class LoneSurrogate {
    Replace, // written as '?'
    Keep,    // written in its three-byte form
};

// Appends the UTF-8 form of a code point (surrogates too, in their three-byte form).
void appendUtf8(std::string& out, char32_t c);

// UTF-16 units to UTF-8; unitAt(i) gives unit i of count.
template <typename UnitAt>
void appendUtf16AsUtf8(std::string& out, std::size_t count, UnitAt&& unitAt, LoneSurrogate lone)
{
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = unitAt(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) {
            const char32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF && lone == LoneSurrogate::Replace)
            out += '?';
        else
            appendUtf8(out, c);
    }
}

std::string utf16ToUtf8(std::u16string_view text, LoneSurrogate lone);

// One decoded UTF-8 sequence; length 0 when the bytes at the place start none.
struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 0;
};

// Decodes the sequence at s[i]. Overlong forms, values above U+10FFFF and,
// unless allowSurrogates, the forms of D800..DFFF are not valid.
Utf8Char decodeUtf8(std::string_view s, std::size_t i, bool allowSurrogates = false);

// UTF-8 to UTF-16 units, each handed to put(char16_t); a byte that starts no
// valid sequence gives U+FFFD.
template <typename Put> void utf8ToUtf16Units(std::string_view s, Put&& put, bool allowSurrogates)
{
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Char ch = decodeUtf8(s, i, allowSurrogates);
        if (ch.length == 0) {
            put(char16_t(0xFFFD));
            ++i;
            continue;
        }
        if (ch.code >= 0x10000) {
            put(char16_t(0xD800 + ((ch.code - 0x10000) >> 10)));
            put(char16_t(0xDC00 + ((ch.code - 0x10000) & 0x3FF)));
        } else {
            put(char16_t(ch.code));
        }
        i += ch.length;
    }
}

std::u16string utf8ToUtf16(std::string_view text, bool allowSurrogates = false);

// The byte length of text's first maxChars characters, every byte that is no
// UTF-8 continuation byte starting one (a stray byte counts as a character).
std::size_t utf8PrefixLength(std::string_view text, std::size_t maxChars);

} // namespace zrml::text
