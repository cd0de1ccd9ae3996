/*
 * Finds the running executable, reads the file version under its resource's translation and keeps
 * the text for later calls.
 */
#include "cli/Version.h"

#include "platform/AnsiText.h"
#include "platform/ProgramFile.h"
#include "verinfo/uAppVerInfo.h"

namespace zrml::cli {

namespace {

std::string readOwnVersion()
{
    const std::u16string exe = platform::programFile();
    if (exe.empty())
        return "unknown";
    try {
        const TAppVerInfo info(exe);
        const std::string version = platform::toAnsi(info.GetFileVersion(info.GetTranslation()));
        return version.empty() ? "unknown" : version;
    } catch (const std::exception&) {
        return "unknown";
    }
}

} // namespace

const std::string& programVersion()
{
    // Initialised once, even with several threads calling; the returned reference outlives the
    // call.
    static const std::string version = readOwnVersion();
    return version;
}

} // namespace zrml::cli
