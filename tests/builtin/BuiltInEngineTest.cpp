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
#include "mission/CheckMods.h"
#include "mission/RmlScan.h"
#include "run/MissionRun.h"
#include "sevenzip/ArchiveCheck.h"
#include "sevenzip/Run7Zip.h"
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

// bytes of a one-member archive with its declared text size moved by delta,
// in the local header and the directory alike.
std::string withDeclaredSize(std::string bytes, int delta)
{
    const auto patch = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
        v = std::uint32_t(std::int64_t(v) + delta);
        for (std::size_t i = 0; i < 4; ++i)
            bytes[at + i] = char(v >> (8 * i) & 0xFF);
    };
    patch(22);
    patch(bytes.find("PK\x01\x02") + 24);
    return bytes;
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
        {"declares a larger text", withDeclaredSize(test::zipBytes(archiveOf({member("mission", text)})), 1),
         ":( The archive's 'mission' cannot be read: its text is not of the size the archive declares :("},
        {"declares a smaller text",
         withDeclaredSize(test::zipBytes(archiveOf({member("mission", text)})), -1),
         ":( The archive's 'mission' cannot be read: its text is not of the size the archive declares :("},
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

// Member names, sizes and CRCs as 7-Zip lists them, `mission` left out.
std::vector<std::string> sevenZipListing(const std::string& archive)
{
    const test::CwdGuard cwd;
    RunState state;
    state.sevenZipExe = "\"" + test::sevenZipProgram() + "\"";
    Resolve7Zip(state); // before the folder is entered, as a run does
    fs::current_path(fs::path(archive).parent_path());
    ListingProblem problem;
    const auto listed = listArchive(state, fs::path(archive).filename().string(), &problem);
    if (!listed)
        return {"(no listing: " + problem.cause + ")"};
    std::vector<std::string> lines;
    for (const ListedMember& m : *listed)
        if (m.path != "mission")
            lines.push_back(m.path + " " + std::to_string(m.size) + " " + std::to_string(m.crc.value_or(0)));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Archives whose end records or members say other than what is there, each
// accepted by some other reader: the built-in engine refuses them with its
// reason and changes nothing; 7-Zip gives its own results, and where it
// updates, every member but `mission` is still there as it was.
TEST_F(BuiltInEngineTest, ArchivesThatContradictThemselvesLoseNoMember)
{
    const std::string cannot = kUnreadableArchivePrefix;
    const struct {
        const char* name;
        std::string bytes;
        std::string line;         // the built-in engine's
        bool sevenZipUpdates;     // else 7-Zip's run leaves the archive as it is
        std::size_t otherMembers; // besides `mission`, as 7-Zip sees them
    } cases[] = {
        {"count wrapped past 65,535", test::hostile::wrappedCount(test::kEditorMission),
         cannot + "the end record counts 1 members, the central directory holds 65537 :(", true, 65536},
        {"ZIP64 end record disagrees", test::hostile::zip64Disagrees(test::kEditorMission),
         cannot + "the ZIP64 end record and the end record disagree :(", false, 0},
        {"end record inside the comment", test::hostile::endRecordInComment(test::kEditorMission),
         cannot + "an end of central directory lies inside the archive's comment :(", true, 2},
        {"stored data over the next members", test::hostile::overlappingMember(test::kEditorMission),
         cannot + "the data of 'a' overlaps the member 'mission' :(", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const RunOutput built = runEngine(ArchiveEngine::BuiltIn, dir, "odd.miz", c.bytes);
        EXPECT_EQ(built.result.outcome, RunResult::Outcome::NotExtracted);
        EXPECT_EQ(test::readBytes(built.folder + test::kSep + "odd.miz"), c.bytes);
        EXPECT_EQ(std::distance(fs::directory_iterator(built.folder), fs::directory_iterator()), 1);
        EXPECT_NE(std::find(built.log.begin(), built.log.end(), c.line), built.log.end()) << c.line;

        const RunOutput seven = runEngine(ArchiveEngine::SevenZip, dir, "odd.miz", c.bytes);
        const std::string archive = seven.folder + test::kSep + "odd.miz";
        if (!c.sevenZipUpdates) {
            EXPECT_NE(seven.result.outcome, RunResult::Outcome::Updated);
            EXPECT_EQ(test::readBytes(archive), c.bytes);
            continue;
        }
        ASSERT_EQ(seven.result.outcome, RunResult::Outcome::Updated);
        EXPECT_EQ(test::readBytes(seven.result.backupPath), c.bytes);
        const auto others = sevenZipListing(archive);
        EXPECT_EQ(others.size(), c.otherMembers) << (others.empty() ? "" : others.front());
        EXPECT_EQ(others, sevenZipListing(seven.result.backupPath));
    }
}

// The run holds only the table's lines and rewrites the archive's text on
// its way to the copy: the new member's bytes are those of the whole text
// held and saved, whatever the text's breaks, encoding and size.
TEST_F(BuiltInEngineTest, TheStreamedUpdateWritesTheBytesOfTheWholeText)
{
    std::string big = "mission =\n{\n";
    std::mt19937 rng(5);
    while (big.size() < (3u << 20))
        big += "    [\"x\"] = " + std::to_string(rng() % 100000) + ",\n";
    const std::string tail =
        "    [\"requiredModules\"] = \n    {\n        [\"A-4E-C\"] = \"A-4E-C\",\r\n"
        "        [\"VSN_F4B\"] = \"VSN_F4B\",\n    }, -- end of [\"requiredModules\"]\n}";
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string(test::kEditorMission))
        utf16 += std::string{c, '\0'};
    // The table first and megabytes after: the blocks past it (and past the
    // next one, where its dictionary holds table lines) come from the
    // extraction's own deflate; in the second block, the same.
    const std::string head = "mission =\n{\n" + tail.substr(0, tail.size() - 1) + "\n";
    std::string filler;
    while (filler.size() < (3u << 20))
        filler += "    [\"y\"] = " + std::to_string(rng() % 100000) + ",\r\n";
    std::string wide = "\xFE\xFF";
    for (const char c : head + filler.substr(0, 2u << 20) + "}")
        wide += std::string{'\0', c};
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"editor's mission", test::kEditorMission},
        {"table after megabytes, mixed breaks", big + tail},
        {"UTF-16", utf16},
        {"table first, megabytes after", head + filler + "}"},
        {"table in the second block", filler.substr(0, 700000) + "\n" + head + filler + "}"},
        // The next block's dictionary reaches back into the table's lines,
        // and the next block has a line that only the table had before.
        {"table ending in a block's last 32 KiB", filler.substr(0, 500000) + "\n" + head +
                                                      filler.substr(0, 30000) +
                                                      "\nx[\"VSN_F4B\"] = \"VSN_F4B\",\n" + filler + "}"},
        {"UTF-16, table first", wide},
    };
    // A scan whose change is longer than its line: the blocks after it move,
    // and the update deflates the whole text again.
    const ScanStep longer = [](RunState& s, RunHost& h) {
        const bool changed = CheckMods(s, h);
        if (changed) {
            const std::size_t first = rml::findRml(s.slMission).first;
            s.slMission.setLine(first, std::string(s.slMission.line(first)) + " -- and a longer line");
        }
        return changed;
    };
    for (const auto& c : cases)
        for (const bool lengthens : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (lengthens ? ", a longer line" : ""));
            const std::string bytes =
                test::zipBytes(archiveOf({member("options", "o"), member("mission", c.text)}));
            std::string stored[2];
            std::vector<std::string> logs[2];
            for (const bool whole : {false, true}) {
                test::TempDir dir;
                const test::CwdGuard cwd;
                const std::string archive = dir.file("m.miz");
                test::writeBytes(archive, bytes);
                RunState state;
                state.archiveEngine = ArchiveEngine::BuiltIn;
                state.FLastPath = dir.str() + test::kSep;
                if (whole)
                    state.scanWindow = LineWindow{};
                RecordingHost host;
                host.onDialog = RecordingHost::checkAll;
                ASSERT_EQ(
                    ProcessMission(state, host, archive, lengthens ? longer : ScanStep(CheckMods)).outcome,
                    RunResult::Outcome::Updated);
                EXPECT_EQ(state.slMission.partial(), !whole);
                const std::string after = test::readBytes(archive);
                const zip::MemorySource source(after);
                const zip::Directory d = zip::readDirectory(source);
                const zip::DataSpan span = zip::memberData(source, d.members[*zip::findMember(d, "mission")]);
                stored[whole] = after.substr(std::size_t(span.offset), std::size_t(span.size));
                for (std::string line : host.log) {
                    for (std::size_t at; (at = line.find(dir.str())) != std::string::npos;)
                        line.replace(at, dir.str().size(), "<folder>");
                    logs[whole].push_back(line);
                }
            }
            EXPECT_EQ(stored[0], stored[1]);
            EXPECT_EQ(logs[0], logs[1]);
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
