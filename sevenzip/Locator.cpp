#include "sevenzip/Locator.h"

#include "platform/AnsiText.h"

namespace zrml {

std::string Find7Zip(RunHost& host, platform::RegistryReader& registry, platform::RegistryReader* fallback,
                     const std::string& missingHint)
{
    // A registry key path, not a file path: the separator is a backslash everywhere.
    static const std::string key = "SOFTWARE\\7-Zip";
    std::string result;
    host.addLogLine("Searching a 7-Zip installation ...");
    platform::RegistryReader& view =
        !registry.keyExists(key) && fallback && fallback->keyExists(key) ? *fallback : registry;
    if (!view.keyExists(key)) {
        host.addLogLine("Error: HKLM\\" + key + " not found :(");
        if (!missingHint.empty())
            host.addLogLine(missingHint);
    } else if (!view.openKeyReadOnly(key)) {
        host.addLogLine(":( OpenKeyReadOnly failure :(");
    } else {
        const std::string folder = platform::toAnsi(view.readString("Path"));
        result = "\"" + folder + "7z.exe\"";
        host.addLogLine("Found 7-Zip exe: '" + result + "' :)");
        host.addLogLine("Now you can drag'n'drop a .miz archive here >>");
    }
    host.addLogLine("");
    return result;
}

std::string Find7Zip(RunHost& host, const std::string& missingHint)
{
    const auto registry = platform::openLocalMachineRegistry();
    const auto registry32 = platform::openLocalMachineRegistry32();
    return Find7Zip(host, *registry, registry32.get(), missingHint);
}

} // namespace zrml
