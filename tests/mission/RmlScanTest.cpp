#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mission/RmlScan.h"

namespace zrml::rml {
namespace {

MissionText textOf(const std::vector<std::string>& lines)
{
    MissionText t;
    for (const auto& l : lines)
        t.addLine(l);
    return t;
}

// The usual layout the mission editor writes.
const std::vector<std::string> kEditorLayout = {
    "mission = ",
    "{",
    "    [\"requiredModules\"] = ",
    "    {",
    "        [\"A-4E-C\"] = \"A-4E-C\",",
    "        [\"Bronco-OV-10A\"] = \"Bronco-OV-10A\",",
    "    }, -- end of [\"requiredModules\"]",
    "    [\"date\"] = ",
};

TEST(RmlScan, FindsTheListInTheEditorLayout)
{
    const auto text = textOf(kEditorLayout);
    EXPECT_EQ(findStartLine(text), 2u);
    EXPECT_EQ(findEndLine(text, 2), 6u);
    const auto entries = activeEntries(text);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].line, 4u);
    EXPECT_EQ(entries[0].trimmed, "[\"A-4E-C\"] = \"A-4E-C\",");
    EXPECT_EQ(entries[0].name, "A-4E-C");
    EXPECT_EQ(entries[1].line, 5u);
    EXPECT_EQ(entries[1].name, "Bronco-OV-10A");
}

struct RangeCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::size_t> entryLines;
};

class RmlRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RmlRangeTest, ListsOnlyEntriesStrictlyInside)
{
    const auto text = textOf(GetParam().lines);
    std::vector<std::size_t> got;
    for (const auto& e : activeEntries(text))
        got.push_back(e.line);
    EXPECT_EQ(got, GetParam().entryLines);
}

const std::string kEntry = "        [\"M\"] = \"M\",";
const std::string kStart = "    [\"requiredModules\"] = ";
const std::string kEnd = "    }, -- end of [\"requiredModules\"]";

