#pragma once
// Path pieces in the manner of the classic Windows helpers: a folder keeps
// its trailing separator, an extension keeps its leading full stop.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace zrml {

#ifdef _WIN32
inline constexpr char kPathSep = '\\';
#else
inline constexpr char kPathSep = '/';
#endif

// Index just past the last folder separator (or drive colon on Windows), 0 if none.
std::size_t fileNameStart(const std::string& path);

// "C:\a\b.miz" -> "C:\a\" ; "b.miz" -> "".
std::string ExtractFilePath(const std::string& path);
// "C:\a\b.miz" -> "b.miz".
std::string ExtractFileName(const std::string& path);
// "b.miz" -> ".miz"; "b" -> ""; the full stop must lie in the file-name part.
std::string ExtractFileExt(const std::string& path);
// Replaces the extension (from the last full stop of the file-name part on),
// or appends ext when there is none.
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// A narrow path as a std::filesystem path. Narrow texts are UTF-8 here (on
// Windows through the manifest's code page), and path::string() gives UTF-8
// back; but on Windows a plain char string is read into a path byte by byte
// in the C runtime's locale. A char8_t string is UTF-8 on every platform.
std::filesystem::path toFsPath(std::string_view path);
// And back: a path as narrow (UTF-8) text. On Windows a name may hold a lone
// UTF-16 surrogate, which has no UTF-8 form and becomes '?' (path::string()
// would throw).
std::string fromFsPath(const std::filesystem::path& path);

#ifdef _WIN32
// A narrow path in UTF-16 for the wide calls of Windows. A path too long for
// the plain form (MAX_PATH, less the room CreateDirectory keeps for a file
// name) is made absolute and given the "\\?\" form ("\\?\UNC\..." for a
// network name), which Windows passes on whatever its long-path setting.
// Device names ("\\.\...") and names already in the long form stay as they are.
std::wstring windowsWidePath(std::string_view path);
#endif

// A narrow path for the standard library's file streams (std::ifstream):
// toFsPath's, on Windows in the long form where the path needs it.
std::filesystem::path toStreamPath(std::string_view path);

// std::fopen for a narrow path; on Windows through the wide call, so that
// names beyond ASCII and long paths open whatever the code page and setting.
std::FILE* openFile(const std::string& path, const char* mode);

// The longest file name the common file systems take, in bytes (ext4, XFS,
// btrfs; NTFS and FAT count 255 UTF-16 units, which a 255-byte name fits).
inline constexpr std::size_t kMaxFileNameBytes = 255;

// lead + name + tail, with name cut short (never inside a UTF-8 sequence) so
// that the whole fits kMaxFileNameBytes: a temporary name beside a file of
// the longest name still can be made.
std::string fittedFileName(std::string_view lead, std::string_view name, std::string_view tail);

} // namespace zrml
