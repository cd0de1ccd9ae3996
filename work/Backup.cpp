#include "work/Backup.h"

#include <cstdio>
#include <stdexcept>

#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "text/Paths.h"
#include "work/Causes.h"

namespace zrml {
namespace {

void setReason(std::string* reason, const std::string& text, const std::string& cause = {})
{
    if (reason)
        *reason = withCause(text, cause);
}

} // namespace

LockPause::LockPause(const std::shared_ptr<platform::FileLock>& lock) : lock_(lock.get())
{
    if (lock_)
        lock_->pauseForExclusiveUse();
}

LockPause::~LockPause()
{
    if (!lock_)
        return;
    try {
        lock_->resume();
    } catch (...) {
        // Taken again or not, the run goes on to its end, which lets it go.
    }
}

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

bool ArchiveChanged(const RunState& state, const std::string& archivePath)
{
    const auto now = platform::fileIdentity(archivePath);
    return now && state.archiveIdentity && *now != *state.archiveIdentity;
}

bool ArchiveUnchanged(const RunState& state, RunHost& host, const std::string& archivePath,
                      std::string* reason)
{
    if (!ArchiveChanged(state, archivePath))
        return true;
    host.addLogLine(kArchiveChangedLine);
    setReason(reason, kArchiveChangedReason);
    return false;
}

void LogCheckFault(RunHost& host, const std::string& fault, const std::string& cause, std::string* reason)
{
    const std::string line = checkLine(fault);
    host.addLogLine(line);
    if (!cause.empty())
        logCause(host, cause, nullptr);
    setReason(reason, "the updated archive failed its check: " + line, cause);
}

bool BackupAndReplace(RunState& state, RunHost& host, const std::string& archivePath,
                      const std::vector<std::string>& errorLines, std::string* reason)
{
    // Where the user asked to stop, the archive keeps its bytes and no
    // backup is made.
    platform::throwIfInterrupted();
    StepNote step;
    bool made = false;
    try {
        step("reading the archive's last-write time", archivePath);
        std::string stamp;
        {
            const LockPause exclusive(state.archiveLock);
            stamp = backupStamp(archivePath);
        }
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
        if (!kept) {
            step("writing the backup", state.backupPath);
            try {
                platform::copyFileNew(archivePath, state.backupPath, platform::CopyKind::Kept, state.workDir);
                made = true;
            } catch (const platform::FileError&) {
                if (!ArchiveChanged(state, archivePath))
                    throw;
            }
        }
        if (ArchiveChanged(state, archivePath)) {
            if (made) {
                platform::clearReadOnly(state.backupPath);
                platform::deleteFile(state.backupPath);
            }
            state.backupPath.clear();
            host.addLogLine(kArchiveChangedLine);
            setReason(reason, kArchiveChangedReason);
            return false;
        }
        if (variant != 0)
            host.addLogLine("Backup file  : '" + state.backupPath + "'");
        // The updated copy takes the lock along when it is renamed over the archive.
        if (state.archiveLock)
            state.archiveLock->lockAlso(state.mizName);
        // The last point where a stop leaves the archive as it was: the
        // backup this run made goes again.
        if (platform::interrupted()) {
            if (made) {
                platform::clearReadOnly(state.backupPath);
                platform::deleteFile(state.backupPath);
            }
            state.backupPath.clear();
            platform::throwIfInterrupted();
        }
        step("replacing the archive", state.FLastPath + state.mizName);
        const LockPause exclusive(state.archiveLock);
        platform::moveFileOver(state.mizName, state.FLastPath + state.mizName);
        return true;
    } catch (const platform::Interrupted&) {
        throw; // the run's own closing steps report it
    } catch (...) {
        // The engine's lines (the design's block of guesses); the line after
        // them says what happened.
        const Failure failure = currentFailure(kUpdateErrorLine, &step);
        host.addLogLine(failure.line);
        for (const std::string& line : errorLines)
            host.addLogLine(line);
        if (!failure.cause.empty())
            logCause(host, failure.cause, nullptr);
        setReason(reason, failure.line, failure.cause);
        return false;
    }
}

} // namespace zrml
