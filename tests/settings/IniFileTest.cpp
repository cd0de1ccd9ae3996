/*
 * Checks TIniFile by what it reads from real files in a temporary folder and by the exact bytes it
 * leaves there. A typical test writes a file, opens it, asks for values with a default, and
 * compares the file after a write. Three rules run through the tests: a value that is missing or
 * cannot be read gives the caller's default, a write changes its own line and keeps the other
 * lines, and a write that fails throws std::runtime_error and leaves what was there. The end of
 * the file checks how the settings file gets its name from the program's.
 */
#include <gtest/gtest.h>

#include <functional>

#include <climits>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "settings/IniFile.h"
#include "tests/support/TestSupport.h"

namespace zrml {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;
namespace fs = std::filesystem;

TEST(IniFile, ReadIntegerAcceptsDecimalAndHexAndFallsBackOnAnythingElse)
{
    // The text is put behind "Height=" as it stands, blanks and tabs included.
    struct Case {
        const char* text;
        int expected;
    };
    // No case has this number as its proper value, so a fallback cannot be mistaken for a number
    // that was read.
    const int def = -77;
    // Hex may start with 0x, 0X or $, and a sign goes before the prefix: $1F4 is 256 + 240 + 4 =
    // 500, and -$10 is -16. A number outside the range of int gives the default and is not wrapped
    // or clipped, so 0x80000000 does not turn into INT_MIN. Anything left over behind the digits
    // spoils the whole value.
    const Case cases[] = {
        {"500", 500},
        {"0x1F4", 500},
        {"0X1f4", 500},
        {"$1F4", 500},
        {"  42\t", 42},
        {"-12", -12},
        {"+7", 7},
        {"-$10", -16},
        {"-0x10", -16},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"0x7FFFFFFF", INT_MAX},
        {"2147483648", def},
        {"0x80000000", def},
        {"99999999999999999999", def},
        {"", def},
        {"abc", def},
        {"12px", def},
        {"1 2", def},
        {"0x", def},
        {"$", def},
        {"-", def},
        {"1e3", def},
        {"$G1", def},
    };
    TempDir dir;
    const auto file = dir.file("zorvelt-rml.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeBytes(file, std::string("[MAIN]\r\nHeight=") + c.text + "\r\n");
        // A new TIniFile for each case, as the file has just been rewritten underneath.
        EXPECT_EQ(TIniFile(file).ReadInteger("MAIN", "Height", def), c.expected);
    }
}

TEST(IniFile, NamesMatchWithoutLetterCaseAndTheFirstOfANameCounts)
{
    TempDir dir;
    const auto file = dir.file("s.ini");
    // Written untidily on purpose: blanks inside the brackets and around the equals sign, LF and
    // CRLF mixed, a name given twice, a line without an equals sign and a section that comes up
    // again.
    writeBytes(file, "; written by hand\n"
                     "[ main ]\n"
                     "HEIGHT = 7\n"
                     "height=8\n"
                     "Path=\"C:\\Missions\\\"\n"
                     "Empty=\n"
                     "NoValueLine\n"
                     "[Other]\r\n"
                     "height=9\r\n"
                     "[MAIN]\n"
                     "Width=3\n");
    const TIniFile ini(file);
    // HEIGHT=7 comes first and hides height=8, although the two differ in letter case.
    EXPECT_EQ(ini.ReadInteger("Main", "Height", 0), 7);
    EXPECT_EQ(ini.ReadInteger("OTHER", "HeIgHt", 0), 9);
    // The surrounding quotes are taken off, and the backslash before the closing one is an
    // ordinary character, not an escape.
    EXPECT_EQ(ini.ReadString("main", "path", "?"), "C:\\Missions\\");
    // An entry with nothing behind the equals sign exists and is empty, so the default is not
    // used; a line without an equals sign, checked next, is no entry.
    EXPECT_EQ(ini.ReadString("MAIN", "Empty", "default"), "");
    EXPECT_EQ(ini.ReadString("MAIN", "NoValueLine", "default"), "default");
    EXPECT_EQ(ini.ReadInteger("MAIN", "Width", -1), -1) << "a repeated section is not read";
    EXPECT_EQ(ini.ReadInteger("MAIN", "Top", 268), 268);
    EXPECT_EQ(ini.ReadString("NONE", "Height", "D:\\"), "D:\\");
}

TEST(IniFile, MissingFileReadsDefaultsAndWritingCreatesIt)
{
    TempDir dir;
    const auto file = dir.file("zorvelt-rml.ini");
    // Opening a file that is not there is no error; it reads as an empty one.
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("INSTR", "Top", 160), 160);
    EXPECT_EQ(ini.ReadString("PATH", "LastPath", "D:\\"), "D:\\");

    // The value equals the default read above and is written all the same.
    ini.WriteInteger("INSTR", "Top", 160);
    ini.WriteInteger("INSTR", "Left", -1200);
    ini.WriteString("PATH", "LastPath", "/home/pilot/Missions/");
    // The file is complete while the object is still alive, so writes do not wait for its end.
    // Entries stand in the order they were written, and a new section goes behind the last.
    EXPECT_EQ(readBytes(file),
              "[INSTR]\r\nTop=160\r\nLeft=-1200\r\n[PATH]\r\nLastPath=/home/pilot/Missions/\r\n");
    EXPECT_EQ(ini.ReadInteger("instr", "left", 0), -1200);
}

