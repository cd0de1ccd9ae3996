#pragma once
// The working folder `tmp-rml-7z` beside the archive, and the extraction of
// the archive's copy there.
#include <string>

#include "core/RunHost.h"
#include "core/RunState.h"

namespace zrml {

inline constexpr const char* kWorkDirName = "tmp-rml-7z";

// Makes the working folder afresh beside the archive (state.workDir), copies
// the archive into it, makes it the current directory, sets state.mizName and
// lets 7-Zip extract the copy there. Gives "mission" when 7-Zip ended with 0
// and the file `mission` is there (state.FMissionExtracted is then set), ""
// after a non-zero exit code or without `mission`, and "invalid" when the
// name does not end in .miz (any letter case), the folder could not be made,
// 7-Zip did not start or gave no exit code. Failures are logged. The archive
// itself is only read. archivePath must be a full path: later steps use it
// with the working folder as current directory.
std::string ExtractMission(RunState& state, RunHost& host, const std::string& archivePath);

} // namespace zrml
