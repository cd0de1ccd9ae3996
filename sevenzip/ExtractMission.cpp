#include "sevenzip/ExtractMission.h"

#include "platform/FileSystem.h"
#include "sevenzip/ArchiveCheck.h"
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

std::string workFolderName(unsigned slot)
{
    return slot == 0 ? std::string(kWorkDirName)
                     : std::string(kWorkDirName) + "-" + std::to_string(slot + 1ull);
}

bool isWorkFolderName(std::string_view name)
{
    const std::string_view base = kWorkDirName;
    if (!name.starts_with(base))
        return false;
    name.remove_prefix(base.size());
    if (name.empty())
        return true;
    // "-2" on: the numbers workFolderName gives, and no other spelling.
    return name.size() >= 2 && name.size() <= 11 && name[0] == '-' && name[1] >= '1' && name[1] <= '9' &&
           name.substr(1).find_first_not_of("0123456789") == std::string_view::npos && name != "-1";
}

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

std::optional<ExtractionResult> EnterWorkFolder(RunState& state, RunHost& host,
                                                const std::string& archivePath, bool needs7Zip)
{
    const std::string folder = ExtractFilePath(archivePath);
    const std::string ext = ExtractFileExt(archivePath);

    state.FMissionExtracted = false;
    state.missionLoaded = false;
    state.missionInMemory = false;
    state.missionSavedSum.reset();
    state.workFolderMade.reset();
    if (text::asciiLower(ext) != ".miz")
        return ExtractionResult{MissionExtraction::Invalid, "not a .miz archive"};

    state.workDir = folder + workFolderName(state.workFolderSlot) + kPathSep;
    // Which refusals log: a path that cannot name the folder (a file further
    // up, too long a name, a missing drive) and a folder that appeared at the
    // name after the delete give "Error: Working directory creation failure".
    // A creation that the file system refuses (rights, a read-only medium, a
    // file or other non-folder already named tmp-rml-7z) cancels the run
    // without a line of its own. Either way nothing at the name is touched.
    const ExtractionResult refused{MissionExtraction::Invalid,
                                   "processing cancelled: the working folder cannot be made"};
    std::optional<platform::FileIdentity> made;
    try {
#ifdef _WIN32
        // Windows removes no folder that is a process's current directory,
        // and a cancelled run before this one stayed in its working folder.
        if (!folder.empty() && platform::directoryExists(state.workDir))
            platform::setCurrentDirectory(folder);
#endif
        if (platform::directoryExists(state.workDir))
            platform::deleteTree(state.workDir);
        // Whatever stands at the name now appeared after the delete: it is
        // not ours, and the run never works in it.
        made = platform::createNewDirectory(state.workDir);
    } catch (...) {
        if (platform::fileExists(state.workDir.substr(0, state.workDir.size() - 1)))
            return refused;
        return cancel(host, "Error: Working directory creation failure");
    }
    if (!made || !platform::directoryExists(state.workDir))
        return refused;
    state.workFolderMade = made;

    try {
        // 7-Zip is looked for while the current directory is still the
        // caller's: the working folder fills with the archive's members.
        if (needs7Zip)
            Resolve7Zip(state);
        // Entered by handle first, so that the copy and every later step
        // work in this folder even if its name is taken over meanwhile.
        platform::enterOwnDirectory(state.workDir, *made);
        // Taken before the archive is read, so that an edit meanwhile shows too.
        state.archiveIdentity = platform::fileIdentity(archivePath);
        state.archiveMembers.clear();
    } catch (...) {
        return cancel(host, ":( Unsolicited error during processing :(");
    }
    return std::nullopt;
}

ExtractionResult ExtractMission(RunState& state, RunHost& host, const std::string& archivePath)
{
    if (auto end = EnterWorkFolder(state, host, archivePath, true))
        return *end;
    const std::string name = ExtractFileName(archivePath);
    try {
        platform::copyFileNew(archivePath, name, platform::CopyKind::Scratch);
        // 7-Zip refuses to update a read-only copy; whether the archive itself
        // is read-only is judged when it is replaced.
        platform::clearReadOnly(name);
        state.mizName = name;
        const RunOutcome run = Run7Zip(state, extractionArgs(name));
        switch (run.kind) {
        case RunOutcome::Kind::NotStarted:
            return cancel(host, "Error CreateProcess : could not start 7_zip archiving :(");
        case RunOutcome::Kind::NoExitCode:
            return cancel(host, ":( GetExitCodeProcess failure :(");
        case RunOutcome::Kind::TimedOut:
            // A failure of 7-Zip like a non-zero exit code: the run goes on
            // without a mission and its closing steps remove the folder.
            host.addLogLine(timeLimitLine(state.sevenZipTimeLimit));
            return {MissionExtraction::Failed, "7-Zip failure: " + timeLimitLine(state.sevenZipTimeLimit)};
        case RunOutcome::Kind::Exited:
            if (run.exitCode != 0) {
                host.addLogLine(exitCodeLine(run.exitCode));
                return {MissionExtraction::Failed, "7-Zip failure: " + exitCodeLine(run.exitCode)};
            }
            // A link named `mission` would have the scan read and write
            // whatever it points to.
            if (!platform::plainFileExists("mission"))
                return {MissionExtraction::Failed, "no mission member in the archive"};
            // Exit code 0 after an extraction cut short must not pass: the
            // file must be the member the archive lists. The text is loaded
            // here, summed as it is read, and the run uses it as loaded.
            std::optional<FileSum> sum;
            try {
                state.slMission.loadFromFile("mission");
                if (const auto loaded = state.slMission.loadedSum())
                    sum = FileSum{loaded->crc, loaded->size};
            } catch (const std::exception&) {
                state.slMission.clear();
            }
            if (const auto members = listArchive(state, name);
                members && listedMissionMatches(*members, sum)) {
                state.archiveMembers = memberNames(*members);
                state.missionLoaded = true;
            } else {
                state.slMission.clear();
                host.addLogLine(kMissionMismatchLine);
                return {MissionExtraction::Failed, std::string("7-Zip failure: ") + kMissionMismatchLine};
            }
            state.FMissionExtracted = true;
            return {MissionExtraction::Extracted, {}};
        }
    } catch (...) {
        return cancel(host, ":( Unsolicited error during processing :(");
    }
    return {MissionExtraction::Invalid, "processing cancelled"};
}

} // namespace zrml
