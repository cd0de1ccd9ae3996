#include "sevenzip/Run7Zip.h"

namespace zrml {

namespace {

// A Windows file name holds no double quote and never ends in a backslash,
// so plain quotes give the name back whole on a Windows command line. On
// POSIX the text is only kept: the name goes over as an argument of its own.
std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

} // namespace

RunOutcome Run7Zip(RunState& state, const SevenZipArgs& args)
{
    state.sevenZipArgs = args.text;
    return platform::runChild(platform::ChildCommand{sevenZipProgram(state.sevenZipExe), args.parts,
                                                     state.sevenZipExe + args.text});
}

std::string sevenZipProgram(const std::string& exeText)
{
    if (exeText.size() >= 2 && exeText.front() == '"' && exeText.back() == '"')
        return exeText.substr(1, exeText.size() - 2);
    return exeText;
}

SevenZipArgs extractionArgs(const std::string& archiveName)
{
    return {" e -y -- " + quoted(archiveName), {"e", "-y", "--", archiveName}};
}

SevenZipArgs updateArgs(const std::string& archiveName)
{
    return {" a -- " + quoted(archiveName) + " mission", {"a", "--", archiveName, "mission"}};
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
