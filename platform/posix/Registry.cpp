#include "platform/Registry.h"
#include "platform/RegFile.h"

#include <cstdlib>
#include <sys/stat.h>

namespace zrml::platform {

std::string userRegistryFile()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/zorvelt-rml/registry.reg";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config/zorvelt-rml/registry.reg";
    return {};
}

std::string registryFileInUse()
{
    // A user without rights to the machine's 7-Zip (or with a portable one)
    // names their own; a file that is there counts even when it is malformed,
    // so that a mistake in it shows instead of the machine's file hiding it.
    std::string own = userRegistryFile();
    struct stat st {};
    if (!own.empty() && stat(own.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        return own;
    return kRegistryFile;
}

std::unique_ptr<RegistryReader> openLocalMachineRegistry()
{
    return openRegistryFile(registryFileInUse());
}

std::unique_ptr<RegistryReader> openLocalMachineRegistry32()
{
    return nullptr;
}

} // namespace zrml::platform
