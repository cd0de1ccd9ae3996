#include "platform/ProgramFile.h"

#include <filesystem>
#include <system_error>

#include "platform/AnsiText.h"

namespace zrml::platform {

std::u16string programFile()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::u16string() : fromAnsi(exe.string());
}

} // namespace zrml::platform
