#include "platform/CoreCount.h"

#include <windows.h>

#include <bitset>
#include <thread>

namespace zrml::platform {

unsigned usableCores()
{
    unsigned cores = std::thread::hardware_concurrency();
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        const auto inMask = unsigned(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
        // A mask covers one processor group; a larger machine keeps its count.
        if (cores == 0 || inMask < cores)
            cores = inMask;
    }
    return cores > 0 ? cores : 1;
}

} // namespace zrml::platform
