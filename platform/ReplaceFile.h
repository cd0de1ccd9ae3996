#pragma once
// Replaces a file's whole content in one step: the new bytes go to a
// temporary file in the same folder, which is then renamed over the file, so
// a failure at any point leaves the old file as it was.
#include <string>
#include <string_view>

namespace zrml::platform {

// Writes bytes as the new content of path, creating the file when it does not
// exist. An existing file keeps its permissions; a read-only file (see
// FileSystem.h) is refused,
// and a symbolic link is followed to the file it names. On failure gives false
// and the system's reason in error; the file is then unchanged.
bool replaceFileContents(const std::string& path, std::string_view bytes, std::string& error);

// replaceFileContents for a file of the program's own beside the user's
// files: a link at path is replaced as a link, never followed, and the new
// file is open to the running user alone (mode 0600 on POSIX). The temporary
// file gets a fresh name, is created new (no link followed, nothing opened
// that could block) and never stays behind.
bool replaceOwnFile(const std::string& path, std::string_view bytes, std::string& error);

} // namespace zrml::platform
