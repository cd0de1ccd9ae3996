#pragma once
// The run's own texts, whichever engine reads and writes the archive: the
// failure lines both engines and the run write, the hint line that follows
// a failure line and names its cause in plain words (" - ? No space left on
// device while writing the backup: '...'"), and the one way a caught error
// becomes a failure line and its cause. The cause also goes into the run's
// report. 7-Zip's own texts are in sevenzip/Causes.h, the built-in engine's
// in builtin/BuiltInEngine.h.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/RunHost.h"

namespace zrml {

// " - ? " followed by the cause.
std::string causeLine(const std::string& cause);

// Logs the cause line and keeps the cause in *kept, when given.
void logCause(RunHost& host, const std::string& cause, std::string* kept);

// A report's reason with the cause after it: "<reason> - ? <cause>", or the
// reason alone when there is no cause.
std::string withCause(const std::string& reason, const std::string& cause);

// "<message> while <doing>: '<path>'", the message being the system's.
std::string stepCause(const std::string& message, const std::string& doing, const std::string& path);

// Why an archive was not taken: "only .miz archives are taken, not '<name>'".
std::string notMizCause(const std::string& fileName);

// The extraction's line when the archive lists a `mission` larger than
// RunState::missionSizeLimit; the run is then cancelled before extracting it.
std::string missionTooLargeLine(std::uint64_t size, std::uint64_t limit);

// ":( Check of the updated archive failed: <fault> :("
std::string checkLine(const std::string& fault);

// ":( Processing <signal> :(": the line of a run that the user stopped.
std::string interruptedLine(const std::string& signalName);

// ":( Processing stopped: <what> :(": the line of a run that an error ended
// after its extraction.
std::string stoppedLine(const std::string& what);

// The line of a numbered working folder's name taken by a folder that this
// program did not make.
std::string foreignWorkFolderLine(const std::string& folderName);

inline constexpr const char* kCancelledLine = ":( Processing cancelled :(";
inline constexpr const char* kUnsolicitedErrorLine = ":( Unsolicited error during processing :(";
inline constexpr const char* kWorkFolderFailureLine = "Error: Working directory creation failure";
inline constexpr const char* kUpdateErrorLine = "Error during archive update :(";
inline constexpr const char* kArchiveChangedLine =
    ":( The .miz archive was changed during processing: it stays as it is :(";
inline constexpr const char* kArchiveChangedReason = "the archive was changed during the run";

// An error whose message is the whole cause, path included.
class WholeCause : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a guarded block is doing, for the cause of an error it raises.
class StepNote {
public:
    void operator()(const char* doing, const std::string& path)
    {
        doing_ = doing;
        path_ = path;
    }
    // The error's cause: its message with what was being done and where,
    // or the message alone before the first step (and for a WholeCause).
    std::string causeOf(const std::exception& e) const;

private:
    std::string doing_;
    std::string path_;
};

// A failure line and its cause (empty when none is known).
struct Failure {
    std::string line;
    std::string cause;
};

// Whether an Interrupted counts as the user's stop or as any other error.
enum class StopLine { Own, AsError };

// The error being handled (call it in a catch block only) as a failure:
// line with the error's cause (step's note, when given); the user's stop
// gives interruptedLine without a cause unless stop is AsError; an error
// that is no std::exception gives line without a cause.
Failure currentFailure(const char* line, const StepNote* step = nullptr, StopLine stop = StopLine::Own);

} // namespace zrml
