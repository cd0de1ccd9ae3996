/*
 * Finds the running executable's path in a buffer that grows until it fits.
 */
#include "platform/ProgramFile.h"

#include <windows.h>

namespace zrml::platform {

std::u16string programFile()
{
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (n == 0)
            return {};
        // A cut-off path gives n equal to the size.
        if (n < name.size())
            return std::u16string(name.begin(), name.begin() + n);
        name.resize(name.size() * 2);
    }
}

} // namespace zrml::platform
