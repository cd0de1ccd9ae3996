/*
 * Unpacks and packs raw deflate data. Unpacking gives one whole string, or blocks for a sink,
 * inflated on the calling thread or ahead of it on a helper thread; both block forms share the
 * checks in inflateInto. Packing cuts the text into blocks that threads compress separately, each
 * with the text before it as dictionary, and drain puts the results back in order as one stream.
 * Calls to write come first, then finish; finishPart may come between. These calls belong on one
 * thread, since current_, tail_ and size_ are used without the lock.
 */
#include "zip/Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

#include "zip/ZipArchive.h"

#ifdef ZRML_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#ifdef ZRML_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace zrml::zip {

namespace {

// ParallelDeflate uses this both as the length of the dictionary carried from block to block and
// as the smallest block size.
constexpr std::size_t kWindow = kDictionarySize;
// zlib counts in 32-bit units: large inputs go through it in parts.
[[maybe_unused]] constexpr std::size_t kZlibStep = std::size_t(1) << 30;

#ifndef ZRML_HAVE_LIBDEFLATE
std::string inflateRaw(std::string_view stored, std::uint64_t size)
{
    // One spare byte shows a stream that runs longer than declared.
    std::string out(std::size_t(size) + 1, '\0');
    z_stream s{};
    // Negative window bits mean raw deflate, with no zlib header or checksum around it.
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
        throw ZipError("zlib cannot start an inflate");
    std::size_t inAt = 0, outAt = 0;
    int rc = Z_OK;
    // Input and output are topped up separately, each once its current part is used up, so neither
    // has to fit zlib's counters as a whole.
    while (rc == Z_OK) {
        if (s.avail_in == 0 && inAt < stored.size()) {
            const std::size_t n = std::min(kZlibStep, stored.size() - inAt);
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.data() + inAt));
            s.avail_in = uInt(n);
            inAt += n;
        }
        if (s.avail_out == 0 && outAt < out.size()) {
            const std::size_t n = std::min(kZlibStep, out.size() - outAt);
            s.next_out = reinterpret_cast<Bytef*>(out.data() + outAt);
            s.avail_out = uInt(n);
            outAt += n;
        }
        // Z_BUF_ERROR: no input or no room left, so no progress is possible.
        rc = inflate(&s, Z_NO_FLUSH);
    }
    // Counted here: zlib's own count has 32 bits on Windows.
    const std::uint64_t produced = outAt - s.avail_out;
    // Comes before the checks, so that none of their exceptions leaves zlib's state allocated.
    inflateEnd(&s);
    if (rc == Z_DATA_ERROR)
        throw ZipError("its deflated data is damaged");
    // With a declared size of 10, a stream of 12 bytes fills the 11 of the buffer, and 11 > 10 is
    // a wrong size. A stream that ends after 6 is one too. A stream cut off after 6 has not
    // reached Z_STREAM_END and falls through to the next check.
    if (produced != size && (rc == Z_STREAM_END || produced > size))
        throw ZipError("its text is not of the size the archive declares");
    if (rc != Z_STREAM_END)
        throw ZipError("its deflated data does not end where its size says");
    // Drops the spare byte.
    out.resize(std::size_t(size));
    return out;
}
#endif

} // namespace

// Gives the member's whole text or throws a ZipError. It takes no CRC and so compares none, unlike
// inflateMember.
std::string unpackMember(std::uint16_t method, std::string_view stored, std::uint64_t size)
{
    if (method == kStored) {
        if (stored.size() != size)
            throw ZipError("its text is not of the size the archive declares");
        return std::string(stored);
    }
    if (method != kDeflated)
        throw ZipError("it is packed with method " + std::to_string(method) + ", which is not deflate");
    // Must come before the output is allocated, because the buffer's length is the declared size
    // and not what the data turns out to hold.
    if (size > deflateSizeBound(stored.size()))
        throw ZipError("its declared size cannot come from its deflated data");
#ifdef ZRML_HAVE_LIBDEFLATE
    std::string out(std::size_t(size), '\0');
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> d(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!d)
        throw std::bad_alloc();
    // Because got is passed, libdeflate reports a text shorter than the buffer as a success and
    // leaves its length here. The size therefore has to be compared below; a longer text shows as
    // insufficient space.
    std::size_t got = 0;
    const libdeflate_result rc =
        libdeflate_deflate_decompress(d.get(), stored.data(), stored.size(), out.data(), out.size(), &got);
    if (rc == LIBDEFLATE_INSUFFICIENT_SPACE || (rc == LIBDEFLATE_SUCCESS && got != size))
        throw ZipError("its text is not of the size the archive declares");
    if (rc != LIBDEFLATE_SUCCESS)
        throw ZipError("its deflated data is damaged");
    return out;
#else
    return inflateRaw(stored, size);
#endif
}

