#pragma once
// The 7-Zip path's own texts: its failure lines, the exit-code block of
// guesses, and the causes that name what went wrong with 7-Zip. The run's
// texts that every engine shares, and the hint line that follows a failure
// line, are in work/Causes.h.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/RunState.h"
#include "work/Causes.h"

namespace zrml {

inline constexpr const char* kExtractNotStartedLine =
    "Error CreateProcess : could not start 7_zip archiving :(";
inline constexpr const char* kUpdateNotStartedLine =
    "Error CreateProcess : could not start 7-Zip archiving :(";
inline constexpr const char* kNoExitCodeLine = ":( GetExitCodeProcess failure :(";
inline constexpr const char* kNoExitCodeCause = "7-Zip ended without an exit code: it was killed";
// The reason's prefix of a failed 7-Zip run.
inline constexpr const char* kSevenZipFailure = "7-Zip failure: ";

// The extraction's line when 7-Zip ended with 0 but its `mission` is not the
// member its own listing shows (cut short, or no listing at all).
inline constexpr const char* kMissionMismatchLine = ":( 7-Zip's 'mission' is not the archive's member :(";

// An exit code as the log shows it: a signed 32-bit decimal (4294967295 is -1).
std::string exitCodeText(std::uint32_t code);

// "Ooops :( 7-Zip exit code = <code> :("
std::string exitCodeLine(std::uint32_t code);

// "Ooops :( 7-Zip stopped at the time limit of <seconds> s :("
std::string timeLimitLine(int seconds);

// The six lines of the exit-code block: a rule of 60 'v', exitCodeLine, the
// three guesses, a rule of 60 '^'.
std::vector<std::string> exitCodeBlock(std::uint32_t code);

// Why 7-Zip did not start: none was found at start-up (with the start-up's
// cause, state.sevenZipSearchCause), its program is not there, or it is
// there and did not run.
std::string notStartedCause(const RunState& state);

// What to do when the 7-Zip program named is not there.
std::string missingProgramCause(const std::string& program);

// 7-Zip's one-line reason in what it wrote on standard error: the first line
// that is neither a heading ("ERRORS:", "ERROR: <archive>") nor empty, without
// its "ERROR: " prefix; empty when there is none.
std::string sevenZipReason(std::string_view errorText, const std::string& archiveName);

} // namespace zrml