TEST(IniFile, WriteUpdatesInPlaceAndKeepsEveryOtherLine)
{
    TempDir dir;
    const auto file = dir.file("s.ini");
    // LF and CRLF are mixed, and the last line has no line end at all.
    writeBytes(file, "; settings\n"
                     "[MAIN]\n"
                     "top = 10\n"
                     "; keep me\n"
                     "Left=20\n"
                     "\n"
                     "[MODS]\r\n"
                     "Top=1\r\n"
                     "odd line without equals");
    TIniFile ini(file);
    // The entry is found without regard to letter case and keeps the spelling it has in the file,
    // "top"; the blanks around the equals sign go.
    ini.WriteInteger("main", "TOP", 300);
    // A new entry joins its section behind the last filled line, so the blank line that sets off
    // [MODS] stays where it was.
    ini.WriteInteger("MAIN", "Height", 500);
    // Touches the Top of [MODS] and not the one of [MAIN], changed just before.
    ini.WriteInteger("MODS", "Top", 2);
    ini.WriteInteger("INSTR", "Width", 601);
    // A write gives the lines CRLF ends throughout. The last line gets one too, or [INSTR] would
    // be stuck to it.
    EXPECT_EQ(readBytes(file), "; settings\r\n"
                               "[MAIN]\r\n"
                               "top=300\r\n"
                               "; keep me\r\n"
                               "Left=20\r\n"
                               "Height=500\r\n"
                               "\r\n"
                               "[MODS]\r\n"
                               "Top=2\r\n"
                               "odd line without equals\r\n"
                               "[INSTR]\r\n"
                               "Width=601\r\n");
}

// Notepad saves "Unicode" as UTF-16 with a byte-order mark: such a file is
// read, and written back in UTF-16, never with 8-bit sections after it.
TEST(IniFile, AUtf16FileIsReadAndWrittenBackInUtf16)
{
    // Builds the expected bytes by hand: the byte-order mark, then two bytes for each unit, in the
    // order the mark announces.
    const auto utf16 = [](const std::u16string& text, bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        // Goes by UTF-16 units, so U+1F600 passes as its two halves, D83D and DE00, each in the
        // chosen byte order.
        for (const char16_t unit : text) {
            const char high = char(unit >> 8), low = char(unit & 0xFF);
            out += bigEndian ? high : low;
            out += bigEndian ? low : high;
        }
        return out;
    };
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        TempDir dir;
        const auto file = dir.file("s.ini");
        // "Path" holds an U+00DC and a character beyond the first 65536 (a surrogate pair).
        writeBytes(file, utf16(u"[MAIN]\r\nTop=10\r\nPath=C:\\\u00DCbung\\\U0001F600\\\r\n", bigEndian));
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadInteger("MAIN", "Top", 0), 10);
        // Strings come out as UTF-8: U+00DC in two bytes, the character beyond 65536 in four. The
        // literal is split before "bung" because b is a hex digit and would be read as part of the
        // \x9C escape.
        EXPECT_EQ(ini.ReadString("MAIN", "Path", ""), "C:\\\xC3\x9C"
                                                      "bung\\\xF0\x9F\x98\x80\\");
        ini.WriteInteger("MAIN", "Top", 300);
        ini.WriteInteger("INSTR", "Width", 601);
        // The new section is in the same encoding and byte order as the rest, and the mark stands
        // once, at the start.
        EXPECT_EQ(readBytes(file),
                  utf16(u"[MAIN]\r\nTop=300\r\nPath=C:\\\u00DCbung\\\U0001F600\\\r\n[INSTR]\r\nWidth=601\r\n",
                        bigEndian));
    }
}

TEST(IniFile, LongValuesAreCutTo2047Characters)
{
    TempDir dir;
    const auto file = dir.file("s.ini");
    TIniFile ini(file);
    ini.WriteString("PATH", "LastPath", std::string(3000, 'x'));
    EXPECT_EQ(ini.ReadString("PATH", "LastPath", ""), std::string(2047, 'x'));
    // The limit applies to reading: the frame of 19 bytes and the 3000 of the value make a file of
    // 3019 bytes.
    EXPECT_EQ(readBytes(file).size(), std::string("[PATH]\r\nLastPath=\r\n").size() + 3000)
        << "written whole";

    // A character of several bytes is kept whole or not at all.
    const std::string e = "\xC3\xA9";
    // 2046 letters and two characters of two bytes each make 2048 characters in 2050 bytes. The
    // first of the two is number 2047 and stays, the second goes, so the value read has 2048
    // bytes.
    ini.WriteString("PATH", "LastPath", std::string(2046, 'a') + e + e);
    EXPECT_EQ(ini.ReadString("PATH", "LastPath", ""), std::string(2046, 'a') + e);
}

