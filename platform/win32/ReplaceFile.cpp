/*
 * Replaces a file's whole contents by writing a temporary and moving it over the path, so a failed
 * write is reported before the move. Both public functions look at the target's attributes first,
 * then share writeThrough; they differ in which targets they refuse. Failures travel as Windows
 * error codes and become text only at the end.
 */
#include "platform/ReplaceFile.h"

#include <windows.h>

#include "platform/win32/AtomicReplace.h"
#include "platform/win32/SystemMessage.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WidePath.h"

namespace zrml::platform {

namespace {

DWORD writeThrough(const std::string& path, std::string_view bytes)
{
    return replaceAtomically(path, [&](const std::string& temp) -> unsigned long {
        // Closed on the way out of this step, before the temporary is moved over path.
        const UniqueHandle file(CreateFileW(widePath(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid())
            return GetLastError();
        DWORD result = ERROR_SUCCESS;
        std::string_view rest = bytes;
        while (!rest.empty() && result == ERROR_SUCCESS) {
            DWORD written = 0;
            // WriteFile takes a 32-bit length, so 2.5 GiB goes out as 1, 1 and 0.5 GiB.
            const DWORD chunk = rest.size() > 0x40000000 ? 0x40000000 : DWORD(rest.size());
            if (!WriteFile(file.get(), rest.data(), chunk, &written, nullptr))
                result = GetLastError();
            rest.remove_prefix(written);
        }
        // Flushed while the handle is still open, so a late disk error also counts as a failed
        // write.
        if (result == ERROR_SUCCESS && !FlushFileBuffers(file.get()))
            result = GetLastError();
        return result;
    });
}

} // namespace

bool replaceFileContents(const std::string& path, std::string_view bytes, std::string& error)
{
    const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    DWORD code = ERROR_SUCCESS;
    // INVALID_FILE_ATTRIBUTES has every bit set: without the first test a missing file would pass
    // for a directory and never be created.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        code = ERROR_ACCESS_DENIED;
    else
        code = writeThrough(path, bytes);
    if (code == ERROR_SUCCESS)
        return true;
    error = systemMessage(code);
    return false;
}

bool replaceOwnFile(const std::string& path, std::string_view bytes, std::string& error)
{
    const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    DWORD code = ERROR_SUCCESS;
    // Read-only is not refused here, unlike in replaceFileContents. A link that is deleted
    // successfully falls through to the write.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        code = ERROR_ACCESS_DENIED;
    // A link goes as a link; the new file is moved in at its name.
    else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
             !DeleteFileW(widePath(path).c_str()))
        code = GetLastError();
    else
        code = writeThrough(path, bytes);
    if (code == ERROR_SUCCESS)
        return true;
    error = systemMessage(code);
    return false;
}

} // namespace zrml::platform
