/*
 * Checks the JSON text the command-line tool writes, from single strings up to whole archive
 * objects. Strings go straight through jsonString, while the writer tests feed a JsonWriter call
 * by call and compare its complete text, so a stray comma or a moved field fails. The report is
 * filled in by hand, so no archive is opened.
 */
#include <gtest/gtest.h>

#include "cli/Command.h"
#include "cli/Json.h"

namespace zrml::cli {
namespace {

TEST(JsonTest, StringsEscapeWhatJsonForbidsAndReplaceBrokenUtf8)
{
    // The inputs are std::string so that NUL bytes survive: "\0x" needs its explicit length of 2.
    // The literal after "a\xFF" is split off because a hex escape takes every hex digit that
    // follows, and b is one.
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
    // The calls name no separators. The writer has to work out from its nesting that the item
    // after 1 needs a comma and the one after a key does not.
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

// Scripts read these objects: every report gives an archive's fields in the
// same order, with what its command adds in its own places.
TEST(JsonTest, ArchiveObjectsKeepTheirFieldsAndOrderInEveryReport)
{
    ArchiveReport report;
    report.path = "a.miz";
    report.outcome = "changed";
    report.entries = {{5, "A-4E-C", true, R"(["A-4E-C"] = "A-4E-C",)"}};
    report.changed = {{5, "A-4E-C", false, R"(--A-4E-C"] = "A-4E-C",)"}};
    report.backup = "a.20260101_120000";
    report.log = {"Updated"};
    const std::string entries = R"("entries":[{"line":5,"module":"A-4E-C","state":"active"}])";
    const std::string changed =
        R"("changed":[{"line":5,"module":"A-4E-C","text":"--A-4E-C\"] = \"A-4E-C\","}])";
    // The report's reason was not set, and it is written as null rather than left out.
    const std::string head = R"("path":"a.miz","outcome":"changed","reason":null)";

    // With changes off the object ends after entries, although the report holds changed lines, a
    // backup and a log.
    ArchiveJsonFields readOnly;
    readOnly.changes = false;
    const std::string time = "2026-01-01T12:00:00Z";
    const std::vector<std::string> notes = {"no entry of module 'X'"};
    // time and notes are passed by address, so both locals must outlive the loop below. Giving
    // retry as false writes it; the default fields of the first case leave it out.
    const ArchiveJsonFields watch{.time = &time, .retry = false, .changes = true, .notes = &notes};
    const struct {
        const char* name;
        ArchiveJsonFields fields;
        std::string object;
    } cases[] = {
        {"remove",
         {},
         "{" + head + "," + entries + "," + changed + R"(,"backup":"a.20260101_120000","log":["Updated"]})"},
        {"report", readOnly, "{" + head + "," + entries + "}"},
        {"watch", watch,
         R"({"time":"2026-01-01T12:00:00Z",)" + head + R"(,"retry":false,)" + entries + "," + changed +
             R"(,"backup":"a.20260101_120000","notes":["no entry of module 'X'"],"log":["Updated"]})"},
    };
    for (const auto& c : cases) {
        JsonWriter w;
        writeArchiveJson(w, report, c.fields);
        EXPECT_EQ(w.text(), c.object) << c.name;
    }
}

} // namespace
} // namespace zrml::cli
