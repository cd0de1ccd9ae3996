#include "cli/Version.h"

#include <filesystem>
#include <system_error>

#include "platform/AnsiText.h"
#include "ui/help/uAppVerInfo.h"

namespace zrml::cli {

namespace {

std::string readOwnVersion()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "unknown";
    try {
        const TAppVerInfo info(platform::fromAnsi(exe.string()));
        const std::string version = platform::toAnsi(info.GetFileVersion(info.GetTranslation()));
        return version.empty() ? "unknown" : version;
    } catch (const std::exception&) {
        return "unknown";
    }
}

} // namespace

const std::string& programVersion()
{
    static const std::string version = readOwnVersion();
    return version;
}

} // namespace zrml::cli
