/*
 * Hands the shared course in chooseAndRewrite the active entries, with neutralise as the rewrite
 * and whyNotRemovable as the filter.
 */
#include "mission/CheckMods.h"

#include "mission/EntryChoice.h"
#include "mission/RmlScan.h"

namespace zrml {

bool CheckMods(RunState& state, RunHost& host)
{
    // Returning here leaves the dialog items and slRmlLineIndex as they were, since only
    // chooseAndRewrite clears them.
    if (reportEmptyMission(state, host))
        return false;
    const EntryChoice choice{"Required modules list entries:",
                             "No active required module(s) found!",
                             "Neutralized: ",
                             rml::neutralise,
                             rml::whyNotRemovable,
                             "No removable required module(s) found!"};
    return chooseAndRewrite(state, host, rml::activeEntries(state.slMission), choice);
}

} // namespace zrml
