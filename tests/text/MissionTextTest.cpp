/*
 * Checks that a mission text splits into lines at CR LF, LF or a lone CR, that its encoding is
 * told from the byte order mark, and that saving writes CR LF breaks and otherwise keeps the
 * bytes. Texts are loaded from bytes or a file, often changed by a line, and compared with the
 * bytes expected. The last two tests load through a window that holds just the lines of one table;
 * rewriteFile then takes the other lines from the file on disk, so that file must still be the one
 * that was read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "text/MissionText.h"
#include "text/TextStream.h"

#include <zlib.h>

namespace zrml {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

std::vector<std::string> linesOf(const MissionText& t)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < t.count(); ++i)
        out.emplace_back(t.line(i));
    return out;
}

// Splits each unit by hand, so the result does not depend on the machine's byte order: U+00E9
// gives E9 00, or 00 E9 when big. No mark is written; callers put it in front.
std::string utf16(const std::u16string& s, bool big)
{
    std::string out;
    for (char16_t u : s) {
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out += big ? hi : lo;
        out += big ? lo : hi;
    }
    return out;
}

// The name becomes part of the test's name, so it may hold no spaces or punctuation.
struct SplitCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    std::string saved;
};

class LineSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitting, SplitsAndSavesWithCrLf)
{
    const auto& c = GetParam();
    MissionText t;
    t.loadFromBytes(c.bytes);
    EXPECT_EQ(linesOf(t), c.lines);
    EXPECT_EQ(t.toBytes(), c.saved);
}

// A final break ends the last line and does not open another, and a last line without a break
// gains one on save. In CrBeforeCrLf the first CR ends "a" and the CR LF after it ends an empty
// line. RawBytes gives its lengths because a zero byte would end the literal early.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineSplitting,
    ::testing::Values(SplitCase{"Empty", "", {}, ""},
                      SplitCase{"CrLf", "a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
                      SplitCase{"Lf", "a\nb\n", {"a", "b"}, "a\r\nb\r\n"},
                      SplitCase{"LoneCr", "a\rb\r", {"a", "b"}, "a\r\nb\r\n"},
                      SplitCase{"NoFinalBreak", "a\nb", {"a", "b"}, "a\r\nb\r\n"},
                      SplitCase{"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}, "a\r\nb\r\nc\r\nd\r\n"},
                      SplitCase{"EmptyLines", "\n\r\n\r", {"", "", ""}, "\r\n\r\n\r\n"},
                      SplitCase{"CrBeforeCrLf", "a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
                      SplitCase{"OnlyBreak", "\n", {""}, "\r\n"},
                      // Bytes that are no valid UTF-8 stay as they are.
                      SplitCase{"RawBytes",
                                std::string("\xC0\xFF\x00z\n\xE9", 6),
                                {std::string("\xC0\xFF\x00z", 4), "\xE9"},
                                std::string("\xC0\xFF\x00z\r\n\xE9\r\n", 9)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(MissionText, DetectsByteOrderMarks)
{
    struct Case {
        std::string bytes;
        TextEncoding encoding;
        std::vector<std::string> lines;
    };
    // Lines of a UTF-16 text come out as UTF-8, so U+00E9 is expected as C3 A9.
    const std::vector<Case> cases = {
        {"x\ny", TextEncoding::Ansi, {"x", "y"}},
        {"\xEF\xBB\xBFx\ny", TextEncoding::Utf8Bom, {"x", "y"}},
        {"\xFF\xFE" + utf16(u"x\n\u00e9", false), TextEncoding::Utf16LE, {"x", "\xC3\xA9"}},
        {"\xFE\xFF" + utf16(u"x\n\u00e9", true), TextEncoding::Utf16BE, {"x", "\xC3\xA9"}},
        // A mark alone is an empty text.
        {"\xEF\xBB\xBF", TextEncoding::Utf8Bom, {}},
        // Half a mark is no mark.
        {"\xEF\xBB", TextEncoding::Ansi, {"\xEF\xBB"}},
    };
    for (const auto& c : cases) {
        MissionText t;
        t.loadFromBytes(c.bytes);
        EXPECT_EQ(t.encoding(), c.encoding) << testing::PrintToString(c.bytes);
        EXPECT_EQ(linesOf(t), c.lines) << testing::PrintToString(c.bytes);
    }
}

TEST(MissionText, SaveWritesTheMarkOnlyWhenThereWasOne)
{
    MissionText t;
    // The literal is in two parts because "a" is a hex digit and would be taken into the escape
    // before it.
    t.loadFromBytes("\xEF\xBB\xBF"
                    "a\nb");
    EXPECT_EQ(t.toBytes(), "\xEF\xBB\xBF"
                           "a\r\nb\r\n");
    // The same object again: the second load must forget the mark of the first.
    t.loadFromBytes("a\nb");
    EXPECT_EQ(t.toBytes(), "a\r\nb\r\n");
}

TEST(MissionText, Utf16RoundTripsLosslessly)
{
    // Beyond the 8-bit range: Cyrillic, a pair of surrogates, and a lone
    // surrogate that no code page holds.
    const std::u16string text = u"\u0416\u043e\r\n\U0001F600 \xD800 x\r\n[\"\u0416\"] = \"\u0416\",\r\n";
    for (bool big : {false, true}) {
        const std::string bytes = (big ? "\xFE\xFF" : "\xFF\xFE") + utf16(text, big);
        MissionText t;
        t.loadFromBytes(bytes);
        ASSERT_EQ(t.count(), 3u);
        // The text already has CR LF after each line, the last included, so the save may not
        // differ by a single byte.
        EXPECT_EQ(t.toBytes(), bytes);

        // A rewritten line keeps its characters too.
        std::string changed(t.line(2));
        // Replaces the bracket and the quote, one byte each in UTF-8, so the Cyrillic letter
        // behind them is not cut.
        changed.replace(0, 2, "--");
        t.setLine(2, changed);
        const std::u16string expected =
            u"\u0416\u043e\r\n\U0001F600 \xD800 x\r\n--\u0416\"] = \"\u0416\",\r\n";
        EXPECT_EQ(t.toBytes(), (big ? "\xFE\xFF" : "\xFF\xFE") + utf16(expected, big));
    }
}

TEST(MissionText, Utf16OfOddLengthKeepsItsLastByte)
{
    // The mark, three units and one byte more: 2 + 6 + 1 = 9. The "Z" is half a unit, and must
    // come back without a break added after it.
    const std::string bytes = "\xFF\xFE" + utf16(u"a\r\n", false) + "Z";
    MissionText t;
    t.loadFromBytes(bytes);
    EXPECT_EQ(t.toBytes(), bytes);
}

TEST(MissionText, SetLineKeepsOtherLinesAndCanRepeat)
{
    MissionText t;
    t.loadFromBytes("one\ntwo\nthree");
    t.setLine(1, "2");
    // The argument points into the line being replaced, so setLine must not lose the old text
    // before it has taken the new.
    t.setLine(1, t.line(1).substr(0, 1)); // a view of the line itself
    t.setLine(1, "second");
    EXPECT_EQ(linesOf(t), (std::vector<std::string>{"one", "second", "three"}));
    // Three lines have the indices 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(t.setLine(3, "x"), std::out_of_range);
    EXPECT_THROW(t.line(3), std::out_of_range);
}

TEST(MissionText, AddedLinesFollowTheLoadedOnes)
{
    // The loaded last line must keep its own end, whatever break it had.
    for (const std::string bytes : {"one\r\ntwo", "one\r\ntwo\r\n", "one\rtwo\r", "\xEF\xBB\xBFone\ntwo\n"}) {
        MissionText t;
        t.loadFromBytes(bytes);
        t.addLine("three");
        t.addLine("");
        EXPECT_EQ(linesOf(t), (std::vector<std::string>{"one", "two", "three", ""})) << bytes;
        // Just the ending is compared, since the last case has a mark in front. The added empty
        // line shows as the second of the two final breaks.
        EXPECT_TRUE(t.toBytes().ends_with("one\r\ntwo\r\nthree\r\n\r\n")) << bytes;
    }
    // A text that was never loaded takes lines too and saves without a mark.
    MissionText fresh;
    fresh.addLine("a");
    fresh.setLine(0, "b");
    EXPECT_EQ(fresh.toBytes(), "b\r\n");
}

TEST(MissionText, FileRoundTripReplacesAnExistingFile)
{
    TempDir dir;
    const auto path = dir.file("mission");
    test::writeBytes(path, "\xEF\xBB\xBF"
                           "a\nb");
    MissionText t;
    t.loadFromFile(path);
    ASSERT_EQ(t.count(), 2u);
    t.setLine(0, "A");
    // Saved over the file it was loaded from.
    t.saveToFile(path);
    EXPECT_EQ(test::readBytes(path), "\xEF\xBB\xBF"
                                     "A\r\nb\r\n");

    // Loading an empty file into the same object must drop the two lines it held.
    test::writeBytes(path, "");
    t.loadFromFile(path);
    EXPECT_TRUE(t.empty());
}

TEST(MissionText, LoadAndSaveSumTheBytesTheyReadAndWrite)
{
    TempDir dir;
    // The expected sum, computed apart from the class: zlib's CRC-32 and the number of bytes.
    const auto sumOf = [](const std::string& bytes) {
        return ByteSum{
            std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()))),
            bytes.size()};
    };
    // A file's bytes are what is summed, not the decoded text: a mark, UTF-16
    // and mixed line breaks included; a save writes CR LF everywhere.
    for (const std::string& bytes : {std::string("a\nb\r\nc"), std::string("\xEF\xBB\xBFx\ny\n"),
                                     std::string("\xFF\xFEh\0i\0\n\0", 8), std::string(3u << 20, 'z')}) {
        const std::string in = dir.file("in"), out = dir.file("out");
        test::writeBytes(in, bytes);
        MissionText t;
        t.loadFromFile(in);
        EXPECT_EQ(t.loadedSum(), sumOf(bytes));
        // This sum is of the written bytes and can differ from the loaded one: "a\nb\r\nc" is 6
        // bytes read and 9 written.
        const ByteSum saved = t.saveToFile(out);
        EXPECT_EQ(saved, sumOf(test::readBytes(out)));
        // The sum belongs to the loaded file, so clearing the text drops it, and a text loaded
        // from bytes has none.
        t.clear();
        EXPECT_FALSE(t.loadedSum());
    }
    MissionText built;
    built.loadFromBytes("no file\n");
    EXPECT_FALSE(built.loadedSum());
}

TEST(MissionText, FileErrorsNameTheFile)
{
    TempDir dir;
    const auto missing = dir.file("no-such-mission");
    MissionText t;
    // A failed load must leave the text empty, not with this earlier line.
    t.addLine("kept?");
    try {
        t.loadFromFile(missing);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    EXPECT_TRUE(t.empty());

    // A folder opens on POSIX but cannot be read.
    EXPECT_THROW(t.loadFromFile(dir.str()), std::runtime_error);

    t.addLine("x");
    const auto inMissingFolder = dir.file("none/mission");
    try {
        t.saveToFile(inMissingFolder);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(inMissingFolder), std::string::npos) << e.what();
    }
    // On Linux this device opens normally but refuses writes as if the disk were full. A short
    // text may sit in a buffer until it is flushed, so the error can come as late as that. Systems
    // without the device skip the check.
    if (test::fs::exists("/dev/full")) {
        try {
            t.saveToFile("/dev/full");
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
        }
    }
}

// A mission file read through the table's window and rewritten in place.
const LineWindow kTableWindow{"[\"requiredModules\"] =", "end of [\"requiredModules\"]"};

ByteSum sumOfBytes(const std::string& bytes)
{
    return ByteSum{std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()))),
                   bytes.size()};
}

std::string tableText(const std::string& before, const std::string& after, const std::string& br)
{
    return before + "mission = {" + br + "    [\"requiredModules\"] = " + br + "    {" + br +
           "        [\"A\"] = \"A\"," + br + "        [\"B\"] = \"B\"," + br +
           "    }, -- end of [\"requiredModules\"]" + br + after;
}

// Whatever the encoding, the breaks, the blocks the file is read in and the
// passes its table takes, the rewritten file holds the bytes a whole load's
// save would write, and keeps its permission bits.
TEST(MissionText, FileReadThroughAWindowIsRewrittenAsTheWholeTextSaves)
{
    std::string many; // lines across several read blocks, a break on a block's edge
    while (many.size() < (3u << 20) - 1)
        many += "    x = 1\n";
    // The string is about 3 MiB by now, so this cuts it to one byte less than 1 MiB. A CR LF, a
    // line of 2 MiB, a lone CR and a last line without a break follow.
    many.resize((1u << 20) - 1, 'y');
    many += "\r\n" + std::string(2u << 20, 'z') + "\rend";
    struct Case {
        const char* name;
        std::string bytes;
        // A limit of 20 is less than the line that opens the table, which forces the second pass;
        // without a value no limit is given.
        std::optional<std::size_t> keepLimit;
        std::size_t table; // the line of ["A"]
    };
    const Case cases[] = {
        {"plain, mixed breaks", tableText("-- head\r\n", "}\rrest", "\n"), {}, 4},
        {"a table past the keep limit: a second pass", tableText("", "}\n", "\r\n"), 20, 3},
        {"UTF-8 mark", "\xEF\xBB\xBF" + tableText("", "}", "\n"), {}, 3},
        {"UTF-16 of odd length",
         "\xFF\xFE" +
             utf16(u"mission = {\n    [\"requiredModules\"] = \n    {\n"
                   u"        [\"A\"] = \"\u00E9\",\n        [\"B\"] = \"B\",\n    }, -- end of "
                   u"[\"requiredModules\"]\n}\n",
                   false) +
             "\x01",
         {},
         3},
        {"many lines after the table", tableText("", many, "\n"), {}, 3},
        {"no table", "mission = {\n}\n", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("mission"), whole = dir.file("whole");
        test::writeBytes(path, c.bytes);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // Read back from the file, so the later comparison is with what the system really set.
        const auto bits = fs::status(path).permissions();

        MissionText full;
        full.loadFromFile(path);
        MissionText part;
        part.loadWindowFromFile(path, kTableWindow, c.keepLimit);
        EXPECT_EQ(part.loadedSum(), sumOfBytes(c.bytes));
        EXPECT_EQ(part.count(), full.count());
        EXPECT_EQ(part.encoding(), full.encoding());
        if (c.table) {
            ASSERT_TRUE(part.partial());
            EXPECT_EQ(part.firstHeld(), c.table - 2);
            EXPECT_EQ(part.heldEnd(), c.table + 3);
            EXPECT_EQ(part.line(c.table), full.line(c.table));
            // Drops the eight spaces, the bracket and the quote, ten bytes, and puts eight spaces
            // and two dashes in their place. Both texts get the same change.
            const std::string changed = "        --" + std::string(full.line(c.table)).substr(10);
            full.setLine(c.table, changed);
            part.setLine(c.table, changed);
        }
        // Saved under another name, because `path` must still hold the original bytes for
        // rewriteFile.
        full.saveToFile(whole);

        const ByteSum written = part.partial() ? part.rewriteFile(path) : part.saveToFile(path);
        const std::string out = test::readBytes(path);
        // A plain comparison, so that a failure does not print megabytes of text.
        EXPECT_TRUE(out == test::readBytes(whole));
        EXPECT_EQ(written, sumOfBytes(out));
        EXPECT_EQ(fs::status(path).permissions(), bits);
        // Nothing may be left beside the file under this name.
        EXPECT_FALSE(fs::exists(path + ".zrml-new"));
    }
}

// A file that is not the one read (changed, grown, gone) is never written
// as a mix of the two: the save fails and leaves it as it is.
TEST(MissionText, RewriteRefusesAFileChangedSinceItWasRead)
{
    const std::string original = tableText("", "}\n", "\n");
    std::string sameLength = original;
    // Two past the bracket is the letter B. With one letter swapped the length is unchanged, so a
    // check of the size alone would miss it.
    sameLength[sameLength.find("[\"B\"]") + 2] = 'C';
    const std::optional<std::string> changes[] = {sameLength, original + "more\n", "", std::nullopt};
    for (const auto& now : changes) {
        SCOPED_TRACE(now ? *now : "(gone)");
        TempDir dir;
        const std::string path = dir.file("mission");
        test::writeBytes(path, original);
        MissionText part;
        part.loadWindowFromFile(path, kTableWindow);
        ASSERT_TRUE(part.partial());
        part.setLine(3, "        --A\"] = \"A\",");
        if (now)
            test::writeBytes(path, *now);
        else
            fs::remove(path);
        EXPECT_THROW(part.rewriteFile(path), std::runtime_error);
        // A refused rewrite must not bring a removed file back, nor touch one that is there.
        EXPECT_EQ(fs::exists(path), now.has_value());
        if (now) {
            EXPECT_EQ(test::readBytes(path), *now);
        }
        EXPECT_FALSE(fs::exists(path + ".zrml-new"));
    }
}

} // namespace
} // namespace zrml
