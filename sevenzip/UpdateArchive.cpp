#include "sevenzip/UpdateArchive.h"

#include "sevenzip/ArchiveCheck.h"
#include "sevenzip/Causes.h"
#include "sevenzip/Run7Zip.h"
#include "sevenzip/SevenZipEngine.h"
#include "work/Backup.h"
#include "work/Causes.h"

namespace zrml {
namespace {

void setReason(std::string* reason, const std::string& text, const std::string& cause = {})
{
    if (reason)
        *reason = withCause(text, cause);
}

// Logs a failure of the update's 7-Zip run and its cause line.
bool runFailed(RunHost& host, const Failure& failure, std::string* reason)
{
    host.addLogLine(failure.line);
    if (!failure.cause.empty())
        logCause(host, failure.cause, nullptr);
    setReason(reason, kSevenZipFailure + failure.line, failure.cause);
    return false;
}

// Why the updated copy must not replace the archive: the fault (the check
// line's text) or a line of its own, and its cause; all empty when it may.
struct CopyFault {
    std::string fault;
    std::string line;
    std::string cause;
};

// A check's 7-Zip run that did not give its answer: the time limit (the line
// the extraction and the update write too) or a start that failed.
CopyFault checkRunFault(const RunState& state, const RunOutcome& run, const std::string& what,
                        const std::string& otherwise)
{
    if (run.kind == RunOutcome::Kind::TimedOut)
        return {{}, timeLimitLine(state.sevenZipTimeLimit), "the time limit struck while 7-Zip " + what};
    if (run.kind == RunOutcome::Kind::NotStarted)
        return {"7-Zip could not be started", {}, notStartedCause(state)};
    return {otherwise, {}, {}};
}

CopyFault updatedCopyFault(const RunState& state, const std::optional<FileSum>& saved)
{
    ListingProblem problem;
    const auto members = listArchive(state, state.mizName, &problem);
    if (!members) {
        CopyFault fault = checkRunFault(state, problem.run, "listed the updated copy", "it cannot be opened");
        if (fault.cause.empty())
            fault.cause = problem.cause;
        return fault;
    }
    if (memberNames(*members) != state.archiveMembers)
        return {"its members differ from the original's", {}, {}};
    if (!saved || !listedMissionMatches(*members, *saved))
        return {"its mission is not the saved text", {}, {}};
    std::string sevenZipSays;
    const RunOutcome test = Run7ZipCheck(state, testMissionArgs(state.mizName), "", &sevenZipSays);
    if (test.kind != RunOutcome::Kind::Exited || test.exitCode != 0) {
        CopyFault fault =
            checkRunFault(state, test, "tested the updated copy", "its mission does not pass 7-Zip's test");
        if (fault.cause.empty() && test.kind == RunOutcome::Kind::Exited)
            fault.cause = "7-Zip's test ended with exit code " + exitCodeText(test.exitCode) +
                          (sevenZipSays.empty() ? "" : ": " + sevenZipSays);
        return fault;
    }
    return {};
}

} // namespace

bool SevenZipEngine::writeCopy(RunState& state, RunHost& host, const std::string&, std::string* reason)
{
    if (!state.FMissionExtracted)
        return false;

    // What the run saved, as its save summed it (or read now, before 7-Zip
    // can touch it, where the text was saved otherwise).
    if (state.missionSavedSum)
        saved_ = FileSum{state.missionSavedSum->crc, state.missionSavedSum->size};
    else
        saved_ = fileSum("mission");
    std::string sevenZipSays;
    const RunOutcome run = Run7Zip(state, updateArgs(state.mizName, state.updateSwitches), &sevenZipSays);
    switch (run.kind) {
    case RunOutcome::Kind::NotStarted:
        return runFailed(host, {kUpdateNotStartedLine, notStartedCause(state)}, reason);
    case RunOutcome::Kind::NoExitCode:
        return runFailed(host, {kNoExitCodeLine, kNoExitCodeCause}, reason);
    case RunOutcome::Kind::TimedOut:
        return runFailed(host, {timeLimitLine(state.sevenZipTimeLimit), {}}, reason);
    case RunOutcome::Kind::Exited:
        if (run.exitCode != 0) {
            for (const std::string& line : exitCodeBlock(run.exitCode))
                host.addLogLine(line);
            const std::string cause =
                "7-Zip could not update the copy" + (sevenZipSays.empty() ? "" : ": " + sevenZipSays);
            logCause(host, cause, nullptr);
            setReason(reason, kSevenZipFailure + exitCodeLine(run.exitCode), cause);
            return false;
        }
        break;
    }
    exitCode_ = run.exitCode;
    return true;
}

bool SevenZipEngine::checkCopy(RunState& state, RunHost& host, const std::string& archivePath,
                               std::string* reason)
{
    // The archive must still be the file the run copied (else someone's
    // newer work would be lost), and the updated copy must be sound.
    if (!ArchiveUnchanged(state, host, archivePath, reason))
        return false;
    const CopyFault fault = updatedCopyFault(state, saved_);
    if (!fault.line.empty()) {
        host.addLogLine(fault.line);
        if (!fault.cause.empty())
            logCause(host, fault.cause, nullptr);
        setReason(reason, "the updated archive failed its check: " + fault.line, fault.cause);
        return false;
    }
    if (!fault.fault.empty()) {
        LogCheckFault(host, fault.fault, fault.cause, reason);
        return false;
    }
    return true;
}

std::vector<std::string> SevenZipEngine::updateErrorLines() const
{
    return exitCodeBlock(exitCode_);
}

bool UpdateArchive(RunState& state, RunHost& host, const std::string& archivePath, std::string* reason)
{
    SevenZipEngine engine;
    return engine.updateArchive(state, host, archivePath, reason);
}

} // namespace zrml
