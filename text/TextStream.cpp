#include "text/TextStream.h"

#include <algorithm>
#include <concepts>
#include <cstring>
#include <memory>

#include "text/LineBreaks.h"
#include "text/Utf.h"

namespace zrml {

namespace {

bool isUtf16(TextEncoding e)
{
    return e == TextEncoding::Utf16LE || e == TextEncoding::Utf16BE;
}

const char* markOf(TextEncoding e)
{
    switch (e) {
    case TextEncoding::Utf8Bom:
        return "\xEF\xBB\xBF";
    case TextEncoding::Utf16LE:
        return "\xFF\xFE";
    case TextEncoding::Utf16BE:
        return "\xFE\xFF";
    case TextEncoding::Ansi:
        break;
    }
    return "";
}

// A reader of lines that wants only those holding onLine.sought() (while
// that is not empty) and is told with onLine.skipped(n) of the n others.
template <typename OnLine>
concept Seeking = requires(const OnLine& o, std::size_t n)
{
    {
        o.sought()
        } -> std::convertible_to<std::string_view>;
    o.skipped(n);
};

// The lines of 8-bit text that comes in pieces: onLine(line) for each whole
// line, until it gives false; from then on the lines are only counted.
template <typename OnLine> class LineSplitter {
public:
    explicit LineSplitter(OnLine onLine) : onLine_(std::move(onLine)) {}

    void write(std::string_view piece)
    {
        const char* data = piece.data();
        const std::size_t n = piece.size();
        if (n == 0)
            return;
        std::size_t p = 0;
        if (pendingCr_) {
            pendingCr_ = false;
            if (data[0] == '\n')
                p = 1;
        }
        std::size_t from = p;
        while (from < n) {
            if (!wanted_) {
                countOnly(data + from, n - from);
                return;
            }
            if constexpr (Seeking<OnLine>) {
                if (!open_) {
                    from = skipUnsought(data, from, n);
                    if (from == n)
                        return;
                }
            }
            const std::size_t q = text::nextBreak(data, from, n);
            if (q == n)
                break;
            line(std::string_view(data + from, q - from));
            if (data[q] == '\r') {
                if (q + 1 < n)
                    from = q + 1 + (data[q + 1] == '\n' ? 1 : 0);
                else {
                    pendingCr_ = true;
                    from = n;
                }
            } else {
                from = q + 1;
            }
        }
        if (from < n) {
            open_ = true;
            if (wanted_)
                partial_.append(data + from, n - from);
        }
    }

    void finish()
    {
        if (open_)
            line({});
    }

    std::size_t count() const { return count_; }

private:
    // From the line start `from` on: the whole lines before the first that
    // holds the sought text (or before the piece's last line, which may hold
    // it once the next piece has come) are counted, not split. Gives where
    // the lines go on.
    std::size_t skipUnsought(const char* data, std::size_t from, std::size_t n)
    {
        const std::string_view sought = onLine_.sought();
        if (sought.empty() || sought.find_first_of("\r\n") != std::string_view::npos)
            return from;
        const std::size_t at = text::findText(data, from, n, sought);
        const std::size_t start = text::afterLastBreak(data, from, at == std::string_view::npos ? n : at);
        if (start == from)
            return from;
        const std::size_t lines = text::countBreaks(data + from, start - from);
        count_ += lines;
        onLine_.skipped(lines);
        pendingCr_ = start == n && data[n - 1] == '\r';
        return start;
    }

    // The lines that end in data[0, n): CR and LF each end one, but for an
    // LF right after a CR.
    void countOnly(const char* data, std::size_t n)
    {
        count_ += text::countBreaks(data, n);
        if (n > 0) {
            const char last = data[n - 1];
            open_ = last != '\n' && last != '\r';
            pendingCr_ = last == '\r';
        }
    }

    void line(std::string_view rest)
    {
        ++count_;
        if (wanted_) {
            if (partial_.empty()) {
                wanted_ = onLine_(rest);
            } else {
                partial_.append(rest);
                wanted_ = onLine_(std::string_view(partial_));
            }
        }
        partial_.clear();
        open_ = false;
    }

    OnLine onLine_;
    std::string partial_;
    bool open_ = false, pendingCr_ = false, wanted_ = true;
    std::size_t count_ = 0;
};

} // namespace

// --- TextDecoder ---

void TextDecoder::write(std::string_view bytes)
{
    if (decided_) {
        decode(bytes, false);
        return;
    }
    head_.append(bytes);
    if (head_.size() >= 3)
        decide(false);
}

void TextDecoder::finish()
{
    if (decided_)
        decode({}, true);
    else
        decide(true); // fewer than three bytes: a UTF-16 mark of two, or none
}

void TextDecoder::decide(bool last)
{
    decided_ = true;
    std::size_t skip = 0;
    const auto starts = [&](std::string_view mark) { return std::string_view(head_).starts_with(mark); };
    if (starts("\xEF\xBB\xBF")) {
        encoding_ = TextEncoding::Utf8Bom;
        skip = 3;
    } else if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        encoding_ = head_[0] == '\xFE' ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
        skip = 2;
    }
    const std::string head = std::move(head_);
    head_.clear();
    decode(std::string_view(head).substr(skip), last);
}

