#include "run/EngineSetting.h"

namespace zrml {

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

} // namespace zrml
