#include "tests/sevenzip/StandIns.h"

#include <sys/stat.h>
#include <utime.h>

namespace zrml::test {

std::string quotedExe(const std::string& program)
{
    return "\"" + program + "\"";
}

std::time_t localTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void setModified(const std::string& path, std::time_t t)
{
    utimbuf times{t, t};
    if (utime(path.c_str(), &times) != 0)
        throw std::runtime_error("cannot set the time of " + path);
}

unsigned modeBits(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

} // namespace zrml::test
