#include "platform/UserInfo.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace zrml::platform {

std::string localUserName()
{
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? std::size_t(hint) : 1024);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int rc = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc != 0 || !found || !found->pw_name)
            return {};
        return nameInBuffer(found->pw_name);
    }
}

std::string localComputerName()
{
    // One byte more than the buffer of the call, so that a name that would not
    // fit is seen whole and refused.
    char name[kNameBufferSize + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return nameInBuffer(std::string_view(name, sizeof name - 1));
}

} // namespace zrml::platform
