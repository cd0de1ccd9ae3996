#include "platform/Registry.h"
#include "platform/RegFile.h"

namespace zrml::platform {

std::unique_ptr<RegistryReader> openLocalMachineRegistry()
{
    return openRegistryFile(kRegistryFile);
}

std::unique_ptr<RegistryReader> openLocalMachineRegistry32()
{
    return nullptr;
}

} // namespace zrml::platform
