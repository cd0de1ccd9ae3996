#include "platform/ReplaceFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/posix/AtomicReplace.h"

namespace zrml::platform {

namespace {

int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return 0;
}

} // namespace

bool replaceFileContents(const std::string& path, std::string_view bytes, std::string& error)
{
    const ReplaceTarget target = replaceTarget(path);
    int err = refusal(target);
    if (!err)
        err = replaceAtomically(target, std::nullopt, [&](int fd) { return writeAll(fd, bytes); });
    if (!err)
        return true;
    error = std::strerror(err);
    return false;
}

} // namespace zrml::platform
