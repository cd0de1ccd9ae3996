/*
 * Reads the windows' settings from the ini file and works out where a window may be placed.
 * restoredGeometry runs the whole path: it reads the saved values, fills the gaps from the current
 * rectangle, clamps the result to the work areas and returns just the values to set. Missing keys
 * stay empty until the gaps are filled, so a window with nothing saved is left alone.
 */
#include "desktop/DesktopSettings.h"

#include <algorithm>
#include <limits>

#include "settings/IniFile.h"

namespace zrml::desktop {

namespace {

// Passed as the default to tell a missing key from a stored 0 or negative position, both of which
// are valid coordinates.
constexpr int kNoValue = std::numeric_limits<int>::min();

std::optional<int> readValue(const TIniFile& ini, const char* section, const char* key)
{
    const int value = ini.ReadInteger(section, key, kNoValue);
    return value == kNoValue ? std::nullopt : std::optional<int>(value);
}

long long overlap(const OuterRect& a, const OuterRect& b)
{
    const long long w = std::min<long long>(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
    const long long h = std::min<long long>(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
    // Both sides must be positive: for rectangles apart in both directions the product of two
    // negatives would look like an overlap.
    return w > 0 && h > 0 ? w * h : 0;
}

// Keeps [start, start + length) inside [areaStart, areaStart + areaLength).
int fit(int start, int length, int areaStart, int areaLength)
{
    const long long end = static_cast<long long>(start) + length;
    if (end > static_cast<long long>(areaStart) + areaLength)
        start = static_cast<int>(static_cast<long long>(areaStart) + areaLength - length);
    // The start is checked last, so it wins when the length does not fit. In an area from 0 to
    // 1920, start 1900 with length 200 moves to 1720.
    return std::max(start, areaStart);
}

} // namespace

ArchiveEngine windowEngine(const TIniFile& ini)
{
    return ini.ReadInteger(kEngineSection, kBuiltInEngineKey, 0) == 1 ? ArchiveEngine::BuiltIn
                                                                      : ArchiveEngine::SevenZip;
}

std::string missing7ZipHint(const std::string& settingsFile)
{
    return std::string(" - ? or without 7-Zip: ") + kBuiltInEngineKey + "=1 in section [" + kEngineSection +
           "] of '" + settingsFile + "'";
}

std::optional<std::uint64_t> readMissionSizeLimit(const TIniFile& ini)
{
    // The default 0 lies below the range, so a missing key is refused by the same test as a bad
    // value.
    const int mib = ini.ReadInteger(kLimitsSection, kMaxMissionKey, 0);
    if (mib < 1 || mib > (1 << 20))
        return std::nullopt;
    // Widened before the shift, since 2048 MiB is already 2^31 bytes, too large for a 32-bit int.
    return std::uint64_t(mib) << 20;
}

SavedGeometry readGeometry(const TIniFile& ini, const char* section)
{
    SavedGeometry g;
    g.top = readValue(ini, section, "Top");
    g.left = readValue(ini, section, "Left");
    g.height = readValue(ini, section, "Height");
    g.width = readValue(ini, section, "Width");
    return g;
}

void writeGeometry(TIniFile& ini, const char* section, const OuterRect& rect)
{
    ini.WriteInteger(section, "Top", rect.top);
    ini.WriteInteger(section, "Left", rect.left);
    ini.WriteInteger(section, "Height", rect.height);
    ini.WriteInteger(section, "Width", rect.width);
}

OuterRect applied(const SavedGeometry& saved, const OuterRect& current)
{
    // OuterRect is filled as left, top, width, height, whereas SavedGeometry starts with top; the
    // braces depend on that order.
    return {saved.left.value_or(current.left), saved.top.value_or(current.top),
            saved.width.value_or(current.width), saved.height.value_or(current.height)};
}

OuterRect clampToWorkArea(const OuterRect& rect, const std::vector<OuterRect>& workAreas)
{
    // With left -100 and width 800 the middle is 300, so on an area starting at 0 the window stays
    // although its left part is cut off.
    const long long middle = rect.left + static_cast<long long>(rect.width) / 2;
    for (const OuterRect& area : workAreas)
        if (middle >= area.left && middle < static_cast<long long>(area.left) + area.width &&
            rect.top >= area.top && rect.top < static_cast<long long>(area.top) + area.height)
            return rect;
    if (workAreas.empty())
        return rect;
    const OuterRect* best = &workAreas.front();
    long long most = 0;
    for (const OuterRect& area : workAreas) {
        const long long o = overlap(rect, area);
        // Strictly greater, so the earlier area wins a tie and the first one stays when nothing
        // overlaps.
        if (o > most) {
            most = o;
            best = &area;
        }
    }
    OuterRect r = rect;
    // The size is cut before the position, because fit works with the final length.
    r.width = std::clamp(r.width, 0, std::max(best->width, 0));
    r.height = std::clamp(r.height, 0, std::max(best->height, 0));
    r.left = fit(r.left, r.width, best->left, best->width);
    r.top = fit(r.top, r.height, best->top, best->height);
    return r;
}

SavedGeometry placing(const SavedGeometry& saved, const OuterRect& current, const OuterRect& clamped)
{
    // With nothing held and the window at 100, a wanted 100 stays empty but a wanted 50 is set. A
    // held value is always replaced by the wanted one.
    auto value = [](const std::optional<int>& held, int now, int wanted) {
        return held || wanted != now ? std::optional<int>(wanted) : std::nullopt;
    };
    return {value(saved.top, current.top, clamped.top), value(saved.left, current.left, clamped.left),
            value(saved.height, current.height, clamped.height),
            value(saved.width, current.width, clamped.width)};
}

SavedGeometry restoredGeometry(const TIniFile& ini, const char* section, const OuterRect& current,
                               const std::vector<OuterRect>& workAreas)
{
    const SavedGeometry saved = readGeometry(ini, section);
    if (saved.empty())
        return saved;
    // A place saved on a screen that has gone since is moved onto one that is there.
    return placing(saved, current, clampToWorkArea(applied(saved, current), workAreas));
}

} // namespace zrml::desktop
