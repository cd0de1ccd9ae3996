#pragma once
// Running the 7-Zip console program as a child process and judging its end.
#include <cstdint>
#include <string>
#include <vector>

#include "core/RunState.h"
#include "platform/ChildProcess.h"

namespace zrml {

using RunOutcome = platform::ChildResult;

// The arguments of one 7-Zip run in their two forms: the text that follows
// the executable on a Windows command line (what state.sevenZipArgs keeps),
// and the same arguments one by one, as POSIX hands them over.
struct SevenZipArgs {
    std::string text; // begins with a blank
    std::vector<std::string> parts;
};

// Stores args.text in state.sevenZipArgs and runs 7-Zip (state.sevenZipExe,
// the quoted executable) in the current directory, waiting without a time
// limit. Exit code 0 alone is success. An empty sevenZipExe starts nothing.
RunOutcome Run7Zip(RunState& state, const SevenZipArgs& args);

// The program that a quoted executable text names: the text inside one pair
// of enclosing double quotes, or the text itself when it has none.
std::string sevenZipProgram(const std::string& exeText);

// The arguments of the two runs. The archive name stands after "--" so that
// a name beginning with '-' or '@' is never read as a switch or a list.
SevenZipArgs extractionArgs(const std::string& archiveName); // ` e -y -- "<name>"`
SevenZipArgs updateArgs(const std::string& archiveName);     // ` a -- "<name>" mission`

// An exit code as the log shows it: a signed 32-bit decimal (4294967295 is -1).
std::string exitCodeText(std::uint32_t code);

// "Ooops :( 7-Zip exit code = <code> :("
std::string exitCodeLine(std::uint32_t code);

} // namespace zrml
