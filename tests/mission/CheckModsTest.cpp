/*
 * Runs CheckMods on small mission texts in a temporary folder and compares its log, its result,
 * the state and the bytes left on disk. A test loads a text into the run state, lets a recording
 * host answer the dialog through onDialog, and then calls CheckMods. The cases follow the
 * function's exits in turn: an empty text, nothing to offer, a cancelled dialog, and a save that
 * works or fails. Some results are also loaded in Lua, if it is installed, to prove that the
 * mission is still valid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "mission/CheckMods.h"
#include "tests/support/TestSupport.h"

namespace zrml {
namespace {

using test::RecordingHost;
using test::TempDir;
using Lines = std::vector<std::string>;

const std::string kRule(67, '-');

// A mission folder as a run sees it: the working folder is the current
// directory and the text was loaded from the bare name "mission".
class CheckModsTest : public ::testing::Test {
protected:
    // The guard member is constructed before SetUp runs, so it has already noted the old directory
    // when this line changes it.
    void SetUp() override { std::filesystem::current_path(dir.path()); }

    // Leaves the state as CheckMods expects to find it: the file on disk, its name, the extracted
    // flag and the lines in memory.
    void load(const std::string& bytes)
    {
        test::writeBytes(dir.file("mission"), bytes);
        state.missionFile = "mission";
        state.FMissionExtracted = true;
        state.slMission.loadFromFile(state.missionFile);
    }
    std::string onDisk() const { return test::readBytes(dir.file("mission")); }

    TempDir dir;
    test::CwdGuard cwd; // restored before dir goes
    RunState state;
    RecordingHost host;
};

// Entries at lines 57, 58 and 59 (indices 56..58); the middle one has a key
// that differs from its value, the last repeats the first's name.
std::string missionWithEntries()
{
    std::string text = "mission = \n{\n";
    for (int i = 3; i <= 54; ++i)
        text += "    [\"k" + std::to_string(i) + "\"] = \"v\",\n";
    text += "    [\"requiredModules\"] = \n"
            "    {\n"
            "        [\"A-4E-C\"] = \"A-4E-C\",\n"
            "\t\t[\"key\"] = \"Bronco-OV-10A\",\n"
            "        [\"A-4E-C\"] = \"A-4E-C\",\n"
            "    }, -- end of [\"requiredModules\"]\n"
            "} -- end of mission\n";
    return text;
}

// An empty text is reported before anything is reset, so the leftover index and list item put in
// here must survive.
TEST_F(CheckModsTest, EmptyTextOnlyReportsIt)
{
    load("");
    state.slRmlLineIndex = {"7"};
    host.addModItem("from an earlier run");

    EXPECT_FALSE(CheckMods(state, host));
    EXPECT_EQ(host.log, Lines{"Ooops :( empty mission?!"});
    EXPECT_EQ(host.status, "Ooops :( empty mission?!");
    EXPECT_EQ(host.dialogShows, 0);
    EXPECT_EQ(state.slRmlLineIndex, Lines{"7"});
    EXPECT_EQ(host.modNames, Lines{"from an earlier run"});
    EXPECT_TRUE(state.FMissionExtracted);
    EXPECT_EQ(onDisk(), "");
}

TEST_F(CheckModsTest, NoActiveEntryEndsBeforeTheDialog)
{
    // In order: no section at all, a section whose end line is missing, an empty section, and one
    // whose sole entry is already neutralised. The second shows that an active entry does not
    // count unless the section is closed.
    const Lines texts = {
        "mission = \n{\n    [\"date\"] = 1,\n}\n",
        "    [\"requiredModules\"] = \n    {\n        [\"M\"] = \"M\",\n",
        "    [\"requiredModules\"] = \n    {\n    }, -- end of [\"requiredModules\"]\n",
        "    [\"requiredModules\"] = \n    {\n        --M\"] = \"M\",\n    }, -- end of "
        "[\"requiredModules\"]",
    };
    for (const auto& text : texts) {
        host = RecordingHost();
        state.slRmlLineIndex = {"3"};
        host.addModItem("stale");
        load(text);

        EXPECT_FALSE(CheckMods(state, host)) << text;
        EXPECT_EQ(host.log, (Lines{"", "Required modules list entries:", kRule, "",
                                   "No active required module(s) found!", ""}))
            << text;
        EXPECT_EQ(host.dialogShows, 0);
        // Unlike with an empty text, the leftovers of an earlier run are cleared here.
        EXPECT_TRUE(state.slRmlLineIndex.empty());
        EXPECT_TRUE(host.modNames.empty());
        EXPECT_TRUE(state.FMissionExtracted);
        EXPECT_EQ(onDisk(), text);
    }
}

TEST_F(CheckModsTest, LeavingEverythingChangesNothing)
{
    const std::string text = missionWithEntries();
    // Cancel, a close without result, and "Do Not Change", which also empties the list.
    for (int answer : {int(mrCancel), int(mrNone), -1}) {
        host = RecordingHost();
        host.onDialog = [answer](RecordingHost& h) {
            // Every entry is ticked whatever the answer, so ticks without an OK must not change
            // anything.
            h.modChecks.assign(h.modChecks.size(), true);
            if (answer == -1) {
                h.clearModItems();
                return int(mrCancel);
            }
            return answer;
        };
        // Loading again also sets the extracted flag back to true, which the previous round left
        // false.
        load(text);

        EXPECT_FALSE(CheckMods(state, host));
        EXPECT_EQ(host.log,
                  (Lines{"", "Required modules list entries:", kRule,
                         "Found '[\"A-4E-C\"] = \"A-4E-C\",' on line 57",
                         "Found '[\"key\"] = \"Bronco-OV-10A\",' on line 58",
                         "Found '[\"A-4E-C\"] = \"A-4E-C\",' on line 59", "", "No changes made.", ""}));
        EXPECT_EQ(host.dialogShows, 1);
        EXPECT_EQ(state.slRmlLineIndex, (Lines{"56", "57", "58"}));
        EXPECT_FALSE(state.FMissionExtracted);
        EXPECT_EQ(onDisk(), text);
        EXPECT_EQ(state.slMission.line(56), "        [\"A-4E-C\"] = \"A-4E-C\",");
    }
}

// Entries are offered by their value, not their key, and a repeated name is listed twice. Ticks
// therefore count by position: the first A-4E-C stays while the last one goes.
TEST_F(CheckModsTest, RemovingEntriesRewritesTheirLinesAndSaves)
{
    load(missionWithEntries());
    host.onDialog = [](RecordingHost& h) {
        EXPECT_EQ(h.modNames, (Lines{"A-4E-C", "Bronco-OV-10A", "A-4E-C"}));
        h.modChecks = {false, true, true};
        return int(mrOk);
    };

    EXPECT_TRUE(CheckMods(state, host));
    EXPECT_EQ(
        host.log,
        (Lines{"", "Required modules list entries:", kRule, "Found '[\"A-4E-C\"] = \"A-4E-C\",' on line 57",
               "Found '[\"key\"] = \"Bronco-OV-10A\",' on line 58",
               "Found '[\"A-4E-C\"] = \"A-4E-C\",' on line 59", "",
               "Neutralized: --key\"] = \"Bronco-OV-10A\",", "Neutralized: --A-4E-C\"] = \"A-4E-C\",", "",
               "New mission file with changes: 'mission'", ""}));
    EXPECT_TRUE(state.FMissionExtracted);

    // Exactly the two checked lines change; their indentation stays; every line ends in CR LF.
    std::string expected = missionWithEntries();
    // Four characters, two tabs and the opening bracket and quote, are exchanged for two tabs and
    // two dashes. The next line does the same after eight spaces, with rfind choosing the last of
    // the two equal entries.
    expected.replace(expected.find("\t\t[\"key\"]"), 4, "\t\t--");
    expected.replace(expected.rfind("        [\"A-4E-C\"]"), 10, "        --");
    std::string crlf;
    for (char c : expected)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(onDisk(), crlf);

    // A second run on the output lists only the entry left active.
    host = RecordingHost();
    // The neutralised lines are no longer recognised as entries, so ticking everything now reaches
    // just the one at index 56.
    host.onDialog = RecordingHost::checkAll;
    state.slMission.loadFromFile("mission");
    EXPECT_TRUE(CheckMods(state, host));
    EXPECT_EQ(host.modNames, Lines{"A-4E-C"});
    EXPECT_EQ(state.slRmlLineIndex, Lines{"56"});
    EXPECT_EQ(host.log.at(5), "Neutralized: --A-4E-C\"] = \"A-4E-C\",");
}

// The result tells whether an entry was neutralised, not whether the file was written. Saving
// keeps the byte order mark, turns the line ends into CR LF and adds the missing one at the end.
TEST_F(CheckModsTest, OkWithNothingCheckedStillSavesButGivesFalse)
{
    load("\xEF\xBB\xBF[\"requiredModules\"] =\n[\"M\"] = \"M\",\nend of [\"requiredModules\"]");
    host.onDialog = [](RecordingHost&) { return int(mrOk); };

    EXPECT_FALSE(CheckMods(state, host));
    EXPECT_EQ(Lines(host.log.begin() + 4, host.log.end()),
              (Lines{"", "", "New mission file with changes: 'mission'", ""}));
    EXPECT_EQ(onDisk(),
              "\xEF\xBB\xBF[\"requiredModules\"] =\r\n[\"M\"] = \"M\",\r\nend of [\"requiredModules\"]\r\n");
}

// The lines in memory are rewritten before the save is tried, so after a failure they differ from
// the file, which still holds the old text.
TEST_F(CheckModsTest, FailingSaveThrowsAndKeepsTheRewrittenLines)
{
    load(missionWithEntries());
    // The folder gone does not exist, so the file cannot be created there.
    state.missionFile = dir.file("gone/mission");
    host.onDialog = RecordingHost::checkAll;

    EXPECT_THROW(CheckMods(state, host), std::runtime_error);
    EXPECT_EQ(host.log.back(), "Neutralized: --A-4E-C\"] = \"A-4E-C\",");
    EXPECT_EQ(state.slMission.line(57), "\t\t--key\"] = \"Bronco-OV-10A\",");
    EXPECT_EQ(onDisk(), missionWithEntries());
}

// Neutralising comments out the rest of an entry's line. Where that would
// break the mission (a closing brace on the line, a string, comment or
// bracket running onto the next line) or take a second entry with it, the
// entry is listed with a line saying why, not offered, and left as it is;
// the mission still loads in Lua 5.1 and lacks exactly the entries removed.
TEST_F(CheckModsTest, AnEntryWhoseLineHoldsMoreIsLeftAsItIs)
{
    const std::string head = "mission = \n{\n    [\"requiredModules\"] = \n    {\n        [\"A\"] = \"A\",\n";
    const std::string tail = "    }, -- end of [\"requiredModules\"]\n    [\"date\"] = 1,\n}\n";
    const struct {
        const char* what;
        std::string text;
        std::size_t keptLine; // 1-based; 0: none kept
        std::string why;
        Lines left; // the keys Lua sees afterwards
    } cases[] = {
        {"a line of its own", head + "        [\"B\"] = \"B\",\n" + tail, 0, "", {}},
        {"the list's closing brace on the line",
         head + "        [\"B\"] = \"B\", },\n    -- end of [\"requiredModules\"]\n    [\"date\"] = 1,\n}\n",
         6,
         "its line also holds the list's closing brace",
         {"B"}},
        {"a brace without the comma",
         head + "        [\"B\"] = \"B\" }\n    -- end of [\"requiredModules\"]\n}\n",
         6,
         "its line also holds the list's closing brace",
         {"B"}},
        {"a string running onto the next line",
         head + "        [\"B\"] = \"B\\\n  b\",\n" + tail,
         6,
         "its string runs onto the next line",
         {"B"}},
        {"a block comment running onto the next line",
         head + "        [\"B\"] = \"B\", --[[ a note\n        that goes on ]]\n" + tail,
         6,
         "its line opens a comment that runs onto the next line",
         {"B"}},
        {"two entries on one line",
         head + "        [\"B\"] = \"B\", [\"C\"] = \"C\",\n" + tail,
         6,
         "its line holds another entry too",
         {"B", "C"}},
        // Still removable: what the rest of the line holds ends with it.
        {"a comment after the entry", head + "        [\"B\"] = \"B\", -- a note }\n" + tail, 0, "", {}},
        {"a bracket in the value", head + "        [\"B\"] = \"B]}\", \n" + tail, 0, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host = RecordingHost();
        host.onDialog = RecordingHost::checkAll;
        state = RunState();
        load(c.text);
        EXPECT_TRUE(CheckMods(state, host));
        const auto why =
            std::find(host.log.begin(), host.log.end(), " - ? Not removable, left as it is: " + c.why);
        if (c.keptLine == 0) {
            EXPECT_EQ(host.modNames.size(), 2u);
            EXPECT_EQ(std::count_if(host.log.begin(), host.log.end(),
                                    [](const std::string& l) { return l.starts_with(" - ?"); }),
                      0);
        } else {
            // Has to hold before the step back to the previous log line, which names the entry
            // that the reason belongs to.
            ASSERT_NE(why, host.log.end());
            EXPECT_TRUE((why - 1)->ends_with("' on line " + std::to_string(c.keptLine))) << *(why - 1);
            EXPECT_EQ(host.modNames, Lines{"A"});
            std::size_t at = 0;
            for (std::size_t n = 1; n < c.keptLine; ++n)
                at = c.text.find('\n', at) + 1;
            EXPECT_EQ(state.slMission.line(c.keptLine - 1), c.text.substr(at, c.text.find('\n', at) - at));
        }
        // CheckMods has overwritten the mission file, so the starting text is written to a second
        // file. Loading it first proves that a later failure would come from the change.
        test::writeBytes(dir.file("original"), c.text);
        const auto before = test::loadInLua(dir.file("original"));
        if (!before)
            continue; // lua5.1 is not installed
        ASSERT_TRUE(before->loads);
        const auto after = test::loadInLua(dir.file("mission"));
        EXPECT_TRUE(after->loads);
        EXPECT_EQ(after->requiredModules, c.left);
    }
}

// Only entries that must stay: nothing to offer, nothing written.
TEST_F(CheckModsTest, NothingRemovableEndsBeforeTheDialog)
{
    const std::string text = "    [\"requiredModules\"] = \n    {\n        [\"B\"] = \"B\", },\n"
                             "    -- end of [\"requiredModules\"]\n";
    load(text);
    host.onDialog = RecordingHost::checkAll;
    EXPECT_FALSE(CheckMods(state, host));
    EXPECT_EQ(host.log,
              (Lines{"", "Required modules list entries:", kRule, "Found '[\"B\"] = \"B\", },' on line 3",
                     " - ? Not removable, left as it is: its line also holds the list's closing brace", "",
                     "No removable required module(s) found!", ""}));
    EXPECT_EQ(host.dialogShows, 0);
    EXPECT_EQ(onDisk(), text);
}

TEST_F(CheckModsTest, ReportsTheFileNameOfTheTarget)
{
    // The target is the path taken before the dialog, whatever happens to missionFile meanwhile.
    load(missionWithEntries());
    // A full path this time; the log must still show just the file name.
    state.missionFile = dir.file("mission");
    host.onDialog = [this](RecordingHost& h) {
        // Changes the name while the dialog is open, after the target has been taken. The save
        // must not follow it.
        state.missionFile = "elsewhere";
        return RecordingHost::checkAll(h);
    };
    EXPECT_TRUE(CheckMods(state, host));
    EXPECT_EQ(host.log.at(host.log.size() - 2), "New mission file with changes: 'mission'");
    EXPECT_NE(onDisk().find("--key\"]"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
}

} // namespace
} // namespace zrml
