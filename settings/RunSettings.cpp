/*
 * Turns one settings value into a byte limit.
 */
#include "settings/RunSettings.h"

#include "settings/IniFile.h"

namespace zrml {

std::optional<std::uint64_t> readMissionSizeLimit(const TIniFile& ini)
{
    const int mib = ini.ReadInteger(kLimitsSection, kMaxMissionKey, 0);
    if (mib < 1 || mib > (1 << 20))
        return std::nullopt;
    // Widened before the shift, as 4096 MiB already overflows int.
    return std::uint64_t(mib) << 20;
}

} // namespace zrml
