/*
 * Runs CheckMods on real mission archives named by ZRML_FIXTURES and compares the result with an
 * expectation built without MissionText. For each archive, 7-Zip extracts the mission member into
 * a temporary folder, the text is loaded into a RunState, and CheckMods rewrites it through a
 * RecordingHost. The line numbers left in state.slRmlLineIndex then drive both the expected bytes
 * and the expected Lua module list. The original bytes, lines and Lua result must therefore be
 * taken before CheckMods runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "mission/CheckMods.h"
#include "mission/RmlScan.h"
#include "tests/support/TestSupport.h"

namespace zrml {
namespace {

namespace fs = std::filesystem;
using test::RecordingHost;
using test::TempDir;

// The lines of a text split at CR LF, LF and lone CR, written independently
// of MissionText.
std::vector<std::string> splitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string current;
    // True while characters have been read since the last break, so a final break adds no empty
    // line: "a\n" gives one line, "a\n\n" gives two, and an empty text gives none.
    bool open = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one break; without this skip each such pair would yield an extra
            // empty line and shift all later line numbers.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            lines.push_back(current);
            current.clear();
            open = false;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(current);
    return lines;
}

// Ends the last line with CR LF too, so a text lacking a final break is expected to gain one when
// saved.
std::string joinCrLf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out;
}

TEST(FixtureMissions, RoundTripAndNeutraliseChangeOnlyWhatTheyShould)
{
    const auto archives = test::fixtureArchives();
    if (archives.empty())
        GTEST_SKIP() << "no real missions: ZRML_FIXTURES is not set or its folder is absent";
    const std::string sevenZip = test::sevenZipProgram();
    if (sevenZip.empty())
        GTEST_SKIP() << "7zz is not installed";

    int checked = 0;
    for (const auto& archive : archives) {
        SCOPED_TRACE(archive.filename().string());
        TempDir dir;
        const fs::path copy = dir.path() / archive.filename();
        fs::copy_file(archive, copy);
        // "e" extracts without folder paths, -y answers any prompt, and "--" ends the switches so
        // that an archive name beginning with a dash is still read as a name.
        const int exit =
            test::runProgram({sevenZip, "e", "-y", "-o" + dir.str(), "--", copy.string(), "mission"});
        const fs::path missionPath = dir.path() / "mission";
        if (exit != 0) {
            std::cout << "  skipped " << archive.filename() << ": 7-Zip exit code " << exit << "\n";
            continue;
        }
        // A zero exit code does not prove that the archive held the member, so the file itself is
        // looked for.
        if (!fs::exists(missionPath)) {
            std::cout << "  skipped " << archive.filename() << ": no mission member\n";
            continue;
        }
        const std::string original = test::readBytes(missionPath);
        const std::vector<std::string> lines = splitLines(original);

        // Load and save alone change nothing but the line breaks.
        RunState state;
        state.missionFile = missionPath.string();
        state.slMission.loadFromFile(state.missionFile);
        // Fatal on a mismatch, because the checks below use the same line numbers for both the
        // loaded text and this vector.
        ASSERT_EQ(state.slMission.count(), lines.size());
        // Compared inside EXPECT_TRUE so that a failure prints the short message instead of two
        // whole missions.
        EXPECT_TRUE(state.slMission.toBytes() == joinCrLf(lines)) << "load + save changed the text";

        // Lua 5.1 checks the output on its own: it still loads, and lacks
        // exactly the entries chosen.
        const auto luaBefore = test::loadInLua(missionPath.string());
        if (luaBefore) {
            ASSERT_TRUE(luaBefore->loads) << "the original does not load in Lua 5.1";
        }

        // Neutralising every entry changes exactly each entry line's first opener.
        RecordingHost host;
        host.onDialog = RecordingHost::checkAll;
        const bool changed = CheckMods(state, host);
        std::vector<std::string> expected = lines;
        // The indexes are zero-based line numbers held as decimal text, and at() throws if one
        // lies outside the file.
        for (const auto& index : state.slRmlLineIndex) {
            std::string& line = expected.at(std::stoul(index));
            const auto at = line.find("[\"");
            ASSERT_NE(at, std::string::npos);
            // Two characters replace two, so the line keeps its length: ["A"] = "A", becomes --A"]
            // = "A",.
            line.replace(at, 2, "--");
        }
        EXPECT_EQ(changed, !state.slRmlLineIndex.empty());
        if (luaBefore) {
            // Starts from all the modules Lua saw and removes one occurrence per neutralised line.
            // A key listed twice must thus be neutralised twice, and the order of the rest is kept
            // for the comparison below.
            std::vector<std::string> left = luaBefore->requiredModules;
            for (const auto& index : state.slRmlLineIndex) {
                const std::string& line = lines.at(std::stoul(index));
                // Cuts out the key, not the value: it runs from just behind the opener to the next
                // quote, as Lua reports keys here.
                const auto key = line.find("[\"") + 2;
                const auto found =
                    std::find(left.begin(), left.end(), line.substr(key, line.find('"', key) - key));
                ASSERT_NE(found, left.end()) << line;
                left.erase(found);
            }
            const auto luaAfter = test::loadInLua(missionPath.string());
            EXPECT_TRUE(luaAfter->loads) << "the output does not load in Lua 5.1";
            EXPECT_EQ(luaAfter->requiredModules, left);
        }
        if (changed) {
            EXPECT_TRUE(test::readBytes(missionPath) == joinCrLf(expected))
                << "neutralising changed other bytes";
            // Nothing active remains afterwards.
            state.slMission.loadFromFile(state.missionFile);
            EXPECT_TRUE(rml::activeEntries(state.slMission).empty());
        } else {
            // Compared with the raw original, not the CR LF form, so even a mere change of line
            // breaks would fail.
            EXPECT_TRUE(test::readBytes(missionPath) == original) << "a text without entries was written";
        }
        std::cout << "  " << archive.filename() << ": " << lines.size() << " lines, "
                  << state.slRmlLineIndex.size() << " entries neutralised\n";
        ++checked;
    }
    // Skipped archives do not count, so a run in which each one was skipped fails instead of
    // passing without a check.
    EXPECT_GT(checked, 0) << "no archive could be extracted";
}

} // namespace
} // namespace zrml
