#include "cli/Version.h"

#include <filesystem>
#include <system_error>

#include "platform/AnsiText.h"
#include "ui/help/uAppVerInfo.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zrml::cli {

namespace {

// The running program's own file.
std::u16string ownFileName()
{
#ifdef _WIN32
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (n == 0)
            return {};
        if (n < name.size())
            return std::u16string(name.begin(), name.begin() + n);
        name.resize(name.size() * 2);
    }
#else
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::u16string() : platform::fromAnsi(exe.string());
#endif
}

std::string readOwnVersion()
{
    const std::u16string exe = ownFileName();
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
    static const std::string version = readOwnVersion();
    return version;
}

} // namespace zrml::cli