namespace {

// The stored bytes are read in steps of this size.
constexpr std::size_t kReadStep = std::size_t(1) << 20;

// A raw deflate stream decoded piece by piece: input() hands it stored
// bytes, run() fills the room it is given and says how much it wrote;
// ended() once the stream's last block is done. ISA-L's decoder where it is
// packaged (about three times zlib's on mission text), zlib's otherwise.
#ifdef ZRML_HAVE_ISAL
class StreamInflate {
public:
    StreamInflate() : s_(std::make_unique<inflate_state>())
    {
        isal_inflate_init(s_.get());
        // Raw deflate without a wrapper; the CRC is worked out in inflateInto.
        s_->crc_flag = ISAL_DEFLATE;
    }
    // Keeps the pointer and copies nothing: the caller's bytes must stay in place until
    // inputLeft() is 0. The count is narrowed to 32 bits, which kReadStep fits.
    void input(const char* data, std::size_t n)
    {
        s_->next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(data));
        s_->avail_in = std::uint32_t(n);
    }
    std::size_t inputLeft() const { return s_->avail_in; }
    std::size_t run(char* out, std::size_t room)
    {
        s_->next_out = reinterpret_cast<std::uint8_t*>(out);
        s_->avail_out = std::uint32_t(room);
        const int rc = isal_inflate(s_.get());
        // ISAL_NEED_DICT is a positive code, so the test for negative ones would let it through.
        if (rc < 0 || rc == ISAL_NEED_DICT)
            throw ZipError("its deflated data is damaged");
        return room - s_->avail_out;
    }
    bool ended() const { return s_->block_state == ISAL_BLOCK_FINISH; }

private:
    std::unique_ptr<inflate_state> s_; // some 90 KiB: not on the stack
};
#else
class StreamInflate {
public:
    StreamInflate()
    {
        if (inflateInit2(&s_, -MAX_WBITS) != Z_OK)
            throw ZipError("zlib cannot start an inflate");
    }
    ~StreamInflate() { inflateEnd(&s_); }
    // The destructor frees zlib's state, and a copy would free the same state again.
    StreamInflate(const StreamInflate&) = delete;
    StreamInflate& operator=(const StreamInflate&) = delete;
    void input(const char* data, std::size_t n)
    {
        s_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        s_.avail_in = uInt(n);
    }
    std::size_t inputLeft() const { return s_.avail_in; }
    std::size_t run(char* out, std::size_t room)
    {
        s_.next_out = reinterpret_cast<Bytef*>(out);
        s_.avail_out = uInt(room);
        const int rc = inflate(&s_, Z_NO_FLUSH);
        if (rc == Z_MEM_ERROR)
            throw std::bad_alloc();
        // Z_BUF_ERROR: no progress was possible, which the caller sees.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            throw ZipError("its deflated data is damaged");
        // Stays set once the end was seen, whatever a later call returns.
        ended_ = ended_ || rc == Z_STREAM_END;
        return room - s_.avail_out;
    }
    bool ended() const { return ended_; }

private:
    z_stream s_{};
    bool ended_ = false;
};
#endif

} // namespace

