#include <gtest/gtest.h>

#include "cli/Json.h"

namespace zrml::cli {
namespace {

TEST(JsonTest, StringsEscapeWhatJsonForbidsAndReplaceBrokenUtf8)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", R"("plain")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\t\n\r\b\f", R"("\t\n\r\b\f")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {std::string("\0x", 2), R"("\u0000x")"},
        {"\x7f", "\"\x7f\""},
        {"Кур ✈ \xF0\x9F\x9A\x81", "\"Кур ✈ \xF0\x9F\x9A\x81\""}, // valid 2-, 3- and 4-byte forms pass
        {"a\xFF"
         "b",
         R"("a\ufffdb")"},
        {"\xC3", R"("\ufffd")"},                               // cut short at the end
        {"\xE2\x9C", R"("\ufffd\ufffd")"},                     // cut short, one mark per byte
        {"\xC0\x80", R"("\ufffd\ufffd")"},                     // overlong
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},           // surrogate
        {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"}, // above U+10FFFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonString(c.in), c.out) << c.in;
}

TEST(JsonTest, WriterSeparatesMembersAndItemsAtEveryLevel)
{
    JsonWriter w;
    w.beginObject();
    w.key("a");
    w.beginArray();
    w.value(1LL);
    w.beginObject();
    w.endObject();
    w.null();
    w.endArray();
    w.key("b");
    w.value(true);
    w.key("c");
    w.value("x");
    w.endObject();
    EXPECT_EQ(w.text(), R"({"a":[1,{},null],"b":true,"c":"x"})");
}

} // namespace
} // namespace zrml::cli
