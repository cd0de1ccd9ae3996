#pragma once
// The line-break search and the UTF-16 line encoding that the whole text
// (MissionText) and the streamed one (TextStream) share. Internal to text/.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "text/Utf.h"

namespace zrml::text {

// The bytes of w that are CR or LF, as the top bit of each (exact: no
// neighbour of such a byte is marked).
inline std::uint64_t breakBytes(std::uint64_t w)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const auto zeroBytes = [](std::uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
    return zeroBytes(w ^ 0x0A0A0A0A0A0A0A0Aull) | zeroBytes(w ^ 0x0D0D0D0D0D0D0D0Dull);
}

// The position of the first CR or LF in data[p, end), or end. The bytes are
// looked at sixteen (or eight) at a time: a large mission has millions of
// short lines, and a search call for each break cost more than the reading.
inline std::size_t nextBreak(const char* data, std::size_t p, std::size_t end)
{
    while (p < end) {
#ifdef __SSE2__
        if (end - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
            const int marks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                                             _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
            if (marks == 0) {
                p += 16;
                continue;
            }
            return p + std::size_t(std::countr_zero(unsigned(marks)));
        }
#endif
        if (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, data + p, 8);
            const std::uint64_t marks = breakBytes(w);
            if (marks == 0) {
                p += 8;
                continue;
            }
            return p + std::size_t(std::endian::native == std::endian::little ? std::countr_zero(marks)
                                                                              : std::countl_zero(marks)) /
                           8;
        }
        if (data[p] == '\n' || data[p] == '\r')
            return p;
        ++p;
    }
    return end;
}

// 8-bit text (UTF-8, lone surrogates in their three-byte form) to UTF-16
// bytes; a byte that starts no valid sequence becomes U+FFFD.
inline void appendUtf16Bytes(std::string& out, std::string_view line, bool bigEndian)
{
    utf8ToUtf16Units(
        line,
        [&](char16_t u) {
            out += char(bigEndian ? u >> 8 : u & 0xFF);
            out += char(bigEndian ? u & 0xFF : u >> 8);
        },
        true);
}

} // namespace zrml::text