namespace {

// The inflate itself, into blocks the caller lends: room() gives a buffer of
// kInflateBlockSize bytes to fill, and give(n) hands its first n bytes on
// and says whether to go on. The checks come before each block is given.
template <typename Room, typename Give>
Inflated inflateInto(const Source& source, const DataSpan& span, std::uint16_t method, std::uint64_t size,
                     std::uint32_t crc, Room room, Give give)
{
    // Counts what was handed on so far. When give declines, it is returned as it stands, without
    // complete being set.
    Inflated seen;
    const auto handOn = [&](const char* block, std::size_t n) {
        // seen.size stays at or below size, so the subtraction cannot wrap. With size 10 and 8
        // bytes seen, a block of 4 is more than the 2 left and is refused before the sink gets it.
        if (n > size - seen.size)
            throw ZipError("its text is not of the size the archive declares");
        // The block is read before give, which may pass the buffer to another thread.
        seen.crc = crc32Of(std::string_view(block, n), seen.crc);
        seen.size += n;
        return give(n);
    };
    if (method == kStored) {
        if (span.size != size)
            throw ZipError("its text is not of the size the archive declares");
        std::string in;
        for (std::uint64_t at = 0; at < span.size;) {
            const auto n = std::size_t(std::min<std::uint64_t>(kInflateBlockSize, span.size - at));
            source.read(span.offset + at, n, in);
            at += n;
            char* out = room();
            std::memcpy(out, in.data(), n);
            if (!handOn(out, n))
                return seen;
        }
    } else if (method == kDeflated) {
        if (size > deflateSizeBound(span.size))
            throw ZipError("its declared size cannot come from its deflated data");
        StreamInflate inflater;
        std::string in;
        std::uint64_t readAt = 0;
        while (!inflater.ended()) {
            // The buffer is refilled only once the decoder has taken all of it, since the decoder
            // still points into it until then.
            if (inflater.inputLeft() == 0 && readAt < span.size) {
                const auto n = std::size_t(std::min<std::uint64_t>(kReadStep, span.size - readAt));
                source.read(span.offset + readAt, n, in);
                readAt += n;
                inflater.input(in.data(), n);
            }
            // A decoder may hold the stream's last bits with all input
            // taken: only a step that gives nothing and takes nothing shows
            // a stream that ends early (or one that goes nowhere).
            const std::size_t left = inflater.inputLeft();
            char* out = room();
            const std::size_t n = inflater.run(out, kInflateBlockSize);
            if (n == 0 && !inflater.ended() && inflater.inputLeft() == left) {
                // Everything read and taken without an end means a stream cut short; a stall with
                // input still left means bytes that cannot be decoded.
                if (left == 0 && readAt == span.size)
                    throw ZipError("its deflated data does not end where its size says");
                throw ZipError("its deflated data is damaged");
            }
            // A step can take input and write nothing, and then no block is handed on.
            if (n > 0 && !handOn(out, n))
                return seen;
        }
        // Catches a text that is too short; one that is too long was refused in handOn.
        if (seen.size != size)
            throw ZipError("its text is not of the size the archive declares");
    } else {
        throw ZipError("it is packed with method " + std::to_string(method) + ", which is not deflate");
    }
    // The CRC is known after the last block, when the sink already has the whole text. What a sink
    // made of it must count as provisional until this function returns with complete set.
    if (seen.crc != crc)
        throw ZipError("its CRC is not the archive's");
    seen.complete = true;
    return seen;
}

} // namespace

Inflated inflateMember(const Source& source, const DataSpan& span, std::uint16_t method, std::uint64_t size,
                       std::uint32_t crc, const std::function<bool(std::string_view)>& sink)
{
    // One buffer serves every block, so the view a sink gets holds good only during that call.
    std::string out(kInflateBlockSize, '\0');
    return inflateInto(
        source, span, method, size, crc, [&] { return out.data(); },
        [&](std::size_t n) { return sink(std::string_view(out.data(), n)); });
}

