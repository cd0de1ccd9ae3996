#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zrml::platform {

namespace {

int openForLock(const std::string& path)
{
    // Never waits on a FIFO; only a regular file is locked.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return -1;
    }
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
        const int fd = openForLock(path);
        if (fd < 0)
            return Result::NoFile;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            close(fd);
            return err == EWOULDBLOCK ? Result::Busy : Result::NoFile;
        }
        if (sameFile(fd, path)) {
            fd_ = fd;
            path_ = path;
            return Result::Locked;
        }
        close(fd);
    }
    return Result::Busy;
}

void FileLock::lockAlso(const std::string& path)
{
    if (alsoFd_ >= 0)
        close(alsoFd_);
    alsoFd_ = openForLock(path);
    if (alsoFd_ >= 0 && flock(alsoFd_, LOCK_EX | LOCK_NB) != 0) {
        close(alsoFd_);
        alsoFd_ = -1;
    }
}

void FileLock::pauseForExclusiveUse()
{
}

void FileLock::resume()
{
}

void FileLock::unlock()
{
    if (fd_ >= 0)
        close(fd_);
    if (alsoFd_ >= 0)
        close(alsoFd_);
    fd_ = alsoFd_ = -1;
    path_.clear();
}

FileLock::~FileLock()
{
    unlock();
}

} // namespace zrml::platform
