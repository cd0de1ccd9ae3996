/*
 * Joins the platform layer's user and computer names with '@'.
 */
#include "cli/UserInfo.h"

#include "platform/UserInfo.h"

namespace zrml::cli {

std::string userAtComputer()
{
    return platform::localUserName() + "@" + platform::localComputerName();
}

} // namespace zrml::cli
