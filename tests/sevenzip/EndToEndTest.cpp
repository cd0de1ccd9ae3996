#include <gtest/gtest.h>

#include <algorithm>

#include "platform/FileSystem.h"
#include "sevenzip/ExtractMission.h"
#include "sevenzip/UpdateArchive.h"
#include "tests/sevenzip/StandIns.h"
#include "text/Paths.h"

namespace zrml {
namespace {

using test::RecordingHost;
using test::TempDir;
namespace fs = std::filesystem;

const std::string kMission =
    "mission = \n{\n    [\"requiredModules\"] = \n    {\n"
    "        [\"A-4E-C\"] = \"A-4E-C\",\n    }, -- end of [\"requiredModules\"]\n}\n";

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::sevenZipProgram().empty())
            GTEST_SKIP() << "7-Zip (7zz) is not installed";
        state.sevenZipExe = test::quotedExe(test::sevenZipProgram());
    }

    TempDir dir;
    test::CwdGuard cwd;
    RunState state;
    RecordingHost host;
};

// Names that 7-Zip would read as a switch or a list file without "--".
TEST_F(EndToEnd, ExtractNeutraliseUpdate)
{
    std::vector<std::string> names = {"my_test_mission.miz", "-odd.miz", "@list mission.miz"};
#ifndef _WIN32
    names.push_back("with \"quote\".miz"); // a character Windows file names cannot hold
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TempDir work;
        fs::create_directories(work.path() / "src/l10n/DEFAULT");
        test::writeBytes(work.path() / "src/mission", kMission);
        test::writeBytes(work.path() / "src/options", "options = {}\n");
        test::writeBytes(work.path() / "src/l10n/DEFAULT/dictionary", "dictionary = {}\n");
        fs::create_directory(work.path() / "missions");
        const auto archive = work.file("missions/" + name);
        test::makeZip(work.file("packed.zip"), work.file("src"));
        fs::rename(work.file("packed.zip"), archive);
        test::setModified(archive, test::localTime(2023, 1, 30, 0, 16, 37));
        const auto original = test::readBytes(archive);

        state = RunState{};
        state.sevenZipExe = test::quotedExe(test::sevenZipProgram());
        state.FLastPath = work.file("missions") + test::kSep;
        ASSERT_EQ(ExtractMission(state, host, archive).missionFile(), "mission");
        state.slMission.loadFromFile("mission");
        ASSERT_EQ(state.slMission.line(4), "        [\"A-4E-C\"] = \"A-4E-C\",");
        state.slMission.setLine(4, "        --A-4E-C\"] = \"A-4E-C\",");
        state.slMission.saveToFile("mission");
        const auto changed = test::readBytes("mission");

        ASSERT_TRUE(UpdateArchive(state, host, archive));
        EXPECT_TRUE(host.log.empty()) << host.log.front();
        EXPECT_EQ(test::extractMember(archive, "mission"), changed);
        EXPECT_EQ(test::extractMember(archive, "options"), "options = {}\n");
        EXPECT_EQ(test::extractMember(archive, "l10n/DEFAULT/dictionary"), "dictionary = {}\n");
        EXPECT_EQ(state.backupPath, ChangeFileExt(archive, ".20230130_001636"));
        EXPECT_EQ(test::readBytes(state.backupPath), original);

        fs::current_path(work.path() / "missions");
        platform::deleteTree(state.workDir);
        EXPECT_FALSE(fs::exists(state.workDir));
    }
}

TEST_F(EndToEnd, EncryptedArchiveFailsWithoutWaitingForAPassword)
{
    test::writeBytes(dir.path() / "mission", kMission);
    const auto archive = dir.file("locked.miz");
    ASSERT_EQ(test::runProgram({test::sevenZipProgram(), "a", "-tzip", "-psecret", "--", archive, "mission"},
                               dir.str()),
              0);
    EXPECT_EQ(ExtractMission(state, host, archive).missionFile(), "");
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_EQ(host.log[0].rfind("Ooops :( 7-Zip exit code = ", 0), 0u) << host.log[0];
    EXPECT_NE(host.log[0], "Ooops :( 7-Zip exit code = 0 :(");
}

// The real missions extract as 7-Zip itself says they do.
TEST_F(EndToEnd, RealArchivesExtractAs7ZipSays)
{
    const auto archives = test::fixtureArchives();
    if (archives.empty())
        GTEST_SKIP() << "no real mission archives: ZRML_FIXTURES is not set or its folder is absent";
    bool sawFailure = false;   // the damaged archive
    bool sawNoMission = false; // the archive without `mission`
    for (const auto& source : archives) {
        SCOPED_TRACE(source.filename().string());
        TempDir work;
        const auto archive = work.file(source.filename().string());
        fs::copy_file(source, archive);

        TempDir direct;
        const int code =
            test::runProgram({test::sevenZipProgram(), "e", "-y", "-o" + direct.str(), "--", archive});
        const bool hasMission = fs::exists(direct.path() / "mission");

        RecordingHost h;
        const std::string result = ExtractMission(state, h, archive).missionFile();
        sawFailure |= code != 0;
        sawNoMission |= code == 0 && !hasMission;
        if (code != 0) {
            EXPECT_EQ(result, "");
            EXPECT_EQ(h.log,
                      std::vector<std::string>{"Ooops :( 7-Zip exit code = " + std::to_string(code) + " :("});
        } else {
            EXPECT_EQ(result, hasMission ? "mission" : "");
            EXPECT_TRUE(h.log.empty());
            if (hasMission) {
                EXPECT_EQ(test::readBytes("mission"), test::readBytes(direct.path() / "mission"));
            }
        }
        fs::current_path(work.path());
    }
    EXPECT_TRUE(sawFailure);
    EXPECT_TRUE(sawNoMission);
}

TEST_F(EndToEnd, RealArchiveIsUpdated)
{
    const auto archives = test::fixtureArchives();
    const auto it = std::find_if(archives.begin(), archives.end(), [](const fs::path& p) {
        return p.filename().string().find("Persian_Gulf_A-4E-C") != std::string::npos;
    });
    if (it == archives.end())
        GTEST_SKIP() << "the real mission archives are absent (ZRML_FIXTURES)";
    const auto archive = dir.file("Persian Gulf.miz");
    fs::copy_file(*it, archive);
    fs::permissions(archive, fs::perms::owner_write, fs::perm_options::add);
    const auto original = test::readBytes(archive);
    state.FLastPath = dir.str() + test::kSep;

    ASSERT_EQ(ExtractMission(state, host, archive).missionFile(), "mission");
    const auto members = {"options", "warehouses", "theatre", "l10n/DEFAULT/dictionary"};
    std::vector<std::optional<std::string>> before;
    for (const auto* m : members)
        before.push_back(test::extractMember(archive, m));
    state.slMission.loadFromFile("mission");
    state.slMission.setLine(0, std::string(state.slMission.line(0)) + " -- touched");
    state.slMission.saveToFile("mission");
    ASSERT_TRUE(UpdateArchive(state, host, archive));
    EXPECT_EQ(test::extractMember(archive, "mission"), test::readBytes("mission"));
    std::size_t i = 0;
    for (const auto* m : members)
        EXPECT_EQ(test::extractMember(archive, m), before[i++]) << m;
    EXPECT_EQ(test::readBytes(state.backupPath), original);
}

} // namespace
} // namespace zrml
