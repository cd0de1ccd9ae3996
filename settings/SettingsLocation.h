#pragma once
// Where the settings file lives. A copy of the program in a folder it may
// write to is portable: its file sits beside it. Otherwise the file goes to
// the user's configuration folder: $XDG_CONFIG_HOME/zorvelt-rml/ (default
// ~/.config/zorvelt-rml/) on Linux, %APPDATA%\Zorvelt RML\ on Windows. The
// name is the same in both places: the program's name with ".ini".
#include <string>

namespace zrml {

// Whose rules apply; both can be asked on any machine.
enum class SettingsRules { Linux, Windows };

// What the choice looks at, gathered from the machine by settingsFileOfProgram.
struct SettingsFacts {
    std::string exePath;            // full path of the running program
    bool exeFolderWritable = false; // the program's folder takes new files
    // The program runs from the folder its package installed it into (on
    // Windows: the setup's uninstaller lies beside it): never a portable copy,
    // even for a user (root, an administrator) who may write there.
    bool installedCopy = false;
    std::string xdgConfigHome; // $XDG_CONFIG_HOME; used only when absolute
    std::string home;          // $HOME
    std::string appData;       // %APPDATA%
};

// The uninstaller that the Windows setup installs beside the programs.
inline constexpr const char* kWindowsUninstaller = "uninstall.exe";

struct SettingsLocation {
    std::string file;
    // The folder to make before the file is written; empty beside the program.
    std::string folder;
};

// The rule itself, without looking at the machine. With no configuration
// folder to be had (no absolute $XDG_CONFIG_HOME or $HOME, no %APPDATA%), the
// file stays beside the program, where writing it then fails and is reported.
SettingsLocation chooseSettingsFile(SettingsRules rules, const SettingsFacts& facts);

// The settings file of the running program (exePath in the system's 8-bit
// text), by this machine's rules. Makes the configuration folder when the
// file goes there, so that the first write can create the file.
std::string settingsFileOfProgram(const std::string& exePath);

// True the first time a failed write of this settings file is reported in the
// program run: an unwritable place is told once, not at every window's close.
bool firstWriteFailureOf(const std::string& settingsFile);

} // namespace zrml
