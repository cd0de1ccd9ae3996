#pragma once
// How many cores the process may use: the CPU affinity mask's, lowered on
// Linux to the container's CPU quota (cgroup v2 cpu.max, v1 cfs_quota_us),
// so that the tool starts no more threads and jobs than it can run.
#include <optional>
#include <string_view>

namespace zrml::platform {

// At least 1.
unsigned usableCores();

// The cores a cgroup v2 cpu.max line ("max 100000", "150000 100000") allows,
// rounded up; empty for no limit or a line that is not of that form.
std::optional<unsigned> coresOfCpuMax(std::string_view line);
// The same for cgroup v1's two numbers (a quota of -1 is no limit).
std::optional<unsigned> coresOfQuota(long long quotaMicros, long long periodMicros);

} // namespace zrml::platform
