/*
 * Reads keys and string values under HKEY_LOCAL_MACHINE, in the 64-bit or the 32-bit view that the
 * factory function picks. One reader holds at most one open key: openKeyReadOnly sets it and
 * readString reads from it, so the open must come first. keyExists uses a handle of its own and
 * leaves that key alone.
 */
#include "platform/Registry.h"

#include <vector>

#include <windows.h>

#include "platform/win32/UniqueHandle.h"

namespace zrml::platform {
namespace {

std::wstring wide(const std::string& ansi)
{
    // The first call only measures; for an empty string both calls yield 0 and the result stays
    // empty.
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), out.data(), n);
    return out;
}

class LocalMachineRegistry : public RegistryReader {
public:
    // view: KEY_WOW64_64KEY or KEY_WOW64_32KEY.
    explicit LocalMachineRegistry(REGSAM view) : access_(KEY_READ | view) {}

    bool keyExists(const std::string& key) override
    {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide(key).c_str(), 0, access_, &h) != ERROR_SUCCESS)
            return false;
        const UniqueHKey opened(h);
        return true;
    }

    bool openKeyReadOnly(const std::string& key) override
    {
        // Dropped first, so after a failed open readString throws instead of reading the previous
        // key.
        open_.reset();
        HKEY h = nullptr;
        const bool opened =
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide(key).c_str(), 0, access_, &h) == ERROR_SUCCESS;
        if (opened)
            open_.reset(h);
        return opened;
    }

    std::u16string readString(const std::string& name) override
    {
        if (!open_.valid())
            throw RegistryError("No registry key is open");
        const std::wstring wname = wide(name);
        DWORD type = 0;
        DWORD size = 0;
        // A value that can't be queried, such as a missing one, reads as empty; only a wrong type
        // throws.
        if (RegQueryValueExW(open_.get(), wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return {};
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            throw RegistryError("Invalid data type for '" + name + "'");
        // size counts bytes, and stored strings may lack a terminator: 10 bytes give 5 characters
        // plus one zero.
        std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(open_.get(), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                             &size) != ERROR_SUCCESS)
            throw RegistryError("Failed to get data for '" + name + "'");
        std::u16string out;
        for (wchar_t c : data) {
            if (c == L'\0')
                break;
            out += char16_t(c);
        }
        return out;
    }

private:
    REGSAM access_;
    UniqueHKey open_;
};

} // namespace

std::unique_ptr<RegistryReader> openLocalMachineRegistry()
{
    return std::make_unique<LocalMachineRegistry>(KEY_WOW64_64KEY);
}

std::unique_ptr<RegistryReader> openLocalMachineRegistry32()
{
    return std::make_unique<LocalMachineRegistry>(KEY_WOW64_32KEY);
}

} // namespace zrml::platform