void TextDecoder::decode(std::string_view bytes, bool last)
{
    if (!isUtf16(encoding_)) {
        if (!bytes.empty())
            out_(bytes);
        return;
    }
    std::string joined;
    if (!carry_.empty()) {
        joined = carry_ + std::string(bytes);
        carry_.clear();
        bytes = joined;
    }
    const bool big = encoding_ == TextEncoding::Utf16BE;
    const auto unit = [&](std::size_t i) -> char16_t {
        const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        return big ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
    };
    std::size_t units = bytes.size() / 2;
    // A high surrogate at a block's end waits for the unit after it.
    if (!last && units > 0 && unit(units - 1) >= 0xD800 && unit(units - 1) <= 0xDBFF)
        --units;
    (last ? oddTail_ : carry_) = std::string(bytes.substr(2 * units));
    decoded_.clear();
    text::appendUtf16AsUtf8(decoded_, units, unit, text::LoneSurrogate::Keep);
    if (!decoded_.empty())
        out_(decoded_);
}

// --- WindowedLoad ---

struct WindowedLoad::Impl {
    enum class State { Looking, Keeping, Dropping, Closed };
    struct OnLine {
        Impl* self;
        bool operator()(std::string_view line) const { return self->take(line); }
        // While the window's start is looked for, the lines without it
        // need not be looked at one by one.
        std::string_view sought() const
        {
            return self->state == State::Looking && !self->byRange && !self->keepAll ? self->window.from
                                                                                     : std::string_view();
        }
        void skipped(std::size_t lines) const { self->index += lines; }
    };

    Impl() : decoder([this](std::string_view piece) { splitter.write(piece); }), splitter(OnLine{this}) {}

    bool take(std::string_view line)
    {
        const std::size_t i = index++;
        const auto holds = [&](std::string_view marker) {
            return line.find(marker) != std::string_view::npos;
        };
        switch (state) {
        case State::Looking:
            if (byRange ? i < first : !keepAll && !holds(window.from))
                return true;
            first = i;
            keep(line);
            if (byRange ? i >= last : !keepAll && holds(window.to)) {
                last = i;
                state = State::Closed;
                return false;
            }
            state = State::Keeping;
            return true;
        case State::Keeping:
            keep(line);
            if (byRange ? i >= last : !keepAll && holds(window.to)) {
                last = i;
                state = State::Closed;
                return false;
            }
            if (!keepAll && !byRange && kept.size() > keepLimit) {
                // Only the first line stays; the end is still looked for.
                kept.resize(kept.find('\n') + 1);
                kept.shrink_to_fit();
                state = State::Dropping;
            }
            return true;
        case State::Dropping:
            if (holds(window.to)) {
                last = i;
                dropped = true;
                state = State::Closed;
                return false;
            }
            return true;
        case State::Closed:
            break;
        }
        return false;
    }

    void keep(std::string_view line)
    {
        kept.append(line);
        kept += '\n';
    }

    LineWindow window;
    bool keepAll = false, byRange = false, dropped = false;
    std::size_t keepLimit = 0;
    std::size_t first = 0, last = 0, index = 0;
    State state = State::Looking;
    std::string kept;
    TextDecoder decoder;
    LineSplitter<OnLine> splitter;
};

