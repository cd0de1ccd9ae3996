#include "text/MissionText.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <zlib.h>

#include "text/Paths.h"
#include "text/Utf.h"

namespace zrml {

namespace {

// zlib counts in 32-bit units.
void addToSum(ByteSum& sum, std::string_view bytes)
{
    constexpr std::size_t kStep = std::size_t(1) << 30;
    for (std::size_t at = 0; at < bytes.size(); at += kStep) {
        const std::size_t n = std::min(kStep, bytes.size() - at);
        sum.crc = std::uint32_t(::crc32(sum.crc, reinterpret_cast<const Bytef*>(bytes.data() + at), uInt(n)));
    }
    sum.size += bytes.size();
}

struct FileCloser {
    void operator()(std::FILE* f) const { (void)std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::runtime_error fileError(const char* what, const std::string& path)
{
    const int err = errno; // before any allocation can touch it
    return std::runtime_error(std::string(what) + " '" + path + "': " + std::strerror(err));
}

// The bytes of w that are CR or LF, as the top bit of each (exact: no
// neighbour of such a byte is marked).
std::uint64_t breakBytes(std::uint64_t w)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const auto zeroBytes = [](std::uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
    return zeroBytes(w ^ 0x0A0A0A0A0A0A0A0Aull) | zeroBytes(w ^ 0x0D0D0D0D0D0D0D0Dull);
}

// Calls fn(from, to) for each line of data[pos, end): lines end at CR LF, LF
// or a lone CR, and a final break adds no empty line. The bytes are looked
// at sixteen (or eight) at a time: a large mission has millions of short
// lines, and a search call for each break cost more than the reading itself.
template <typename Fn> void forEachLine(const char* data, std::size_t pos, std::size_t end, Fn&& fn)
{
    std::size_t from = pos;
    std::size_t p = pos;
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
            p += std::size_t(std::countr_zero(unsigned(marks)));
        } else
#endif
            if (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, data + p, 8);
            const std::uint64_t marks = breakBytes(w);
            if (marks == 0) {
                p += 8;
                continue;
            }
            p += std::size_t(std::endian::native == std::endian::little ? std::countr_zero(marks)
                                                                        : std::countl_zero(marks)) /
                 8;
        } else if (data[p] != '\n' && data[p] != '\r') {
            ++p;
            continue;
        }
        fn(from, p);
        p += data[p] == '\r' && p + 1 < end && data[p + 1] == '\n' ? 2 : 1;
        from = p;
    }
    if (from < end)
        fn(from, end);
}

// UTF-16 units to UTF-8; a lone surrogate keeps its three-byte form so that
// the way back gives the same units (nothing of the file is lost).
std::string utf16ToUtf8(const char* data, std::size_t bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes + bytes / 2);
    const auto unit = [&](std::size_t i) -> char16_t {
        const auto b0 = static_cast<unsigned char>(data[2 * i]);
        const auto b1 = static_cast<unsigned char>(data[2 * i + 1]);
        return bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
    };
    text::appendUtf16AsUtf8(out, bytes / 2, unit, text::LoneSurrogate::Keep);
    return out;
}

// The inverse of utf16ToUtf8 for one line; a byte that starts no valid
// sequence becomes U+FFFD.
void utf8ToUtf16(std::string& out, std::string_view line, bool bigEndian)
{
    text::utf8ToUtf16Units(
        line,
        [&](char16_t u) {
            out += char(bigEndian ? u >> 8 : u & 0xFF);
            out += char(bigEndian ? u & 0xFF : u >> 8);
        },
        true);
}

} // namespace

void MissionText::clear()
{
    std::string().swap(buffer_);
    starts_.release();
    std::vector<bool>().swap(isRewritten_);
    lines_.clear();
    encoding_ = TextEncoding::Ansi;
    oddTail_.clear();
    loadedSum_.reset();
}

std::size_t MissionText::count() const
{
    return starts_.empty() ? 0 : starts_.size() - 1;
}

TextEncoding MissionText::encoding() const
{
    return encoding_;
}

void MissionText::loadFromFile(const std::string& path)
{
    clear();
    File f(openFile(path, "rb"));
    if (!f)
        throw fileError("Cannot open file", path);
    // Read straight into a buffer of the file's size: no second copy, no
    // regrowth of a large mission.
    std::string bytes;
    std::error_code ec;
    const auto file = toFsPath(path);
    const auto size = std::filesystem::is_regular_file(file, ec) ? std::filesystem::file_size(file, ec) : 0;
    if (!ec && size > 0)
        bytes.resize(std::size_t(size));
    std::size_t have = std::fread(bytes.data(), 1, bytes.size(), f.get());
    bytes.resize(have);
    char chunk[1 << 16];
    std::size_t got;
    while (!std::ferror(f.get()) && (got = std::fread(chunk, 1, sizeof chunk, f.get())) > 0)
        bytes.append(chunk, got);
    if (std::ferror(f.get()))
        throw fileError("Cannot read file", path);
    ByteSum sum;
    addToSum(sum, bytes);
    loadFromBytes(std::move(bytes));
    loadedSum_ = sum;
}

