#pragma once
// Helpers shared by the test programs: scratch folders, file bytes, the real
// mission archives beside the project, and a recording RunHost.
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/RunHost.h"
#include "text/Paths.h"

namespace zrml::test {

namespace fs = std::filesystem;

// A small mission text in the mission editor's layout, with two active entries
// (lines 5 and 6) in its required-modules list.
inline const std::string kEditorMission = "mission = \n"
                                          "{\n"
                                          "    [\"requiredModules\"] = \n"
                                          "    {\n"
                                          "        [\"A-4E-C\"] = \"A-4E-C\",\n"
                                          "        [\"Bronco-OV-10A\"] = \"Bronco-OV-10A\",\n"
                                          "    }, -- end of [\"requiredModules\"]\n"
                                          "    [\"date\"] = {},\n"
                                          "}\n";

// A mission text of at least the given size with one active entry (line
// 5): large enough that a run on it takes a while.
std::string largeMission(std::size_t bytes);

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // path() / name, as a string; "/" in name is the platform's separator
    std::string file(const std::string& name) const
    {
        return (path_ / toFsPath(name).make_preferred()).string();
    }

private:
    fs::path path_;
};

std::string readBytes(const fs::path& file);
// A local date and time as a time_t.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second);
// Sets a file's last-write (and access) time.
void setModified(const std::string& path, std::time_t t);
void writeBytes(const fs::path& file, const std::string& bytes);

// The folder of real .miz archives: ZRML_FIXTURES where it is set (a Linux
// path works under Wine too), otherwise ../shared/fixtures/missions beside
// the source tree; empty when the folder is absent.
std::optional<fs::path> fixturesDir();
// The real archives, sorted by name (empty when the folder is absent).
std::vector<fs::path> fixtureArchives();

// The folder separator as the engine writes it ("/", on Windows "\\").
inline const std::string kSep(1, kPathSep);

#ifdef _WIN32
inline constexpr const char* kExeSuffix = ".exe";
#else
inline constexpr const char* kExeSuffix = "";
#endif

// A path of the build (a program it made) as this test program sees it: on
// Windows under Wine, the Linux file system is drive Z:.
std::string hostPath(const std::string& buildPath);

// The 7-Zip console program of this machine ("/usr/bin/7zz"; on Windows the
// 7z.exe named by ZRML_7ZIP), or empty.
std::string sevenZipProgram();
// Puts a copy of the stand-in 7-Zip (tests/support/StandIn7z.cpp) into dir as
// name (with ".exe" on Windows), to take the given steps; gives its path.
std::string writeStandIn(const TempDir& dir, const std::string& name, const std::string& steps);
// Runs a program with arguments in a folder, standard input from the null
// device, output discarded; gives its exit code (-1 when it could not run).
int runProgram(const std::vector<std::string>& argv, const std::string& cwd = {});
#ifdef _WIN32
// The Windows command line for argv: each argument in double quotes (none of
// the tests' arguments holds a quote or ends in a backslash).
std::string commandLineOf(const std::vector<std::string>& argv);
#endif
// A mission text as Lua 5.1, the game's own language, loads it: whether it
// loads and runs, and the keys of its mission.requiredModules table, sorted.
// Empty when lua5.1 is not installed (or on Windows, where it is not at hand).
struct LuaMission {
    bool loads = false;
    std::vector<std::string> requiredModules;
};
std::optional<LuaMission> loadInLua(const std::string& missionFile);

// Builds a ZIP archive at zipPath from the files below sourceDir (all of them).
void makeZip(const std::string& zipPath, const std::string& sourceDir);

// Archive members: name (with folders, '/'-separated) and bytes.
using Members = std::vector<std::pair<std::string, std::string>>;
// The members of a mission archive: `mission` when one is given, and a
// dictionary in l10n/DEFAULT as the mission editor writes it.
Members missionMembers(const std::optional<std::string>& mission = kEditorMission);
// Builds a ZIP archive at path (its folder made as needed) from the members; gives path.
std::string buildArchive(const std::string& path, const Members& members = missionMembers());
// Extracts one member of an archive into outDir; gives its bytes, or empty optional.
std::optional<std::string> extractMember(const std::string& zipPath, const std::string& member);

// Restores the process's current directory when it goes out of scope.
class CwdGuard {
public:
    CwdGuard() : saved_(fs::current_path()) {}
    const fs::path& saved() const { return saved_; }
    ~CwdGuard()
    {
        std::error_code ec;
        fs::current_path(saved_, ec);
    }

private:
    fs::path saved_;
};

// A RunHost that records what the engine does, and answers the selection
// dialog with a function set by the test.
class RecordingHost : public RunHost {
public:
    std::vector<std::string> log;
    std::string status;
    int currentLine = -1;
    bool busy = false;
    std::vector<std::string> busyChanges;   // "busy"/"idle" in order
    std::vector<std::string> controlEvents; // e.g. "Exit:off", "Open:on"
    bool enabled[4] = {true, true, true, true};
    std::vector<std::string> modNames;
    std::vector<bool> modChecks;
    int dialogShows = 0;
    // Called when the dialog is shown; may set modChecks and gives the result.
    std::function<int(RecordingHost&)> onDialog = [](RecordingHost&) { return int(mrCancel); };
    std::vector<std::string> messages;
    std::vector<std::string> errorBoxes;
    std::string exeName = "zorvelt-rml";
    std::string version = ZRML_PROJECT_VERSION;
    std::string user = "pilot@hangar";

    void addLogLine(const std::string& line) override { log.push_back(line); }
    void clearLog() override { log.clear(); }
    int logLineCount() const override { return int(log.size()); }
    void setCurrentLogLine(int index) override { currentLine = index; }
    std::string statusText() const override { return status; }
    void setStatusText(const std::string& text) override { status = text; }
    void setControlEnabled(RunControl control, bool on) override;
    void setBusyCursor(bool b) override
    {
        busy = b;
        busyChanges.push_back(b ? "busy" : "idle");
    }
    void clearModItems() override
    {
        modNames.clear();
        modChecks.clear();
    }
    void addModItem(const std::string& name) override
    {
        modNames.push_back(name);
        modChecks.push_back(false);
    }
    int modItemCount() const override { return int(modNames.size()); }
    bool modItemChecked(int i) const override { return modChecks.at(std::size_t(i)); }
    int showModDialog() override
    {
        ++dialogShows;
        return onDialog(*this);
    }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showErrorBox(const std::string& text) override { errorBoxes.push_back(text); }
    std::string exeFileName() const override { return exeName; }
    std::string versionText() const override { return version; }
    std::string userAtComputer() const override { return user; }

    // Dialog answers for tests.
    static int checkAll(RecordingHost& h);
};

// Checks a cause line of a step's error: " - ? ", the system's message (on
// POSIX the text given; on Windows the system's own words, not checked), then
// " while <doing>: '<path>'".
void expectStepCause(const std::string& line, const std::string& posixMessage, const std::string& doing,
                     const std::string& path);

} // namespace zrml::test
