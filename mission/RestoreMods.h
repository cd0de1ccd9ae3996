#pragma once
// The reverse of CheckMods: lists the RML's neutralised entries in the log and
// the selection dialog, turns the entries the user picks back into active
// ones and writes the text back over the file it came from.
#include "core/RunHost.h"
#include "core/RunState.h"

namespace zrml {

// True when at least one entry was restored and the text written to
// state.missionFile. A failing save throws std::runtime_error.
bool RestoreMods(RunState& state, RunHost& host);

} // namespace zrml
