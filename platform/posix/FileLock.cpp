#include "platform/FileLock.h"

#include "platform/posix/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace zrml::platform {

namespace {

UniqueFd openForLock(const std::string& path)
{
    // Never waits on a FIFO; only a regular file is locked.
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (fd.valid() && (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)))
        fd.reset();
    return fd;
}

bool sameFile(int fd, const std::string& path)
{
    struct stat a {
    }, b{};
    return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

FileLock::Result FileLock::lock(const std::string& path)
{
    unlock();
    // A run that replaced the file while this one waited leaves the name to
    // a new file: that one is what must be locked.
    for (int attempt = 0; attempt < 100; ++attempt) {
        UniqueFd fd = openForLock(path);
        if (!fd.valid())
            return Result::NoFile;
        if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            fd.reset();
            return err == EWOULDBLOCK ? Result::Busy : Result::NoFile;
        }
        if (sameFile(fd.get(), path)) {
            fd_ = std::move(fd);
            path_ = path;
            return Result::Locked;
        }
    }
    return Result::Busy;
}

void FileLock::lockAlso(const std::string& path)
{
    alsoFd_.reset();
    alsoFd_ = openForLock(path);
    if (alsoFd_.valid() && flock(alsoFd_.get(), LOCK_EX | LOCK_NB) != 0)
        alsoFd_.reset();
}

void FileLock::pauseForExclusiveUse()
{
}

void FileLock::resume()
{
}

void FileLock::unlock()
{
    fd_.reset();
    alsoFd_.reset();
    path_.clear();
}

FileLock::~FileLock()
{
    unlock();
}

} // namespace zrml::platform
