/*
 * Builds the texts of failures and turns a caught exception into a line and its cause. The marker
 * " - ? " is written in causeLine alone, so the log and a report's reason show a cause alike. A
 * guarded block keeps a StepNote up to date, and its catch block passes that note to
 * currentFailure.
 */
#include "work/Causes.h"

#include <exception>

#include "platform/Interrupt.h"

namespace zrml {

std::string causeLine(const std::string& cause)
{
    return " - ? " + cause;
}

void logCause(RunHost& host, const std::string& cause, std::string* kept)
{
    host.addLogLine(causeLine(cause));
    if (kept)
        *kept = cause;
}

std::string withCause(const std::string& reason, const std::string& cause)
{
    return cause.empty() ? reason : reason + causeLine(cause);
}

std::string stepCause(const std::string& message, const std::string& doing, const std::string& path)
{
    return message + " while " + doing + ": '" + path + "'";
}

std::string notMizCause(const std::string& fileName)
{
    return "only .miz archives are taken, not '" + fileName + "'";
}

std::string missionTooLargeLine(std::uint64_t size, std::uint64_t limit)
{
    return ":( The 'mission' member is " + std::to_string(size) + " bytes, more than the limit of " +
           std::to_string(limit) + " bytes: it is not extracted :(";
}

std::string checkLine(const std::string& fault)
{
    return ":( Check of the updated archive failed: " + fault + " :(";
}

std::string interruptedLine(const std::string& signalName)
{
    return ":( Processing " + signalName + " :(";
}

std::string stoppedLine(const std::string& what)
{
    return ":( Processing stopped: " + what + " :(";
}

std::string foreignWorkFolderLine(const std::string& folderName)
{
    return ":( '" + folderName +
           "' beside the archive is no working folder of this program: it stays as it is :(";
}

std::string StepNote::causeOf(const std::exception& e) const
{
    // With no step noted there is nothing to name; a WholeCause already holds its path, which
    // stepCause would repeat.
    if (doing_.empty() || dynamic_cast<const WholeCause*>(&e))
        return e.what();
    return stepCause(e.what(), doing_, path_);
}

Failure currentFailure(const char* line, const StepNote* step, StopLine stop)
{
    try {
        // Rethrows the exception in flight to sort it by type; with none in flight this ends the
        // program. Interrupted is itself a std::exception, so its handler must stand first.
        throw;
    } catch (const platform::Interrupted& e) {
        if (stop == StopLine::Own)
            return {interruptedLine(e.what()), {}};
        return {line, step ? step->causeOf(e) : std::string(e.what())};
    } catch (const std::exception& e) {
        return {line, step ? step->causeOf(e) : std::string(e.what())};
    } catch (...) {
        // Such an error carries no message to read.
        return {line, {}};
    }
}

} // namespace zrml
