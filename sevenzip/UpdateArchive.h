#pragma once
// The 7-Zip path's update: 7-Zip puts the changed `mission` into the working
// copy, which is checked through 7-Zip; the dated backup beside the archive
// and the replacement of the archive by the working copy follow
// (work/Backup.h).
#include <string>

#include "core/RunHost.h"
#include "core/RunState.h"

namespace zrml {

// Runs with the working folder as current directory, after ExtractMission
// gave "mission". Lets 7-Zip put `mission` into the copy state.mizName, backs
// the archive up as ChangeFileExt(archivePath, ".yyyymmdd_hhmmss") of its
// last-write time (state.backupPath), then replaces state.FLastPath +
// state.mizName with the updated copy.
//
// A backup is never destroyed: a regular file at the dated name that holds
// the archive's bytes already is kept as the backup (read-only or not);
// anything else there (other bytes, a folder, a link, a FIFO) keeps its place
// unopened and the backup takes the first free name of backupName(dated
// name, 1, 2, ...), which the log names in a "Backup file  : '<path>'" line.
// A backup copied while the archive was changed is removed again.
// Gives true when the archive was backed up and replaced; false without a
// line when state.FMissionExtracted is not set, and false after a logged
// failure otherwise. The archive is never changed unless the backup exists.
//
// Before the backup, the archive must still be the file the extraction copied
// (state.archiveIdentity: else kArchiveChangedLine, and whoever changed it
// keeps their work), and the updated copy must open through 7-Zip with the
// original's member names (state.archiveMembers), its `mission` the saved
// file and sound (else ":( Check of the updated archive failed: <why> :(").
// reason, when given, gets why the update failed in a report's words.
// It is SevenZipEngine's update (sevenzip/SevenZipEngine.h).
bool UpdateArchive(RunState& state, RunHost& host, const std::string& archivePath,
                   std::string* reason = nullptr);

} // namespace zrml
