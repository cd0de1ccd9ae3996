#pragma once
// The `mission` member's text as a list of lines, held as one buffer with line
// offsets (missions of 28 MB and 450,000 lines exist).
//
// The text is bytes: a file without a byte-order mark is never decoded, so a
// load followed by a save changes nothing but the line breaks. Files with a
// UTF-8 or UTF-16 (LE/BE) byte-order mark keep their encoding and their mark.
// Lines end at CR LF, LF or a lone CR; a final line break adds no empty line.
// Saving ends every line, the last included, with CR LF.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text/LineTable.h"

namespace zrml {

struct LineWindow;

// The CRC-32 (as ZIP keeps it) and size of the bytes of a load or a save.
struct ByteSum {
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    bool operator==(const ByteSum&) const = default;
};

enum class TextEncoding {
    Ansi,    // no byte-order mark: the bytes as they are
    Utf8Bom, // UTF-8 with its mark
    Utf16LE, // UTF-16 little-endian with its mark
    Utf16BE, // UTF-16 big-endian with its mark
};

class MissionText {
public:
    // Replaces the content with the file's. Throws std::runtime_error naming
    // the file when it cannot be read; the content is then empty.
    void loadFromFile(const std::string& path);
    // Creates or replaces the file and gives the sum of the bytes written.
    // Throws std::runtime_error naming the file when it cannot be written.
    ByteSum saveToFile(const std::string& path) const;

    // loadFromFile through a window (text/TextStream.h): the file read in
    // blocks and only the window's lines held, the rest counted, so that
    // the text is partial unless the window takes every line. A window
    // longer than keepLimit bytes (WindowedLoad's own limit when empty) is
    // read in a second pass, which must find the same bytes. loadedSum()
    // sums the bytes read.
    void loadWindowFromFile(const std::string& path, const LineWindow& window,
                            std::optional<std::size_t> keepLimit = {});
    // Saves a text read in part from the file at path: the file read again
    // and rewritten with the changed lines (TextStream's LineRewriter) into a
    // new file beside it, which then takes its name and permission bits.
    // Gives the sum of the bytes written. Throws std::runtime_error, leaving
    // the file as it was, when it cannot be read or written, or when it no
    // longer holds the bytes the text was read from (their sum and line
    // count).
    ByteSum rewriteFile(const std::string& path) const;

    // The bytes the last loadFromFile read (empty after clear() and
    // loadFromBytes), summed while they were read, so that checking the file
    // against an archive's listing takes no pass of its own.
    std::optional<ByteSum> loadedSum() const { return loadedSum_; }

    void loadFromBytes(std::string bytes);
    std::string toBytes() const;
    // The bytes saveToFile writes, handed over in pieces of about a megabyte.
    void writeTo(const std::function<void(std::string_view)>& sink) const;

    void clear();
    std::size_t count() const;
    bool empty() const { return count() == 0; }
    TextEncoding encoding() const;

    // Line i as 8-bit text: the bytes themselves for a file without a mark,
    // UTF-8 for the encodings with a mark. Valid until the next change.
    std::string_view line(std::size_t i) const;
    // Replaces line i (8-bit text as line() gives it; encoded back on save).
    void setLine(std::size_t i, std::string_view text);

    // Appends a line (used to build texts in tests and tools).
    void addLine(std::string_view text);

    // A text read in part (TextStream's WindowedLoad): only the lines
    // firstHeld() to heldEnd() - 1 of count() are held, and line() and
    // setLine() refuse the others; such a text is written by rewriting its
    // source (LineRewriter), never by itself. A whole text holds 0 to count().
    bool partial() const { return total_.has_value(); }
    std::size_t firstHeld() const { return firstHeld_; }
    std::size_t heldEnd() const { return firstHeld_ + heldCount(); }
    // Makes this the text whose lines firstHeld.. are `lines` (each ended by
    // LF) of total lines in all, read from a file of that encoding.
    void loadHeldLines(std::string lines, std::size_t firstHeld, std::size_t total, TextEncoding encoding,
                       std::string oddTail);
    // Line i as it was read, whatever setLine() gave it since (a held line
    // of the load; empty for one that addLine() gave).
    std::string_view loadedLine(std::size_t i) const;
    // The lines setLine() or addLine() gave, with their index, in order.
    std::vector<std::pair<std::size_t, std::string_view>> changedLines() const;

private:
    std::size_t heldCount() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    std::size_t heldIndex(std::size_t i) const;
    void wholeOnly(const char* what) const;

    // Start of each line in buffer_, plus one entry past the last line's break;
    // a line's end is found from the next start and the break before it.
    // Four bytes a line while the text is under 4 GiB, eight beyond.
    LineTable starts_;
    std::string buffer_;                                 // the text as read (UTF-8 for UTF-16 files)
    std::vector<bool> isRewritten_;                      // one flag a line
    std::unordered_map<std::size_t, std::string> lines_; // lines given by setLine/addLine
    TextEncoding encoding_ = TextEncoding::Ansi;
    // A UTF-16 file of odd length keeps its last byte through a save.
    std::string oddTail_;
    std::optional<ByteSum> loadedSum_;
    std::size_t firstHeld_ = 0;
    std::optional<std::size_t> total_; // the line count of a partial text
};

} // namespace zrml
