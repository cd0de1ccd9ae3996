/*
 * Splits narrow path strings into folder, name and extension, and turns them into the forms the
 * file system calls take. The splitting functions share one rule for where the file name starts,
 * so folder plus name always gives back the input. On Windows, file opening and stream paths go
 * through one UTF-16 conversion that lengthens long paths; elsewhere the bytes pass on unchanged.
 */
#include "text/Paths.h"

#include <algorithm>

#include "text/Utf.h"

namespace zrml {

std::size_t fileNameStart(const std::string& path)
{
#ifdef _WIN32
    const auto pos = path.find_last_of("\\:/");
#else
    const auto pos = path.find_last_of('/');
#endif
    // A path ending in a separator gives path.size(), which substr still accepts, so its name
    // comes out empty.
    return pos == std::string::npos ? 0 : pos + 1;
}

std::string ExtractFilePath(const std::string& path)
{
    return path.substr(0, fileNameStart(path));
}

std::string ExtractFileName(const std::string& path)
{
    return path.substr(fileNameStart(path));
}

std::string ExtractFileExt(const std::string& path)
{
    const auto start = fileNameStart(path);
    const auto dot = path.rfind('.');
    // In "a.b/c" the dot at 1 lies before the name's start at 4, so it belongs to a folder.
    if (dot == std::string::npos || dot < start)
        return {};
    return path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext)
{
    const auto start = fileNameStart(path);
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || dot < start)
        return path + ext;
    return path.substr(0, dot) + ext;
}

std::filesystem::path toFsPath(std::string_view path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string fromFsPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::wstring& native = path.native();
    std::string out;
    text::appendUtf16AsUtf8(
        out, native.size(), [&](std::size_t i) { return char32_t(char16_t(native[i])); },
        text::LoneSurrogate::Replace);
    return out;
#else
    return path.string();
#endif
}

#ifdef _WIN32
std::wstring windowsWidePath(std::string_view path)
{
    // CreateDirectoryW's limit: MAX_PATH (260) less room for an 8.3 file name.
    constexpr std::size_t plainLimit = 260 - 12;
    std::wstring wide;
    wide.reserve(path.size());
    text::utf8ToUtf16Units(
        path, [&](char16_t u) { wide.push_back(wchar_t(u)); }, false);
    // Counted in UTF-16 units, not bytes: 247 units stay plain, 248 take the long form.
    if (wide.size() < plainLimit || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\"))
        return wide;
    // The long form takes no "/", "." or "..".
    std::error_code ec;
    const std::wstring full =
        std::filesystem::absolute(std::filesystem::path(wide), ec).lexically_normal().native();
    // The size check also keeps full[0] and full[1] below within range.
    if (ec || full.size() < 3)
        return wide;
    const auto sep = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    // "\\server\share" loses its two leading separators and becomes "\\?\UNC\server\share".
    if (sep(full[0]) && sep(full[1]))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}
#endif

std::filesystem::path toStreamPath(std::string_view path)
{
#ifdef _WIN32
    return std::filesystem::path(windowsWidePath(path));
#else
    return toFsPath(path);
#endif
}

std::FILE* openFile(const std::string& path, const char* mode)
{
#ifdef _WIN32
    std::wstring wideMode;
    for (const char* m = mode; *m; ++m)
        wideMode.push_back(wchar_t(*m));
    return _wfopen(windowsWidePath(path).c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

std::string fittedFileName(std::string_view lead, std::string_view name, std::string_view tail)
{
    // Compared before subtracting, as the unsigned difference would wrap; lead and tail are never
    // cut.
    const std::size_t room =
        kMaxFileNameBytes > lead.size() + tail.size() ? kMaxFileNameBytes - lead.size() - tail.size() : 0;
    // With room 2, "aé" (61 C3 A9) would split at A9, so keep drops to 1.
    std::size_t keep = std::min(name.size(), room);
    // Back to the start of a character: continuation bytes are 10xxxxxx.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    std::string out(lead);
    out.append(name.substr(0, keep));
    out.append(tail);
    return out;
}

} // namespace zrml
