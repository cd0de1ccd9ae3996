#pragma once
// Conversion between the platform's UTF-16 texts and 8-bit texts in the
// system's ANSI code page (UTF-8 on Linux, CP_ACP on Windows). A character
// that the code page lacks becomes the code page's default character '?'.
#include <string>
#include <string_view>

namespace zrml::platform {

std::string toAnsi(std::u16string_view text);
std::u16string fromAnsi(std::string_view text);

// An 8-bit text upper-cased as the system's locale does it (letters beyond
// ASCII included): the program name in the log header and the About facts.
std::string upperCaseAnsi(std::string_view text);

} // namespace zrml::platform
