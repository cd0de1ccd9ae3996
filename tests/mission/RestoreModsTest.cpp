/*
 * Drives RestoreMods over a small mission whose list mixes neutralised entries, an active one and
 * plain comments. The fixture writes that text to a temporary folder and loads it into the
 * RunState; each test then scripts the dialog's answer through host.onDialog. Results are read
 * back from the host's log and names, the state's flag and line indexes, and the bytes on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mission/RestoreMods.h"
#include "tests/support/TestSupport.h"

namespace zrml {
namespace {

using test::RecordingHost;
using Lines = std::vector<std::string>;

const std::string kRule(67, '-');

// Two neutralised entries around an active one, and two ordinary comments
// that must never be taken for entries.
const std::string kMission = "mission = \n"
                             "{\n"
                             "    [\"requiredModules\"] = \n"
                             "    {\n"
                             "        --A-4E-C\"] = \"A-4E-C\",\n"
                             "        -- a note about [\"x\"] = \"y\",\n"
                             "        [\"F-22A\"] = \"F-22A\",\n"
                             "\t\t--Bronco\"] = \"Bronco-OV-10A\",\n"
                             "        ---[\"z\"] = \"z\",\n"
                             "    }, -- end of [\"requiredModules\"]\n"
                             "}\n";

class RestoreModsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mission is named by a relative path, so the working directory must be the temporary
        // folder before anything is loaded or saved.
        std::filesystem::current_path(dir.path());
        test::writeBytes(dir.file("mission"), kMission);
        state.missionFile = "mission";
        // Starts as true so that the tests can tell a cancelled dialog, which clears it, from a
        // run that finds nothing, which leaves it set.
        state.FMissionExtracted = true;
        state.slMission.loadFromFile("mission");
    }

    test::TempDir dir;
    // Declared after dir, so it is destroyed first, while the temporary folder still exists.
    test::CwdGuard cwd;
    RunState state;
    RecordingHost host;
};

TEST_F(RestoreModsTest, RestoresOnlyTheCheckedNeutralisedEntries)
{
    host.onDialog = [](RecordingHost& h) {
        // The index counts the listed entries, not the file's lines: 0 is A-4E-C and 1 is Bronco.
        h.modChecks[1] = true;
        return int(mrOk);
    };
    EXPECT_TRUE(RestoreMods(state, host));

    // Names come from the value, not the key, hence Bronco-OV-10A for the key Bronco. The active
    // F-22A is not offered.
    EXPECT_EQ(host.modNames, (Lines{"A-4E-C", "Bronco-OV-10A"}));
    EXPECT_EQ(state.slRmlLineIndex, (Lines{"4", "7"}));
    const Lines expected = {"",
                            "Neutralized required modules list entries:",
                            kRule,
                            "Found '--A-4E-C\"] = \"A-4E-C\",' on line 5",
                            "Found '--Bronco\"] = \"Bronco-OV-10A\",' on line 8",
                            "",
                            "Restored: [\"Bronco\"] = \"Bronco-OV-10A\",",
                            "",
                            "New mission file with changes: 'mission'",
                            ""};
    EXPECT_EQ(host.log, expected);

    std::string want = kMission;
    // The 10 characters are two tabs, two dashes and "Bronco"; the tabs must survive the change.
    want.replace(want.find("\t\t--Bronco"), 10, "\t\t[\"Bronco");
    std::string crlf;
    // Saving writes CR LF throughout, although the file was loaded with bare LF.
    for (char c : want)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(test::readBytes(dir.file("mission")), crlf);
}

TEST_F(RestoreModsTest, DoNotChangeLeavesTheFileAndClearsTheExtractedFlag)
{
    host.onDialog = [](RecordingHost&) { return int(mrCancel); };
    EXPECT_FALSE(RestoreMods(state, host));
    EXPECT_FALSE(state.FMissionExtracted);
    EXPECT_EQ(Lines(host.log.end() - 3, host.log.end()), (Lines{"", "No changes made.", ""}));
    // The bare LF breaks are still there, which shows that the file was not saved again.
    EXPECT_EQ(test::readBytes(dir.file("mission")), kMission);
}

TEST_F(RestoreModsTest, NothingNeutralisedNeverOpensTheDialog)
{
    // Only the loaded text is replaced; the file on disk keeps its neutralised entries, so
    // RestoreMods has to work from state.slMission.
    state.slMission.clear();
    state.slMission.addLine("[\"requiredModules\"] = ");
    state.slMission.addLine("    [\"F-22A\"] = \"F-22A\",");
    state.slMission.addLine("}, -- end of [\"requiredModules\"]");
    EXPECT_FALSE(RestoreMods(state, host));
    EXPECT_EQ(host.dialogShows, 0);
    EXPECT_TRUE(state.FMissionExtracted);
    EXPECT_EQ(host.log, (Lines{"", "Neutralized required modules list entries:", kRule, "",
                               "No neutralized required module(s) found!", ""}));
}

} // namespace
} // namespace zrml
