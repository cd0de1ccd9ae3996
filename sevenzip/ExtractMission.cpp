#include "sevenzip/ExtractMission.h"

#include <algorithm>
#include <cstdio>

#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "sevenzip/ArchiveCheck.h"
#include "sevenzip/Causes.h"
#include "sevenzip/Run7Zip.h"
#include "text/Ascii.h"
#include "text/Paths.h"

namespace zrml {

namespace {

// Logs line and its cause and gives the end that cancels the run, with the
// line and the cause as its reason.
ExtractionResult cancel(RunHost& host, const std::string& line, const std::string& cause)
{
    host.addLogLine(line);
    if (!cause.empty())
        logCause(host, cause, nullptr);
    return {MissionExtraction::Invalid, withCause("processing cancelled: " + line, cause), cause, true};
}

// The same for a run that goes on without a mission.
ExtractionResult fail(RunHost& host, const std::string& line, const std::string& cause)
{
    host.addLogLine(line);
    if (!cause.empty())
        logCause(host, cause, nullptr);
    return {MissionExtraction::Failed, withCause("7-Zip failure: " + line, cause), cause, true};
}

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

std::string missionTooLargeLine(std::uint64_t size, std::uint64_t limit)
{
    return ":( The 'mission' member is " + std::to_string(size) + " bytes, more than the limit of " +
           std::to_string(limit) + " bytes: it is not extracted :(";
}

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
    const std::string name = ExtractFileName(archivePath);
    const std::string ext = ExtractFileExt(archivePath);

    state.FMissionExtracted = false;
    state.missionLoaded = false;
    state.missionInMemory = false;
    state.missionSavedSum.reset();
    state.workFolderMade.reset();
    if (text::asciiLower(ext) != ".miz") {
        const std::string cause = notMizCause(name);
        return ExtractionResult{MissionExtraction::Invalid, withCause("not a .miz archive", cause), cause,
                                false};
    }

    state.workDir = folder + workFolderName(state.workFolderSlot) + kPathSep;
    // Which refusals log: a path that cannot name the folder (a file further
    // up, too long a name, a missing drive) and a folder that appeared at the
    // name after the delete give "Error: Working directory creation failure".
    // A creation that the file system refuses (rights, a read-only medium, a
    // file or other non-folder already named tmp-rml-7z) cancels the run
    // without a line of its own. Either way nothing at the name is touched.
    std::string systemSays; // why the file system refused, where it said
    const auto refused = [&] {
        const std::string cause = "the working folder cannot be made: '" + state.workDir + "'" +
                                  (systemSays.empty() ? "" : " (" + systemSays + ")");
        return ExtractionResult{MissionExtraction::Invalid,
                                withCause("processing cancelled: the working folder cannot be made", cause),
                                cause, false};
    };
    std::optional<platform::FileIdentity> made;
    try {
#ifdef _WIN32
        // Windows removes no folder that is a process's current directory,
        // and a cancelled run before this one stayed in its working folder.
        if (!folder.empty() && platform::directoryExists(state.workDir))
            platform::setCurrentDirectory(folder);
#endif
        if (platform::directoryExists(state.workDir)) {
            // A numbered name is no name of the design's: a folder there
            // that this program did not make is the user's.
            if (state.workFolderSlot != 0 && !platform::plainFileExists(state.workDir + kWorkFolderMark))
                return cancel(host,
                              ":( '" + workFolderName(state.workFolderSlot) +
                                  "' beside the archive is no working folder of this program: it stays "
                                  "as it is :(",
                              {});
            platform::deleteTree(state.workDir);
        }
        // Whatever stands at the name now appeared after the delete: it is
        // not ours, and the run never works in it.
        made = platform::createNewDirectory(state.workDir, &systemSays);
    } catch (const std::exception& e) {
        if (platform::fileExists(state.workDir.substr(0, state.workDir.size() - 1)))
            return refused();
        return cancel(host, "Error: Working directory creation failure",
                      stepCause(e.what(), "making the working folder", state.workDir));
    } catch (...) {
        if (platform::fileExists(state.workDir.substr(0, state.workDir.size() - 1)))
            return refused();
        return cancel(host, "Error: Working directory creation failure", {});
    }
    if (!made || !platform::directoryExists(state.workDir))
        return refused();
    state.workFolderMade = made;

