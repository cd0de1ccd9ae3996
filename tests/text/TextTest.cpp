/*
 * Checks the text helpers byte by byte: which sequences the UTF-8 decoder accepts, how UTF-16 with
 * unpaired surrogates goes to UTF-8 and back, and which bytes the ASCII functions change or strip.
 * Non-ASCII input is written as escapes, so the results do not hang on the encoding of the source.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "text/Ascii.h"
#include "text/Utf.h"

namespace zrml::text {
namespace {

TEST(Utf, DecodingRejectsWhatIsNotUtf8)
{
    const struct {
        const char* what;
        std::string bytes;
        // Zero means that no valid sequence starts at offset 0.
        std::size_t strict;  // length of the sequence at 0, strictly
        std::size_t lenient; // with surrogates allowed
    } cases[] = {
        {"ASCII", "a", 1, 1},
        {"two bytes", "\xC3\xA9", 2, 2},
        {"overlong two", "\xC0\x80", 0, 0},
        {"overlong three", "\xE0\x80\xAF", 0, 0},
        {"overlong four", "\xF0\x80\x80\xAF", 0, 0},
        {"surrogate", "\xED\xA0\x80", 0, 3},
        {"last below surrogates", "\xED\x9F\xBF", 3, 3},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", 4, 4},
        {"cut short", "\xE2\x82", 0, 0},
        {"lone continuation", "\x80", 0, 0},
        {"bad continuation", "\xE2\x28\xA1", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeUtf8(c.bytes, 0).length, c.strict);
        EXPECT_EQ(decodeUtf8(c.bytes, 0, true).length, c.lenient);
    }
    // The payload bits are 0, 1F, 18 and 0: 1F << 12 plus 18 << 6 gives 1F600.
    EXPECT_EQ(decodeUtf8("\xF0\x9F\x98\x80", 0).code, U'\U0001F600');
}

TEST(Utf, LoneSurrogatesAreReplacedOrKeptForTheWayBack)
{
    // The z also ends the hex escape before it; a hex digit there would be read as part of the
    // escape.
    const std::u16string text = u"a\xD800z\U0001F600\xDC00";
    EXPECT_EQ(utf16ToUtf8(text, LoneSurrogate::Replace), "a?z\xF0\x9F\x98\x80?");
    const std::string kept = utf16ToUtf8(text, LoneSurrogate::Keep);
    EXPECT_EQ(kept, "a\xED\xA0\x80z\xF0\x9F\x98\x80\xED\xB0\x80");
    EXPECT_EQ(utf8ToUtf16(kept, true), text);
    // Strictly, each byte of a surrogate's form is no character.
    EXPECT_EQ(utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
}

TEST(Ascii, CaseAndBlanksTouchAsciiOnly)
{
    EXPECT_EQ(asciiLower("MiZ.\xC3\x89"), "miz.\xC3\x89");
    EXPECT_EQ(asciiUpper("zorvelt-rml.exe\xC3\xA9"), "ZORVELT-RML.EXE\xC3\xA9");
    EXPECT_TRUE(equalsIgnoringAsciiCase("Settings", "sETTINGS"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("\xC3\xA9", "\xC3\x89"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("a", "ab"));

    const std::string mixed = "\r\n\t key = v \t\x01";
    // The outermost bytes, CR and 0x01, are no blanks by default, so trimming stops at once and
    // the spaces behind them stay.
    EXPECT_EQ(trim(mixed), "\r\n\t key = v \t\x01");
    EXPECT_EQ(trim(" \t key = v \t"), "key = v");
    EXPECT_EQ(trim(mixed, Blanks::Control), "key = v");
    EXPECT_EQ(trimLeft(mixed, Blanks::Control), "key = v \t\x01");
    EXPECT_EQ(trim(" \t "), "");
    EXPECT_EQ(trim("\xA0x\xA0", Blanks::Control), "\xA0x\xA0"); // bytes above 127 are no blanks
}

} // namespace
} // namespace zrml::text
