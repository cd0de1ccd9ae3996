#include "platform/UserInfo.h"

namespace zrml::platform {

std::string nameInBuffer(std::string_view name, std::size_t bufferSize)
{
    name = name.substr(0, name.find('\0'));
    if (name.size() + 1 > bufferSize)
        return {};
    return std::string(name);
}

std::string userAtComputer()
{
    return localUserName() + "@" + localComputerName();
}

} // namespace zrml::platform
