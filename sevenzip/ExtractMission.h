#pragma once
// The 7-Zip path's extraction: the archive's copy in the working folder
// (work/WorkFolder.h), and 7-Zip's `mission` out of it.
#include <string>

#include "core/RunHost.h"
#include "core/RunState.h"
#include "work/WorkFolder.h"

namespace zrml {

// Makes the working folder afresh beside the archive (state.workDir), copies
// the archive into it, makes it the current directory, sets state.mizName and
// lets 7-Zip extract the copy there. Gives Extracted when 7-Zip ended with 0
// and the file `mission` is there (state.FMissionExtracted is then set),
// Failed after a non-zero exit code or without `mission`, and Invalid when
// the name does not end in .miz (any letter case), the folder could not be
// made, 7-Zip did not start or gave no exit code. Failures are logged. The
// archive itself is only read. archivePath must be a full path: later steps
// use it with the working folder as current directory.
ExtractionResult ExtractMission(RunState& state, RunHost& host, const std::string& archivePath);

} // namespace zrml
