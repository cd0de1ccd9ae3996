#pragma once
// What the settings file says about a processing run itself, for both
// desktop programs (the tool takes options instead).
#include <cstdint>
#include <optional>

namespace zrml {

class TIniFile;

inline constexpr const char* kLimitsSection = "LIMITS";
inline constexpr const char* kMaxMissionKey = "MaxMissionMiB";

// The largest `mission` a run extracts (RunState::missionSizeLimit), from
// [LIMITS] MaxMissionMiB: a whole number of MiB from 1 to 1048576. Empty
// when the value is missing or anything else: the run's default stays.
std::optional<std::uint64_t> readMissionSizeLimit(const TIniFile& ini);

} // namespace zrml
