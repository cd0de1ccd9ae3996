#pragma once
// The version the command-line tool reports (--version and the run header's
// "Version:" line). One place, so that it can follow the program's version
// resource later.

namespace zrml::cli {

inline constexpr const char* kVersion = "2.1.0.61";
inline constexpr const char* kProgramName = "zorvelt-rml-cli";

} // namespace zrml::cli
