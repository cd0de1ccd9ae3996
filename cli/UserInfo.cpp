#include "cli/UserInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>

namespace zrml::cli {

std::string userAtComputer()
{
    std::string user;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        user = pw->pw_name;
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    return user + "@" + host;
}

} // namespace zrml::cli
