#pragma once
// Path pieces in the manner of the classic Windows helpers: a folder keeps
// its trailing separator, an extension keeps its leading full stop.
#include <string>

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

} // namespace zrml
