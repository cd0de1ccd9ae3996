#include "zip/Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "zip/ZipArchive.h"

#ifdef ZRML_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace zrml::zip {

namespace {

constexpr std::size_t kWindow = 32768;
// zlib counts in 32-bit units: large inputs go through it in parts.
[[maybe_unused]] constexpr std::size_t kZlibStep = std::size_t(1) << 30;

#ifndef ZRML_HAVE_LIBDEFLATE
std::string inflateRaw(std::string_view stored, std::uint64_t size)
{
    // One spare byte shows a stream that runs longer than declared.
    std::string out(std::size_t(size) + 1, '\0');
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
        throw ZipError("zlib cannot start an inflate");
    std::size_t inAt = 0, outAt = 0;
    int rc = Z_OK;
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
    inflateEnd(&s);
    if (rc == Z_DATA_ERROR)
        throw ZipError("its deflated data is damaged");
    if (produced != size && (rc == Z_STREAM_END || produced > size))
        throw ZipError("its text is not of the size the archive declares");
    if (rc != Z_STREAM_END)
        throw ZipError("its deflated data does not end where its size says");
    out.resize(std::size_t(size));
    return out;
}
#endif

} // namespace

std::string unpackMember(std::uint16_t method, std::string_view stored, std::uint64_t size)
{
    if (method == kStored) {
        if (stored.size() != size)
            throw ZipError("its text is not of the size the archive declares");
        return std::string(stored);
    }
    if (method != kDeflated)
        throw ZipError("it is packed with method " + std::to_string(method) + ", which is not deflate");
    if (size > deflateSizeBound(stored.size()))
        throw ZipError("its declared size cannot come from its deflated data");
#ifdef ZRML_HAVE_LIBDEFLATE
    std::string out(std::size_t(size), '\0');
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> d(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!d)
        throw std::bad_alloc();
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
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, kDefaultMaxThreads);
    // Enough to keep every thread busy while the text's writer fills the next.
    maxInFlight_ = std::size_t(threads) + 2;
    current_.reserve(blockSize_);
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this] { work(); });
}

ParallelDeflate::~ParallelDeflate()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void ParallelDeflate::write(std::string_view bytes)
{
    size_ += bytes.size();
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
    block.dictionary = tail_;
    block.last = last;
    block.inputSize = current_.size();
    if (current_.size() >= kWindow) {
        tail_.assign(current_, current_.size() - kWindow, kWindow);
    } else {
        tail_ += current_;
        if (tail_.size() > kWindow)
            tail_.erase(0, tail_.size() - kWindow);
    }
    block.input = std::move(current_);
    current_.clear();
    current_.reserve(blockSize_);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return inFlight_ < maxInFlight_; });
    blocks_.push_back(std::move(block));
    ++inFlight_;
    lock.unlock();
    changed_.notify_all();
    // What is done goes on at once: to the sink, or into the result.
    drain(false);
}

void ParallelDeflate::work()
{
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || nextToTake_ < base_ + blocks_.size(); });
        if (nextToTake_ >= base_ + blocks_.size())
            return;
        Block& block = blocks_[nextToTake_++ - base_];
        lock.unlock();
        compress(block);
        lock.lock();
        block.done = true;
        --inFlight_;
        changed_.notify_all();
    }
}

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
        result_.crc = std::uint32_t(crc32_combine(result_.crc, block.crc, z_off_t(block.inputSize)));
        result_.compressedSize += block.output.size();
        if (sink_)
            sink_(block.output);
        else
            result_.pieces.push_back(std::move(block.output));
        lock.lock();
    }
}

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
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    int rc = Z_OK;
    std::size_t used = 0;
    // A sync flush is complete once deflate leaves output space unused.
    do {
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
    std::string().swap(block.input);
    std::string().swap(block.dictionary);
}

Deflated ParallelDeflate::finish()
{
    submit(true);
    drain(true);
    result_.size = size_;
    return std::move(result_);
}

} // namespace zrml::zip
