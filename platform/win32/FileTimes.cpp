#include "platform/FileTimes.h"

#include <io.h>
#include <windows.h>

namespace zrml::platform {
namespace {

// The system's own conversion: local time by the time-zone rules of that
// moment, then the packed DOS form, which fails outside 1980..2107.
std::optional<LocalDateTime> dosLocal(const FILETIME& utc)
{
    FILETIME local{};
    WORD date = 0;
    WORD time = 0;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToDosDateTime(&local, &date, &time))
        return std::nullopt;
    const int year = 1980 + (date >> 9);
    if (year > 2107)
        return std::nullopt;
    return LocalDateTime{year,       (date >> 5) & 0x0F, date & 0x1F,
                         time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2};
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
    const HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const auto age = handleAgeDos(h);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    return age;
}

} // namespace zrml::platform
