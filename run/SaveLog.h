#pragma once
// The Save log command, the same for every window: the log goes beside the
// archive last chosen or dropped, under its name with the extension ".log".
#include <functional>
#include <string>
#include <vector>

#include "core/RunHost.h"
#include "core/RunState.h"

namespace zrml {

// Logs "Log saved to '<file>'." and an empty line, makes the last line the
// current one, writes every line of the log (those two included) to the file,
// each followed by CR LF, and shows the message. logLines gives the log as it
// is at the time of writing. Throws std::runtime_error naming the file when it
// cannot be written; the two lines are in the log by then, and no message is
// shown.
void SaveLog(const RunState& state, RunHost& host, const std::function<std::vector<std::string>()>& logLines);

// Writes the lines, each followed by CR LF, replacing the file; the error
// names the file.
void writeLogFile(const std::string& fileName, const std::vector<std::string>& lines);

} // namespace zrml
