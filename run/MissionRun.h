#pragma once
// The processing run: one archive from extraction through the header block,
// the scan and the selection dialog to the archive update and the removal of
// the working folder. The window, the command-line tool and the tests all
// drive this same code through their RunHost.
#include <functional>
#include <memory>
#include <string>

#include "core/RunHost.h"
#include "core/RunState.h"
#include "mission/CheckMods.h"
#include "run/RunResult.h"
#include "work/Engine.h"

namespace zrml {

// The run's line when another run of this program holds the archive.
inline constexpr const char* kArchiveBusyLine =
    ":( The .miz archive is being processed by another run: it stays as it is :(";

// The Clear command: empties the mission text, the log, the entry indices,
// the dialog's items and the remembered backup path, in this order.
void ClearAll(RunState& state, RunHost& host);

// The step between the load and the update: true when it changed and wrote
// the mission text. The window's run uses CheckMods.
using ScanStep = std::function<bool(RunState&, RunHost&)>;

// The engine that state.archiveEngine names.
std::unique_ptr<Engine> makeEngine(ArchiveEngine which);

// Runs the whole job on one archive through engine. The caller has set
// state.mizPath and state.FLastPath (the archive's folder). Does nothing and
// gives Busy when a run is already active.
RunResult ProcessMission(RunState& state, RunHost& host, const std::string& archivePath, Engine& engine,
                         const ScanStep& scan = CheckMods);
// The same through the engine that state.archiveEngine names.
RunResult ProcessMission(RunState& state, RunHost& host, const std::string& archivePath,
                         const ScanStep& scan = CheckMods);

// The header block's first line, and the run's fixed log texts.
inline const std::string kRule67 = "//" + std::string(65, '-');

} // namespace zrml
