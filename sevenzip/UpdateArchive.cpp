#include "sevenzip/UpdateArchive.h"

#include <cstdio>
#include <future>
#include <stdexcept>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "sevenzip/ArchiveCheck.h"
#include "sevenzip/Causes.h"
#include "sevenzip/Run7Zip.h"
#include "text/Paths.h"

namespace zrml {
namespace {

void logExitCodeBlock(RunHost& host, std::uint32_t code)
{
    host.addLogLine(std::string(60, 'v'));
    host.addLogLine(exitCodeLine(code));
    host.addLogLine(" - ? .miz archive open in 7-Zip");
    host.addLogLine(" - ? readonly .miz archive");
    host.addLogLine(" - ? locked files");
    host.addLogLine(std::string(60, '^'));
}

// An error whose message is the whole cause, path included.
class WholeCause : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void setReason(std::string* reason, const std::string& text, const std::string& cause = {})
{
    if (reason)
        *reason = withCause(text, cause);
}

// A changed archive, not a missing one: that is the update-failure block's case.
bool archiveChanged(const RunState& state, const std::string& archivePath)
{
    const auto now = platform::fileIdentity(archivePath);
    return now && state.archiveIdentity && *now != *state.archiveIdentity;
}

// Why the updated copy must not replace the archive: the failure line and
// its cause; an empty line when it may.
struct CopyFault {
    std::string line;
    std::string cause;
};

std::string checkLine(const std::string& fault)
{
    return ":( Check of the updated archive failed: " + fault + " :(";
}

// A check's 7-Zip run that did not give its answer: the time limit (the line
// the extraction and the update write too) or a start that failed.
CopyFault checkRunFault(const RunState& state, const RunOutcome& run, const std::string& what,
                        const std::string& otherwise)
{
    if (run.kind == RunOutcome::Kind::TimedOut)
        return {timeLimitLine(state.sevenZipTimeLimit), "the time limit struck while 7-Zip " + what};
    if (run.kind == RunOutcome::Kind::NotStarted)
        return {checkLine("7-Zip could not be started"), notStartedCause(state)};
    return {checkLine(otherwise), {}};
}

CopyFault updatedCopyFault(const RunState& state, const std::optional<FileSum>& saved)
{
    ListingProblem problem;
    const auto members = listArchive(state, state.mizName, &problem);
    if (!members) {
        CopyFault fault = checkRunFault(state, problem.run, "listed the updated copy", "it cannot be opened");
        if (fault.cause.empty())
            fault.cause = problem.cause;
        return fault;
    }
    if (memberNames(*members) != state.archiveMembers)
        return {checkLine("its members differ from the original's"), {}};
    if (!saved || !listedMissionMatches(*members, *saved))
        return {checkLine("its mission is not the saved text"), {}};
    std::string sevenZipSays;
    const RunOutcome test = Run7ZipCheck(state, testMissionArgs(state.mizName), "", &sevenZipSays);
    if (test.kind != RunOutcome::Kind::Exited || test.exitCode != 0) {
        CopyFault fault =
            checkRunFault(state, test, "tested the updated copy", "its mission does not pass 7-Zip's test");
        if (fault.cause.empty() && test.kind == RunOutcome::Kind::Exited)
            fault.cause = "7-Zip's test ended with exit code " + exitCodeText(test.exitCode) +
                          (sevenZipSays.empty() ? "" : ": " + sevenZipSays);
        return fault;
    }
    return {};
}

} // namespace

std::string backupName(const std::string& datedName, int variant)
{
    return variant == 0 ? datedName : datedName + "_" + std::to_string(variant);
}

std::string backupStamp(const std::string& archivePath)
{
    const auto t = platform::lastWriteTimeDos(archivePath);
    if (!t)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, ".%04d%02d%02d_%02d%02d%02d", t->year, t->month, t->day, t->hour,
                  t->minute, t->second);
    return text;
}

