#include <gtest/gtest.h>

#include "platform/RegFile.h"
#include "sevenzip/Locator.h"
#include "tests/support/TestSupport.h"

namespace zrml {
namespace {

using test::RecordingHost;
using test::TempDir;
namespace fs = std::filesystem;

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
const std::string kKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\7-Zip]\n";

// A registry whose key exists but refuses to open, which a file cannot show.
class LockedKeyRegistry : public platform::RegistryReader {
public:
    bool keyExists(const std::string&) override { return true; }
    bool openKeyReadOnly(const std::string&) override { return false; }
    std::u16string readString(const std::string&) override { return u"/never/"; }
};

#ifdef _WIN32
const std::string kInstall = "install 7-Zip, or name a 7z.exe with zorvelt-rml-cli --7z";
#else
const std::string kInstall = "install the 7zip package";
#endif

TEST(Find7Zip, LogsEachOutcomeWithWhatToDo)
{
    struct Case {
        const char* what;
        std::string file;
        std::string exe;
        std::vector<std::string> log;
    };
    TempDir dir;
    // A folder that holds a 7z.exe: the search finds no fault with it.
    const std::string folder = dir.file("7-Zip") + kPathSep;
    fs::create_directory(folder);
    test::writeBytes(folder + "7z.exe", "");
    std::string folderValue = folder;
    for (std::size_t at = 0; (at = folderValue.find('\\', at)) != std::string::npos; at += 2)
        folderValue.insert(at, 1, '\\');
    const std::string search = "Searching a 7-Zip installation ...";
    const std::string dnd = "Now you can drag'n'drop a .miz archive here >>";
    const Case cases[] = {
        {"found",
         kHeader + kKey + "\"Path\"=\"" + folderValue + "\"\n",
         "\"" + folder + "7z.exe\"",
         {search, "Found 7-Zip exe: '\"" + folder + "7z.exe\"' :)", dnd, ""}},
        // The design trusts the value; the line after it says that no such file is there.
        {"no such file",
         kHeader + kKey + "\"Path\"=\"/opt/7-Zip/\"\n",
         "\"/opt/7-Zip/7z.exe\"",
         {search, "Found 7-Zip exe: '\"/opt/7-Zip/7z.exe\"' :)",
          " - ? '/opt/7-Zip/7z.exe' is not there: " + kInstall, dnd, ""}},
        // No separator is added.
        {"no trailing separator",
         kHeader + kKey + "\"Path\"=\"/opt/7-Zip\"\n",
         "\"/opt/7-Zip7z.exe\"",
         {search, "Found 7-Zip exe: '\"/opt/7-Zip7z.exe\"' :)",
          " - ? '/opt/7-Zip7z.exe' is not there: " + kInstall, dnd, ""}},
        // A relative folder would be taken from whatever folder is current.
        {"a relative folder",
         kHeader + kKey + "\"Path\"=\"./\"\n",
         "",
         {search, "Error: HKLM\\SOFTWARE\\7-Zip names a 7-Zip folder that is not absolute: './' :(",
          " - ? set \"Path\" to 7-Zip's full folder in '" + dir.file("r.reg") + "'", ""}},
        {"no Path value",
         kHeader + kKey,
         "\"7z.exe\"",
         {search, "Found 7-Zip exe: '\"7z.exe\"' :)", " - ? '7z.exe' is not there: " + kInstall, dnd, ""}},
#ifdef _WIN32
        {"no key",
         kHeader,
         "",
         {search, "Error: HKLM\\SOFTWARE\\7-Zip not found :(", " - ? install 7-Zip (www.7-zip.org)", ""}},
#else
        // The file read in place of a registry is named, so the user knows where to look.
        {"no key",
         kHeader,
         "",
         {search, "Error: HKLM\\SOFTWARE\\7-Zip not found :(",
          " - ? install the 7zip package; HKLM\\SOFTWARE\\7-Zip was looked for in '" + dir.file("r.reg") +
              "'",
          ""}},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeBytes(dir.file("r.reg"), c.file);
        RecordingHost host;
        const auto registry = platform::openRegistryFile(dir.file("r.reg"));
        std::string cause = "stale";
        EXPECT_EQ(Find7Zip(host, *registry, nullptr, &cause), c.exe);
        EXPECT_EQ(host.log, c.log);
        // The cause is kept for a later run that cannot start 7-Zip.
        std::string shown;
        for (const std::string& line : c.log)
            if (line.starts_with(" - ? "))
                shown = line.substr(5);
        EXPECT_EQ(cause, shown);
    }

    RecordingHost host;
    LockedKeyRegistry locked;
    EXPECT_EQ(Find7Zip(host, locked), "");
    EXPECT_EQ(host.log, (std::vector<std::string>{search, ":( OpenKeyReadOnly failure :(",
                                                  " - ? HKLM\\SOFTWARE\\7-Zip cannot be read", ""}));
}

#ifndef _WIN32
TEST(Find7Zip, RegistryFileThatIsNotThereIsSaidSo)
{
    TempDir dir;
    RecordingHost host;
    const auto registry = platform::openRegistryFile(dir.file("absent.reg"));
    EXPECT_EQ(Find7Zip(host, *registry), "");
    EXPECT_EQ(host.log[2], " - ? install the 7zip package; HKLM\\SOFTWARE\\7-Zip was looked for in '" +
                               dir.file("absent.reg") + "', which does not exist");
}
#endif

// A 32-bit 7-Zip's set-up writes its key in the 32-bit view of the registry:
// it is asked only when the 64-bit view has no key, and the lines are the same.
TEST(Find7Zip, FallsBackToThe32BitViewOnlyWithoutA64BitKey)
{
    TempDir dir;
    const std::string search = "Searching a 7-Zip installation ...";
    const std::string dnd = "Now you can drag'n'drop a .miz archive here >>";
    const std::string key64 = kHeader + kKey + "\"Path\"=\"/x64/\"\n";
    const std::string key32 = kHeader + kKey + "\"Path\"=\"/x86/\"\n";
    // (Neither folder is there: each found line is followed by the line that says so.)
    const std::string not64 = " - ? '/x64/7z.exe' is not there: " + kInstall;
    const std::string not86 = " - ? '/x86/7z.exe' is not there: " + kInstall;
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
         {search, "Found 7-Zip exe: '\"/x64/7z.exe\"' :)", not64, dnd, ""}},
        {"32-bit view only",
         kHeader,
         key32,
         "\"/x86/7z.exe\"",
         {search, "Found 7-Zip exe: '\"/x86/7z.exe\"' :)", not86, dnd, ""}},
        {"64-bit view only",
         key64,
         kHeader,
         "\"/x64/7z.exe\"",
         {search, "Found 7-Zip exe: '\"/x64/7z.exe\"' :)", not64, dnd, ""}},
        {"neither",
         kHeader,
         kHeader,
         "",
         {search, "Error: HKLM\\SOFTWARE\\7-Zip not found :(", "<no key>", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeBytes(dir.file("64.reg"), c.view64);
        test::writeBytes(dir.file("32.reg"), c.view32);
        const auto view64 = platform::openRegistryFile(dir.file("64.reg"));
        const auto view32 = platform::openRegistryFile(dir.file("32.reg"));
        RecordingHost host;
        EXPECT_EQ(Find7Zip(host, *view64, view32.get()), c.exe);
        std::vector<std::string> log = c.log;
        for (std::string& line : log)
            if (line == "<no key>")
                line = " - ? " + missingKeyCause(dir.file("64.reg"));
        EXPECT_EQ(host.log, log);
    }

    // A 64-bit key that will not open is the answer: the 32-bit view is not asked.
    const std::vector<std::string> refused = {search, ":( OpenKeyReadOnly failure :(",
                                              " - ? HKLM\\SOFTWARE\\7-Zip cannot be read", ""};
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
