/*
 * Converts text between UTF-8 bytes and UTF-16 units, one code point at a time. The two
 * whole-string functions run the header's loop templates, which call appendUtf8 or decodeUtf8 for
 * each step; a failed decode has length 0, and the loop then decides how to go on. No state
 * outlives a call.
 */
#include "text/Utf.h"

namespace zrml::text {

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // U+00E9 gives C3 A9: 0xE9 >> 6 is 3, and 0xE9 & 0x3F is 0x29.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string utf16ToUtf8(std::u16string_view text, LoneSurrogate lone)
{
    std::string out;
    out.reserve(text.size());
    appendUtf16AsUtf8(
        out, text.size(), [&](std::size_t i) { return text[i]; }, lone);
    return out;
}

Utf8Char decodeUtf8(std::string_view s, std::size_t i, bool allowSurrogates)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80)
        return {b0, 1};
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF; // the range allowed for the second byte
    char32_t c = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        c = b0 & 0x0F;
        // E0 80..9F would encode a value below U+0800, which has a shorter form.
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED && !allowSurrogates)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        c = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return {};
    }
    // The length test comes first: a sequence cut off at the end must not read past s.
    if (i + n > s.size() || byte(i + 1) < lo || byte(i + 1) > hi)
        return {};
    for (std::size_t k = 1; k < n; ++k) {
        if (k > 1 && (byte(i + k) < 0x80 || byte(i + k) > 0xBF))
            return {};
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    return {c, n};
}

std::u16string utf8ToUtf16(std::string_view text, bool allowSurrogates)
{
    std::u16string out;
    out.reserve(text.size());
    utf8ToUtf16Units(
        text, [&](char16_t u) { out += u; }, allowSurrogates);
    return out;
}

std::size_t utf8PrefixLength(std::string_view text, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Returns at the start of character maxChars + 1, so no character is split: 61 C3 A9 with
        // maxChars 1 gives 1.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == maxChars)
            return i;
    }
    return text.size();
}

} // namespace zrml::text
