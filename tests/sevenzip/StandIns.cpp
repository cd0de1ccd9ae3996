#include "tests/sevenzip/StandIns.h"

#include <sys/stat.h>
#include <utime.h>

namespace zrml::test {

const char* const kAnswersChecks = "case \"$1\" in\n"
                                   "l) printf -- '----------\\nPath = mission\\nFolder = -\\nSize = "
                                   "%s\\n\\n' \"$(wc -c < mission)\"; exit 0;;\n"
                                   "t) exit 0;;\n"
                                   "esac\n";

std::string writeScript(const TempDir& dir, const std::string& name, const std::string& body)
{
    const auto path = dir.file(name);
    writeBytes(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    return path;
}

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
    const utimbuf times{t, t};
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
