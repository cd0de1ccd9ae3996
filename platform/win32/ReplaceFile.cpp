#include "platform/ReplaceFile.h"

#include <windows.h>

namespace zrml::platform {

namespace {

bool fail(std::string& error, DWORD code)
{
    char* buffer = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    error = buffer ? buffer : "system error " + std::to_string(code);
    if (buffer)
        LocalFree(buffer);
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r' || error.back() == '.'))
        error.pop_back();
    return false;
}

} // namespace

bool replaceFileContents(const std::string& path, std::string_view bytes, std::string& error)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return fail(error, ERROR_ACCESS_DENIED);

    const std::string temp = path + ".tmp" + std::to_string(GetCurrentProcessId());
    HANDLE file =
        CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail(error, GetLastError());
    DWORD code = ERROR_SUCCESS;
    while (!bytes.empty() && code == ERROR_SUCCESS) {
        DWORD written = 0;
        const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : DWORD(bytes.size());
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr))
            code = GetLastError();
        bytes.remove_prefix(written);
    }
    if (code == ERROR_SUCCESS && !FlushFileBuffers(file))
        code = GetLastError();
    CloseHandle(file);
    // ReplaceFile keeps the old file's attributes and security; a new file takes the folder's.
    if (code == ERROR_SUCCESS) {
        const BOOL moved = exists ? ReplaceFileA(path.c_str(), temp.c_str(), nullptr,
                                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                                  : MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
        if (!moved)
            code = GetLastError();
        // Wine's ReplaceFile drops them; Windows keeps them, and setting them again costs nothing.
        else if (exists)
            SetFileAttributesA(path.c_str(), attributes);
    }
    if (code != ERROR_SUCCESS) {
        DeleteFileA(temp.c_str());
        return fail(error, code);
    }
    return true;
}

} // namespace zrml::platform
