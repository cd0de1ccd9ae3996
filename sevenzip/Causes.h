#pragma once
// The hint line that follows a failure line and names its cause in plain
// words (" - ? No space left on device while writing the backup: '...'"),
// and the causes that several steps give. The failure lines themselves stay
// as they are; the cause also goes into the run's report.
#include <string>
#include <string_view>

#include "core/RunHost.h"
#include "core/RunState.h"

namespace zrml {

// " - ? " followed by the cause.
std::string causeLine(const std::string& cause);

// Logs the cause line and keeps the cause in *kept, when given.
void logCause(RunHost& host, const std::string& cause, std::string* kept);

// A report's reason with the cause after it: "<reason> - ? <cause>", or the
// reason alone when there is no cause.
std::string withCause(const std::string& reason, const std::string& cause);

// "<message> while <doing>: '<path>'", the message being the system's.
std::string stepCause(const std::string& message, const std::string& doing, const std::string& path);

// Why 7-Zip did not start: none was found at start-up (with the start-up's
// cause, state.sevenZipSearchCause), its program is not there, or it is
// there and did not run.
std::string notStartedCause(const RunState& state);

// Why an archive was not taken: "only .miz archives are taken, not '<name>'".
std::string notMizCause(const std::string& fileName);

// What to do when the 7-Zip program named is not there.
std::string missingProgramCause(const std::string& program);

// 7-Zip's one-line reason in what it wrote on standard error: the first line
// that is neither a heading ("ERRORS:", "ERROR: <archive>") nor empty, without
// its "ERROR: " prefix; empty when there is none.
std::string sevenZipReason(std::string_view errorText, const std::string& archiveName);

} // namespace zrml
