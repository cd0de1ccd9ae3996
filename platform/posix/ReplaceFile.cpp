#include "platform/ReplaceFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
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

bool replaceOwnFile(const std::string& path, std::string_view bytes, std::string& error)
{
    // The name itself is the target: the rename puts the new file in place of
    // whatever entry stands there (a link too), never through it.
    ReplaceTarget target{path};
    struct stat st {};
    int err = ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (!err)
        err = replaceAtomically(target, mode_t(0600), [&](int fd) { return writeAll(fd, bytes); });
    if (!err)
        return true;
    error = std::strerror(err);
    return false;
}

} // namespace zrml::platform
