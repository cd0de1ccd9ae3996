#include "platform/FileLock.h"

#include <windows.h>

#include <utility>

#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WidePath.h"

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
    UniqueHandle h(CreateFileW(widePath(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid())
        return Result::NoFile;
    if (GetFileType(h.get()) != FILE_TYPE_DISK)
        return Result::NoFile;
    OVERLAPPED at = lockedByte();
    if (!LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD err = GetLastError();
        h.reset();
        return err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING ? Result::Busy : Result::NoFile;
    }
    handle_ = h.release();
    path_ = path;
    return Result::Locked;
}

void FileLock::lockAlso(const std::string&)
{
    // The archive is replaced by a copy under its own name: resume() locks it.
}

void FileLock::pauseForExclusiveUse()
{
    // Closed at once: the step that follows needs the file free.
    UniqueHandle(static_cast<HANDLE>(std::exchange(handle_, nullptr))).reset();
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
