#pragma once
// The desktop programs' one optional argument: an archive to take in after
// start-up as if that one file had been dropped on the window (the file
// manager's "Open with" passes it). The Qt program's application object takes
// Qt's own options out first.
#include <string>
#include <vector>

namespace zrml::desktop {

struct ProgramArguments {
    std::string archive; // absolute; empty when none was given
    std::string error;   // one line for standard error; empty when the arguments are fine
};

inline constexpr int kUsageExitStatus = 2;

// args: what follows the program name. "--" may stand before the file, so that
// a name beginning with "-" can be given; a relative name is made absolute
// against the current folder, as a drop names its file.
ProgramArguments parseProgramArguments(const std::vector<std::string>& args);

} // namespace zrml::desktop
