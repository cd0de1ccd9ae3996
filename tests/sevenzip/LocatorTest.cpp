#include <gtest/gtest.h>

#include "platform/RegFile.h"
#include "sevenzip/Locator.h"
#include "tests/support/TestSupport.h"

namespace zrml {
namespace {

using test::RecordingHost;
using test::TempDir;

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
const std::string kKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\7-Zip]\n";

// A registry whose key exists but refuses to open, which a file cannot show.
class LockedKeyRegistry : public platform::RegistryReader {
public:
    bool keyExists(const std::string&) override { return true; }
    bool openKeyReadOnly(const std::string&) override { return false; }
    std::u16string readString(const std::string&) override { return u"/never/"; }
};

TEST(Find7Zip, LogsEachOutcome)
{
    struct Case {
        const char* what;
        std::string file;
        std::string exe;
        std::vector<std::string> log;
    };
    const std::string search = "Searching a 7-Zip installation ...";
    const std::string dnd = "Now you can drag'n'drop a .miz archive here >>";
    const Case cases[] = {
        {"found",
         kHeader + kKey + "\"Path\"=\"/opt/7-Zip/\"\n",
         "\"/opt/7-Zip/7z.exe\"",
         {search, "Found 7-Zip exe: '\"/opt/7-Zip/7z.exe\"' :)", dnd, ""}},
        // No separator is added, and nothing tests that the file exists.
        {"no trailing separator",
         kHeader + kKey + "\"Path\"=\"/opt/7-Zip\"\n",
         "\"/opt/7-Zip7z.exe\"",
         {search, "Found 7-Zip exe: '\"/opt/7-Zip7z.exe\"' :)", dnd, ""}},
        {"no Path value",
         kHeader + kKey,
         "\"7z.exe\"",
         {search, "Found 7-Zip exe: '\"7z.exe\"' :)", dnd, ""}},
        {"no key", kHeader, "", {search, "Error: HKLM\\SOFTWARE\\7-Zip not found :(", ""}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeBytes(dir.file("r.reg"), c.file);
        RecordingHost host;
        const auto registry = platform::openRegistryFile(dir.file("r.reg"));
        EXPECT_EQ(Find7Zip(host, *registry), c.exe);
        EXPECT_EQ(host.log, c.log);
    }

    RecordingHost host;
    LockedKeyRegistry locked;
    EXPECT_EQ(Find7Zip(host, locked), "");
    EXPECT_EQ(host.log, (std::vector<std::string>{search, ":( OpenKeyReadOnly failure :(", ""}));
}

TEST(Find7Zip, PathThatIsNotATextLeavesTheSearch)
{
    TempDir dir;
    test::writeBytes(dir.file("r.reg"), kHeader + kKey + "\"Path\"=dword:00000001\n");
    RecordingHost host;
    const auto registry = platform::openRegistryFile(dir.file("r.reg"));
    EXPECT_THROW(Find7Zip(host, *registry), platform::RegistryError);
    EXPECT_EQ(host.log, std::vector<std::string>{"Searching a 7-Zip installation ..."});
}

} // namespace
} // namespace zrml
