#include "sevenzip/Run7Zip.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "sevenzip/Causes.h"

namespace zrml {

namespace {

constexpr const char* kErrorFile = "~7z-errors.txt";

// The archive operand: the argument after "--".
std::string archiveOperand(const SevenZipArgs& args)
{
    const auto dashes = std::find(args.parts.begin(), args.parts.end(), "--");
    return dashes != args.parts.end() && dashes + 1 != args.parts.end() ? *(dashes + 1) : std::string();
}

RunOutcome runCatching(platform::ChildCommand command, const SevenZipArgs& args, std::string* reason)
{
    if (!reason)
        return platform::runChild(command);
    command.errorFile = kErrorFile;
    const RunOutcome outcome = platform::runChild(command);
    std::string text;
    {
        std::ifstream in(kErrorFile, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    (void)std::remove(kErrorFile);
    // Passed on as 7-Zip would have shown it; a console that takes no more
    // changes nothing about the run.
    if (!text.empty() && platform::childOutput() == platform::ChildOutput::Inherited) {
        (void)std::fwrite(text.data(), 1, text.size(), stderr);
        (void)std::fflush(stderr);
    }
    *reason = sevenZipReason(text, archiveOperand(args));
    return outcome;
}

// A Windows file name holds no double quote and never ends in a backslash,
// so plain quotes give the name back whole on a Windows command line. On
// POSIX the text is only kept: the name goes over as an argument of its own.
std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

} // namespace

void Resolve7Zip(RunState& state)
{
    state.sevenZipPath = platform::findProgram(sevenZipProgram(state.sevenZipExe));
    state.sevenZipPathOf = state.sevenZipExe;
}

RunOutcome Run7Zip(RunState& state, const SevenZipArgs& args, std::string* reason)
{
    state.sevenZipArgs = args.text;
    if (state.sevenZipPathOf != state.sevenZipExe || state.sevenZipExe.empty())
        Resolve7Zip(state);
    if (state.sevenZipPath.empty())
        return RunOutcome{};
    // The command line names the resolved program too, so that Windows does
    // not search for it again.
    return runCatching(platform::ChildCommand{state.sevenZipPath,
                                              args.parts,
                                              quoted(state.sevenZipPath) + args.text,
                                              state.sevenZipTimeLimit,
                                              {},
                                              {}},
                       args, reason);
}

RunOutcome Run7ZipCheck(const RunState& state, const SevenZipArgs& args, const std::string& outputFile,
                        std::string* reason)
{
    if (state.sevenZipPath.empty())
        return RunOutcome{};
    return runCatching(platform::ChildCommand{state.sevenZipPath,
                                              args.parts,
                                              quoted(state.sevenZipPath) + args.text,
                                              state.sevenZipTimeLimit,
                                              outputFile,
                                              {}},
                       args, reason);
}

SevenZipArgs listArgs(const std::string& archiveName)
{
    return {" l -slt -- " + quoted(archiveName), {"l", "-slt", "--", archiveName}};
}

SevenZipArgs testMissionArgs(const std::string& archiveName)
{
    return {" t -- " + quoted(archiveName) + " mission", {"t", "--", archiveName, "mission"}};
}

std::string sevenZipProgram(const std::string& exeText)
{
    if (exeText.size() >= 2 && exeText.front() == '"' && exeText.back() == '"')
        return exeText.substr(1, exeText.size() - 2);
    return exeText;
}

SevenZipArgs extractionArgs(const std::string& archiveName)
{
    // Only the root member: a bare name without wildcards matches no member in
    // a folder, so neither `zz/mission` nor a member named like the archive
    // lands in the working folder.
    return {" e -y -- " + quoted(archiveName) + " mission", {"e", "-y", "--", archiveName, "mission"}};
}

SevenZipArgs updateArgs(const std::string& archiveName, const std::vector<std::string>& switches)
{
    SevenZipArgs args{" a", {"a"}};
    for (const std::string& s : switches) {
        args.text += " " + s;
        args.parts.push_back(s);
    }
    args.text += " -- " + quoted(archiveName) + " mission";
    args.parts.insert(args.parts.end(), {"--", archiveName, "mission"});
    return args;
}

} // namespace zrml
