#include "sevenzip/UpdateArchive.h"

#include <cstdio>
#include <future>
#include <stdexcept>
#include <vector>

#include "platform/FileSystem.h"
#include "sevenzip/ArchiveCheck.h"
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

void setReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}

// A changed archive, not a missing one: that is the update-failure block's case.
bool archiveChanged(const RunState& state, const std::string& archivePath)
{
    const auto now = platform::fileIdentity(archivePath);
    return now && state.archiveIdentity && *now != *state.archiveIdentity;
}

// Why the updated copy must not replace the archive; empty when it may.
std::string updatedCopyFault(const RunState& state, const std::optional<FileSum>& saved)
{
    const auto members = listArchive(state, state.mizName);
    if (!members)
        return "it cannot be opened";
    if (memberNames(*members) != state.archiveMembers)
        return "its members differ from the original's";
    if (!saved || !listedMissionMatches(*members, *saved))
        return "its mission is not the saved text";
    const RunOutcome test = Run7ZipCheck(state, testMissionArgs(state.mizName), "");
    if (test.kind != RunOutcome::Kind::Exited || test.exitCode != 0)
        return "its mission does not pass 7-Zip's test";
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
    const RunOutcome run = Run7Zip(state, updateArgs(state.mizName, state.updateSwitches));
    switch (run.kind) {
    case RunOutcome::Kind::NotStarted:
        host.addLogLine("Error CreateProcess : could not start 7-Zip archiving :(");
        return false;
    case RunOutcome::Kind::NoExitCode:
        host.addLogLine(":( GetExitCodeProcess failure :(");
        return false;
    case RunOutcome::Kind::TimedOut:
        host.addLogLine(timeLimitLine(state.sevenZipTimeLimit));
        setReason(reason, "7-Zip failure: " + timeLimitLine(state.sevenZipTimeLimit));
        return false;
    case RunOutcome::Kind::Exited:
        if (run.exitCode != 0) {
            logExitCodeBlock(host, run.exitCode);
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
    if (const std::string fault = updatedCopyFault(state, saved); !fault.empty()) {
        LogCheckFault(host, fault, reason);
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
    host.addLogLine(":( Check of the updated archive failed: " + fault + " :(");
    setReason(reason, "the updated archive failed its check: " + fault);
}

bool BackupAndReplace(RunState& state, RunHost& host, const std::string& archivePath, std::uint32_t exitCode,
                      std::string* reason)
{
    try {
        const std::string stamp = backupStamp(archivePath);
        if (stamp.empty())
            throw std::runtime_error("The archive's last-write time cannot be read");
        const std::string datedName = ChangeFileExt(archivePath, stamp);

        // Whatever stands at the dated name stays as it is. A regular file
        // holding the archive's bytes already is a true backup and is kept
        // (it may be read-only: an earlier run's copy of a read-only
        // archive); anything else there (another content, the user's own
        // file, a folder, a link, a FIFO) is someone's data, never opened
        // where that could block, and the backup takes the first free
        // variant of the name instead.
        int variant = 0;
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
                throw std::runtime_error("No free backup name");
            state.backupPath = backupName(datedName, variant);
        }

        // The copy is made in the working folder and linked in whole; an
        // edit of the archive meanwhile makes it no copy of either state,
        // and it never stays under a backup name.
        bool made = false;
        if (!kept) {
            try {
                platform::copyFileNew(archivePath, state.backupPath, platform::CopyKind::Kept, state.workDir);
                made = true;
            } catch (const platform::FileError&) {
                if (!archiveChanged(state, archivePath))
                    throw;
            }
        }
        if (archiveChanged(state, archivePath)) {
            if (made) {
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
        platform::moveFileOver(state.mizName, state.FLastPath + state.mizName);
        return true;
    } catch (...) {
        host.addLogLine("Error during archive update :(");
        logExitCodeBlock(host, exitCode);
        return false;
    }
}

} // namespace zrml
