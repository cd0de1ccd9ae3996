#include "text/Paths.h"

namespace zrml {

std::size_t fileNameStart(const std::string& path)
{
#ifdef _WIN32
    const auto pos = path.find_last_of("\\:/");
#else
    const auto pos = path.find_last_of('/');
#endif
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

} // namespace zrml