TEST(IniFile, FailedWriteRaisesAnErrorNamingTheFileAndChangesNothing)
{
    TempDir dir;
    fs::create_directory(dir.path() / "taken.ini");
    writeBytes(dir.file("plain"), "x");
    const std::string unwritable[] = {
        dir.file("taken.ini"),         // a folder where the file should be
        dir.file("plain") + "/s.ini",  // a file where the folder should be
        dir.file("missing") + "/s.ini" // no such folder
    };
    for (const auto& file : unwritable) {
        SCOPED_TRACE(file);
        // Caught by hand and not with EXPECT_THROW, since the message has to be looked at too.
        try {
            TIniFile(file).WriteInteger("INSTR", "Top", 1);
            ADD_FAILURE() << "no error raised";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }

    const auto file = dir.file("s.ini");
    writeBytes(file, "[PATH]\r\nLastPath=/a/\r\n");
    // With its line breaks this value would add a [MAIN] section and a Top entry of its own to the
    // file, so the write is refused before anything changes.
    EXPECT_THROW(TIniFile(file).WriteString("PATH", "LastPath", "/a/\r\n[MAIN]\r\nTop=9"),
                 std::runtime_error);
    EXPECT_EQ(readBytes(file), "[PATH]\r\nLastPath=/a/\r\n");
    // The three entries are the folder taken.ini and the files plain and s.ini.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3)
        << "no temporary file left behind";
}

// Anything at the settings file's name that is not a regular file of a
// settings file's size reads as a missing file, at once (a FIFO would block
// the window's start-up; a link to /dev/zero would grow without end), and a
// write leaves it as it is.
TEST(IniFile, OnlyARegularFileOfModestSizeIsRead)
{
    TempDir dir;
    // Starts with a valid Top=7, so a reader that took the file in spite of its size would give 7
    // and not the default checked below. 2 << 20 is 2097152 bytes.
    const std::string big = std::string("[MAIN]\r\nTop=7\r\n") + std::string(2 << 20, ';');
    const struct {
        const char* what;
        // Puts the thing to be tested at the path it is given. It returns void, which the ASSERT
        // macros inside need.
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
        {"a file of 2 MiB", [&](const std::string& p) { writeBytes(p, big); }},
#ifndef _WIN32
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to a FIFO",
         [&](const std::string& p) {
             ASSERT_EQ(::mkfifo((p + ".fifo").c_str(), 0600), 0);
             fs::create_symlink(p + ".fifo", p);
         }},
        {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
#endif
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Numbered in the order of the table, which makes s2.ini the big file; the check after the
        // loop counts on that place.
        const std::string file = dir.file("s" + std::to_string(++n) + ".ini");
        c.make(file);
        // symlink_status looks at the link itself and not at its target, so a link replaced by a
        // plain file would be noticed.
        const auto before = fs::symlink_status(file).type();
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadInteger("MAIN", "Top", -1), -1);
        EXPECT_EQ(ini.ReadString("PATH", "LastPath", "none"), "none");
        EXPECT_THROW(ini.WriteInteger("MAIN", "Top", 1), std::runtime_error);
        EXPECT_EQ(fs::symlink_status(file).type(), before);
    }
    EXPECT_EQ(readBytes(dir.file("s2.ini")), big);
}

#ifdef _WIN32
// The Windows twin (Wine has no symbolic links): the file's own attributes
// survive the replacement, and no temporary file stays behind.
TEST(IniFile, WriteKeepsTheFilesAttributes)
{
    TempDir dir;
    const auto file = dir.file("real.ini");
    writeBytes(file, "[MAIN]\r\nTop=1\r\n");
    // Hidden is an attribute a newly made file does not have, so finding it afterwards shows that
    // it was carried over.
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_HIDDEN));

    TIniFile(file).WriteInteger("MAIN", "Top", 2);
    EXPECT_EQ(readBytes(file), "[MAIN]\r\nTop=2\r\n");
    EXPECT_TRUE(GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}
#else
TEST(IniFile, WriteKeepsPermissionsAndFollowsALink)
{
    TempDir dir;
    const auto file = dir.file("real.ini");
    writeBytes(file, "[MAIN]\r\nTop=1\r\n");
    // Owner may read and write, the group may read, others nothing.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    fs::create_symlink(file, dir.path() / "link.ini");

    TIniFile(dir.file("link.ini")).WriteInteger("MAIN", "Top", 2);
    // The new content went to the file behind the link; replacing the name that was opened would
    // have turned link.ini into a regular file and left real.ini old.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.ini"));
    EXPECT_EQ(readBytes(file), "[MAIN]\r\nTop=2\r\n");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // real.ini and link.ini, with no temporary file beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}
#endif

TEST(IniFile, SettingsFileLiesBesideTheExecutable)
{
    // The program's extension gives way to .ini.
    EXPECT_EQ(settingsFileFor("/opt/zorvelt/zorvelt-rml.exe"), "/opt/zorvelt/zorvelt-rml.ini");
    // The dot in the folder's name is not taken for an extension, so .ini is added to a program
    // name that has none.
    EXPECT_EQ(settingsFileFor("/opt/zorvelt.d/zorvelt-rml"), "/opt/zorvelt.d/zorvelt-rml.ini");
}

} // namespace
} // namespace zrml
