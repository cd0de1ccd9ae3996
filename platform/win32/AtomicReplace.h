#pragma once
// The one way both file replacements put new content in place on Windows.
#include <functional>
#include <string>

namespace zrml::platform {

// fill writes the new content into a fresh temporary file beside dest (it is
// given the temporary file's path and gives 0 or an error code); the file
// then takes dest's place in one step. An existing dest keeps its attributes
// and security (ReplaceFile); a new one is moved in. Gives 0 or the error
// code; the temporary file never stays behind.
unsigned long replaceAtomically(const std::string& dest,
                                const std::function<unsigned long(const std::string&)>& fill);

} // namespace zrml::platform
