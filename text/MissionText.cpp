/*
 * Loads a mission into one buffer with a table of line starts, serves and replaces single lines,
 * and writes them back in the encoding they came in. New line texts go into a map beside the
 * buffer, which stays as loaded; a flag for each line tells line() which of the two to use. The
 * loads begin with clear(), so a failed read leaves no old content. A partial text keeps the line
 * numbers of the whole file, which heldIndex() turns into table places. It reaches the disk
 * through rewriteFile(), which reads the source again, while wholeOnly() refuses the plain saves.
 */
#include "text/MissionText.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <zlib.h>

#include "text/LineBreaks.h"
#include "text/Paths.h"
#include "text/TextStream.h"
#include "text/Utf.h"

namespace zrml {

namespace {

// zlib counts in 32-bit units.
void addToSum(ByteSum& sum, std::string_view bytes)
{
    // Steps of 1 GiB fit zlib's length type. Each call goes on from the CRC so far, so bytes given
    // in pieces sum to the same value as in one go, as long as the pieces come in order.
    constexpr std::size_t kStep = std::size_t(1) << 30;
    for (std::size_t at = 0; at < bytes.size(); at += kStep) {
        const std::size_t n = std::min(kStep, bytes.size() - at);
        sum.crc = std::uint32_t(::crc32(sum.crc, reinterpret_cast<const Bytef*>(bytes.data() + at), uInt(n)));
    }
    sum.size += bytes.size();
}

struct FileCloser {
    // A failed close goes unnoticed here, so the writers release() the file and close it
    // themselves where the result counts.
    void operator()(std::FILE* f) const { (void)std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::runtime_error fileError(const char* what, const std::string& path)
{
    const int err = errno; // before any allocation can touch it
    return std::runtime_error(std::string(what) + " '" + path + "': " + std::strerror(err));
}

// Calls fn(from, to) for each line of data[pos, end): lines end at CR LF, LF
// or a lone CR, and a final break adds no empty line.
template <typename Fn> void forEachLine(const char* data, std::size_t pos, std::size_t end, Fn&& fn)
{
    std::size_t from = pos;
    while (from < end) {
        const std::size_t p = text::nextBreak(data, from, end);
        if (p == end)
            break;
        fn(from, p);
        // With "a\r\nb" the break is found at 1, fn gets (0, 1), and the next line starts at 3;
        // stepping by 1 there would make the LF a line of its own.
        from = p + (data[p] == '\r' && p + 1 < end && data[p + 1] == '\n' ? 2 : 1);
    }
    // A last line without a break is still a line; after a final break from equals end and nothing
    // is added.
    if (from < end)
        fn(from, end);
}

// UTF-16 units to UTF-8; a lone surrogate keeps its three-byte form so that
// the way back gives the same units (nothing of the file is lost).
std::string utf16ToUtf8(const char* data, std::size_t bytes, bool bigEndian)
{
    std::string out;
    // A two-byte unit becomes at most three bytes of UTF-8, and a four-byte surrogate pair becomes
    // four, so this room is enough without regrowth.
    out.reserve(bytes + bytes / 2);
    const auto unit = [&](std::size_t i) -> char16_t {
        const auto b0 = static_cast<unsigned char>(data[2 * i]);
        const auto b1 = static_cast<unsigned char>(data[2 * i + 1]);
        return bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
    };
    text::appendUtf16AsUtf8(out, bytes / 2, unit, text::LoneSurrogate::Keep);
    return out;
}

void utf8ToUtf16(std::string& out, std::string_view line, bool bigEndian)
{
    text::appendUtf16Bytes(out, line, bigEndian);
}

} // namespace

void MissionText::clear()
{
    // Swapping with an empty string gives the memory of a large mission back, which clear() need
    // not do.
    std::string().swap(buffer_);
    starts_.release();
    std::vector<bool>().swap(isRewritten_);
    lines_.clear();
    encoding_ = TextEncoding::Ansi;
    oddTail_.clear();
    loadedSum_.reset();
    firstHeld_ = 0;
    total_.reset();
}

std::size_t MissionText::count() const
{
    // total_ is set for a partial text only; a whole text's count comes from its line table.
    return total_ ? *total_ : heldCount();
}

std::size_t MissionText::heldIndex(std::size_t i) const
{
    if (i >= count())
        throw std::out_of_range("line " + std::to_string(i) + " of a text of " + std::to_string(count()));
    if (i < firstHeld_ || i - firstHeld_ >= heldCount())
        throw std::out_of_range("line " + std::to_string(i) + " is not held of a text read in part");
    return i - firstHeld_;
}

void MissionText::wholeOnly(const char* what) const
{
    if (partial())
        throw std::logic_error(std::string("a text read in part cannot ") + what);
}

void MissionText::loadHeldLines(std::string lines, std::size_t firstHeld, std::size_t total,
                                TextEncoding encoding, std::string oddTail)
{
    clear();
    buffer_ = std::move(lines);
    std::size_t held = 0;
    forEachLine(buffer_.data(), 0, buffer_.size(), [&](std::size_t, std::size_t) { ++held; });
    if (held > 0) {
        starts_.reserve(held + 1, buffer_.size());
        forEachLine(buffer_.data(), 0, buffer_.size(),
                    [&](std::size_t from, std::size_t) { starts_.push_back(from); });
        // The extra entry gives the last line its end: n lines have n + 1 entries, and heldCount()
        // relies on that.
        starts_.push_back(buffer_.size());
        isRewritten_.assign(held, false);
    }
    encoding_ = encoding;
    oddTail_ = std::move(oddTail);
    // When the held lines turn out to be the whole text, total_ stays empty, so the text is not
    // partial and can be saved by itself.
    if (firstHeld != 0 || held != total) {
        firstHeld_ = firstHeld;
        total_ = total;
    }
}

std::vector<std::pair<std::size_t, std::string_view>> MissionText::changedLines() const
{
    std::vector<std::pair<std::size_t, std::string_view>> out;
    out.reserve(lines_.size());
    // The map's keys count from the first held line, so firstHeld_ is added to give line numbers
    // of the whole text. The views point into the map and end with the next change.
    for (const auto& [i, text] : lines_)
        out.emplace_back(firstHeld_ + i, text);
    // The map has no order of its own; as each index occurs once, the pairs sort by index alone.
    std::sort(out.begin(), out.end());
    return out;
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
    // The size is only a hint for the buffer: for anything but a regular file it is 0, and the
    // loop below then reads everything in chunks.
    const auto size = std::filesystem::is_regular_file(file, ec) ? std::filesystem::file_size(file, ec) : 0;
    if (!ec && size > 0)
        bytes.resize(std::size_t(size));
    std::size_t have = std::fread(bytes.data(), 1, bytes.size(), f.get());
    bytes.resize(have);
    char chunk[1 << 16];
    std::size_t got;
    // Picks up what lies beyond the expected size, such as bytes added to the file in the
    // meantime.
    while (!std::ferror(f.get()) && (got = std::fread(chunk, 1, sizeof chunk, f.get())) > 0)
        bytes.append(chunk, got);
    if (std::ferror(f.get()))
        throw fileError("Cannot read file", path);
    // Summed before loadFromBytes(), which may convert the bytes to UTF-8, and stored after it,
    // because its clear() resets loadedSum_.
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
        // The UTF-8 mark stays in the buffer, but the first line starts behind it, so a save
        // writes the mark once, from the encoding.
        start = 3;
    } else if (has("\xFF\xFE", 2) || has("\xFE\xFF", 2)) {
        const bool big = bytes[0] == '\xFE';
        encoding_ = big ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
        // A file of 7 bytes has a body of 5: four bytes become two units, and the last one is kept
        // in oddTail_.
        const std::size_t body = bytes.size() - 2;
        if (body % 2)
            oddTail_ = bytes.substr(bytes.size() - 1);
        bytes = utf16ToUtf8(bytes.data() + 2, body - body % 2, big);
    }
    buffer_ = std::move(bytes);

