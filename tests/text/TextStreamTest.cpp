#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/MissionText.h"
#include "text/TextStream.h"

namespace zrml {
namespace {

std::string utf16(const std::u16string& s, bool big)
{
    std::string out;
    for (const char16_t u : s) {
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out += big ? hi : lo;
        out += big ? lo : hi;
    }
    return out;
}

const std::string kStart = "[\"requiredModules\"] =", kEnd = "end of [\"requiredModules\"]";
const LineWindow kWindow{kStart, kEnd};

struct Sample {
    const char* name;
    std::string bytes;
};

// Texts whose breaks, marks and units can fall on any block boundary.
std::vector<Sample> samples()
{
    std::string big;
    std::mt19937 rng(3);
    const char* breaks[] = {"\n", "\r\n", "\r"};
    for (int i = 0; i < 3000; ++i)
        big += "line " + std::to_string(rng() % 1000) + breaks[rng() % 3];
    const std::string table = "mission = {\n" + kStart +
                              "\n    [\"A\"] = \"a\",\r\n    [\"B\"] = \"b\",\n} -- " + kEnd + "\nafter\n";
    // Each break at every offset of a 16-byte block (a CR LF across one).
    std::string offsets;
    for (std::size_t n = 0; n < 40; ++n)
        offsets += std::string(n, 'x') + (n % 3 == 0 ? "\r\n" : n % 3 == 1 ? "\r" : "\n");
    // Lines of 65 bytes: their CR LF falls across each 64-byte boundary in turn.
    std::string pairsAcross;
    for (int i = 0; i < 70; ++i)
        pairsAcross += std::string(63, 'x') + "\r\n";
    // Runs of hundreds of breaks in a row, one at each byte.
    const std::string breaksOnly = std::string(5000, '\n') + std::string(3001, '\r') + [] {
        std::string pairs;
        for (int i = 0; i < 3000; ++i)
            pairs += "\r\n";
        return pairs;
    }();
    // Lines longer than the rewriter's piece.
    const std::string longLine(kRewritePiece + 5000, 'y');
    return {
        {"empty", ""},
        {"only a break", "\n"},
        {"mixed breaks", "a\r\nb\nc\rd"},
        {"empty lines and CR before CR LF", "\n\r\n\r\ra\r\r\nb\r"},
        {"raw bytes", std::string("\xC0\xFF\x00z\n\xE9", 6)},
        {"two bytes", "\xEF\xBB"},
        {"UTF-8 mark", "\xEF\xBB\xBFmission = {\r\n  [\"x\"] = \"y\",\n}"},
        {"UTF-8 mark alone", "\xEF\xBB\xBF"},
        {"UTF-16 LE", "\xFF\xFE" + utf16(u"a\r\n\U0001F600b\nc\xD800x\rz", false)},
        {"UTF-16 BE odd", "\xFE\xFF" + utf16(u"a\n\U0001F600\n\xDC00", true) + "\x7F"},
        {"UTF-16 mark alone", "\xFF\xFE"},
        {"UTF-16 high surrogate last", "\xFF\xFE" + utf16(u"a\n\xD83D", false)},
        {"table", table},
        // Past the table's end the lines are only counted.
        {"table, then many lines", table + big + "\r\r\n\n\rend"},
        {"many lines", big},
        {"ends in CR", "a\r\nb\r"},
        {"breaks at every offset", offsets + "end"},
        {"table, then breaks at every offset", table + offsets},
        {"CR LF across blocks", pairsAcross},
        // The table's start looked for past many lines, some nearly like it.
        {"lines, then the table",
         big + "[\"requiredModulez\"] =\r\n  [\"requiredModules\"]=\n" + big + table},
        {"the table on the first line", kStart + " {\r" + kEnd + "\r\nz"},
        {"the table on the last line", big + "\n" + kStart + " {} -- " + kEnd},
        {"table, then CR LF across blocks", table + pairsAcross},
        {"table, then only breaks", table + breaksOnly + "x"},
        {"long lines", "a\n" + longLine + "\n" + longLine + "\r" + longLine + "\r\nb"},
    };
}

// Every block size from one byte up: a break, mark or unit split anywhere.
// Each block is a heap block of its own size, so that the sanitizer sees a
// read past its end.
template <typename Feed> void inBlocks(const std::string& bytes, std::size_t block, Feed&& feed)
{
    for (std::size_t at = 0; at < bytes.size(); at += block) {
        const std::string_view part = std::string_view(bytes).substr(at, block);
        const std::vector<char> own(part.begin(), part.end());
        feed(std::string_view(own.data(), own.size()));
    }
}

TEST(LineRewriter, WritesWhatTheWholeTextWouldSave)
{
    for (const Sample& s : samples()) {
        for (const bool changes : {true, false}) {
            MissionText whole;
            whole.loadFromBytes(s.bytes);
            // Change a few lines: the first, one in the middle, the last.
            if (changes)
                for (const std::size_t i : {std::size_t(0), whole.count() / 2, whole.count() - 1})
                    if (i < whole.count())
                        whole.setLine(i, "-- changed " + std::to_string(i) + " \xC3\xA9");
            const std::string expected = whole.toBytes();
            for (const std::size_t block : {1u, 2u, 3u, 5u, 64u, 200u, 100000u}) {
                SCOPED_TRACE(std::string(s.name) + (changes ? ", changed" : "") + ", blocks of " +
                             std::to_string(block));
                std::string got;
                LineRewriter rewriter(whole, [&](std::string_view piece) { got += piece; });
                inBlocks(s.bytes, block, [&](std::string_view b) { rewriter.write(b); });
                rewriter.finish();
                EXPECT_EQ(got, expected);
                EXPECT_EQ(rewriter.count(), whole.count());
            }
        }
    }
}

// Where line i starts in text saved with CR LF breaks (no line holds a break).
std::uint64_t startOf(const std::string& saved, std::size_t i, std::size_t mark)
{
    std::size_t at = mark;
    for (; i > 0; --i)
        at = saved.find("\r\n", at) + 2;
    return at;
}

// The line changed or watched starts exactly at a block's start, or a byte
// either side: the line after a run of unchanged ones is still found.
TEST(LineRewriter, FindsTheChangedAndWatchedLineAtABlocksStart)
{
    for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
        const std::string bytes = mark + "first\n\r\nx\r\ryy\r\nzzz\nlast";
        MissionText original;
        original.loadFromBytes(bytes);
        for (std::size_t i = 0; i <= original.count(); ++i) {
            for (const bool changeIt : {false, true}) {
                MissionText whole = original;
                if (changeIt && i < whole.count())
                    whole.setLine(i, "changed");
                const std::string expected = whole.toBytes();
                // Where line i starts in the input: after its i breaks (the
                // last line has none).
                std::size_t at = i < original.count() ? mark.size() : bytes.size();
                for (std::size_t k = 0; k < i && at < bytes.size(); ++k) {
                    at = bytes.find_first_of("\r\n", at);
                    at += bytes.compare(at, 2, "\r\n") == 0 ? 2u : 1u;
                }
                for (const std::size_t split : {at - 1, at, at + 1}) {
                    if (split == 0 || split >= bytes.size())
                        continue;
                    SCOPED_TRACE("line " + std::to_string(i) + (changeIt ? " changed" : "") + ", split at " +
                                 std::to_string(split) + (mark.empty() ? "" : ", marked"));
                    std::string got;
                    LineRewriter rewriter(whole, [&](std::string_view piece) { got += piece; });
                    rewriter.watchLine(i);
                    rewriter.write(std::string_view(bytes).substr(0, split));
                    rewriter.write(std::string_view(bytes).substr(split));
                    rewriter.finish();
                    EXPECT_EQ(got, expected);
                    ASSERT_TRUE(rewriter.watchedStart());
                    EXPECT_EQ(*rewriter.watchedStart(), startOf(expected, i, mark.size()));
                }
            }
        }
    }
}

TEST(WindowedLoad, HoldsTheTableLinesAndCountsTheRest)
{
    for (const Sample& s : samples()) {
        MissionText whole;
        whole.loadFromBytes(s.bytes);
        for (const std::size_t block : {1u, 3u, 200u, 100000u}) {
            SCOPED_TRACE(std::string(s.name) + ", blocks of " + std::to_string(block));
            WindowedLoad load(kWindow);
            inBlocks(s.bytes, block, [&](std::string_view b) { load.write(b); });
            const MissionText part = load.finish();
            EXPECT_EQ(part.count(), whole.count());
            EXPECT_EQ(part.encoding(), whole.encoding());
            for (std::size_t i = part.firstHeld(); i < part.heldEnd(); ++i)
                EXPECT_EQ(part.line(i), whole.line(i)) << i;
            // The window as the whole text's lines give it.
            std::size_t start = 0, end = 0;
            while (start < whole.count() && whole.line(start).find(kStart) == std::string_view::npos)
                ++start;
            for (end = start; end < whole.count() && whole.line(end).find(kEnd) == std::string_view::npos;)
                ++end;
            if (start < whole.count()) {
                ASSERT_LT(end, whole.count());
                EXPECT_EQ(part.firstHeld(), start);
                EXPECT_EQ(part.heldEnd(), end + 1);
                EXPECT_TRUE(load.windowClosed());
                if (start > 0) {
                    EXPECT_THROW((void)part.line(start - 1), std::out_of_range);
                }
                EXPECT_THROW(part.toBytes(), std::logic_error);
            } else {
                EXPECT_EQ(part.firstHeld(), part.count()); // no start: nothing held
            }

            // An empty window holds the whole text, which saves as loaded.
            WindowedLoad all(LineWindow{});
            inBlocks(s.bytes, block, [&](std::string_view b) { all.write(b); });
            const MissionText text = all.finish();
            EXPECT_FALSE(text.partial());
            EXPECT_EQ(text.toBytes(), whole.toBytes());
        }
    }
}

// A table that never ends or is larger than the limit holds only its first
// line; one that does end far on is read again by its range.
TEST(WindowedLoad, DropsALongTableAndFindsItsRangeForASecondPass)
{
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += "    [\"M" + std::to_string(i) + "\"] = \"m\",\n";
    const std::string ended = "x\n" + kStart + "\n" + body + kEnd + "\ny\n";
    const std::string open = "x\n" + kStart + "\n" + body;

    WindowedLoad load(kWindow, 1000);
    load.write(ended);
    const MissionText first = load.finish();
    ASSERT_TRUE(load.needsSecondPass());
    EXPECT_EQ(load.firstLine(), 1u);
    EXPECT_EQ(load.lastLine(), 202u);
    EXPECT_EQ(first.heldEnd(), 2u);
    WindowedLoad again(load.firstLine(), load.lastLine());
    again.write(ended);
    const MissionText second = again.finish();
    EXPECT_EQ(second.firstHeld(), 1u);
    EXPECT_EQ(second.heldEnd(), 203u);
    EXPECT_EQ(second.count(), 204u);
    EXPECT_EQ(second.line(202), kEnd);

    WindowedLoad never(kWindow, 1000);
    never.write(open);
    const MissionText unended = never.finish();
    EXPECT_FALSE(never.needsSecondPass());
    EXPECT_EQ(unended.firstHeld(), 1u);
    EXPECT_EQ(unended.heldEnd(), 2u);
    EXPECT_EQ(unended.count(), 202u);
}

} // namespace
} // namespace zrml
