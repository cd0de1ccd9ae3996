#include "sevenzip/Run7Zip.h"

namespace zrml {

RunOutcome Run7Zip(RunState& state, const std::string& args)
{
    state.sevenZipArgs = args;
    return platform::runCommandLine(state.sevenZipExe + state.sevenZipArgs);
}

std::string extractionArgs(const std::string& archiveName)
{
    return " e -y -- " + platform::quoteArgument(archiveName);
}

std::string updateArgs(const std::string& archiveName)
{
    return " a -- " + platform::quoteArgument(archiveName) + " mission";
}

std::string exitCodeText(std::uint32_t code)
{
    return std::to_string(static_cast<std::int32_t>(code));
}

std::string exitCodeLine(std::uint32_t code)
{
    return "Ooops :( 7-Zip exit code = " + exitCodeText(code) + " :(";
}

} // namespace zrml