Inflated inflateMemberAhead(const Source& source, const DataSpan& span, std::uint16_t method,
                            std::uint64_t size, std::uint32_t crc,
                            const std::function<bool(std::string_view)>& sink)
{
    // The inflater fills a block, the sink reads another: the blocks go
    // round between the two, never copied.
    constexpr std::size_t kAhead = 4;
    // At most six blocks exist: four queued, one being filled and one with the sink. A new one is
    // allocated only when no spare is there.
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };
    // Guards full, spare, done and stop. The inflater alone uses filling; result and error are its
    // own too until done is set.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Block> full, spare;
    Block filling;
    bool done = false, stop = false;
    Inflated result;
    std::exception_ptr error;
    std::thread inflater([&] {
        try {
            result = inflateInto(
                source, span, method, size, crc,
                [&] {
                    // After a step that wrote nothing the block is still here and is offered
                    // again.
                    if (!filling.bytes) {
                        const std::lock_guard lock(mutex);
                        if (!spare.empty()) {
                            filling = std::move(spare.front());
                            spare.pop_front();
                        }
                    }
                    if (!filling.bytes)
                        filling.bytes = std::make_unique_for_overwrite<char[]>(kInflateBlockSize);
                    return filling.bytes.get();
                },
                [&](std::size_t n) {
                    std::unique_lock lock(mutex);
                    // Holds the inflater back while four blocks wait. stop is part of the
                    // condition because a sink that has finished takes no more blocks and would
                    // leave it waiting.
                    changed.wait(lock, [&] { return stop || full.size() < kAhead; });
                    if (stop)
                        return false;
                    filling.size = n;
                    full.push_back(std::move(filling));
                    filling = {};
                    changed.notify_all();
                    return true;
                });
        } catch (...) {
            // An exception that left the thread's function would end the program, so it is kept
            // for the calling thread.
            error = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        // Set after success and failure alike; the calling thread would otherwise wait forever
        // once the queue is empty.
        done = true;
        changed.notify_all();
    });
    // However the sink leaves, the inflater is stopped and joined first.
    struct Join {
        std::thread& t;
        std::mutex& m;
        std::condition_variable& c;
        bool& stop;
        ~Join()
        {
            {
                const std::lock_guard lock(m);
                // Changed under the lock, so that the inflater cannot miss it between testing its
                // condition and going to sleep.
                stop = true;
            }
            c.notify_all();
            t.join();
        }
    } join{inflater, mutex, changed, stop};
    bool wanted = true;
    while (true) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done || !full.empty(); });
        // The queue is tested rather than done: blocks inflated before the end, or before an
        // error, still reach the sink.
        if (full.empty())
            break;
        Block block = std::move(full.front());
        full.pop_front();
        changed.notify_all();
        // The sink runs without the lock, so the inflater can queue further blocks meanwhile.
        lock.unlock();
        wanted = sink(std::string_view(block.bytes.get(), block.size));
        lock.lock();
        spare.push_back(std::move(block));
        if (!wanted) {
            stop = true;
            changed.notify_all();
            break;
        }
    }
    {
        std::unique_lock lock(mutex);
        // result and error are read below, before Join has joined the thread, so its last write
        // must be waited for here.
        changed.wait(lock, [&] { return done; });
    }
    // An error found ahead of a sink that wanted no more is dropped, as it lies in text the sink
    // did not ask for.
    if (error && wanted)
        std::rethrow_exception(error);
    // The inflater may have reached the end before the sink declined a block. size and crc may
    // then also cover blocks that the sink never got.
    if (!wanted)
        result.complete = false;
    return result;
}

// Carries a CRC on: crc32Of(b, crc32Of(a)) is the CRC of a followed by b.
std::uint32_t crc32Of(std::string_view bytes, std::uint32_t crc)
{
#ifdef ZRML_HAVE_LIBDEFLATE
    return libdeflate_crc32(crc, bytes.data(), bytes.size());
#else
    uLong c = crc;
    for (std::size_t at = 0; at < bytes.size(); at += kZlibStep) {
        const std::size_t n = std::min(kZlibStep, bytes.size() - at);
        c = ::crc32(c, reinterpret_cast<const Bytef*>(bytes.data() + at), uInt(n));
    }
    return std::uint32_t(c);
#endif
}

std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondSize)
{
    return std::uint32_t(crc32_combine(first, second, z_off_t(secondSize)));
}

// Empty when a sink was given: drain then keeps no pieces, though compressedSize still counts
// them.
std::string Deflated::joined() const
{
    std::string out;
    out.reserve(std::size_t(compressedSize));
    for (const std::string& p : pieces)
        out += p;
    return out;
}

