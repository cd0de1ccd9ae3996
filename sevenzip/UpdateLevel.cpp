#include "sevenzip/UpdateLevel.h"

#include <array>

namespace zrml {

std::optional<std::vector<std::string>> updateLevelSwitches(int level)
{
    // 7-Zip's own levels 2-4 and 6 give the bytes of 1 and 5 for a zip, so
    // the levels in between add fast bytes (-mfb), which cost little time;
    // bench/bench.py --levels measures each.
    static const std::array<std::vector<std::string>, 10> kSwitches = {{
        {"-mx=0"},             // stored, no compression
        {"-mx=1"},             // fast matcher
        {"-mx=1", "-mfb=64"},  //
        {"-mx=1", "-mfb=128"}, //
        {"-mx=1", "-mfb=258"}, //
        {"-mx=5"},             // 7-Zip's default: the window's bytes
        {"-mx=5", "-mfb=64"},  //
        {"-mx=5", "-mfb=128"}, //
        {"-mx=7", "-mfb=128"}, //
        {"-mx=9"},             // smallest, slowest
    }};
    if (level < kMinUpdateLevel || level > kMaxUpdateLevel)
        return std::nullopt;
    return kSwitches[std::size_t(level)];
}

} // namespace zrml
