#pragma once
// The built-in archive engine: the run's extraction and update without
// 7-Zip. It reads the archive once, inflates `mission` straight into the
// run's text, and writes the updated copy from the new text, deflated on all
// cores, and the other members' stored bytes as they are; the backup and the
// replacement of the archive are the 7-Zip path's own.
#include <string>

#include "core/RunHost.h"
#include "core/RunState.h"
#include "sevenzip/ExtractMission.h"

namespace zrml {

// ExtractMission's counterpart: the same working folder and checks of the
// name, then the root `mission` read from the archive itself into
// state.slMission (state.missionInMemory): whole, or through
// state.scanWindow only the lines the scan reads. Failed, with a line, when the
// archive or its `mission` cannot be read (damaged, encrypted, packed with
// another method than deflate); Failed without one when there is no
// `mission`, as 7-Zip's extraction gives.
ExtractionResult ExtractMissionBuiltIn(RunState& state, RunHost& host, const std::string& archivePath);

// The mission of the archive itself read into state.slMission, with no
// working folder and no copy (the reading commands): the same results and
// lines as ExtractMissionBuiltIn after its folder. Through state.scanWindow
// only the table's lines are held; toEnd false stops the reading once the
// table has ended (slMission then counts only the lines up to there, and the
// CRC of the rest is not checked).
ExtractionResult ReadMissionBuiltIn(RunState& state, RunHost& host, const std::string& archivePath,
                                    bool toEnd);

// UpdateArchive's counterpart: writes the updated copy state.mizName into
// the working folder, checks it (the directory read back, the new member's
// CRC and sizes those deflated, every other member as it was), then backs
// the archive up and replaces it as UpdateArchive does.
bool UpdateArchiveBuiltIn(RunState& state, RunHost& host, const std::string& archivePath,
                          std::string* reason = nullptr);

// The lines of the failures only this engine has.
inline constexpr const char* kUnreadableArchivePrefix = ":( The archive cannot be read: ";
inline constexpr const char* kUnreadableMissionPrefix = ":( The archive's 'mission' cannot be read: ";
inline constexpr const char* kUnwrittenCopyPrefix = ":( The updated archive cannot be written: ";

} // namespace zrml
