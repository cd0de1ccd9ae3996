#pragma once
// The required-modules scan of one processing run: lists the RML's active
// entries in the log and the selection dialog, neutralises the entries the
// user picks and writes the text back over the file it came from.
#include "core/RunHost.h"
#include "core/RunState.h"

namespace zrml {

// True when at least one entry was neutralised and the text written to
// state.missionFile. A failing save throws std::runtime_error; the lines
// already rewritten in state.slMission stay rewritten.
bool CheckMods(RunState& state, RunHost& host);

} // namespace zrml