bool UpdateArchive(RunState& state, RunHost& host, const std::string& archivePath, std::string* reason)
{
    if (!state.FMissionExtracted)
        return false;

    // What the run saved, as its save summed it (or read now, before 7-Zip
    // can touch it, where the text was saved otherwise).
    std::optional<FileSum> saved;
    if (state.missionSavedSum)
        saved = FileSum{state.missionSavedSum->crc, state.missionSavedSum->size};
    else
        saved = fileSum("mission");
    std::string sevenZipSays;
    const RunOutcome run = Run7Zip(state, updateArgs(state.mizName, state.updateSwitches), &sevenZipSays);
    switch (run.kind) {
    case RunOutcome::Kind::NotStarted: {
        const std::string line = "Error CreateProcess : could not start 7-Zip archiving :(";
        host.addLogLine(line);
        const std::string cause = notStartedCause(state);
        logCause(host, cause, nullptr);
        setReason(reason, "7-Zip failure: " + line, cause);
        return false;
    }
    case RunOutcome::Kind::NoExitCode: {
        const std::string line = ":( GetExitCodeProcess failure :(";
        host.addLogLine(line);
        const std::string cause = "7-Zip ended without an exit code: it was killed";
        logCause(host, cause, nullptr);
        setReason(reason, "7-Zip failure: " + line, cause);
        return false;
    }
    case RunOutcome::Kind::TimedOut:
        host.addLogLine(timeLimitLine(state.sevenZipTimeLimit));
        setReason(reason, "7-Zip failure: " + timeLimitLine(state.sevenZipTimeLimit));
        return false;
    case RunOutcome::Kind::Exited:
        if (run.exitCode != 0) {
            logExitCodeBlock(host, run.exitCode);
            const std::string cause =
                "7-Zip could not update the copy" + (sevenZipSays.empty() ? "" : ": " + sevenZipSays);
            logCause(host, cause, nullptr);
            setReason(reason, "7-Zip failure: " + exitCodeLine(run.exitCode), cause);
            return false;
        }
        break;
    }
    // The updated copy goes to disk while it is checked and the backup made,
    // so that its sync before it replaces the archive is short.
    const std::string updated = state.mizName;
    auto flushing = std::async(std::launch::async, [updated] { platform::flushFile(updated); });

    // The archive must still be the file the run copied (else someone's
    // newer work would be lost), and the updated copy must be sound.
    if (!ArchiveUnchanged(state, host, archivePath, reason))
        return false;
    if (const CopyFault fault = updatedCopyFault(state, saved); !fault.line.empty()) {
        host.addLogLine(fault.line);
        if (!fault.cause.empty())
            logCause(host, fault.cause, nullptr);
        setReason(reason, "the updated archive failed its check: " + fault.line, fault.cause);
        return false;
    }
    return BackupAndReplace(state, host, archivePath, run.exitCode, reason);
}

bool ArchiveUnchanged(const RunState& state, RunHost& host, const std::string& archivePath,
                      std::string* reason)
{
    if (!archiveChanged(state, archivePath))
        return true;
    host.addLogLine(kArchiveChangedLine);
    setReason(reason, "the archive was changed during the run");
    return false;
}

void LogCheckFault(RunHost& host, const std::string& fault, std::string* reason)
{
    const std::string line = ":( Check of the updated archive failed: " + fault + " :(";
    host.addLogLine(line);
    setReason(reason, "the updated archive failed its check: " + line);
}

