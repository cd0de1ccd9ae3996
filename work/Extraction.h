#pragma once
// What an engine's extraction gives the run.
#include <string>

#include "core/RunHost.h"
#include "work/Causes.h"

namespace zrml {

// The three ends of an extraction.
enum class MissionExtraction {
    Invalid,   // nothing to go on: the run is cancelled
    Failed,    // the archive was read but gave no `mission`: the run goes on with an empty text
    Extracted, // `mission` is in the run (in the working folder or in memory)
};

// The extraction's result as the run's state keeps it: "invalid", "" or "mission".
std::string missionFileText(MissionExtraction extraction);

struct ExtractionResult {
    MissionExtraction extraction = MissionExtraction::Invalid;
    std::string reason; // why it is not Extracted, in a report's words (with the cause); empty when it is
    // The cause in plain words, when one is known. The extraction logs its
    // cause line after its own failure line; where it writes no line (not a
    // .miz, a working folder the file system refused), causeLogged is false
    // and the run logs the cause after its "Processing cancelled" line.
    std::string cause;
    bool causeLogged = false;

    std::string missionFile() const { return missionFileText(extraction); }
};

// Logs the failure line and its cause line (when there is a cause) and
// gives the end that cancels the run, with both as its reason.
ExtractionResult cancelExtraction(RunHost& host, const Failure& failure);

// The same for a run that goes on without a mission; the reason is
// reasonPrefix, the line and the cause.
ExtractionResult failExtraction(RunHost& host, const Failure& failure, const std::string& reasonPrefix);

} // namespace zrml
