#include "sevenzip/ExtractMission.h"

#include "core/Paths.h"
#include "platform/FileSystem.h"
#include "sevenzip/Run7Zip.h"

namespace zrml {

std::string ExtractMission(RunState& state, RunHost& host, const std::string& archivePath)
{
    const std::string folder = ExtractFilePath(archivePath);
    const std::string name = ExtractFileName(archivePath);
    const std::string ext = ExtractFileExt(archivePath);

    std::string result = "invalid";
    state.FMissionExtracted = false;
    if (asciiLower(ext) != ".miz")
        return result;

    state.workDir = folder + kWorkDirName + kPathSep;
    // Only a path that cannot name the folder (a file further up, too long a
    // name, a missing drive) logs the creation failure. A creation that the
    // file system refuses (rights, a read-only medium, a file already named
    // tmp-rml-7z) raises nothing and cancels the run without a line of its own.
    try {
        if (platform::directoryExists(state.workDir))
            platform::deleteTree(state.workDir);
        platform::createDirectories(state.workDir);
    } catch (...) {
        host.addLogLine("Error: Working directory creation failure");
        return "invalid";
    }
    if (!platform::directoryExists(state.workDir))
        return "invalid";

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
            host.addLogLine("Error CreateProcess : could not start 7_zip archiving :(");
            break;
        case RunOutcome::Kind::NoExitCode:
            host.addLogLine(":( GetExitCodeProcess failure :(");
            break;
        case RunOutcome::Kind::Exited:
            if (run.exitCode != 0) {
                host.addLogLine(exitCodeLine(run.exitCode));
                result = "";
            } else if (platform::fileExists("mission")) {
                state.FMissionExtracted = true;
                result = "mission";
            } else {
                result = "";
            }
            break;
        }
    } catch (...) {
        host.addLogLine(":( Unsolicited error during processing :(");
    }
    return result;
}

} // namespace zrml
