#include "platform/ArchiveFile.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win32/SystemMessage.h"
#include "platform/win32/WidePath.h"

namespace zrml::platform {

namespace {

HANDLE h(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

[[noreturn]] void fail(const std::string& what)
{
    throw FileError(what + ": " + systemMessage(GetLastError()));
}

constexpr DWORD kStep = 1u << 20;

} // namespace

ReadOnlyFile::ReadOnlyFile(const std::string& path)
    : handle_(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE))
{
    // An archive that another program holds for a moment is waited for.
    const std::wstring wide = widePath(path);
    const DWORD code = retryWhileBusy([&]() -> unsigned long {
        handle_ =
            reinterpret_cast<std::intptr_t>(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        return h(handle_) == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    });
    if (code != ERROR_SUCCESS) {
        SetLastError(code);
        fail(path);
    }
}

ReadOnlyFile::~ReadOnlyFile()
{
    CloseHandle(h(handle_));
}

std::uint64_t ReadOnlyFile::size() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h(handle_), &size))
        fail("the archive");
    return std::uint64_t(size.QuadPart);
}

std::size_t ReadOnlyFile::readAt(std::uint64_t offset, char* out, std::size_t n) const
{
    std::size_t done = 0;
    while (done < n) {
        OVERLAPPED at{};
        const std::uint64_t where = offset + done;
        at.Offset = DWORD(where & 0xffffffffu);
        at.OffsetHigh = DWORD(where >> 32);
        DWORD got = 0;
        const DWORD want = DWORD(std::min<std::size_t>(n - done, kStep));
        if (!ReadFile(h(handle_), out + done, want, &got, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            fail("the archive");
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

NewFile::NewFile(const std::string& path)
    : path_(path),
      handle_(reinterpret_cast<std::intptr_t>(CreateFileW(widePath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)))
{
    if (h(handle_) == INVALID_HANDLE_VALUE)
        fail(path);
}

NewFile::~NewFile()
{
    if (h(handle_) != INVALID_HANDLE_VALUE) {
        CloseHandle(h(handle_));
        DeleteFileW(widePath(path_).c_str());
    }
}

void NewFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD put = 0;
        const DWORD want = DWORD(std::min<std::size_t>(bytes.size(), kStep));
        if (!WriteFile(h(handle_), bytes.data(), want, &put, nullptr))
            fail(path_);
        bytes.remove_prefix(put);
        written_ += put;
    }
}

void NewFile::writeAt(std::uint64_t offset, std::string_view bytes)
{
    if (offset > written_ || bytes.size() > written_ - offset)
        throw FileError(path_ + ": a write past what was written");
    while (!bytes.empty()) {
        OVERLAPPED at{};
        at.Offset = DWORD(offset & 0xffffffffu);
        at.OffsetHigh = DWORD(offset >> 32);
        DWORD put = 0;
        const DWORD want = DWORD(std::min<std::size_t>(bytes.size(), kStep));
        if (!WriteFile(h(handle_), bytes.data(), want, &put, &at))
            fail(path_);
        bytes.remove_prefix(put);
        offset += put;
    }
    // Later writes go on at the end.
    LARGE_INTEGER end{};
    end.QuadPart = LONGLONG(written_);
    if (!SetFilePointerEx(h(handle_), end, nullptr, FILE_BEGIN))
        fail(path_);
}

void NewFile::copyFrom(const ReadOnlyFile& source, std::uint64_t offset, std::uint64_t size)
{
    std::vector<char> buf(kStep);
    while (size > 0) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(size, buf.size()));
        const std::size_t got = source.readAt(offset, buf.data(), want);
        if (got == 0)
            throw FileError(path_ + ": the archive ends early");
        write(std::string_view(buf.data(), got));
        offset += got;
        size -= got;
    }
}

void NewFile::close()
{
    const HANDLE file = h(handle_);
    handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
    if (!CloseHandle(file)) {
        DeleteFileW(widePath(path_).c_str());
        fail(path_);
    }
}

} // namespace zrml::platform