void MissionText::loadFromBytes(std::string bytes)
{
    clear();
    std::size_t start = 0;
    auto has = [&](const char* mark, std::size_t n) {
        return bytes.size() >= n && std::memcmp(bytes.data(), mark, n) == 0;
    };
    if (has("\xEF\xBB\xBF", 3)) {
        encoding_ = TextEncoding::Utf8Bom;
        start = 3;
    } else if (has("\xFF\xFE", 2) || has("\xFE\xFF", 2)) {
        const bool big = bytes[0] == '\xFE';
        encoding_ = big ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
        const std::size_t body = bytes.size() - 2;
        if (body % 2)
            oddTail_ = bytes.substr(bytes.size() - 1);
        bytes = utf16ToUtf8(bytes.data() + 2, body - body % 2, big);
    }
    buffer_ = std::move(bytes);

    // Count first so that the line table is allocated once, at its size.
    std::size_t lines = 0;
    forEachLine(buffer_.data(), start, buffer_.size(), [&](std::size_t, std::size_t) { ++lines; });
    if (lines == 0)
        return;
    starts_.reserve(lines + 1, buffer_.size());
    forEachLine(buffer_.data(), start, buffer_.size(),
                [&](std::size_t from, std::size_t) { starts_.push_back(from); });
    starts_.push_back(buffer_.size());
    isRewritten_.assign(lines, false);
}

std::string_view MissionText::line(std::size_t i) const
{
    if (i >= count())
        throw std::out_of_range("line " + std::to_string(i) + " of a text of " + std::to_string(count()));
    if (isRewritten_[i])
        return lines_.find(i)->second;
    const auto from = std::size_t(starts_[i]);
    auto to = std::size_t(starts_[i + 1]);
    // Take off the break before the next start: CR LF, LF, a lone CR, or
    // nothing after a last line without one. A line itself holds neither CR nor LF.
    if (to > from && (buffer_[to - 1] == '\n' || buffer_[to - 1] == '\r')) {
        --to;
        if (to > from && buffer_[to] == '\n' && buffer_[to - 1] == '\r')
            --to;
    }
    return std::string_view(buffer_.data() + from, to - from);
}

void MissionText::setLine(std::size_t i, std::string_view text)
{
    if (i >= count())
        throw std::out_of_range("line " + std::to_string(i) + " of a text of " + std::to_string(count()));
    std::string copy(text); // text may view this very line
    lines_[i] = std::move(copy);
    isRewritten_[i] = true;
}

void MissionText::addLine(std::string_view text)
{
    // The new line has no bytes in the buffer; the end entry stays where it is
    // so that the line before still finds its own end.
    if (starts_.empty())
        starts_.push_back(buffer_.size());
    const std::size_t i = count();
    starts_.push_back(starts_.back());
    isRewritten_.push_back(true);
    lines_[i] = std::string(text);
}

namespace {

// Writes the text piece by piece so that a save never holds a second copy of
// a large mission in memory.
template <typename Sink>
void encodeTo(const MissionText& text, TextEncoding enc, const std::string& oddTail, Sink&& sink)
{
    std::string chunk;
    const bool utf16 = enc == TextEncoding::Utf16LE || enc == TextEncoding::Utf16BE;
    const bool big = enc == TextEncoding::Utf16BE;
    if (enc == TextEncoding::Utf8Bom)
        chunk += "\xEF\xBB\xBF";
    else if (utf16)
        chunk += big ? "\xFE\xFF" : "\xFF\xFE";
    for (std::size_t i = 0; i < text.count(); ++i) {
        if (utf16) {
            utf8ToUtf16(chunk, text.line(i), big);
            utf8ToUtf16(chunk, "\r\n", big);
        } else {
            chunk += text.line(i);
            chunk += "\r\n";
        }
        if (chunk.size() >= (1u << 20)) {
            sink(chunk);
            chunk.clear();
        }
    }
    if (utf16)
        chunk += oddTail;
    sink(chunk);
}

} // namespace

std::string MissionText::toBytes() const
{
    std::string out;
    encodeTo(*this, encoding_, oddTail_, [&](const std::string& piece) { out += piece; });
    return out;
}

void MissionText::writeTo(const std::function<void(std::string_view)>& sink) const
{
    encodeTo(*this, encoding_, oddTail_, [&](const std::string& piece) {
        if (!piece.empty())
            sink(piece);
    });
}

ByteSum MissionText::saveToFile(const std::string& path) const
{
    File f(openFile(path, "wb"));
    if (!f)
        throw fileError("Cannot create file", path);
    bool ok = true;
    ByteSum sum;
    encodeTo(*this, encoding_, oddTail_, [&](const std::string& piece) {
        addToSum(sum, piece);
        if (ok && !piece.empty() && std::fwrite(piece.data(), 1, piece.size(), f.get()) != piece.size())
            ok = false;
    });
    if (!ok || std::fflush(f.get()) != 0)
        throw fileError("Cannot write file", path);
    if (std::fclose(f.release()) != 0)
        throw fileError("Cannot write file", path);
    return sum;
}

} // namespace zrml
