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

// A 32-bit 7-Zip's set-up writes its key in the 32-bit view of the registry:
// it is asked only when the 64-bit view has no key, and the lines are the same.
TEST(Find7Zip, FallsBackToThe32BitViewOnlyWithoutA64BitKey)
{
    const std::string search = "Searching a 7-Zip installation ...";
    const std::string dnd = "Now you can drag'n'drop a .miz archive here >>";
    const std::string key64 = kHeader + kKey + "\"Path\"=\"/x64/\"\n";
    const std::string key32 = kHeader + kKey + "\"Path\"=\"/x86/\"\n";
    const struct {
        const char* what;
        std::string view64, view32;
        std::string exe;
        std::vector<std::string> log;
    } cases[] = {
        {"both views",
         key64,
         key32,
         "\"/x64/7z.exe\"",
         {search, "Found 7-Zip exe: '\"/x64/7z.exe\"' :)", dnd, ""}},
        {"32-bit view only",
         kHeader,
         key32,
         "\"/x86/7z.exe\"",
         {search, "Found 7-Zip exe: '\"/x86/7z.exe\"' :)", dnd, ""}},
        {"64-bit view only",
         key64,
         kHeader,
         "\"/x64/7z.exe\"",
         {search, "Found 7-Zip exe: '\"/x64/7z.exe\"' :)", dnd, ""}},
        {"neither", kHeader, kHeader, "", {search, "Error: HKLM\\SOFTWARE\\7-Zip not found :(", ""}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeBytes(dir.file("64.reg"), c.view64);
        test::writeBytes(dir.file("32.reg"), c.view32);
        const auto view64 = platform::openRegistryFile(dir.file("64.reg"));
        const auto view32 = platform::openRegistryFile(dir.file("32.reg"));
        RecordingHost host;
        EXPECT_EQ(Find7Zip(host, *view64, view32.get()), c.exe);
        EXPECT_EQ(host.log, c.log);
    }

    // A 64-bit key that will not open is the answer: the 32-bit view is not asked.
    const std::vector<std::string> refused = {search, ":( OpenKeyReadOnly failure :(", ""};
    test::writeBytes(dir.file("32.reg"), key32);
    const auto view32 = platform::openRegistryFile(dir.file("32.reg"));
    LockedKeyRegistry locked;
    RecordingHost lockedFirst;
    EXPECT_EQ(Find7Zip(lockedFirst, locked, view32.get()), "");
    EXPECT_EQ(lockedFirst.log, refused);
    // Without a 64-bit key, a 32-bit key that will not open is reported as such.
    test::writeBytes(dir.file("64.reg"), kHeader);
    const auto empty64 = platform::openRegistryFile(dir.file("64.reg"));
    RecordingHost lockedSecond;
    EXPECT_EQ(Find7Zip(lockedSecond, *empty64, &locked), "");
    EXPECT_EQ(lockedSecond.log, refused);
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
