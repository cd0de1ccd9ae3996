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
// fallback, where given, is asked when registry has no key: the 32-bit view
// of the registry, where a 32-bit 7-Zip's set-up writes on 64-bit Windows.
// The log lines are the same whichever view answers.
// missingHint, where given, is logged after the line of a missing key.
std::string Find7Zip(RunHost& host, platform::RegistryReader& registry,
                     platform::RegistryReader* fallback = nullptr, std::string* sevenZipCause = nullptr,
                     const std::string& missingHint = {});

// The same, on the machine's registry: its 64-bit view, then its 32-bit one
// (on Linux the user's own file, else the machine's).
std::string Find7Zip(RunHost& host, std::string* sevenZipCause = nullptr,
                     const std::string& missingHint = {});

// What to do when the key is missing; registryFile is the file read in its
// place (Linux), empty for a real registry.
std::string missingKeyCause(const std::string& registryFile);

} // namespace zrml
