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
        test::Members members = test::missionMembers(kMission);
        members.push_back({"options", "options = {}\n"});
        fs::create_directory(work.path() / "missions");
        const auto archive = work.file("missions/" + name);
        fs::rename(test::buildArchive(work.file("packed.zip"), members), archive);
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

// Only the root `mission` is extracted: a `mission` in a folder, a member
// named like the archive and every other member stay in the archive, and the
// update changes the root member alone.
TEST_F(EndToEnd, OnlyTheRootMissionComesOut)
{
    const std::string name = "op.miz";
    const struct {
        const char* what;
        bool rootMission;
    } cases[] = {{"root and folder mission", true}, {"folder mission only", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work;
        fs::create_directories(work.path() / "src/zz");
        fs::create_directories(work.path() / "src/x");
        if (c.rootMission)
            test::writeBytes(work.path() / "src/mission", kMission);
        test::writeBytes(work.path() / "src/zz/mission", "zz = {}\n");
        test::writeBytes(work.path() / "src/x" / name, "an inner archive");
        test::writeBytes(work.path() / "src/run.sh", "#!/bin/sh\n");
        fs::create_directory(work.path() / "missions");
        const auto archive = work.file("missions/" + name);
        test::makeZip(archive, work.file("src"));

        state = RunState{};
        state.sevenZipExe = test::quotedExe(test::sevenZipProgram());
        state.FLastPath = work.file("missions") + test::kSep;
        RecordingHost h;
        const std::string result = ExtractMission(state, h, archive).missionFile();
        std::vector<std::string> present;
        for (const auto& e : fs::directory_iterator(fs::current_path()))
            present.push_back(e.path().filename().string());
        std::sort(present.begin(), present.end());
        EXPECT_TRUE(h.log.empty());
        if (!c.rootMission) {
            EXPECT_EQ(result, "");
            EXPECT_EQ(present, (std::vector<std::string>{kWorkFolderMark, name}));
            continue;
        }
        ASSERT_EQ(result, "mission");
        EXPECT_EQ(present, (std::vector<std::string>{kWorkFolderMark, "mission", name}));
        EXPECT_EQ(test::readBytes("mission"), kMission);
        EXPECT_EQ(test::readBytes(name), test::readBytes(archive));

        test::writeBytes("mission", "changed\r\n");
        ASSERT_TRUE(UpdateArchive(state, h, archive));
        EXPECT_EQ(test::extractMember(archive, "mission"), "changed\r\n");
        EXPECT_EQ(test::extractMember(archive, "zz/mission"), "zz = {}\n");
        EXPECT_EQ(test::extractMember(archive, "x/" + name), "an inner archive");
        EXPECT_EQ(test::extractMember(archive, "run.sh"), "#!/bin/sh\n");
        fs::current_path(work.path());
    }
}

#ifndef _WIN32
// (Its stand-ins wrap the real 7-Zip in shell scripts.)
// A 7-Zip that exits 0 after a fault of its own, and an archive edited while
// the run works on its copy: the archive keeps its bytes (or its editor's),
// and no backup is made. Each stand-in runs the real 7-Zip, then misbehaves.
TEST_F(EndToEnd, LyingSevenZipOrEditedArchiveNeverReplacesTheArchive)
{
    const std::string real = test::sevenZipProgram();
    const std::string changedLine = kArchiveChangedLine;
    const struct {
        const char* what;
        std::string onExtract; // after the real `e`
        std::string onUpdate;  // after the real `a`
        bool extracted;
        std::string line;     // the one line the fault leaves in the log
        std::string appended; // what the edit added to the archive, which it keeps
    } cases[] = {
        {"extraction cut short", "truncate -s 50 mission", "", false, kMissionMismatchLine, ""},
        {"update truncates the copy", "", "truncate -s -60 \"$3\"", true,
         ":( Check of the updated archive failed: it cannot be opened :(", ""},
        {"update drops a member", "", "\"$real\" d -- \"$3\" options >/dev/null", true,
         ":( Check of the updated archive failed: its members differ from the original's :(", ""},
        {"update stores other text", "", "printf other > mission && \"$real\" a -- \"$3\" mission >/dev/null",
         true, ":( Check of the updated archive failed: its mission is not the saved text :(", ""},
        {"archive edited during the run", "", "printf ' edit' >> \"../$3\"", true, changedLine, " edit"},
        {"archive touched during the run", "", "touch -d '2024-02-03 04:05:06' \"../$3\"", true, changedLine,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir work;
        fs::create_directories(work.path() / "src");
        test::writeBytes(work.path() / "src/mission", kMission);
        test::writeBytes(work.path() / "src/options", "options = {}\n");
        fs::create_directory(work.path() / "missions");
        const auto archive = work.file("missions/op.miz");
        test::makeZip(archive, work.file("src"));
        test::setModified(archive, test::localTime(2023, 1, 30, 0, 16, 37));
        const std::string original = test::readBytes(archive);
        const std::string script = "real='" + real + "'\ncase \"$1\" in l|t) exec \"$real\" \"$@\";; esac\n" +
                                   "\"$real\" \"$@\" >/dev/null || exit $?\n" + "case \"$1\" in\n" + "e) " +
                                   (c.onExtract.empty() ? ":" : c.onExtract) + ";;\n" + "a) " +
                                   (c.onUpdate.empty() ? ":" : c.onUpdate) + ";;\n" + "esac\nexit 0\n";

        state = RunState{};
        state.sevenZipExe = test::quotedExe(test::writeScript(work, "7z-liar", script));
        state.FLastPath = work.file("missions") + test::kSep;
        RecordingHost h;
        const ExtractionResult extraction = ExtractMission(state, h, archive);
        ASSERT_EQ(extraction.extraction == MissionExtraction::Extracted, c.extracted);
        if (c.extracted) {
            test::writeBytes("mission", "changed\r\n");
            EXPECT_FALSE(UpdateArchive(state, h, archive));
        }
        EXPECT_EQ(h.log, std::vector<std::string>{c.line});
        EXPECT_EQ(test::readBytes(archive), original + c.appended);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(work.path() / "missions"))
            left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"op.miz", "tmp-rml-7z"})) << "no backup";
        fs::current_path(work.path());
    }
}
#endif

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
