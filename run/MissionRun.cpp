#include "run/MissionRun.h"

#include <exception>
#include <filesystem>

#include "core/Paths.h"
#include "mission/CheckMods.h"
#include "platform/FileSystem.h"
#include "sevenzip/ExtractMission.h"
#include "sevenzip/UpdateArchive.h"

namespace zrml {

namespace fs = std::filesystem;

namespace {

// Keeps runActive true for the life of the run, whatever leaves it.
class ActiveRun {
public:
    explicit ActiveRun(RunState& state) : state_(state) { state_.runActive = true; }
    ~ActiveRun() { state_.runActive = false; }

private:
    RunState& state_;
};

std::string currentDirectoryText()
{
    std::error_code ec;
    std::string dir = fs::current_path(ec).string();
    // Without a trailing separator, except at the root.
    while (dir.size() > 1 && dir.back() == kPathSep)
        dir.pop_back();
    return dir;
}

void logStepFailure(RunHost& host, const std::exception& e)
{
    host.addLogLine(std::string(":( Processing stopped: ") + e.what() + " :(");
}

} // namespace

void ClearAll(RunState& state, RunHost& host)
{
    state.slMission.clear();
    host.clearLog();
    state.slRmlLineIndex.clear();
    host.clearModItems();
    state.backupPath.clear();
}

bool ProcessMission(RunState& state, RunHost& host, const std::string& archivePath, const ScanStep& scan)
{
    if (state.runActive)
        return false;
    ActiveRun active(state);

    host.setBusyCursor(true);
    ClearAll(state, host);
    state.missionFile = ExtractMission(state, host, archivePath);
    if (state.missionFile == "invalid") {
        host.addLogLine(":( Processing cancelled :(");
        host.addLogLine("");
        host.setCurrentLogLine(host.logLineCount() - 1);
        host.setBusyCursor(false);
        return true;
    }

    host.setControlEnabled(RunControl::Exit, false);
    host.setControlEnabled(RunControl::Open, false);
    host.setControlEnabled(RunControl::Clear, false);
    host.setControlEnabled(RunControl::Save, false);

    const std::string fileName = ExtractFileName(archivePath);
    host.setStatusText("Processing '" + fileName + "' ...");

    host.addLogLine(kRule67);
    host.addLogLine("Program: " + asciiUpper(host.exeFileName()) + " - DCS: Zorvelt");
    host.addLogLine("Version: " + host.versionText());
    host.addLogLine("User:    " + host.userAtComputer());
    host.addLogLine(kRule67);
    host.addLogLine("");
    host.addLogLine("Mission file : '" + fileName + "'");

    // Steps that can raise (the text cannot be read, the scan cannot write)
    // end the run early; the closing steps still run and the archive stays.
    try {
        // An empty extraction result has no file: the run goes on with an
        // empty text, which the scan reports.
        if (!state.missionFile.empty())
            state.slMission.loadFromFile(state.missionFile);
        host.addLogLine("Lines read   : " + std::to_string(state.slMission.count()));
        host.addLogLine("Save path    : '" + state.FLastPath + "'");
        host.addLogLine("Working dir  : '" + currentDirectoryText() + "'");

        if (scan(state, host) && state.FMissionExtracted) {
            // The text is saved: 7-Zip packs the file, and a batch's runs
            // need not hold a copy of the text each while it does.
            if (state.releaseTextOnceSaved)
                state.slMission.clear();
            if (UpdateArchive(state, host, archivePath))
                host.addLogLine("Updated .miz file with modified 'mission' :)");
            else
                host.addLogLine("Archive update failed :(");
            host.addLogLine("");
        }
    } catch (const std::exception& e) {
        logStepFailure(host, e);
    }

    host.setControlEnabled(RunControl::Save, true);
    host.setControlEnabled(RunControl::Clear, true);
    host.setControlEnabled(RunControl::Open, true);
    host.setControlEnabled(RunControl::Exit, true);
    host.setStatusText(host.statusText() + " done");

    try {
        platform::setCurrentDirectory(state.FLastPath);
        // Only once the process has left it can the working folder go.
        if (platform::directoryExists(state.workDir))
            platform::deleteTree(state.workDir);
    } catch (const std::exception& e) {
        logStepFailure(host, e);
    }
    host.addLogLine("");
    host.setCurrentLogLine(host.logLineCount() - 1);
    host.setBusyCursor(false);
    return true;
}

} // namespace zrml
