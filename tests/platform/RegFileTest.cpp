/*
 * Checks the reader that serves a regedit-style text file as a registry, and the choice of which
 * file is used. A table of file contents goes through openRegistryFile, then keyExists,
 * openKeyReadOnly and readString, in that order, since a value can be read only once a key is
 * open. A malformed file behaves like an empty registry, whereas a well-formed Path of a non-text
 * type throws on reading. The last test redirects the environment to a temporary folder to follow
 * the choice between the user's file and the machine's.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/AnsiText.h"
#include "platform/RegFile.h"
#include "tests/support/TestSupport.h"

namespace zrml {
namespace {

using test::TempDir;

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
const std::string kKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\7-Zip]\n";

// A file as regedit writes it: UTF-16LE with its mark, CR LF.
std::string utf16File(const std::string& utf8)
{
    // The byte order mark, FF FE, tells the reader that the low byte of each unit comes first.
    std::string out = "\xFF\xFE";
    for (char16_t c : platform::fromAnsi(utf8)) {
        if (c == u'\n') {
            // The length is given because the text contains a zero byte, at which a plain literal
            // would end.
            out += std::string("\r\0", 2);
        }
        // Low byte first, then high: U+00E9 is written as E9 00.
        out += char(c & 0xFF);
        out += char(c >> 8);
    }
    return out;
}

TEST(RegFile, ReadsTheKeyAndPathValue)
{
    // Missing means that reading Path gives an empty text, not an error; Throws means that the
    // value is there but is no text. Where keyExists is false, the value is not read at all.
    enum Expect { Missing, Text, Throws };
    struct Case {
        const char* what;
        std::string file;
        bool keyExists;
        Expect expect;
        std::string path; // for Text
    };
    // Text may also be stored as hex(1) or hex(2), whose bytes are UTF-16LE with a closing zero:
    // 2f,00,78,00,2f,00,00,00 reads as "/x/". The file is applied from top to bottom, so a later
    // value replaces an earlier one, and "Path"=- or a [-key] section removes what came before.
    const Case cases[] = {
        {"plain", kHeader + kKey + "\"Path\"=\"C:\\\\Program Files\\\\7-Zip\\\\\"\n", true, Text,
         "C:\\Program Files\\7-Zip\\"},
        {"letter case of key and name",
         kHeader + "[hkey_local_machine\\software\\7-ZIP]\n\"PATH\"=\"/opt/7/\"\n", true, Text, "/opt/7/"},
        {"CR LF and UTF-8 mark", "\xEF\xBB\xBF" + kHeader + kKey + "\"Path\"=\"/a b/\"\r\n", true, Text,
         "/a b/"},
        {"UTF-16LE with mark", utf16File(kHeader + kKey + "\"Path\"=\"/\xC3\xA9t\xC3\xA9/\"\n"), true, Text,
         "/\xC3\xA9t\xC3\xA9/"},
        {"escaped quote", kHeader + kKey + "\"Path\"=\"a\\\"b/\"\n", true, Text, "a\"b/"},
        {"older header", "REGEDIT4\n\n" + kKey + "\"Path\"=\"/r4/\"\n", true, Text, "/r4/"},
        {"comments and blanks", kHeader + "; set-up\n" + kKey + "\n\"Path\"=\"/c/\"\n", true, Text, "/c/"},
        {"later value wins", kHeader + kKey + "\"Path\"=\"/1/\"\n" + kKey + "\"Path\"=\"/2/\"\n", true, Text,
         "/2/"},
        {"key without Path", kHeader + kKey + "@=\"default\"\n\"Other\"=\"x\"\n", true, Missing, ""},
        {"Path removed", kHeader + kKey + "\"Path\"=\"/1/\"\n\"Path\"=-\n", true, Missing, ""},
        {"only a subkey named", kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\7-Zip\\Options]\n", true, Missing,
         ""},
        {"expandable text in hex", kHeader + kKey + "\"Path\"=hex(2):2f,00,78,00,2f,00,00,00\n", true, Text,
         "/x/"},
        {"hex continued over lines", kHeader + kKey + "\"Path\"=hex(1):2f,00,\\\n  79,00,2f,00,00,00\n", true,
         Text, "/y/"},
        {"dword", kHeader + kKey + "\"Path\"=dword:0000002a\n", true, Throws, ""},
        {"binary", kHeader + kKey + "\"Path\"=hex:2f,00\n", true, Throws, ""},
        {"multi-text", kHeader + kKey + "\"Path\"=hex(7):2f,00,00,00,00,00\n", true, Throws, ""},
        {"key removed", kHeader + kKey + "\"Path\"=\"/1/\"\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\7-Zip]\n", false,
         Missing, ""},
        {"another hive", kHeader + "[HKEY_CURRENT_USER\\SOFTWARE\\7-Zip]\n\"Path\"=\"/u/\"\n", false, Missing,
         ""},
        {"a sibling key", kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\7-Zip2]\n\"Path\"=\"/s/\"\n", false,
         Missing, ""},
        // Malformed files count as no registry at all.
        {"empty file", "", false, Missing, ""},
        {"no header", kKey + "\"Path\"=\"/p/\"\n", false, Missing, ""},
        {"wrong header", "Windows Registry Editor Version 4.00\n" + kKey + "\"Path\"=\"/p/\"\n", false,
         Missing, ""},
        {"value outside a key", kHeader + "\"Path\"=\"/p/\"\n" + kKey, false, Missing, ""},
        {"unterminated text", kHeader + kKey + "\"Path\"=\"/p/\n", false, Missing, ""},
        {"unknown escape", kHeader + kKey + "\"Path\"=\"/p\\n/\"\n", false, Missing, ""},
        {"junk after text", kHeader + kKey + "\"Path\"=\"/p/\" x\n", false, Missing, ""},
        {"bad dword", kHeader + kKey + "\"Path\"=dword:xyz\n", false, Missing, ""},
        {"bad hex byte", kHeader + kKey + "\"Path\"=hex:2f,100\n", false, Missing, ""},
        {"unnamed type", kHeader + kKey + "\"Path\"=text:abc\n", false, Missing, ""},
        {"section without bracket", kHeader + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\7-Zip\n", false, Missing, ""},
        {"empty section", kHeader + "[]\n", false, Missing, ""},
        {"stray line", kHeader + kKey + "Path=/p/\n", false, Missing, ""},
        {"continuation at the end", kHeader + kKey + "\"Path\"=hex:2f,\\\n", false, Missing, ""},
        {"binary garbage", std::string("\x00\x01\x02\xFF\n\x7F", 6), false, Missing, ""},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file is overwritten for each case, so the registry has to be opened after the
        // write.
        const auto file = dir.file("registry.reg");
        test::writeBytes(file, c.file);
        const auto registry = platform::openRegistryFile(file);
        // The key is named without its hive; entries under HKEY_CURRENT_USER must not match.
        EXPECT_EQ(registry->keyExists("SOFTWARE\\7-Zip"), c.keyExists);
        // With no key, opening must fail as well, and there is no value left to check.
        if (!c.keyExists) {
            EXPECT_FALSE(registry->openKeyReadOnly("SOFTWARE\\7-Zip"));
            continue;
        }
        ASSERT_TRUE(registry->openKeyReadOnly("SOFTWARE\\7-Zip"));
        // Missing and Text share the other branch, because the Missing rows hold an empty path.
        if (c.expect == Throws)
            EXPECT_THROW(registry->readString("Path"), platform::RegistryError);
        else
            EXPECT_EQ(platform::toAnsi(registry->readString("Path")), c.path);
    }
}

TEST(RegFile, DefaultValueAndMissingFile)
{
    TempDir dir;
    test::writeBytes(dir.file("r.reg"), kHeader + kKey + "@=\"the default\"\n");
    auto registry = platform::openRegistryFile(dir.file("r.reg"));
    EXPECT_THROW(registry->readString("Path"), platform::RegistryError); // no key open yet
    // Leading and trailing backslashes in the key's name are ignored.
    ASSERT_TRUE(registry->openKeyReadOnly("\\SOFTWARE\\7-Zip\\"));
    // An empty name asks for the key's default value, written as @ in the file.
    EXPECT_EQ(platform::toAnsi(registry->readString("")), "the default");

    // A path that is absent and one that is a folder both give a registry without keys, not an
    // error.
    for (const auto& path : {dir.file("absent.reg"), dir.str()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(platform::openRegistryFile(path)->keyExists("SOFTWARE\\7-Zip"));
    }
}

#ifndef _WIN32
// The user's own file comes first when it is there; the machine's otherwise.
// (The test only names files under its own folder, never the real ones.)
TEST(RegistryFile, UsersOwnFileIsReadFirst)
{
    TempDir dir;
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied at once, since the pointers from getenv may no longer be valid after setenv. Later
    // the pointers serve only to tell an unset variable from an empty one.
    const std::string savedConfig = oldConfig ? oldConfig : "", savedHome = oldHome ? oldHome : "";
    // Puts the environment back in its destructor, so it also happens when a failed ASSERT leaves
    // the test early. It must be declared after the saved strings, which its function uses by
    // reference.
    struct Restore {
        std::function<void()> run;
        ~Restore() { run(); }
    } restore{[&] {
        oldConfig ? setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
        oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
    }};

    setenv("HOME", dir.str().c_str(), 1);
    // Without this, a value from the surrounding session would take precedence over HOME.
    unsetenv("XDG_CONFIG_HOME");
    const std::string own = dir.file(".config/zorvelt-rml/registry.reg");
    // The path is named whether or not the file exists; registryFileInUse is what looks for it.
    EXPECT_EQ(platform::userRegistryFile(), own);
    EXPECT_EQ(platform::registryFileInUse(), platform::kRegistryFile); // not there yet
    std::filesystem::create_directories(dir.file(".config/zorvelt-rml"));
    test::writeBytes(own, kHeader + kKey + "\"Path\"=\"/home/me/7-Zip/\"\n");
    EXPECT_EQ(platform::registryFileInUse(), own);
    const auto registry = platform::openLocalMachineRegistry();
    EXPECT_EQ(registry->source(), own);
    ASSERT_TRUE(registry->openKeyReadOnly("SOFTWARE\\7-Zip"));
    EXPECT_EQ(registry->readString("Path"), u"/home/me/7-Zip/");

    // XDG_CONFIG_HOME, when absolute, names the folder; a relative one does not count.
    setenv("XDG_CONFIG_HOME", dir.file("cfg").c_str(), 1);
    // The file under HOME still exists here, yet it is not consulted: the choice falls from the
    // XDG folder straight to the machine's file.
    EXPECT_EQ(platform::userRegistryFile(), dir.file("cfg/zorvelt-rml/registry.reg"));
    EXPECT_EQ(platform::registryFileInUse(), platform::kRegistryFile);
    setenv("XDG_CONFIG_HOME", "relative", 1);
    // The relative value is passed over, so the file under HOME/.config is in use again.
    EXPECT_EQ(platform::registryFileInUse(), own);
}
#endif

} // namespace
} // namespace zrml
