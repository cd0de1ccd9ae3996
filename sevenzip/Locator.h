#pragma once
// Finding the installed 7-Zip console program through the registry entry
// that its set-up leaves: HKEY_LOCAL_MACHINE\SOFTWARE\7-Zip, value "Path".
#include <string>

#include "core/RunHost.h"
#include "platform/Registry.h"

namespace zrml {

// The executable text for a command line: a double quote, the value of
// "Path", "7z.exe" and a double quote, or empty when the key is missing or
// cannot be opened. "Path" is used as a prefix as it stands (it must end in
// a separator). Logs the search's lines; after a failure, and after the
// "Found 7-Zip exe" line of a file that is not there, a cause line says what
// to do (sevenZipCause gets its text, for RunState::sevenZipSearchCause).
// A "Path" that is not a text throws platform::RegistryError out of here,
// after the first log line.
std::string Find7Zip(RunHost& host, platform::RegistryReader& registry, std::string* sevenZipCause = nullptr);

// The same, on the machine's registry (on Linux the user's own file first).
std::string Find7Zip(RunHost& host, std::string* sevenZipCause = nullptr);

// What to do when the key is missing; registryFile is the file read in its
// place (Linux), empty for a real registry.
std::string missingKeyCause(const std::string& registryFile);

} // namespace zrml