bool BackupAndReplace(RunState& state, RunHost& host, const std::string& archivePath, std::uint32_t exitCode,
                      std::string* reason)
{

    // What the guarded steps are doing, for the cause of an error they raise.
    std::string doing, doingPath;
    const auto step = [&](const char* what, const std::string& path) {
        doing = what;
        doingPath = path;
    };
    // Windows' exclusive open and replacement would meet the run's own lock.
    const auto pauseLock = [&] {
        if (state.archiveLock)
            state.archiveLock->pauseForExclusiveUse();
    };
    const auto resumeLock = [&] {
        if (state.archiveLock)
            state.archiveLock->resume();
    };
    try {
        step("reading the archive's last-write time", archivePath);
        pauseLock();
        const std::string stamp = backupStamp(archivePath);
        resumeLock();
        if (stamp.empty())
            throw WholeCause(platform::fileExists(archivePath)
                                 ? "the archive's last-write time cannot be read: another program holds it "
                                   "open, or the time lies outside 1980-2107: '" +
                                       archivePath + "'"
                                 : "the archive is gone: '" + archivePath + "'");
        const std::string datedName = ChangeFileExt(archivePath, stamp);

        // Whatever stands at the dated name stays as it is. A regular file
        // holding the archive's bytes already is a true backup and is kept
        // (it may be read-only: an earlier run's copy of a read-only
        // archive); anything else there (another content, the user's own
        // file, a folder, a link, a FIFO) is someone's data, never opened
        // where that could block, and the backup takes the first free
        // variant of the name instead.
        int variant = 0;
        step("looking for a free backup name", datedName);
        state.backupPath = datedName;
        bool kept = false;
        while (true) {
            const platform::EntryKind at = platform::entryKind(state.backupPath);
            if (at == platform::EntryKind::None)
                break;
            if (at == platform::EntryKind::RegularFile &&
                platform::holdsSameBytes(state.backupPath, archivePath)) {
                kept = true;
                break;
            }
            if (++variant > kMaxBackupVariant)
                throw std::runtime_error("Every name up to _" + std::to_string(kMaxBackupVariant) +
                                         " is taken");
            state.backupPath = backupName(datedName, variant);
        }

        // The copy is made in the working folder and linked in whole; an
        // edit of the archive meanwhile makes it no copy of either state,
        // and it never stays under a backup name.
        bool made = false, linked = false;
        if (!kept) {
            step("writing the backup", state.backupPath);
            try {
                // The archive's own file survives the rename untouched: a
                // second name for it is the backup at no cost, where links
                // are allowed; a copy elsewhere.
                linked = platform::linkFileNew(archivePath, state.backupPath);
                if (!linked)
                    platform::copyFileNew(archivePath, state.backupPath, platform::CopyKind::Kept,
                                          state.workDir);
                made = true;
            } catch (const platform::FileError&) {
                if (!archiveChanged(state, archivePath))
                    throw;
            }
        }
        if (archiveChanged(state, archivePath)) {
            if (made) {
                // A second name shares the archive's rights: they stay.
                if (!linked)
                    platform::clearReadOnly(state.backupPath);
                platform::deleteFile(state.backupPath);
            }
            state.backupPath.clear();
            host.addLogLine(kArchiveChangedLine);
            setReason(reason, "the archive was changed during the run");
            return false;
        }
        if (variant != 0)
            host.addLogLine("Backup file  : '" + state.backupPath + "'");
        // The updated copy takes the lock along when it is renamed over the archive.
        if (state.archiveLock)
            state.archiveLock->lockAlso(state.mizName);
        step("replacing the archive", state.FLastPath + state.mizName);
        pauseLock();
        platform::moveFileOver(state.mizName, state.FLastPath + state.mizName);
        resumeLock();
        return true;
    } catch (const platform::Interrupted&) {
        throw; // the run's own closing steps report it
    } catch (const std::exception& e) {
        // The design's block guesses; the line after it says what happened.
        host.addLogLine("Error during archive update :(");
        logExitCodeBlock(host, exitCode);
        const std::string cause = dynamic_cast<const WholeCause*>(&e) ? std::string(e.what())
                                                                      : stepCause(e.what(), doing, doingPath);
        logCause(host, cause, nullptr);
        setReason(reason, "Error during archive update :(", cause);
        return false;
    } catch (...) {
        host.addLogLine("Error during archive update :(");
        logExitCodeBlock(host, exitCode);
        setReason(reason, "Error during archive update :(");
        return false;
    }
}

} // namespace zrml
