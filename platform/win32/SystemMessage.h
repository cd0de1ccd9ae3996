#pragma once
// The system's text for a Windows error code, in the ANSI code page.
#include <string>

namespace zrml::platform {

// FormatMessageA's text without its trailing line break; "Error <code>"
// when the system has none.
std::string systemMessage(unsigned long code);

} // namespace zrml::platform