    // Count first so that the line table is allocated once, at its size.
    std::size_t lines = 0;
    forEachLine(buffer_.data(), start, buffer_.size(), [&](std::size_t, std::size_t) { ++lines; });
    // A text without lines leaves the table empty, without even an end entry; heldCount() and
    // addLine() both expect that form.
    if (lines == 0)
        return;
    starts_.reserve(lines + 1, buffer_.size());
    forEachLine(buffer_.data(), start, buffer_.size(),
                [&](std::size_t from, std::size_t) { starts_.push_back(from); });
    starts_.push_back(buffer_.size());
    isRewritten_.assign(lines, false);
}

std::string_view MissionText::line(std::size_t at) const
{
    const std::size_t i = heldIndex(at);
    // A set flag means that the map has an entry, so find() needs no check.
    if (isRewritten_[i])
        return lines_.find(i)->second;
    return loadedLine(at);
}

std::string_view MissionText::loadedLine(std::size_t at) const
{
    const std::size_t i = heldIndex(at);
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

void MissionText::setLine(std::size_t at, std::string_view text)
{
    const std::size_t i = heldIndex(at);
    std::string copy(text); // text may view this very line
    // The text is stored before the flag is set, so a failed allocation never leaves a flag
    // without its entry.
    lines_[i] = std::move(copy);
    isRewritten_[i] = true;
}

void MissionText::addLine(std::string_view text)
{
    wholeOnly("take a line");
    // The new line has no bytes in the buffer; the end entry stays where it is
    // so that the line before still finds its own end.
    if (starts_.empty())
        starts_.push_back(buffer_.size());
    // Taken before the push below, while count() is still the new line's index.
    const std::size_t i = count();
    // Repeating the end entry gives the new line an empty range: starts 0, 2 become 0, 2, 2, and
    // loadedLine() finds nothing for it.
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
    // The mark goes into the same chunk as the first lines, so it comes out ahead of them.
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
        // Checked after whole lines only, so a piece ends at a line's end and can exceed 1 MiB by
        // the length of the last line.
        if (chunk.size() >= (1u << 20)) {
            sink(chunk);
            chunk.clear();
        }
    }
    // The odd byte goes out after the last line break, so it is the file's last byte again.
    if (utf16)
        chunk += oddTail;
    // May be empty, for example for a text with neither mark nor lines; writeTo() and saveToFile()
    // skip such a piece.
    sink(chunk);
}

} // namespace

std::string MissionText::toBytes() const
{
    wholeOnly("be written by itself");
    std::string out;
    encodeTo(*this, encoding_, oddTail_, [&](const std::string& piece) { out += piece; });
    return out;
}

void MissionText::writeTo(const std::function<void(std::string_view)>& sink) const
{
    wholeOnly("be written by itself");
    encodeTo(*this, encoding_, oddTail_, [&](const std::string& piece) {
        if (!piece.empty())
            sink(piece);
    });
}

ByteSum MissionText::saveToFile(const std::string& path) const
{
    wholeOnly("be written by itself");
    File f(openFile(path, "wb"));
    if (!f)
        throw fileError("Cannot create file", path);
    bool ok = true;
    ByteSum sum;
    encodeTo(*this, encoding_, oddTail_, [&](const std::string& piece) {
        addToSum(sum, piece);
        // After the first failed write nothing more is written; the lambda only notes the failure,
        // and the error is thrown once the encoding has ended.
        if (ok && !piece.empty() && std::fwrite(piece.data(), 1, piece.size(), f.get()) != piece.size())
            ok = false;
    });
    if (!ok || std::fflush(f.get()) != 0)
        throw fileError("Cannot write file", path);
    // Buffered bytes may fail only now, so the close is checked too. release() gives up ownership
    // first, or the file would be closed twice.
    if (std::fclose(f.release()) != 0)
        throw fileError("Cannot write file", path);
    return sum;
}

namespace {

constexpr std::size_t kReadBlock = std::size_t(1) << 20;

// Hands the file's bytes to fn block by block, summed into sum.
template <typename Fn> void readBlocks(const std::string& path, ByteSum& sum, Fn&& fn)
{
    File f(openFile(path, "rb"));
    if (!f)
        throw fileError("Cannot open file", path);
    std::string block(kReadBlock, '\0');
    std::size_t got;
    // The block is reused, so the view given to fn holds only during the call, and a line or a CR
    // LF may be split between two calls.
    while ((got = std::fread(block.data(), 1, block.size(), f.get())) > 0) {
        const std::string_view bytes(block.data(), got);
        addToSum(sum, bytes);
        fn(bytes);
    }
    if (std::ferror(f.get()))
        throw fileError("Cannot read file", path);
}

std::runtime_error changedError(const std::string& path)
{
    return std::runtime_error("The file '" + path + "' has changed since it was read");
}

} // namespace

void MissionText::loadWindowFromFile(const std::string& path, const LineWindow& window,
                                     std::optional<std::size_t> keepLimit)
{
    clear();
    ByteSum sum;
    std::optional<WindowedLoad> load;
    if (keepLimit)
        load.emplace(window, *keepLimit);
    else
        load.emplace(window);
    readBlocks(path, sum, [&](std::string_view bytes) { load->write(bytes); });
    MissionText text = load->finish();
    // The first pass has counted the lines and found the window's range but does not hold its
    // text, so a second pass with fixed line numbers fetches it.
    if (load->needsSecondPass()) {
        // The window's lines again, now that their range is known, from the
        // same bytes: a file that changed between the passes is no text.
        WindowedLoad again(load->firstLine(), load->lastLine());
        ByteSum second;
        readBlocks(path, second, [&](std::string_view bytes) { again.write(bytes); });
        MissionText held = again.finish();
        // Equal sums show that both passes read the same bytes; the held lines must also be as
        // many in number as the first pass reported.
        if (second != sum || held.count() != text.count())
            throw changedError(path);
        text = std::move(held);
    }
    *this = std::move(text);
    // Set last, because the assignment above replaces loadedSum_ as well. Until that assignment
    // this object stays empty, so a throw leaves no half-loaded text.
    loadedSum_ = sum;
}

ByteSum MissionText::rewriteFile(const std::string& path) const
{
    // In the same directory as the target, so the rename below stays within one file system and
    // only has to change names.
    const std::string temporary = path + ".zrml-new";
    File f(openFile(temporary, "wb"));
    if (!f)
        throw fileError("Cannot create file", temporary);
    try {
        bool ok = true;
        ByteSum written, read;
        // Source bytes go in block by block and come out through this lambda with the changed
        // lines in place; written sums the new file, read the old one.
        LineRewriter rewriter(*this, [&](std::string_view piece) {
            addToSum(written, piece);
            if (ok && !piece.empty() && std::fwrite(piece.data(), 1, piece.size(), f.get()) != piece.size())
                ok = false;
        });
        readBlocks(path, read, [&](std::string_view bytes) { rewriter.write(bytes); });
        rewriter.finish();
        // A file changed since the load would come out as a mix of the two.
        if (rewriter.count() != count() || (loadedSum_ && read != *loadedSum_))
            throw changedError(path);
        if (!ok || std::fflush(f.get()) != 0)
            throw fileError("Cannot write file", temporary);
        // Closed before the rename, so a late write error shows while the old file is still in
        // place.
        if (std::fclose(f.release()) != 0)
            throw fileError("Cannot write file", temporary);
        std::error_code ec;
        const auto target = toFsPath(path);
        const auto bits = std::filesystem::status(target, ec).permissions();
        // Each step runs only if the one before it succeeded, so the file is never replaced by one
        // whose permission bits could not be set.
        if (!ec)
            std::filesystem::permissions(toFsPath(temporary), bits, ec);
        if (!ec)
            std::filesystem::rename(toFsPath(temporary), target, ec);
        if (ec)
            throw std::runtime_error("Cannot write file '" + path + "': " + ec.message());
        // loadedSum_ still describes the bytes that were loaded, so once a rewrite has changed the
        // file, the text must be loaded anew before the next one.
        return written;
    } catch (...) {
        // Closes the file if it is still open, then removes it; a failed removal is ignored so
        // that the caller gets the first error.
        f.reset();
        std::error_code ec;
        std::filesystem::remove(toFsPath(temporary), ec);
        throw;
    }
}

} // namespace zrml
