/*
 * Maps an extraction's end to the text the run's state keeps, and ends an extraction that gave no
 * mission by logging the failure and returning the same words as the reason.
 */
#include "work/Extraction.h"

namespace zrml {

std::string missionFileText(MissionExtraction extraction)
{
    switch (extraction) {
    case MissionExtraction::Invalid:
        return "invalid";
    case MissionExtraction::Failed:
        return "";
    case MissionExtraction::Extracted:
        break;
    }
    return "mission";
}

namespace {

ExtractionResult logged(RunHost& host, MissionExtraction end, const Failure& failure,
                        const std::string& prefix)
{
    host.addLogLine(failure.line);
    if (!failure.cause.empty())
        logCause(host, failure.cause, nullptr);
    // The flag is true even when the cause is empty: the failure line is out, and nothing is left
    // for the run to log.
    return {end, withCause(prefix + failure.line, failure.cause), failure.cause, true};
}

} // namespace

ExtractionResult cancelExtraction(RunHost& host, const Failure& failure)
{
    return logged(host, MissionExtraction::Invalid, failure, "processing cancelled: ");
}

ExtractionResult failExtraction(RunHost& host, const Failure& failure, const std::string& reasonPrefix)
{
    return logged(host, MissionExtraction::Failed, failure, reasonPrefix);
}

} // namespace zrml