INSTANTIATE_TEST_SUITE_P(
    Cases, RmlRangeTest,
    ::testing::Values(RangeCase{"NoStartMarker", {"{", kEntry, kEnd}, {}},
                      RangeCase{"NoEndLine", {kStart, "{", kEntry, kEntry}, {}},
                      RangeCase{"EmptyTable", {kStart, "    {", kEnd}, {}},
                      RangeCase{"EntryBeforeStartIgnored", {kEntry, kStart, "{", kEntry, kEnd}, {3}},
                      RangeCase{"EntryAfterEndIgnored", {kStart, kEntry, kEnd, kEntry}, {1}},
                      // The start line is never an entry, the end line is never scanned.
                      RangeCase{"StartAndEndShapedLikeEntries",
                                {"[\"requiredModules\"] = \"x\",", kEntry,
                                 "[\"a\"] = \"b\", -- end of [\"requiredModules\"]"},
                                {1}},
                      // Only the first start marker opens the list; the end search begins there.
                      RangeCase{"TwoStartLines", {kStart, kEntry, kStart, kEntry, kEnd}, {1, 3}},
                      RangeCase{"EndMarkerBeforeStartIsNoEnd", {kEnd, kStart, kEntry}, {}},
                      RangeCase{"StartAndEndOnOneLine",
                                {"[\"requiredModules\"] = {}, -- end of [\"requiredModules\"]", kEntry, kEnd},
                                {}},
                      // Markers are compared with their exact case and blanks.
                      RangeCase{"StartMarkerWithoutBlank", {"[\"requiredModules\"]= {", kEntry, kEnd}, {}},
                      RangeCase{"StartMarkerOtherCase", {"[\"RequiredModules\"] =", kEntry, kEnd}, {}},
                      RangeCase{"NeutralisedAndOtherLinesSkipped",
                                {kStart, "    {", "        --M\"] = \"M\",", "        ['M'] = 'M',",
                                 "        [\"M\"]=\"M\",", " x[\"M\"] = \"M\",", "\t\x01 [\"N\"] = \"N\",",
                                 kEnd},
                                {6}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(RmlScan, EntryTestAndNameCut)
{
    struct Case {
        std::string line; // left-trimmed
        bool active;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"[\"A-4E-C\"] = \"A-4E-C\",", true, "A-4E-C"},
        // The value is listed, not the key.
        {"[\"key\"] = \"Value\",", true, "Value"},
        {"[\"Ships\"] = \"Ships/Pack & Co\",", true, "Ships/Pack & Co"},
        // No trailing comma: the value loses its last character.
        {"[\"ABC\"] = \"ABC\"", true, "AB"},
        {"[\"A\"] = \"A\"", true, ""},
        // A blank after the comma: the closing quote stays with the value.
        {"[\"ABC\"] = \"ABC\", ", true, "ABC\""},
        // Short shapes: nothing or too little after the separator.
        {"[\"x\"] = \"", true, ""},
        {"[\"x\"] = \"a", true, ""},
        {"[\"x\"] = \"ab", true, ""},
        {"[\"x\"] = \"abc", true, "a"},
        // Longer shapes keep their stray characters.
        {"[\"x\"] = \"a\", -- note", true, "a\", -- no"},
        // The first separator counts.
        {"[\"k\"] = \"v = \"w\",", true, "v = \"w"},
        {"[\"k\"] = v,", false, ""},
        {"x[\"k\"] = \"v\",", false, "v"},
        {"[\"", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isActiveEntry(c.line), c.active) << c.line;
        EXPECT_EQ(moduleName(c.line), c.name) << c.line;
    }
}

TEST(RmlScan, TrimTreatsControlCharactersAsBlanks)
{
    EXPECT_EQ(trimLeft("\t \x01\x1F x \t"), "x \t");
    EXPECT_EQ(trim("\t \x01\x1F x \t\r"), "x");
    EXPECT_EQ(trim(" \t "), "");
    // Bytes above 127 are characters, not blanks.
    EXPECT_EQ(trim("\xA0x\xA0"), "\xA0x\xA0");
}

TEST(RmlScan, NeutraliseAndRestore)
{
    struct Case {
        std::string line;
        std::string neutralised;
        bool listedForRestoring = true;
    };
    const std::vector<Case> cases = {
        {"\t\t[\"A-4E-C\"] = \"A-4E-C\",", "\t\t--A-4E-C\"] = \"A-4E-C\","},
        // Only the first opener is replaced. (The line's string runs on, so
        // the scan would not neutralise it, nor list it for restoring.)
        {"        [\"a\"] = \"[\"b\",", "        --a\"] = \"[\"b\",", false},
        {"[\"x\"] = \"y\"", "--x\"] = \"y\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(neutralise(c.line), c.neutralised);
        EXPECT_EQ(isNeutralisedEntry(trimLeft(c.neutralised)), c.listedForRestoring) << c.neutralised;
        EXPECT_FALSE(isActiveEntry(trimLeft(c.neutralised))) << c.neutralised;
        EXPECT_EQ(restore(c.neutralised), c.line);
    }
    // Without an opener nothing changes.
    EXPECT_EQ(neutralise("    ['x'] = 'y',"), "    ['x'] = 'y',");
    EXPECT_EQ(restore("    [\"x\"] = \"y\","), "    [\"x\"] = \"y\",");
}

TEST(RmlScan, RecognisesNeutralisedEntries)
{
    struct Case {
        std::string line; // left-trimmed
        bool neutralised;
    };
    const std::vector<Case> cases = {
        {"--A-4E-C\"] = \"A-4E-C\",", true},
        {"--key\"] = \"value\"", true},
        // Ordinary comments and other shapes.
        {"-- A-4E-C\"] = \"A-4E-C\",", false},
        {"---A\"] = \"A\",", false},
        // Commented out whole by hand: the entry opener in the comment's
        // place would give "[\"[\"A\"]", which Lua cannot load.
        {"--[\"A\"] = \"A\",", false},
        // Restored, these would not stand on their own line.
        {"--A\"] = \"A\", [\"B\"] = \"B\",", false},
        {"--A\"] = \"A\", },", false},
        {"--note = \"x\"", false},
        {"--A-4E-C\"]", false},
        {"[\"A\"] = \"A\",", false},
        {"--", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNeutralisedEntry(c.line), c.neutralised) << c.line;
}

TEST(RmlScan, ListsNeutralisedEntriesForRestoring)
{
    auto lines = kEditorLayout;
    lines[5] = neutralise(lines[5]);
    lines.insert(lines.begin() + 6, "        -- a remark = \"y\","); // a plain comment, not an entry
    const auto text = textOf(lines);
    const auto neutralised = neutralisedEntries(text);
    ASSERT_EQ(neutralised.size(), 1u);
    EXPECT_EQ(neutralised[0].line, 5u);
    EXPECT_EQ(neutralised[0].name, "Bronco-OV-10A");
    ASSERT_EQ(activeEntries(text).size(), 1u);
    EXPECT_EQ(restore(text.line(5)), kEditorLayout[5]);
}

} // namespace
} // namespace zrml::rml
