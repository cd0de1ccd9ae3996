#include "sevenzip/Causes.h"

#include "platform/FileSystem.h"
#include "sevenzip/Run7Zip.h"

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

std::string missingProgramCause(const std::string& program)
{
#ifdef _WIN32
    return "'" + program + "' is not there: install 7-Zip, or name a 7z.exe with zorvelt-rml-cli --7z";
#else
    return "'" + program + "' is not there: install the 7zip package";
#endif
}

std::string notStartedCause(const RunState& state)
{
    if (state.sevenZipExe.empty())
        return state.sevenZipSearchCause.empty() ? "no 7-Zip program is named"
                                                 : "no 7-Zip at start-up: " + state.sevenZipSearchCause;
    const std::string program =
        state.sevenZipPath.empty() ? sevenZipProgram(state.sevenZipExe) : state.sevenZipPath;
    if (state.sevenZipPath.empty() || !platform::fileExists(program))
        return missingProgramCause(program);
    return "'" + program + "' could not be started: not a program, or not allowed to run";
}

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

} // namespace

std::string sevenZipReason(std::string_view errorText, const std::string& archiveName)
{
    while (!errorText.empty()) {
        const auto end = errorText.find('\n');
        std::string_view line = trimmed(errorText.substr(0, end));
        errorText.remove_prefix(end == std::string_view::npos ? errorText.size() : end + 1);
        if (line.empty() || line.back() == ':')
            continue;
        if (line.starts_with("ERROR: "))
            line.remove_prefix(7);
        line = trimmed(line);
        if (line.empty() || line == archiveName)
            continue;
        return std::string(line);
    }
    return {};
}

} // namespace zrml
