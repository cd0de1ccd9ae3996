#include "platform/win32/AtomicReplace.h"

#include <atomic>

#include <windows.h>

#include "text/Paths.h"

namespace zrml::platform {

unsigned long replaceAtomically(const std::string& dest,
                                const std::function<unsigned long(const std::string&)>& fill)
{
    static std::atomic<unsigned> counter{0};
    const auto sep = dest.find_last_of("\\/:");
    const std::string folder = sep == std::string::npos ? std::string() : dest.substr(0, sep + 1);
    const std::string name = dest.substr(sep == std::string::npos ? 0 : sep + 1);
    const std::string temp = folder + fittedFileName("~", name,
                                                     "." + std::to_string(GetCurrentProcessId()) + "-" +
                                                         std::to_string(counter++) + ".tmp");

    const DWORD destAttributes = GetFileAttributesA(dest.c_str());
    const bool exists = destAttributes != INVALID_FILE_ATTRIBUTES;
    // A folder is never replaced by a file (Wine's ReplaceFile would do it).
    if (exists && (destAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_ACCESS_DENIED;
    DWORD code = fill(temp);
    if (code == ERROR_SUCCESS) {
        const BOOL moved = exists ? ReplaceFileA(dest.c_str(), temp.c_str(), nullptr,
                                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                                  : MoveFileExA(temp.c_str(), dest.c_str(), MOVEFILE_WRITE_THROUGH);
        if (!moved)
            code = GetLastError();
        // Wine's ReplaceFile drops them; Windows keeps them, and setting them again costs nothing.
        else if (exists)
            SetFileAttributesA(dest.c_str(), destAttributes);
    }
    if (code != ERROR_SUCCESS) {
        SetFileAttributesA(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(temp.c_str());
    }
    return code;
}

} // namespace zrml::platform
