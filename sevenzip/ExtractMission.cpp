#include "sevenzip/ExtractMission.h"

#include "platform/FileSystem.h"
#include "sevenzip/Run7Zip.h"
#include "text/Ascii.h"
#include "text/Paths.h"

namespace zrml {

namespace {

// Logs line and gives the end that cancels the run, with the line as its reason.
ExtractionResult cancel(RunHost& host, const std::string& line)
{
    host.addLogLine(line);
    return {MissionExtraction::Invalid, "processing cancelled: " + line};
}

} // namespace

std::string missionFileText(MissionExtraction extraction)
{
    switch (extraction) {
    case MissionExtraction::Invalid:
        return "invalid";
    case MissionExtraction::Failed:
        return "";
    case MissionExtraction::Extracted:
        break;
    }
    return "mission";
}

ExtractionResult ExtractMission(RunState& state, RunHost& host, const std::string& archivePath)
{
    const std::string folder = ExtractFilePath(archivePath);
    const std::string name = ExtractFileName(archivePath);
    const std::string ext = ExtractFileExt(archivePath);

    state.FMissionExtracted = false;
    if (text::asciiLower(ext) != ".miz")
        return {MissionExtraction::Invalid, "not a .miz archive"};

    state.workDir = folder + kWorkDirName + kPathSep;
    try {
        if (platform::directoryExists(state.workDir))
            platform::deleteTree(state.workDir);
        platform::createDirectories(state.workDir);
    } catch (...) {
        return cancel(host, "Error: Working directory creation failure");
    }
    if (!platform::directoryExists(state.workDir))
        return {MissionExtraction::Invalid, "processing cancelled: the working folder cannot be made"};

    try {
        platform::copyFileNew(archivePath, state.workDir + name);
        // 7-Zip refuses to update a read-only copy; whether the archive itself
        // is read-only is judged when it is replaced.
        platform::clearReadOnly(state.workDir + name);
        platform::setCurrentDirectory(state.workDir);
        state.mizName = name;
        const RunOutcome run = Run7Zip(state, extractionArgs(name));
        switch (run.kind) {
        case RunOutcome::Kind::NotStarted:
            return cancel(host, "Error CreateProcess : could not start 7_zip archiving :(");
        case RunOutcome::Kind::NoExitCode:
            return cancel(host, ":( GetExitCodeProcess failure :(");
        case RunOutcome::Kind::Exited:
            if (run.exitCode != 0) {
                host.addLogLine(exitCodeLine(run.exitCode));
                return {MissionExtraction::Failed, "7-Zip failure: " + exitCodeLine(run.exitCode)};
            }
            if (!platform::fileExists("mission"))
                return {MissionExtraction::Failed, "no mission member in the archive"};
            state.FMissionExtracted = true;
            return {MissionExtraction::Extracted, {}};
        }
    } catch (...) {
        return cancel(host, ":( Unsolicited error during processing :(");
    }
    return {MissionExtraction::Invalid, "processing cancelled"};
}

} // namespace zrml
