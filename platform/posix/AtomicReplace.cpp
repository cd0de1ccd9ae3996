#include "platform/posix/AtomicReplace.h"
#include "platform/posix/UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "text/Paths.h"

namespace zrml::platform {

ReplaceTarget replaceTarget(const std::string& path)
{
    ReplaceTarget target{path};
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target.path = real;
        std::free(real);
    }
    target.exists = ::stat(target.path.c_str(), &target.st) == 0;
    return target;
}

int refusal(const ReplaceTarget& target)
{
    if (!target.exists)
        return 0;
    if (S_ISDIR(target.st.st_mode))
        return EISDIR;
    // The rename needs only the folder's rights: in a folder that others may
    // write, it would let them replace a file that is not theirs to write.
    if ((target.st.st_mode & S_IWUSR) == 0 ||
        ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
        return EACCES;
    return 0;
}

std::string targetFolder(const ReplaceTarget& target)
{
    const auto slash = target.path.find_last_of('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : target.path.substr(0, slash);
}

void syncFolder(const std::string& folder)
{
    const UniqueFd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.valid())
        ::fsync(dirFd.get());
}

int takeOverModeAndOwner(int fd, const ReplaceTarget& target)
{
    if (::fchmod(fd, target.st.st_mode & 07777) != 0)
        return errno;
    if (::fchown(fd, target.st.st_uid, target.st.st_gid) != 0 && errno != EPERM)
        return errno;
    return 0;
}

int replaceAtomically(const ReplaceTarget& target, std::optional<mode_t> newMode,
                      const std::function<int(int fd)>& fill)
{
    const std::string folder = targetFolder(target);
    const auto slash = target.path.find_last_of('/');
    const std::string name = slash == std::string::npos ? target.path : target.path.substr(slash + 1);

    // O_EXCL with a fresh name each try; 0666 lets the umask decide a new file's mode.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        temp =
            folder + "/" +
            fittedFileName(".", name, ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fd.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd.valid() && errno != EEXIST)
            return errno;
    }
    if (!fd.valid())
        return EEXIST;

    int err = fill(fd.get());
    if (!err && target.exists) {
        err = takeOverModeAndOwner(fd.get(), target);
    } else if (!err && newMode && ::fchmod(fd.get(), *newMode & 07777) != 0) {
        err = errno;
    }
    if (!err && ::fsync(fd.get()) != 0)
        err = errno;
    // Closed here, before the rename, and checked: a failed close can mean lost bytes.
    if (::close(fd.release()) != 0 && !err)
        err = errno;
    if (!err && ::rename(temp.c_str(), target.path.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return err;
    }
    syncFolder(folder);
    return 0;
}

} // namespace zrml::platform
