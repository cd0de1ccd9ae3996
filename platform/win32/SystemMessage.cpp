/*
 * Fetches the system's wording for an error code and trims it to fit inside a longer message.
 */
#include "platform/win32/SystemMessage.h"

#include <windows.h>

namespace zrml::platform {

std::string systemMessage(unsigned long code)
{
    // With ALLOCATE_BUFFER the call stores its own buffer's address here, hence the cast and the
    // LocalFree after copying.
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string out = n && text ? std::string(text, n) : "Error " + std::to_string(code);
    if (text)
        LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

} // namespace zrml::platform
