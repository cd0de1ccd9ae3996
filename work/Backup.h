#pragma once
// The steps both engines end with, once the updated copy state.mizName is in
// the working folder and checked: the dated backup and the replacement of
// the archive, each after the archive was found unchanged; and the checks
// of the archive's identity that come before.
#include <memory>
#include <string>
#include <vector>

#include "core/RunHost.h"
#include "core/RunState.h"
#include "platform/FileLock.h"

namespace zrml {

// Makes the dated backup beside the archive (state.backupPath: the archive's
// path with its extension replaced by backupStamp; a free "_<n>" variant
// where another file stands at that name, which the log names in a
// "Backup file  : '<path>'" line) and renames the updated copy over the
// archive. A backup copied while the archive was changed is removed again.
// A failure logs "Error during archive update :(", then errorLines (the
// engine's own, the 7-Zip path's exit-code block) and the cause line, and
// gives false; the archive is never changed unless the backup exists. The
// user's stop (platform::Interrupted) is looked for before the backup and
// before the rename, and goes on to the caller.
bool BackupAndReplace(RunState& state, RunHost& host, const std::string& archivePath,
                      const std::vector<std::string>& errorLines, std::string* reason);

// Whether the archive is a file other than the one the extraction saw
// (state.archiveIdentity); a missing archive is not a changed one.
bool ArchiveChanged(const RunState& state, const std::string& archivePath);
// Whether the archive is still the file the extraction saw; logs
// kArchiveChangedLine when it is not.
bool ArchiveUnchanged(const RunState& state, RunHost& host, const std::string& archivePath,
                      std::string* reason);
// Logs why the updated copy must not replace the archive (checkLine) and
// its cause line, when there is a cause.
void LogCheckFault(RunHost& host, const std::string& fault, const std::string& cause, std::string* reason);

// The dated backup name itself for variant 0, else the name with "_<variant>".
std::string backupName(const std::string& datedName, int variant);
inline constexpr int kMaxBackupVariant = 999;

// ".yyyymmdd_hhmmss" of the archive's last-write time, at two-second
// resolution; empty when the time cannot be read or lies outside 1980..2107.
std::string backupStamp(const std::string& archivePath);

// Lets the run's lock go for a step that needs the archive to itself
// (Windows' exclusive open and replacement) and takes it again on every way
// out of the step, a throwing one included.
class LockPause {
public:
    explicit LockPause(const std::shared_ptr<platform::FileLock>& lock);
    ~LockPause();
    LockPause(const LockPause&) = delete;
    LockPause& operator=(const LockPause&) = delete;

private:
    platform::FileLock* lock_;
};

} // namespace zrml
