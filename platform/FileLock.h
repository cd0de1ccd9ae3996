#pragma once
// An advisory lock that tells runs of this program apart: a run holds one on
// its archive from the extraction to the end, so that a second run on the
// same archive (another window, another tool) is told at once that it is
// busy instead of taking the working folder from under the first. Other
// programs are not hindered: on POSIX it is an flock(2) lock, on Windows a
// LockFileEx lock of a byte far past the end of the file.
#include <memory>
#include <string>

#ifndef _WIN32
#include "platform/posix/UniqueFd.h"
#endif

namespace zrml::platform {

class FileLock {
public:
    enum class Result { Locked, Busy, NoFile };
    // Locks the file at path (links followed) without waiting. NoFile where
    // nothing lockable is there (no such file, not a regular file: the run
    // then fails on its own). The lock is on the file the name stands for
    // once it is held: a file renamed over the name meanwhile is locked
    // instead.
    Result lock(const std::string& path);
    // Also locks the file at path, which is about to be renamed over the
    // locked one, so that the name stays locked after the rename.
    void lockAlso(const std::string& path);
    // Windows refuses the program's own exclusive opens and replacement while
    // it holds the file open: the lock is let go for such a step and taken
    // again after it (a no-op on POSIX, where the lock hinders neither).
    void pauseForExclusiveUse();
    void resume();
    void unlock();

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::string path_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    UniqueFd fd_, alsoFd_;
#endif
};

} // namespace zrml::platform
