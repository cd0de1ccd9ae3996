// Both engines over the same archives: the same log (apart from the lines
// only 7-Zip's steps write), the same mission text in the updated archive,
// every other member unchanged, and an archive that 7-Zip's own test and a
// second reader (Python's zipfile) accept. Archives either engine cannot
// handle stay as they were, with no backup beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "builtin/BuiltInEngine.h"
#include "run/MissionRun.h"
#include "sevenzip/ArchiveCheck.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipFixture.h"
#include "work/Causes.h"
#include "zip/Deflate.h"
#include "zip/ZipArchive.h"

namespace zrml {
namespace {

namespace fs = std::filesystem;
using test::archiveOf;
using test::FixtureArchive;
using test::member;
using test::RecordingHost;

const char* engineName(ArchiveEngine e)
{
    return e == ArchiveEngine::BuiltIn ? "built-in" : "7-Zip";
}

struct RunOutput {
    RunResult result;
    std::vector<std::string> log;
    std::string folder; // the archive's folder
};

// One remove --all run of the engine on a copy of bytes named name.
RunOutput runEngine(ArchiveEngine engine, const test::TempDir& dir, const std::string& name,
                    const std::string& bytes)
{
    const test::CwdGuard cwd;
    RunState state;
    state.archiveEngine = engine;
    state.sevenZipExe = "\"" + test::sevenZipProgram() + "\"";
    const std::string folder = dir.file(engineName(engine));
    fs::create_directories(folder);
    const std::string archive = folder + test::kSep + name;
    test::writeBytes(archive, bytes);
    state.mizPath = archive;
    state.FLastPath = folder + test::kSep;
    RecordingHost host;
    host.onDialog = RecordingHost::checkAll;
    RunOutput out;
    out.result = ProcessMission(state, host, archive);
    out.folder = folder;
    for (const std::string& line : host.log) {
        // The same run beside another folder name.
        std::string l = line;
        for (std::size_t at; (at = l.find(folder)) != std::string::npos;)
            l.replace(at, folder.size(), "<folder>");
        out.log.push_back(l);
    }
    return out;
}

// The log without the lines that only one engine's steps write: 7-Zip's exit
// codes and their causes, the built-in engine's reasons for what it cannot read.
std::vector<std::string> withoutEngineLines(std::vector<std::string> log)
{
    const auto own = [](const std::string& line) {
        return line.starts_with("Ooops :( 7-Zip exit code = ") || line.starts_with(" - ? 7-Zip ") ||
               line.starts_with(kUnreadableArchivePrefix) || line.starts_with(kUnreadableMissionPrefix) ||
               line.starts_with(kUnwrittenCopyPrefix);
    };
    log.erase(std::remove_if(log.begin(), log.end(), own), log.end());
    return log;
}

// Each member's name and text as this project's reader sees them.
std::vector<std::pair<std::string, std::string>> contents(const std::string& bytes)
{
    const zip::MemorySource source(bytes);
    std::vector<std::pair<std::string, std::string>> out;
    for (const zip::Member& m : zip::readDirectory(source).members) {
        const zip::DataSpan span = zip::memberData(source, m);
        std::string stored;
        source.read(span.offset, std::size_t(span.size), stored);
        out.emplace_back(m.name, zip::unpackMember(m.method, stored, m.size));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string mission(const std::vector<std::pair<std::string, std::string>>& members)
{
    for (const auto& [name, text] : members)
        if (name == "mission")
            return text;
    return "(none)";
}

bool pythonReads(const std::string& archive)
{
#ifdef _WIN32
    (void)archive;
    return true;
#else
    if (std::system("python3 -c 'import zipfile' 2>/dev/null") != 0)
        return true;
    const std::string command = "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                "sys.exit(z.testzip() is not None)' '" +
                                archive + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
#endif
}

// Whether the engines agree on an archive, and the result is sound. Where
// 7-Zip cannot update the archive (it refuses a directory in another order
// than the data), the built-in engine must still give a sound one.
void expectSameJob(const std::string& name, const std::string& bytes, bool expectUpdate,
                   bool sevenZipCan = true)
{
    test::TempDir dir;
    const RunOutput seven = runEngine(ArchiveEngine::SevenZip, dir, name, bytes);
    const RunOutput built = runEngine(ArchiveEngine::BuiltIn, dir, name, bytes);
    if (sevenZipCan) {
        EXPECT_EQ(withoutEngineLines(built.log), withoutEngineLines(seven.log));
        EXPECT_EQ(built.result.outcome, seven.result.outcome);
    } else {
        EXPECT_EQ(seven.result.outcome, RunResult::Outcome::UpdateFailed);
    }
    ASSERT_EQ(built.result.outcome == RunResult::Outcome::Updated, expectUpdate);
    if (!expectUpdate)
        return;
    const std::string builtArchive = built.folder + test::kSep + name;
    const std::string sevenArchive = seven.folder + test::kSep + name;
    EXPECT_EQ(test::readBytes(built.result.backupPath), bytes);
    const auto after = contents(test::readBytes(builtArchive));
    if (sevenZipCan) {
        EXPECT_EQ(mission(after), mission(contents(test::readBytes(sevenArchive))));
    }
    auto before = contents(bytes);
    for (auto& [member, text] : before)
        if (member == "mission")
            text = mission(after);
    EXPECT_EQ(after, before) << "another member changed";
    EXPECT_EQ(test::runProgram({test::sevenZipProgram(), "t", "--", builtArchive}), 0) << "7-Zip's test";
    EXPECT_TRUE(pythonReads(builtArchive)) << "Python's zipfile";
}

class BuiltInEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::sevenZipProgram().empty())
            GTEST_SKIP() << "7zz is not installed";
    }
};

TEST_F(BuiltInEngineTest, BothEnginesDoTheSameJobOnEveryShapeOfArchive)
{
    const std::string text = test::kEditorMission;
    const std::string dict = "dictionary = {}\n";
    FixtureArchive described = archiveOf({member("l10n/DEFAULT/dictionary", dict), member("mission", text)});
    described.members[1].descriptor = true;
    FixtureArchive wide = archiveOf({member("mission", text), member("options", "x")});
    wide.members[0].zip64 = wide.members[1].zip64 = true;
    wide.zip64End = true;
    FixtureArchive commented = archiveOf({member("kn\xc3\xa4ul", dict), member("mission", text)});
    commented.members[0].flags = 0x0800;
    commented.comment = "archive comment";
    FixtureArchive reordered = archiveOf({member("a", dict), member("mission", text), member("c", dict)});
    reordered.directoryOrder = {2, 1, 0};
    FixtureArchive many = archiveOf({});
    for (int i = 0; i < 3000; ++i)
        many.members.push_back(
            member("l10n/DEFAULT/file" + std::to_string(i), std::to_string(i), i % 2 ? 8 : 0));
    many.members.push_back(member("mission", text));

    const struct {
        const char* name;
        FixtureArchive archive;
        bool sevenZipCan = true;
    } cases[] = {
        {"deflated", archiveOf({member("l10n/DEFAULT/dictionary", dict), member("mission", text)})},
        {"stored", archiveOf({member("mission", text, 0), member("options", "o", 0)})},
        {"data descriptor", described},
        {"zip64", wide},
        {"comments and UTF-8 names", commented},
        {"directory in another order", reordered, false},
        {"many members", many},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameJob("case.miz", test::zipBytes(c.archive), true, c.sevenZipCan);
    }
}

TEST_F(BuiltInEngineTest, BothEnginesDoTheSameJobOnRealMissions)
{
    const auto archives = test::fixtureArchives();
    if (archives.empty())
        GTEST_SKIP() << "no fixtures/missions folder beside the project";
    for (const fs::path& archive : archives) {
        SCOPED_TRACE(archive.filename().string());
        const std::string bytes = test::readBytes(archive);
        // Whether the run updates is the 7-Zip path's answer; the built-in
        // engine must give the same.
        test::TempDir probe;
        const bool updates =
            runEngine(ArchiveEngine::SevenZip, probe, archive.filename().string(), bytes).result.outcome ==
            RunResult::Outcome::Updated;
        expectSameJob(archive.filename().string(), bytes, updates);
    }
}

TEST_F(BuiltInEngineTest, AnUnreadableMissionChangesNothingAndSaysWhy)
{
    const std::string text = test::kEditorMission;
    FixtureArchive encrypted = archiveOf({member("mission", text, 0)});
    encrypted.members[0].flags = 0x0001;
    FixtureArchive otherMethod = archiveOf({member("mission", text, 12)}); // bzip2, as stored bytes
    std::string badCrc = test::zipBytes(archiveOf({member("mission", text, 0)}));
    badCrc[30 + 7 + 3] ^= 0x20; // one letter of the stored text
    FixtureArchive link = archiveOf({member("mission", "elsewhere", 0)});
    link.members[0].unixMode = 0120777;
    FixtureArchive twice = archiveOf({member("mission", text), member("mission", text)});

    const struct {
        const char* name;
        std::string bytes;
        const char* line; // the built-in engine's line; empty: none
    } cases[] = {
        {"encrypted", test::zipBytes(encrypted),
         ":( The archive's 'mission' cannot be read: it is encrypted :("},
        {"bzip2", test::zipBytes(otherMethod),
         ":( The archive's 'mission' cannot be read: it is packed with method 12, which is not deflate :("},
        {"wrong CRC", badCrc, ":( The archive's 'mission' cannot be read: its CRC is not the archive's :("},
        {"a link", test::zipBytes(link), ""},
        {"two missions", test::zipBytes(twice),
         ":( The archive cannot be read: two members are named 'mission' :("},
        {"not a zip", std::string(64, 'P'),
         ":( The archive cannot be read: no end of central directory: not a ZIP archive :("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const RunOutput out = runEngine(ArchiveEngine::BuiltIn, dir, "bad.miz", c.bytes);
        EXPECT_EQ(out.result.outcome, RunResult::Outcome::NotExtracted);
        EXPECT_EQ(test::readBytes(out.folder + test::kSep + "bad.miz"), c.bytes);
        EXPECT_EQ(std::distance(fs::directory_iterator(out.folder), fs::directory_iterator()), 1)
            << "no backup, no working folder";
        if (*c.line) {
            EXPECT_NE(std::find(out.log.begin(), out.log.end(), c.line), out.log.end()) << c.line;
        }
        EXPECT_NE(std::find(out.log.begin(), out.log.end(), "Ooops :( empty mission?!"), out.log.end());
    }
}

TEST_F(BuiltInEngineTest, AnArchiveChangedDuringTheRunStaysAsItIs)
{
    test::TempDir dir;
    const test::CwdGuard cwd;
    const std::string archive = dir.file("edited.miz");
    const std::string bytes = test::zipBytes(archiveOf({member("mission", test::kEditorMission)}));
    test::writeBytes(archive, bytes);
    RunState state;
    state.archiveEngine = ArchiveEngine::BuiltIn;
    state.FLastPath = dir.str() + test::kSep;
    RecordingHost host;
    const std::string edited = test::zipBytes(archiveOf({member("mission", "someone's newer work\n")}));
    host.onDialog = [&](RecordingHost& h) {
        test::writeBytes(archive, edited);
        return RecordingHost::checkAll(h);
    };
    const RunResult result = ProcessMission(state, host, archive);
    EXPECT_EQ(result.outcome, RunResult::Outcome::UpdateFailed);
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), kArchiveChangedLine), host.log.end());
    EXPECT_EQ(test::readBytes(archive), edited);
}

} // namespace
} // namespace zrml
