#pragma once
// Which archive engine the desktop windows use. They keep 7-Zip, the design's
// way; the settings key [ENGINE] BuiltIn=1 gives them the built-in engine,
// which needs no 7-Zip at all.
#include <string>

#include "core/RunState.h"
#include "settings/IniFile.h"

namespace zrml {

inline constexpr const char* kEngineSection = "ENGINE";
inline constexpr const char* kBuiltInEngineKey = "BuiltIn";

// BuiltIn=1 gives the built-in engine; anything else, or no key, 7-Zip.
ArchiveEngine windowEngine(const TIniFile& ini);

// The hint the 7-Zip search logs when it finds none and the window would
// need it, naming the key in the window's settings file.
std::string missing7ZipHint(const std::string& settingsFile);

} // namespace zrml
