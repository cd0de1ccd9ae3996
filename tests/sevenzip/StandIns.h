#pragma once
// Helpers around the stand-in 7-Zips (the program of TestSupport.h's
// writeStandIn, and on POSIX shell scripts for what only a shell can play).
#include <string>

#include "core/RunState.h"
#include "tests/support/TestSupport.h"

namespace zrml::test {

// The first steps of a stand-in that answers the run's checks as a sound
// 7-Zip would for an archive holding just `mission`: the listing (`l -slt`)
// names it with the size of the file `mission` where it runs, the test (`t`)
// passes. The rest of the steps then play the extraction or the update.
extern const char* const kAnswersChecks;

#ifndef _WIN32
// The same for a shell script.
extern const char* const kAnswersShellChecks;

// Writes an executable /bin/sh script and gives its path.
std::string writeScript(const TempDir& dir, const std::string& name, const std::string& body);
#endif

// The quoted executable text for a program, as the locator forms it.
std::string quotedExe(const std::string& program);
// Owner/group/other permission bits of a file.
unsigned modeBits(const std::string& path);

} // namespace zrml::test
