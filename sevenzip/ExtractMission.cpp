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
    try {
        if (platform::directoryExists(state.workDir))
            platform::deleteTree(state.workDir);
        // Whatever stands at the name now appeared after the delete: it is
        // not ours, and the run never works in it.
        platform::createNewDirectory(state.workDir);
    } catch (...) {
        host.addLogLine("Error: Working directory creation failure");
        return "invalid";
    }
    if (!platform::directoryExists(state.workDir))
        return "invalid";

    try {
        // 7-Zip is looked for while the current directory is still the
        // caller's: the working folder fills with the archive's members.
        Resolve7Zip(state);
        // Entered by handle first, so that the copy and every later step
        // work in this folder even if its name is taken over meanwhile.
        platform::enterOwnDirectory(state.workDir);
        platform::copyFileNew(archivePath, name);
        // 7-Zip refuses to update a read-only copy; whether the archive itself
        // is read-only is judged when it is replaced.
        platform::clearReadOnly(name);
        state.mizName = name;
        const RunOutcome run = Run7Zip(state, extractionArgs(name));
        switch (run.kind) {
        case RunOutcome::Kind::NotStarted:
            host.addLogLine("Error CreateProcess : could not start 7_zip archiving :(");
            break;
        case RunOutcome::Kind::NoExitCode:
            host.addLogLine(":( GetExitCodeProcess failure :(");
            break;
        case RunOutcome::Kind::TimedOut:
            // A failure of 7-Zip like a non-zero exit code: the run goes on
            // without a mission and its closing steps remove the folder.
            host.addLogLine(timeLimitLine(state.sevenZipTimeLimit));
            result = "";
            break;
        case RunOutcome::Kind::Exited:
            if (run.exitCode != 0) {
                host.addLogLine(exitCodeLine(run.exitCode));
                result = "";
            } else if (platform::plainFileExists("mission")) {
                // A link named `mission` would have the scan read and write
                // whatever it points to.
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
