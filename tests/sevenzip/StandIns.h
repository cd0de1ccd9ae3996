#pragma once
// Small shell scripts that stand in for 7-Zip, and helpers around them.
#include <string>

#include "core/RunState.h"
#include "tests/support/TestSupport.h"

namespace zrml::test {

// Writes an executable /bin/sh script and gives its path.
std::string writeScript(const TempDir& dir, const std::string& name, const std::string& body);
// The quoted executable text for a program, as the locator forms it.
std::string quotedExe(const std::string& program);
// Owner/group/other permission bits of a file.
unsigned modeBits(const std::string& path);

} // namespace zrml::test
