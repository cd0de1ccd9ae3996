#pragma once
// Running the 7-Zip console program as a child process and judging its end.
#include <cstdint>
#include <string>

#include "core/RunState.h"
#include "platform/ChildProcess.h"

namespace zrml {

using RunOutcome = platform::ChildResult;

// Stores args in state.sevenZipArgs (they begin with a blank) and runs the
// command line sevenZipExe + sevenZipArgs in the current directory, waiting
// without a time limit. Exit code 0 alone is success. An empty sevenZipExe
// makes the line begin with the blank: nothing starts.
RunOutcome Run7Zip(RunState& state, const std::string& args);

// The argument texts of the two runs. The archive name stands after "--" so
// that a name beginning with '-' or '@' is never read as a switch or a list.
std::string extractionArgs(const std::string& archiveName); // ` e -y -- "<name>"`
std::string updateArgs(const std::string& archiveName);     // ` a -- "<name>" mission`

// An exit code as the log shows it: a signed 32-bit decimal (4294967295 is -1).
std::string exitCodeText(std::uint32_t code);

// "Ooops :( 7-Zip exit code = <code> :("
std::string exitCodeLine(std::uint32_t code);

} // namespace zrml