WindowedLoad::WindowedLoad(LineWindow window, std::size_t keepLimit) : impl_(new Impl)
{
    impl_->window = window;
    impl_->keepAll = window.from.empty();
    impl_->keepLimit = keepLimit;
}

WindowedLoad::WindowedLoad(std::size_t first, std::size_t last) : impl_(new Impl)
{
    impl_->byRange = true;
    impl_->first = first;
    impl_->last = last;
}

WindowedLoad::~WindowedLoad()
{
    delete impl_;
}

void WindowedLoad::write(std::string_view bytes)
{
    impl_->decoder.write(bytes);
}

bool WindowedLoad::windowClosed() const
{
    return impl_->state == Impl::State::Closed;
}

MissionText WindowedLoad::finish()
{
    impl_->decoder.finish();
    impl_->splitter.finish();
    MissionText text;
    const std::size_t held = impl_->state == Impl::State::Looking ? impl_->splitter.count() : impl_->first;
    text.loadHeldLines(std::move(impl_->kept), held, impl_->splitter.count(), impl_->decoder.encoding(),
                       impl_->decoder.oddTail());
    return text;
}

bool WindowedLoad::needsSecondPass() const
{
    return impl_->dropped;
}

std::size_t WindowedLoad::firstLine() const
{
    return impl_->first;
}

std::size_t WindowedLoad::lastLine() const
{
    return impl_->last;
}

// --- LineRewriter ---

struct LineRewriter::Impl {
    struct OnLine {
        Impl* self;
        bool operator()(std::string_view line) const
        {
            self->utf16Line(line);
            return true;
        }
    };

    Impl(const MissionText& changes, TextSink s)
        : sink(std::move(s)), decoder([this](std::string_view piece) { decoded(piece); }),
          splitter(OnLine{this})
    {
        // Views into the changed text, which outlives the rewriter: a large
        // table's lines are not held twice.
        changed = changes.changedLines();
        room(2 * kRewritePiece + 4096);
    }

    void mark()
    {
        if (!marked) {
            marked = true;
            const char* m = markOf(decoder.encoding());
            put(m, std::strlen(m));
            if (watch == 0)
                watched = flushed + size;
        }
    }

    // The replacement of line i, if it is changed.
    const std::string_view* change(std::size_t i)
    {
        while (next < changed.size() && changed[next].first < i)
            ++next;
        return next < changed.size() && changed[next].first == i ? &changed[next].second : nullptr;
    }

    // Room for more bytes in the piece (its bytes are written through a
    // pointer: a string would first zero what it grows by).
    void room(std::size_t more)
    {
        if (size + more <= capacity)
            return;
        const std::size_t grown = std::max(2 * capacity, size + more);
        auto bigger = std::make_unique_for_overwrite<char[]>(grown);
        if (size > 0)
            std::memcpy(bigger.get(), buffer.get(), size);
        buffer = std::move(bigger);
        capacity = grown;
    }

    void put(const char* data, std::size_t n)
    {
        room(n);
        if (n > 0)
            std::memcpy(buffer.get() + size, data, n);
        size += n;
        if (size >= kRewritePiece)
            flush();
    }

    void flush()
    {
        if (size > 0)
            sink(std::string_view(buffer.get(), size));
        flushed += size;
        size = 0;
    }

    // A line has ended and its bytes are in the piece.
    void lineDone()
    {
        ++lines;
        if (lines == watch)
            watched = flushed + size;
    }

    void decoded(std::string_view piece)
    {
        mark();
        if (isUtf16(decoder.encoding()))
            splitter.write(piece);
        else
            bytes8(piece);
    }

    void utf16Line(std::string_view line)
    {
        const std::string_view* now = change(lines);
        const bool big = decoder.encoding() == TextEncoding::Utf16BE;
        line16.clear();
        text::appendUtf16Bytes(line16, now ? std::string_view(*now) : line, big);
        text::appendUtf16Bytes(line16, "\r\n", big);
        room(line16.size());
        std::memcpy(buffer.get() + size, line16.data(), line16.size());
        size += line16.size();
        lineDone();
        if (size >= kRewritePiece)
            flush();
    }

