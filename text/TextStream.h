#pragma once
// A mission text that comes in blocks (an archive member as it is inflated),
// read and rewritten line by line without ever being held whole. The rules
// are MissionText's own: the byte-order mark decides the encoding, UTF-16 is
// read as UTF-8, lines end at CR LF, LF or a lone CR, a final break adds no
// empty line, and the rewritten text ends every line with CR LF in the
// text's own encoding.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/MissionText.h"

namespace zrml {

using TextSink = std::function<void(std::string_view)>;

// The bytes of a text in blocks to its 8-bit text: the mark taken off and
// UTF-16 decoded (a unit pair split between two blocks comes out whole).
class TextDecoder {
public:
    explicit TextDecoder(TextSink out) : out_(std::move(out)) {}
    void write(std::string_view bytes);
    // The text's end: what waits for more bytes goes out.
    void finish();
    // Known once the first three bytes (or the end) have come.
    TextEncoding encoding() const { return encoding_; }
    // The last byte of a UTF-16 text of odd length, known at the end.
    const std::string& oddTail() const { return oddTail_; }

private:
    void decide(bool last);
    void decode(std::string_view bytes, bool last);

    TextSink out_;
    bool decided_ = false;
    std::string head_; // the first bytes, until the mark is decided
    TextEncoding encoding_ = TextEncoding::Ansi;
    std::string carry_; // UTF-16: an odd byte, or a high surrogate's two
    std::string oddTail_;
    std::string decoded_;
};

// Which lines a streamed load keeps: from the first line holding `from` to
// the first line at or after it holding `to`, both included (a line that
// holds both is kept alone). An empty `from` keeps every line.
struct LineWindow {
    std::string_view from, to;
};

// Reads a text in blocks into a MissionText that holds only its window's
// lines and counts the others. A window that grows past keepLimit bytes is
// dropped but for its first line, and its end is still looked for: then
// needsSecondPass() is true and a load with the found range (lines
// firstLine..lastLine) must follow.
class WindowedLoad {
public:
    explicit WindowedLoad(LineWindow window, std::size_t keepLimit = std::size_t(64) << 20);
    // Keeps exactly the lines first..last (a second pass).
    WindowedLoad(std::size_t first, std::size_t last);
    ~WindowedLoad();
    WindowedLoad(const WindowedLoad&) = delete;
    WindowedLoad& operator=(const WindowedLoad&) = delete;

    void write(std::string_view bytes);
    // The window's end line has come: a reader that needs no line count
    // may stop (the text then counts the lines up to that one).
    bool windowClosed() const;
    // The text's end; gives the text read.
    MissionText finish();
    bool needsSecondPass() const;
    std::size_t firstLine() const;
    std::size_t lastLine() const;

private:
    struct Impl;
    Impl* impl_;
};

// Rewrites a text that comes in blocks as MissionText::saveToFile would
// write it once the changed lines of `changes` (a text read from the same
// bytes, in whole or in part) are set: the mark, the encoding, every line
// ending in CR LF, the changed lines in place of their originals. The
// output goes to the sink in pieces of about kRewritePiece bytes.
inline constexpr std::size_t kRewritePiece = std::size_t(256) << 10;
class LineRewriter {
public:
    // changes must stay as they are while the rewriter is in use.
    LineRewriter(const MissionText& changes, TextSink sink);
    ~LineRewriter();
    LineRewriter(const LineRewriter&) = delete;
    LineRewriter& operator=(const LineRewriter&) = delete;

    void write(std::string_view bytes);
    // What waits in the rewriter's piece goes to the sink now.
    void flush();
    void finish();
    // The lines written.
    std::size_t count() const;
    // Where line i starts in the output, once the lines before it are
    // written (set watchLine(i) first); empty until then.
    void watchLine(std::size_t i);
    std::optional<std::uint64_t> watchedStart() const;

private:
    struct Impl;
    Impl* impl_;
};

} // namespace zrml
