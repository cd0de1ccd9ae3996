#pragma once
// The compression of the built-in engine: a member inflated into memory, and
// a text deflated on all cores as one raw deflate stream (blocks primed with
// the 32 KiB before them and joined by sync flushes, their CRCs combined).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "zip/ZipArchive.h"

namespace zrml::zip {

// A member's stored bytes as its text. method is 0 (stored) or 8 (deflated);
// size is the size the directory declares, which the text must have. Throws
// ZipError for data that is damaged or of another size.
std::string unpackMember(std::uint16_t method, std::string_view stored, std::uint64_t size);

// What a streamed inflate saw: the CRC and size of the text handed on, and
// whether it went to the stream's end (false when the sink stopped it).
struct Inflated {
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    bool complete = false;
};

// The size of the text blocks a streamed inflate hands on.
inline constexpr std::size_t kInflateBlockSize = std::size_t(256) << 10;

// A member's text read block by block from its stored bytes (span in
// source), so that memory holds a block, never the text. method is 0
// (stored) or 8 (deflated); size is the size the directory declares and crc
// its CRC. The sink gets the text in order, in blocks of at most
// kInflateBlockSize, and gives false to stop early (nothing more is read,
// and the result is not complete). Throws ZipError, before the sink has seen
// a byte past the declared size, for data that is damaged, ends early, runs
// past its size or does not match its CRC.
Inflated inflateMember(const Source& source, const DataSpan& span, std::uint16_t method, std::uint64_t size,
                       std::uint32_t crc, const std::function<bool(std::string_view)>& sink);

// inflateMember with the inflate on a thread of its own, a few blocks ahead
// of the sink, which runs on the calling thread: the two stages of a
// streamed rewrite overlap. The same blocks, results and errors (an error
// comes after the blocks before it).
Inflated inflateMemberAhead(const Source& source, const DataSpan& span, std::uint16_t method,
                            std::uint64_t size, std::uint32_t crc,
                            const std::function<bool(std::string_view)>& sink);

// The CRC-32 of bytes, as ZIP keeps it.
std::uint32_t crc32Of(std::string_view bytes, std::uint32_t crc = 0);
// The CRC of two texts one after the other, from theirs and the second's size.
std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondSize);

struct Deflated {
    // The raw deflate stream in its blocks' pieces, never joined: a second
    // copy of a large member is memory the run need not hold.
    std::vector<std::string> pieces;
    std::uint64_t compressedSize = 0;
    std::uint32_t crc = 0;
    std::uint64_t size = 0; // of the input

    std::string joined() const;
};

// Takes the text piece by piece and deflates it in blocks on worker threads.
// The stream's pieces go, in order and as soon as they are done, to the sink
// (on the thread that calls write() and finish()), or else into finish()'s
// result. A few blocks a thread wait at most, so that with a sink memory
// holds little more than those.
//
// 512 KiB blocks deflated faster than 256 KiB ones at the same size on a
// 100 MB mission text (docs/benchmarks.md); the block size is part of the
// bytes written, so it stays.
inline constexpr std::size_t kDefaultBlockSize = std::size_t(512) << 10;
// How far back a block's dictionary reaches: the text before it that its
// bytes depend on.
inline constexpr std::size_t kDictionarySize = 32768;

class ParallelDeflate {
public:
    using Sink = std::function<void(std::string_view)>;
    // level: zlib's 0 to 9; threads: the most it runs, 0 for one a core the
    // system has. A thread starts only when a block waits for it, so that a
    // text of one block is deflated on one thread and a small one starts few.
    explicit ParallelDeflate(int level, unsigned threads = 0, std::size_t blockSize = kDefaultBlockSize,
                             Sink sink = {});
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate&) = delete;
    ParallelDeflate& operator=(const ParallelDeflate&) = delete;

    void write(std::string_view bytes);
    // Throws std::runtime_error when zlib failed on a block; what the sink
    // throws comes out of write() and finish().
    Deflated finish();
    // The blocks so far, all of them, but not as the stream's end: for a
    // stream whose later blocks come from elsewhere. Everything written must
    // fill whole blocks.
    Deflated finishPart();

    // Each block as it is done, in order (for a stream kept to be joined
    // with another's blocks): its text's size and CRC, its deflated size.
    struct BlockInfo {
        std::uint64_t size = 0, compressedSize = 0;
        std::uint32_t crc = 0;
    };
    void logBlocks(std::vector<BlockInfo>* log) { log_ = log; }

private:
    struct Block {
        std::string input, dictionary, output;
        std::size_t inputSize = 0;
        std::uint32_t crc = 0;
        bool last = false, done = false;
        std::string error;
    };
    void submit(bool last);
    void work();
    void drain(bool all);
    void compress(Block& block) const;
    void startThreadIfIdle();

    const int level_;
    const std::size_t blockSize_;
    std::string current_;
    std::string tail_; // the last 32 KiB before current_
    std::uint64_t size_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    const Sink sink_;
    Deflated result_;
    std::deque<Block> blocks_; // in stream order, kept in place until drained
    std::size_t base_ = 0;     // the stream index of blocks_.front()
    std::size_t nextToTake_ = 0, inFlight_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    unsigned maxThreads_ = 1;
    std::size_t idle_ = 0; // threads waiting for a block
    std::size_t maxInFlight_ = 0;
    std::vector<BlockInfo>* log_ = nullptr;
};

} // namespace zrml::zip
