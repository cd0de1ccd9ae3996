#pragma once
// What the command-line tool reports about itself (--version, the JSON report
// and the run header's "Version:" line): the file version from its own
// version resource, as the window's About box shows it.
#include <string>

namespace zrml::cli {

inline constexpr const char* kProgramName = "zorvelt-rml-cli";

// The FileVersion of the running executable's version resource, read once;
// "unknown" when it cannot be read.
const std::string& programVersion();

} // namespace zrml::cli
