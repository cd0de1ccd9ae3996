// The system's version API reads and parses the block.
#include "ui/help/uAppVerInfo.h"

#include <new>
#include <windows.h>

namespace {

// Gives the system's text for an error code, or an empty string if there is none.
std::string lastErrorMessage(DWORD code)
{
    char* text = nullptr;
    // With ALLOCATE_BUFFER the call stores the address of a buffer of its own in text, hence the
    // cast and the LocalFree below.
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n ? std::string(text, n) : std::string();
    if (text)
        LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

} // namespace

TAppVerInfo::TAppVerInfo(const std::u16string& fileName)
{
    const auto* name = reinterpret_cast<const wchar_t*>(fileName.c_str());
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(name, &handle);
    // A size of 0 still gets one byte, so null can mean only that memory ran out.
    FVersionData.reset(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
    if (!FVersionData)
        return;
    FVersionSize = size;
    if (!GetFileVersionInfoW(name, 0, size, FVersionData.get())) {
        // Read before the reset, which may overwrite the thread's last error.
        const DWORD error = GetLastError();
        FVersionData.reset();
        FVersionSize = 0;
        throw EVersionInfoError(int(error), lastErrorMessage(error));
    }
}

bool TAppVerInfo::queryValue(const std::u16string& path, Value& out) const
{
    void* data = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(FVersionData.get(), reinterpret_cast<const wchar_t*>(path.c_str()), &data, &length) ||
        !data)
        return false;
    const auto* p = static_cast<const unsigned char*>(data);
    const auto* end = FVersionData.get() + FVersionSize;
    // end - p is a byte count, so it makes sense only for a pointer inside the block.
    if (p < FVersionData.get() || p >= end)
        return false;
    // Points into FVersionData and is valid only as long as that block lives.
    out.data = p;
    out.reported = length;
    out.readable = std::size_t(end - p);
    return true;
}
