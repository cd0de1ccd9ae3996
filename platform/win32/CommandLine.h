#pragma once
// How a Windows program splits its command line into arguments (the rules of
// the C runtime's start-up code). Windows-only in the product; plain C++, so
// the tests check it on every platform.
#include <string>
#include <string_view>
#include <vector>

namespace zrml::platform {

// Blanks separate, double quotes group (a doubled quote inside quotes is one
// quote), 2n backslashes before a quote give n, 2n+1 give n and a literal
// quote, and other backslashes are plain characters. The first token is read
// by the simpler rule for program names: up to the closing quote, or the
// first blank.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

} // namespace zrml::platform
