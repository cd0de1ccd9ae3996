/*
 * Turns a file's modification time, found by descriptor or by path, into local date and time
 * fields within DOS range and precision; a failed stat or conversion gives nullopt.
 */
#include "platform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zrml::platform {

std::optional<LocalDateTime> toDosLocal(std::time_t t)
{
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return std::nullopt;
    const int year = tm.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return std::nullopt;
    // DOS times count seconds in steps of two, so 59 becomes 58.
    return LocalDateTime{year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec / 2 * 2};
}

std::optional<LocalDateTime> openFileAgeDos(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return std::nullopt;
    return toDosLocal(st.st_mtime);
}

std::optional<LocalDateTime> fileAgeDos(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return toDosLocal(st.st_mtime);
}

} // namespace zrml::platform
