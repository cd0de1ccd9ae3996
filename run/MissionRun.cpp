#include "run/MissionRun.h"

#include <exception>
#include <filesystem>

#include "builtin/BuiltInEngine.h"
#include "mission/CheckMods.h"
#include "mission/RmlScan.h"
#include "platform/AnsiText.h"
#include "platform/FileSystem.h"
#include "sevenzip/SevenZipEngine.h"
#include "text/Paths.h"
#include "work/Causes.h"
#include "work/WorkFolder.h"

namespace zrml {

namespace fs = std::filesystem;

namespace {

// Keeps runActive true for the life of the run, whatever leaves it.
class ActiveRun {
public:
    explicit ActiveRun(RunState& state) : state_(state) { state_.runActive = true; }
    ~ActiveRun()
    {
        state_.archiveLock.reset();
        state_.runActive = false;
    }

private:
    RunState& state_;
};

// The current directory. When it is the working folder, it is named as the
// run made it (the archive's folder as given + tmp-rml-7z), not as the system
// resolves it, so that it names the same place as the save path beside it
// when the archive's folder is reached through a symbolic link.
std::string currentDirectoryText(const RunState& state)
{
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    std::string dir = fromFsPath(current);
    if (!state.workDir.empty() && fs::equivalent(current, toFsPath(state.workDir), ec))
        dir = state.workDir;
    // Without a trailing separator, except at the root.
    while (dir.size() > 1 && dir.back() == kPathSep)
        dir.pop_back();
    return dir;
}

// Logs the failure and makes it the run's end.
void stop(RunHost& host, RunResult& result, const std::exception& e)
{
    const std::string line = stoppedLine(e.what());
    host.addLogLine(line);
    if (result.outcome != RunResult::Outcome::Stopped) {
        result.outcome = RunResult::Outcome::Stopped;
        result.reason = line;
        result.error = e.what();
    }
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

ExtractionResult ReadMissionInPlace(RunState& state, RunHost& host, const std::string& archivePath)
{
    return ReadMissionBuiltIn(state, host, archivePath, false);
}

std::unique_ptr<Engine> makeEngine(ArchiveEngine which)
{
    if (which == ArchiveEngine::BuiltIn)
        return std::make_unique<BuiltInEngine>();
    return std::make_unique<SevenZipEngine>();
}

RunResult ProcessMission(RunState& state, RunHost& host, const std::string& archivePath, const ScanStep& scan)
{
    const std::unique_ptr<Engine> engine = makeEngine(state.archiveEngine);
    return ProcessMission(state, host, archivePath, *engine, scan);
}

RunResult ProcessMission(RunState& state, RunHost& host, const std::string& archivePath, Engine& engine,
                         const ScanStep& scan)
{
    RunResult result;
    if (state.runActive)
        return result;
    ActiveRun active(state);

    host.setBusyCursor(true);
    ClearAll(state, host);
    // Another run of this program on the same archive would take the working
    // folder from under this one, or this one from under it.
    auto lock = std::make_shared<platform::FileLock>();
    if (lock->lock(archivePath) == platform::FileLock::Result::Busy) {
        host.addLogLine(kArchiveBusyLine);
        host.addLogLine(kCancelledLine);
        host.addLogLine("");
        host.setCurrentLogLine(host.logLineCount() - 1);
        host.setBusyCursor(false);
        return {RunResult::Outcome::Cancelled,
                "processing cancelled: the archive is busy in another run",
                {},
                {}};
    }
    state.archiveLock = lock;
    // What a replacement killed midway left beside the archive: no run of it is under way now.
    platform::removeLeftoverTemporaries(archivePath);
    // The scan reads the table's lines alone: the built-in engine holds no more.
    if (!state.scanWindow)
        state.scanWindow = LineWindow{rml::kStartMarker, rml::kEndMarker};
    const ExtractionResult extraction = engine.extractMission(state, host, archivePath);
    state.missionFile = extraction.missionFile();
    if (extraction.extraction == MissionExtraction::Invalid) {
        // A folder this run made holds a copy of the archive, of no use to
        // anyone: it goes as at the end of any other run.
        if (state.workFolderMade)
            RemoveWorkFolder(state, archivePath);
        host.addLogLine(kCancelledLine);
        if (!extraction.causeLogged && !extraction.cause.empty())
            host.addLogLine(causeLine(extraction.cause));
        host.addLogLine("");
        host.setCurrentLogLine(host.logLineCount() - 1);
        host.setBusyCursor(false);
        return {RunResult::Outcome::Cancelled, extraction.reason, {}, {}};
    }
    if (extraction.extraction == MissionExtraction::Failed)
        result = {RunResult::Outcome::NotExtracted, extraction.reason, {}, {}};

    host.setControlEnabled(RunControl::Exit, false);
    host.setControlEnabled(RunControl::Open, false);
    host.setControlEnabled(RunControl::Clear, false);
    host.setControlEnabled(RunControl::Save, false);

    const std::string fileName = ExtractFileName(archivePath);
    host.setStatusText("Processing '" + fileName + "' ...");

    host.addLogLine(kRule67);
    host.addLogLine("Program: " + platform::upperCaseAnsi(host.exeFileName()) + " - DCS: Zorvelt");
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
        if (!state.missionFile.empty() && !state.missionLoaded)
            state.slMission.loadFromFile(state.missionFile);
        host.addLogLine("Lines read   : " + std::to_string(state.slMission.count()));
        host.addLogLine("Save path    : '" + state.FLastPath + "'");
        host.addLogLine("Working dir  : '" + currentDirectoryText(state) + "'");

        const bool changed = scan(state, host);
        if (extraction.extraction == MissionExtraction::Extracted)
            result.outcome = state.slRmlLineIndex.empty() ? RunResult::Outcome::NothingToChange
                                                          : RunResult::Outcome::LeftUnchanged;
        if (changed && state.FMissionExtracted) {
            // The text is saved: 7-Zip packs the file, and a batch's runs
            // need not hold a copy of the text each while it does.
            // (The built-in engine deflates the text itself, and lets it go
            // after that.)
            if (state.releaseTextOnceSaved && !state.missionInMemory)
                state.slMission.clear();
            std::string why;
            const bool updated = engine.updateArchive(state, host, archivePath, &why);
            if (updated) {
                host.addLogLine("Updated .miz file with modified 'mission' :)");
                result.outcome = RunResult::Outcome::Updated;
                result.backupPath = state.backupPath;
            } else {
                host.addLogLine("Archive update failed :(");
                result.outcome = RunResult::Outcome::UpdateFailed;
                result.reason = why.empty() ? "archive update failed" : "archive update failed: " + why;
            }
            host.addLogLine("");
        }
    } catch (const std::exception& e) {
        stop(host, result, e);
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
        stop(host, result, e);
    }
    host.addLogLine("");
    host.setCurrentLogLine(host.logLineCount() - 1);
    host.setBusyCursor(false);
    return result;
}

} // namespace zrml
