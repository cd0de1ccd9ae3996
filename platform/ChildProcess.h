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
    };
    Kind kind = Kind::NotStarted;
    std::uint32_t exitCode = 0; // valid for Exited
};

// One child run, given both ways: POSIX hands the program its arguments one
// by one (no shell, nothing split again); Windows passes the command line,
// which the child splits itself.
struct ChildCommand {
    std::string program;           // a path, or a bare name looked for on PATH; empty starts nothing
    std::vector<std::string> args; // the arguments after the program
    std::string commandLine;       // the same run as one Windows command line
};

// Runs the command and waits without a time limit. On Windows a command line
// that would not split into exactly program and args does not start.
ChildResult runChild(const ChildCommand& command);

} // namespace zrml::platform
