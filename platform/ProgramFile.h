#pragma once
// The running program's own file.
#include <string>

namespace zrml::platform {

// The full path of the executable this process runs; empty when the system
// cannot tell.
std::u16string programFile();

} // namespace zrml::platform
