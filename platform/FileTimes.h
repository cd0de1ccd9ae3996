#pragma once
// File times as the classic DOS date-time form holds them: local time, two
// seconds resolution, the years 1980 to 2107.
#include <ctime>
#include <optional>
#include <string>

namespace zrml::platform {

struct LocalDateTime {
    int year = 0;   // four digits
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0; // 0..59
    int second = 0; // 0..58, always even

    bool operator==(const LocalDateTime&) const = default;
};

// The moment t in local time, with an odd second counted as the even second
// below it; empty when it lies outside 1980..2107.
std::optional<LocalDateTime> toDosLocal(std::time_t t);

// Last-write time of an open file / a file by name, as toDosLocal gives it.
// Empty when the time cannot be read or has no DOS form.
std::optional<LocalDateTime> openFileAgeDos(int fd);
std::optional<LocalDateTime> fileAgeDos(const std::string& path);

} // namespace zrml::platform
