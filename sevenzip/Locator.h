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
// a separator); nothing tests that the file exists. Logs the search's lines.
// A "Path" that is not a text throws platform::RegistryError out of here,
// after the first log line.
// fallback, where given, is asked when registry has no key: the 32-bit view
// of the registry, where a 32-bit 7-Zip's set-up writes on 64-bit Windows.
// The log lines are the same whichever view answers.
// missingHint, where given, is logged after the line of a missing key.
std::string Find7Zip(RunHost& host, platform::RegistryReader& registry,
                     platform::RegistryReader* fallback = nullptr, const std::string& missingHint = {});

// The same, on the machine's registry: its 64-bit view, then its 32-bit one.
std::string Find7Zip(RunHost& host, const std::string& missingHint = {});

} // namespace zrml
