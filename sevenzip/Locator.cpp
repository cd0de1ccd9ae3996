#include "sevenzip/Locator.h"

#include "platform/AnsiText.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "sevenzip/Causes.h"

namespace zrml {

namespace {

// Where the key was read, for a cause: " in '<file>'" (with "which does not
// exist" for a missing one), or nothing for a real registry.
std::string readFrom(const std::string& registryFile)
{
    if (registryFile.empty())
        return {};
    return " in '" + registryFile + "'" +
           (platform::fileExists(registryFile) ? "" : ", which does not exist");
}

// Whether the program is taken against the current folder: a path with a
// folder in it that does not begin at a root. (A bare name is looked for in
// the program folders only, never in the current one; on Windows a path from
// the current drive's root, "\\7-Zip\\", names no current folder, while
// "C:7-Zip\\" names C:'s.)
bool relativeToCurrentFolder(const std::string& program)
{
#ifdef _WIN32
    const bool hasFolder = program.find_first_of("\\/:") != std::string::npos;
    const bool fromRoot =
        program.starts_with('\\') || program.starts_with('/') ||
        (program.size() >= 3 && program[1] == ':' && (program[2] == '\\' || program[2] == '/'));
    return hasFolder && !fromRoot;
#else
    return program.find('/') != std::string::npos && !program.starts_with('/');
#endif
}

} // namespace

std::string missingKeyCause(const std::string& registryFile)
{
#ifdef _WIN32
    (void)registryFile;
    // True for both programs: the tool says next how to name a portable one.
    return "install 7-Zip (www.7-zip.org)";
#else
    if (registryFile.empty())
        return "install the 7zip package";
    return "install the 7zip package; HKLM\\SOFTWARE\\7-Zip was looked for" + readFrom(registryFile);
#endif
}

std::string Find7Zip(RunHost& host, platform::RegistryReader& registry, platform::RegistryReader* fallback,
                     std::string* sevenZipCause, const std::string& missingHint)
{
    // A registry key path, not a file path: the separator is a backslash everywhere.
    static const std::string key = "SOFTWARE\\7-Zip";
    std::string result;
    std::string cause;
    host.addLogLine("Searching a 7-Zip installation ...");
    platform::RegistryReader& view =
        !registry.keyExists(key) && fallback && fallback->keyExists(key) ? *fallback : registry;
    if (!view.keyExists(key)) {
        host.addLogLine("Error: HKLM\\" + key + " not found :(");
        cause = missingKeyCause(registry.source());
        logCause(host, cause, nullptr);
        if (!missingHint.empty())
            host.addLogLine(missingHint);
    } else if (!view.openKeyReadOnly(key)) {
        host.addLogLine(":( OpenKeyReadOnly failure :(");
        cause = "HKLM\\" + key + " cannot be read" + readFrom(view.source());
        logCause(host, cause, nullptr);
    } else if (const std::string folder = platform::toAnsi(view.readString("Path"));
               relativeToCurrentFolder(folder + "7z.exe")) {
        // A relative folder names whatever folder is current when 7-Zip
        // starts: a 7z.exe lying beside the missions would run.
        host.addLogLine("Error: HKLM\\" + key + " names a 7-Zip folder that is not absolute: '" + folder +
                        "' :(");
        cause = "set \"Path\" to 7-Zip's full folder" + readFrom(view.source());
        logCause(host, cause, nullptr);
    } else {
        result = "\"" + folder + "7z.exe\"";
        host.addLogLine("Found 7-Zip exe: '" + result + "' :)");
        // The design trusts the value; a file that is not there is said at
        // once, not only when the first run fails.
        const std::string program = platform::findProgram(folder + "7z.exe");
        if (program.empty() || !platform::fileExists(program)) {
            cause = missingProgramCause(folder + "7z.exe");
            logCause(host, cause, nullptr);
        }
        host.addLogLine("Now you can drag'n'drop a .miz archive here >>");
    }
    host.addLogLine("");
    if (sevenZipCause)
        *sevenZipCause = cause;
    return result;
}

std::string Find7Zip(RunHost& host, std::string* sevenZipCause, const std::string& missingHint)
{
    const auto registry = platform::openLocalMachineRegistry();
    const auto registry32 = platform::openLocalMachineRegistry32();
    return Find7Zip(host, *registry, registry32.get(), sevenZipCause, missingHint);
}

} // namespace zrml
