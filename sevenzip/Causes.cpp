/*
 * Puts 7-Zip's failures into words for the log. Most functions here only format a code, a limit or
 * a program name; notStartedCause picks its text from what the run state knows of the program, and
 * sevenZipReason filters 7-Zip's error output down to one line.
 */
#include "sevenzip/Causes.h"

#include "platform/FileSystem.h"
#include "sevenzip/Run7Zip.h"

namespace zrml {

std::string exitCodeText(std::uint32_t code)
{
    return std::to_string(static_cast<std::int32_t>(code));
}

std::string exitCodeLine(std::uint32_t code)
{
    return "Ooops :( 7-Zip exit code = " + exitCodeText(code) + " :(";
}

std::string timeLimitLine(int seconds)
{
    return "Ooops :( 7-Zip stopped at the time limit of " + std::to_string(seconds) + " s :(";
}

std::vector<std::string> exitCodeBlock(std::uint32_t code)
{
    return {std::string(60, 'v'),         exitCodeLine(code),  " - ? .miz archive open in 7-Zip",
            " - ? readonly .miz archive", " - ? locked files", std::string(60, '^')};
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
    // Without a resolved path the program counts as missing and the disk is not asked; only a path
    // whose file exists gets past this to the last text.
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

// For archive "a.miz", the lines "ERRORS:" and "ERROR: a.miz" are passed over as headings, and a
// following "Unexpected end" is returned.
std::string sevenZipReason(std::string_view errorText, const std::string& archiveName)
{
    while (!errorText.empty()) {
        const auto end = errorText.find('\n');
        std::string_view line = trimmed(errorText.substr(0, end));
        // A last line without a line feed must empty the view: npos + 1 wraps to 0, and the loop
        // would never end.
        errorText.remove_prefix(end == std::string_view::npos ? errorText.size() : end + 1);
        if (line.empty() || line.back() == ':')
            continue;
        if (line.starts_with("ERROR: "))
            line.remove_prefix(7);
        // Trimmed again because blanks may follow the removed prefix and would spoil the
        // comparison with the archive's name.
        line = trimmed(line);
        if (line.empty() || line == archiveName)
            continue;
        return std::string(line);
    }
    return {};
}

} // namespace zrml
