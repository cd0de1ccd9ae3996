#include "platform/win32/AtomicReplace.h"

#include <atomic>

#include <windows.h>

#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WidePath.h"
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

    const std::wstring wideDest = widePath(dest), wideTemp = widePath(temp);
    const DWORD destAttributes = GetFileAttributesW(wideDest.c_str());
    const bool exists = destAttributes != INVALID_FILE_ATTRIBUTES;
    // A folder is never replaced by a file (Wine's ReplaceFile would do it).
    if (exists && (destAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_ACCESS_DENIED;
    DWORD code = fill(temp);
    if (code == ERROR_SUCCESS) {
        // A file that another program holds for a moment is waited for.
        // ReplaceFile says so as "unable to remove the file to be replaced".
        code = retryWhileBusy([&]() -> unsigned long {
            // Tried first by an open that changes nothing: a failed ReplaceFile
            // may leave a file of its own in the folder (Wine's do).
            if (exists) {
                const UniqueHandle probe(CreateFileW(wideDest.c_str(), GENERIC_WRITE | DELETE,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
                if (!probe.valid() && isBusyFileError(GetLastError()))
                    return GetLastError();
            }
            const BOOL moved = exists
                                   ? ReplaceFileW(wideDest.c_str(), wideTemp.c_str(), nullptr,
                                                  REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                                   : MoveFileExW(wideTemp.c_str(), wideDest.c_str(), MOVEFILE_WRITE_THROUGH);
            if (moved)
                return ERROR_SUCCESS;
            const DWORD err = GetLastError();
            return err == ERROR_UNABLE_TO_REMOVE_REPLACED ? ERROR_SHARING_VIOLATION : err;
        });
        // Wine's ReplaceFile drops them; Windows keeps them, and setting them again costs nothing.
        if (code == ERROR_SUCCESS && exists)
            SetFileAttributesW(wideDest.c_str(), destAttributes);
    }
    if (code != ERROR_SUCCESS) {
        SetFileAttributesW(wideTemp.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(wideTemp.c_str());
    }
    return code;
}

} // namespace zrml::platform
