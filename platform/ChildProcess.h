#pragma once
// Starting a console program from one command line and waiting for its end.
// The child inherits the caller's current directory and environment; its
// standard input is the null device (7-Zip asks for a password even with -y
// and must never wait for an answer).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zrml::platform {

struct ChildResult {
    enum class Kind {
        NotStarted, // the program could not be started
        NoExitCode, // it ended without an exit code (on POSIX: killed by a signal)
        Exited,
    };
    Kind kind = Kind::NotStarted;
    std::uint32_t exitCode = 0; // valid for Exited
};

// Where a child's standard output and standard error go: the caller's own
// (the default), or the null device (the desktop program, whose report is
// its log, keeps 7-Zip's console report off the terminal it was started from).
enum class ChildOutput { Inherited, Discarded };
void setChildOutput(ChildOutput output);

// Runs the command line and waits without a time limit. The first token
// names the program: a quoted path, or a bare word up to the first blank; a
// command line that begins with a blank names no program and does not start.
ChildResult runCommandLine(const std::string& commandLine);

// The Windows rules for splitting a command line into arguments: blanks
// separate, double quotes group (a doubled quote inside quotes is one quote),
// 2n backslashes before a quote give n, 2n+1 give n and a literal quote, and
// other backslashes are plain characters. The first token is read by the
// simpler rule for program names: up to the closing quote, or the first blank.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The argument quoted so that splitCommandLine gives it back unchanged.
std::string quoteArgument(std::string_view argument);

} // namespace zrml::platform
