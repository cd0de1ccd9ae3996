/*
 * Tests the report command, which lists the module entries of mission archives and counts for each
 * module the missions that require it, as a table, CSV or JSON. The first test compares exact
 * output for small built archives; the second works out the expected CSV rows by extracting and
 * scanning the real archives itself. Both compare snapshots of the folder from before and after,
 * since a report must leave its input as it was. The field quoting of the CSV is tested alone and
 * needs no 7zz.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "cli/Json.h"
#include "cli/Report.h"
#include "mission/RmlScan.h"
#include "tests/cli/ToolRun.h"

namespace zrml {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A line counts only when a break ends it: "a\nb\n" gives a and b, "a\nb" gives a alone. Output
// without its last break therefore loses a row and fails the comparison.
Lines splitLines(const std::string& text)
{
    Lines lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Every file below folder with its bytes and last-write time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(const fs::path& folder)
{
    std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
    // Folders are recorded too, with no bytes but with their time, which changes when something is
    // made or removed in them. The time of a file also shows a rewrite with the same bytes.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        out[entry.path().string()] = {entry.is_regular_file() ? test::readBytes(entry.path()) : "",
                                      entry.last_write_time()};
    return out;
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::sevenZipProgram().empty())
            GTEST_SKIP() << "7zz is not installed";
    }

    test::ToolRun report(const Lines& extra)
    {
        // The fixed options come first and extra last, so a test can pass options, paths or both.
        Lines args{"report", "--7z", test::sevenZipProgram(), "--jobs", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::runTool(args);
    }

    test::TempDir dir;
};

// Three small missions: a neutralised entry, a module in two, a failure.
TEST_F(ReportTest, SmallFolderInEveryFormat)
{
    const std::string alpha = "mission = \n{\n    [\"requiredModules\"] = \n    {\n"
                              "        [\"A-4E-C\"] = \"A-4E-C\",\n"
                              "        --Bronco-OV-10A\"] = \"Bronco-OV-10A\",\n"
                              "    }, -- end of [\"requiredModules\"]\n}\n";
    const std::string bravo = "mission = \n{\n    [\"requiredModules\"] = \n    {\n"
                              "        [\"A-4E-C\"] = \"A-4E-C\",\n"
                              "        [\"Mod, \\\"quoted\\\"\"] = \"Mod, \\\"quoted\\\"\",\n"
                              "    }, -- end of [\"requiredModules\"]\n}\n";
    const std::string a = test::buildArchive(dir.file("a.miz"), test::missionMembers(alpha));
    const std::string b = test::buildArchive(dir.file("sub/b.miz"), test::missionMembers(bravo));
    // std::nullopt leaves the mission member out, which gives the archive that fails.
    const std::string c = test::buildArchive(dir.file("sub/c.miz"), test::missionMembers(std::nullopt));
    const auto before = snapshot(dir.path());

    const test::ToolRun table = report({dir.str()});
    // One failed archive makes the status 1, but the other two are still listed and counted in
    // full.
    EXPECT_EQ(table.status, 1) << table.err;
    // The name as it stands in the mission text, backslashes included: the report does not undo
    // the escapes.
    const std::string module = "Mod, \\\"quoted\\\"";
    // The longest name has 15 characters. Two blanks and the 8 letters of "missions" follow, so
    // the counts end in column 25 and the paths start after 27 characters, which is also the
    // indent of a module's second path.
    EXPECT_EQ(table.out, a +
                             "\n"
                             "       5  active       A-4E-C\n"
                             "       6  neutralised  Bronco-OV-10A\n" +
                             b +
                             "\n"
                             "       5  active       A-4E-C\n"
                             "       6  active       " +
                             module + "\n" + c +
                             "\n"
                             "  failed: no mission member in the archive\n"
                             "\n"
                             "module           missions  required by\n"
                             "A-4E-C                  2  " +
                             a + "\n                           " + b +
                             "\n"
                             "Bronco-OV-10A           0\n" +
                             module + "         1  " + b + "\n");
    EXPECT_NE(table.err.find(c + ": no mission member in the archive"), std::string::npos) << table.err;

    const test::ToolRun csv = report({"--format", "csv", dir.str()});
    EXPECT_EQ(csv.status, 1);
    // The comma and the quotes call for quoting, and each inner quote is doubled. The backslashes
    // stay as they are.
    const std::string quoted = "\"Mod, \\\"\"quoted\\\"\"\"";
    // Each row has seven fields, and those its kind does not use stay empty. A module gets one row
    // for each mission that requires it, with the count repeated, or a single row without a
    // mission when the count is 0.
    EXPECT_EQ(splitLines(csv.out),
              (Lines{"record,mission,line,state,module,missions,reason", "entry," + a + ",5,active,A-4E-C,,",
                     "entry," + a + ",6,neutralised,Bronco-OV-10A,,", "entry," + b + ",5,active,A-4E-C,,",
                     "entry," + b + ",6,active," + quoted + ",,",
                     "failed," + c + ",,,,,no mission member in the archive",
                     "module," + a + ",,active,A-4E-C,2,", "module," + b + ",,active,A-4E-C,2,",
                     "module,,,,Bronco-OV-10A,0,", "module," + b + ",,active," + quoted + ",1,"}));

    // Without the failing archive the status is 0.
    const test::ToolRun json = report({"--format=json", a, b});
    EXPECT_EQ(json.status, 0) << json.err;
    // The comparison starts at "missions". If that key were missing, find would give npos and
    // substr would throw, failing the test.
    const std::string body = json.out.substr(json.out.find("\"missions\":"));
    // JSON escapes the backslash and the quote separately, so the two characters \" become the
    // four \\\".
    const std::string jsonModule = "Mod, \\\\\\\"quoted\\\\\\\"";
    EXPECT_EQ(body, "\"missions\":[{\"path\":" + cli::jsonString(a) +
                        ",\"outcome\":\"listed\",\"reason\":null,\"entries\":["
                        "{\"line\":5,\"module\":\"A-4E-C\",\"state\":\"active\"},"
                        "{\"line\":6,\"module\":\"Bronco-OV-10A\",\"state\":\"neutralised\"}]},"
                        "{\"path\":" +
                        cli::jsonString(b) +
                        ",\"outcome\":\"listed\",\"reason\":null,\"entries\":["
                        "{\"line\":5,\"module\":\"A-4E-C\",\"state\":\"active\"},"
                        "{\"line\":6,\"module\":\"" +
                        jsonModule +
                        "\",\"state\":\"active\"}]}],"
                        "\"modules\":["
                        "{\"module\":\"A-4E-C\",\"missions\":2,\"requiredBy\":[" +
                        cli::jsonString(a) + "," + cli::jsonString(b) +
                        "],\"neutralisedIn\":[]},"
                        "{\"module\":\"Bronco-OV-10A\",\"missions\":0,\"requiredBy\":[],\"neutralisedIn\":[" +
                        cli::jsonString(a) +
                        "]},"
                        "{\"module\":\"" +
                        jsonModule + "\",\"missions\":1,\"requiredBy\":[" + cli::jsonString(b) +
                        "],\"neutralisedIn\":[]}],"
                        "\"exitStatus\":0}\n");

    // Nothing changed, nothing left behind.
    EXPECT_EQ(snapshot(dir.path()), before);

    const test::ToolRun bad = report({"--format", "xml", a});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("option '--format' takes table, csv or json, not 'xml'"), std::string::npos);
    // Options that other commands take must be refused here, not ignored.
    for (const char* option : {"--json", "--all", "--dry-run"})
        EXPECT_EQ(report({option, a}).status, 2) << option;
}

// The real missions: every entry that an independent scan of the extracted
// text finds, and every module counted over them.
TEST_F(ReportTest, RealMissionsAgreeWithTheirOwnText)
{
    const auto fixtures = test::fixtureArchives();
    if (fixtures.empty())
        GTEST_SKIP() << "the real mission archives are not beside the project";
    // The runs work on copies, so the real archives stay out of the tool's reach.
    Lines paths;
    for (const fs::path& f : fixtures) {
        const fs::path to = dir.path() / f.filename();
        fs::copy_file(f, to);
        paths.push_back(to.string());
    }
    const auto before = snapshot(dir.path());
    const test::ToolRun csv = report({"--format", "csv", dir.str()});
    EXPECT_EQ(snapshot(dir.path()), before);

    Lines expected{"record,mission,line,state,module,missions,reason"};
    std::map<std::string, Lines> requiredBy;
    std::set<std::string> modules;
    bool anyFailed = false;
    for (const std::string& path : paths) {
        const auto mission = test::extractMember(path, "mission");
        if (!mission) {
            // Failed rows name the archive; their reasons are the engine's.
            EXPECT_NE(csv.out.find("failed," + cli::csvField(path) + ","), std::string::npos) << path;
            anyFailed = true;
            continue;
        }
        MissionText text;
        text.loadFromBytes(*mission);
        struct Row {
            std::size_t line;
            std::string state, module;
        };
        std::vector<Row> rows;
        // The scan counts lines from 0 and the report from 1, hence the + 1 in both loops.
        for (const auto& e : rml::activeEntries(text))
            rows.push_back({e.line + 1, "active", std::string(e.name)});
        for (const auto& e : rml::neutralisedEntries(text))
            rows.push_back({e.line + 1, "neutralised", std::string(e.name)});
        // The two kinds come from separate scans, while the report lists them together in the
        // order of the text.
        std::sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.line < y.line; });
        // A set, so that a module with two active entries in one mission counts that mission once.
        std::set<std::string> required;
        for (const Row& r : rows) {
            expected.push_back("entry," + cli::csvField(path) + "," + std::to_string(r.line) + "," + r.state +
                               "," + cli::csvField(r.module) + ",,");
            // Neutralised names go in as well; otherwise a module required nowhere would miss its
            // row with count 0.
            modules.insert(r.module);
            if (r.state == "active")
                required.insert(r.module);
        }
        for (const std::string& m : required)
            requiredBy[m].push_back(path);
    }
    for (const std::string& m : modules) {
        // For a module that is only neutralised, operator[] makes an empty list here, which leads
        // to the row without a mission.
        const Lines& by = requiredBy[m];
        const std::string tail = "," + cli::csvField(m) + "," + std::to_string(by.size()) + ",";
        if (by.empty())
            expected.push_back("module,,," + tail);
        for (const std::string& path : by)
            expected.push_back("module," + cli::csvField(path) + ",,active" + tail);
    }
    Lines got;
    for (const std::string& line : splitLines(csv.out))
        if (!line.starts_with("failed,"))
            got.push_back(line);
    // The order counts too: fixtureArchives has to give the files in the order the report lists
    // them, and the set gives the modules sorted by their bytes.
    EXPECT_EQ(got, expected);
    EXPECT_EQ(csv.status, anyFailed ? 1 : 0);
    // Without this, a scan that found nothing would let two lists holding only the heading agree
    // and pass.
    EXPECT_FALSE(modules.empty());
}

TEST(CsvField, QuotesOnlyWhereNeeded)
{
    // A comma, a quote, a line break or blanks at the ends call for quotes; empty text stays
    // empty.
    const struct {
        std::string in, out;
    } cases[] = {
        {"A-4E-C", "A-4E-C"},
        {"Mod, comma", "\"Mod, comma\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {" padded ", "\" padded \""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::csvField(c.in), c.out);
}

} // namespace
} // namespace zrml
