#include "sevenzip/ExtractMission.h"

#include <algorithm>
#include <cstdio>

#include "platform/FileSystem.h"
#include "sevenzip/ArchiveCheck.h"
#include "sevenzip/Causes.h"
#include "sevenzip/Run7Zip.h"
#include "sevenzip/SevenZipEngine.h"
#include "text/Ascii.h"
#include "text/Paths.h"
#include "text/TextStream.h"

namespace zrml {

namespace {

// The largest size listed for a root member that 7-Zip may extract as
// `mission` (Windows' 7-Zip matches without letter case).
std::optional<std::uint64_t> listedMissionSize(const std::optional<std::vector<ListedMember>>& members)
{
    std::optional<std::uint64_t> size;
    if (members)
        for (const ListedMember& m : *members)
            if (!m.folder && text::asciiLower(m.path) == "mission")
                size = std::max(size.value_or(0), m.size);
    return size;
}

} // namespace

ExtractionResult ExtractMission(RunState& state, RunHost& host, const std::string& archivePath)
{
    // 7-Zip is looked for while the current directory is still the
    // caller's: the working folder fills with the archive's members.
    if (auto end = EnterWorkFolder(state, host, archivePath, [&] { Resolve7Zip(state); }))
        return *end;
    const std::string name = ExtractFileName(archivePath);
    StepNote step;
    try {
        step("copying the archive into the working folder", archivePath);
        platform::copyFileNew(archivePath, name, platform::CopyKind::Scratch);
        // 7-Zip refuses to update a read-only copy; whether the archive itself
        // is read-only is judged when it is replaced.
        step("making the archive's copy writable", state.workDir + name);
        platform::clearReadOnly(name);
        state.mizName = name;
        // Listed before the extraction, so that an oversized `mission` (a
        // small archive can hold gigabytes of zeros) is never written out.
        step("listing the archive", state.workDir + name);
        if (const auto size = listedMissionSize(listArchive(state, name));
            size && *size > state.missionSizeLimit)
            return cancelExtraction(host, {missionTooLargeLine(*size, state.missionSizeLimit), {}});
        step("extracting the mission", state.workDir + name);
        std::string sevenZipSays;
        const RunOutcome run = Run7Zip(state, extractionArgs(name), &sevenZipSays);
        switch (run.kind) {
        case RunOutcome::Kind::NotStarted:
            return cancelExtraction(host, {kExtractNotStartedLine, notStartedCause(state)});
        case RunOutcome::Kind::NoExitCode:
            return cancelExtraction(host, {kNoExitCodeLine, kNoExitCodeCause});
        case RunOutcome::Kind::TimedOut:
            // A failure of 7-Zip like a non-zero exit code: the run goes on
            // without a mission and its closing steps remove the folder.
            return failExtraction(host, {timeLimitLine(state.sevenZipTimeLimit), {}}, kSevenZipFailure);
        case RunOutcome::Kind::Exited:
            if (run.exitCode != 0)
                return failExtraction(
                    host,
                    {exitCodeLine(run.exitCode),
                     "7-Zip could not read the archive" + (sevenZipSays.empty() ? "" : ": " + sevenZipSays)},
                    kSevenZipFailure);
            // A link named `mission` would have the scan read and write
            // whatever it points to.
            if (!platform::plainFileExists("mission"))
                return {MissionExtraction::Failed, "no mission member in the archive", {}, false};
            // Whatever the listing said: the text is never loaded whole above the limit.
            if (const auto size = platform::fileIdentity("mission");
                size && size->size > state.missionSizeLimit)
                return cancelExtraction(host, {missionTooLargeLine(size->size, state.missionSizeLimit), {}});
            // Exit code 0 after an extraction cut short must not pass: the
            // file must be the member the archive lists.
            // The text is loaded here, summed as it is read, and the run
            // uses it as loaded: through the scan's window, the table's
            // lines held and the others counted.
            step("checking the extracted mission", state.workDir + "mission");
            std::optional<FileSum> sum;
            try {
                state.slMission.loadWindowFromFile("mission", state.scanWindow.value_or(LineWindow{}));
                if (const auto loaded = state.slMission.loadedSum())
                    sum = FileSum{loaded->crc, loaded->size};
            } catch (const std::exception&) {
                state.slMission.clear();
            }
            ListingProblem problem;
            const auto members = listArchive(state, name, &problem);
            const bool matches = members && listedMissionMatches(*members, sum);
            if (!matches)
                state.slMission.clear();
            if (matches) {
                state.archiveMembers = memberNames(*members);
                state.missionLoaded = true;
            } else if (members) {
                return failExtraction(
                    host, {kMissionMismatchLine, "the extracted file is not the member that 7-Zip lists"},
                    kSevenZipFailure);
            } else if (problem.run.kind == RunOutcome::Kind::TimedOut) {
                // The listing's own time limit, as the extraction's run says it.
                return failExtraction(
                    host,
                    {timeLimitLine(state.sevenZipTimeLimit),
                     "the time limit struck while 7-Zip listed the archive to check its mission"},
                    kSevenZipFailure);
            } else if (problem.run.kind == RunOutcome::Kind::NotStarted) {
                return failExtraction(
                    host,
                    {kMissionMismatchLine, "7-Zip could not be started for the check: " + problem.cause},
                    kSevenZipFailure);
            } else {
                return failExtraction(host, {kMissionMismatchLine, problem.cause}, kSevenZipFailure);
            }
            state.FMissionExtracted = true;
            return {MissionExtraction::Extracted, {}, {}, false};
        }
    } catch (...) {
        // The archive gone, renamed or locked since it was chosen, a FIFO in
        // its place: the system's own message and the path.
        return cancelExtraction(host, currentFailure(kUnsolicitedErrorLine, &step));
    }
    return {MissionExtraction::Invalid, "processing cancelled", {}, false};
}

ExtractionResult SevenZipEngine::extractMission(RunState& state, RunHost& host,
                                                const std::string& archivePath)
{
    return ExtractMission(state, host, archivePath);
}

} // namespace zrml
