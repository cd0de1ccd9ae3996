/*
 * Checks where the settings file goes: beside the program for a portable copy, else in the user's
 * configuration folder. The choice itself, chooseSettingsFile, works on facts handed to it, so the
 * rules of Linux and Windows are both tested on either system. settingsFileOfProgram gathers the
 * facts from real folders and environment variables and makes the folder if it is needed, so its
 * tests point those variables into a temporary folder first. The last test covers folderWritable,
 * which tells whether a folder can be written to.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/FileSystem.h"
#include "settings/SettingsLocation.h"
#include "tests/support/TestSupport.h"

namespace zrml {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// One row of the table: the facts given and the file and folder that must come out.
struct Case {
    const char* what;
    SettingsRules rules;
    // Filled in by position: the program's path, whether its folder is writable, whether it is an
    // installed copy, then XDG_CONFIG_HOME, HOME and APPDATA, where "" stands for not set.
    SettingsFacts facts;
    const char* file;
    // Ends in a separator when it is given.
    const char* folder; // "" beside the program
};

TEST(SettingsLocation, PortableCopyBesideTheProgramElseTheUsersConfigurationFolder)
{
    const auto lx = SettingsRules::Linux;
    const auto win = SettingsRules::Windows;
    // The order of the choice shows in the rows: a writable folder wins unless the copy is
    // installed, then comes XDG_CONFIG_HOME if it is absolute, then .config under HOME, and beside
    // the program if nothing is left. Windows looks at APPDATA alone. The folder's name is fixed
    // while the file's follows the program, so rml-tool gets /cfg/zorvelt-rml/rml-tool.ini.
    const Case cases[] = {
        {"writable folder: portable",
         lx,
         {"/home/ann/tools/zorvelt-rml", true, false, "/x", "/home/ann", ""},
         "/home/ann/tools/zorvelt-rml.ini",
         ""},
        {"unwritable folder: XDG_CONFIG_HOME",
         lx,
         {"/usr/bin/zorvelt-rml", false, false, "/home/ann/.cfg", "/home/ann", ""},
         "/home/ann/.cfg/zorvelt-rml/zorvelt-rml.ini",
         "/home/ann/.cfg/zorvelt-rml/"},
        {"XDG_CONFIG_HOME with its own trailing slash",
         lx,
         {"/usr/bin/zorvelt-rml", false, false, "/cfg/", "/home/ann", ""},
         "/cfg/zorvelt-rml/zorvelt-rml.ini",
         "/cfg/zorvelt-rml/"},
        {"no XDG_CONFIG_HOME: ~/.config",
         lx,
         {"/usr/bin/zorvelt-rml", false, false, "", "/home/ann", ""},
         "/home/ann/.config/zorvelt-rml/zorvelt-rml.ini",
         "/home/ann/.config/zorvelt-rml/"},
        {"a relative XDG_CONFIG_HOME is ignored",
         lx,
         {"/usr/bin/zorvelt-rml", false, false, "cfg", "/home/ann", ""},
         "/home/ann/.config/zorvelt-rml/zorvelt-rml.ini",
         "/home/ann/.config/zorvelt-rml/"},
        {"installed copy run by root: never beside it",
         lx,
         {"/usr/bin/zorvelt-rml", true, true, "", "/root", ""},
         "/root/.config/zorvelt-rml/zorvelt-rml.ini",
         "/root/.config/zorvelt-rml/"},
        {"nowhere else to go: beside the program",
         lx,
         {"/usr/bin/zorvelt-rml", false, false, "", "", ""},
         "/usr/bin/zorvelt-rml.ini",
         ""},
        {"Linux ignores APPDATA",
         lx,
         {"/usr/bin/zorvelt-rml", false, false, "", "", "C:\\Users\\ann\\AppData\\Roaming"},
         "/usr/bin/zorvelt-rml.ini",
         ""},
        {"the name follows the program's",
         lx,
         {"/opt/z.d/rml-tool", false, false, "/cfg", "", ""},
         "/cfg/zorvelt-rml/rml-tool.ini",
         "/cfg/zorvelt-rml/"},
        {"Windows portable copy",
         win,
         {"D:\\Tools\\Zorvelt\\zorvelt-rml.exe", true, false, "", "", "C:\\Users\\ann\\AppData\\Roaming"},
         "D:\\Tools\\Zorvelt\\zorvelt-rml.ini",
         ""},
        {"Windows Program Files: APPDATA",
         win,
         {"C:\\Program Files\\Zorvelt RML\\zorvelt-rml.exe", false, false, "", "",
          "C:\\Users\\ann\\AppData\\Roaming"},
         "C:\\Users\\ann\\AppData\\Roaming\\Zorvelt RML\\zorvelt-rml.ini",
         "C:\\Users\\ann\\AppData\\Roaming\\Zorvelt RML\\"},
        {"Windows ignores XDG_CONFIG_HOME and HOME",
         win,
         {"C:\\Program Files\\Zorvelt RML\\zorvelt-rml.exe", false, false, "/cfg", "/home/ann", ""},
         "C:\\Program Files\\Zorvelt RML\\zorvelt-rml.ini",
         ""},
        {"Windows drive-relative name",
         win,
         {"C:zorvelt-rml.exe", true, false, "", "", ""},
         "C:zorvelt-rml.ini",
         ""},
    };
    for (const Case& c : cases) {
        const SettingsLocation got = chooseSettingsFile(c.rules, c.facts);
        EXPECT_EQ(got.file, c.file) << c.what;
        EXPECT_EQ(got.folder, c.folder) << c.what;
    }
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied before the new one is set, because the pointer from getenv may no
    // longer hold once the environment changes.
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        set(name, value.c_str());
    }
    // A variable that was not set before is removed again and not left behind empty.
    ~ScopedEnv() { set(name_, old_ ? old_->c_str() : nullptr); }

private:
    static void set(const char* name, const char* value)
    {
#ifdef _WIN32
        // On Windows an empty value removes the variable, so "" does the work of unsetenv.
        _putenv_s(name, value ? value : "");
#else
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
#endif
    }

    // Kept as a pointer and used again in the destructor, so the name must outlive the object; the
    // tests pass literals.
    const char* name_;
    // Empty when the variable was not set, which is not the same as being set to "".
    std::optional<std::string> old_;
};

TEST(SettingsLocation, TheRunningProgramsFileBesideItOrInAConfigurationFolderMadeForIt)
{
    TempDir tmp;
    // The three variables all point into the temporary folder, so the test neither reads nor makes
    // anything in the real user's configuration. None of the folders named exists yet.
    const ScopedEnv home("HOME", tmp.file("home"));
    const ScopedEnv xdg("XDG_CONFIG_HOME", tmp.file("config"));
    const ScopedEnv appData("APPDATA", tmp.file("config"));
#ifdef _WIN32
    const std::string folder = tmp.file("config") + "\\Zorvelt RML\\";
#else
    const std::string folder = tmp.file("config") + "/zorvelt-rml/";
#endif

    // A folder of our own: portable, and nothing is made anywhere else.
    EXPECT_EQ(settingsFileOfProgram(tmp.file("zorvelt-rml")), tmp.file("zorvelt-rml.ini"));
    // Has to be checked before the next call, which makes this folder.
    EXPECT_FALSE(fs::exists(tmp.file("config")));

    // A folder the program cannot write to (here: one that is not there).
    const std::string expected = folder + "zorvelt-rml.ini";
    EXPECT_EQ(settingsFileOfProgram(tmp.file("gone/zorvelt-rml")), expected);
    // Asking for the file's name also makes its folder, parents included, so that a later write
    // finds it there.
    EXPECT_TRUE(fs::is_directory(folder));
#ifndef _WIN32
    // Both levels were made by the call, and both are open to their owner alone.
    for (const std::string& made : {tmp.file("config"), folder})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
#endif
    EXPECT_FALSE(fs::exists(expected)) << "the file itself is written at closing";
}

#ifdef _WIN32
// The setup's copy keeps its settings in %APPDATA% though an administrator (and
// Wine) may write to its folder; a %APPDATA% beyond ASCII is taken as it is.
TEST(SettingsLocation, TheInstalledWindowsCopyUsesAppDataWhateverItsName)
{
    TempDir tmp;
    // UTF-8 with an umlaut, Cyrillic letters and an emoji, a mix that no single 8-bit code page of
    // Windows can hold.
    const std::string appDataDir = tmp.file("J\xc3\xbcrgen \xd0\x9c\xd0\xb8\xd1\x80 \xf0\x9f\x9a\x80");
    const ScopedEnv appData("APPDATA", appDataDir);
    platform::createDirectories(tmp.file("program"));
    // Being there is enough: an uninstaller beside the program marks the copy as installed,
    // although the folder is writable.
    test::writeBytes(toFsPath(tmp.file("program/uninstall.exe")), "MZ");

    const std::string folder = appDataDir + "\\Zorvelt RML\\";
    EXPECT_EQ(settingsFileOfProgram(tmp.file("program/zorvelt-rml.exe")), folder + "zorvelt-rml.ini");
    EXPECT_TRUE(fs::is_directory(toFsPath(folder)));
    // Without the uninstaller (the portable zip) the file stays beside the program.
    fs::remove(toFsPath(tmp.file("program/uninstall.exe")));
    // The same program in the same folder now counts as portable, so its file moves back beside
    // it, though the folder in APPDATA exists by now.
    EXPECT_EQ(settingsFileOfProgram(tmp.file("program/zorvelt-rml.exe")),
              tmp.file("program/zorvelt-rml.ini"));
}
#endif

TEST(SettingsLocation, FolderWritableLooksAtTheFolderAndLeavesNothing)
{
    TempDir tmp;
    test::writeBytes(tmp.file("file"), "x");
    // A folder that is there passes; a missing one and a plain file, checked next, do not, and
    // neither raises an error.
    EXPECT_TRUE(platform::folderWritable(tmp.str()));
    EXPECT_FALSE(platform::folderWritable(tmp.file("missing")));
    EXPECT_FALSE(platform::folderWritable(tmp.file("file")));
    // The one entry is the file made above, so a trial file would be noticed. It is counted before
    // the locked folder is added.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
#ifndef _WIN32
    // Root may write whatever the permission bits say, so the check would fail for root.
    if (geteuid() != 0) {
        fs::create_directory(tmp.file("locked"));
        // Reading and entering are allowed, writing is not.
        fs::permissions(tmp.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(platform::folderWritable(tmp.file("locked")));
        // Gives the rights back so that no locked folder is left for the clean-up.
        fs::permissions(tmp.file("locked"), fs::perms::owner_all);
    }
#endif
}

} // namespace
} // namespace zrml
