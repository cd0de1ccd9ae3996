/*
 * Tests --modules-from, which takes module names from a text file. The checks go from the reader
 * alone, through command lines whose list cannot be used, to remove runs on archives built for the
 * test. Only those last runs need 7zz, so they have a fixture that skips when it is not found.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "cli/Command.h"
#include "mission/RmlScan.h"
#include "tests/cli/ToolRun.h"

namespace zrml {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(ModuleList, NamesOneALineWithCommentsAndBlanksAside)
{
    test::TempDir dir;
    const struct {
        std::string bytes;
        Lines names;
    } cases[] = {
        {"A-4E-C\nBronco-OV-10A\n", {"A-4E-C", "Bronco-OV-10A"}},
        // Windows line ends, blanks at either end, a last line without a break
        {"  A-4E-C \r\n\tHercules\r\nVSN_F104G", {"A-4E-C", "Hercules", "VSN_F104G"}},
        // whole-line and trailing comments, blank lines; '#' inside a name stays
        {"# aircraft mods\n\n   \nA-4E-C # the Skyhawk\n#Hercules\nname#7\n", {"A-4E-C", "name#7"}},
        // a UTF-8 byte-order mark is no part of the first name
        {"\xEF\xBB\xBF"
         "A-4E-C\n",
         {"A-4E-C"}},
        // a blank inside a name is part of it
        {"Mod With Blanks\n", {"Mod With Blanks"}},
        {"# nothing but a comment\n", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const std::string file = dir.file("mods.txt");
        test::writeBytes(file, c.bytes);
        // A list without names gives an empty result here, not an error. Turning it down is left
        // to the command, as the "names no module" case of the next test shows.
        EXPECT_EQ(cli::readModuleList(file), c.names) << c.bytes;
    }
}

TEST(ModuleList, UnreadableOrEmptyListsAreUsageErrors)
{
    test::TempDir dir;
    // The archive is never created. The list has to be judged before the archive is looked at, or
    // these runs would end with status 1 for a missing path instead of 2.
    const std::string archive = dir.file("op.miz");
    test::writeBytes(dir.file("comments.txt"), "# A-4E-C\n");
    fs::create_directory(dir.file("folder"));
    const struct {
        Lines args;
        std::string message;
    } cases[] = {
        {{"remove", "--modules-from", dir.file("missing.txt"), archive}, "does not exist"},
        {{"remove", "--modules-from", dir.file("folder"), archive}, "is not a regular file"},
        {{"watch", "--modules-from", dir.file("comments.txt"), archive}, "names no module"},
        {{"restore", "--modules-from=", archive}, "option '--modules-from' needs a file"},
        {{"remove", "--all", "--modules-from", dir.file("comments.txt"), archive},
         "options '--all' and '--module' exclude each other"},
        {{"list", "--modules-from", dir.file("comments.txt"), archive}, "unknown option '--modules-from'"},
    };
    // Status 2 means a command line that cannot be used, status 1 a run that failed on its paths.
    // The message is searched for as a part of the error text, so the wording around it may
    // change.
    for (const auto& c : cases) {
        const test::ToolRun r = test::runTool(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
#ifndef _WIN32
    // A FIFO is refused, never opened (it would block).
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const test::ToolRun fifo = test::runTool({"remove", "--modules-from", dir.file("fifo"), archive});
    EXPECT_EQ(fifo.status, 2);
    EXPECT_NE(fifo.err.find("is not a regular file"), std::string::npos) << fifo.err;
#endif
    // An empty list beside a --module is no usage error (the archive is missing).
    const test::ToolRun joined = test::runTool(
        {"remove", "--7z", "7zz", "--modules-from", dir.file("comments.txt"), "--module", "A-4E-C", archive});
    // Status 1 shows that the arguments were accepted: the one name from --module is enough beside
    // a list of comments, and the run got as far as the archive that was never made.
    EXPECT_EQ(joined.status, 1) << joined.err;
    EXPECT_NE(joined.err.find("no such file or folder"), std::string::npos) << joined.err;
}

class ModulesFromRun : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so the body can use sevenZipProgram()
    // without asking again.
    void SetUp() override
    {
        if (test::sevenZipProgram().empty())
            GTEST_SKIP() << "7zz is not installed";
    }
    test::TempDir dir;
};

TEST_F(ModulesFromRun, ListJoinsModuleAndUnknownNamesAreNotedOncePerArchive)
{
    // Three active entries: the list names A-4E-C, --module names Hercules, and Bronco-OV-10A is
    // named by neither, so it alone must stay active.
    const std::string mission = "mission = \n{\n    [\"requiredModules\"] = \n    {\n"
                                "        [\"A-4E-C\"] = \"A-4E-C\",\n"
                                "        [\"Bronco-OV-10A\"] = \"Bronco-OV-10A\",\n"
                                "        [\"Hercules\"] = \"Hercules\",\n"
                                "    }, -- end of [\"requiredModules\"]\n}\n";
    const std::string one = test::buildArchive(dir.file("one.miz"), test::missionMembers(mission));
    const std::string two = test::buildArchive(dir.file("two.miz"), test::missionMembers(mission));
    const std::string list = dir.file("mods.txt");
    // "a-4e-c" differs in case: names are compared exactly, so it is noted.
    test::writeBytes(list, "# strip these\nA-4E-C\nF-14B # typo? not in the missions\na-4e-c\n");

    const test::ToolRun r = test::runTool({"remove", "--7z", test::sevenZipProgram(), "--jobs", "1",
                                           "--modules-from", list, "--module", "Hercules", one, two});
    // Names without an entry are only noted. F-14B and a-4e-c match nothing, yet the run succeeds.
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& archive : {one, two}) {
        MissionText text;
        // value() throws when the archive has no mission member left, which fails the test.
        text.loadFromBytes(test::extractMember(archive, "mission").value());
        Lines active;
        for (const auto& e : rml::activeEntries(text))
            active.emplace_back(e.name);
        EXPECT_EQ(active, Lines{"Bronco-OV-10A"}) << archive;
        // The note is looked for with the archive's path in front, so two names and two archives
        // must give four notes, not one for each name in the whole run.
        for (const char* name : {"F-14B", "a-4e-c"})
            EXPECT_EQ(test::occurrences(r.err, archive + ": no entry of module '" + name + "'"), 1u)
                << name << "\n"
                << r.err;
    }
    // Names that matched must not be noted for either archive, so these searches leave the path
    // out.
    EXPECT_EQ(test::occurrences(r.err, "no entry of module 'A-4E-C'"), 0u) << r.err;
    EXPECT_EQ(test::occurrences(r.err, "no entry of module 'Hercules'"), 0u) << r.err;

    // Run again: the entries are neutralised now, which still counts as
    // matching; nothing changes and nothing fails.
    const test::ToolRun again =
        test::runTool({"remove", "--7z", test::sevenZipProgram(), "--modules-from", list, one});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(test::occurrences(again.err, "no entry of module 'A-4E-C'"), 0u) << again.err;
}

} // namespace
} // namespace zrml
