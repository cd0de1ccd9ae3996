#pragma once
// A Windows handle (and below, a registry key, a file search and a C runtime descriptor) that is closed with
// its owner, on every way out. Both of the system's "no handle" values (null and INVALID_HANDLE_VALUE) hold
// none.
#include <io.h>
#include <windows.h>

namespace zrml::platform {

class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : h_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE get() const { return h_; }
    bool valid() const { return h_ != nullptr; }
    HANDLE release()
    {
        const HANDLE h = h_;
        h_ = nullptr;
        return h;
    }
    void reset(HANDLE h = nullptr)
    {
        if (h_)
            CloseHandle(h_);
        h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
    }

private:
    HANDLE h_ = nullptr;
};

// An open registry key, closed with its owner. The predefined root keys
// (HKEY_LOCAL_MACHINE and the like) are never held by one.
class UniqueHKey {
public:
    UniqueHKey() = default;
    explicit UniqueHKey(HKEY key) : key_(key) {}
    ~UniqueHKey() { reset(); }
    UniqueHKey(UniqueHKey&& other) noexcept : key_(other.release()) {}
    UniqueHKey& operator=(UniqueHKey&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueHKey(const UniqueHKey&) = delete;
    UniqueHKey& operator=(const UniqueHKey&) = delete;

    HKEY get() const { return key_; }
    bool valid() const { return key_ != nullptr; }
    HKEY release()
    {
        const HKEY key = key_;
        key_ = nullptr;
        return key;
    }
    void reset(HKEY key = nullptr)
    {
        if (key_)
            RegCloseKey(key_);
        key_ = key;
    }

private:
    HKEY key_ = nullptr;
};

// A FindFirstFile search, ended with its owner (FindClose, not CloseHandle).
class UniqueFind {
public:
    explicit UniqueFind(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~UniqueFind()
    {
        if (h_)
            FindClose(h_);
    }
    UniqueFind(const UniqueFind&) = delete;
    UniqueFind& operator=(const UniqueFind&) = delete;

    HANDLE get() const { return h_; }
    bool valid() const { return h_ != nullptr; }

private:
    HANDLE h_ = nullptr;
};

// A C runtime descriptor (_open, _dup), closed with its owner by _close.
class UniqueCrtFd {
public:
    UniqueCrtFd() = default;
    explicit UniqueCrtFd(int fd) : fd_(fd) {}
    ~UniqueCrtFd() { reset(); }
    UniqueCrtFd(const UniqueCrtFd&) = delete;
    UniqueCrtFd& operator=(const UniqueCrtFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            _close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// The two handles of a started process, closed together.
struct OwnedProcess {
    UniqueHandle process;
    UniqueHandle thread;

    OwnedProcess() = default;
    explicit OwnedProcess(const PROCESS_INFORMATION& info) : process(info.hProcess), thread(info.hThread) {}
};

} // namespace zrml::platform
