#include "platform/UserInfo.h"

#include <windows.h>

namespace zrml::platform {

std::string localUserName()
{
    char name[kNameBufferSize] = {};
    DWORD size = kNameBufferSize;
    if (!GetUserNameA(name, &size))
        return {};
    return nameInBuffer(std::string_view(name, kNameBufferSize));
}

std::string localComputerName()
{
    char name[kNameBufferSize] = {};
    DWORD size = kNameBufferSize;
    if (!GetComputerNameA(name, &size))
        return {};
    return nameInBuffer(std::string_view(name, kNameBufferSize));
}

} // namespace zrml::platform
