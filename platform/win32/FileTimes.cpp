#include "platform/FileTimes.h"

#include <io.h>
#include <windows.h>

#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WidePath.h"

namespace zrml::platform {
namespace {

// Local time by the system's time-zone rules, in the packed DOS form's range
// and resolution. (The range is checked here: Wine's FileTimeToDosDateTime
// wraps years outside it instead of failing as Windows does.)
std::optional<LocalDateTime> dosLocal(const FILETIME& utc)
{
    FILETIME local{};
    SYSTEMTIME t{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t) || t.wYear < 1980 ||
        t.wYear > 2107)
        return std::nullopt;
    return LocalDateTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond / 2 * 2};
}

std::optional<LocalDateTime> handleAgeDos(HANDLE h)
{
    FILETIME written{};
    if (h == INVALID_HANDLE_VALUE || !GetFileTime(h, nullptr, nullptr, &written))
        return std::nullopt;
    return dosLocal(written);
}

} // namespace

std::optional<LocalDateTime> toDosLocal(std::time_t t)
{
    // Seconds since 1970 to 100-nanosecond units since 1601.
    const ULONGLONG ticks = (ULONGLONG(t) + 11644473600ULL) * 10000000ULL;
    if (t < 0)
        return std::nullopt;
    FILETIME utc{};
    utc.dwLowDateTime = DWORD(ticks);
    utc.dwHighDateTime = DWORD(ticks >> 32);
    return dosLocal(utc);
}

std::optional<LocalDateTime> openFileAgeDos(int fd)
{
    return handleAgeDos(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

std::optional<LocalDateTime> fileAgeDos(const std::string& path)
{
    // Read through a handle that lets others go on using the file.
    const UniqueHandle h(CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid())
        return std::nullopt;
    return handleAgeDos(h.get());
}

} // namespace zrml::platform
