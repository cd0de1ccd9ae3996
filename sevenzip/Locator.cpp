#include "sevenzip/Locator.h"

#include "platform/AnsiText.h"

namespace zrml {

std::string Find7Zip(RunHost& host, platform::RegistryReader& registry)
{
    // A registry key path, not a file path: the separator is a backslash everywhere.
    static const std::string key = "SOFTWARE\\7-Zip";
    std::string result;
    host.addLogLine("Searching a 7-Zip installation ...");
    if (!registry.keyExists(key)) {
        host.addLogLine("Error: HKLM\\" + key + " not found :(");
    } else if (!registry.openKeyReadOnly(key)) {
        host.addLogLine(":( OpenKeyReadOnly failure :(");
    } else {
        const std::string folder = platform::toAnsi(registry.readString("Path"));
        result = "\"" + folder + "7z.exe\"";
        host.addLogLine("Found 7-Zip exe: '" + result + "' :)");
        host.addLogLine("Now you can drag'n'drop a .miz archive here >>");
    }
    host.addLogLine("");
    return result;
}

std::string Find7Zip(RunHost& host)
{
    const auto registry = platform::openLocalMachineRegistry();
    return Find7Zip(host, *registry);
}

} // namespace zrml
