#pragma once
// The names of the user running the program and of the computer, as the
// Windows calls give them into a 256-byte buffer: a failing call, or a name
// that does not fit with its terminating NUL, gives an empty text.
#include <cstddef>
#include <string>
#include <string_view>

namespace zrml::platform {

inline constexpr std::size_t kNameBufferSize = 256;

// The account's name (on POSIX from the account database, never from the environment).
std::string localUserName();
std::string localComputerName();

// "user@computer", as the run header and the About window show it.
std::string userAtComputer();

// name up to its first NUL if that fits a buffer of bufferSize bytes with a
// NUL after it; otherwise empty, as the call would fail.
std::string nameInBuffer(std::string_view name, std::size_t bufferSize = kNameBufferSize);

} // namespace zrml::platform