ParallelDeflate::ParallelDeflate(int level, unsigned threads, std::size_t blockSize, Sink sink)
    : level_(level), blockSize_(std::max(blockSize, kWindow)), sink_(std::move(sink))
{
    // hardware_concurrency may give 0 when the number is unknown, hence at least one thread.
    if (threads == 0)
        threads = std::max(std::thread::hardware_concurrency(), 1u);
    maxThreads_ = threads;
    // Enough to keep every thread busy while the text's writer fills the next.
    maxInFlight_ = std::size_t(threads) + 2;
    current_.reserve(blockSize_);
}

// Called with the lock held, after a block was queued.
void ParallelDeflate::startThreadIfIdle()
{
    // Blocks are numbered through the whole stream, and base_ is the number of the first one still
    // in blocks_. With base_ 3, four blocks held and nextToTake_ 5, two are untaken; one idle
    // thread is too few for them, so another starts.
    if (base_ + blocks_.size() - nextToTake_ <= idle_ || threads_.size() >= maxThreads_)
        return;
    threads_.emplace_back([this] { work(); });
}

ParallelDeflate::~ParallelDeflate()
{
    {
        std::lock_guard lock(mutex_);
        // Threads still compress the blocks already queued before they leave. They use this
        // object's members and so must be joined before those go.
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void ParallelDeflate::write(std::string_view bytes)
{
    size_ += bytes.size();
    // A text of exactly two blocks leaves the second in current_, where finish() can still mark it
    // as the last.
    while (!bytes.empty()) {
        // A full block waits until more comes: only finish() knows the last.
        if (current_.size() == blockSize_)
            submit(false);
        const std::size_t n = std::min(bytes.size(), blockSize_ - current_.size());
        current_.append(bytes.substr(0, n));
        bytes.remove_prefix(n);
    }
}

void ParallelDeflate::submit(bool last)
{
    Block block;
    // Must be taken before tail_ moves on: a block's dictionary is the text before it, not its
    // own.
    block.dictionary = tail_;
    block.last = last;
    block.inputSize = current_.size();
    if (current_.size() >= kWindow) {
        tail_.assign(current_, current_.size() - kWindow, kWindow);
    } else {
        // Reached only from finish(), the one caller that may submit less than a full block.
        tail_ += current_;
        if (tail_.size() > kWindow)
            tail_.erase(0, tail_.size() - kWindow);
    }
    block.input = std::move(current_);
    current_.clear();
    // The first block queued starts a thread, so having none means that nothing was submitted
    // before.
    if (last && threads_.empty()) {
        // The whole text in one block: no thread is worth starting for it.
        compress(block);
        block.done = true;
        std::lock_guard lock(mutex_);
        blocks_.push_back(std::move(block));
        // Counts the block as taken, which keeps the numbering right for drain.
        nextToTake_ = base_ + blocks_.size();
        return;
    }
    current_.reserve(blockSize_);
    std::unique_lock lock(mutex_);
    // Counts blocks not yet compressed, so a writer faster than the threads waits here instead of
    // piling up text.
    changed_.wait(lock, [&] { return inFlight_ < maxInFlight_; });
    blocks_.push_back(std::move(block));
    ++inFlight_;
    startThreadIfIdle();
    lock.unlock();
    changed_.notify_all();
    // What is done goes on at once: to the sink, or into the result.
    drain(false);
}

void ParallelDeflate::work()
{
    std::unique_lock lock(mutex_);
    while (true) {
        ++idle_;
        changed_.wait(lock, [&] { return stopping_ || nextToTake_ < base_ + blocks_.size(); });
        --idle_;
        if (nextToTake_ >= base_ + blocks_.size())
            return;
        // The reference stays good while the lock is released: drain removes a block only once it
        // is done, and a deque keeps references to its other elements when its ends change.
        Block& block = blocks_[nextToTake_++ - base_];
        lock.unlock();
        compress(block);
        lock.lock();
        block.done = true;
        --inFlight_;
        changed_.notify_all();
    }
}

// Blocks may be finished in any order but leave from the front. With 0 and 2 done and 1 not,
// drain(false) hands on 0 and returns, while drain(true) waits for 1. The sink runs on the
// caller's thread, without the lock.
void ParallelDeflate::drain(bool all)
{
    std::unique_lock lock(mutex_);
    while (true) {
        if (all)
            changed_.wait(lock, [&] { return blocks_.empty() || blocks_.front().done; });
        if (blocks_.empty() || !blocks_.front().done)
            return;
        Block block = std::move(blocks_.front());
        blocks_.pop_front();
        ++base_;
        lock.unlock();
        if (!block.error.empty())
            throw std::runtime_error(block.error);
        // Combining needs the length of the block's text, which is why inputSize is kept apart
        // from the input that compress frees.
        result_.crc = std::uint32_t(crc32_combine(result_.crc, block.crc, z_off_t(block.inputSize)));
        result_.compressedSize += block.output.size();
        if (log_)
            log_->push_back({block.inputSize, block.output.size(), block.crc});
        if (sink_)
            sink_(block.output);
        else
            result_.pieces.push_back(std::move(block.output));
        lock.lock();
    }
}

// Touches nothing but the block and constants, so threads can run it side by side without the
// lock. Failures of zlib are left in block.error for drain to throw.
void ParallelDeflate::compress(Block& block) const
{
    block.crc = crc32Of(block.input);
    z_stream s{};
    if (deflateInit2(&s, level_, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        block.error = "zlib cannot start a deflate";
        return;
    }
    // Ended on every way out: a buffer that cannot grow throws.
    const std::unique_ptr<z_stream, int (*)(z_streamp)> ending(&s, deflateEnd);
    if (!block.dictionary.empty())
        deflateSetDictionary(&s, reinterpret_cast<const Bytef*>(block.dictionary.data()),
                             uInt(block.dictionary.size()));
    // Text deflates to a fraction of its size; a block that does not grows
    // its buffer, so that the blocks in flight hold little beside their input.
    block.output.resize(block.input.size() / 8 + 4096);
    s.next_in = reinterpret_cast<Bytef*>(block.input.data());
    s.avail_in = uInt(block.input.size());
    // A sync flush ends at a byte boundary without marking the stream's end, so the next block's
    // output can follow directly; Z_FINISH marks the end.
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    int rc = Z_OK;
    std::size_t used = 0;
    // A sync flush is complete once deflate leaves output space unused.
    do {
        // An input of 1048576 bytes starts with 131072 + 4096 = 135168 bytes of output, then
        // 270336 if that fills up.
        if (used == block.output.size())
            block.output.resize(block.output.size() * 2);
        s.next_out = reinterpret_cast<Bytef*>(block.output.data() + used);
        s.avail_out = uInt(block.output.size() - used);
        rc = deflate(&s, flush);
        used = block.output.size() - s.avail_out;
    } while ((rc == Z_OK || rc == Z_BUF_ERROR) && (block.last ? rc != Z_STREAM_END : s.avail_out == 0));
    if (block.last ? rc != Z_STREAM_END : rc != Z_OK)
        block.error = "zlib failed on a block";
    block.output.resize(used);
    block.output.shrink_to_fit();
    // Swapping frees the memory at once, where clear() may keep it; a finished block can wait long
    // behind a slower one.
    std::string().swap(block.input);
    std::string().swap(block.dictionary);
}

Deflated ParallelDeflate::finishPart()
{
    // current_ holds at most blockSize_ bytes, so this lets through just an empty or a full one.
    if (current_.size() % blockSize_ != 0)
        throw std::logic_error("a part of a deflate stream ends at a block's end");
    if (!current_.empty())
        submit(false);
    drain(true);
    // size_ is not reset, so a later part's size counts from the start of the stream.
    result_.size = size_;
    return std::move(result_);
}

Deflated ParallelDeflate::finish()
{
    // Submitted even when current_ is empty, because the stream needs a block that marks its end.
    submit(true);
    drain(true);
    result_.size = size_;
    return std::move(result_);
}

} // namespace zrml::zip
