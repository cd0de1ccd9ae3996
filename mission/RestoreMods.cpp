/*
 * Runs the shared course in chooseAndRewrite over the neutralised entries, with restore as the
 * rewrite.
 */
#include "mission/RestoreMods.h"

#include "mission/EntryChoice.h"
#include "mission/RmlScan.h"

namespace zrml {

bool RestoreMods(RunState& state, RunHost& host)
{
    if (reportEmptyMission(state, host))
        return false;
    // No whyKept is needed: isNeutralisedEntry already passes over lines whose restored form
    // whyNotRemovable would object to.
    const EntryChoice choice{"Neutralized required modules list entries:",
                             "No neutralized required module(s) found!",
                             "Restored: ",
                             rml::restore,
                             nullptr,
                             {}};
    return chooseAndRewrite(state, host, rml::neutralisedEntries(state.slMission), choice);
}

} // namespace zrml
