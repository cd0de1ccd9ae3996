// The system's version API reads and parses the block.
#include "verinfo/uAppVerInfo.h"

#include <new>
#include <span>
#include <windows.h>

#include "platform/win32/SystemMessage.h"
#include "verinfo/VersionBlock.h"

TAppVerInfo::TAppVerInfo(const std::u16string& fileName)
{
    const auto* name = reinterpret_cast<const wchar_t*>(fileName.c_str());
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(name, &handle);
    FVersionData.reset(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
    if (!FVersionData)
        return;
    FVersionSize = size;
    if (!GetFileVersionInfoW(name, 0, size, FVersionData.get())) {
        const DWORD error = GetLastError();
        FVersionData.reset();
        FVersionSize = 0;
        throw EVersionInfoError(int(error), zrml::platform::systemMessage(error));
    }
}

bool TAppVerInfo::queryValue(const std::u16string& path, Value& out) const
{
    // The system's VerQueryValue trusts the lengths in the block and reads
    // past a damaged one (Wine's faults on it): it is asked only for a path
    // that the bounded walk of our own finds inside the block.
    if (!FVersionData ||
        !zrml::verinfo::queryValue(std::span<const unsigned char>(FVersionData.get(), FVersionSize), path))
        return false;
    void* data = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(FVersionData.get(), reinterpret_cast<const wchar_t*>(path.c_str()), &data, &length) ||
        !data)
        return false;
    const auto* p = static_cast<const unsigned char*>(data);
    const auto* end = FVersionData.get() + FVersionSize;
    if (p < FVersionData.get() || p >= end)
        return false;
    out.data = p;
    out.reported = length;
    out.readable = std::size_t(end - p);
    return true;
}
