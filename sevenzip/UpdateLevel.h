#pragma once
// The compression levels of the command-line tool's archive update, as 7-Zip
// switches. The window passes none: its update line stays 7-Zip's default.
#include <optional>
#include <string>
#include <vector>

namespace zrml {

inline constexpr int kMinUpdateLevel = 0;
inline constexpr int kMaxUpdateLevel = 9;

// The switches for a level from kMinUpdateLevel to kMaxUpdateLevel; nothing
// for any other number. Level 5 gives the bytes of 7-Zip's
// default, the window's update.
std::optional<std::vector<std::string>> updateLevelSwitches(int level);

} // namespace zrml
