#pragma once
// Ending the tool early on the user's word: SIGINT, SIGTERM and SIGHUP on
// POSIX; Ctrl+C, Ctrl+Break and closing the console on Windows. The signal
// only marks the request and ends the children the tool started (each 7-Zip
// with whatever it started; a batch's child runs are asked to stop the same
// way, so that they clean up too). The work in progress then unwinds through
// its own closing steps: a 7-Zip run and a file copy that meet the mark throw
// Interrupted, and each run removes its working folder and hidden copies.
// Without watchForInterrupts (the desktop programs) nothing is ever marked.
#include <stdexcept>
#include <string>

namespace zrml::platform {

// Thrown by the steps that see the mark; what() names the signal.
class Interrupted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Takes the signals over for the rest of the process. Call once, first thing
// in main, before any thread starts (on POSIX the signals are blocked in
// every thread and taken by a thread of their own).
void watchForInterrupts();

// The signal that asked the tool to stop (its POSIX number: SIGINT for
// Ctrl+C and Ctrl+Break, SIGHUP for a closed console), or 0.
int interruptSignal();
inline bool interrupted()
{
    return interruptSignal() != 0;
}
// "SIGINT", "SIGTERM", "SIGHUP"; empty when none came.
std::string interruptName();
// The exit status of a process ended by the signal: 128 + its number.
int interruptExitStatus();
// Throws Interrupted when the mark is set.
void throwIfInterrupted();

// Marks the request as a signal would (tests, and the Windows console
// handler). Ends the registered children.
void requestInterrupt(int signal);
// Clears the mark again: for tests, which run many cases in one process.
void clearInterrupt();

// A child of this process to be ended on the mark, for the time the object
// lives: a 7-Zip (with everything it started) or a child run of the tool,
// which is asked to stop and then cleans up itself. Where the mark is set
// already, the child is ended at once. On Windows the handle is the 7-Zip's
// job object or the child run's process.
class InterruptibleChild {
public:
    enum class Kind { SevenZip, ChildRun };
#ifdef _WIN32
    InterruptibleChild(void* handle, Kind kind);
#else
    InterruptibleChild(int pid, Kind kind);
#endif
    ~InterruptibleChild();
    InterruptibleChild(const InterruptibleChild&) = delete;
    InterruptibleChild& operator=(const InterruptibleChild&) = delete;

private:
    unsigned long id_;
};

} // namespace zrml::platform
