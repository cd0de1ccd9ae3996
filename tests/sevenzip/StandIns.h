#pragma once
// Small shell scripts that stand in for 7-Zip, and helpers around them.
#include <string>

#include "core/RunState.h"
#include "tests/support/TestSupport.h"

namespace zrml::test {

// The start of a stand-in's script that answers the run's checks as a sound
// 7-Zip would for an archive holding just `mission`: the listing (`l -slt`)
// names it with the size of the file `mission` where it runs, the test (`t`)
// passes. The rest of the script then plays the extraction or the update.
extern const char* const kAnswersChecks;

// Writes an executable /bin/sh script and gives its path.
std::string writeScript(const TempDir& dir, const std::string& name, const std::string& body);
// The quoted executable text for a program, as the locator forms it.
std::string quotedExe(const std::string& program);
// Owner/group/other permission bits of a file.
unsigned modeBits(const std::string& path);

} // namespace zrml::test