    // 8-bit text as it is, but for its breaks, all CR LF now, and its
    // changed lines. The unchanged lines up to the next changed or watched
    // one are copied in one go.
    void bytes8(std::string_view piece)
    {
        const char* data = piece.data();
        const std::size_t n = piece.size();
        std::size_t p = 0;
        if (pendingCr) {
            pendingCr = false;
            if (n > 0 && data[0] == '\n')
                p = 1;
        }
        while (p < n) {
            if (!open) {
                open = true;
                replacement = change(lines);
            }
            if (replacement) {
                // The original's bytes are passed over up to its break.
                const std::size_t q = text::nextBreak(data, p, n);
                if (q == n)
                    return;
                put(replacement->data(), replacement->size());
                put("\r\n", 2);
                const bool cr = data[q] == '\r';
                p = q + (cr && q + 1 < n && data[q + 1] == '\n' ? 2 : 1);
                pendingCr = cr && q + 1 == n;
                open = false;
                replacement = nullptr;
                lineDone();
                continue;
            }
            // change(lines) has left `next` at the first changed line after this one.
            std::size_t ahead = next < changed.size() ? changed[next].first - lines : std::size_t(-1);
            if (watch > lines)
                ahead = std::min(ahead, watch - lines);
            const std::size_t take =
                std::min(n - p, size + 4096 < kRewritePiece ? kRewritePiece - size : 4096);
            room(2 * take + 96);
            char* to = buffer.get() + size;
            std::size_t done = 0;
            const std::size_t until = p + take;
            // Bytes that hold fewer breaks than `ahead` (one a byte at most),
            // run over whole blocks at a time.
            const std::size_t reach = ahead > take + 1 ? take : ahead > 2 ? ahead - 2 : 0;
            if (reach >= 64)
                p = text::copyBlocksAsCrLf(data, p, p + reach, n, to, done);
            p = text::copyAsCrLf(data, p, until, n, to, done, ahead - done);
            size = std::size_t(to - buffer.get());
            if (done > 0) {
                lines += done;
                if (lines == watch)
                    watched = flushed + size;
            }
            const char last = data[p - 1];
            if (last == '\n' || last == '\r') {
                open = false;
                pendingCr = last == '\r' && p == n;
            }
            if (size >= kRewritePiece)
                flush();
        }
    }

    void finish()
    {
        decoder.finish();
        mark();
        if (isUtf16(decoder.encoding())) {
            splitter.finish();
            const std::string& tail = decoder.oddTail();
            put(tail.data(), tail.size());
        } else if (open) {
            if (replacement)
                put(replacement->data(), replacement->size());
            put("\r\n", 2);
            open = false;
            lineDone();
        }
        flush();
    }

    TextSink sink;
    std::vector<std::pair<std::size_t, std::string_view>> changed;
    std::size_t next = 0, lines = 0, watch = std::size_t(-1);
    std::uint64_t flushed = 0;
    std::optional<std::uint64_t> watched;
    bool marked = false, open = false, pendingCr = false;
    const std::string_view* replacement = nullptr;
    std::unique_ptr<char[]> buffer; // the piece for the sink: size bytes of capacity
    std::size_t size = 0, capacity = 0;
    std::string line16;
    TextDecoder decoder;
    LineSplitter<OnLine> splitter;
};

LineRewriter::LineRewriter(const MissionText& changes, TextSink sink)
    : impl_(new Impl(changes, std::move(sink)))
{
}

LineRewriter::~LineRewriter()
{
    delete impl_;
}

void LineRewriter::write(std::string_view bytes)
{
    impl_->decoder.write(bytes);
}

void LineRewriter::finish()
{
    impl_->finish();
}

void LineRewriter::flush()
{
    impl_->flush();
}

void LineRewriter::watchLine(std::size_t i)
{
    impl_->watch = i;
    if (i == 0 && impl_->marked) // else the mark sets it
        impl_->watched = std::strlen(markOf(impl_->decoder.encoding()));
}

std::optional<std::uint64_t> LineRewriter::watchedStart() const
{
    return impl_->watched;
}

std::size_t LineRewriter::count() const
{
    return isUtf16(impl_->decoder.encoding()) ? impl_->splitter.count() : impl_->lines;
}

} // namespace zrml
