#pragma once
// The line-break search and the UTF-16 line encoding that the whole text
// (MissionText) and the streamed one (TextStream) share. Internal to text/.
#include <algorithm>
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

// Where `text` first starts in data[p, n), or npos. With SSE2 sixteen places
// are tried at a time by the text's first and last bytes.
inline std::size_t findText(const char* data, std::size_t p, std::size_t n, std::string_view text)
{
    if (text.empty())
        return p;
    if (n < p || n - p < text.size())
        return std::string_view::npos;
#ifdef __SSE2__
    const std::size_t last = text.size() - 1;
    const __m128i first = _mm_set1_epi8(text[0]), final = _mm_set1_epi8(text[last]);
    for (; n - p >= last + 16; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p + last));
        auto hits =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
        while (hits != 0) {
            const auto k = std::size_t(std::countr_zero(hits));
            hits &= hits - 1;
            // Compared here, not by a call that would keep the search's
            // registers in memory.
            std::size_t j = 1;
            while (j < last && data[p + k + j] == text[j])
                ++j;
            if (j >= last)
                return p + k;
        }
    }
#endif
    const std::size_t at = std::string_view(data + p, n - p).find(text);
    return at == std::string_view::npos ? at : p + at;
}

// The place after the last CR or LF in data[from, end), or from if there is none.
inline std::size_t afterLastBreak(const char* data, std::size_t from, std::size_t end)
{
#ifdef __SSE2__
    while (end - from >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + end - 16));
        const int marks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
        if (marks != 0)
            return end - 16 + 32 - std::size_t(std::countl_zero(unsigned(marks)));
        end -= 16;
    }
#endif
    for (; end > from; --end)
        if (data[end - 1] == '\n' || data[end - 1] == '\r')
            return end;
    return from;
}

// The line breaks in data[0, n): CR and LF each end a line, but for an LF
// right after a CR (an LF at data[0] counts: what came before is the
// caller's). With SSE2 the marks of up to 255 blocks of sixteen bytes are
// summed bytewise and then added across; there is no popcount instruction in
// the baseline, and a call for each block cost more than the reading.
inline std::size_t countBreaks(const char* data, std::size_t n)
{
    std::size_t breaks = 0, i = 0;
#ifdef __SSE2__
    const __m128i lfs = _mm_set1_epi8('\n'), crs = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
    __m128i crBefore = zero; // the previous block's CR marks
    while (n - i >= 16) {
        const std::size_t blocks = std::min<std::size_t>((n - i) / 16, 255);
        __m128i sums = zero; // each byte: how often its place held a break
        for (std::size_t b = 0; b < blocks; ++b, i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i cr = _mm_cmpeq_epi8(bytes, crs);
            const __m128i lf = _mm_cmpeq_epi8(bytes, lfs);
            const __m128i afterCr = _mm_or_si128(_mm_slli_si128(cr, 1), _mm_srli_si128(crBefore, 15));
            sums = _mm_sub_epi8(sums, _mm_or_si128(cr, _mm_andnot_si128(afterCr, lf)));
            crBefore = cr;
        }
        const __m128i total = _mm_sad_epu8(sums, zero);
        breaks +=
            std::size_t(_mm_cvtsi128_si32(total)) + std::size_t(_mm_cvtsi128_si32(_mm_srli_si128(total, 8)));
    }
#endif
    bool crBefore8 = i > 0 && data[i - 1] == '\r';
    for (; i < n; ++i) {
        const char c = data[i];
        if (c == '\r' || (c == '\n' && !crBefore8))
            ++breaks;
        crBefore8 = c == '\r';
    }
    return breaks;
}

// Copies 8-bit text from data[p] on to `to` with every line break (CR LF, LF
// or a lone CR) written as CR LF, until `maxBreaks` breaks are written or p
// has reached `until` (at most n; a block may carry p up to 16 bytes past
// it). A CR at data[n - 1] is written as a whole break. `to` needs room for
// 2 * (until - p) + 48 bytes. Gives the new p; `to` and `breaks` move on.
inline std::size_t copyAsCrLf(const char* data, std::size_t p, std::size_t until, std::size_t n, char*& to,
                              std::size_t& breaks, std::size_t maxBreaks)
{
    char* d = to;
    std::size_t left = maxBreaks;
    while (p < until && left > 0) {
#ifdef __SSE2__
        if (n - p >= 16) {
            // The block goes out whole; what follows a break is written
            // again from the break on.
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), bytes);
            const int marks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                                             _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
            if (marks == 0) {
                p += 16;
                d += 16;
                continue;
            }
            const auto k = std::size_t(std::countr_zero(unsigned(marks)));
            p += k;
            d += k;
        } else
#endif
        {
            const std::size_t q = nextBreak(data, p, until);
            std::memcpy(d, data + p, q - p);
            d += q - p;
            p = q;
            if (p == until)
                break;
        }
        d[0] = '\r';
        d[1] = '\n';
        d += 2;
        p += data[p] == '\r' && p + 1 < n && data[p + 1] == '\n' ? 2 : 1;
        --left;
    }
    breaks += maxBreaks - left;
    to = d;
    return p;
}

#ifdef __SSE2__
// The LF and CR marks of data[0, 64), one bit a byte.
inline std::uint64_t lineFeeds64(const char* data, std::uint64_t& carriageReturns)
{
    std::uint64_t lf = 0, cr = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + std::size_t(16) * i));
        lf |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))))
              << (16 * i);
        cr |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')))))
              << (16 * i);
    }
    carriageReturns = cr;
    return lf;
}
#endif

// copyAsCrLf for long runs of lines, with no limit on the breaks: the text
// from data[p] on in whole blocks of 64 bytes that end by `until`, as long as
// 96 bytes are left before n. The breaks of a block are found first and the
// lines between them then copied sixteen bytes at a time, so that no step
// waits for the search of the one before it. Gives the new p (at most one
// past the last block, for the LF of a CR LF across its end). `to` needs room
// for 2 * (until - p) + 64 bytes. Without SSE2 it does nothing.
inline std::size_t copyBlocksAsCrLf(const char* data, std::size_t p, std::size_t until, std::size_t n,
                                    char*& to, std::size_t& breaks)
{
#ifdef __SSE2__
    char* d = to;
    std::size_t from = p, s = p, count = 0; // from: the first byte not yet copied
    std::uint64_t crBefore = 0;             // the last block ended in CR
    const auto copy16 = [&](std::size_t i) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + i)));
    };
    while (s + 64 <= until && n - s >= 96) {
        std::uint64_t cr;
        const std::uint64_t lf = lineFeeds64(data + s, cr);
        // Every break once: an LF right after a CR belongs to it.
        std::uint64_t ends = cr | (lf & ~(cr << 1 | crBefore));
        const std::uint64_t pairs = cr & (lf >> 1 | std::uint64_t(data[s + 64] == '\n') << 63);
        crBefore = cr >> 63;
        while (ends != 0) {
            const auto k = unsigned(std::countr_zero(ends));
            ends &= ends - 1;
            const std::size_t q = s + k, length = q - from;
            copy16(0);
            copy16(16);
            for (std::size_t i = 32; i < length; i += 16)
                copy16(i);
            d += length;
            d[0] = '\r';
            d[1] = '\n';
            d += 2;
            from = q + 1 + std::size_t((pairs >> k) & 1);
            ++count;
        }
        s += 64;
    }
    if (from < s) {
        std::memcpy(d, data + from, s - from);
        d += s - from;
        from = s;
    }
    breaks += count;
    to = d;
    return from;
#else
    (void)data, (void)until, (void)n, (void)to, (void)breaks;
    return p;
#endif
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
