/*
 * Turns a CPU quota into a whole number of cores; the text form is split into its two numbers,
 * which then share the numeric form's arithmetic.
 */
#include "platform/CoreCount.h"

#include <charconv>

namespace zrml::platform {

std::optional<unsigned> coresOfQuota(long long quotaMicros, long long periodMicros)
{
    if (quotaMicros <= 0 || periodMicros <= 0)
        return std::nullopt;
    // Rounds up, so a positive quota gives at least 1: 150000 per 100000 is 249999 / 100000 = 2.
    const long long cores = (quotaMicros + periodMicros - 1) / periodMicros;
    return unsigned(cores > 4096 ? 4096 : cores);
}

std::optional<unsigned> coresOfCpuMax(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.remove_suffix(1);
    const auto space = line.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const std::string_view quota = line.substr(0, space), period = line.substr(space + 1);
    long long q = 0, p = 0;
    const auto number = [](std::string_view s, long long& v) {
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The number must fill the whole field, so "100000x" or a second space is refused.
        return ec == std::errc() && end == s.data() + s.size();
    };
    if (quota == "max" || !number(quota, q) || !number(period, p))
        return std::nullopt;
    return coresOfQuota(q, p);
}

} // namespace zrml::platform
