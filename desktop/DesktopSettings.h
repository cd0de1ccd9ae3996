#pragma once
// What the desktop programs keep in the settings file: the sections and keys,
// the defaults, the run's settings of the windows (engine, mission size
// limit), and the outer geometry of a window with its clamp onto a screen
// that can be seen.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/RunState.h"

namespace zrml {
class TIniFile;
}

namespace zrml::desktop {

// Sections: the main window, the selection dialog, the Instructions window
// (geometry each), and the folder of the last archive.
inline constexpr const char* kMainSection = "MAIN";
inline constexpr const char* kModsSection = "MODS";
inline constexpr const char* kInstructionsSection = "INSTR";
inline constexpr const char* kPathSection = "PATH";
inline constexpr const char* kLastPathKey = "LastPath";
inline constexpr const char* kDefaultLastPath = "D:\\";

// Which archive engine the windows use. They keep 7-Zip, the design's way;
// [ENGINE] BuiltIn=1 gives them the built-in engine, which needs no 7-Zip.
inline constexpr const char* kEngineSection = "ENGINE";
inline constexpr const char* kBuiltInEngineKey = "BuiltIn";
// BuiltIn=1 gives the built-in engine; anything else, or no key, 7-Zip.
ArchiveEngine windowEngine(const TIniFile& ini);
// The hint the 7-Zip search logs when it finds none and the window would
// need it, naming the key in the window's settings file.
std::string missing7ZipHint(const std::string& settingsFile);

// The largest `mission` a run of the windows extracts
// (RunState::missionSizeLimit), from [LIMITS] MaxMissionMiB: a whole number
// of MiB from 1 to 1048576. Empty when the value is missing or anything else:
// the run's default stays. (The tool takes an option instead.)
inline constexpr const char* kLimitsSection = "LIMITS";
inline constexpr const char* kMaxMissionKey = "MaxMissionMiB";
std::optional<std::uint64_t> readMissionSizeLimit(const TIniFile& ini);

// A window's outer rectangle (frame and title bar included), in screen pixels.
struct OuterRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const OuterRect&) const = default;
};

// A section's geometry as the file holds it: a missing key stays empty, so
// that the window keeps its own value there.
struct SavedGeometry {
    std::optional<int> top;
    std::optional<int> left;
    std::optional<int> height;
    std::optional<int> width;
    bool empty() const { return !top && !left && !height && !width; }
};

SavedGeometry readGeometry(const TIniFile& ini, const char* section);
// Writes Top, Left, Height and Width, in this order.
void writeGeometry(TIniFile& ini, const char* section, const OuterRect& rect);

// The rectangle that a window at `current` takes from the saved values.
OuterRect applied(const SavedGeometry& saved, const OuterRect& current);

// A window can be taken back by its title bar while a work area holds the
// middle of its top edge; it then stays as it is. Otherwise it is moved wholly
// onto the work area it overlaps most (the first one when it overlaps none),
// cut to the area's size where it is larger. Without work areas it stays.
OuterRect clampToWorkArea(const OuterRect& rect, const std::vector<OuterRect>& workAreas);

// The saved geometry that puts a window where `clamped` says: a value that
// differs from `current` is set even where the file held none.
SavedGeometry placing(const SavedGeometry& saved, const OuterRect& current, const OuterRect& clamped);

// A section's geometry for a window now at `current`: nothing when the file
// holds none of its keys; else the saved values, moved onto a work area.
SavedGeometry restoredGeometry(const TIniFile& ini, const char* section, const OuterRect& current,
                               const std::vector<OuterRect>& workAreas);

} // namespace zrml::desktop