    // What the guarded steps are doing, for the cause of an error they raise.
    std::string doing, doingPath;
    const auto step = [&](const char* what, const std::string& path) {
        doing = what;
        doingPath = path;
    };
    try {
        // 7-Zip is looked for while the current directory is still the
        // caller's: the working folder fills with the archive's members.
        if (needs7Zip)
            Resolve7Zip(state);
        // Entered by handle first, so that the copy and every later step
        // work in this folder even if its name is taken over meanwhile.
        step("entering the working folder", state.workDir);
        platform::enterOwnDirectory(state.workDir, *made);
        // What tells the folder as this program's to a later run, after a
        // run that was killed left it.
        if (std::FILE* mark = std::fopen(kWorkFolderMark, "wb"))
            (void)std::fclose(mark);
        // Taken before the copy, so that an edit during the copy shows too.
        state.archiveIdentity = platform::fileIdentity(archivePath);
        state.archiveMembers.clear();
    } catch (const platform::Interrupted& e) {
        return cancel(host, std::string(":( Processing ") + e.what() + " :(", {});
    } catch (const std::exception& e) {
        return cancel(host, ":( Unsolicited error during processing :(",
                      doing.empty() ? std::string(e.what()) : stepCause(e.what(), doing, doingPath));
    } catch (...) {
        return cancel(host, ":( Unsolicited error during processing :(", {});
    }
    return std::nullopt;
}

ExtractionResult ExtractMission(RunState& state, RunHost& host, const std::string& archivePath)
{
    if (auto end = EnterWorkFolder(state, host, archivePath, true))
        return *end;
    const std::string name = ExtractFileName(archivePath);
    // What the guarded steps are doing, for the cause of an error they raise.
    std::string doing, doingPath;
    const auto step = [&](const char* what, const std::string& path) {
        doing = what;
        doingPath = path;
    };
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
            return cancel(host, missionTooLargeLine(*size, state.missionSizeLimit), {});
        step("extracting the mission", state.workDir + name);
        std::string sevenZipSays;
        const RunOutcome run = Run7Zip(state, extractionArgs(name), &sevenZipSays);
        switch (run.kind) {
        case RunOutcome::Kind::NotStarted:
            return cancel(host, "Error CreateProcess : could not start 7_zip archiving :(",
                          notStartedCause(state));
        case RunOutcome::Kind::NoExitCode:
            return cancel(host, ":( GetExitCodeProcess failure :(",
                          "7-Zip ended without an exit code: it was killed");
        case RunOutcome::Kind::TimedOut:
            // A failure of 7-Zip like a non-zero exit code: the run goes on
            // without a mission and its closing steps remove the folder.
            return fail(host, timeLimitLine(state.sevenZipTimeLimit), {});
        case RunOutcome::Kind::Exited:
            if (run.exitCode != 0)
                return fail(host, exitCodeLine(run.exitCode),
                            "7-Zip could not read the archive" +
                                (sevenZipSays.empty() ? "" : ": " + sevenZipSays));
            // A link named `mission` would have the scan read and write
            // whatever it points to.
            if (!platform::plainFileExists("mission"))
                return {MissionExtraction::Failed, "no mission member in the archive", {}, false};
            // Whatever the listing said: the text is never loaded whole above the limit.
            if (const auto size = platform::fileIdentity("mission");
                size && size->size > state.missionSizeLimit)
                return cancel(host, missionTooLargeLine(size->size, state.missionSizeLimit), {});
            // Exit code 0 after an extraction cut short must not pass: the
            // file must be the member the archive lists.
            // The text is loaded here, summed as it is read, and the run
            // uses it as loaded.
            step("checking the extracted mission", state.workDir + "mission");
            std::optional<FileSum> sum;
            try {
                state.slMission.loadFromFile("mission");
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
                return fail(host, kMissionMismatchLine,
                            "the extracted file is not the member that 7-Zip lists");
            } else if (problem.run.kind == RunOutcome::Kind::TimedOut) {
                // The listing's own time limit, as the extraction's run says it.
                return fail(host, timeLimitLine(state.sevenZipTimeLimit),
                            "the time limit struck while 7-Zip listed the archive to check its mission");
            } else if (problem.run.kind == RunOutcome::Kind::NotStarted) {
                return fail(host, kMissionMismatchLine,
                            "7-Zip could not be started for the check: " + problem.cause);
            } else {
                return fail(host, kMissionMismatchLine, problem.cause);
            }
            state.FMissionExtracted = true;
            return {MissionExtraction::Extracted, {}, {}, false};
        }
    } catch (const platform::Interrupted& e) {
        return cancel(host, std::string(":( Processing ") + e.what() + " :(", {});
    } catch (const std::exception& e) {
        // The archive gone, renamed or locked since it was chosen, a FIFO in
        // its place: the system's own message and the path.
        return cancel(host, ":( Unsolicited error during processing :(",
                      doing.empty() ? std::string(e.what()) : stepCause(e.what(), doing, doingPath));
    } catch (...) {
        return cancel(host, ":( Unsolicited error during processing :(", {});
    }
    return {MissionExtraction::Invalid, "processing cancelled", {}, false};
}

} // namespace zrml
