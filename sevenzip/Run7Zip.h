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

// Resolves state.sevenZipExe's program to an absolute path (state.sevenZipPath,
// empty when there is none) in the current directory. The extraction does
// this before it enters the working folder, so that no file there, nor a
// relative PATH entry, is ever taken for 7-Zip.
void Resolve7Zip(RunState& state);

// Stores args.text in state.sevenZipArgs and runs 7-Zip (state.sevenZipExe,
// the quoted executable, as Resolve7Zip resolved it; resolved now when it has
// not been) in the current directory. Exit code 0 alone is success. An empty
// or unresolved sevenZipExe starts nothing. A run longer than
// state.sevenZipTimeLimit seconds is killed (TimedOut).
//
// With reason given, 7-Zip's standard error is caught in a file of the
// current directory and *reason gets its one-line reason (sevenZipReason);
// where 7-Zip's console report is not discarded, the text still goes to this
// program's standard error.
RunOutcome Run7Zip(RunState& state, const SevenZipArgs& args, std::string* reason = nullptr);

// A run that checks an archive: the same program and time limit as Run7Zip,
// standard output into outputFile (when given); state.sevenZipArgs keeps the
// text of the job's own runs.
RunOutcome Run7ZipCheck(const RunState& state, const SevenZipArgs& args, const std::string& outputFile,
                        std::string* reason = nullptr);

// The program that a quoted executable text names: the text inside one pair
// of enclosing double quotes, or the text itself when it has none.
std::string sevenZipProgram(const std::string& exeText);

// The arguments of the two runs. The archive name stands after "--" so that
// a name beginning with '-' or '@' is never read as a switch or a list.
SevenZipArgs extractionArgs(const std::string& archiveName); // ` e -y -- "<name>" mission`
// ` a -- "<name>" mission`; extra switches (UpdateLevel.h) stand before the "--".
SevenZipArgs updateArgs(const std::string& archiveName, const std::vector<std::string>& switches = {});
SevenZipArgs listArgs(const std::string& archiveName);        // ` l -slt -- "<name>"`
SevenZipArgs testMissionArgs(const std::string& archiveName); // ` t -- "<name>" mission`

} // namespace zrml
