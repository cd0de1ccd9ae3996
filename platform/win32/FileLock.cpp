#include "platform/FileLock.h"

#include <windows.h>

namespace zrml::platform {

namespace {

// A byte far past any archive's end: locking it hinders no reader or writer
// of the file's bytes, only another LockFileEx of the same byte.
OVERLAPPED lockedByte()
{
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFF0u;
    at.OffsetHigh = 0x7FFFFFFFu;
    return at;
}

} // namespace

FileLock::Result FileLock::lock(const std::string& path)
{
    unlock();
    // Shared for everything, so that other programs and this one's own
    // reads go on as before.
    const HANDLE h =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Result::NoFile;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return Result::NoFile;
    }
    OVERLAPPED at = lockedByte();
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD err = GetLastError();
        CloseHandle(h);
        return err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING ? Result::Busy : Result::NoFile;
    }
    handle_ = h;
    path_ = path;
    return Result::Locked;
}

void FileLock::lockAlso(const std::string&)
{
    // The archive is replaced by a copy under its own name: resume() locks it.
}

void FileLock::pauseForExclusiveUse()
{
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

void FileLock::resume()
{
    if (!handle_ && !path_.empty()) {
        const std::string path = path_;
        lock(path);
    }
}

void FileLock::unlock()
{
    pauseForExclusiveUse();
    path_.clear();
}

FileLock::~FileLock()
{
    unlock();
}

} // namespace zrml::platform
