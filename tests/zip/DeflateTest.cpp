/*
 * Checks inflating and deflating against archives built in memory. Each inflate test runs the same
 * cases through both ways of inflating, on the calling thread and ahead of it, so the two must
 * agree on blocks, stops and refusals. A fixture packs the text, the directory reader finds its
 * span, and the test passes that span with a size and a CRC of its own choice, right or wrong. The
 * last test turns to the deflater and compares its output across thread counts.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "tests/support/ZipFixture.h"
#include "zip/Deflate.h"
#include "zip/ZipArchive.h"

namespace zrml::zip {
namespace {

// The fixed seed gives the same text on each run. The last entry is cut wherever the size falls,
// so the length is exactly `bytes`.
std::string missionLike(std::size_t bytes)
{
    std::mt19937 rng(11);
    std::string text;
    while (text.size() < bytes)
        text += "        [\"x\"] = " + std::to_string(rng() % 100000) + ",\n";
    text.resize(bytes);
    return text;
}

// An archive of one member with what its directory says. The span is an offset and a size, not a
// pointer, so it holds for a new source over the same bytes.
struct Stored {
    std::string archive;
    Member member;
    DataSpan span;
};

Stored storedOf(const std::string& text, bool deflated = true)
{
    Stored s;
    auto m = test::member("mission", text);
    if (!deflated)
        m.method = kStored;
    s.archive = test::zipBytes(test::archiveOf({m}));
    // This source ends with the function; the tests open their own over the archive in the result.
    const MemorySource source(s.archive);
    s.member = readDirectory(source).members.at(0);
    s.span = memberData(source, s.member);
    return s;
}

// Both ways of inflating a member: on the calling thread, and ahead of it.
using Inflate = Inflated (*)(const Source&, const DataSpan&, std::uint16_t, std::uint64_t, std::uint32_t,
                             const std::function<bool(std::string_view)>&);
// Both functions must keep this one signature for the table to hold them.
const struct {
    const char* name;
    Inflate inflate;
} kInflates[] = {{"in line", inflateMember}, {"ahead", inflateMemberAhead}};

// Bytes that deflate hardly shrinks: their stream spans several reads.
std::string noise(std::size_t bytes)
{
    std::mt19937 rng(5);
    std::string text(bytes, '\0');
    for (char& c : text)
        c = char(rng());
    return text;
}

TEST(InflateMember, HandsTheTextOnInBlocksWithItsCrc)
{
    // The sizes are tried deflated and stored, so the block limit and the CRC are checked for a
    // plain copy too.
    for (const auto& way : kInflates) {
        SCOPED_TRACE(way.name);
        // Texts that end exactly at a block's end, and a stream longer than
        // one read of the stored bytes, whose last bits the decoder may
        // hold once all input is taken.
        for (const std::size_t bytes :
             {std::size_t(0), std::size_t(1000), kInflateBlockSize, 2 * kInflateBlockSize,
              3 * kInflateBlockSize + 17, std::size_t(5) << 19}) {
            for (const bool deflated : {true, false}) {
                SCOPED_TRACE(std::to_string(bytes) + (deflated ? " deflated" : " stored"));
                // The shift binds before the comparison, so only the largest size, 5 << 19 or
                // 2621440 bytes, is noise; the smaller ones are text that packs well.
                const std::string text = bytes == std::size_t(5) << 19 ? noise(bytes) : missionLike(bytes);
                const Stored s = storedOf(text, deflated);
                const MemorySource source(s.archive);
                std::string got;
                const Inflated r = way.inflate(source, s.span, s.member.method, text.size(), crc32Of(text),
                                               [&](std::string_view block) {
                                                   EXPECT_LE(block.size(), kInflateBlockSize);
                                                   got += block;
                                                   return true;
                                               });
                // Complete means that the sink took everything and the end checks passed; the size
                // and CRC are those of the text handed on, not of the stored bytes.
                EXPECT_TRUE(r.complete);
                EXPECT_EQ(r.size, text.size());
                EXPECT_EQ(r.crc, crc32Of(text));
                EXPECT_EQ(got, text);
            }
        }
    }
}

TEST(InflateMember, StopsWhereTheSinkSays)
{
    // Eight blocks leave plenty unread after the stop at the second, so the size in the result
    // must fall short of the whole.
    const std::string text = missionLike(8 * kInflateBlockSize);
    const Stored s = storedOf(text);
    const MemorySource source(s.archive);
    for (const auto& way : kInflates) {
        SCOPED_TRACE(way.name);
        int blocks = 0;
        // A wrong CRC is never seen by a reader that stops early.
        const Inflated r = way.inflate(source, s.span, kDeflated, text.size(), crc32Of(text) ^ 1,
                                       [&](std::string_view) { return ++blocks < 2; });
        // The call that returns false is the last one: the first block gives 1 < 2 and goes on,
        // the second gives 2 < 2 and stops. A block already inflated ahead must not be handed on
        // after that.
        EXPECT_EQ(blocks, 2);
        EXPECT_FALSE(r.complete);
        EXPECT_LT(r.size, text.size());
        // What the sink throws comes out, with the inflater stopped.
        EXPECT_THROW(way.inflate(source, s.span, kDeflated, text.size(), crc32Of(text),
                                 [](std::string_view) -> bool { throw std::runtime_error("sink"); }),
                     std::runtime_error);
    }
}

// A stream that ends early, runs past its declared size, is damaged or is
// not what its CRC says is refused with the reason; no byte past the
// declared size ever reaches the sink.
TEST(InflateMember, RefusesAStreamThatIsNotWhatTheDirectorySays)
{
    // Two full blocks and 5 bytes, so the text's end does not fall on a block's end.
    const std::string text = missionLike(2 * kInflateBlockSize + 5);
    const Stored s = storedOf(text);
    std::string damaged = s.archive;
    // In deflate the low three bits of the first byte give the last-block flag and the block type;
    // 0xff sets the type to 3, which is reserved, so decoding fails at once.
    damaged[std::size_t(s.span.offset)] = '\xff';
    const DataSpan cut{s.span.offset, s.span.size / 2};
    const std::uint32_t crc = crc32Of(text);
    const struct {
        const char* name;
        // Refers to the good archive or the damaged copy, both of which outlive the table.
        const std::string& archive;
        DataSpan span;
        std::uint16_t method;
        // The size the caller claims. With exactly one block claimed, the first block fills it and
        // the excess shows only if decoding goes on; 1 << 40 is far beyond deflate's best ratio of
        // about 1032 to 1.
        std::uint64_t size;
        std::uint32_t crc;
        const char* reason;
    } cases[] = {
        {"declared larger", s.archive, s.span, kDeflated, text.size() + 1, crc,
         "its text is not of the size the archive declares"},
        {"declared smaller", s.archive, s.span, kDeflated, text.size() - 1, crc,
         "its text is not of the size the archive declares"},
        {"declared a block short", s.archive, s.span, kDeflated, kInflateBlockSize, crc,
         "its text is not of the size the archive declares"},
        {"cut short", s.archive, cut, kDeflated, text.size(), crc,
         "its deflated data does not end where its size says"},
        {"damaged", damaged, s.span, kDeflated, text.size(), crc, "its deflated data is damaged"},
        {"wrong CRC", s.archive, s.span, kDeflated, text.size(), crc ^ 1, "its CRC is not the archive's"},
        {"beyond any ratio", s.archive, s.span, kDeflated, std::uint64_t(1) << 40, crc,
         "its declared size cannot come from its deflated data"},
        {"stored of another size", s.archive, s.span, kStored, text.size(), crc,
         "its text is not of the size the archive declares"},
        {"another method", s.archive, s.span, 9, text.size(), crc,
         "it is packed with method 9, which is not deflate"},
    };
    for (const auto& way : kInflates) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            const MemorySource source(c.archive);
            // Counted outside the try block so that it can be checked after a refusal. A wrong CRC
            // is known only at the end, when the sink may already have had the whole text, so a
            // sink must not treat its blocks as final before the call returns.
            std::uint64_t seen = 0;
            try {
                way.inflate(source, c.span, c.method, c.size, c.crc, [&](std::string_view block) {
                    seen += block.size();
                    return true;
                });
                // Reached only when nothing was thrown. The failure is recorded and the loop goes
                // on to the next case.
                ADD_FAILURE() << "not refused";
            } catch (const ZipError& e) {
                EXPECT_STREQ(e.what(), c.reason);
            }
            EXPECT_LE(seen, c.size);
        }
    }
}

TEST(ParallelDeflate, WritesTheSameBytesOnAnyNumberOfThreads)
{
    // Three full blocks and a short one: four in all, fewer than the 16 threads of the last round.
    const std::string text = missionLike(3 * kDefaultBlockSize + 999);
    std::string one;
    // One thread must come first, since its output is what the others are compared with.
    for (const unsigned threads : {1u, 2u, 16u}) {
        ParallelDeflate deflate(6, threads);
        // substr shortens the last piece, so no byte is read past the text. The pieces are cut
        // without regard to the deflater's blocks.
        for (std::size_t at = 0; at < text.size(); at += 100000)
            deflate.write(std::string_view(text).substr(at, 100000));
        const std::string out = deflate.finish().joined();
        if (threads == 1)
            one = out;
        EXPECT_EQ(out, one) << threads << " threads";
    }
}

} // namespace
} // namespace zrml::zip
