#include "platform/CoreCount.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace zrml::platform {

namespace {

std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

#ifdef __linux__
// The smallest quota on the way from the process's cgroup up to the root.
std::optional<unsigned> cgroupQuota()
{
    std::optional<unsigned> least;
    const auto lower = [&](std::optional<unsigned> n) {
        if (n && (!least || *n < *least))
            least = n;
    };
    std::ifstream groups("/proc/self/cgroup");
    std::string entry;
    while (std::getline(groups, entry)) {
        // "0::/path" for v2; "n:cpu,cpuacct:/path" for v1.
        const auto a = entry.find(':'), b = entry.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos)
            continue;
        const std::string controllers = entry.substr(a + 1, b - a - 1);
        std::string path = entry.substr(b + 1);
        const bool v2 = controllers.empty();
        std::istringstream names(controllers);
        bool cpu = false;
        for (std::string n; std::getline(names, n, ',');)
            cpu = cpu || n == "cpu";
        if (!v2 && !cpu)
            continue;
        const std::string root = v2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/" + controllers;
        while (true) {
            const std::string dir = root + (path == "/" ? "" : path);
            if (v2) {
                lower(coresOfCpuMax(firstLine(dir + "/cpu.max")));
            } else {
                const std::string q = firstLine(dir + "/cpu.cfs_quota_us"),
                                  p = firstLine(dir + "/cpu.cfs_period_us");
                if (!q.empty() && !p.empty())
                    lower(coresOfQuota(std::atoll(q.c_str()), std::atoll(p.c_str())));
            }
            if (path.empty() || path == "/")
                break;
            const auto slash = path.find_last_of('/');
            path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        }
    }
    return least;
}
#endif

} // namespace

unsigned usableCores()
{
    unsigned cores = std::thread::hardware_concurrency();
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        cores = unsigned(CPU_COUNT(&set));
    if (const auto quota = cgroupQuota(); quota && *quota < cores)
        cores = *quota;
#endif
    return cores > 0 ? cores : 1;
}

} // namespace zrml::platform
