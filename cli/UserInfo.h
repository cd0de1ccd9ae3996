#pragma once
#include <string>

namespace zrml::cli {

// "user@computer" of the running process, as the run header shows it.
std::string userAtComputer();

} // namespace zrml::cli
