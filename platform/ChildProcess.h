#pragma once
// Starting a console program and waiting for its end. The child inherits the
// caller's current directory and environment; its standard input is the null
// device (7-Zip asks for a password even with -y and must never wait for an
// answer).
#include <cstdint>
#include <string>
#include <vector>

namespace zrml::platform {

struct ChildResult {
    enum class Kind {
        NotStarted, // the program could not be started
        NoExitCode, // it ended without an exit code (on POSIX: killed by a signal)
        Exited,
        TimedOut, // it had not ended at the time limit and was killed
    };
    Kind kind = Kind::NotStarted;
    std::uint32_t exitCode = 0; // valid for Exited
};

// Where a child's standard output (unless a command names its outputFile)
// and standard error go: the caller's own (the default), or the null device
// (the desktop program, whose report is its log, keeps 7-Zip's console report
// off the terminal it was started from).
enum class ChildOutput { Inherited, Discarded };
void setChildOutput(ChildOutput output);
ChildOutput childOutput();

// One child run, given both ways: POSIX hands the program its arguments one
// by one (no shell, nothing split again); Windows passes the command line,
// which the child splits itself.
struct ChildCommand {
    std::string program; // a path, or a bare name looked for as findProgram does; empty starts nothing
    std::vector<std::string> args; // the arguments after the program
    std::string commandLine;       // the same run as one Windows command line
    int timeLimitSeconds = 0;      // 0 waits without a limit
    std::string outputFile;        // a new file for the child's standard output; empty: the caller's
    // A new file for the child's standard error; empty, or when it cannot be
    // made, as setChildOutput says.
    std::string errorFile;
};

// The program as an absolute path, or empty when there is none. A path with a
// folder is taken against the current directory; a bare name is looked for
// in the program folders (on POSIX the PATH, by default /bin:/usr/bin), never
// in a relative or empty PATH entry, which would name the current directory;
// on Windows in the program's own folder, the system folders and the
// absolute PATH entries, with ".exe" added to a name without extension.
std::string findProgram(const std::string& program);

// Runs the command and waits for its end, at most timeLimitSeconds; then the
// child (on POSIX its whole process group) is killed and waited for. On Windows a command line
// that would not split into exactly program and args does not start.
ChildResult runChild(const ChildCommand& command);

} // namespace zrml::platform
