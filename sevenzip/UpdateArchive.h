#pragma once
// Putting the changed `mission` into the working copy, the dated backup
// beside the archive, and the replacement of the archive by the working copy.
#include <string>

#include "core/RunHost.h"
#include "core/RunState.h"

namespace zrml {

// Runs with the working folder as current directory, after ExtractMission
// gave "mission". Lets 7-Zip put `mission` into the copy state.mizName, backs
// the archive up as ChangeFileExt(archivePath, ".yyyymmdd_hhmmss") of its
// last-write time (state.backupPath; a writable backup of that name is
// replaced, a read-only one stops the update with two log lines and an error
// box), then replaces state.FLastPath + state.mizName with the updated copy.
// Gives true when the archive was backed up and replaced; false without a
// line when state.FMissionExtracted is not set, and false after a logged
// failure otherwise. The archive is never changed unless the backup exists.
bool UpdateArchive(RunState& state, RunHost& host, const std::string& archivePath);

// ".yyyymmdd_hhmmss" of the archive's last-write time, at two-second
// resolution; empty when the time cannot be read or lies outside 1980..2107.
std::string backupStamp(const std::string& archivePath);

} // namespace zrml
