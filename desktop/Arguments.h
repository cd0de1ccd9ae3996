#pragma once
// The desktop programs' one optional argument: an archive to take in after
// start-up as if that one file had been dropped on the window (the file
// manager's "Open with" passes it). The Qt program's application object takes
// Qt's own options out first.
#include <functional>
#include <string>
#include <vector>

namespace zrml::desktop {

struct ProgramArguments {
    std::string archive; // absolute; empty when none was given
    std::string error;   // one line for standard error; empty when the arguments are fine
    std::string answer;  // --help or --version: the text for standard output, status 0
};

inline constexpr int kUsageExitStatus = 2;

// args: what follows the program name. "--" may stand before the file, so that
// a name beginning with "-" can be given; a relative name is made absolute
// against the current folder, as a drop names its file. --help and --version
// (before any file) are answered; version gives the version text for the latter.
ProgramArguments parseProgramArguments(const std::vector<std::string>& args,
                                       const std::function<std::string()>& version = {});

// The arguments without the toolkit's own options and their values
// ("-platform offscreen", "-style=Fusion", "--reverse", ...), which the
// application object takes out itself. The start-up checks what is left
// before it opens the display, so that a wrong call or --help needs none.
std::vector<std::string> withoutToolkitOptions(const std::vector<std::string>& args);

// The --help text.
std::string programHelp();

} // namespace zrml::desktop
