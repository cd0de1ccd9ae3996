#pragma once
// Helpers around the stand-in 7-Zips (see TestSupport.h) and the files they touch.
#include <ctime>
#include <string>

#include "core/RunState.h"
#include "tests/support/TestSupport.h"

namespace zrml::test {

// The quoted executable text for a program, as the locator forms it.
std::string quotedExe(const std::string& program);
// A local time as a time_t.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second);
void setModified(const std::string& path, std::time_t t);
// Owner/group/other permission bits of a file.
unsigned modeBits(const std::string& path);

} // namespace zrml::test
